#include "ui/picture_inputs.h"

#include <cstdint>

#include "ephemeris/calendar.h"
#include "ephemeris/numeric_text.h"

namespace selvarin {

bool read_field_value(const WindowServices& window, InputField field, std::int16_t& value) {
  value = 0;
  return nearest_int16(numeric_value_of_text(window.field_text(field)), value);
}

namespace {

// A field read as its 16-bit value, with whether the value fits 16 bits.
struct FieldValue {
  std::int16_t value = 0;
  bool fits = false;
  bool in(int low, int high) const { return fits && value >= low && value <= high; }
  bool is(int v) const { return fits && value == v; }
};

FieldValue read(const WindowServices& window, InputField field) {
  FieldValue f;
  f.fits = read_field_value(window, field, f.value);
  return f;
}

bool fail(PictureInputFailure& failure, const char* message, InputField focus) {
  failure = {message, focus};
  return false;
}

}  // namespace

bool check_picture_inputs(const WindowServices& window, PictureFieldValues& values,
                          double& ut_julian_day, PictureInputFailure& failure) {
  using enum InputField;
  FieldValue hour = read(window, inp_hour);
  if (!hour.in(0, 23)) return fail(failure, kInvalidHour, inp_hour);
  FieldValue minute = read(window, inp_minute);
  if (!minute.in(0, 59)) return fail(failure, kInvalidMinute, inp_minute);

  // The date: the round trip through the Julian day refuses every date the
  // calendar lacks (month 13, day 0, 29 February of a common year, 1582
  // October 5 to 14) with no table of month lengths. Hour and minute are
  // read a second time with it.
  FieldValue year = read(window, inp_year);
  FieldValue month = read(window, inp_month);
  FieldValue day = read(window, inp_day);
  hour = read(window, inp_hour);
  minute = read(window, inp_minute);
  if (!(year.fits && month.fits && day.fits)) return fail(failure, kInvalidDate, inp_year);
  ut_julian_day = julian_day(year.value, month.value, day.value, hour.value, minute.value);
  if (!date_survives_round_trip(year.value, month.value, day.value, hour.value, minute.value))
    return fail(failure, kInvalidDate, inp_year);

  FieldValue lon_deg = read(window, inp_lon_deg);
  FieldValue lon_min = read(window, inp_lon_min);
  FieldValue lat_deg = read(window, inp_lat_deg);
  FieldValue lat_min = read(window, inp_lat_min);
  if (!(lon_deg.in(0, 179) || (lon_deg.is(180) && lon_min.is(0))))
    return fail(failure, kInvalidLongitude, inp_lon_deg);
  if (!lon_min.in(0, 59)) return fail(failure, kInvalidLongitude, inp_lon_min);
  if (!(lat_deg.in(0, 89) || (lat_deg.is(90) && lat_min.is(0))))
    return fail(failure, kInvalidLatitude, inp_lat_deg);
  if (!lat_min.in(0, 59)) return fail(failure, kInvalidLatitude, inp_lat_min);

  // The altitude has no lower bound: a negative one can come from the
  // settings file or a paste.
  FieldValue altitude = read(window, inp_altitude);
  if (!altitude.in(-32768, 8999)) return fail(failure, kInvalidAltitude, inp_altitude);
  FieldValue pos_angle = read(window, inp_pos_angle);
  if (!pos_angle.in(0, 359)) return fail(failure, kInvalidPositionAngle, inp_pos_angle);

  values = {year.value,    month.value,   day.value,     hour.value,
            minute.value,  lon_deg.value, lon_min.value, lat_deg.value,
            lat_min.value, altitude.value, pos_angle.value};
  return true;
}

bool validate_picture_inputs(WindowServices& window, PictureFieldValues& values,
                             double& ut_julian_day) {
  PictureInputFailure failure{};
  if (check_picture_inputs(window, values, ut_julian_day, failure)) return true;
  window.show_message_box(failure.message, kMessageBoxExclamationOk, kErrorTitle);
  window.set_focus(failure.focus);
  return false;
}

}  // namespace selvarin
