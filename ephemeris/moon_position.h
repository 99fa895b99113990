#pragma once
// The Moon's geocentric ecliptic longitude and latitude (mean equinox and
// ecliptic of date, no nutation) and its equatorial horizontal parallax, from
// an abridged lunar theory with epoch 1900: six mean elements as cubic
// polynomials of time, thirteen additive terms on five of them and three
// trigonometric series of 50, 45 and 30 terms.
// In the manner of J. Meeus, Astronomical Formulae for Calculators.
// Evaluated by the rules of "How the last printed digits are kept"
// (ephemeris/README.md).

#include <array>
#include <cstdint>
#include <string_view>

namespace selvarin {

// One row of the three lunar series. The term is weight * sin(argument)
// (longitude, latitude) or weight * cos(argument) (parallax), where the
// weight is coefficient * E^e_power and the argument is formed from the
// final D, M, M' and F operand by operand in the order of `order`
// ('D' = D, 'M' = M, 'P' = M', 'F' = F), each multiplied by its multiplier.
struct lunar_series_term {
  double coefficient;          // degrees, signed
  std::int8_t d, m, m_prime, f;  // multipliers of D, M, M', F
  std::int8_t e_power;         // power of eccentricity_factor: |m|
  std::string_view order;      // the written order of the argument's operands
};

// Sine terms of moon_longitude, added to L'.
// coefficient (degrees), multipliers of D, M, M', F, E power, operand order.
inline constexpr auto moon_longitude_terms = std::to_array<lunar_series_term>({
    {  6.288750,  0,  0,  1,  0, 0, "P"},  //  1 M'
    {  1.274018,  2,  0, -1,  0, 0, "DP"},  //  2 2D - M'
    {  0.658309,  2,  0,  0,  0, 0, "D"},  //  3 2D
    {  0.213616,  0,  0,  2,  0, 0, "P"},  //  4 2M'
    { -0.185596,  0,  1,  0,  0, 1, "M"},  //  5 M
    { -0.114336,  0,  0,  0,  2, 0, "F"},  //  6 2F
    {  0.058793,  2,  0, -2,  0, 0, "DP"},  //  7 2D - 2M'
    {  0.057212,  2, -1, -1,  0, 1, "DMP"},  //  8 2D - M - M'
    {  0.053320,  2,  0,  1,  0, 0, "DP"},  //  9 2D + M'
    {  0.045874,  2, -1,  0,  0, 1, "DM"},  // 10 2D - M
    {  0.041024,  0, -1,  1,  0, 1, "PM"},  // 11 M' - M
    { -0.034718,  1,  0,  0,  0, 0, "D"},  // 12 D
    { -0.030465,  0,  1,  1,  0, 1, "MP"},  // 13 M + M'
    {  0.015326,  2,  0,  0, -2, 0, "DF"},  // 14 2D - 2F
    { -0.012528,  0,  0,  1,  2, 0, "FP"},  // 15 2F + M'
    { -0.010980,  0,  0, -1,  2, 0, "FP"},  // 16 2F - M'
    {  0.010674,  4,  0, -1,  0, 0, "DP"},  // 17 4D - M'
    {  0.010034,  0,  0,  3,  0, 0, "P"},  // 18 3M'
    {  0.008548,  4,  0, -2,  0, 0, "DP"},  // 19 4D - 2M'
    { -0.007910,  2,  1, -1,  0, 1, "MPD"},  // 20 M - M' + 2D
    { -0.006783,  2,  1,  0,  0, 1, "DM"},  // 21 2D + M
    {  0.005162, -1,  0,  1,  0, 0, "PD"},  // 22 M' - D
    {  0.005000,  1,  1,  0,  0, 1, "MD"},  // 23 M + D
    {  0.004049,  2, -1,  1,  0, 1, "PMD"},  // 24 M' - M + 2D
    {  0.003996,  2,  0,  2,  0, 0, "PD"},  // 25 2M' + 2D
    {  0.003862,  4,  0,  0,  0, 0, "D"},  // 26 4D
    {  0.003665,  2,  0, -3,  0, 0, "DP"},  // 27 2D - 3M'
    {  0.002695,  0, -1,  2,  0, 1, "PM"},  // 28 2M' - M
    {  0.002602, -2,  0,  1, -2, 0, "PFD"},  // 29 M' - 2F - 2D
    {  0.002396,  2, -1, -2,  0, 1, "DMP"},  // 30 2D - M - 2M'
    { -0.002349,  1,  0,  1,  0, 0, "PD"},  // 31 M' + D
    {  0.002249,  2, -2,  0,  0, 2, "DM"},  // 32 2D - 2M
    { -0.002125,  0,  1,  2,  0, 1, "PM"},  // 33 2M' + M
    { -0.002079,  0,  2,  0,  0, 2, "M"},  // 34 2M
    {  0.002059,  2, -2, -1,  0, 2, "DPM"},  // 35 2D - M' - 2M
    { -0.001773,  2,  0,  1, -2, 0, "PDF"},  // 36 M' + 2D - 2F
    { -0.001595,  2,  0,  0,  2, 0, "FD"},  // 37 2F + 2D
    {  0.001220,  4, -1, -1,  0, 1, "DMP"},  // 38 4D - M - M'
    { -0.001110,  0,  0,  2,  2, 0, "PF"},  // 39 2M' + 2F
    {  0.000892, -3,  0,  1,  0, 0, "PD"},  // 40 M' - 3D
    { -0.000811,  2,  1,  1,  0, 1, "MPD"},  // 41 M + M' + 2D
    {  0.000761,  4, -1, -2,  0, 1, "DMP"},  // 42 4D - M - 2M'
    {  0.000717,  0, -2,  1,  0, 2, "PM"},  // 43 M' - 2M
    {  0.000704, -2, -2,  1,  0, 2, "PMD"},  // 44 M' - 2M - 2D
    {  0.000693,  2,  1, -2,  0, 1, "MPD"},  // 45 M - 2M' + 2D
    {  0.000598,  2, -1,  0, -2, 1, "DMF"},  // 46 2D - M - 2F
    {  0.000550,  4,  0,  1,  0, 0, "PD"},  // 47 M' + 4D
    {  0.000538,  0,  0,  4,  0, 0, "P"},  // 48 4M'
    {  0.000521,  4, -1,  0,  0, 1, "DM"},  // 49 4D - M
    {  0.000486, -1,  0,  2,  0, 0, "PD"},  // 50 2M' - D
});
static_assert(moon_longitude_terms.size() == 50);  // the theory's 50 longitude terms

// Sine terms of moon_latitude; their sum is multiplied by the node factor.
// coefficient (degrees), multipliers of D, M, M', F, E power, operand order.
inline constexpr auto moon_latitude_terms = std::to_array<lunar_series_term>({
    {  5.128189,  0,  0,  0,  1, 0, "F"},  //  1 F
    {  0.280606,  0,  0,  1,  1, 0, "PF"},  //  2 M' + F
    {  0.277693,  0,  0,  1, -1, 0, "PF"},  //  3 M' - F
    {  0.173238,  2,  0,  0, -1, 0, "DF"},  //  4 2D - F
    {  0.055413,  2,  0, -1,  1, 0, "DFP"},  //  5 2D + F - M'
    {  0.046272,  2,  0, -1, -1, 0, "DFP"},  //  6 2D - F - M'
    {  0.032573,  2,  0,  0,  1, 0, "DF"},  //  7 2D + F
    {  0.017198,  0,  0,  2,  1, 0, "PF"},  //  8 2M' + F
    {  0.009267,  2,  0,  1, -1, 0, "DPF"},  //  9 2D + M' - F
    {  0.008823,  0,  0,  2, -1, 0, "PF"},  // 10 2M' - F
    {  0.008247,  2, -1,  0, -1, 1, "DMF"},  // 11 2D - M - F
    {  0.004323,  2,  0, -2, -1, 0, "DFP"},  // 12 2D - F - 2M'
    {  0.004200,  2,  0,  1,  1, 0, "DFP"},  // 13 2D + F + M'
    {  0.003372, -2, -1,  0,  1, 1, "FMD"},  // 14 F - M - 2D
    {  0.002472,  2, -1, -1,  1, 1, "DFMP"},  // 15 2D + F - M - M'
    {  0.002222,  2, -1,  0,  1, 1, "DFM"},  // 16 2D + F - M
    {  0.002072,  2, -1, -1, -1, 1, "DFMP"},  // 17 2D - F - M - M'
    {  0.001877,  0, -1,  1,  1, 1, "FMP"},  // 18 F - M + M'
    {  0.001828,  4,  0, -1, -1, 0, "DFP"},  // 19 4D - F - M'
    { -0.001803,  0,  1,  0,  1, 1, "FM"},  // 20 F + M
    { -0.001750,  0,  0,  0,  3, 0, "F"},  // 21 3F
    {  0.001570,  0, -1,  1, -1, 1, "PMF"},  // 22 M' - M - F
    { -0.001487,  1,  0,  0,  1, 0, "FD"},  // 23 F + D
    { -0.001481,  0,  1,  1,  1, 1, "FMP"},  // 24 F + M + M'
    {  0.001417,  0, -1, -1,  1, 1, "FMP"},  // 25 F - M - M'
    {  0.001350,  0, -1,  0,  1, 1, "FM"},  // 26 F - M
    {  0.001330, -1,  0,  0,  1, 0, "FD"},  // 27 F - D
    {  0.001106,  0,  0,  3,  1, 0, "FP"},  // 28 F + 3M'
    {  0.001020,  4,  0,  0, -1, 0, "DF"},  // 29 4D - F
    {  0.000833,  4,  0, -1,  1, 0, "FDP"},  // 30 F + 4D - M'
    {  0.000781,  0,  0,  1, -3, 0, "PF"},  // 31 M' - 3F
    {  0.000670,  4,  0, -2,  1, 0, "FDP"},  // 32 F + 4D - 2M'
    {  0.000606,  2,  0,  0, -3, 0, "DF"},  // 33 2D - 3F
    {  0.000597,  2,  0,  2, -1, 0, "DPF"},  // 34 2D + 2M' - F
    {  0.000492,  2, -1,  1, -1, 1, "DPMF"},  // 35 2D + M' - M - F
    {  0.000450, -2,  0,  2, -1, 0, "PFD"},  // 36 2M' - F - 2D
    {  0.000439,  0,  0,  3, -1, 0, "PF"},  // 37 3M' - F
    {  0.000423,  2,  0,  2,  1, 0, "FDP"},  // 38 F + 2D + 2M'
    {  0.000422,  2,  0, -3, -1, 0, "DFP"},  // 39 2D - F - 3M'
    { -0.000367,  2,  1, -1,  1, 1, "MFDP"},  // 40 M + F + 2D - M'
    { -0.000353,  2,  1,  0,  1, 1, "MFD"},  // 41 M + F + 2D
    {  0.000331,  4,  0,  0,  1, 0, "FD"},  // 42 F + 4D
    {  0.000317,  2, -1,  1,  1, 1, "DFMP"},  // 43 2D + F - M + M'
    {  0.000306,  2, -2,  0, -1, 2, "DMF"},  // 44 2D - 2M - F
    { -0.000283,  0,  0,  1,  3, 0, "PF"},  // 45 M' + 3F
});
static_assert(moon_latitude_terms.size() == 45);  // the theory's 45 latitude terms

// Cosine terms of moon_parallax, added to 0.950724.
// coefficient (degrees), multipliers of D, M, M', F, E power, operand order.
inline constexpr auto moon_parallax_terms = std::to_array<lunar_series_term>({
    {  0.051818,  0,  0,  1,  0, 0, "P"},  //  1 M'
    {  0.009531,  2,  0, -1,  0, 0, "DP"},  //  2 2D - M'
    {  0.007843,  2,  0,  0,  0, 0, "D"},  //  3 2D
    {  0.002824,  0,  0,  2,  0, 0, "P"},  //  4 2M'
    {  0.000857,  2,  0,  1,  0, 0, "DP"},  //  5 2D + M'
    {  0.000533,  2, -1,  0,  0, 1, "DM"},  //  6 2D - M
    {  0.000401,  2, -1, -1,  0, 1, "DMP"},  //  7 2D - M - M'
    {  0.000320,  0, -1,  1,  0, 1, "PM"},  //  8 M' - M
    { -0.000271,  1,  0,  0,  0, 0, "D"},  //  9 D
    { -0.000264,  0,  1,  1,  0, 1, "MP"},  // 10 M + M'
    { -0.000198,  0,  0, -1,  2, 0, "FP"},  // 11 2F - M'
    {  0.000173,  0,  0,  3,  0, 0, "P"},  // 12 3M'
    {  0.000167,  4,  0, -1,  0, 0, "DP"},  // 13 4D - M'
    { -0.000111,  0,  1,  0,  0, 1, "M"},  // 14 M
    {  0.000103,  4,  0, -2,  0, 0, "DP"},  // 15 4D - 2M'
    { -0.000084, -2,  0,  2,  0, 0, "PD"},  // 16 2M' - 2D
    { -0.000083,  2,  1,  0,  0, 1, "DM"},  // 17 2D + M
    {  0.000079,  2,  0,  2,  0, 0, "DP"},  // 18 2D + 2M'
    {  0.000072,  4,  0,  0,  0, 0, "D"},  // 19 4D
    {  0.000064,  2, -1,  1,  0, 1, "DMP"},  // 20 2D - M + M'
    { -0.000063,  2,  1, -1,  0, 1, "DMP"},  // 21 2D + M - M'
    {  0.000041,  1,  1,  0,  0, 1, "MD"},  // 22 M + D
    {  0.000035,  0, -1,  2,  0, 1, "PM"},  // 23 2M' - M
    { -0.000033, -2,  0,  3,  0, 0, "PD"},  // 24 3M' - 2D
    { -0.000030,  1,  0,  1,  0, 0, "PD"},  // 25 M' + D
    { -0.000029, -2,  0,  0,  2, 0, "FD"},  // 26 2F - 2D
    { -0.000029,  0,  1,  2,  0, 1, "PM"},  // 27 2M' + M
    {  0.000026,  2, -2,  0,  0, 2, "DM"},  // 28 2D - 2M
    { -0.000023, -2,  0,  1,  2, 0, "FDP"},  // 29 2F - 2D + M'
    {  0.000019,  4, -1, -1,  0, 1, "DMP"},  // 30 4D - M - M'
});
static_assert(moon_parallax_terms.size() == 30);  // the theory's 30 parallax terms

// What the Moon's step hands on. Angles in degrees.
struct MoonGeocentricPosition {
  double moon_mean_longitude = 0;        // L', [0, 360), after its additive terms
  double sun_mean_anomaly = 0;           // M, [0, 360), after its additive term
  double moon_mean_anomaly = 0;          // M', [0, 360), after its additive terms
  double moon_mean_elongation = 0;       // D, [0, 360), after its additive terms
  double moon_argument_of_latitude = 0;  // F, [0, 360), after its additive terms
  double moon_node_longitude = 0;        // Omega, [0, 360): the polynomial reduced once, no additive term
  double eccentricity_factor = 0;        // E, pure number close to 1
  bool near_node = false;                // |sin F| < 0.36: the Moon within about 21 degrees of a node
  double moon_longitude = 0;             // lambda, not reduced (may be negative or above 360)
  double moon_latitude = 0;              // beta, within about +-5.3
  double moon_parallax = 0;              // equatorial horizontal parallax, about 0.90 to 1.03
};

// True when |sin F| < 0.36 (strict), F in degrees.
bool near_node(double moon_argument_of_latitude);

// The Moon's position at centuries_since_1900 (Julian centuries of TT from
// JD 2415020). Finite for every finite T; no state.
// Accuracy, against the geometric Moon of JPL DE405 referred to the mean
// ecliptic and equinox of date (ERFA eraEcm06), every 0.5 day 1960-2059:
// moon_longitude 3.9" RMS, 21" at most; moon_latitude 2.0" RMS, 12" at most;
// moon_parallax 0.10" RMS, 0.43" at most. Against the Swiss Ephemeris Moon
// 1900-2100 the same within 0.1" RMS (19", 11", 0.41" at most). The light
// time (0.7" in longitude) is not applied.
MoonGeocentricPosition moon_geocentric_position(double centuries_since_1900);

}  // namespace selvarin
