#include "render/draw_moon_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/map_record_handlers.h"
#include "render/star_marker.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

// A full Moon of radius 10 in the middle of a 41 x 41 picture: with k = 1
// only the map, the rim and the marker differ from the white disc.
MoonPictureGeometry small_geometry() {
  MoonPictureGeometry g;
  g.illum_fraction = 1;
  g.centre_x = 20;
  g.centre_y = 20;
  g.disc_radius = 10;
  return g;
}

// The disc's centre and radius as the picture command takes them from a
// drawable of width x height: nearest(W / 2), nearest(W / 2), nearest(H / 2 - 50).
MoonPictureGeometry geometry_for_size(int width, int height) {
  MoonPictureGeometry g;
  g.centre_x = static_cast<std::int16_t>(std::nearbyint(width / 2.0));
  g.centre_y = static_cast<std::int16_t>(std::nearbyint(height / 2.0));
  g.disc_radius = static_cast<std::int16_t>(std::nearbyint(height / 2.0 - 50));
  return g;
}

// Source: the orientation step; north up adds 180 in place, unreduced.
TEST(DrawMoonPicture, TurnsPositionAnglesForNorthUp) {
  testing::MapStreamGuard guard;
  struct Case {
    const char* name;
    bool north_up;
    double axis_pa, bright_limb_pa;
    std::int16_t star_pa;
  };
  const Case cases[] = {
      {"north up", true, 530, 380, 480},
      {"south up", false, 350, 200, 300},
  };
  for (const Case& c : cases) {
    MoonPictureGeometry g = small_geometry();
    g.axis_pa = 350;
    g.bright_limb_pa = 200;
    g.star_pa = 300;
    testing::RenderTarget target = testing::render_target(c.north_up, 41, 41);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    EXPECT_EQ(g.axis_pa, c.axis_pa) << c.name;
    EXPECT_EQ(g.bright_limb_pa, c.bright_limb_pa) << c.name;
    EXPECT_EQ(g.star_pa, c.star_pa) << c.name;
  }
}

// Source: the view rotation and the projection, x = floor(cx + R X + 0.5).
// At axis angle 90 lunar north points to the screen offset (1, 0) south up
// and (-1, 0) north up (axis angle 270): the point (0, 60) lies at
// X = +-sin 60 = +-0.866, so R = 10 about (20, 20) puts it at (29, 20) and
// (11, 20). The point (-lib_lon, lib_lat) faces the viewer at the centre: a
// libration of the wrong sign would put (-30, 0) at X = sin(-60) (11, 20)
// and (0, 30) at Y = sin 60 (20, 29).
TEST(DrawMoonPicture, TurnsTheMapByTheAxisAngleAndTheLibration) {
  testing::MapStreamGuard guard;
  struct Case {
    const char* name;
    double lon, lat;  // the one plain dot of the stream, degrees
    double lib_lon, lib_lat, axis_pa;
    bool north_up;
    int x, y;  // its pixel
  };
  const Case cases[] = {
      {"axis 90 south up", 0, 60, 0, 0, 90, false, 29, 20},
      {"axis 90 north up", 0, 60, 0, 0, 90, true, 11, 20},
      {"lib_lon 30", -30, 0, 30, 0, 0, false, 20, 20},
      {"lib_lat 30", 0, 30, 0, 30, 0, false, 20, 20},
  };
  for (const Case& c : cases) {
    testing::load_test_stream({88, 1, c.lon, c.lat});
    MoonPictureGeometry g = small_geometry();
    g.lib_lon = c.lib_lon;
    g.lib_lat = c.lib_lat;
    g.axis_pa = c.axis_pa;
    testing::RenderTarget target = testing::render_target(c.north_up, 41, 41);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    EXPECT_EQ(testing::pixels_of_colour(target.picture(), kMapGrey), (testing::PixelSet{{c.x, c.y}}))
        << c.name;
  }
}

// Source: the layer order; the star marker at star_pa 0 lies at (cx, cy + R)
// south up and at (cx, cy - R) north up, over the white rim.
TEST(DrawMoonPicture, PutsTheMarkerOnTheLimbForBothOrientations) {
  testing::MapStreamGuard guard;
  struct Case {
    const char* name;
    bool north_up;
    int sy;
  };
  const Case cases[] = {{"south up", false, 30}, {"north up", true, 10}};
  for (const Case& c : cases) {
    MoonPictureGeometry g = small_geometry();
    testing::RenderTarget target = testing::render_target(c.north_up, 41, 41);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    const testing::PixelSet yellow = testing::pixels_of_colour(target.picture(), kStarYellow);
    testing::PixelSet expected;
    for (const PixelOffset& p : kStarMarker) expected.insert({20 + p.dx, c.sy + p.dy});
    EXPECT_EQ(yellow, expected) << c.name;
    EXPECT_EQ(target.picture().Point(20, 20), kDiscWhite) << c.name;
  }
}

