#pragma once
// Angles in degrees and the inverse trigonometry shared by the ephemeris and
// the renderer. Every angle of the system is carried in degrees; radians exist
// only inside one expression, on the way into sine, cosine or tangent or out
// of the arctangent.
//
// The trap: pi is the fifteen-digit literal 3.14159265358979, about 3.1e-15
// below the double nearest pi; the last printed digits rest on it (rule 4 of
// "How the last printed digits are kept", ephemeris/README.md).

namespace selvarin {

// The fifteen-digit pi of every angle conversion.
inline constexpr double kPi15 = 3.14159265358979;

// x degrees -> radians: x * 3.14159265358979 / 180, multiplied first.
// Inline: the renderer converts two angles for every map point.
inline double deg_to_rad(double x) { return x * kPi15 / 180; }
// x radians -> degrees: x * 180 / 3.14159265358979, multiplied first.
double rad_to_deg(double x);
// x degrees reduced to [0, 360) as x - 360 * floor(x / 360). A tiny negative
// angle such as -1e-15 gives exactly 360, since -1e-15 + 360 rounds to 360.
double normalize_degrees(double x);

// The inverse patterns, built on atan. The bare forms return radians and are
// for the call sites that convert once themselves; the plain names return
// degrees through rad_to_deg. None ever returns a NaN: an argument beyond
// +-1 by rounding counts as +-1, where the limiting angles are taken.
//
// atan(x / sqrt(-x*x + 1)), radians in [-pi/2, pi/2]; +-pi/2 at x = +-1.
double arcsine_rad(double x);
// atan(-x / sqrt(-x*x + 1)) + 2 * atan(1), radians in [0, pi]; the quarter
// turn is added in radians. 0 at x = 1, pi at x = -1.
double arccosine_rad(double x);
// rad_to_deg(arcsine_rad(x)): degrees in [-90, 90]. arcsine(0.5) is
// 30.000000000000032, larger by a relative 1e-15 through the short pi.
double arcsine(double x);
// rad_to_deg(arccosine_rad(x)): degrees in [0, 180]; arccosine(0) is
// 90.00000000000009.
double arccosine(double x);
// rad_to_deg(atan(y / x)), plus 180 when x < 0: degrees in [-90, 270), not
// reduced. At x = 0 (either sign) it is 90 for y >= 0 and -90 for y < 0.
double direction(double y, double x);
// rad_to_deg(atan(v)) with no correction of the quadrant: degrees in (-90, 90).
double plain_arctangent(double v);

}  // namespace selvarin
