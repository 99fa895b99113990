#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/picture_command.h"
#include "ephemeris/libration_tables.h"
#include "support/fake_window.h"
#include "render/picture_surface.h"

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
  // The disc of a 329-pixel box: centre 164, radius 114; its centre is lit
  // or dimmed but never the black background.
  EXPECT_NE(window.picture().Point(164, 164), rgb(0, 0, 0));
  EXPECT_EQ(window.picture().Point(164, 164 - 114 - 5), rgb(0, 0, 0));
}

TEST(MakeMoonPicture, FailedRequestLeavesTheWindowAsItWas) {
  FakeWindow window = ready_window();
  window.set_field(inp_pos_angle, "360");
  window.picture().PSet(10, 10, rgb(9, 9, 9));
  window.progress = 7;
  window.pointer = MousePointer::default_pointer;
  window.picture_button_enabled = true;
  make_moon_picture(window);

  EXPECT_EQ(window.messages, std::vector<std::string>{kInvalidPositionAngle});
  EXPECT_EQ(window.focus, inp_pos_angle);
  EXPECT_EQ(window.progress, 7);
  EXPECT_TRUE(window.progress_values.empty());
  EXPECT_TRUE(window.picture_button_enabled);
  EXPECT_EQ(window.picture().Point(10, 10), rgb(9, 9, 9));
  EXPECT_EQ(window.log, (std::vector<std::string>{
                            "message", "focus " + std::to_string(static_cast<int>(inp_pos_angle))}));
}

}  // namespace
}  // namespace selvarin
