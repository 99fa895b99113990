#include "render/view_rotation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/angles.h"
#include "render/pixel_arithmetic.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

// A depth that is 0 or cos 30 only to within the rounding of the short pi
// and of sine and cosine.
constexpr double kDepthTolerance = 1e-12;

// Source: the projection rules with the worked cases of the view rotation
// (centre 160, 160, radius 110); the north-pole rows from "the pole lies
// towards (sin axis_pa, cos axis_pa) at radius cos lib_lat, depth sin lib_lat".
TEST(ProjectMapPoint, PlacesPointsOnTheDisc) {
  struct Case {
    const char* name;
    double lib_lon, lib_lat, axis_pa;
    double longitude, latitude;
    int x, y;
    double depth;
  };
  const Case cases[] = {
      {"centre of the disc", 0, 0, 0, 0, 0, 160, 160, 1},
      {"limb at longitude 90", 0, 0, 0, 90, 0, 270, 160, 0},
      {"latitude 30 lies below the centre", 0, 0, 0, 0, 30, 160, 215, std::sqrt(3.0) / 2},
      {"longitude 120 is hidden", 0, 0, 0, 120, 0, 255, 160, -0.5},
      {"lib_lon 5 brings longitude -5 to the centre", 5, 0, 0, -5, 0, 160, 160, 1},
      {"axis_pa 90 turns the north pole to the right", 0, 0, 90, 0, 90, 270, 160, 0},
      {"lib_lat 30 brings the pole in", 0, 30, 0, 0, 90, 160, 255, 0.5},
      {"the point facing the viewer", -20, 10, 45, 20, 10, 160, 160, 1},
  };
  for (const Case& c : cases) {
    build_view_rotation(c.lib_lon, c.lib_lat, c.axis_pa);
    std::int16_t x = 0, y = 0;
    double depth = 2;
    project_map_point(c.longitude, c.latitude, 160, 160, 110, x, y, depth);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
    EXPECT_NEAR(depth, c.depth, kDepthTolerance) << c.name;
  }
}

// Source: the elements of the rotation; all three angles 0 give the identity.
// Whole-degree views and points where the projection lands within a unit
// in the last place of a pixel's edge or of the limb (sin(48 - 78) = -1/2
// and the like). The renderer's own sine kernel alone gave another pixel at
// each of them, found by a search of such views; near an edge the point is
// projected from the library's sines, whose pixel it must be.
TEST(ProjectMapPoint, NearAPixelEdgeGivesTheLibrarysPixel) {
  struct Case {
    double lib_lon, axis_pa, longitude, latitude;  // degrees; lib_lat 0
    int radius, centre;                            // pixels
  };
  const Case cases[] = {
      {-10, 6, -80, 54, 7, 68}, {-10, 12, -80, 48, 1, 9}, {-10, 12, -44, 48, 4, 18},
      {-10, 18, 10, 54, 2, 8},  {-10, 18, 100, 48, 1, 4}, {-10, 36, 64, 54, 12, 12},
  };
  for (const Case& c : cases) {
    build_view_rotation(c.lib_lon, 0, c.axis_pa);
    const ViewPoint library = rotate_map_point(library_map_point_trig(c.longitude, c.latitude));
    const auto centre = static_cast<std::int16_t>(c.centre);
    const auto radius = static_cast<std::int16_t>(c.radius);
    std::int16_t x = 0, y = 0;
    double depth = 0;
    project_map_point(c.longitude, c.latitude, centre, centre, radius, x, y, depth);
    EXPECT_EQ(x, round_half_up_int16(centre + radius * library.big_x)) << c.longitude;
    EXPECT_EQ(y, round_half_up_int16(centre + radius * library.big_y)) << c.longitude;
    EXPECT_EQ(depth >= 0, library.point_depth >= 0) << c.longitude;
  }
  view_rotation = ViewRotation{};
}

TEST(BuildViewRotation, KeepsTheSinesAndCosinesOfTheViewAngles) {
  build_view_rotation(0, 0, 0);
  const ViewRotation& v = view_rotation;
  EXPECT_EQ(v.m11, 1);
  EXPECT_EQ(v.m22, 1);
  EXPECT_EQ(v.m33, 1);
  EXPECT_EQ(v.m12, 0);
  EXPECT_EQ(v.m21, 0);
  EXPECT_EQ(v.m31, 0);

  build_view_rotation(12, -5, 530);
  EXPECT_EQ(v.sP, std::sin(deg_to_rad(12)));
  EXPECT_EQ(v.cQ, std::cos(deg_to_rad(-5)));
  EXPECT_EQ(v.sR, std::sin(deg_to_rad(530)));
  EXPECT_EQ(v.m13, v.sP * v.cR - v.cP * v.sR * v.sQ);
  EXPECT_EQ(v.m23, -v.sP * v.sR - v.cP * v.cR * v.sQ);
}

TEST(ReadMapPoint, AdvancesTheCursorByOnePairWhateverTheDepth) {
  testing::MapStreamGuard guard;
  testing::load_test_stream({0, 0, 120, 0, 0, 30}, 11);
  build_view_rotation(0, 0, 0);
  std::int32_t map_cursor = 11;
  const int expected_y[] = {160, 160, 215};
  const bool expected_visible[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    double depth = 0;
    std::int16_t x = 0, y = 0;
    read_map_point(depth, map_cursor, 160, 160, 110, x, y);
    EXPECT_EQ(map_cursor, 13 + 2 * i);
    EXPECT_EQ(y, expected_y[i]);
    EXPECT_EQ(depth >= 0, expected_visible[i]);
  }
}

}  // namespace
}  // namespace selvarin
