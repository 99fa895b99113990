#include "render/picture_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace selvarin {
namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// The colours of the fixtures, one character each in the pictures below.
constexpr Rgb kBlack = rgb(0, 0, 0);
constexpr Rgb kWhite = rgb(255, 255, 255);
constexpr Rgb kGrey = rgb(210, 210, 210);
constexpr Rgb kPen = rgb(255, 0, 0);
constexpr Rgb kFill = rgb(0, 0, 255);

struct LegendEntry {
  char symbol;
  Rgb colour;
};
constexpr LegendEntry kLegend[] = {
    {'.', kBlack}, {'W', kWhite}, {'#', kGrey}, {'o', kPen}, {'f', kFill},
};

Rgb colour_of(char symbol) {
  for (const LegendEntry& e : kLegend) {
    if (e.symbol == symbol) return e.colour;
  }
  ADD_FAILURE() << "no colour for '" << symbol << "'";
  return kBlack;
}

// The surface as rows of legend characters, '?' for a colour not in it.
std::vector<std::string> picture_of(const PictureSurface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.ScaleHeight(); ++y) {
    std::string row;
    for (int x = 0; x < s.ScaleWidth(); ++x) {
      char symbol = '?';
      for (const LegendEntry& e : kLegend) {
        if (e.colour == s.Point(x, y)) symbol = e.symbol;
      }
      row += symbol;
    }
    rows.push_back(row);
  }
  return rows;
}

