#pragma once
// The view rotation and the orthographic projection of map points to picture
// pixels. build_view_rotation turns the globe to the observer's view once per
// picture; project_map_point places a selenographic point on the disc and
// gives its point_depth, whose sign tells whether the point faces the viewer.

#include <cmath>
#include <cstdint>

#include "mapdata/map_stream.h"
#include "render/map_point_trig.h"
#include "render/pixel_arithmetic.h"

namespace selvarin {

// Module state of the renderer: the rotation of the last picture, row by row,
// with the six sines and cosines it was made from. All zero until the first
// picture; written only by build_view_rotation (and by test fixtures).
struct ViewRotation {
  double m11 = 0, m12 = 0, m13 = 0;
  double m21 = 0, m22 = 0, m23 = 0;
  double m31 = 0, m32 = 0, m33 = 0;
  double sP = 0, cP = 0, sQ = 0, cQ = 0, sR = 0, cR = 0;
};
extern ViewRotation view_rotation;

// Builds view_rotation from lib_lon (p), lib_lat (q) and axis_pa (r), degrees.
// The globe turns by p about its polar axis (every longitude grows by p), tilts
// by q about the picture's horizontal axis, then the picture turns by r in its
// own plane. The map point (-lib_lon, lib_lat) then lies at the disc centre
// with depth 1, and lunar north points to the screen offset
// (sin axis_pa, cos axis_pa): with all angles 0, north is at the bottom.
void build_view_rotation(double lib_lon, double lib_lat, double axis_pa);

// A map point turned to the view: X and Y, the offsets from the disc centre
// in disc radii (y downwards), and point_depth, all in [-1, 1].
struct ViewPoint {
  double big_x = 0, big_y = 0, point_depth = 0;
};

// The map point of the given sines and cosines of its angles turned by
// view_rotation: xi = cos(lat) sin(lon), eta = sin(lat), zeta = cos(lat)
// cos(lon), then the three rows, each sum left to right.
inline ViewPoint rotate_map_point(const MapPointTrig& t) {
  const double xi = t.cos_lat * t.sin_lon;
  const double eta = t.sin_lat;
  const double zeta = t.cos_lat * t.cos_lon;
  const ViewRotation& v = view_rotation;
  return {v.m11 * xi + v.m12 * eta + v.m13 * zeta, v.m21 * xi + v.m22 * eta + v.m23 * zeta,
          v.m31 * xi + v.m32 * eta + v.m33 * zeta};
}

// The kernel's sines and cosines (render/map_point_trig.h) are within a unit
// in the last place of the library's, which moves X, Y and point_depth by
// less than 2e-15 and a pixel coordinate, at any 16-bit centre and radius,
// by less than 1e-10 (tools/trig_sweep measures the largest difference).
// Where a coordinate lies closer than kPixelEdge to where its pixel changes,
// or point_depth closer than kDepthEdge to 0, project_map_point projects the
// point again from the library's values, so its pixel and its side of the
// limb are always those of the library's sines.
inline constexpr double kPixelEdge = 1e-9;  // pixels
inline constexpr double kDepthEdge = 1e-12;
static_assert(kPixelEdge >= kLeastPixelEdge && kPixelEdge <= 0.25);

// The projection of project_map_point from the library's sines and
// cosines, for the points near a pixel's edge or the limb.
void project_with_library_trig(double longitude, double latitude, std::int16_t centre_x,
                               std::int16_t centre_y, std::int16_t disc_radius, std::int16_t& x,
                               std::int16_t& y, double& point_depth);

// Projects the map point (longitude, latitude), degrees, onto the disc of
// centre (centre_x, centre_y) and radius disc_radius, pixels, y downwards:
// x = floor(centre_x + disc_radius * X + 0.5), likewise y, as 16-bit integers
// (saturated rather than wrapped for a value beyond 16 bits). point_depth in
// [-1, 1] is the cosine of the angle from the point facing the viewer; 0 or
// more is the visible hemisphere, the limb included. The projection ignores
// the depth: a hidden point lands inside the disc as if seen through the Moon.
// The sines and cosines come from map_point_trig, or from the library near
// a pixel's edge or the limb (above). Inline: it runs for every pair.
inline void project_map_point(double longitude, double latitude, std::int16_t centre_x,
                              std::int16_t centre_y, std::int16_t disc_radius, std::int16_t& x,
                              std::int16_t& y, double& point_depth) {
  const ViewPoint p = rotate_map_point(map_point_trig(longitude, latitude));
  const double px = centre_x + disc_radius * p.big_x;
  const double py = centre_y + disc_radius * p.big_y;
  const bool x_near = round_half_up_int16_near_edge(px, kPixelEdge, x);
  const bool y_near = round_half_up_int16_near_edge(py, kPixelEdge, y);
  point_depth = p.point_depth;
  if (x_near | y_near | (std::fabs(p.point_depth) < kDepthEdge)) {
    project_with_library_trig(longitude, latitude, centre_x, centre_y, disc_radius, x, y,
                              point_depth);
  }
}

// Reads the pair at map_cursor and map_cursor + 1 of map_stream (longitude
// first), advances map_cursor by 2 and projects the pair. The caller makes
// sure that both positions lie within 1..kMapStreamLength.
inline void read_map_point(double& point_depth, std::int32_t& map_cursor, std::int16_t centre_x,
                           std::int16_t centre_y, std::int16_t disc_radius, std::int16_t& x,
                           std::int16_t& y) {
  const double longitude = map_stream[map_cursor];
  map_cursor += 1;
  const double latitude = map_stream[map_cursor];
  map_cursor += 1;
  project_map_point(longitude, latitude, centre_x, centre_y, disc_radius, x, y, point_depth);
}

}  // namespace selvarin
