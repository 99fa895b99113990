#pragma once
// The Sun's mean longitude with its perturbations, the nutation in longitude
// and obliquity, the obliquity of the ecliptic, the Moon's apparent right
// ascension and declination, and the Sun's apparent longitude, right
// ascension, declination and distance. An abridged solar theory referred to
// the mean equinox of date, time T in Julian centuries of TT from JD 2415020.
// In the manner of J. Meeus, Astronomical Formulae for Calculators.
// Evaluated by the rules of "How the last printed digits are kept"
// (ephemeris/README.md).

#include <array>
#include <string_view>

namespace selvarin {

// The Sun's perturbation arguments and mean longitude, degrees, each reduced
// to [0, 360]. sun_pert_d is the Sun's own short form of the Moon's mean
// elongation; sun_pert_h serves only sun_distance, sun_pert_e only
// sun_mean_longitude.
struct SunMeanLongitude {
  double sun_pert_a = 0, sun_pert_b = 0, sun_pert_c = 0;
  double sun_pert_d = 0, sun_pert_e = 0, sun_pert_h = 0;
  double sun_mean_longitude = 0;  // L, with the five perturbations, no equation of the centre
};
SunMeanLongitude sun_mean_longitude(double centuries_since_1900);

// One term of the nutation series: (base + rate * T) arcseconds times the
// sine (longitude) or cosine (obliquity) of an argument formed from L, L',
// M, M' and Omega operand by operand in the order of `order`
// ('L' = L, 'l' = L', 'M' = M, 'm' = M', 'O' = Omega).
struct nutation_term {
  double base;          // arcseconds, signed
  double rate;          // arcseconds per Julian century
  signed char sun_longitude, moon_longitude, sun_anomaly, moon_anomaly, node;  // multipliers
  std::string_view order;
};

// Nutation in longitude, sine terms; summed in arcseconds from term 1.
inline constexpr auto nutation_longitude_terms = std::to_array<nutation_term>({
    {-17.2327, -0.01737, 0, 0, 0, 0, 1, "O"},    //  1 Omega
    {-1.2729, -0.00013, 2, 0, 0, 0, 0, "L"},     //  2 2L
    {0.2088, 0, 0, 0, 0, 0, 2, "O"},             //  3 2 Omega
    {-0.2037, 0, 0, 2, 0, 0, 0, "l"},            //  4 2L'
    {0.1261, -0.00031, 0, 0, 1, 0, 0, "M"},      //  5 M
    {0.0675, 0, 0, 0, 0, 1, 0, "m"},             //  6 M'
    {-0.0497, 0.00012, 2, 0, 1, 0, 0, "LM"},     //  7 2L + M
    {-0.0342, 0, 0, 2, 0, 0, -1, "lO"},          //  8 2L' - Omega
    {-0.0261, 0, 0, 2, 0, 1, 0, "lm"},           //  9 2L' + M'
    {0.0214, 0, 2, 0, -1, 0, 0, "LM"},           // 10 2L - M
    {-0.0149, 0, 2, -2, 0, 1, 0, "Llm"},         // 11 2L - 2L' + M'
    {0.0124, 0, 2, 0, 0, 0, -1, "LO"},           // 12 2L - Omega
    {0.0114, 0, 0, 2, 0, -1, 0, "lm"},           // 13 2L' - M'
});
static_assert(nutation_longitude_terms.size() == 13);  // the 13 terms of the nutation in longitude

// Nutation in obliquity, cosine terms; summed in arcseconds from term 1.
inline constexpr auto nutation_obliquity_terms = std::to_array<nutation_term>({
    {9.21, 0.00091, 0, 0, 0, 0, 1, "O"},         // 1 Omega
    {0.5522, -0.00029, 2, 0, 0, 0, 0, "L"},      // 2 2L
    {-0.0904, 0, 0, 0, 0, 0, 2, "O"},            // 3 2 Omega
    {0.0884, 0, 0, 2, 0, 0, 0, "l"},             // 4 2L'
    {0.0216, 0, 2, 0, 1, 0, 0, "LM"},            // 5 2L + M
    {0.0183, 0, 0, 2, 0, 0, -1, "lO"},           // 6 2L' - Omega
    {0.0113, 0, 0, 2, 0, 1, 0, "lm"},            // 7 2L' + M'
    {-0.0093, 0, 2, 0, -1, 0, 0, "LM"},          // 8 2L - M
    {-0.0066, 0, 2, 0, 0, 0, -1, "LO"},          // 9 2L - Omega
});
static_assert(nutation_obliquity_terms.size() == 9);  // the 9 terms of the nutation in obliquity

// Nutation in longitude and in obliquity, degrees (the arcsecond sums / 3600).
// L is sun_mean_longitude (before the equation of the centre); L', M, M'
// after their additive terms; Omega the once-reduced node longitude.
struct Nutation {
  double nutation_longitude = 0;  // delta psi, about +-0.005
  double nutation_obliquity = 0;  // delta epsilon, about +-0.003
};
Nutation nutation(double centuries_since_1900, double sun_mean_longitude,
                  double moon_mean_longitude, double sun_mean_anomaly,
                  double moon_mean_anomaly, double moon_node_longitude);

// Mean obliquity of the ecliptic, degrees (about 23.44), not reduced.
double mean_obliquity(double centuries_since_1900);

// The Moon's apparent geocentric place from its ecliptic place (degrees),
// with the first-order nutation corrections. The mean obliquity enters every
// formula; the corrections are formed from the uncorrected alpha0, delta0.
struct MoonApparentPlace {
  double alpha0 = 0;                   // degrees, [0, 360]
  double delta0 = 0;                   // degrees
  double nutation_ra_correction = 0;   // degrees
  double nutation_dec_correction = 0;  // degrees
  double moon_ra = 0;                  // degrees, [0, 360]
  double moon_dec = 0;                 // degrees, not reduced (negative south)
};
MoonApparentPlace moon_apparent_place(double moon_longitude, double moon_latitude,
                                      double mean_obliquity, double nutation_longitude,
                                      double nutation_obliquity);

// The Sun's equation of the centre, degrees (within about +-2).
double equation_of_centre(double centuries_since_1900, double sun_mean_anomaly);

// The Sun's apparent longitude, degrees in [0, 360]: L + Ec - 0.00569
// (aberration) - delta psi, reduced.
double sun_longitude(double sun_mean_longitude, double equation_of_centre,
                     double nutation_longitude);

// The Sun's apparent right ascension ([0, 360]) and declination, degrees,
// the Sun taken on the ecliptic; true_obliquity = mean_obliquity + delta eps.
struct SunEquatorial {
  double sun_ra = 0;
  double sun_dec = 0;
};
SunEquatorial sun_equatorial(double sun_longitude, double true_obliquity);

// The Sun's radius vector in astronomical units (about 0.983 to 1.017).
struct SunDistance {
  double earth_orbit_eccentricity = 0;  // e
  double sun_true_anomaly = 0;          // v = M + Ec, degrees, not reduced
  double sun_distance = 0;              // R
};
SunDistance sun_distance(double centuries_since_1900, double sun_mean_anomaly,
                         double equation_of_centre, const SunMeanLongitude& perturbations);

}  // namespace selvarin