// A surface the size of the picture, painted as it shows.
PictureSurface surface_from(const std::vector<std::string>& rows) {
  PictureSurface s(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (int y = 0; y < s.ScaleHeight(); ++y) {
    for (int x = 0; x < s.ScaleWidth(); ++x) s.PSet(x, y, colour_of(rows[y][x]));
  }
  return s;
}

PictureSurface blank(int width, int height) { return PictureSurface(width, height); }

TEST(PictureSurface, StartsBlackInCopyMode) {
  PictureSurface s(4, 3);
  EXPECT_EQ(s.ScaleWidth(), 4);
  EXPECT_EQ(s.ScaleHeight(), 3);
  EXPECT_EQ(s.pixels(), std::vector<Rgb>(12, kBlack));
  EXPECT_EQ(s.draw_mode(), DrawMode::copy_pen);
  EXPECT_EQ(s.fore_color(), kBlack);
  EXPECT_EQ(s.fill_color(), kBlack);
  EXPECT_EQ(s.current_x(), 0);
  EXPECT_EQ(s.current_y(), 0);
}

TEST(PictureSurface, ResizeAndClsClearToBlack) {
  PictureSurface s(3, 2);
  s.PSet(1, 1, kWhite);
  s.Cls();
  EXPECT_EQ(s.pixels(), std::vector<Rgb>(6, kBlack));
  s.PSet(2, 0, kWhite);
  s.resize(5, 4);
  EXPECT_EQ(s.pixels(), std::vector<Rgb>(20, kBlack));
  s.resize(-3, 7);  // no negative size
  EXPECT_EQ(s.ScaleWidth(), 0);
  EXPECT_TRUE(s.pixels().empty());
}

TEST(PictureSurface, PointOutsideIsNoPixel) {
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {
      {"left of the surface", -1, 0},   {"right of the surface", 4, 0},
      {"above the surface", 0, -1},     {"below the surface", 0, 3},
      {"most negative", kMin, kMin},    {"most positive", kMax, kMax},
  };
  const PictureSurface s(4, 3);
  for (const Case& c : cases) EXPECT_EQ(s.Point(c.x, c.y), kNoPixel) << c.name;
  EXPECT_EQ(s.Point(3, 2), kBlack);
}

TEST(PictureSurface, DrawsOnlyTheLow24BitsOfAColour) {
  PictureSurface s(1, 1);
  s.PSet(0, 0, 0xFF123456u);
  EXPECT_EQ(s.Point(0, 0), 0x123456u);
}

// PSet and Line move the current position to their last point, on the
// surface or not; Polygon and FloodFill leave it.
TEST(PictureSurface, CurrentPositionFollowsPixelsAndLines) {
  PictureSurface s(5, 5);
  s.PSet(2, 3, kWhite);
  EXPECT_EQ(std::pair(s.current_x(), s.current_y()), std::pair(2, 3));
  s.LineTo(4, 3, kGrey);  // from (2, 3)
  EXPECT_EQ(s.Point(3, 3), kGrey);
  EXPECT_EQ(std::pair(s.current_x(), s.current_y()), std::pair(4, 3));
  s.PSet(-70, 9000, kWhite);
  EXPECT_EQ(std::pair(s.current_x(), s.current_y()), std::pair(-70, 9000));
  s.Line(0, 0, kMax, kMin, kWhite);
  EXPECT_EQ(std::pair(s.current_x(), s.current_y()), std::pair(kMax, kMin));
  const PolygonPoint square[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  s.Polygon(square, 4);
  s.FloodFill(0, 4, kGrey);
  EXPECT_EQ(std::pair(s.current_x(), s.current_y()), std::pair(kMax, kMin));
}

// Mask mode: every later pixel, line and polygon ANDs its colour into the
// pixel, also with an explicit colour; background 0xF0F0F0 under 0x484848
// gives 0x404040.
TEST(PictureSurface, MaskModeAndsEveryPrimitive) {
  constexpr Rgb kBackground = 0xF0F0F0;
  constexpr Rgb kDim = 0x484848;
  constexpr Rgb kMasked = 0x404040;
  struct Case {
    const char* name;
    void (*draw)(PictureSurface&);
    int x, y;  // a pixel the primitive covers
  };
  const Case cases[] = {
      {"pixel, explicit colour", [](PictureSurface& s) { s.PSet(1, 1, kDim); }, 1, 1},
      {"line, explicit colour", [](PictureSurface& s) { s.Line(0, 2, 3, 2, kDim); }, 2, 2},
      {"line in the pen colour",
       [](PictureSurface& s) {
         s.set_fore_color(kDim);
         s.Line(0, 2, 3, 2);
       },
       2, 2},
      {"line from the current position",
       [](PictureSurface& s) {
         s.PSet(-5, 0, kWhite);
         s.LineTo(0, 0, kDim);
       },
       0, 0},
      {"polygon fill",
       [](PictureSurface& s) {
         s.set_fore_color(kDim);
         s.set_fill_color(kDim);
         const PolygonPoint square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
         s.Polygon(square, 4);
       },
       1, 1},
  };
  for (const Case& c : cases) {
    PictureSurface s(4, 4);
    for (int y = 0; y < 4; ++y) s.Line(0, y, 3, y, kBackground);
    s.set_draw_mode(DrawMode::mask_pen);
    c.draw(s);
    EXPECT_EQ(s.Point(c.x, c.y), kMasked) << c.name;
    EXPECT_EQ(s.Point(3, 1), kBackground) << c.name << ": a pixel not drawn";
    // Drawing again changes nothing: AND is idempotent.
    c.draw(s);
    EXPECT_EQ(s.Point(c.x, c.y), kMasked) << c.name;
  }
}

TEST(PictureSurface, CopyModeReplacesThePixel) {
  PictureSurface s(2, 1);
  s.PSet(0, 0, kWhite);
  s.PSet(0, 0, kGrey);
  EXPECT_EQ(s.Point(0, 0), kGrey);
}

// Expected pixels from the line rule: one pixel per column (per row when
// steep), y = ys + sgn * round(|x - xs| * |dy| / |dx|), halves away from the
// end with the smaller major coordinate.
TEST(Line, CoversTheExactPixelsInEitherDirection) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  };
  const std::vector<Case> cases = {
      {"horizontal span covers both ends", 1, 1, 5, 1,
       {".......", ".ooooo.", ".......", "......."}},
      {"a point is one pixel", 3, 2, 3, 2,
       {".......", ".......", "...o...", "......."}},
      {"vertical", 6, 0, 6, 3,
       {"......o", "......o", "......o", "......o"}},
      {"shallow, 5 across 2 down", 0, 0, 5, 2,
       {"oo.....", "..oo...", "....oo.", "......."}},
      {"shallow rising", 0, 2, 5, 0,
       {"....oo.", "..oo...", "oo.....", "......."}},
      {"half step rounds away from the left end", 0, 0, 2, 1,
       {"o......", ".oo....", ".......", "......."}},
      {"diagonal", 1, 0, 4, 3,
       {".o.....", "..o....", "...o...", "....o.."}},
      {"steep, 2 across 3 down", 2, 0, 4, 3,
       {"..o....", "...o...", "...o...", "....o.."}},
  };
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      PictureSurface s = blank(7, 4);
      if (reversed) {
        s.Line(c.x2, c.y2, c.x1, c.y1, kPen);
      } else {
        s.Line(c.x1, c.y1, c.x2, c.y2, kPen);
      }
      EXPECT_EQ(picture_of(s), c.picture) << c.name << (reversed ? ", reversed" : "");
    }
  }
}

