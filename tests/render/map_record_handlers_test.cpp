#include "render/map_record_handlers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/disc_layers.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

using testing::pair_at_offset;
using testing::PixelSet;

constexpr int kCentre = 16;  // the disc centre, pixels, on a 33 x 33 picture
constexpr int kRadius = 10;
constexpr int kSize = 33;

using Handler = void (*)(const std::int32_t&, std::int32_t&, std::int16_t, std::int16_t,
                         std::int16_t, PictureSurface&);

// A map point given by where it lands: its offset from the centre at zero
// libration, or a hidden point on the far side.
struct MapPoint {
  double longitude, latitude;
};
MapPoint at(int dx, int dy) {
  auto [lon, lat] = pair_at_offset(dx, dy, kRadius);
  return {lon, lat};
}
// Longitude 150 on the equator: point_depth -0.87, landing at (+5, 0).
constexpr MapPoint kHiddenAtRight5{150, 0};

// One drawing step of the expected picture, in picture offsets.
struct Step {
  enum Kind { pixel, line } kind;
  int x1, y1, x2 = 0, y2 = 0;
};

// Source: the drawing rules of each record kind at zero libration; the
// expected picture is made of the pixel sets and lines those rules name.
TEST(MapRecordHandlers, DrawEachKindInGrey) {
  struct Case {
    const char* name;
    Handler handler;
    std::int32_t point_count;
    std::vector<MapPoint> points;
    std::vector<Step> expected;
    int cursor_advance;
  };
  const Case cases[] = {
      {"polyline visible, hidden, visible, visible", draw_clipped_polyline, 4,
       {at(-5, 0), kHiddenAtRight5, at(0, 5), at(0, -5)},
       {{Step::pixel, -5, 0}, {Step::pixel, 0, 5}, {Step::line, 0, 5, 0, -5}},
       8},
      {"polyline all hidden", draw_clipped_polyline, 2, {kHiddenAtRight5, {180, 0}}, {}, 4},
      {"polyline of one pair", draw_clipped_polyline, 1, {at(3, -2)}, {{Step::pixel, 3, -2}}, 2},
      {"polyline of no pair", draw_clipped_polyline, 0, {at(3, -2)}, {}, 0},
      {"polyline of negative count", draw_clipped_polyline, -3, {at(3, -2)}, {}, 0},
      {"outline of one pair closes on itself", draw_closed_outline, 1, {at(4, 4)},
       {{Step::pixel, 4, 4}, {Step::line, 4, 4, 4, 4}}, 2},
      {"outline of two pairs, there and back", draw_closed_outline, 2, {at(-6, 2), at(5, -1)},
       {{Step::pixel, -6, 2}, {Step::line, -6, 2, 5, -1}, {Step::line, 5, -1, -6, 2}}, 4},
      {"outline point behind the limb drawn where it projects", draw_closed_outline, 3,
       {at(-5, 0), kHiddenAtRight5, at(0, 6)},
       {{Step::pixel, -5, 0}, {Step::line, -5, 0, 5, 0}, {Step::line, 5, 0, 0, 6},
        {Step::line, 0, 6, -5, 0}},
       6},
      {"outline of no pair draws nothing", draw_closed_outline, 0, {at(4, 4)}, {}, 0},
      {"clipped dot visible", draw_clipped_dot, 1, {at(-2, 7)}, {{Step::pixel, -2, 7}}, 2},
      {"clipped dot hidden", draw_clipped_dot, 1, {kHiddenAtRight5}, {}, 2},
      {"clipped dot ignores its count", draw_clipped_dot, 0, {at(1, 1)}, {{Step::pixel, 1, 1}}, 2},
      {"plain dot hidden is drawn", draw_plain_dot, 1, {kHiddenAtRight5}, {{Step::pixel, 5, 0}}, 2},
  };
  testing::MapStreamGuard guard;
  for (const Case& c : cases) {
    map_stream.fill(0.0);
    std::int32_t position = 101;
    for (const MapPoint& p : c.points) {
      map_stream[position++] = p.longitude;
      map_stream[position++] = p.latitude;
    }
    build_view_rotation(0, 0, 0);
    PictureSurface picture(kSize, kSize);
    std::int32_t map_cursor = 101;
    const std::int32_t point_count = c.point_count;
    c.handler(point_count, map_cursor, kCentre, kCentre, kRadius, picture);

    PictureSurface expected(kSize, kSize);
    for (const Step& s : c.expected) {
      if (s.kind == Step::pixel) {
        expected.PSet(kCentre + s.x1, kCentre + s.y1, kMapGrey);
      } else {
        expected.Line(kCentre + s.x1, kCentre + s.y1, kCentre + s.x2, kCentre + s.y2, kMapGrey);
      }
    }
    EXPECT_EQ(picture.pixels(), expected.pixels()) << c.name;
    EXPECT_EQ(map_cursor, 101 + c.cursor_advance) << c.name;
    EXPECT_EQ(point_count, c.point_count) << c.name;
  }
}

