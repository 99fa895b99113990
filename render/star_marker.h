#pragma once
// The yellow star marker on the limb at the star's position angle: a 3 x 3
// block, arms reaching 3 pixels along both axes and four points at (+-2, +-2).

#include <array>
#include <cstdint>

#include "render/picture_surface.h"

namespace selvarin {

inline constexpr Rgb kStarYellow = rgb(255, 255, 0);

struct PixelOffset {
  int dx;  // pixels, to the right
  int dy;  // pixels, downwards
};

// The 21 offsets from the marker's centre, in the order they are set.
inline constexpr auto kStarMarker = std::to_array<PixelOffset>({
    {0, 0},  {-1, -1}, {0, -1}, {1, -1},  {-1, 0}, {1, 0},  {-1, 1},
    {0, 1},  {1, 1},   {0, -2}, {0, -3},  {-2, 0}, {-3, 0}, {2, 0},
    {3, 0},  {0, 2},   {0, 3},  {-2, -2}, {2, -2}, {-2, 2}, {2, 2},
});
static_assert(kStarMarker.size() == 21);  // the marker's 21 pixels

// Sets the draw mode to copy and the 21 marker pixels yellow around
// (floor(cx + R sin star_pa + 0.5), floor(cy + R cos star_pa + 0.5)); star_pa
// in whole degrees as the north-up turn of draw_moon_picture left it. The current position ends
// at the last pixel, (sx + 2, sy + 2).
void draw_star_marker(std::int16_t star_pa, std::int16_t centre_x, std::int16_t centre_y,
                      std::int16_t disc_radius, PictureSurface& picture);

}  // namespace selvarin
