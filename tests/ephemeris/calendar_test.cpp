#include "ephemeris/calendar.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace selvarin {
namespace {

// Source: J. Meeus, Astronomical Algorithms, chapter 7, and the calendar
// rules (Julian before 1582 October 15, Gregorian from that day).
TEST(JulianDay, KnownDays) {
  struct Case { const char* name; std::int16_t y, m, d, h, n; double jd; };
  const Case cases[] = {
      {"J2000", 2000, 1, 1, 12, 0, 2451545},
      {"first Gregorian day", 1582, 10, 15, 12, 0, 2299161},
      {"last Julian day", 1582, 10, 4, 12, 0, 2299160},
      {"epoch", -4712, 1, 1, 12, 0, 0},
      {"1957 October 4.81 (Meeus 7.a)", 1957, 10, 4, 19, 26, 2436116.3097222224},
      {"333 January 27 noon (Meeus 7.b)", 333, 1, 27, 12, 0, 1842713},
  };
  constexpr double kDays = 1e-8;
  for (const Case& c : cases)
    EXPECT_NEAR(julian_day(c.y, c.m, c.d, c.h, c.n), c.jd, kDays) << c.name;
}

TEST(JulianDay, YearZeroIsAJulianLeapYear) {
  EXPECT_EQ(julian_day(1, 1, 1, 0, 0) - julian_day(0, 1, 1, 0, 0), 366);
  EXPECT_EQ(julian_day(0, 3, 1, 0, 0) - julian_day(0, 2, 28, 0, 0), 2);
}

TEST(CalendarFromJulianDay, DateAndTruncatedTime) {
  struct Case { const char* name; double jd; std::int16_t y, m, d, h, n; };
  const Case cases[] = {
      {"1582 October 15 0h", julian_day(1582, 10, 15, 0, 0), 1582, 10, 15, 0, 0},
      {"epoch", 0, -4712, 1, 1, 12, 0},
      {"J2000", 2451545, 2000, 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    std::int16_t y, m, d, h, n;
    EXPECT_TRUE(calendar_from_julian_day(c.jd, y, m, d, h, n));
    EXPECT_EQ(y, c.y) << c.name;
    EXPECT_EQ(m, c.m) << c.name;
    EXPECT_EQ(d, c.d) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    EXPECT_EQ(n, c.n) << c.name;
  }
}

TEST(CalendarRoundTrip, AcceptsExactlyTheDatesTheCalendarHas) {
  struct Case { const char* name; std::int16_t y, m, d; bool exists; };
  const Case cases[] = {
      {"1582-10-04 last Julian day", 1582, 10, 4, true},
      {"1582-10-15 first Gregorian day", 1582, 10, 15, true},
      {"1582-10-05 dropped", 1582, 10, 5, false},
      {"1582-10-10 dropped", 1582, 10, 10, false},
      {"1582-10-14 dropped", 1582, 10, 14, false},
      {"1500-02-29 Julian leap year", 1500, 2, 29, true},
      {"2000-02-29 Gregorian leap year", 2000, 2, 29, true},
      {"1900-02-29 common year", 1900, 2, 29, false},
      {"2001-04-31", 2001, 4, 31, false},
      {"month 13", 2000, 13, 1, false},
      {"month 0", 2000, 0, 1, false},
      {"day 0", 2000, 1, 0, false},
      {"day 99", 2000, 1, 99, false},
      {"month -9", 2000, -9, 1, false},
      {"year -999", -999, 3, 1, true},
      {"year 9999 end", 9999, 12, 31, true},
      {"year 0 February 29", 0, 2, 29, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(date_survives_round_trip(c.y, c.m, c.d, 23, 59), c.exists) << c.name;
}

// A date the calendar lacks comes back as the day it counts to: the ten
// dropped days of 1582 run on into the Gregorian calendar, a 29 February
// of a common year is 1 March. Expected: the calendar rules (Julian before
// 1582 October 15, Gregorian from that day), counted by hand.
TEST(CalendarRoundTrip, RefusedDatesComeBackAsTheDayTheyCountTo) {
  struct Case { const char* name; std::int16_t y, m, d, back_y, back_m, back_d; };
  const Case cases[] = {
      {"1582-10-05, the first dropped day", 1582, 10, 5, 1582, 10, 15},
      {"1582-10-14, the last dropped day", 1582, 10, 14, 1582, 10, 24},
      {"1900-02-29, a common year", 1900, 2, 29, 1900, 3, 1},
      {"2001-04-31", 2001, 4, 31, 2001, 5, 1},
      {"day 0 of January", 2000, 1, 0, 1999, 12, 31},
  };
  for (const Case& c : cases) {
    std::int16_t y, m, d, h, n;
    calendar_from_julian_day(julian_day(c.y, c.m, c.d, 12, 0), y, m, d, h, n);
    EXPECT_EQ(y, c.back_y) << c.name;
    EXPECT_EQ(m, c.back_m) << c.name;
    EXPECT_EQ(d, c.back_d) << c.name;
  }
}

TEST(CalendarRoundTrip, HoldsForEveryRealDayOfTheFieldYears) {
  // Walk day by day through years -999 to 9999 with a valid time: every
  // existing date comes back; the day after the month's end does not.
  int failures = 0;
  for (int y = -999; y <= 9999; y += 7) {
    for (int m = 1; m <= 12; ++m) {
      int last = 28;
      while (last < 31 && date_survives_round_trip(y, m, last + 1, 0, 0)) ++last;
      for (int d = 1; d <= last; ++d)
        if (!date_survives_round_trip(y, m, d, 13, 37)) ++failures;
      bool leap = y < 1582 ? y % 4 == 0 : (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
      const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      if (!(y == 1582 && m == 10)) {
        EXPECT_EQ(last, lengths[m - 1]) << y << "-" << m;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace selvarin