// Lines reaching far off the surface, up to the 32-bit limits, are clipped
// pixel by pixel: only their pixels on the surface are drawn.
TEST(Line, ClipsHugeCoordinatesToTheSurface) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  };
  const std::vector<Case> cases = {
      {"horizontal across everything", kMin, 1, kMax, 1,
       {".....", "ooooo", ".....", "....."}},
      {"vertical across everything", 3, kMin, 3, kMax,
       {"...o.", "...o.", "...o.", "...o."}},
      // dx = dy = 2^32 - 1: the pixel of column x is in row x.
      {"diagonal corner to corner", kMin, kMin, kMax, kMax,
       {"o....", ".o...", "..o..", "...o."}},
      // dx = 2^32 - 1, dy = 1: column x >= 0 is t = x + 2^31 steps from the
      // left end, t / (2^32 - 1) > 1/2 rounds to row 1.
      {"one row down over the whole range", kMin, 0, kMax, 1,
       {".....", "ooooo", ".....", "....."}},
      {"left of the surface", kMin, kMin, -1, kMax,
       {".....", ".....", ".....", "....."}},
      {"below the surface", kMin, 4, kMax, 4,
       {".....", ".....", ".....", "....."}},
      // From (0, -2^31) to (2^31 - 1, 2^31 - 1): one pixel per row, column
      // round(t * (2^31 - 1) / (2^32 - 1)) with t = y + 2^31, just below
      // t / 2, so 2^30 - 1 + (y + 1) / 2 rounded up: off the surface.
      {"steep, passing beside the surface", 0, kMin, kMax, kMax,
       {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    PictureSurface s = blank(5, 4);
    s.Line(c.x1, c.y1, c.x2, c.y2, kPen);
    EXPECT_EQ(picture_of(s), c.picture) << c.name;
  }
}

// The pixels of a line by the rule of PictureSurface::Line, step by step:
// along the major axis from the end with the smaller coordinate there, the
// minor coordinate moved by round(steps * |minor| / |major|), halves away
// from that end.
std::vector<std::pair<int, int>> line_rule_pixels(int x1, int y1, int x2, int y2) {
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  int us = steep ? y1 : x1, vs = steep ? x1 : y1;  // the start, on (major, minor)
  int ue = steep ? y2 : x2, ve = steep ? x2 : y2;
  if (ue < us) {
    std::swap(us, ue);
    std::swap(vs, ve);
  }
  const int major = ue - us, minor = std::abs(ve - vs);
  const int sign = ve < vs ? -1 : 1;
  std::vector<std::pair<int, int>> pixels;
  for (int u = us; u <= ue; ++u) {
    const int steps = u - us;
    // round(steps * minor / major), a half rounded up: floor((2n + d) / 2d).
    const int moved = major == 0 ? 0 : (2 * steps * minor + major) / (2 * major);
    const int v = vs + sign * moved;
    pixels.push_back(steep ? std::pair(v, u) : std::pair(u, v));
  }
  return pixels;
}

// The pixels of a width x height surface after a line by the rule: the
// rule's pixels on the surface take the colour, or are masked with it once.
std::vector<Rgb> pixels_after_rule_line(const PictureSurface& s, int width, int height, int x1,
                                        int y1, int x2, int y2, Rgb colour, bool mask) {
  std::vector<Rgb> expected = s.pixels();
  for (const auto& [x, y] : line_rule_pixels(x1, y1, x2, y2)) {
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    Rgb& pixel = expected[static_cast<std::size_t>(y) * width + x];
    pixel = mask ? (pixel & colour) : colour;
  }
  return expected;
}

// Random lines on a 23 x 17 surface of random colours, their ends up to 9
// pixels beyond its edges, in both draw modes, against the pixels of the rule:
// the pixels on the surface take the colour, or are masked with it once.
TEST(Line, MatchesThePixelRuleOnRandomLinesAcrossTheEdges) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 17;
  constexpr int kMargin = 9;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> x_of(-kMargin, kWidth - 1 + kMargin);
  std::uniform_int_distribution<int> y_of(-kMargin, kHeight - 1 + kMargin);
  std::uniform_int_distribution<Rgb> colour_of_pixel(0, 0xFFFFFF);
  for (int line = 0; line < 3000; ++line) {
    PictureSurface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) s.PSet(x, y, colour_of_pixel(random));
    }
    const bool mask = line % 2 == 1;
    s.set_draw_mode(mask ? DrawMode::mask_pen : DrawMode::copy_pen);
    const int x1 = x_of(random), y1 = y_of(random), x2 = x_of(random), y2 = y_of(random);
    const Rgb colour = colour_of_pixel(random);
    const std::vector<Rgb> expected =
        pixels_after_rule_line(s, kWidth, kHeight, x1, y1, x2, y2, colour, mask);
    s.Line(x1, y1, x2, y2, colour);
    ASSERT_EQ(s.pixels(), expected) << "line " << line << " from (" << x1 << ", " << y1
                                    << ") to (" << x2 << ", " << y2 << ")"
                                    << (mask ? ", mask" : ", copy");
  }
}

