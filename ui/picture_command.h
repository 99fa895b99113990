#pragma once
// The picture command: the one request of the program. It reads and checks
// the eleven fields of the main window, prepares the picture box, runs the
// ephemeris stages and hands their geometry to the renderer.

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

// The disc of a drawable width x height (pixels): centre at nearest(W / 2),
// nearest(H / 2), radius nearest(H / 2 - 50), ties to even. A value beyond
// 16 bits gives 0.
void picture_disc(int width, int height, std::int16_t& centre_x, std::int16_t& centre_y,
                  std::int16_t& disc_radius);

// The click of "Show pi&cture": checks, set-up (hourglass, disc, copy mode,
// clear, refresh), the stages, draw_moon_picture, then the reset (refresh,
// progress 0, picture button disabled, focus on the year, default pointer).
void make_moon_picture(WindowServices& window);

}  // namespace selvarin
