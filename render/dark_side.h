#pragma once
// The dark side: the unlit part of the disc covered by a polygon bounded by
// the terminator and by the limb half circle of radius R + 1 opposite the
// bright limb, dimmed (mask with (72, 72, 72)) while the illuminated fraction
// is below 0.75, else painted black.

#include <cstdint>
#include <vector>

#include "render/picture_surface.h"

namespace selvarin {

inline constexpr Rgb kDarkSideDim = rgb(72, 72, 72);
inline constexpr Rgb kDarkSideBlack = rgb(0, 0, 0);
// From this illuminated fraction on the night side is painted black.
inline constexpr double kBlackNightFraction = 0.75;

// The 4 M + 2 points (M = R + 1) of the polygon, in pixels: first the
// terminator, the half ellipse u = S (2k - 1), S = sqrt(M^2 - t^2), for
// t = -M .. M, then the limb half circle u = S for t = M .. -M, each point
// (u, t) turned by 270 - bright_limb_pa about the centre so that +u points
// away from the bright limb. illum_fraction k in 0..1, bright_limb_pa degrees.
// Empty for a radius below 0.
std::vector<PolygonPoint> dark_side_polygon(double illum_fraction, double bright_limb_pa,
                                            std::int16_t centre_x, std::int16_t centre_y,
                                            std::int16_t disc_radius);

// Fills and outlines dark_side_polygon in the night-side style, then leaves
// the draw mode at copy; pen and fill colour keep the night-side colour.
void draw_dark_side(double illum_fraction, double bright_limb_pa, std::int16_t centre_x,
                    std::int16_t centre_y, std::int16_t disc_radius, PictureSurface& picture);

}  // namespace selvarin