// Every line of up to 5 pixels along each axis, from every pixel of an
// 11 x 11 surface of random colours, in both draw modes, against the rule:
// the short lines (drawn from a table of their pixels) in every direction
// and length, the longer ones beside them, and ends beyond the edges.
TEST(Line, MatchesThePixelRuleForEveryShortLine) {
  constexpr int kSide = 11;
  constexpr int kReach = 5;
  std::mt19937 random(20270101);
  std::uniform_int_distribution<Rgb> colour_of_pixel(0, 0xFFFFFF);
  PictureSurface background(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) background.PSet(x, y, colour_of_pixel(random));
  }
  for (const bool mask : {false, true}) {
    for (int y1 = 0; y1 < kSide; ++y1) {
      for (int x1 = 0; x1 < kSide; ++x1) {
        for (int dy = -kReach; dy <= kReach; ++dy) {
          for (int dx = -kReach; dx <= kReach; ++dx) {
            PictureSurface s = background;
            s.set_draw_mode(mask ? DrawMode::mask_pen : DrawMode::copy_pen);
            const Rgb colour = colour_of_pixel(random);
            const std::vector<Rgb> expected = pixels_after_rule_line(
                s, kSide, kSide, x1, y1, x1 + dx, y1 + dy, colour, mask);
            s.Line(x1, y1, x1 + dx, y1 + dy, colour);
            ASSERT_EQ(s.pixels(), expected)
                << "line from (" << x1 << ", " << y1 << ") by (" << dx << ", " << dy << ")"
                << (mask ? ", mask" : ", copy");
          }
        }
      }
    }
  }
}

