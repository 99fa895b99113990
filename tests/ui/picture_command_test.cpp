#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/picture_command.h"
#include "ephemeris/libration_tables.h"
#include "render/map_record_handlers.h"
#include "render/picture_surface.h"
#include "render/star_marker.h"
#include "render/render_test_support.h"
#include "support/fake_window.h"

namespace selvarin {
namespace {

using testing::FakeWindow;
using testing::kValidFields;
using enum InputField;


// A window ready for a request, after start-up: the libration tables filled.
FakeWindow ready_window() {
  load_libration_tables();
  FakeWindow window;
  window.set_fields(kValidFields);
  window.select(OptionButton::opn_lon_E, true);
  window.select(OptionButton::opn_lat_N, true);
  window.select(OptionButton::opt_south, true);
  return window;
}

TEST(MakeMoonPicture, SetUpDrawingAndResetInOrder) {
  FakeWindow window = ready_window();
  window.picture().set_draw_mode(DrawMode::mask_pen);
  window.picture().PSet(0, 0, rgb(1, 2, 3));
  make_moon_picture(window);

  // Hourglass and the cleared picture shown; then only the renderer's
  // progress values; then the reset in its order: refresh, progress 0,
  // button disabled, focus on the year, default pointer.
  const std::vector<std::string> set_up = {"hourglass", "refresh"};
  const std::vector<std::string> reset = {
      "refresh", "progress 0", "button disabled",
      "focus " + std::to_string(static_cast<int>(inp_year)), "default pointer"};
  ASSERT_GE(window.log.size(), set_up.size() + reset.size());
  const auto walk_begin = window.log.begin() + static_cast<std::ptrdiff_t>(set_up.size());
  const auto reset_begin = window.log.end() - static_cast<std::ptrdiff_t>(reset.size());
  EXPECT_EQ(std::vector<std::string>(window.log.begin(), walk_begin), set_up);
  EXPECT_EQ(std::vector<std::string>(reset_begin, window.log.end()), reset);
  for (auto entry = walk_begin; entry != reset_begin; ++entry)
    EXPECT_EQ(entry->rfind("progress ", 0), 0u) << *entry;
  ASSERT_FALSE(window.progress_values.empty());
  EXPECT_EQ(window.progress_values.back(), 0);
  EXPECT_EQ(window.progress, 0);
  EXPECT_FALSE(window.picture_button_enabled);
  EXPECT_EQ(window.pointer, MousePointer::default_pointer);
  EXPECT_EQ(window.focus, inp_year);
  EXPECT_TRUE(window.messages.empty());
  // The picture was cleared and drawn in copy mode, and left in copy mode.
  EXPECT_EQ(window.picture().draw_mode(), DrawMode::copy_pen);
  EXPECT_EQ(window.picture().Point(0, 0), rgb(0, 0, 0));
  // The disc of a 329-pixel box: centre 164, radius 114. On 2000 January 1
  // at 12 h UT the Moon is a waning crescent (0.23 lit, eraMoon98 and
  // eraEpv00), so the centre lies on the night side, white dimmed by the
  // mask (72, 72, 72).
  EXPECT_EQ(window.picture().Point(164, 164), rgb(72, 72, 72));
  EXPECT_EQ(window.picture().Point(164, 164 - 114 - 5), rgb(0, 0, 0));
}

// Expected: the nine checks' messages, word for word with their two closing
// blanks, and the field each puts the focus on; the request then ends with
// the picture, the progress bar, the button and the pointer as they were.
TEST(MakeMoonPicture, FailedRequestShowsItsMessageAndLeavesTheWindowAsItWas) {
  struct Case {
    InputField field;
    const char* text;
    const char* message;
    InputField focus;
  };
  const Case cases[] = {
      {inp_hour, "24", "Invalid hour.  ", inp_hour},
      {inp_minute, "60", "Invalid minute.  ", inp_minute},
      {inp_day, "32", "Invalid date.  ", inp_year},
      {inp_lon_deg, "181", "Invalid longitude.  ", inp_lon_deg},
      {inp_lon_min, "60", "Invalid longitude.  ", inp_lon_min},
      {inp_lat_deg, "91", "Invalid latitude.  ", inp_lat_deg},
      {inp_lat_min, "60", "Invalid latitude.  ", inp_lat_min},
      {inp_altitude, "9000", "Invalid altitude.  ", inp_altitude},
      {inp_pos_angle, "360", "Invalid position angle.  ", inp_pos_angle},
  };
  for (const Case& c : cases) {
    FakeWindow window = ready_window();
    window.set_field(c.field, c.text);
    window.picture().PSet(10, 10, rgb(9, 9, 9));
    window.progress = 7;
    window.pointer = MousePointer::default_pointer;
    window.picture_button_enabled = true;
    make_moon_picture(window);

    const std::string where = c.message;
    EXPECT_EQ(window.messages, std::vector<std::string>{c.message}) << where;
    EXPECT_EQ(window.message_title, "Error") << where;
    EXPECT_EQ(window.message_style, 48) << where;
    EXPECT_EQ(window.focus, c.focus) << where;
    EXPECT_EQ(window.progress, 7) << where;
    EXPECT_TRUE(window.progress_values.empty()) << where;
    EXPECT_TRUE(window.picture_button_enabled) << where;
    EXPECT_EQ(window.picture().Point(10, 10), rgb(9, 9, 9)) << where;
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "message", "focus " + std::to_string(static_cast<int>(c.focus))}))
        << where;
  }
}

