#include "render/map_point_trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace selvarin {
namespace {

// Units in the last place between two doubles of one sign, or 0 and a tiny
// value of either sign.
std::int64_t ulps_apart(double a, double b) {
  auto ordered = [](double v) {
    const std::int64_t i = std::bit_cast<std::int64_t>(v);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// The longitudes and latitudes of a map and beyond, every 0.0137 degrees
// from -400 to 400: all four quadrants, several turns.
template <typename Check>
void for_each_angle(Check check) {
  for (int i = -29197; i <= 29197; ++i) check(i * 0.0137);
}

// Within one unit in the last place of the library, which is itself within
// about half a unit of the exact value.
TEST(MapPointTrig, KernelIsWithinAUnitOfTheLibrary) {
  static constexpr std::int64_t kMaxUlps = 1;
  for_each_angle([](double a) {
    const MapPointTrig k = map_point_trig(a, -a / 3);
    const MapPointTrig l = library_map_point_trig(a, -a / 3);
    EXPECT_LE(ulps_apart(k.sin_lon, l.sin_lon), kMaxUlps) << a;
    EXPECT_LE(ulps_apart(k.cos_lon, l.cos_lon), kMaxUlps) << a;
    EXPECT_LE(ulps_apart(k.sin_lat, l.sin_lat), kMaxUlps) << -a / 3;
    EXPECT_LE(ulps_apart(k.cos_lat, l.cos_lat), kMaxUlps) << -a / 3;
  });
}

// The two-lane path and the one-angle path are the same operations.
TEST(MapPointTrig, BothPathsGiveTheSameBits) {
  for_each_angle([](double a) {
    const MapPointTrig k = map_point_trig(a, a / 7);
    double s = 0, c = 0;
    map_trig_kernel::sin_cos_one(a, deg_to_rad(a), s, c);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(k.sin_lon), std::bit_cast<std::uint64_t>(s)) << a;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(k.cos_lon), std::bit_cast<std::uint64_t>(c)) << a;
  });
}

// Where the value is 0 or nearly so the sign decides a point's side of the
// limb: the kernel gives the library's value there (the sign of a zero
// aside, which neither a depth test nor a rounding to pixels sees).
TEST(MapPointTrig, QuadrantPointsAreTheLibrarys) {
  struct Case {
    const char* name;
    double degrees;
  };
  const Case cases[] = {
      {"zero", 0},          {"minus zero", -0.0},   {"quarter", 90},   {"minus quarter", -90},
      {"half", 180},        {"minus half", -180},   {"three quarters", 270},
      {"whole turn", 360},  {"just past the quarter", 90.000000000001},
  };
  for (const Case& c : cases) {
    const MapPointTrig k = map_point_trig(c.degrees, c.degrees);
    const MapPointTrig l = library_map_point_trig(c.degrees, c.degrees);
    EXPECT_EQ(k.sin_lon, l.sin_lon) << c.name;
    EXPECT_EQ(k.cos_lon, l.cos_lon) << c.name;
  }
}

// An angle beyond the kernel's reach, or not a number, goes to the library.
TEST(MapPointTrig, FarOrNanAnglesAreTheLibrarys) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const MapPointTrig far = map_point_trig(1e300, 4e7);
  const MapPointTrig far_l = library_map_point_trig(1e300, 4e7);
  EXPECT_EQ(far.sin_lon, far_l.sin_lon);
  EXPECT_EQ(far.cos_lat, far_l.cos_lat);
  EXPECT_TRUE(std::isnan(map_point_trig(nan, 0).sin_lon));
  EXPECT_TRUE(std::isnan(map_point_trig(0, inf).cos_lat));
  EXPECT_EQ(map_point_trig(nan, 30).sin_lat, library_map_point_trig(nan, 30).sin_lat);
}

// k times the first two parts of pi / 2 is exact: at most 33 significant bits.
TEST(MapPointTrig, HalfPiPartsHoldFewBits) {
  for (const double part : {map_trig_kernel::kHalfPi1, map_trig_kernel::kHalfPi2}) {
    const std::uint64_t mantissa = std::bit_cast<std::uint64_t>(part) & ((1ull << 52) - 1);
    EXPECT_GE(std::countr_zero(mantissa | (1ull << 52)), 52 - 32) << part;
  }
  const long double sum = static_cast<long double>(map_trig_kernel::kHalfPi1) +
                          map_trig_kernel::kHalfPi2 + map_trig_kernel::kHalfPi3;
  EXPECT_NEAR(static_cast<double>(sum - 1.570796326794896619231321691639751442L), 0.0, 1e-18);
}

}  // namespace
}  // namespace selvarin
