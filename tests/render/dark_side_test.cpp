#include "render/dark_side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ephemeris/angles.h"

#include "render/disc_layers.h"
#include "render/map_record_handlers.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

constexpr int kCentre = 16;
constexpr int kRadius = 10;
constexpr int kSize = 33;

// The white disc with its white rim, as the dark side finds it over a map
// that drew nothing.
PictureSurface lit_disc() {
  PictureSurface picture(kSize, kSize);
  draw_white_disc(kCentre, kCentre, kRadius, picture);
  draw_rim_circle(kCentre, kCentre, kRadius, kDiscWhite, picture);
  return picture;
}

// The disc with every pixel for which dimmed(x, y) holds masked with
// (72, 72, 72); the black background stays black under the mask.
std::vector<Rgb> dimmed_where(const PictureSurface& lit, bool (*dimmed)(int dx, int dy)) {
  std::vector<Rgb> out = lit.pixels();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (dimmed(x - kCentre, y - kCentre)) out[y * kSize + x] &= kDarkSideDim;
    }
  }
  return out;
}

// Source: the polygon rules. At k = 0.5 the terminator is the diameter
// u = 0; with bright_limb_pa 90 (south up) it is turned by 180, so the
// polygon is the left half out to radius R + 1 and the column of the
// centre lies on its outline. At k = 0 the terminator is the far half circle
// and the polygon the whole circle of radius R + 1.
TEST(DrawDarkSide, CoversTheNightSide) {
  struct Case {
    const char* name;
    double illum_fraction, bright_limb_pa;
    bool (*dimmed)(int dx, int dy);
    DrawMode mode_after;
    Rgb colour_after;
  };
  const Case cases[] = {
      {"half lit, bright limb 90: left half dimmed", 0.5, 90,
       [](int dx, int) { return dx <= 0; }, DrawMode::copy_pen, kDarkSideDim},
      {"half lit, bright limb 270: right half dimmed", 0.5, 270,
       [](int dx, int) { return dx >= 0; }, DrawMode::copy_pen, kDarkSideDim},
      {"half lit, bright limb 0: top half dimmed", 0.5, 0,
       [](int, int dy) { return dy <= 0; }, DrawMode::copy_pen, kDarkSideDim},
      {"new: all dimmed", 0, 123, [](int, int) { return true; }, DrawMode::copy_pen,
       kDarkSideDim},
  };
  for (const Case& c : cases) {
    PictureSurface picture = lit_disc();
    const std::vector<Rgb> expected = dimmed_where(picture, c.dimmed);
    draw_dark_side(c.illum_fraction, c.bright_limb_pa, kCentre, kCentre, kRadius, picture);
    EXPECT_EQ(picture.pixels(), expected) << c.name;
    EXPECT_EQ(picture.draw_mode(), c.mode_after) << c.name;
    EXPECT_EQ(picture.fore_color(), c.colour_after) << c.name;
    EXPECT_EQ(picture.fill_color(), c.colour_after) << c.name;
  }
}

// On an all-white picture the half-lit polygon shows its reach: the left half
// of the circle of radius R + 1, one pixel beyond the disc, so that it also
// covers the rim on the night side. Its vertices are whole pixels, hence the
// half-pixel margins.
TEST(DrawDarkSide, ReachesOnePixelBeyondTheDisc) {
  PictureSurface picture(kSize, kSize);
  testing::paint_all(picture, kDiscWhite);
  draw_dark_side(0.5, 90, kCentre, kCentre, kRadius, picture);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int dx = x - kCentre, dy = y - kCentre;
      const double r = std::hypot(dx, dy);
      const bool dimmed = picture.Point(x, y) == kDarkSideDim;
      if (dx <= 0 && r <= kRadius + 0.5) {
        EXPECT_TRUE(dimmed) << dx << ", " << dy;
      }
      if (dx > 0 || r > kRadius + 1.5) {
        EXPECT_FALSE(dimmed) << dx << ", " << dy;
      }
    }
  }
}

// Source: at k = 1 the terminator coincides with the limb half circle of
// radius R + 1: the polygon has no area and only its black outline is drawn,
// along that half circle opposite the bright limb. Its vertices are whole
// pixels, so the outline may graze a rim pixel there, never the inside.
TEST(DrawDarkSide, FullMoonDrawsOnlyTheOutlineBeyondTheDisc) {
  for (double bright_limb_pa : {90.0, 0.0, 217.0}) {
    PictureSurface picture = lit_disc();
    const std::vector<Rgb> before = picture.pixels();
    draw_dark_side(1, bright_limb_pa, kCentre, kCentre, kRadius, picture);
    const double away_x = -std::sin(deg_to_rad(bright_limb_pa));
    const double away_y = -std::cos(deg_to_rad(bright_limb_pa));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const Rgb now = picture.Point(x, y);
        if (now == before[y * kSize + x]) continue;
        const int dx = x - kCentre, dy = y - kCentre;
        EXPECT_EQ(now, kDarkSideBlack) << dx << ", " << dy;
        EXPECT_GE(std::hypot(dx, dy), kRadius - 0.5) << dx << ", " << dy;  // the rim or beyond
        EXPECT_GE(dx * away_x + dy * away_y, -0.5) << dx << ", " << dy;
      }
    }
    EXPECT_EQ(picture.draw_mode(), DrawMode::copy_pen);
    EXPECT_EQ(picture.fore_color(), kDarkSideBlack);
  }
}

