#pragma once
// The sines and cosines of a map point's longitude and latitude, the cost of
// every projected pair. The renderer takes them from its own kernel rather
// than from the library: both angles at once, no call, no switch of the
// rounding mode. The kernel is not the library routine to the last bit: it
// differs by one unit in the last place for a few per cent of the angles.
// project_map_point (render/view_rotation.h) therefore goes back to the
// library wherever so small a difference could move a pixel or a point
// across the limb, and the sweep of tools/trig_sweep (every pair of the map
// as loaded, librations to +-10 degrees, axis angles all round, radii 1 to
// 4000, every centre) checks that no pixel and no side of the limb differs
// and that the largest difference stays far inside that margin. Rerun it
// when this kernel changes; a coarse grid of it is the test
// MapPointTrig.KernelDrawsWhatTheLibraryDraws.

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ephemeris/angles.h"

namespace selvarin {

// sin and cos of deg_to_rad(longitude) and of deg_to_rad(latitude).
struct MapPointTrig {
  double sin_lon, cos_lon, sin_lat, cos_lat;
};

// The library's values, the reference the kernel is checked against.
inline MapPointTrig library_map_point_trig(double longitude, double latitude) {
  const double lambda = deg_to_rad(longitude);
  const double phi = deg_to_rad(latitude);
  return {std::sin(lambda), std::cos(lambda), std::sin(phi), std::cos(phi)};
}

namespace map_trig_kernel {

// pi / 2 in three parts, the first two of 33 significant bits, so that k
// times them is exact for the quadrant numbers k of |x| <= 2^20: the bits of
// pi / 2 = 1.57079632679489661923132169163975144...
inline constexpr double kHalfPi1 = 0x1.921fb544p0;
inline constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
inline constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// The quadrant k comes from the angle in degrees, k = nearest(degrees / 90),
// so that it is found while the conversion to radians, a division, is still
// under way. Any k that leaves |r| within pi / 4 and a few units of it will
// do; the polynomials hold their accuracy there.
inline constexpr double kQuadrantsPerDegree = 1.0 / 90;
// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to a whole
// number (ties to even) held in the low bits of its mantissa.
inline constexpr double kRoundingShift = 0x1.8p52;

constexpr double inverse_factorial(int n) {
  double f = 1;  // exact up to 18!
  for (int i = 2; i <= n; ++i) f *= i;
  return 1 / f;
}

// Taylor coefficients on |r| <= pi / 4, r^2 = z:
// sin r = r + r z (s0 + s1 z + ... + s7 z^7), the first term left out
// below r^19 / 19! (8e-20); cos r = 1 - z / 2 + z^2 (c0 + c1 z + ... + c6 z^6),
// left out below r^18 / 18! (2e-18).
inline constexpr double kSin[8] = {
    -inverse_factorial(3),  inverse_factorial(5),  -inverse_factorial(7),
    inverse_factorial(9),   -inverse_factorial(11), inverse_factorial(13),
    -inverse_factorial(15), inverse_factorial(17)};
inline constexpr double kCos[7] = {
    inverse_factorial(4),   -inverse_factorial(6),  inverse_factorial(8),
    -inverse_factorial(10), inverse_factorial(12),  -inverse_factorial(14),
    inverse_factorial(16)};

// One angle x = deg_to_rad(degrees), |degrees| at most 2^25, by the same
// operations in the same order as the two-lane path below, so the two give
// the same bits.
inline void sin_cos_one(double degrees, double x, double& sin_x, double& cos_x) {
  const double t = degrees * kQuadrantsPerDegree + kRoundingShift;
  const double k = t - kRoundingShift;
  // x - k pi / 2 = r + y, r the rounded value and y the part it lost: a and
  // b are exact, and so is the rounding error of a - b (a and b are either
  // within a factor 2 or a is the larger by more).
  const double a = x - k * kHalfPi1;
  const double b = k * kHalfPi2;
  const double r = a - b;
  const double y = ((a - r) - b) - k * kHalfPi3;
  const double z = r * r;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  // Estrin's scheme: short chains of dependent operations.
  const double sp = ((kSin[0] + kSin[1] * z) + z2 * (kSin[2] + kSin[3] * z)) +
                    z4 * ((kSin[4] + kSin[5] * z) + z2 * (kSin[6] + kSin[7] * z));
  const double cp = ((kCos[0] + kCos[1] * z) + z2 * (kCos[2] + kCos[3] * z)) +
                    z4 * ((kCos[4] + kCos[5] * z) + z2 * kCos[6]);
  // 1 - z / 2 rounds by up to half a unit of 1; that part is carried
  // exactly in e and added back with the small terms. y enters to first
  // order: sin(r + y) = sin r + y cos r, cos(r + y) = cos r - y sin r.
  const double h = 0.5 * z;
  const double w = 1 - h;
  const double e = (1 - w) - h;
  const double s = r + ((r * z) * sp + y * w);
  const double c = w + ((e - r * y) + z2 * cp);
  // Quadrant k: sin x = s, c, -s, -c and cos x = c, -s, -c, s.
  const std::uint64_t q = std::bit_cast<std::uint64_t>(t);
  const bool swap = (q & 1) != 0;
  const std::uint64_t sin_sign = (q & 2) << 62;
  const std::uint64_t cos_sign = ((q + 1) & 2) << 62;
  sin_x = std::bit_cast<double>(std::bit_cast<std::uint64_t>(swap ? c : s) ^ sin_sign);
  cos_x = std::bit_cast<double>(std::bit_cast<std::uint64_t>(swap ? s : c) ^ cos_sign);
}

#if defined(__SSE2__)
// A constant in both lanes, for one aligned load: SSE2 has no load that
// fills both lanes from one double, and GCC 12 spent a load and a shuffle
// on each constant.
struct alignas(16) TwoLanes {
  double lane[2];
};
constexpr TwoLanes two_lanes(double v) { return {{v, v}}; }
//
//
// For GCC and Clang the address goes through an empty asm statement, so
// that the compiler no longer knows the constant behind it: given the
// constant itself, GCC 12 still built it from a scalar load and an unpack
// where it was used (two instructions on the projection's path, some 25
// times per pair); a load from the object in memory is one.
inline __m128d load(const TwoLanes& c) {
  const TwoLanes* p = &c;
#if defined(__GNUC__) || defined(__clang__)
  asm("" : "+r"(p));
#endif
  return _mm_load_pd(p->lane);
}

inline constexpr TwoLanes kLaneShift = two_lanes(kRoundingShift);
inline constexpr TwoLanes kLaneQuadrants = two_lanes(kQuadrantsPerDegree);
inline constexpr TwoLanes kLaneHalfPi[3] = {two_lanes(kHalfPi1), two_lanes(kHalfPi2),
                                            two_lanes(kHalfPi3)};
inline constexpr TwoLanes kLaneSin[8] = {
    two_lanes(kSin[0]), two_lanes(kSin[1]), two_lanes(kSin[2]), two_lanes(kSin[3]),
    two_lanes(kSin[4]), two_lanes(kSin[5]), two_lanes(kSin[6]), two_lanes(kSin[7])};
inline constexpr TwoLanes kLaneCos[7] = {two_lanes(kCos[0]), two_lanes(kCos[1]),
                                         two_lanes(kCos[2]), two_lanes(kCos[3]),
                                         two_lanes(kCos[4]), two_lanes(kCos[5]),
                                         two_lanes(kCos[6])};
inline constexpr TwoLanes kLaneHalf = two_lanes(0.5);
inline constexpr TwoLanes kLaneOne = two_lanes(1);
inline constexpr TwoLanes kLanePi15 = two_lanes(kPi15);
inline constexpr TwoLanes kLane180 = two_lanes(180);

// Lane 0 longitude, lane 1 latitude: degrees and deg_to_rad of them.
inline void sin_cos_two(__m128d degrees, __m128d x, __m128d& sin_x, __m128d& cos_x) {
  auto add = [](__m128d a, __m128d b) { return _mm_add_pd(a, b); };
  auto sub = [](__m128d a, __m128d b) { return _mm_sub_pd(a, b); };
  auto mul = [](__m128d a, __m128d b) { return _mm_mul_pd(a, b); };
  const __m128d shift = load(kLaneShift);
  const __m128d t = add(mul(degrees, load(kLaneQuadrants)), shift);
  const __m128d k = sub(t, shift);
  const __m128d a = sub(x, mul(k, load(kLaneHalfPi[0])));
  const __m128d b = mul(k, load(kLaneHalfPi[1]));
  const __m128d r = sub(a, b);
  const __m128d y = sub(sub(sub(a, r), b), mul(k, load(kLaneHalfPi[2])));
  const __m128d z = mul(r, r);
  const __m128d z2 = mul(z, z);
  const __m128d z4 = mul(z2, z2);
  auto pair = [&](const TwoLanes& a, const TwoLanes& b) { return add(load(a), mul(load(b), z)); };
  const TwoLanes* const sn = kLaneSin;
  const TwoLanes* const cs = kLaneCos;
  const __m128d sp = add(add(pair(sn[0], sn[1]), mul(z2, pair(sn[2], sn[3]))),
                         mul(z4, add(pair(sn[4], sn[5]), mul(z2, pair(sn[6], sn[7])))));
  const __m128d cp = add(add(pair(cs[0], cs[1]), mul(z2, pair(cs[2], cs[3]))),
                         mul(z4, add(pair(cs[4], cs[5]), mul(z2, load(cs[6])))));
  const __m128d h = mul(load(kLaneHalf), z);
  const __m128d w = sub(load(kLaneOne), h);
  const __m128d e = sub(sub(load(kLaneOne), w), h);
  const __m128d s = add(r, add(mul(mul(r, z), sp), mul(y, w)));
  const __m128d c = add(w, add(sub(e, mul(r, y)), mul(z2, cp)));
  const __m128i q = _mm_castpd_si128(t);
  const __m128i one = _mm_set1_epi64x(1), two = _mm_set1_epi64x(2);
  const __m128d swap = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(q, one)));
  const __m128d sin_sign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(q, two), 62));
  const __m128d cos_sign =
      _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(_mm_add_epi64(q, one), two), 62));
  auto select = [](__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
  };
  sin_x = _mm_xor_pd(select(swap, c, s), sin_sign);
  cos_x = _mm_xor_pd(select(swap, s, c), cos_sign);
}
#endif

}  // namespace map_trig_kernel

