#pragma once
// The sweep that allows the renderer's own sine and cosine kernel
// (render/map_point_trig.h): over every pair of the map stream as loaded,
// at every view of a grid of librations and axis angles, project_map_point
// must give the pixel and the side of the limb that the library's sines give,
// at every disc radius from 1 to kSweepRadiusMax and every disc centre from 0
// to kSweepCentreMax; and the kernel's X, Y and point_depth must stay so
// close to the library's that project_map_point's margins (kPixelEdge,
// kDepthEdge in render/view_rotation.h) hold at any 16-bit centre and radius.
//
// A pixel is floor(centre + R * X + 0.5) with two roundings after the
// product p = R * X; below 2^13 they move the sum by at most 2^-40 in all.
// When the two products differ, the pixels can differ only if a half
// integer lies between them, widened by kProductMargin; only then are the
// centres tried one by one, with project_map_point itself.

#include <cstdint>
#include <string>
#include <vector>

namespace selvarin::tools {

inline constexpr int kSweepRadiusMax = 4000;     // pixels
inline constexpr int kSweepCentreMax = 4100;     // pixels
inline constexpr double kProductMargin = 2e-12;  // pixels, above 2^-40

// One view: lib_lon, lib_lat and axis_pa (as the renderer is given them,
// north-up turn included), degrees.
struct SweepView {
  double lib_lon, lib_lat, axis_pa;
};

struct SweepFault {
  SweepView view;
  std::int32_t position;  // of the pair's longitude in map_stream
  std::string what;
};

struct SweepResult {
  std::int64_t views = 0;
  std::int64_t pairs = 0;             // pairs times views
  std::int64_t differing_values = 0;  // X, Y or depth not bit-equal to the library's
  std::int64_t centres_tried = 0;     // radii at which the centres were tried one by one
  double largest_offset_difference = 0;  // |X| or |Y|, kernel against library
  double largest_depth_difference = 0;
  std::vector<SweepFault> faults;  // at most kListedFaults
};
inline constexpr std::size_t kListedFaults = 20;

// The largest move of a pixel coordinate, in pixels, that an offset
// difference d gives at any 16-bit centre and radius: 32767 d and three
// roundings below 2^16.
double largest_pixel_move(double offset_difference);

// The views lib_lon, lib_lat in [-10, 10] every libration_step degrees
// (both ends included) and axis_pa from axis_first to axis_last every
// axis_step degrees.
std::vector<SweepView> sweep_views(double libration_step, double axis_first, double axis_last,
                                   double axis_step);

// Sweeps the map stream as it stands in map_stream (the caller loads it) at
// the given views; view_rotation is left as the last view's. The margins
// are checked over the whole sweep: a fault at the view of the largest
// difference when they do not hold.
SweepResult sweep_map_point_trig(const std::vector<SweepView>& views);

}  // namespace selvarin::tools
