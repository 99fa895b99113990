/*
 * Rounds the limb point at the star's angle to a pixel and stamps a fixed pattern there.
 */
#include "render/star_marker.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "render/pixel_arithmetic.h"

namespace selvarin {

void draw_star_marker(std::int16_t star_pa, std::int16_t centre_x, std::int16_t centre_y,
                      std::int16_t disc_radius, PictureSurface& picture) {
  const double pa = star_pa;
  const int sx = round_half_up_int16(centre_x + disc_radius * std::sin(deg_to_rad(pa)));
  const int sy = round_half_up_int16(centre_y + disc_radius * std::cos(deg_to_rad(pa)));
  // Under the mask mode that draw_umbra can leave on, yellow would stay black on the black
  // background.
  picture.set_draw_mode(DrawMode::copy_pen);
  for (const PixelOffset& p : kStarMarker) picture.PSet(sx + p.dx, sy + p.dy, kStarYellow);
}

}  // namespace selvarin
