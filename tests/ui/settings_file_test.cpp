#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ephemeris/numeric_text.h"
#include "temp_directory.h"

namespace selvarin {
namespace {

using testing::read_file;
using testing::TempDirectory;
using testing::write_file;

constexpr bool E = true, W = false, N = true, S = false, UP_N = true, UP_S = false;

// Start-up: the five field texts and the three option pairs from the file.
// Expected values follow the read rules: 4 characters of a value at most,
// the leading number, -1 (also -1.0, -01) missing, a word 0, exactly 1
// selecting the first member of a pair.
TEST(ReadStartupSettings, FieldsAndOptionsFromTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no settings file
    RestoredSettings expected;
  };
  const Case cases[] = {
      {"no file", std::nullopt, {{"", "", E, "", "", N, ""}, UP_S}},
      {"empty file", "", {{"", "", E, "", "", N, ""}, UP_S}},
      {"007 shows as 7", "[position]\nlon_deg=007\n", {{"7", "", E, "", "", N, ""}, UP_S}},
      {"-5 stays negative", "[position]\nlat_deg=-5\n", {{"", "", E, "-5", "", N, ""}, UP_S}},
      {"empty value is 0, not missing", "[position]\nlon_deg=\neast=\n",
       {{"0", "", W, "", "", N, ""}, UP_S}},
      {"12345 cut to 4 characters", "[position]\naltitude=12345\n",
       {{"", "", E, "", "", N, "1234"}, UP_S}},
      {"-1 missing", "[position]\naltitude=-1\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"-1.0 missing", "[position]\naltitude=-1.0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"-01 missing", "[position]\naltitude=-01\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"east 1.0 selects east", "[position]\neast=1.0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"east 2 selects west", "[position]\neast=2\n", {{"", "", W, "", "", N, ""}, UP_S}},
      {"east a word selects west", "[position]\neast=yes\n", {{"", "", W, "", "", N, ""}, UP_S}},
      {"north 0 selects south", "[position]\nnorth=0\n", {{"", "", E, "", "", S, ""}, UP_S}},
      {"north_up 1 selects north up", "[settings]\nnorth_up=1\n", {{"", "", E, "", "", N, ""}, UP_N}},
      {"north_up 0 selects south up", "[settings]\nnorth_up=0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"north_up a word selects south up", "[settings]\nnorth_up=up\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"only west and south: never read", "[position]\nwest=1\nsouth=1\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"word in a field shows 0", "[position]\nlon_min=ten\n", {{"", "0", E, "", "", N, ""}, UP_S}},
      {"leading blanks skipped", "[position]\nlon_min=\t12\n", {{"", "12", E, "", "", N, ""}, UP_S}},
      {"fraction in plain decimal", "[position]\nlat_min=2.50\n",
       {{"", "", E, "", "2.5", N, ""}, UP_S}},
      {"exponent written out", "[position]\naltitude=9E3\n", {{"", "", E, "", "", N, "9000"}, UP_S}},
      {"CRLF file", "[position]\r\nlon_deg=5\r\neast=0\r\n[settings]\r\nnorth_up=1\r\n",
       {{"5", "", W, "", "", N, ""}, UP_N}},
      {"keys in the wrong section are missing", "[settings]\nlon_deg=5\n[position]\nnorth_up=1\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"the saved file", "[position]\nlon_deg=5\nlon_min=12\neast=0\nwest=1\nlat_deg=52\n"
                         "lat_min=4\nnorth=0\nsouth=1\naltitude=10\n[settings]\nnorth_up=0\n",
       {{"5", "12", W, "52", "4", S, "10"}, UP_S}},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    auto file = settings_file_path(dir.path());
    if (c.file) write_file(file, *c.file);
    RestoredSettings got = read_startup_settings(file);
    const PositionSettings& want = c.expected.position;
    EXPECT_EQ(got.position.lon_deg, want.lon_deg) << c.name;
    EXPECT_EQ(got.position.lon_min, want.lon_min) << c.name;
    EXPECT_EQ(got.position.east, want.east) << c.name;
    EXPECT_EQ(got.position.lat_deg, want.lat_deg) << c.name;
    EXPECT_EQ(got.position.lat_min, want.lat_min) << c.name;
    EXPECT_EQ(got.position.north, want.north) << c.name;
    EXPECT_EQ(got.position.altitude, want.altitude) << c.name;
    EXPECT_EQ(got.north_up, c.expected.north_up) << c.name;
    // Start-up only reads: a missing file stays missing.
    EXPECT_EQ(std::filesystem::exists(file), c.file.has_value()) << c.name;
  }
}

TEST(ReadSetting, MissingIsMinusOne) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  EXPECT_EQ(read_setting(file, "position", "lon_deg"), kMissingSetting);
  write_file(file, "[position]\nlon_deg=123456\n");
  EXPECT_EQ(read_setting(file, "position", "lon_deg"), 1234);
  EXPECT_EQ(read_setting(file, "POSITION", "LON_DEG"), 1234);
}

// The written form of a restored value: plain decimal that reads back as the
// same number.
TEST(TextOfSettingValue, PlainDecimal) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"whole", 1234, "1234"},
      {"zero", 0, "0"},
      {"negative zero", -0.0, "0"},
      {"negative", -5, "-5"},
      {"fraction", 0.5, "0.5"},
      {"negative fraction", -0.25, "-0.25"},
      {"smallest four-character value", 1e-9, "0.000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of_setting_value(c.value), c.text) << c.name;
}

