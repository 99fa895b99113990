/*
 * Checks how text becomes a number and how a number is narrowed to 16 bits. numeric_value_of_text
 * must take the number at the start of the text and give 0 when there is none; nearest_int16 must
 * round and report whether the value fits. Huge values that the first accepts, such as 9e99,
 * return as inputs the second must refuse.
 */
#include "ephemeris/numeric_text.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace selvarin {
namespace {

TEST(NumericValueOfText, LeadingNumber) {
  struct Case { const char* name; std::string text; double value; };
  // The zero-character row splits its literal so that \0 does not join 34 into the octal escape
  // \034; the length 5 keeps the characters after the zero.
  const Case cases[] = {
      {"plain", "1997", 1997},
      {"leading zeros", "007", 7},
      {"negative", "-5", -5},
      {"plus sign", "+12", 12},
      {"leading blanks and tab", "  \t42", 42},
      {"fraction", "2.5", 2.5},
      {"point first", ".5", 0.5},
      {"negative point first", "-.25", -0.25},
      {"exponent", "9E99", 9e99},
      {"negative exponent", "25e-1", 2.5},
      {"exponent without digits", "3e", 3},
      {"exponent sign without digits", "3e+", 3},
      {"trailing text", "12abc", 12},
      {"inner blank ends the number", "1 2", 1},
      {"comma ends the number", "1,5", 1},
      {"empty", "", 0},
      {"word", "north", 0},
      {"sign alone", "-", 0},
      {"point alone", ".", 0},
      {"hexadecimal is not read", "0x1A", 0},
      {"infinity is not read", "inf", 0},
      {"nan is not read", "nan", 0},
      {"zero character ends the text", std::string("12\0" "34", 5), 12},
      {"minus one point zero", "-1.0", -1},
      {"minus zero one", "-01", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(numeric_value_of_text(c.text), c.value) << c.name;
}

TEST(NumericValueOfText, OverflowIsInfinityNeverNaN) {
  // Equality also rules out NaN, which compares unequal to everything.
  EXPECT_EQ(numeric_value_of_text("1e999"), HUGE_VAL);
  EXPECT_EQ(numeric_value_of_text("-1e999"), -HUGE_VAL);
  EXPECT_EQ(numeric_value_of_text("1e-999"), 0);
  EXPECT_EQ(numeric_value_of_text(std::string(400, '9')), HUGE_VAL);
}

TEST(NearestInt16, TiesToEvenWithinSixteenBits) {
  struct Case { const char* name; double v; bool fits; std::int16_t out; };
  // Ties settle the limits: 32767.5 would go to the even 32768 and is refused, while -32768.5 goes
  // to the even -32768 and fits.
  const Case cases[] = {
      {"2.5 to 2", 2.5, true, 2},       {"3.5 to 4", 3.5, true, 4},
      {"-2.5 to -2", -2.5, true, -2},   {"164.5 to 164", 164.5, true, 164},
      {"114.5 to 114", 114.5, true, 114}, {"largest", 32767.4, true, 32767},
      {"smallest", -32768.5, true, -32768}, {"just above", 32767.5, false, 0},
      {"far above", 9e99, false, 0},    {"infinity", HUGE_VAL, false, 0},
      {"NaN", std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    std::int16_t out = 0;
    EXPECT_EQ(nearest_int16(c.v, out), c.fits) << c.name;
    // In refused rows the 0 under out is only a filler and is not compared.
    if (c.fits) {
      EXPECT_EQ(out, c.out) << c.name;
    }
  }
}

}  // namespace
}  // namespace selvarin