// Every line of up to 40 pixels along each axis from three pixels of an
// 83 x 83 surface of random colours, in both draw modes, against the rule:
// the longer lines of a large picture in every slope and direction, from the
// centre (all on the surface) and from near two corners (across the edges).
TEST(Line, MatchesThePixelRuleForEveryLongerLine) {
  constexpr int kSide = 83;
  constexpr int kReach = 40;
  struct Start {
    int x, y;
  };
  constexpr Start kStarts[] = {{41, 41}, {5, 7}, {80, 78}};
  std::mt19937 random(20270102);
  std::uniform_int_distribution<Rgb> colour_of_pixel(0, 0xFFFFFF);
  PictureSurface background(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) background.PSet(x, y, colour_of_pixel(random));
  }
  for (const bool mask : {false, true}) {
    for (const Start& start : kStarts) {
      for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
          PictureSurface s = background;
          s.set_draw_mode(mask ? DrawMode::mask_pen : DrawMode::copy_pen);
          const Rgb colour = colour_of_pixel(random);
          const int x2 = start.x + dx, y2 = start.y + dy;
          const std::vector<Rgb> expected =
              pixels_after_rule_line(s, kSide, kSide, start.x, start.y, x2, y2, colour, mask);
          s.Line(start.x, start.y, x2, y2, colour);
          ASSERT_EQ(s.pixels(), expected)
              << "line from (" << start.x << ", " << start.y << ") by (" << dx << ", " << dy
              << ")" << (mask ? ", mask" : ", copy");
        }
      }
    }
  }
}

TEST(Line, DrawsInThePenColourWithoutOne) {
  PictureSurface s = blank(3, 1);
  s.set_fore_color(kPen);
  s.PSet(0, 0, kWhite);
  s.LineTo(2, 0);
  EXPECT_EQ(picture_of(s), (std::vector<std::string>{"ooo"}));
}

// Expected pixels from the polygon rule: fill the pixel centres from each odd
// crossing to the next on the rows ya <= y < yb of each edge, then the Line
// pixels of every edge in the pen colour on top (copy mode).
TEST(Polygon, FillsAndOutlinesExactPixels) {
  struct Case {
    const char* name;
    std::vector<PolygonPoint> points;
    std::vector<std::string> picture;
  };
  const std::vector<Case> cases = {
      {"right triangle, integer crossings",
       {{1, 1}, {7, 1}, {1, 7}},
       {".........", ".ooooooo.", ".offffo..", ".offfo...", ".offo....", ".ofo.....",
        ".oo......", ".o.......", "........."}},
      // Edge (0,0)-(5,2) crosses row 1 at 2.5, edge (5,2)-(0,4) row 3 at
      // 2.5: the fill stops at pixel 2, the lines reach pixel 3.
      {"triangle, half-pixel crossings",
       {{0, 0}, {5, 2}, {0, 4}},
       {"oo.....", "ofoo...", "offfoo.", "ofoo...", "oo.....", "......."}},
      {"closing edge drawn, listed anticlockwise",
       {{1, 4}, {4, 4}, {4, 1}, {1, 1}},
       {".......", ".oooo..", ".offo..", ".offo..", ".oooo..", "......."}},
      // Alternate rule: the inner square, inside twice, is not filled.
      {"square ring traced as one polygon",
       {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}},
       {"ooooooo", "ooffffo", "ofooofo", "ofo.ofo", "ofooofo", "offfffo", "ooooooo"}},
      {"one point is one pen pixel", {{2, 1}}, {".....", "..o..", "....."}},
  };
  for (const Case& c : cases) {
    PictureSurface s = blank(static_cast<int>(c.picture.front().size()),
                             static_cast<int>(c.picture.size()));
    s.set_fore_color(kPen);
    s.set_fill_color(kFill);
    s.Polygon(c.points.data(), static_cast<int>(c.points.size()));
    EXPECT_EQ(picture_of(s), c.picture) << c.name;
  }
}

// A polygon of no area (traced there and back along a line) fills at most
// pixels of its own outline, so only the pen's line shows.
TEST(Polygon, WithoutAreaDrawsItsOutline) {
  const PolygonPoint there_and_back[] = {{1, 1}, {3, 2}, {5, 3}, {3, 2}};
  PictureSurface s = blank(7, 5);
  s.set_fore_color(kPen);
  s.set_fill_color(kFill);
  s.Polygon(there_and_back, 4);
  // (1,1)-(3,2): the half step at x = 2 rounds away from (1, 1).
  EXPECT_EQ(picture_of(s), (std::vector<std::string>{".......", ".o.....", "..oo...",
                                                     "....oo.", "......."}));
}