// The typed position angle reaches the marker. In the 329-pixel box (centre
// 164, radius 114) the marker's centre lies at floor(164 + 114 sin theta +
// 0.5), floor(164 + 114 cos theta + 0.5), theta the typed angle south up and
// 180 more north up: 90 gives (278, 164) and (50, 164); 30 gives
// (164 + 57, 164 + 98.73) and (164 - 57, 164 - 98.73); 359 south up
// (164 - 1.99, 164 + 113.98). Only the marker is yellow.
TEST(MakeMoonPicture, PutsTheMarkerAtTheTypedPositionAngle) {
  struct Case {
    const char* pos_angle;
    bool north_up;
    int x, y;  // the marker's centre
  };
  const Case cases[] = {
      {"90", false, 278, 164}, {"90", true, 50, 164},   {"30", false, 221, 263},
      {"30", true, 107, 65},   {"359", false, 162, 278},
  };
  for (const Case& c : cases) {
    FakeWindow window = ready_window();
    window.set_field(inp_pos_angle, c.pos_angle);
    window.select(OptionButton::opt_south, !c.north_up);
    window.select(OptionButton::opt_north, c.north_up);
    make_moon_picture(window);
    testing::PixelSet expected;
    for (const PixelOffset& p : kStarMarker) expected.insert({c.x + p.dx, c.y + p.dy});
    EXPECT_EQ(testing::pixels_of_colour(window.picture(), kStarYellow), expected)
        << c.pos_angle << (c.north_up ? " north up" : " south up");
  }
}

// Where the map point at longitude 0, latitude 0 is drawn for an observer on
// 1992 April 11 at 19:28 UT, when the Moon stands on the meridian of
// Greenwich at declination 14.7 (eraGmst82, eraMoon98): the one grey pixel
// of a picture whose map is that single dot, south up.
std::pair<int, int> dot_seen_from(const char* lon_deg, bool east, const char* lat_deg,
                                  bool south) {
  FakeWindow window = ready_window();
  window.set_fields({"1992", "4", "11", "19", "28", lon_deg, "0", lat_deg, "0", "0", "0"});
  window.select(OptionButton::opn_lon_E, east);
  window.select(OptionButton::opn_lon_W, !east);
  window.select(OptionButton::opn_lat_N, !south);
  window.select(OptionButton::opn_lat_S, south);
  make_moon_picture(window);
  const testing::PixelSet grey = testing::pixels_of_colour(window.picture(), kMapGrey);
  EXPECT_EQ(grey.size(), 1u) << lon_deg << (east ? " E " : " W ") << lat_deg << (south ? " S" : " N");
  return grey.empty() ? std::pair<int, int>{0, 0} : *grey.begin();
}

// The hemisphere options reach the geometry in their sense. An observer in
// the south looks at the Moon from further south than one in the north, so
// a point of the map stands further toward the lunar north pole, which the
// south-up view puts below the centre (axis angle about 15 degrees): at
// 52 degrees of latitude the parallax in altitude shifts the libration in
// latitude by about +0.6 and -0.9 degree, some 3 pixels on a radius of 114.
// An observer 60 degrees east of the Moon's meridian sees further round its
// eastern limb, toward Oceanus Procellarum, so the map's points move toward
// Mare Crisium, to the left, and the other way 60 degrees west: about 0.7
// and 0.8 degree, some 3 pixels between them.
TEST(MakeMoonPicture, HemisphereOptionsReachTheGeometry) {
  constexpr int kPixels = 2;
  testing::MapStreamGuard guard;
  testing::load_test_stream({88, 1, 0, 0});
  const auto [north_x, north_y] = dot_seen_from("0", true, "52", false);
  const auto [south_x, south_y] = dot_seen_from("0", true, "52", true);
  EXPECT_GE(south_y - north_y, kPixels);
  const auto [east_x, east_y] = dot_seen_from("60", true, "14", false);
  const auto [west_x, west_y] = dot_seen_from("60", false, "14", false);
  EXPECT_GE(west_x - east_x, kPixels);
}

}  // namespace
}  // namespace selvarin
