#include "tools/trig_sweep/trig_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapdata/map_pairs.h"
#include "mapdata/map_stream.h"
#include "render/map_point_trig.h"
#include "render/pixel_arithmetic.h"
#include "render/view_rotation.h"

namespace selvarin::tools {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// floor(v) for |v| below 2^31.
double floor_small(double v) {
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1 : t;
}

// Whether a half integer n + 1/2 lies in [lo, hi].
bool half_integer_within(double lo, double hi) { return floor_small(hi + 0.5) - 0.5 >= lo; }

void note_fault(SweepResult& result, const SweepView& view, std::int32_t position,
                std::string what) {
  if (result.faults.size() < kListedFaults) result.faults.push_back({view, position, std::move(what)});
}

// One pair at one view: the library's projection and the kernel's, before
// the rounding to pixels.
struct PairAtView {
  double lon, lat;
  ViewPoint library, kernel;
};

// The first centre at which project_map_point gives another pixel than the
// library's offset does, or -1. axis 0 is x, 1 is y.
int first_differing_centre(const PairAtView& p, int radius, int axis) {
  const std::int16_t r = static_cast<std::int16_t>(radius);
  const double library_offset = axis == 0 ? p.library.big_x : p.library.big_y;
  for (int c = 0; c <= kSweepCentreMax; ++c) {
    const std::int16_t centre = static_cast<std::int16_t>(c);
    std::int16_t x = 0, y = 0;
    double depth = 0;
    project_map_point(p.lon, p.lat, centre, centre, r, x, y, depth);
    if ((axis == 0 ? x : y) != round_half_up_int16(centre + r * library_offset)) return c;
  }
  return -1;
}

// Tries every centre at each radius at which the kernel's and the library's
// offsets could round apart; the first radius and centre that do, or "".
std::string offsets_round_alike(const PairAtView& p, int axis, SweepResult& result) {
  const double library_offset = axis == 0 ? p.library.big_x : p.library.big_y;
  const double kernel_offset = axis == 0 ? p.kernel.big_x : p.kernel.big_y;
  if (same_bits(library_offset, kernel_offset)) return "";
  ++result.differing_values;
  result.largest_offset_difference =
      std::max(result.largest_offset_difference, std::fabs(library_offset - kernel_offset));
  for (int radius = 1; radius <= kSweepRadiusMax; ++radius) {
    const double r = radius;
    const double a = r * library_offset;
    const double b = r * kernel_offset;
    if (a == b) continue;
    if (!half_integer_within(std::min(a, b) - kProductMargin, std::max(a, b) + kProductMargin)) {
      continue;
    }
    ++result.centres_tried;
    const int centre = first_differing_centre(p, radius, axis);
    if (centre >= 0) {
      return std::string(axis == 0 ? "x" : "y") + " at radius " + std::to_string(radius) +
             " centre " + std::to_string(centre);
    }
  }
  return "";
}

// The side of the limb: project_map_point keeps the kernel's depth only
// where it lies kDepthEdge or more from 0.
std::string depths_alike(const PairAtView& p, SweepResult& result) {
  if (same_bits(p.library.point_depth, p.kernel.point_depth)) return "";
  ++result.differing_values;
  result.largest_depth_difference =
      std::max(result.largest_depth_difference,
               std::fabs(p.library.point_depth - p.kernel.point_depth));
  const bool kept = std::fabs(p.kernel.point_depth) >= kDepthEdge;
  if (kept && (p.kernel.point_depth >= 0) != (p.library.point_depth >= 0)) return "depth sign";
  return "";
}

}  // namespace

double largest_pixel_move(double offset_difference) {
  constexpr double kUnitBelow2To16 = 0x1p-36;  // ulp of a double below 2^16
  return 32767 * offset_difference + 1.5 * kUnitBelow2To16;
}

std::vector<SweepView> sweep_views(double libration_step, double axis_first, double axis_last,
                                   double axis_step) {
  std::vector<SweepView> views;
  const int lib_steps = static_cast<int>(std::floor(20 / libration_step + 1e-9));
  const int axis_steps = static_cast<int>(std::floor((axis_last - axis_first) / axis_step + 1e-9));
  for (int i = 0; i <= lib_steps; ++i) {
    for (int j = 0; j <= lib_steps; ++j) {
      for (int k = 0; k <= axis_steps; ++k) {
        views.push_back({-10 + i * libration_step, -10 + j * libration_step,
                         axis_first + k * axis_step});
      }
    }
  }
  return views;
}

SweepResult sweep_map_point_trig(const std::vector<SweepView>& views) {
  SweepResult result;
  const std::vector<std::int32_t> positions = map_pair_positions();
  for (const SweepView& view : views) {
    build_view_rotation(view.lib_lon, view.lib_lat, view.axis_pa);
    ++result.views;
    for (const std::int32_t position : positions) {
      ++result.pairs;
      PairAtView p;
      p.lon = map_stream[position];
      p.lat = map_stream[position + 1];
      p.library = rotate_map_point(library_map_point_trig(p.lon, p.lat));
      p.kernel = rotate_map_point(map_point_trig(p.lon, p.lat));
      for (const std::string& fault :
           {depths_alike(p, result), offsets_round_alike(p, 0, result),
            offsets_round_alike(p, 1, result)}) {
        if (!fault.empty()) note_fault(result, view, position, fault);
      }
    }
  }
  if (!views.empty() && (largest_pixel_move(result.largest_offset_difference) >= kPixelEdge ||
                         result.largest_depth_difference >= kDepthEdge)) {
    note_fault(result, views.back(), 0, "a difference beyond project_map_point's margins");
  }
  return result;
}

}  // namespace selvarin::tools
