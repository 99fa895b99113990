#pragma once
// Julian day and calendar date. Years are astronomical (0 is the year before
// 1); dates before 1582 October 15 are Julian, from that day on Gregorian,
// and 1582 October 5 to 14 do not exist. The time of day is UT.
// After J. Meeus, Astronomical Formulae for Calculators, chapter 3.

#include <cstdint>

namespace selvarin {

// Julian day (days; a whole number at noon) of the date Y-M-D at h:n UT.
// All arguments 16-bit; nothing is checked: month 0 or 13, day 0 or 45 give
// the Julian day of some other date, which the date check relies on.
double julian_day(std::int16_t year, std::int16_t month, std::int16_t day,
                  std::int16_t hour, std::int16_t minute);

// Calendar date and time of day of jd (jd >= 0). Hour and minute are
// truncated, not rounded, so 0 h 1 min often comes back as 0 h 0 min.
// Always returns true.
bool calendar_from_julian_day(double jd, std::int16_t& year, std::int16_t& month,
                              std::int16_t& day, std::int16_t& hour,
                              std::int16_t& minute);

// The date check of the picture command: the date exists exactly when the
// round trip through both conversions gives back year, month and day.
bool date_survives_round_trip(std::int16_t year, std::int16_t month, std::int16_t day,
                              std::int16_t hour, std::int16_t minute);

}  // namespace selvarin