// The kernel's values for the angles of a map point, degrees. An angle
// beyond 2^25 degrees (or a NaN), never one of a well-formed map, is left to
// the library: there k times the parts of pi / 2 would not be exact.
inline MapPointTrig map_point_trig(double longitude, double latitude) {
  constexpr double kKernelReach = 0x1p25;  // degrees
  if (!(std::fabs(longitude) <= kKernelReach && std::fabs(latitude) <= kKernelReach)) {
    return library_map_point_trig(longitude, latitude);
  }
  MapPointTrig v;
#if defined(__SSE2__)
  // deg_to_rad of both lanes: multiplied by pi first, then divided by 180.
  const __m128d degrees = _mm_set_pd(latitude, longitude);
  const __m128d x = _mm_div_pd(_mm_mul_pd(degrees, map_trig_kernel::load(map_trig_kernel::kLanePi15)),
                               map_trig_kernel::load(map_trig_kernel::kLane180));
  __m128d sin_x, cos_x;
  map_trig_kernel::sin_cos_two(degrees, x, sin_x, cos_x);
  v.sin_lon = _mm_cvtsd_f64(sin_x);
  v.cos_lon = _mm_cvtsd_f64(cos_x);
  v.sin_lat = _mm_cvtsd_f64(_mm_unpackhi_pd(sin_x, sin_x));
  v.cos_lat = _mm_cvtsd_f64(_mm_unpackhi_pd(cos_x, cos_x));
#else
  map_trig_kernel::sin_cos_one(longitude, deg_to_rad(longitude), v.sin_lon, v.cos_lon);
  map_trig_kernel::sin_cos_one(latitude, deg_to_rad(latitude), v.sin_lat, v.cos_lat);
#endif
  return v;
}

}  // namespace selvarin
