/*
 * Evaluates short series in time for the Sun and for the nutation, then applies them to positions.
 * sun_mean_longitude comes first: its longitude feeds nutation and sun_longitude, and its
 * perturbation arguments feed sun_distance. The nutation and the mean obliquity then carry the
 * Moon from ecliptic to apparent equatorial coordinates, while the equation of the centre leads to
 * the Sun's longitude and distance. The functions keep no state, so the caller must pass values
 * that belong to one instant.
 */
#include "ephemeris/sun_nutation.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/series_argument.h"
#include "ephemeris/trig_degrees.h"

namespace selvarin {

namespace {

struct NutationElements {
  double L, Lp, M, Mp, Om;
};

// Element letters of nutation_term::order, in the order of NutationElements.
constexpr std::string_view kNutationElements = "LlMmO";

// The letters, the multipliers and the values must stay in one order, because series_argument uses
// a letter's place in kNutationElements as the index into both arrays. For term 11 of the
// longitude, the order "Llm" adds 2 * L, then -2 * L', then 1 * M'.
double nutation_argument(const nutation_term& term, const NutationElements& el) {
  return series_argument(term.order, kNutationElements,
                         std::array<int, 5>{term.sun_longitude, term.moon_longitude,
                                            term.sun_anomaly, term.moon_anomaly, term.node},
                         std::array<double, 5>{el.L, el.Lp, el.M, el.Mp, el.Om});
}

// Arcseconds, summed in table order from term 1.
template <std::size_t N, class Trig>
double sum_nutation(const std::array<nutation_term, N>& terms, double T,
                    const NutationElements& el, Trig trig) {
  double sum = 0;
  // Floating-point addition depends on its order, so rearranging a table can change the last
  // digits of the sum.
  for (const nutation_term& term : terms)
    sum = sum + (term.base + term.rate * T) * trig(nutation_argument(term, el));
  return sum;
}

}  // namespace

SunMeanLongitude sun_mean_longitude(double centuries_since_1900) {
  const double T = centuries_since_1900;
  SunMeanLongitude s;
  double L = normalize_degrees(279.69668 + 36000.76892 * T + 0.0003025 * std::pow(T, 2));
  s.sun_pert_a = normalize_degrees(153.23 + 22518.7541 * T);
  s.sun_pert_b = normalize_degrees(216.57 + 45037.5082 * T);
  s.sun_pert_c = normalize_degrees(312.69 + 32964.3577 * T);
  s.sun_pert_d = normalize_degrees(350.74 + 445267.1142 * T - 0.00144 * std::pow(T, 2));
  s.sun_pert_e = normalize_degrees(231.19 + 20.2 * T);
  s.sun_pert_h = normalize_degrees(353.4 + 65928.7155 * T);
  // The five amplitudes add up to 0.00845 degrees, enough to push an L near 0 or 360 out of range,
  // hence the second reduction below. sun_pert_h takes no part here.
  L = L + 0.00134 * cos_deg(s.sun_pert_a) + 0.00154 * cos_deg(s.sun_pert_b) +
      0.002 * cos_deg(s.sun_pert_c) + 0.00179 * sin_deg(s.sun_pert_d) +
      0.00178 * sin_deg(s.sun_pert_e);
  s.sun_mean_longitude = normalize_degrees(L);
  return s;
}

Nutation nutation(double centuries_since_1900, double sun_mean_longitude,
                  double moon_mean_longitude, double sun_mean_anomaly,
                  double moon_mean_anomaly, double moon_node_longitude) {
  const NutationElements el{sun_mean_longitude, moon_mean_longitude, sun_mean_anomaly,
                            moon_mean_anomaly, moon_node_longitude};
  const double T = centuries_since_1900;
  Nutation n;
  n.nutation_longitude = sum_nutation(nutation_longitude_terms, T, el, sin_deg) / 3600;
  n.nutation_obliquity = sum_nutation(nutation_obliquity_terms, T, el, cos_deg) / 3600;
  return n;
}

double mean_obliquity(double centuries_since_1900) {
  const double T = centuries_since_1900;
  return 23.452294 - 0.0130125 * T - 0.00000164 * std::pow(T, 2) +
         0.000000503 * std::pow(T, 3);
}

MoonApparentPlace moon_apparent_place(double moon_longitude, double moon_latitude,
                                      double mean_obliquity, double nutation_longitude,
                                      double nutation_obliquity) {
  const double lambda = moon_longitude, beta = moon_latitude, eps0 = mean_obliquity;
  const double dpsi = nutation_longitude, deps = nutation_obliquity;
  MoonApparentPlace a;
  // Both arguments are the usual ones divided by cos(beta), which is positive at the Moon's small
  // latitudes, so direction still finds the right quadrant.
  a.alpha0 = normalize_degrees(
      direction(sin_deg(lambda) * cos_deg(eps0) - tan_deg(beta) * sin_deg(eps0), cos_deg(lambda)));
  a.delta0 = arcsine(sin_deg(beta) * cos_deg(eps0) +
                     cos_deg(beta) * sin_deg(eps0) * sin_deg(lambda));
  a.nutation_ra_correction =
      (cos_deg(eps0) + sin_deg(eps0) * sin_deg(a.alpha0) * tan_deg(a.delta0)) * dpsi -
      cos_deg(a.alpha0) * tan_deg(a.delta0) * deps;
  a.nutation_dec_correction =
      sin_deg(eps0) * cos_deg(a.alpha0) * dpsi + sin_deg(a.alpha0) * deps;
  // The correction can carry alpha0 past 0 or 360, so the sum is reduced again.
  a.moon_ra = normalize_degrees(a.alpha0 + a.nutation_ra_correction);
  a.moon_dec = a.delta0 + a.nutation_dec_correction;
  return a;
}

double equation_of_centre(double centuries_since_1900, double sun_mean_anomaly) {
  const double T = centuries_since_1900, M = sun_mean_anomaly;
  // M = 90 at T = 0 gives 1.91946 + 0 - 0.000293 = 1.919167, because sin(3 * M) is then -1.
  return (1.91946 - 0.004789 * T - 0.000014 * std::pow(T, 2)) * sin_deg(M) +
         (0.020094 - 0.0001 * T) * sin_deg(2 * M) + 0.000293 * sin_deg(3 * M);
}

double sun_longitude(double sun_mean_longitude, double equation_of_centre,
                     double nutation_longitude) {
  return normalize_degrees(sun_mean_longitude + equation_of_centre - 0.00569 -
                           nutation_longitude);
}

SunEquatorial sun_equatorial(double sun_longitude, double true_obliquity) {
  SunEquatorial s;
  // The same conversion as for the Moon's alpha0, with a latitude of 0, so the tangent term drops
  // out.
  s.sun_ra = normalize_degrees(
      direction(cos_deg(true_obliquity) * sin_deg(sun_longitude), cos_deg(sun_longitude)));
  s.sun_dec = arcsine(sin_deg(true_obliquity) * sin_deg(sun_longitude));
  return s;
}

SunDistance sun_distance(double centuries_since_1900, double sun_mean_anomaly,
                         double equation_of_centre, const SunMeanLongitude& pert) {
  const double T = centuries_since_1900;
  SunDistance s;
  const double e = 0.01675104 - 0.0000418 * T - 0.000000126 * std::pow(T, 2);
  s.earth_orbit_eccentricity = e;
  s.sun_true_anomaly = sun_mean_anomaly + equation_of_centre;
  // At T = 0 and a true anomaly of 0 this is about 0.98325, the perihelion distance. The periodic
  // terms added next change it by less than 0.00008.
  double R = 1.0000002 * (1 - std::pow(e, 2)) / (1 + e * cos_deg(s.sun_true_anomaly));
  R = R + 0.00000543 * sin_deg(pert.sun_pert_a) + 0.00001575 * sin_deg(pert.sun_pert_b) +
      0.00001627 * sin_deg(pert.sun_pert_c) + 0.00003076 * cos_deg(pert.sun_pert_d) +
      0.00000927 * sin_deg(pert.sun_pert_h);
  s.sun_distance = R;
  return s;
}

}  // namespace selvarin
