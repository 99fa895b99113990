#include "ui/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "temp_directory.h"

namespace selvarin {
namespace {

using namespace std::chrono;

// The time zone of the process, set for one test and put back after it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

sys_time<minutes> at(int y, unsigned m, unsigned d, int h, int min) {
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
}

// The fields are UT whatever the computer's time zone: 0:07 UT on
// 1 January 2000 is 31 December 1999 in New York and 9:07 in Tokyo.
TEST(ClockFields, UniversalTimeInEveryTimeZone) {
  for (const char* tz : {"UTC", "America/New_York", "Asia/Tokyo", "Pacific/Kiritimati", "EST5EDT"}) {
    ScopedTimeZone zone(tz);
    ClockFields f = clock_fields(at(2000, 1, 1, 0, 7) + seconds{59});
    EXPECT_EQ(f.year, 2000) << tz;
    EXPECT_EQ(f.month, 1) << tz;
    EXPECT_EQ(f.day, 1) << tz;
    EXPECT_EQ(f.hour, 0) << tz;
    EXPECT_EQ(f.minute, 7) << tz;
  }
}

TEST(ClockFields, CalendarEdges) {
  struct Case {
    const char* name;
    system_clock::time_point instant;
    ClockFields expected;
  };
  const Case cases[] = {
      {"last minute of a year", at(1999, 12, 31, 23, 59) + seconds{30}, {1999, 12, 31, 23, 59}},
      {"leap day", at(2024, 2, 29, 12, 0), {2024, 2, 29, 12, 0}},
      {"before 1970", at(1969, 7, 20, 20, 17), {1969, 7, 20, 20, 17}},
  };
  for (const Case& c : cases) {
    ClockFields f = clock_fields(c.instant);
    EXPECT_EQ(f.year, c.expected.year) << c.name;
    EXPECT_EQ(f.month, c.expected.month) << c.name;
    EXPECT_EQ(f.day, c.expected.day) << c.name;
    EXPECT_EQ(f.hour, c.expected.hour) << c.name;
    EXPECT_EQ(f.minute, c.expected.minute) << c.name;
  }
}

TEST(DecimalText, NoLeadingZerosOrBlanks) {
  EXPECT_EQ(decimal_text(0), "0");
  EXPECT_EQ(decimal_text(7), "7");
  EXPECT_EQ(decimal_text(2000), "2000");
}

TEST(CentredOrigin, HalfTheSpareRoom) {
  WindowOrigin o = centred_origin(1280, 1024, 629, 470);
  EXPECT_EQ(o.left, 325);
  EXPECT_EQ(o.top, 277);
}

// Twips * dpi / 1440 to the nearest pixel: at 96 dots per inch 15 twips make
// a pixel, at 120 twelve. The quotients, worked by hand, are in the comments.
TEST(PixelsOfTwips, NearestPixel) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  const Case cases[] = {
      {15, 96, 1},       // exactly 1
      {9435, 96, 629},   // exactly 629
      {6735, 96, 449},   // exactly 449
      {1440, 120, 120},  // exactly 120
      {5000, 96, 333},   // 333.333
      {22, 96, 1},       // 1.467
      {1000, 120, 83},   // 83.333
      {8, 96, 1},        // 0.533
      {9, 96, 1},        // 0.6
      {23, 96, 2},       // 1.533
      {1004, 120, 84},   // 83.667
  };
  for (const Case& c : cases)
    EXPECT_EQ(pixels_of_twips(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

// The program's folder comes from the link to the running program in its
// own bytes, so a folder name that is not valid UTF-8 stays the same folder.
TEST(ProgramDirectory, KeepsTheBytesOfTheFolderName) {
  testing::TempDirectory dir;
  const std::filesystem::path folder = dir.path() / "caf\xe9";
  const auto link = dir.path() / "exe";
  ASSERT_EQ(::symlink((folder / "selvarin").c_str(), link.c_str()), 0);
  EXPECT_EQ(program_directory_of(link).native(), dir.path().native() + "/caf\xe9");
  EXPECT_EQ(program_directory_of(dir.path() / "no link"), std::filesystem::path());
  // This test's own program lies in the folder found for it.
  EXPECT_TRUE(std::filesystem::exists(running_program_directory() / "test_ui_logic"));
}

}  // namespace
}  // namespace selvarin