// Source: the style switch at k = 0.75. With the bright limb at 90 the
// terminator crosses the centre row at u = 11 * (2k - 1) = 5.5 pixels to the
// left (at 0.9, 8.8 pixels): (-10, 0) is night, (+5, 0) is day.
TEST(DrawDarkSide, PaintsBlackFromThreeQuartersLit) {
  struct Case {
    const char* name;
    double illum_fraction;
    Rgb night;
  };
  const Case cases[] = {
      {"0.75 paints black", 0.75, kDarkSideBlack},
      {"0.7499 dims", 0.7499, kDarkSideDim & kDiscWhite},
      {"0.9 paints black", 0.9, kDarkSideBlack},
  };
  for (const Case& c : cases) {
    PictureSurface picture = lit_disc();
    draw_dark_side(c.illum_fraction, 90, kCentre, kCentre, kRadius, picture);
    EXPECT_EQ(picture.Point(kCentre - 10, kCentre), c.night) << c.name;
    EXPECT_EQ(picture.Point(kCentre + 5, kCentre), kDiscWhite) << c.name;
    EXPECT_EQ(picture.draw_mode(), DrawMode::copy_pen) << c.name;
  }
}

// Source: N = 4 M + 2 points with M = R + 1; at k = 0.5 and bright limb 90
// the first half runs down the centre column from (cx, cy + M) to
// (cx, cy - M) and the second half back along the left half circle.
TEST(DarkSidePolygon, RunsAlongTerminatorThenLimb) {
  const std::vector<PolygonPoint> p = dark_side_polygon(0.5, 90, 100, 50, 4);
  ASSERT_EQ(p.size(), 22u);
  for (int l = 0; l < 11; ++l) {
    EXPECT_EQ(p[l].x, 100) << l;
    EXPECT_EQ(p[l].y, 50 + 5 - l) << l;
  }
  EXPECT_EQ(p[11].x, 100);
  EXPECT_EQ(p[11].y, 45);
  EXPECT_EQ(p[16].x, 95);  // t = 0: the far left of the limb half circle
  EXPECT_EQ(p[16].y, 50);
  EXPECT_EQ(p[21].x, 100);
  EXPECT_EQ(p[21].y, 55);
}

// Source: the polygon rule, step 5, written out once more: rho and the
// direction through atan and the degree conversions, then floor(rho cos a
// + 0.5) and floor(rho sin a + 0.5). The polygon must give these very
// numbers, also where a coordinate falls on a half pixel (k = 0.75 makes
// u = S / 2, a half for every odd S) and at the quarter turns.
PolygonPoint rule_point(double u, double t, double rot, int cx, int cy) {
  const double rho = std::sqrt(u * u + t * t);
  double a;
  if (u == 0) {
    a = t > 0 ? 90 : -90;
  } else {
    a = rad_to_deg(std::atan(t / u));
    if (u < 0) a = a + 180;
  }
  a = a + rot;
  return {static_cast<std::int32_t>(std::floor(rho * std::cos(deg_to_rad(a)) + 0.5)) + cx,
          static_cast<std::int32_t>(std::floor(rho * std::sin(deg_to_rad(a)) + 0.5)) + cy};
}

std::vector<PolygonPoint> rule_polygon(double k, double bright_limb_pa, int cx, int cy, int r) {
  const int m = r + 1;
  const double md = m;
  std::vector<PolygonPoint> points;
  for (int ti = -m; ti <= m; ++ti) {
    double u = -std::sqrt(md * md - double(ti) * ti);
    u = u + k * 2 * std::fabs(u);
    points.push_back(rule_point(u, ti, 270 - bright_limb_pa, cx, cy));
  }
  for (int ti = m; ti >= -m; --ti) {
    points.push_back(rule_point(std::sqrt(md * md - double(ti) * ti), ti, 270 - bright_limb_pa, cx, cy));
  }
  return points;
}

TEST(DarkSidePolygon, TurnsEveryPointAsTheRuleDoes) {
  struct Case {
    const char* name;
    double k;
    double bright_limb_pa;  // degrees
    int centre;             // pixels, x and y
    int radius;             // pixels
  };
  const Case cases[] = {
      {"half pixels, north bright limb", 0.75, 0, 16, 4},
      // rho sin a comes out at a half pixel, where a turn by a rotation
      // matrix rounds it the other way.
      {"sine of 30 degrees, limb", 0.75, 210, 16, 2},
      {"sine of 30 degrees, terminator", 0.75, 30, 300, 227},
      {"cosine of 60 degrees", 0.75, 150, 100, 75},
      {"half pixels, east", 0.75, 90, 16, 24},
      {"half pixels, south", 0.75, 180, 16, 60},
      {"half pixels, west", 0.75, 270, 16, 114},
      {"half pixels, north up", 0.75, 180 + 359, 200, 114},
      {"new moon", 0, 250, 1000, 950},
      {"half moon", 0.5, 45, 165, 115},
      {"gibbous", 0.6, 250, 1000, 950},
      {"full moon", 1, 12.5, 165, 115},
      {"tiny disc", 0.3, 300, 5, 1},
      {"largest disc", 0.4, 123.456, 0, 32766},
  };
  for (const Case& c : cases) {
    const std::vector<PolygonPoint> got = dark_side_polygon(
        c.k, c.bright_limb_pa, static_cast<std::int16_t>(c.centre),
        static_cast<std::int16_t>(c.centre), static_cast<std::int16_t>(c.radius));
    const std::vector<PolygonPoint> want =
        rule_polygon(c.k, c.bright_limb_pa, c.centre, c.centre, c.radius);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    int differ = 0;
    for (std::size_t l = 0; l < got.size(); ++l) {
      differ += got[l].x != want[l].x || got[l].y != want[l].y;
    }
    EXPECT_EQ(differ, 0) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