// The same for a half circle of radius 40 traced out and back: no fill
// colour is left anywhere.
TEST(Polygon, HalfCircleThereAndBackLeavesNoFill) {
  constexpr int kRadius = 40;
  std::vector<PolygonPoint> points;
  for (int t = -kRadius; t <= kRadius; ++t) {
    points.push_back({50 + static_cast<int>(std::floor(std::sqrt(kRadius * kRadius - t * t) + 0.5)),
                      50 + t});
  }
  for (int i = static_cast<int>(points.size()) - 1; i >= 0; --i) points.push_back(points[i]);
  PictureSurface s = blank(100, 100);
  s.set_fore_color(kPen);
  s.set_fill_color(kFill);
  s.Polygon(points.data(), static_cast<int>(points.size()));
  int pen_pixels = 0;
  for (Rgb p : s.pixels()) {
    EXPECT_NE(p, kFill);
    pen_pixels += p == kPen ? 1 : 0;
  }
  EXPECT_GE(pen_pixels, 2 * kRadius + 1);  // at least one pixel per row
}

// Mask mode with different pen and fill colours on white: pixels of the fill
// only become the fill colour, of the outline only the pen colour, of both
// the AND of the two (0x00FFFF & 0xFFFF00 = 0x00FF00).
TEST(Polygon, MaskModeAndsFillAndOutline) {
  constexpr Rgb kCyan = 0x00FFFF;
  constexpr Rgb kYellow = 0xFFFF00;
  constexpr Rgb kGreen = 0x00FF00;
  PictureSurface s(6, 6);
  for (int y = 0; y < 6; ++y) s.Line(0, y, 5, y, kWhite);
  s.set_draw_mode(DrawMode::mask_pen);
  s.set_fore_color(kYellow);
  s.set_fill_color(kCyan);
  const PolygonPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  s.Polygon(square, 4);
  const Rgb W = kWhite, C = kCyan, Y = kYellow, G = kGreen;
  const std::vector<Rgb> expected = {
      W, W, W, W, W, W,  //
      W, G, G, G, G, W,  // top edge: filled and outlined
      W, G, C, C, G, W,  //
      W, G, C, C, G, W,  //
      W, Y, Y, Y, Y, W,  // bottom edge: the half-open rows leave it unfilled
      W, W, W, W, W, W,
  };
  EXPECT_EQ(s.pixels(), expected);
}

TEST(Polygon, ClipsHugeCoordinates) {
  // Crossings of the diagonal (kMin, kMin)-(kMax, kMax) are exactly x = y.
  const PolygonPoint lower_left[] = {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}};
  PictureSurface s = blank(5, 4);
  s.set_fore_color(kPen);
  s.set_fill_color(kFill);
  s.Polygon(lower_left, 3);
  EXPECT_EQ(picture_of(s), (std::vector<std::string>{"o....", "fo...", "ffo..", "fffo."}));

  const PolygonPoint everything[] = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
  s.Polygon(everything, 4);
  EXPECT_EQ(picture_of(s), (std::vector<std::string>{"fffff", "fffff", "fffff", "fffff"}));
}

TEST(Polygon, NoPointsDrawNothing) {
  PictureSurface s = blank(3, 3);
  s.set_fore_color(kPen);
  const PolygonPoint p[] = {{1, 1}};
  s.Polygon(p, 0);
  s.Polygon(nullptr, 3);
  EXPECT_EQ(s.pixels(), std::vector<Rgb>(9, kBlack));
}

// A plain 4-neighbour breadth-first fill, the definition the span fill must
// match: every pixel reachable from the seed through side neighbours without
// touching the border colour.
void reference_flood_fill(std::vector<Rgb>& px, int w, int h, int x, int y, Rgb border,
                          Rgb fill) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  std::vector<std::uint8_t> seen(px.size(), 0);
  std::deque<std::pair<int, int>> queue;
  auto visit = [&](int vx, int vy) {
    if (vx < 0 || vy < 0 || vx >= w || vy >= h) return;
    const std::size_t i = static_cast<std::size_t>(vy) * w + vx;
    if (seen[i] || px[i] == border) return;
    seen[i] = 1;
    queue.emplace_back(vx, vy);
  };
  visit(x, y);
  while (!queue.empty()) {
    const auto [qx, qy] = queue.front();
    queue.pop_front();
    px[static_cast<std::size_t>(qy) * w + qx] = fill;
    visit(qx - 1, qy);
    visit(qx + 1, qy);
    visit(qx, qy - 1);
    visit(qx, qy + 1);
  }
}

