#include "ephemeris/angles.h"

#include <cmath>

namespace selvarin {


double rad_to_deg(double x) { return x * 180 / kPi15; }

double normalize_degrees(double x) { return x - 360 * std::floor(x / 360); }

namespace {
// An argument that rounding carried just beyond +-1 counts as +-1.
double clamp_unit(double x) { return x > 1 ? 1 : (x < -1 ? -1 : x); }
}  // namespace

// At x = +-1 the quotient is +-infinity and atan gives +-pi/2 exactly: the
// pattern itself yields the limiting angle once the argument is clamped.
double arcsine_rad(double x) {
  x = clamp_unit(x);
  return std::atan(x / std::sqrt(-x * x + 1));
}

double arccosine_rad(double x) {
  x = clamp_unit(x);
  return std::atan(-x / std::sqrt(-x * x + 1)) + 2 * std::atan(1.0);
}

double arcsine(double x) { return rad_to_deg(arcsine_rad(x)); }

double arccosine(double x) { return rad_to_deg(arccosine_rad(x)); }

double direction(double y, double x) {
  if (x == 0) return y >= 0 ? 90 : -90;
  double a = rad_to_deg(std::atan(y / x));
  if (x < 0) a = a + 180;
  return a;
}

double plain_arctangent(double v) { return rad_to_deg(std::atan(v)); }

}  // namespace selvarin
