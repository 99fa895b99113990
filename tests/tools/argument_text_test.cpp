/*
 * Checks how command-line texts become numbers, a size and a whole request, by tables of accepted
 * and refused spellings. Two tests feed single texts to the parsers. The third builds a
 * thirteen-entry argument array, spoils one entry at a time and compares the full error text, then
 * parses the unspoiled array.
 */
#include "tools/common/argument_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/common/command_line_window.h"

namespace selvarin::tools {
namespace {

// An optional minus, then digits, then optionally a full stop with more digits: "05" and "-0.25"
// pass, while "5.", ".5", "+5" and "1e3" are refused although strtod would read them.
TEST(DecimalArgument, OnlyWholeDecimalNumbers) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"5", true},     {"05", true},     {"-5", true},    {"2.5", true},  {"-0.25", true},
      {"2000", true},  {"", false},      {"abc", false},  {"5a", false},  {"a5", false},
      {"-", false},    {"+5", false},    {" 5", false},   {"5 ", false},  {"5.", false},
      {".5", false},   {"-.5", false},   {"1e3", false},  {"1,5", false}, {"--5", false},
      {"5\n", false},  {"0x10", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_decimal_argument(c.text), c.accepted) << '"' << c.text << '"';
}

// Sizes that a scanf("%dx%d") read wraps around, cuts short or takes with
// trailing text are refused whole; width and height stay as they were.
TEST(SizeArgument, WholeSidesOneToTheMaximum) {
  constexpr int kMax = 8000;
  struct Case {
    const char* text;
    bool accepted;
    int width, height;  // when accepted
  };
  // In 32 bits -4294967000 would wrap to 296 and 4294967297 to 1, both within the limit;
  // 2147483648 is one past the largest 32-bit int. "010" counts as decimal 10, not octal 8.
  const Case cases[] = {
      {"10x10", true, 10, 10},
      {"1x1", true, 1, 1},
      {"8000x8000", true, 8000, 8000},
      {"329x200", true, 329, 200},
      {"010x7", true, 10, 7},
      {"-4294967000x10", false, 0, 0},
      {"4294967297x4294967297", false, 0, 0},
      {"2147483648x1", false, 0, 0},
      {"10x10junk", false, 0, 0},
      {"10x10x10", false, 0, 0},
      {"8001x1", false, 0, 0},
      {"1x8001", false, 0, 0},
      {"0x5", false, 0, 0},
      {"-5x5", false, 0, 0},
      {"+5x5", false, 0, 0},
      {" 5x5", false, 0, 0},
      {"5 x5", false, 0, 0},
      {"5x 5", false, 0, 0},
      {"5X5", false, 0, 0},
      {"5x", false, 0, 0},
      {"x5", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Two different values that no accepted size can have, so a refused text that still wrote one
    // side shows up.
    int width = -7, height = -9;
    EXPECT_EQ(parse_size_argument(c.text, kMax, width, height), c.accepted) << c.text;
    EXPECT_EQ(width, c.accepted ? c.width : -7) << c.text;
    EXPECT_EQ(height, c.accepted ? c.height : -9) << c.text;
  }
}

// One bad argument at a time: refused, with its name and what was given.
TEST(RequestArguments, RefusesAndNamesTheBadArgument) {
  const std::array<const char*, 13> good = {"1992", "4", "12", "0", "0", "5", "12",
                                            "E",    "52", "4", "N", "10", "90"};
  struct Case {
    int index;
    const char* given;
    const char* message;
  };
  const Case cases[] = {
      {0, "abc", "YEAR must be a decimal number such as 5, -5 or 2.5, not \"abc\""},
      {5, "5x", "LON_DEG must be a decimal number such as 5, -5 or 2.5, not \"5x\""},
      {11, "", "ALTITUDE must be a decimal number such as 5, -5 or 2.5, not \"\""},
      {12, "1e2", "POS_ANGLE must be a decimal number such as 5, -5 or 2.5, not \"1e2\""},
      {7, "e", "E|W must be E or W, not \"e\""},
      {10, "5", "N|S must be N or S, not \"5\""},
  };
  for (const Case& c : cases) {
    // The pointers in argv lead into texts, whose strings must stay unchanged until the parser
    // returns.
    std::array<char*, 13> argv;
    std::array<std::string, 13> texts;
    for (int i = 0; i < 13; ++i) {
      texts[i] = i == c.index ? c.given : good[i];
      argv[i] = texts[i].data();
    }
    RequestArguments request;
    std::string error;
    EXPECT_FALSE(parse_request_arguments(argv.data(), request, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
  std::array<std::string, 13> texts;
  std::array<char*, 13> argv;
  // The assignment yields the array element itself, so data() points at lasting storage, not at a
  // temporary.
  for (int i = 0; i < 13; ++i) argv[i] = (texts[i] = good[i]).data();
  RequestArguments request;
  EXPECT_TRUE(parse_request_arguments(argv.data(), request));
  // Argument 12 lands in field 10, as the letters at 7 and 10 have no InputField.
  EXPECT_EQ(request.fields[static_cast<int>(InputField::inp_pos_angle)], "90");
  EXPECT_TRUE(request.lon_east);
  EXPECT_FALSE(request.lat_south);
}

}  // namespace
}  // namespace selvarin::tools
