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

// The point (u, t) turned by rot degrees about the centre, pixels: rho and
// its direction, floor(rho cos a + 0.5) and floor(rho sin a + 0.5), as the
// polygon's rule writes it.
PolygonPoint turned_by_direction(double u, double t, double rot) {
  const double rho = std::sqrt(u * u + t * t);
  const double a = polygon_direction(u, t) + rot;
  return {static_cast<std::int32_t>(std::floor(rho * std::cos(deg_to_rad(a)) + 0.5)),
          static_cast<std::int32_t>(std::floor(rho * std::sin(deg_to_rad(a)) + 0.5))};
}

// The same turn as a rotation matrix, (u cos rot - t sin rot, u sin rot +
// t cos rot): the same two numbers up to rounding, with one sine and cosine
// for the whole polygon instead of an arctangent, a sine and a cosine per
// point. For |rot| <= kMatrixRot and |u| + |t| <= kMatrixReach the two
// differ by less than 2e-8 px (under 2e-14 radians of angle error in the
// rule's atan, degree conversions and sums, times rho), by less than 1e-9
// px for a 16-bit radius; within kPointEdge of a pixel's edge, where
// floor(v + 0.5) changes, and beyond those bounds the rule decides.
constexpr double kPointEdge = 1e-6;     // pixels
constexpr double kMatrixRot = 1000;     // degrees
constexpr double kMatrixReach = 1e6;    // pixels

// floor(v + 0.5) into pixel, or false when v + 0.5 lies within kPointEdge
// of a whole number.
bool floor_clear_of_edge(double v, std::int32_t& pixel) {
  const double h = v + 0.5;
  const double f = std::floor(h);
  if (h - f < kPointEdge || h - f > 1 - kPointEdge) return false;
  pixel = static_cast<std::int32_t>(f);
  return true;
}

// rot in degrees, with its cosine and sine, and whether the matrix may be used.
struct Turn {
  double rot;
  double cos_rot;
  double sin_rot;
  bool matrix;
};

Turn turn_of(double rot) {
  return {rot, std::cos(deg_to_rad(rot)), std::sin(deg_to_rad(rot)),
          std::fabs(rot) <= kMatrixRot};
}

PolygonPoint turned(double u, double t, const Turn& turn) {
  PolygonPoint p;
  // A NaN fails the bounds and goes to the rule.
  if (turn.matrix && std::fabs(u) + std::fabs(t) <= kMatrixReach &&
      floor_clear_of_edge(u * turn.cos_rot - t * turn.sin_rot, p.x) &&
      floor_clear_of_edge(u * turn.sin_rot + t * turn.cos_rot, p.y)) {
    return p;
  }
  return turned_by_direction(u, t, turn.rot);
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
    uv = uv + k * 2 * std::fabs(uv);
    u[l] = uv;
    t[l] = tv;
  }
  for (int ti = m; ti >= -m; --ti, ++l) {
    const double tv = ti;
    u[l] = std::sqrt(md * md - tv * tv);
    t[l] = tv;
  }
  const double rot = 270 - bright_limb_pa;
  const Turn turn = turn_of(rot);
  std::vector<PolygonPoint> points(n);
  for (l = 0; l < n; ++l) {
    const PolygonPoint p = turned(u[l], t[l], turn);
    points[l].x = p.x + centre_x;
    points[l].y = p.y + centre_y;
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
