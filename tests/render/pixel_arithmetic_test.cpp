/*
 * Checks the rounding of a double to a 16-bit pixel with two tables of cases. The first compares
 * round_half_up_int16 with pixels written out by hand. The second asks
 * round_half_up_int16_near_edge for its verdict on closeness and takes the expected pixel from
 * round_half_up_int16, so the rounding rule itself rests on the first table alone.
 */
#include "render/pixel_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace selvarin {
namespace {

// floor(v + 0.5), the sum a double, by hand; held at the 16-bit limits, 0 for a NaN.
TEST(RoundHalfUpInt16, FloorsTheValuePlusAHalfAndSaturates) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double v;
    int expected;
  };
  // Ties go up on both sides of zero: -1.5 + 0.5 floors to -1, while -1.5000000001 + 0.5 floors to
  // -2. At the ends, 32767.5 + 0.5 = 32768 is held at 32767, and -32768.6 + 0.5 floors to -32769,
  // held at -32768.
  const Case cases[] = {
      {"zero", 0.0, 0},
      {"negative zero", -0.0, 0},
      {"a half rounds up", 0.5, 1},
      {"minus a half rounds up to zero", -0.5, 0},
      {"just below a half", 0.4999999, 0},
      // The largest double below a half: v + 0.5 rounds to 1 as a double.
      {"sum rounded up to a whole number", 0.49999999999999994, 1},
      {"below minus a half", -0.7, -1},
      {"minus one and a half", -1.5, -1},
      {"just below minus one and a half", -1.5000000001, -2},
      {"whole number", 160.0, 160},
      {"whole negative number", -7.0, -7},
      {"largest that fits", 32767.49, 32767},
      {"first beyond the top", 32767.5, 32767},
      {"far beyond the top", 1e9, 32767},
      {"lowest that fits", -32768.5, -32768},
      {"first beyond the bottom", -32768.6, -32768},
      {"far beyond the bottom", -1e9, -32768},
      {"plus infinity", kInf, 32767},
      {"minus infinity", -kInf, -32768},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_half_up_int16(c.v), c.expected) << c.name;
  }
}

// The same pixel, and whether v lies within the edge of a half integer
// (v + 0.5 of a whole number), where the pixel changes.
TEST(RoundHalfUpInt16NearEdge, TellsAValueCloseToWherePixelsChange) {
  // The rows step 1e-10 to fall inside this edge and 2e-9 to fall outside it; both steps are well
  // above the spacing of doubles near 32768, about 7e-12.
  constexpr double kEdge = 1e-9;
  struct Case {
    const char* name;
    double v;
    bool near;
  };
  const Case cases[] = {
      {"a pixel's middle", 160.0, false},
      {"just above a pixel's edge", 159.5 + 1e-10, true},
      {"just below a pixel's edge", 159.5 - 1e-10, true},
      {"on a pixel's edge", 159.5, true},
      {"as far as the edge", 159.5 + 2e-9, false},
      {"below zero, near", -3.5 + 1e-11, true},
      {"below zero, far", -3.25, false},
      {"a half rounds up, not to even", 158.5, true},
      {"just below a half, where v + 0.5 rounds up to 1", 0.49999999999999994, true},
      {"far below zero, by a whole number", -32767.0, false},
      {"the largest whole pixel", 32767.0, false},
      {"between the largest pixel and the 16-bit end", 32767.25, false},
      {"near the top end of 16 bits", 32767.5 - 1e-10, true},
      {"near the bottom end of 16 bits", -32767.5 - 1e-10, true},
      {"beyond 16 bits saturates either way", 40000.5, false},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    // Starts at 1 so that an output left unwritten for a NaN, where 0 is expected, fails.
    std::int16_t pixel = 1;
    EXPECT_EQ(round_half_up_int16_near_edge(c.v, kEdge, pixel), c.near) << c.name;
    EXPECT_EQ(pixel, round_half_up_int16(c.v)) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
