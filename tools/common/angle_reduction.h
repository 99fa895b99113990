#pragma once
// Angles in degrees brought into one turn. std::fmod is exact for every
// finite angle, however large, so an angle and the same angle plus any whole
// number of turns that a double holds exactly reduce to one value; sine and
// cosine of a huge unreduced angle in radians would not.

#include <cmath>

namespace selvarin::tools {

// degrees (finite) reduced to (-180, 180]; exact: fmod's remainder lies in
// (-360, 360), and one turn taken from or added to a remainder at least half
// a turn from 0 is exact (Sterbenz).
inline double reduce_to_half_turns(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r > 180) {
    r -= 360;
  } else if (r <= -180) {
    r += 360;
  }
  return r;
}

// degrees (finite) reduced to [0, 360). Exact but for a negative remainder
// above -180: that plus 360 is rounded to the nearest double, and one within
// half a unit of the last place of 360 below 0 (2^-45 degrees) becomes 0
// rather than 360.
inline double reduce_to_turn(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) {
    r += 360;
    if (r == 360) r = 0;
  }
  return r;
}

}  // namespace selvarin::tools