// A point_depth of exactly 0 (on the limb) counts as facing the viewer.
TEST(MapRecordHandlers, DrawPointsOfDepthExactlyZero) {
  testing::MapStreamGuard guard;
  const MapPoint a = at(-4, 1), b = at(6, -3);
  testing::load_test_stream({a.longitude, a.latitude, b.longitude, b.latitude}, 51);
  view_rotation = testing::rotation_with_zero_depth();

  PictureSurface polyline(kSize, kSize);
  std::int32_t map_cursor = 51;
  draw_clipped_polyline(2, map_cursor, kCentre, kCentre, kRadius, polyline);
  PictureSurface expected(kSize, kSize);
  expected.PSet(kCentre - 4, kCentre + 1, kMapGrey);
  expected.Line(kCentre - 4, kCentre + 1, kCentre + 6, kCentre - 3, kMapGrey);
  EXPECT_EQ(polyline.pixels(), expected.pixels());

  PictureSurface dot(kSize, kSize);
  map_cursor = 51;
  draw_clipped_dot(1, map_cursor, kCentre, kCentre, kRadius, dot);
  EXPECT_EQ(testing::pixels_of_colour(dot, kMapGrey), (PixelSet{{kCentre - 4, kCentre + 1}}));
}

// A white disc with its grey rim and a grey square outline of half-width 3
// around the centre, as the walk has them before the fill seeds.
class FillSeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_white_disc(kCentre, kCentre, kRadius, picture);
    draw_rim_circle(kCentre, kCentre, kRadius, kMapGrey, picture);
    for (auto [x1, y1, x2, y2] : {std::array{-3, -3, 3, -3}, std::array{3, -3, 3, 3},
                                  std::array{3, 3, -3, 3}, std::array{-3, 3, -3, -3}}) {
      picture.Line(kCentre + x1, kCentre + y1, kCentre + x2, kCentre + y2, kMapGrey);
    }
    build_view_rotation(0, 0, 0);
  }
  // Runs one fill_seed record at the offset (dx, dy).
  void seed(int dx, int dy, std::int16_t centre = kCentre) {
    const MapPoint p = at(dx, dy);
    testing::load_test_stream({p.longitude, p.latitude}, 201);
    std::int32_t map_cursor = 201;
    draw_fill_seed(1, map_cursor, centre, centre, kRadius, picture);
    EXPECT_EQ(map_cursor, 203);
  }
  testing::MapStreamGuard guard;
  PictureSurface picture{kSize, kSize};
};

// Source: a fill spreads through side neighbours up to grey pixels, and
// starts only on white.
TEST_F(FillSeedTest, SecondSeedInTheSameOutlineFindsGrey) {
  std::vector<Rgb> expected = picture.pixels();
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) expected[(kCentre + y) * kSize + kCentre + x] = kMapGrey;
  }
  seed(1, -1);
  EXPECT_EQ(picture.pixels(), expected);
  EXPECT_EQ(picture.fill_color(), kMapGrey);

  // A second fill would set the fill colour grey again.
  picture.set_fill_color(rgb(1, 2, 3));
  seed(-2, 2);
  EXPECT_EQ(picture.pixels(), expected);
  EXPECT_EQ(picture.fill_color(), rgb(1, 2, 3));
}

TEST_F(FillSeedTest, SeedOffWhiteStartsNoFill) {
  struct Case {
    const char* name;
    int dx, dy;
    std::int16_t centre;
  };
  // The picture corner (0, 0) is black background; a centre of -40 puts the
  // seed outside the picture.
  const Case cases[] = {
      {"on the grey outline", 3, 0, kCentre},
      {"on the grey rim", 10, 0, kCentre},
      {"on the black background", 0, 0, 0},
      {"outside the picture", 0, 0, -40},
  };
  const std::vector<Rgb> before = picture.pixels();
  for (const Case& c : cases) {
    picture.set_fill_color(rgb(1, 2, 3));
    seed(c.dx, c.dy, c.centre);
    EXPECT_EQ(picture.pixels(), before) << c.name;
    EXPECT_EQ(picture.fill_color(), rgb(1, 2, 3)) << c.name;
  }
}

// A seed outside every outline fills the whole disc up to the grey rim and
// around the square: the rim holds the fill at every radius.
TEST(FloodFillGrey, StaysInsideTheRimCircle) {
  for (int radius = 1; radius <= 40; ++radius) {
    const int size = 2 * radius + 5, centre = radius + 2;
    PictureSurface picture(size, size);
    draw_white_disc(centre, centre, radius, picture);
    draw_rim_circle(centre, centre, radius, kMapGrey, picture);
    const PixelSet black = testing::pixels_of_colour(picture, 0);
    flood_fill_grey(picture, centre, centre);
    EXPECT_EQ(testing::pixels_of_colour(picture, 0), black) << "radius " << radius;
    EXPECT_TRUE(testing::pixels_of_colour(picture, kDiscWhite).empty()) << "radius " << radius;
  }
}

}  // namespace
}  // namespace selvarin
