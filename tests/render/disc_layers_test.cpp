/*
 * Checks the white disc and its rim circle pixel by pixel on a small surface, along with the
 * half-chord rounding that sets the width of the disc's rows. The disc and the rim are first
 * tested apart, then drawn one after the other to show that the rim fills in what the spans leave
 * out. Expected pixels come from a hand-worked table for radius 5, from mirrored offsets or from a
 * drawn pattern, so a change in rounding shows up as a differing pixel.
 */
#include "render/disc_layers.h"

#include <gtest/gtest.h>

#include "render/map_record_handlers.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

using testing::PixelSet;

constexpr int kCentre = 8;
// Twice the centre plus one, so the centre is the middle pixel; a radius of 5 covers 3 to 13 and
// leaves three pixels of background on each side.
constexpr int kSize = 17;

// Source: the half-chords of a disc of radius 5, nearest(sqrt(25 - i^2)) with
// sqrt(24) = 4.90 and sqrt(21) = 4.58 rounding up.
constexpr int kHalfChordsOfFive[] = {5, 5, 5, 4, 3, 0};

TEST(HalfChord, RoundsToTheNearestPixel) {
  // Runs over the whole range of rows, up to i equal to the radius, where the root is 0 and the
  // span shrinks to one pixel.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(half_chord(5, i), kHalfChordsOfFive[i]) << "i = " << i;
  EXPECT_EQ(half_chord(1, 0), 1);
  EXPECT_EQ(half_chord(1, 1), 0);
  EXPECT_EQ(half_chord(2, 1), 2);  // sqrt(3) = 1.73
}

TEST(DrawWhiteDisc, DrawsOneSpanPerRow) {
  PictureSurface picture(kSize, kSize);
  draw_white_disc(kCentre, kCentre, 5, picture);
  PictureSurface expected(kSize, kSize);
  // Row 0 is drawn twice with the same span, which changes nothing.
  for (int i = 0; i <= 5; ++i) {
    const int j = kHalfChordsOfFive[i];
    expected.Line(kCentre - j, kCentre + i, kCentre + j, kCentre + i, kDiscWhite);
    expected.Line(kCentre - j, kCentre - i, kCentre + j, kCentre - i, kDiscWhite);
  }
  EXPECT_EQ(picture.pixels(), expected.pixels());
}

// Source: the rim of radius 5, (+-5, 0), (+-5, +-1), (+-5, +-2), (+-4, +-3),
// (+-3, +-4), (0, +-5) from the first pass and (+-1, +-5), (+-2, +-5) from
// the second: 28 pixels.
TEST(DrawRimCircle, SetsTheTwentyEightPixelsOfRadiusFive) {
  PictureSurface picture(kSize, kSize);
  draw_rim_circle(kCentre, kCentre, 5, kMapGrey, picture);
  const PixelSet rim = testing::offsets_from(testing::pixels_of_colour(picture, kMapGrey),
                                             kCentre, kCentre);
  PixelSet expected;
  // Signs and swapped axes turn each pair into up to eight offsets, and the set merges repeats:
  // (5, 0) gives 4, while (5, 1), (5, 2) and (4, 3) give 8 each, 28 in all. The other pairs add
  // nothing new.
  for (auto [a, b] : {std::pair{5, 0}, {5, 1}, {5, 2}, {4, 3}, {3, 4}, {0, 5}, {1, 5}, {2, 5}}) {
    for (int sa : {-1, 1}) {
      for (int sb : {-1, 1}) {
        expected.insert({sa * a, sb * b});
        expected.insert({sb * b, sa * a});
      }
    }
  }
  EXPECT_EQ(expected.size(), 28u);
  EXPECT_EQ(rim, expected);
  EXPECT_EQ(picture.pixels().size(), static_cast<std::size_t>(kSize * kSize));
}

// The disc with its rim redrawn white: the spans plus the rim pixels
// (+-1, +-5) and (+-2, +-5) that the one-pixel spans of rows +-5 do not reach.
TEST(DrawRimCircle, CompletesTheWhiteDisc) {
  PictureSurface picture(kSize, kSize);
  draw_white_disc(kCentre, kCentre, 5, picture);
  draw_rim_circle(kCentre, kCentre, 5, kDiscWhite, picture);
  const PixelSet expected = testing::pixels_of_art({"   XXXXX   ",
                                                    "  XXXXXXX  ",
                                                    " XXXXXXXXX ",
                                                    "XXXXXXXXXXX",
                                                    "XXXXXXXXXXX",
                                                    "XXXXXXXXXXX",
                                                    "XXXXXXXXXXX",
                                                    "XXXXXXXXXXX",
                                                    " XXXXXXXXX ",
                                                    "  XXXXXXX  ",
                                                    "   XXXXX   "},
                                                   kCentre - 5, kCentre - 5);
  // Compares whole sets, so a white pixel outside the pattern fails as well as a missing one.
  EXPECT_EQ(testing::pixels_of_colour(picture, kDiscWhite), expected);
}

// Radius 0 must not leave even a centre pixel. Counting the pixels still at 0 over the whole
// surface catches stray white and grey alike.
TEST(DiscLayers, RadiusZeroOrBelowDrawsNothing) {
  for (int radius : {0, -1, -50}) {
    PictureSurface picture(kSize, kSize);
    draw_white_disc(kCentre, kCentre, radius, picture);
    draw_rim_circle(kCentre, kCentre, radius, kMapGrey, picture);
    EXPECT_EQ(testing::pixels_of_colour(picture, 0).size(), static_cast<std::size_t>(kSize * kSize))
        << "radius " << radius;
  }
}

}  // namespace
}  // namespace selvarin
