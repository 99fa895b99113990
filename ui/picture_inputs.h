#pragma once
// The input checks of the picture command: the eleven field texts read as
// 16-bit values and tested in a fixed order, the first failure reported with
// its message and the field that gets the focus.

#include <cstdint>

#include "ephemeris/observing_geometry.h"
#include "ui/window_services.h"

namespace selvarin {

// The seven messages of the checks; each ends in two blanks.
inline constexpr const char* kInvalidHour = "Invalid hour.  ";
inline constexpr const char* kInvalidMinute = "Invalid minute.  ";
inline constexpr const char* kInvalidDate = "Invalid date.  ";
inline constexpr const char* kInvalidLongitude = "Invalid longitude.  ";
inline constexpr const char* kInvalidLatitude = "Invalid latitude.  ";
inline constexpr const char* kInvalidAltitude = "Invalid altitude.  ";
inline constexpr const char* kInvalidPositionAngle = "Invalid position angle.  ";
// Title of the error box.
inline constexpr const char* kErrorTitle = "Error";

// The value of a field's text: its leading number (0 without one), rounded to
// the nearest integer with ties to even. False when the value does not fit
// 16 bits; such a field fails its own check.
bool read_field_value(const WindowServices& window, InputField field, std::int16_t& value);

// What the first failing check reports: its message and the field that gets
// the focus after the box.
struct PictureInputFailure {
  const char* message;
  InputField focus;
};

// The nine checks, in their fixed order, on the field texts alone. True when
// all pass, with the values and the Julian day (UT) of the typed instant;
// otherwise false with the first failure. Shows nothing.
bool check_picture_inputs(const WindowServices& window, PictureFieldValues& values,
                          double& ut_julian_day, PictureInputFailure& failure);

// The checks as the command runs them: on the first failure the modal box
// titled "Error" (exclamation, OK) shows its message, then the focus goes to
// its field and false is returned. Nothing else in the window changes.
bool validate_picture_inputs(WindowServices& window, PictureFieldValues& values,
                             double& ut_julian_day);

}  // namespace selvarin