TEST(TextOfSettingValue, ExponentOnlyValuesReadBackExactly) {
  for (const char* stored : {"9E99", "1E99", "-9E9", "9e-9", ".1E9"}) {
    double v = numeric_value_of_text(stored);
    std::string text = text_of_setting_value(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << stored;
    EXPECT_EQ(numeric_value_of_text(text), v) << stored << " as " << text;
  }
  EXPECT_EQ(text_of_setting_value(9e99), "9" + std::string(99, '0'));
}

// The file after "Save position" (5 12 east, 52 4 north, 10 m) and then
// "Save settings" with north up, into no file: the 13 lines in order.
TEST(SavePosition, ThirteenLineFileByteForByte) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  save_settings(file, true);
  EXPECT_EQ(read_file(file),
            "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\nlat_min=4\n"
            "north=1\nsouth=0\naltitude=10\n[settings]\nnorth_up=1\nsouth_up=0\n");
}

TEST(SavePosition, WestSouthAndTextsUnchanged) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  save_position(file, {"05", "0", false, "33", "59", false, "-20"});
  save_settings(file, false);
  EXPECT_EQ(read_file(file),
            "[position]\nlon_deg=05\nlon_min=0\neast=0\nwest=1\nlat_deg=33\nlat_min=59\n"
            "north=0\nsouth=1\naltitude=-20\n[settings]\nnorth_up=0\nsouth_up=1\n");
  RestoredSettings back = read_startup_settings(file);
  EXPECT_EQ(back.position.lon_deg, "5");
  EXPECT_FALSE(back.position.east);
  EXPECT_FALSE(back.position.north);
  EXPECT_FALSE(back.north_up);
  EXPECT_EQ(back.position.altitude, "-20");
}

TEST(SaveSettings, EachCommandLeavesTheOtherSectionUntouched) {
  const std::string settings_first = "[settings]\nnorth_up=1\nsouth_up=0\n";
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, settings_first);
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  std::string after_position = read_file(file);
  EXPECT_EQ(after_position.substr(0, settings_first.size()), settings_first);
  save_settings(file, false);
  std::string after_settings = read_file(file);
  EXPECT_EQ(after_settings.substr(settings_first.size()),
            after_position.substr(settings_first.size()));
  EXPECT_EQ(after_settings.substr(0, settings_first.size()),
            "[settings]\nnorth_up=0\nsouth_up=1\n");
}

TEST(SavePosition, KeepsOtherSectionsCommentsAndSpacing) {
  const std::string before =
      "; written by hand\r\n"
      "[Other]\r\n"
      "  colour = blue \r\n"
      "\r\n"
      "[ POSITION ]\r\n"
      "Lon_Deg = 1\r\n"
      "; the altitude follows\r\n"
      "ALTITUDE=2\r\n"
      "\r\n"
      "[tail]\r\n"
      "x=1";
  const std::string after =
      "; written by hand\r\n"
      "[Other]\r\n"
      "  colour = blue \r\n"
      "\r\n"
      "[ POSITION ]\r\n"
      "Lon_Deg =5\r\n"
      "; the altitude follows\r\n"
      "ALTITUDE=10\r\n"
      "lon_min=12\r\n"
      "east=1\r\n"
      "west=0\r\n"
      "lat_deg=52\r\n"
      "lat_min=4\r\n"
      "north=1\r\n"
      "south=0\r\n"
      "\r\n"
      "[tail]\r\n"
      "x=1";
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, before);
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  EXPECT_EQ(read_file(file), after);
}

// A settings file kept elsewhere behind a symbolic link: the save writes the
// file the link points to and the link stays a link, whether it names its
// target by an absolute or a relative path.
TEST(SavePosition, WritesThroughASymbolicLink) {
  const std::string before = "[settings]\nnorth_up=1\nsouth_up=0\n";
  const std::string after = before +
                            "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\n"
                            "lat_min=4\nnorth=1\nsouth=0\naltitude=10\n";
  for (bool relative : {false, true}) {
    TempDirectory dir;
    std::filesystem::create_directory(dir.path() / "kept");
    const auto target = dir.path() / "kept" / "observer.ini";
    write_file(target, before);
    const auto file = settings_file_path(dir.path());
    const std::filesystem::path link_text =
        relative ? std::filesystem::path("kept") / "observer.ini" : target;
    std::filesystem::create_symlink(link_text, file);
    save_position(file, {"5", "12", true, "52", "4", true, "10"});
    const char* name = relative ? "relative link" : "absolute link";
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << name;
    EXPECT_EQ(std::filesystem::read_symlink(file), link_text) << name;
    EXPECT_EQ(read_file(target), after) << name;
  }
}

TEST(SavePosition, UnwritableDirectoryReportsNothingAndWritesNothing) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path() / "gone");
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  save_settings(file, true);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

}  // namespace
}  // namespace selvarin
