#pragma once
// Conversions of computed picture coordinates to the 16-bit pixel values of
// the picture, without wrapping.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace selvarin {

inline constexpr int kInt16Min = std::numeric_limits<std::int16_t>::min();
inline constexpr int kInt16Max = std::numeric_limits<std::int16_t>::max();

// True when v, a whole number, lies within the 16-bit range (false for NaN).
inline bool fits_int16(double v) { return v >= kInt16Min && v <= kInt16Max; }

// floor(v + 0.5), the rounding of every computed picture coordinate, held as
// a 16-bit integer; a value beyond 16 bits saturates, a NaN gives 0.
inline std::int16_t round_half_up_int16(double v) {
  const double h = v + 0.5;
  if (h >= kInt16Min && h < kInt16Max + 1) {  // false for a NaN
    // Within 16 bits the conversion truncates exactly; below 0 a value with
    // a fraction is one more than its floor.
    int r = static_cast<int>(h);
    if (r > h) r = r - 1;
    return static_cast<std::int16_t>(r);
  }
  if (h >= kInt16Max + 1) return static_cast<std::int16_t>(kInt16Max);
  return h < 0 ? static_cast<std::int16_t>(kInt16Min) : std::int16_t{0};
}

// round_half_up_int16(v) into pixel, and whether v lies within edge of a
// half integer n + 1/2 inside the 16-bit range, where that floor changes: a
// value that moves by less than edge keeps its pixel unless this is true.
// Beyond the range (and for a NaN) the pixel saturates either way, and this
// is false. edge lies between kLeastPixelEdge and 1/4.
//
// Up to |v| = 32767 this takes the nearest whole number n to v, held in the
// low bits of v + 1.5 * 2^52, and the distance v - n, exact, with no
// conversion to an integer and back on the way. Wherever v lies farther
// than edge from n +- 1/2, n is floor(v + 0.5) too: the rounding of v + 0.5,
// at most 2^-38 below 2^15, cannot carry it across a whole number. Closer,
// the pixel is round_half_up_int16's; from 32767 on, the same test is made
// on the fraction of v + 0.5.
inline constexpr double kLeastPixelEdge = 0x1p-36;
inline bool round_half_up_int16_near_edge(double v, double edge, std::int16_t& pixel) {
  constexpr double kNearestReach = kInt16Max;  // |v| up to which n fits 16 bits
  constexpr double kRoundingShift = 0x1.8p52;  // v + it rounds v to a whole number
  if (std::fabs(v) <= kNearestReach) {  // false for a NaN
    const double shifted = v + kRoundingShift;
    const double nearest = shifted - kRoundingShift;
    const double distance = v - nearest;  // exact, within [-1/2, 1/2]
    const bool near = std::fabs(distance) > 0.5 - edge;
    // The low 32 bits of shifted's mantissa hold nearest, two's complement.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(shifted);
    pixel = static_cast<std::int16_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
    if (near) pixel = round_half_up_int16(v);
    return near;
  }
  const double h = v + 0.5;
  if (h >= kInt16Min && h < kInt16Max + 1) {
    int r = static_cast<int>(h);
    if (r > h) r = r - 1;
    pixel = static_cast<std::int16_t>(r);
    const double fraction = h - r;  // exact: h and r lie within 2^16
    return fraction < edge || fraction > 1 - edge;
  }
  pixel = round_half_up_int16(v);
  return false;
}

}  // namespace selvarin
