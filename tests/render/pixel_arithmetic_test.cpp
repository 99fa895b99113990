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

}  // namespace
}  // namespace selvarin