// Source: the umbra centre lies dist = 40 pixels towards shadow_pa 90 south
// up and the opposite way north up: a radius of 50 pixels for 15 arcminutes
// is 0.3 arcminute per pixel, so 40 pixels are 0.2 degree in right
// ascension on the equator and an umbra radius of 0.9 arcminute is 3 pixels.
TEST(DrawMoonPicture, LaysTheUmbraByTheOrientationOption) {
  testing::MapStreamGuard guard;
  struct Case {
    const char* name;
    bool north_up;
    int ux, other_x;
  };
  const Case cases[] = {{"south up", false, 100, 20}, {"north up", true, 20, 100}};
  for (const Case& c : cases) {
    MoonPictureGeometry g;
    g.illum_fraction = 1;
    g.centre_x = g.centre_y = 60;
    g.disc_radius = 50;
    g.in_shadow = true;
    g.moon_semidiameter = 15;
    g.moon_ra = 100.2;
    g.shadow_ra = 100;
    g.umbra_radius = 0.9;
    g.shadow_pa = 90;
    testing::RenderTarget target = testing::render_target(c.north_up, 121, 121);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    const PictureSurface& p = target.picture();
    const Rgb umbra = rgb(180, 180, 175);
    EXPECT_EQ(p.Point(c.ux, 60), umbra) << c.name;
    EXPECT_EQ(p.Point(c.ux + 3, 60), umbra) << c.name;
    EXPECT_EQ(p.Point(c.ux + 4, 60), kDiscWhite) << c.name;
    EXPECT_EQ(p.Point(c.ux, 63), umbra) << c.name;
    EXPECT_EQ(p.Point(c.ux, 64), kDiscWhite) << c.name;
    EXPECT_EQ(p.Point(c.other_x, 60), kDiscWhite) << c.name;
    EXPECT_EQ(p.fore_color(), umbra) << c.name;
    EXPECT_EQ(p.draw_mode(), DrawMode::copy_pen) << c.name;
  }
}

// The map lies between the grey and the white rim: a fill seed fills the disc
// grey up to the grey rim, which is then white again.
TEST(DrawMoonPicture, DrawsTheMapBetweenTheTwoRims) {
  testing::MapStreamGuard guard;
  testing::load_test_stream({33, 1, 0, 0});
  MoonPictureGeometry g = small_geometry();
  testing::RenderTarget target = testing::render_target(false, 41, 41);
  draw_moon_picture(g, target.orientation, target.picture(), target);
  const PictureSurface& p = target.picture();
  EXPECT_EQ(p.Point(20, 20), kMapGrey);
  EXPECT_EQ(p.Point(29, 20), kMapGrey);
  EXPECT_EQ(p.Point(30, 20), kDiscWhite);  // the rim
  EXPECT_EQ(p.Point(31, 20), 0u);
}

// Source: the layers' order and colours. At k = 0.5 with the bright limb at
// position angle 90, south up, the dark side is the left half of the disc
// out to R + 1, laid after the white rim: white AND (72, 72, 72) at
// (cx - R, cy), the rim white at (cx + R, cy). The umbra comes after it and
// masks with (180, 180, 175): over the night side (72, 72, 72) AND that is
// (0, 0, 8), over the lit side the umbra's own colour. Here 15 arcminutes
// over a radius of 10 pixels are 1.5 per pixel: an umbra of 7.5 arcminutes
// is 5 pixels, its centre 1.5 arcminutes east of the Moon's (shadow_pa 90)
// 1 pixel to the right, at (21, 20).
TEST(DrawMoonPicture, LaysTheLayersInOrderOverTheWholeDisc) {
  testing::MapStreamGuard guard;
  const Rgb dimmed = rgb(72, 72, 72);
  const Rgb umbra = rgb(180, 180, 175);
  const Rgb dimmed_umbra = rgb(0, 0, 8);
  struct Pixel {
    int x, y;
    Rgb colour;
  };
  struct Case {
    const char* name;
    bool in_shadow;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      {"no umbra", false, {{10, 20, dimmed}, {30, 20, kDiscWhite}, {9, 20, 0}, {31, 20, 0}}},
      {"umbra",
       true,
       {{10, 20, dimmed},
        {30, 20, kDiscWhite},
        {15, 20, dimmed},
        {16, 20, dimmed_umbra},
        {19, 20, dimmed_umbra},
        {21, 20, umbra},
        {26, 20, umbra},
        {27, 20, kDiscWhite},
        {21, 25, umbra},
        {21, 26, kDiscWhite}}},
  };
  for (const Case& c : cases) {
    MoonPictureGeometry g = small_geometry();
    g.illum_fraction = 0.5;
    g.bright_limb_pa = 90;
    g.in_shadow = c.in_shadow;
    g.moon_semidiameter = 15;
    g.moon_ra = 100.025;
    g.shadow_ra = 100;
    g.umbra_radius = 7.5;
    g.shadow_pa = 90;
    testing::RenderTarget target = testing::render_target(false, 41, 41);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    for (const Pixel& p : c.pixels)
      EXPECT_EQ(target.picture().Point(p.x, p.y), p.colour)
          << c.name << " at (" << p.x << ", " << p.y << ")";
  }
}

