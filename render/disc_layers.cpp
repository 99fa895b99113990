/*
 * Draws the filled disc and its rim from one shared half-chord, so the ends of the spans and the
 * rim pixels agree. Both shapes work outward from the centre row and mirror each offset to the
 * other side.
 */
#include "render/disc_layers.h"

#include <cmath>

#include "render/map_record_handlers.h"

namespace selvarin {

int half_chord(int radius, int i) {
  const double r = radius;
  const double d = i;
  // Needs |i| <= radius; beyond that the root is of a negative number and has no integer result.
  return static_cast<int>(std::nearbyint(std::sqrt(r * r - d * d)));
}

// The sums below are the 16-bit pixel arithmetic of the picture; with a
// drawable size up to 8000 x 8000 every one of them fits 16 bits.
void draw_disc_spans(int cx, int cy, int radius, Rgb colour, PictureSurface& picture) {
  for (int i = 0; i <= radius; ++i) {
    const int j = half_chord(radius, i);
    picture.Line(cx - j, cy + i, cx + j, cy + i, colour);
    picture.Line(cx - j, cy - i, cx + j, cy - i, colour);
  }
}

void draw_white_disc(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     PictureSurface& picture) {
  // Without this test a radius of 0 would still draw one pixel at the centre.
  if (disc_radius <= 0) return;
  draw_disc_spans(centre_x, centre_y, disc_radius, kDiscWhite, picture);
}

void draw_rim_circle(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     Rgb colour, PictureSurface& picture) {
  if (disc_radius <= 0) return;
  const int cx = centre_x, cy = centre_y;
  for (int i = 0; i <= disc_radius; ++i) {
    const int j = half_chord(disc_radius, i);
    picture.PSet(cx - j, cy + i, colour);
    picture.PSet(cx + j, cy + i, colour);
    picture.PSet(cx - j, cy - i, colour);
    picture.PSet(cx + j, cy - i, colour);
  }
  // Stepping by rows leaves gaps near the top and bottom: for R = 10 the half-chord drops from 4
  // at i = 9 to 0 at i = 10. Stepping by columns fills them.
  for (int i = 0; i <= disc_radius; ++i) {
    const int j = half_chord(disc_radius, i);
    picture.PSet(cx - i, cy + j, colour);
    picture.PSet(cx + i, cy + j, colour);
    picture.PSet(cx - i, cy - j, colour);
    picture.PSet(cx + i, cy - j, colour);
  }
}

}  // namespace selvarin
