#include "render/star_marker.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace selvarin {
namespace {

// Source: the marker's drawing, a 3 x 3 block, arms to 3 pixels along both
// axes and the four diagonal points at (+-2, +-2).
testing::PixelSet marker_art_at(int sx, int sy) {
  return testing::pixels_of_art({"   X   ",
                                " X X X ",
                                "  XXX  ",
                                "XXXXXXX",
                                "  XXX  ",
                                " X X X ",
                                "   X   "},
                               sx - 3, sy - 3);
}

// star_pa 0 lies at the bottom of the south-up disc (cx, cy + R); north up
// the renderer passes 180, at the top (cx, cy - R).
TEST(DrawStarMarker, SetsTwentyOnePixelsOnTheLimb) {
  struct Case {
    const char* name;
    std::int16_t star_pa;
    int sx, sy;
  };
  const Case cases[] = {
      {"star_pa 0, south up", 0, 30, 45},
      {"star_pa 0 turned north up", 180, 30, 15},
      {"star_pa 90", 90, 45, 30},
      {"star_pa 500 after a north-up turn of 320", 500, 40, 19},
  };
  for (const Case& c : cases) {
    PictureSurface picture(61, 61);
    picture.set_draw_mode(DrawMode::mask_pen);
    draw_star_marker(c.star_pa, 30, 30, 15, picture);
    EXPECT_EQ(testing::pixels_of_colour(picture, kStarYellow), marker_art_at(c.sx, c.sy)) << c.name;
    EXPECT_EQ(testing::pixels_of_colour(picture, kStarYellow).size(), 21u) << c.name;
    EXPECT_EQ(picture.draw_mode(), DrawMode::copy_pen) << c.name;
    EXPECT_EQ(picture.current_x(), c.sx + 2) << c.name;
    EXPECT_EQ(picture.current_y(), c.sy + 2) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