TEST(FloodFill, FillsExactRegions) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    int x, y;
    Rgb fill;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      // The diagonal touches itself only at corners; a side-neighbour fill
      // must not pass between them.
      {"stopped by a diagonal line",
       {"#WWWW", "W#WWW", "WW#WW", "WWW#W", "WWWW#"}, 0, 4, kFill,
       {"#WWWW", "f#WWW", "ff#WW", "fff#W", "ffff#"}},
      {"grey fill of grey-bordered region",
       {"#WWWW", "W#WWW", "WW#WW", "WWW#W", "WWWW#"}, 4, 0, kGrey,
       {"#####", "W####", "WW###", "WWW##", "WWWW#"}},
      // A winding corridor: the fill must turn back up and down.
      {"winding corridor",
       {"WWWW#WWW", "###W#W#W", "WWWW#W#W", "W######W", "WWWWWW#W", "#######W"}, 0, 0, kFill,
       {"ffff#WWW", "###f#W#W", "ffff#W#W", "f######W", "ffffff#W", "#######W"}},
      {"pocket reached only at a corner stays",
       {"WWW#W", "WW#.#", "WWW#W"}, 0, 0, kFill,
       {"fff#W", "ff#.#", "fff#W"}},
      {"black and white alike are not border", {"W.W", ".W.", "W.W"}, 1, 1, kFill,
       {"fff", "fff", "fff"}},
      {"seed of the border colour fills nothing", {"W#W", "###", "W#W"}, 1, 1, kFill,
       {"W#W", "###", "W#W"}},
      // Painting a pixel its own colour must still end.
      {"fill colour equals the region's colour", {"WWW", "W#W", "WWW"}, 0, 0, kWhite,
       {"WWW", "W#W", "WWW"}},
  };
  for (const Case& c : cases) {
    PictureSurface s = surface_from(c.before);
    s.set_fill_color(c.fill);
    s.FloodFill(c.x, c.y, kGrey);
    EXPECT_EQ(picture_of(s), c.after) << c.name;
  }
}

TEST(FloodFill, SeedOutsideFillsNothing) {
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {
      {"left", -1, 1},  {"right", 3, 1},  {"above", 1, -1},
      {"below", 1, 3},  {"far away", kMin, kMax},
  };
  for (const Case& c : cases) {
    PictureSurface s = surface_from({"WWW", "WWW", "WWW"});
    s.set_fill_color(kFill);
    s.FloodFill(c.x, c.y, kGrey);
    EXPECT_EQ(picture_of(s), (std::vector<std::string>{"WWW", "WWW", "WWW"})) << c.name;
  }
}

TEST(FloodFill, PaintsTheFillColourWhateverTheDrawMode) {
  PictureSurface s = surface_from({"WW#", "WW#"});
  s.set_draw_mode(DrawMode::mask_pen);
  s.set_fill_color(kFill);
  s.FloodFill(0, 0, kGrey);
  EXPECT_EQ(picture_of(s), (std::vector<std::string>{"ff#", "ff#"}));
}

// Row r holds an open run of r + 1 pixels from x = 2 between grey stops at
// x = 1 and x = r + 3, with white beyond the right stop; column 2 joins the
// rows. The fill paints every run to its stops, of every length from 1 to
// 20, and not one pixel past them, with either fill colour.
TEST(FloodFill, PaintsRunsOfEveryLengthUpToTheirStops) {
  constexpr int kRows = 20;
  constexpr int kWidth = kRows + 8;
  for (const Rgb fill : {kGrey, kFill}) {
    std::vector<std::string> before, after;
    for (int r = 0; r < kRows; ++r) {
      std::string row(kWidth, 'W'), done(kWidth, 'W');
      row[1] = done[1] = '#';
      row[r + 3] = done[r + 3] = '#';
      for (int x = 2; x <= r + 2; ++x) done[x] = fill == kGrey ? '#' : 'f';
      before.push_back(row);
      after.push_back(done);
    }
    PictureSurface s = surface_from(before);
    s.set_fill_color(fill);
    s.FloodFill(2, kRows / 2, kGrey);
    EXPECT_EQ(picture_of(s), after) << (fill == kGrey ? "grey" : "other colour");
  }
}

