#pragma once
// Sine, cosine and tangent of an angle in degrees, through deg_to_rad with
// the fifteen-digit pi. The angle is deliberately not reduced to [0, 360)
// first (rule 6 of "How the last printed digits are kept", ephemeris/README.md).

#include <cmath>

#include "ephemeris/angles.h"

namespace selvarin {

inline double sin_deg(double x) { return std::sin(deg_to_rad(x)); }
inline double cos_deg(double x) { return std::cos(deg_to_rad(x)); }
inline double tan_deg(double x) { return std::tan(deg_to_rad(x)); }

}  // namespace selvarin