// Source: the raster operation is copy after every picture, whichever layer
// set it last (dim night side, umbra, a radius too small for a disc).
TEST(DrawMoonPicture, LeavesTheRasterOperationAtCopy) {
  testing::MapStreamGuard guard;
  struct Case {
    const char* name;
    double illum_fraction;
    bool in_shadow;
    std::int16_t disc_radius;
  };
  const Case cases[] = {
      {"dim night side", 0.3, false, 10},
      {"black night side", 0.9, false, 10},
      {"umbra", 0.3, true, 10},
      {"no disc", 0.3, true, 0},
  };
  for (const Case& c : cases) {
    MoonPictureGeometry g = small_geometry();
    g.illum_fraction = c.illum_fraction;
    g.disc_radius = c.disc_radius;
    g.in_shadow = c.in_shadow;
    g.moon_semidiameter = 15;
    g.umbra_radius = 3;
    testing::RenderTarget target = testing::render_target(false, 41, 41);
    draw_moon_picture(g, target.orientation, target.picture(), target);
    EXPECT_EQ(target.picture().draw_mode(), DrawMode::copy_pen) << c.name;
  }
}

// Drawable sizes from 1 x 1 to 8000 x 8000 with librations up to +-90 degrees
// and any axis angle: nothing crashes, the surface keeps its size, and a
// radius of 0 or below leaves the cleared picture black.
TEST(DrawMoonPicture, DrawsSafelyForAnySizeAndAngle) {
  testing::MapStreamGuard guard;
  // A stream with every kind, points on the near and the far side.
  testing::load_test_stream({99, 3, -60, 20, 80, -85, 170, 10,  //
                             11, 4, -90, 0, 0, 90, 90, 0, 180, -45,  //
                             55, 1, 95, 5,  88, 1, -120, 60,  33, 1, 10, 10});
  struct Case {
    const char* name;
    int width, height;
    double lib_lon, lib_lat, axis_pa, illum_fraction, bright_limb_pa;
    bool in_shadow;
  };
  const Case cases[] = {
      {"1 x 1", 1, 1, 0, 0, 0, 0.5, 90, false},
      {"2 x 1", 2, 1, 90, 90, 720, 0, 0, true},
      {"height 100: radius 0", 300, 100, -90, -90, -720, 1, 359, true},
      {"height 101: radius 0 (ties to even)", 300, 101, 45, 0, 1e6, 0.7499, -45, false},
      {"height 103: radius 2", 3, 103, -7, 6.8, 359.9, 0.75, 180, true},
      {"329 x 329", 329, 329, 7.9, -6.7, 23, 0.1, 271, true},
      {"1 x 8000", 1, 8000, 90, -90, 180, 0.5, 0, true},
      {"8000 x 1", 8000, 1, 0, 0, 0, 0.5, 0, false},
      {"8000 x 8000", 8000, 8000, -90, 90, -359, 0.2, 90, true},
  };
  for (const Case& c : cases) {
    MoonPictureGeometry g = geometry_for_size(c.width, c.height);
    g.lib_lon = c.lib_lon;
    g.lib_lat = c.lib_lat;
    g.axis_pa = c.axis_pa;
    g.illum_fraction = c.illum_fraction;
    g.bright_limb_pa = c.bright_limb_pa;
    g.star_pa = 45;
    g.in_shadow = c.in_shadow;
    g.moon_semidiameter = 16;
    g.moon_ra = 10.5;
    g.shadow_ra = 10;
    g.umbra_radius = 40;
    g.shadow_pa = 200;
    for (bool north_up : {false, true}) {
      testing::RenderTarget target = testing::render_target(north_up, c.width, c.height);
      MoonPictureGeometry request = g;
      draw_moon_picture(request, target.orientation, target.picture(), target);
      const PictureSurface& p = target.picture();
      ASSERT_EQ(p.pixels().size(), static_cast<std::size_t>(c.width) * c.height) << c.name;
      if (g.disc_radius <= 0) {
        EXPECT_EQ(testing::pixels_of_colour(p, 0).size(), p.pixels().size()) << c.name;
      }
      EXPECT_EQ(p.draw_mode(), DrawMode::copy_pen) << c.name;
    }
  }
}

// Source: the progress rule through the whole picture, on the stream of
// zeros: record starts 1001, 2003, ... 27053 give 1 to 27.
TEST(DrawMoonPicture, AdvancesTheProgressBarDuringTheWalk) {
  testing::MapStreamGuard guard;
  MoonPictureGeometry g = small_geometry();
  testing::RenderTarget target = testing::render_target(false, 41, 41);
  draw_moon_picture(g, target.orientation, target.picture(), target);
  ASSERT_EQ(target.progress_values.size(), 27u);
  EXPECT_EQ(target.progress_values.front(), 1);
  EXPECT_EQ(target.progress_values.back(), 27);
}

}  // namespace
}  // namespace selvarin
