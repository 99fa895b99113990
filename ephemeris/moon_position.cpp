#include "ephemeris/moon_position.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/series_argument.h"
#include "ephemeris/trig_degrees.h"

namespace selvarin {

namespace {

// The final elements, after the second reduction, that the series arguments
// are built from.
struct SeriesElements {
  double d, m, m_prime, f, e;
};

// Element letters of lunar_series_term::order, in the order of SeriesElements.
constexpr std::string_view kLunarElements = "DMPF";

double term_argument(const lunar_series_term& term, const SeriesElements& el) {
  return series_argument(term.order, kLunarElements,
                         std::array<int, 4>{term.d, term.m, term.m_prime, term.f},
                         std::array<double, 4>{el.d, el.m, el.m_prime, el.f});
}

// coefficient, E * coefficient or E^2 * coefficient: the weight is formed
// before it multiplies the sine or cosine.
double term_weight(const lunar_series_term& term, double e) {
  switch (term.e_power) {
    case 0: return term.coefficient;
    case 1: return e * term.coefficient;
    default: return std::pow(e, 2) * term.coefficient;
  }
}

template <std::size_t N, class Trig>
double sum_series(double base, const std::array<lunar_series_term, N>& terms,
                  const SeriesElements& el, Trig trig) {
  double sum = base;
  for (const lunar_series_term& term : terms)
    sum = sum + term_weight(term, el.e) * trig(term_argument(term, el));
  return sum;
}

// Table invariants, checked when the program is compiled: the E power is |m|
// and the operand order names exactly the elements with a non-zero multiplier.
template <std::size_t N>
constexpr bool rows_consistent(const std::array<lunar_series_term, N>& terms) {
  for (const lunar_series_term& t : terms) {
    if (t.e_power != (t.m < 0 ? -t.m : t.m)) return false;
    int named = 0;
    for (char c : t.order) {
      int k = c == 'D' ? t.d : c == 'M' ? t.m : c == 'P' ? t.m_prime : c == 'F' ? t.f : 0;
      if (k == 0) return false;
      ++named;
    }
    int non_zero = (t.d != 0) + (t.m != 0) + (t.m_prime != 0) + (t.f != 0);
    if (named != non_zero) return false;
  }
  return true;
}
static_assert(rows_consistent(moon_longitude_terms));
static_assert(rows_consistent(moon_latitude_terms));
static_assert(rows_consistent(moon_parallax_terms));

}  // namespace

bool near_node(double moon_argument_of_latitude) {
  return std::fabs(sin_deg(moon_argument_of_latitude)) < 0.36;
}

MoonGeocentricPosition moon_geocentric_position(double centuries_since_1900) {
  const double T = centuries_since_1900;
  const double T2 = std::pow(T, 2);
  const double T3 = std::pow(T, 3);

  // The mean elements, cubic polynomials of T (degrees).
  double Lp = 270.434164 + 481267.8831 * T - 0.001133 * T2 + 0.0000019 * T3;
  double M = 358.475833 + 35999.0498 * T - 0.00015 * T2 - 0.0000033 * T3;
  double Mp = 296.104608 + 477198.8491 * T + 0.009192 * T2 + 0.0000144 * T3;
  double D = 350.737486 + 445267.1142 * T - 0.001436 * T2 + 0.0000019 * T3;
  double F = 11.250889 + 483202.0251 * T - 0.003211 * T2 - 0.0000003 * T3;
  double Om = 259.183275 - 1934.142 * T + 0.002078 * T2 + 0.0000022 * T3;

  // The first reduction to [0, 360), and the only one of Omega.
  Lp = normalize_degrees(Lp);
  M = normalize_degrees(M);
  Mp = normalize_degrees(Mp);
  D = normalize_degrees(D);
  F = normalize_degrees(F);
  Om = normalize_degrees(Om);

  // The additive terms in their order; A1 and A2 are formed afresh for
  // each term and not reduced.
  auto A1 = [&] { return 51.2 + 20.2 * T; };
  auto A2 = [&] { return 346.56 + 132.87 * T - 0.0091731 * T2; };
  Lp = Lp + 0.000233 * sin_deg(A1());
  Lp = Lp + 0.003964 * sin_deg(A2());
  Lp = Lp + 0.001964 * sin_deg(Om);
  M = M - 0.001778 * sin_deg(A1());
  Mp = Mp + 0.000817 * sin_deg(A1());
  Mp = Mp + 0.003964 * sin_deg(A2());
  Mp = Mp + 0.002541 * sin_deg(Om);
  D = D + 0.002011 * sin_deg(A1());
  D = D + 0.003964 * sin_deg(A2());
  D = D + 0.001964 * sin_deg(Om);
  F = F + 0.003964 * sin_deg(A2());
  F = F - 0.024691 * sin_deg(Om);
  F = F - 0.004328 * sin_deg(Om + 275.05 - 2.3 * T);

  // The second reduction (not of Omega).
  MoonGeocentricPosition p;
  p.moon_mean_longitude = normalize_degrees(Lp);
  p.sun_mean_anomaly = normalize_degrees(M);
  p.moon_mean_anomaly = normalize_degrees(Mp);
  p.moon_mean_elongation = normalize_degrees(D);
  p.moon_argument_of_latitude = normalize_degrees(F);
  p.moon_node_longitude = Om;

  // Near a node the picture command computes the Earth's shadow.
  p.near_node = near_node(p.moon_argument_of_latitude);

  // The eccentricity factor E of the Earth's orbit, which weights the terms
  // in M.
  p.eccentricity_factor = 1 - 0.002495 * T - 0.00000752 * T2;

  const SeriesElements el{p.moon_mean_elongation, p.sun_mean_anomaly, p.moon_mean_anomaly,
                          p.moon_argument_of_latitude, p.eccentricity_factor};

  // The three series: the longitude from L', the latitude times its node
  // factor, the parallax from 0.950724.
  p.moon_longitude = sum_series(p.moon_mean_longitude, moon_longitude_terms, el, sin_deg);
  // The latitude sum starts as its first term: 0 + term 1 is term 1 exactly.
  const double B = sum_series(0.0, moon_latitude_terms, el, sin_deg);
  const double w1 = 0.0004664 * cos_deg(Om);
  const double w2 = 0.0000754 * cos_deg(Om + 275.05 - 2.3 * T);
  const double latitude_node_factor = (1 - w1) - w2;
  p.moon_latitude = B * latitude_node_factor;
  p.moon_parallax = sum_series(0.950724, moon_parallax_terms, el, cos_deg);
  return p;
}

}  // namespace selvarin
