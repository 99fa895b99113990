/*
 * Fills the shared rotation matrix and holds the slower projection that project_map_point falls
 * back on near a pixel edge or the limb. Both paths read that matrix, so build_view_rotation must
 * run first: an all-zero matrix puts every point at the disc centre with depth 0.
 */
#include "render/view_rotation.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "mapdata/map_stream.h"
#include "render/pixel_arithmetic.h"

namespace selvarin {

ViewRotation view_rotation;

void build_view_rotation(double lib_lon, double lib_lat, double axis_pa) {
  ViewRotation& v = view_rotation;
  v.sP = std::sin(deg_to_rad(lib_lon));
  v.cP = std::cos(deg_to_rad(lib_lon));
  v.sQ = std::sin(deg_to_rad(lib_lat));
  v.cQ = std::cos(deg_to_rad(lib_lat));
  v.sR = std::sin(deg_to_rad(axis_pa));
  v.cR = std::cos(deg_to_rad(axis_pa));
  // Each element left to right as written, so that the last digits agree
  // (the rules of ephemeris/README.md).
  v.m11 = v.cP * v.cR + v.sP * v.sR * v.sQ;
  v.m12 = v.sR * v.cQ;
  v.m13 = v.sP * v.cR - v.cP * v.sR * v.sQ;
  v.m21 = -v.cP * v.sR + v.sP * v.cR * v.sQ;
  v.m22 = v.cR * v.cQ;
  v.m23 = -v.sP * v.sR - v.cP * v.cR * v.sQ;
  // The depth row has no axis_pa term: turning the picture in its own plane cannot move a point
  // across the limb.
  v.m31 = -v.cQ * v.sP;
  v.m32 = v.sQ;
  v.m33 = v.cQ * v.cP;
}

void project_with_library_trig(double longitude, double latitude, std::int16_t centre_x,
                               std::int16_t centre_y, std::int16_t disc_radius, std::int16_t& x,
                               std::int16_t& y, double& point_depth) {
  const ViewPoint p = rotate_map_point(library_map_point_trig(longitude, latitude));
  point_depth = p.point_depth;
  // Same formula as in project_map_point, so only the sines and cosines differ; overwrites the
  // pixel already stored there.
  x = round_half_up_int16(centre_x + disc_radius * p.big_x);
  y = round_half_up_int16(centre_y + disc_radius * p.big_y);
}

}  // namespace selvarin