// Random obstacles on a 61 x 47 surface, against the reference fill: both
// with the fill colour the border's and with another one. The last pictures
// have few obstacles, so that long open runs reach the surface's edges.
TEST(FloodFill, MatchesSideNeighbourReachOnRandomPictures) {
  constexpr int kWidth = 61;
  constexpr int kHeight = 47;
  std::mt19937 random(20261221);
  for (int picture = 0; picture < 50; ++picture) {
    PictureSurface s(kWidth, kHeight);
    std::bernoulli_distribution obstacle(picture < 40 ? 0.25 + 0.01 * picture
                                                      : 0.01 * (picture - 39));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) s.PSet(x, y, obstacle(random) ? kGrey : kWhite);
    }
    const int x = static_cast<int>(random() % kWidth);
    const int y = static_cast<int>(random() % kHeight);
    const Rgb fill = picture % 2 == 0 ? kGrey : kFill;
    std::vector<Rgb> expected = s.pixels();
    reference_flood_fill(expected, kWidth, kHeight, x, y, kGrey, fill);
    s.set_fill_color(fill);
    s.FloodFill(x, y, kGrey);
    EXPECT_EQ(s.pixels(), expected) << "picture " << picture;
  }
}

// A white disc of radius 3000 inside the grey rim ring the renderer draws
// (half-chords J = nearest(sqrt(R^2 - i^2)), ring pixels (cx +- J, cy +- i)
// and (cx +- j, cy +- J)), filled grey from the centre: the fill reaches what
// the reference reaches and nothing leaks out onto the black background.
TEST(FloodFill, FillsALargeDiscInsideItsRing) {
  constexpr int kRadius = 3000;
  constexpr int kCentre = kRadius + 2;
  constexpr int kSize = 2 * kRadius + 5;
  PictureSurface s(kSize, kSize);
  auto half_chord = [](int i) {
    return static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(kRadius) * kRadius - static_cast<double>(i) * i)));
  };
  for (int i = 0; i <= kRadius; ++i) {
    const int j = half_chord(i);
    s.Line(kCentre - j, kCentre + i, kCentre + j, kCentre + i, kWhite);
    s.Line(kCentre - j, kCentre - i, kCentre + j, kCentre - i, kWhite);
  }
  for (int i = 0; i <= kRadius; ++i) {
    const int j = half_chord(i);
    for (const auto& [x, y] : {std::pair(kCentre - j, kCentre + i), std::pair(kCentre + j, kCentre + i),
                               std::pair(kCentre - j, kCentre - i), std::pair(kCentre + j, kCentre - i),
                               std::pair(kCentre - i, kCentre + j), std::pair(kCentre + i, kCentre + j),
                               std::pair(kCentre - i, kCentre - j), std::pair(kCentre + i, kCentre - j)}) {
      s.PSet(x, y, kGrey);
    }
  }
  std::vector<Rgb> expected = s.pixels();
  const std::vector<Rgb> before = s.pixels();
  reference_flood_fill(expected, kSize, kSize, kCentre, kCentre, kGrey, kGrey);
  s.set_fill_color(kGrey);
  s.FloodFill(kCentre, kCentre, kGrey);
  ASSERT_TRUE(s.pixels() == expected);
  std::size_t black_changed = 0;
  std::size_t white_left = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    black_changed += before[i] == kBlack && s.pixels()[i] != kBlack ? 1 : 0;
    white_left += s.pixels()[i] == kWhite ? 1 : 0;
  }
  EXPECT_EQ(black_changed, 0u);
  EXPECT_EQ(s.Point(kCentre, kCentre), kGrey);
  EXPECT_EQ(s.Point(kCentre + kRadius - 1, kCentre), kGrey);
  // The ring encloses the whole lit disc in one piece: no white is left.
  EXPECT_EQ(white_left, 0u);
}

}  // namespace
}  // namespace selvarin
