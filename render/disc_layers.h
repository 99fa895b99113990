#pragma once
// The lit disc and its rim circle, the first layers of every picture.

#include <cstdint>

#include "render/picture_surface.h"

namespace selvarin {

// The white disc: for i = 0 .. R a white line across each of the rows cy + i
// and cy - i, from cx - J to cx + J with the half-chord J = nearest(sqrt(R^2 -
// i^2)); the centre row is drawn twice. A radius of 0 or below draws nothing.
void draw_white_disc(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     PictureSurface& picture);

// The rim circle in the given colour: first the pixels (cx +- J, cy +- i) for
// i = 0 .. R, then (cx +- j, cy +- J) for j = 0 .. R, J the half-chord of i
// or j. The two passes form a closed ring whose pixels touch at least at a
// corner, so a fill through side neighbours cannot cross it. A radius of 0 or
// below draws nothing.
void draw_rim_circle(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     Rgb colour, PictureSurface& picture);

// For i = 0 .. radius, a line in colour across each of the rows cy + i and
// cy - i, from cx - J to cx + J, J = half_chord(radius, i): a filled disc of
// spans, drawn under the draw mode (the centre row twice). The white disc
// and the umbra are drawn this way.
void draw_disc_spans(int cx, int cy, int radius, Rgb colour, PictureSurface& picture);

// nearest(sqrt(R^2 - i^2)), R^2 and i^2 taken as doubles: the half-chord of
// the disc, rim and umbra spans, ties to even.
int half_chord(int radius, int i);

}  // namespace selvarin
