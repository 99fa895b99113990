/*
 * Builds the outline of the unlit part of the disc and paints it over what is already drawn. The
 * outline is laid out in a frame centred on the disc with the bright limb toward -u, then each
 * point is turned to the real limb angle in polar form and rounded to pixels. Drawing picks a
 * dimming or a black style by illuminated fraction.
 */
#include "render/dark_side.h"

#include <cmath>

#include "ephemeris/angles.h"

namespace selvarin {
namespace {

// The direction of (u, t) in degrees, unreduced; on the t axis it is 90 for
// t > 0 and -90 otherwise (the centre itself included, where rho is 0).
double polygon_direction(double u, double t) {
  if (u == 0) return t > 0 ? 90 : -90;
  double a = rad_to_deg(std::atan(t / u));
  // atan yields only -90..90, so the left half plane needs the half turn: (-1, 1) gives -45, then
  // 135.
  if (u < 0) a = a + 180;
  return a;
}

}  // namespace

std::vector<PolygonPoint> dark_side_polygon(double illum_fraction, double bright_limb_pa,
                                            std::int16_t centre_x, std::int16_t centre_y,
                                            std::int16_t disc_radius) {
  const int m = disc_radius + 1;
  if (m < 1) return {};
  const int n = 4 * m + 2;
  const double k = illum_fraction;
  const double md = m;
  std::vector<double> u(n), t(n);
  int l = 0;
  for (int ti = -m; ti <= m; ++ti, ++l) {
    const double tv = ti;
    double uv = -std::sqrt(md * md - tv * tv);
    // k = 0 leaves -S, so the polygon covers the whole disc; k = 0.5 gives a straight terminator;
    // k = 1 gives +S, which coincides with the limb and encloses no area.
    uv = uv + k * 2 * std::fabs(uv);
    u[l] = uv;
    t[l] = tv;
  }
  // Runs t backwards so the limb continues from where the terminator ended; ascending order would
  // make the outline cross itself.
  for (int ti = m; ti >= -m; --ti, ++l) {
    const double tv = ti;
    u[l] = std::sqrt(md * md - tv * tv);
    t[l] = tv;
  }
  const double rot = 270 - bright_limb_pa;
  std::vector<PolygonPoint> points(n);
  for (l = 0; l < n; ++l) {
    const double rho = std::sqrt(u[l] * u[l] + t[l] * t[l]);
    const double a = polygon_direction(u[l], t[l]) + rot;
    points[l].x = static_cast<std::int32_t>(std::floor(rho * std::cos(deg_to_rad(a)) + 0.5)) + centre_x;
    points[l].y = static_cast<std::int32_t>(std::floor(rho * std::sin(deg_to_rad(a)) + 0.5)) + centre_y;
  }
  return points;
}

void draw_dark_side(double illum_fraction, double bright_limb_pa, std::int16_t centre_x,
                    std::int16_t centre_y, std::int16_t disc_radius, PictureSurface& picture) {
  const std::vector<PolygonPoint> polygon =
      dark_side_polygon(illum_fraction, bright_limb_pa, centre_x, centre_y, disc_radius);
  if (illum_fraction < kBlackNightFraction) {
    // The mask ANDs each channel with 72: white 255 becomes 72 and map grey 210 becomes 64, so the
    // map stays faintly visible.
    picture.set_fore_color(kDarkSideDim);
    picture.set_fill_color(kDarkSideDim);
    picture.set_draw_mode(DrawMode::mask_pen);
  } else {
    picture.set_fore_color(kDarkSideBlack);
    picture.set_fill_color(kDarkSideBlack);
    picture.set_draw_mode(DrawMode::copy_pen);
  }
  picture.Polygon(polygon.data(), static_cast<int>(polygon.size()));
  picture.set_draw_mode(DrawMode::copy_pen);
}

}  // namespace selvarin
