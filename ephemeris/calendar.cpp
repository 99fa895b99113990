/*
 * Converts between calendar dates and Julian days with closed formulas, and tests a date by
 * converting it there and back. Both directions switch calendar at the same day, and nothing is
 * stored between calls.
 */
#include "ephemeris/calendar.h"

#include <cmath>

namespace selvarin {

double julian_day(std::int16_t Y, std::int16_t M, std::int16_t D, std::int16_t h,
                  std::int16_t n) {
  // Years and months are 16-bit in the original arithmetic; int holds them.
  int y = Y, m = M;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the year's end.
  if (M <= 2) {
    y = Y - 1;
    m = M + 12;
  }
  // The Gregorian test takes the given Y, M, D, in double precision;
  // 1582 October 15 gives exactly 1582.1015 and passes.
  int B = 0;
  if (Y + M / 100.0 + D / 10000.0 >= 1582.1015) {
    // For January 2000, y is 1999, so A is 19 and B is 2 - 19 + 4 = -13.
    int A = static_cast<int>(std::trunc(y / 100.0));
    B = 2 - A + static_cast<int>(std::trunc(A / 4.0));
  }
  // trunc rounds towards zero, so negative years need the extra 0.75: y = -1 gives -366, not -365.
  double C = y < 0 ? std::trunc(365.25 * y - 0.75) : std::trunc(365.25 * y);
  return C + std::trunc(30.6001 * (m + 1)) + 1720994.5 + B + D + h / 24.0 + n / 1440.0;
}

bool calendar_from_julian_day(double jd, std::int16_t& year, std::int16_t& month,
                              std::int16_t& day, std::int16_t& hour,
                              std::int16_t& minute) {
  double J = jd + 0.5;
  double Z = std::floor(J);
  double F = J - std::trunc(J);
  double A = Z;
  if (Z >= 2299161) {
    double alpha = std::floor((Z - 1867216.25) / 36524.25);
    A = Z + 1 + alpha - std::floor(alpha / 4);
  }
  double B = A + 1524;
  double C = std::floor((B - 122.1) / 365.25);
  double Dc = std::floor(365.25 * C);
  double E = std::floor((B - Dc) / 30.6001);
  double d = B - Dc - std::floor(30.6001 * E) + F;
  double mo = E < 13.5 ? E - 1 : E - 13;
  double yr = mo > 2.5 ? C - 4716 : C - 4715;
  double t = 24 * (d - std::trunc(d));
  double hr = std::floor(t);
  t = 60 * (t - std::trunc(t));
  year = static_cast<std::int16_t>(yr);
  month = static_cast<std::int16_t>(mo);
  day = static_cast<std::int16_t>(std::floor(d));
  hour = static_cast<std::int16_t>(hr);
  minute = static_cast<std::int16_t>(std::floor(t));
  return true;
}

bool date_survives_round_trip(std::int16_t year, std::int16_t month, std::int16_t day,
                              std::int16_t hour, std::int16_t minute) {
  std::int16_t y, m, d, h, n;
  calendar_from_julian_day(julian_day(year, month, day, hour, minute), y, m, d, h, n);
  // 1582 October 10 goes in as Julian, comes back as October 20 and fails.
  return y == year && m == month && d == day;
}

}  // namespace selvarin
