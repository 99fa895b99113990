#include "render/umbra.h"

#include <gtest/gtest.h>

#include "render/map_record_handlers.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

// A Moon of radius 100 pixels and semidiameter 15 arcminutes (0.15 arcminute
// per pixel), the shadow's centre 0.1 degree away in right ascension on the
// equator: dist = 60 * 0.1 / 0.15 = 40 pixels, towards shadow_pa 90; an
// umbra radius of 0.45 arcminutes is 3 pixels.
MoonPictureGeometry shadow_geometry() {
  MoonPictureGeometry g;
  g.centre_x = 200;
  g.centre_y = 150;
  g.disc_radius = 100;
  g.in_shadow = true;
  g.moon_semidiameter = 15;
  g.moon_dec = 0;
  g.shadow_dec = 0;
  g.moon_ra = 180.1;
  g.shadow_ra = 180;
  g.umbra_radius = 0.45;
  g.shadow_pa = 90;
  return g;
}

// Source: the umbra centre rule, (cx + dist sin shadow_pa, cy + dist cos
// shadow_pa) south up and the opposite side north up.
TEST(UmbraDisc, LaysTheCentreOffByOrientation) {
  const MoonPictureGeometry g = shadow_geometry();
  struct Case {
    const char* name;
    bool south_up;
    int ux, uy;
  };
  const Case cases[] = {{"south up", true, 240, 150}, {"north up", false, 160, 150}};
  for (const Case& c : cases) {
    UmbraDisc disc;
    ASSERT_TRUE(umbra_disc(g, c.south_up, disc)) << c.name;
    EXPECT_EQ(disc.ux, c.ux) << c.name;
    EXPECT_EQ(disc.uy, c.uy) << c.name;
    EXPECT_EQ(disc.radius, 3) << c.name;
  }
}

// Where the umbra has no sound picture it is not drawn.
TEST(UmbraDisc, DrawsNothingBeyondSixteenBitsOrWithoutSemidiameter) {
  struct Case {
    const char* name;
    void (*change)(MoonPictureGeometry&);
    bool drawn;
    int ux;
  };
  const Case cases[] = {
      {"zero semidiameter", [](MoonPictureGeometry& g) { g.moon_semidiameter = 0; }, false, 0},
      {"centre far beyond 16 bits", [](MoonPictureGeometry& g) { g.moon_ra = 300; }, false, 0},
      {"radius beyond 16 bits", [](MoonPictureGeometry& g) { g.umbra_radius = 5000; }, false, 0},
      {"span end beyond 16 bits",
       [](MoonPictureGeometry& g) {
         g.umbra_radius = 3000;  // 20000 pixels around a centre at x = 240
         g.centre_x = 20000;
       },
       false, 0},
      // Equal places: the cosine of the distance is 1 or rounds just above
      // it, which counts as 1, and the umbra lies at the centre.
      {"moon at the shadow centre",
       [](MoonPictureGeometry& g) {
         g.moon_ra = g.shadow_ra = 123.4;
         g.moon_dec = g.shadow_dec = 17.3;
       },
       true, 200},
  };
  for (const Case& c : cases) {
    MoonPictureGeometry g = shadow_geometry();
    c.change(g);
    UmbraDisc disc;
    EXPECT_EQ(umbra_disc(g, true, disc), c.drawn) << c.name;
    if (c.drawn) {
      EXPECT_EQ(disc.ux, c.ux) << c.name;
    }
  }
}

// Source: the umbra's spans, half-chords 3, 3, 2, 0 for radius 3
// (sqrt(8) = 2.83, sqrt(5) = 2.24), masked with (180, 180, 175).
TEST(DrawUmbra, MasksTheSpansOfItsDisc) {
  const MoonPictureGeometry g = shadow_geometry();
  PictureSurface picture(300, 200);
  testing::paint_all(picture, kDiscWhite);
  PictureSurface expected = picture;
  expected.set_draw_mode(DrawMode::mask_pen);
  const int chords[] = {3, 3, 2, 0};
  for (int i = 0; i <= 3; ++i) {
    expected.Line(240 - chords[i], 150 + i, 240 + chords[i], 150 + i, kUmbraGrey);
    expected.Line(240 - chords[i], 150 - i, 240 + chords[i], 150 - i, kUmbraGrey);
  }
  draw_umbra(g, true, picture);
  EXPECT_EQ(picture.pixels(), expected.pixels());
  EXPECT_EQ(picture.fore_color(), kUmbraGrey);
  EXPECT_EQ(picture.draw_mode(), DrawMode::mask_pen);
  EXPECT_EQ(picture.Point(240, 150), kUmbraGrey & kDiscWhite);
}

TEST(DrawUmbra, DrawsNothingOutOfTheShadow) {
  MoonPictureGeometry g = shadow_geometry();
  g.in_shadow = false;
  PictureSurface picture(300, 200);
  testing::paint_all(picture, kDiscWhite);
  picture.set_fore_color(rgb(72, 72, 72));
  const std::vector<Rgb> before = picture.pixels();
  draw_umbra(g, true, picture);
  EXPECT_EQ(picture.pixels(), before);
  EXPECT_EQ(picture.fore_color(), rgb(72, 72, 72));
  EXPECT_EQ(picture.draw_mode(), DrawMode::copy_pen);
}

}  // namespace
}  // namespace selvarin
