/*
 * Tests the validation of the picture request's input fields and the geometry of the drawn disc. A
 * table of small edits to one valid set of fields drives the main test: each row gets a new fake
 * window, runs the validation, and compares the verdict with what the window recorded. Further
 * tests cover the ending of the message constants, the numbers a passing request delivers, and the
 * rounding of a single field. The disc test needs no window, as it works from a width and a height
 * alone.
 */
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "ui/picture_command.h"
#include "ui/picture_inputs.h"
#include "support/fake_window.h"

namespace selvarin {
namespace {

using testing::FakeWindow;
using testing::kValidFields;
using enum InputField;


struct FieldChange {
  InputField field;
  const char* text;  // null: no change
};

struct ValidationCase {
  const char* name;
  // The array has a fixed size of three, enough for a whole date or for degrees with minutes; rows
  // that need fewer edits fill up with kNone.
  std::array<FieldChange, 3> changes;
  const char* message;  // null: all checks pass
  // Read only when message is set. Rows that pass still carry inp_year here, but merely as a
  // filler that is compared with nothing.
  InputField focus;
};

// The null text makes the test loop skip this entry, so its inp_year never reaches the window.
constexpr FieldChange kNone = {inp_year, nullptr};

// Expected: the nine checks in their fixed order, each with its message (the
// exact text, two closing blanks included) and the field that takes the
// focus after the box.
const ValidationCase kCases[] = {
    {"hour 0 passes", {{{inp_hour, "0"}, kNone, kNone}}, nullptr, inp_year},
    {"hour 23 passes", {{{inp_hour, "23"}, kNone, kNone}}, nullptr, inp_year},
    {"hour 24", {{{inp_hour, "24"}, kNone, kNone}}, "Invalid hour.  ", inp_hour},
    {"negative hour", {{{inp_hour, "-1"}, kNone, kNone}}, "Invalid hour.  ", inp_hour},
    {"minute 60", {{{inp_minute, "60"}, kNone, kNone}}, "Invalid minute.  ", inp_minute},
    {"minute and longitude wrong: only the minute",
     {{{inp_minute, "75"}, {inp_lon_deg, "200"}, kNone}}, "Invalid minute.  ", inp_minute},
    {"1582-10-04", {{{inp_year, "1582"}, {inp_month, "10"}, {inp_day, "4"}}}, nullptr, inp_year},
    {"1582-10-15", {{{inp_year, "1582"}, {inp_month, "10"}, {inp_day, "15"}}}, nullptr, inp_year},
    {"1582-10-10", {{{inp_year, "1582"}, {inp_month, "10"}, {inp_day, "10"}}}, "Invalid date.  ", inp_year},
    {"1500-02-29", {{{inp_year, "1500"}, {inp_month, "2"}, {inp_day, "29"}}}, nullptr, inp_year},
    {"2000-02-29", {{{inp_year, "2000"}, {inp_month, "2"}, {inp_day, "29"}}}, nullptr, inp_year},
    {"1900-02-29", {{{inp_year, "1900"}, {inp_month, "2"}, {inp_day, "29"}}}, "Invalid date.  ", inp_year},
    {"month 13", {{{inp_month, "13"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"month 0", {{{inp_month, "0"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"day 0", {{{inp_day, "0"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"day 32", {{{inp_day, "32"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"longitude 180 0", {{{inp_lon_deg, "180"}, {inp_lon_min, "0"}, kNone}}, nullptr, inp_year},
    {"longitude 180 1", {{{inp_lon_deg, "180"}, {inp_lon_min, "1"}, kNone}}, "Invalid longitude.  ", inp_lon_deg},
    {"longitude 181", {{{inp_lon_deg, "181"}, kNone, kNone}}, "Invalid longitude.  ", inp_lon_deg},
    {"longitude 10 60", {{{inp_lon_deg, "10"}, {inp_lon_min, "60"}, kNone}}, "Invalid longitude.  ", inp_lon_min},
    {"latitude 90 0", {{{inp_lat_deg, "90"}, {inp_lat_min, "0"}, kNone}}, nullptr, inp_year},
    {"latitude 90 30", {{{inp_lat_deg, "90"}, {inp_lat_min, "30"}, kNone}}, "Invalid latitude.  ", inp_lat_deg},
    {"latitude 45 60", {{{inp_lat_deg, "45"}, {inp_lat_min, "60"}, kNone}}, "Invalid latitude.  ", inp_lat_min},
    {"altitude 8999", {{{inp_altitude, "8999"}, kNone, kNone}}, nullptr, inp_year},
    {"altitude 9000", {{{inp_altitude, "9000"}, kNone, kNone}}, "Invalid altitude.  ", inp_altitude},
    {"negative altitude", {{{inp_altitude, "-400"}, kNone, kNone}}, nullptr, inp_year},
    {"position angle 359", {{{inp_pos_angle, "359"}, kNone, kNone}}, nullptr, inp_year},
    {"position angle 360", {{{inp_pos_angle, "360"}, kNone, kNone}}, "Invalid position angle.  ", inp_pos_angle},
    // Values beyond 16 bits fail their own field's check; they never wrap.
    {"hour 65536 does not wrap to 0", {{{inp_hour, "65536"}, kNone, kNone}}, "Invalid hour.  ", inp_hour},
    {"year with an exponent", {{{inp_year, "9E99"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"day beyond 16 bits", {{{inp_day, "70000"}, kNone, kNone}}, "Invalid date.  ", inp_year},
    {"altitude far below 16 bits", {{{inp_altitude, "-9E9"}, kNone, kNone}}, "Invalid altitude.  ", inp_altitude},
    {"longitude minutes beyond 16 bits", {{{inp_lon_min, "99999"}, kNone, kNone}}, "Invalid longitude.  ", inp_lon_min},
    {"longitude 180 with minutes beyond 16 bits", {{{inp_lon_deg, "180"}, {inp_lon_min, "1e9"}, kNone}}, "Invalid longitude.  ", inp_lon_deg},
    // Text that is not a plain number counts as its leading number, or 0.
    {"pasted letters count as 0", {{{inp_minute, "abc"}, kNone, kNone}}, nullptr, inp_year},
    {"leading number with text", {{{inp_hour, "12h"}, kNone, kNone}}, nullptr, inp_year},
    {"comma", {{{inp_lon_min, "1,5"}, kNone, kNone}}, nullptr, inp_year},
    {"sign and blank", {{{inp_pos_angle, " -0"}, kNone, kNone}}, nullptr, inp_year},
};

TEST(ValidatePictureInputs, ChecksInOrderWithMessageAndFocus) {
  for (const ValidationCase& c : kCases) {
    // A new window for each row keeps the messages and log of one row out of the next.
    FakeWindow window;
    // The valid set goes in first and the row's edits on top, so a failure can be traced to those
    // edits.
    window.set_fields(kValidFields);
    for (const FieldChange& change : c.changes)
      if (change.text) window.set_field(change.field, change.text);

    // Only the verdict and the window are compared here; the numbers stored in values and jd have
    // their own test below.
    PictureFieldValues values;
    double jd = 0;
    bool ok = validate_picture_inputs(window, values, jd);
    EXPECT_EQ(ok, c.message == nullptr) << c.name;
    if (c.message) {
      // Must be an ASSERT, because the next line indexes messages[0]. A failure here leaves the
      // whole test, so later rows do not run.
      ASSERT_EQ(window.messages.size(), 1u) << c.name;
      EXPECT_EQ(window.messages[0], c.message) << c.name;
      EXPECT_EQ(window.message_title, "Error") << c.name;
      EXPECT_EQ(window.message_style, 48) << c.name;
      EXPECT_EQ(window.focus, c.focus) << c.name;
      // The box first, then the focus; nothing else in the window changes.
      EXPECT_EQ(window.log, (std::vector<std::string>{
                                "message", "focus " + std::to_string(static_cast<int>(c.focus))}))
          << c.name;
    } else {
      EXPECT_TRUE(window.messages.empty()) << c.name;
      // An empty log also shows that a passing request does not move the focus.
      EXPECT_TRUE(window.log.empty()) << c.name;
    }
  }
}

TEST(ValidatePictureInputs, MessagesEndInTwoBlanks) {
  for (const char* m : {kInvalidHour, kInvalidMinute, kInvalidDate, kInvalidLongitude,
                        kInvalidLatitude, kInvalidAltitude, kInvalidPositionAngle}) {
    std::string s = m;
    // Takes the last three characters: "Invalid hour.  " has 15, so substr(12) gives the full stop
    // and both blanks. A text shorter than three would make the unsigned subtraction wrap and
    // substr throw.
    EXPECT_EQ(s.substr(s.size() - 3), ".  ") << s;
  }
}

TEST(ValidatePictureInputs, ValuesAndJulianDayOfAPassingRequest) {
  FakeWindow window;
  window.set_fields(kValidFields);
  // Rounding halves up would give 13 here, while truncation would give 3 for the minutes below;
  // the two edits together rule out both.
  window.set_field(inp_hour, "12.5");   // ties to even: 12
  window.set_field(inp_lon_min, "3.5");  // ties to even: 4
  PictureFieldValues v;
  double jd = 0;
  ASSERT_TRUE(validate_picture_inputs(window, v, jd));
  // Compared without a tolerance: a double holds whole numbers of this size exactly, so any stray
  // fraction fails.
  EXPECT_EQ(jd, 2451545);
  // Apart from the hour and the longitude minutes, the expected values come from kValidFields and
  // must change along with it.
  EXPECT_EQ(v.year, 2000);
  EXPECT_EQ(v.month, 1);
  EXPECT_EQ(v.day, 1);
  EXPECT_EQ(v.hour, 12);
  EXPECT_EQ(v.minute, 0);
  EXPECT_EQ(v.lon_deg, 5);
  EXPECT_EQ(v.lon_min, 4);
  EXPECT_EQ(v.lat_deg, 52);
  EXPECT_EQ(v.lat_min, 4);
  EXPECT_EQ(v.altitude, 10);
  EXPECT_EQ(v.pos_angle, 90);
}

TEST(ReadFieldValue, RoundsTiesToEven) {
  struct Case { const char* text; std::int16_t value; };
  // The pairs 1.5 and 2.5 both give 2, which neither halves-up nor truncation does. -2.5 gives -2
  // where rounding away from zero would give -3, and empty text reads as 0.
  const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"0.5", 0}, {"1.5", 2}, {"-2.5", -2}, {"", 0}};
  for (const Case& c : cases) {
    FakeWindow window;
    window.set_field(inp_altitude, c.text);
    // No row expects -99, so a call that returns true without storing a value is noticed.
    std::int16_t v = -99;
    EXPECT_TRUE(read_field_value(window, inp_altitude, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(PictureDisc, CentreAndRadiusRoundTiesToEven) {
  struct Case { const char* name; int w, h; std::int16_t cx, cy, r; };
  // The radii fit half the height less 50, rounded: 329 gives 164.5 - 50 = 114.5, hence 114. The
  // width of 500 moves only cx. For a height of 1 the radius is -50, so small sizes are not
  // clamped to zero.
  const Case cases[] = {
      {"329 square", 329, 329, 164, 164, 114},
      {"330 square", 330, 330, 165, 165, 115},
      {"radius from the height alone", 500, 329, 250, 164, 114},
      {"tiny", 1, 1, 0, 0, -50},
  };
  for (const Case& c : cases) {
    // These start without a value; picture_disc has to write all three before they are compared.
    std::int16_t cx, cy, r;
    picture_disc(c.w, c.h, cx, cy, r);
    EXPECT_EQ(cx, c.cx) << c.name;
    EXPECT_EQ(cy, c.cy) << c.name;
    EXPECT_EQ(r, c.r) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
