/*
 * Places the shadow disc from the sky positions of Moon and shadow, then darkens the picture under
 * it. draw_umbra draws only after umbra_disc has accepted the geometry, and umbra_disc writes its
 * result only once the range checks have passed. The mask acts on pixels already there, so the
 * lunar image has to be drawn first.
 */
#include "render/umbra.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "render/disc_layers.h"
#include "render/pixel_arithmetic.h"

namespace selvarin {

bool umbra_disc(const MoonPictureGeometry& g, bool south_up, UmbraDisc& disc) {
  if (g.disc_radius <= 0 || !(g.moon_semidiameter > 0)) return false;
  const double scale = g.moon_semidiameter / g.disc_radius;
  const double c = std::sin(deg_to_rad(g.moon_dec)) * std::sin(deg_to_rad(g.shadow_dec)) +
                   std::cos(deg_to_rad(g.moon_dec)) * std::cos(deg_to_rad(g.shadow_dec)) *
                       std::cos(deg_to_rad(g.moon_ra - g.shadow_ra));
  const double d = arccosine(c);  // degrees; clamps c to +-1
  // With semidiameter 15 and disc radius 150 the scale is 0.1, so half a degree gives 60 * 0.5 /
  // 0.1 = 300 pixels.
  const double dist = 60 * d / scale;
  const double u = std::floor(g.umbra_radius / scale + 0.5);
  const double side = south_up ? 1 : -1;
  const double ux = std::floor(g.centre_x + side * dist * std::sin(deg_to_rad(g.shadow_pa)) + 0.5);
  const double uy = std::floor(g.centre_y + side * dist * std::cos(deg_to_rad(g.shadow_pa)) + 0.5);
  if (!fits_int16(u) || !fits_int16(ux) || !fits_int16(uy)) return false;
  // The spans reach ux +- U and uy +- U, which must fit as well.
  const double reach = std::fabs(u);
  // A centre of 32000 and a radius of 1000 fit separately, but the span end 33000 does not.
  if (!fits_int16(ux - reach) || !fits_int16(ux + reach) || !fits_int16(uy - reach) ||
      !fits_int16(uy + reach)) {
    return false;
  }
  disc.ux = static_cast<std::int16_t>(ux);
  disc.uy = static_cast<std::int16_t>(uy);
  disc.radius = static_cast<std::int16_t>(u);
  return true;
}

void draw_umbra(const MoonPictureGeometry& geometry, bool south_up, PictureSurface& picture) {
  if (!geometry.in_shadow) return;
  UmbraDisc disc;
  if (!umbra_disc(geometry, south_up, disc)) return;
  // The spans in the pen colour, masked.
  picture.set_fore_color(kUmbraGrey);
  picture.set_draw_mode(DrawMode::mask_pen);
  draw_disc_spans(disc.ux, disc.uy, disc.radius, picture.fore_color(), picture);
}

}  // namespace selvarin
