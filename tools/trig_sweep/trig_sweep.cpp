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

// The first centre at which the two offsets round to different pixels, as
// project_map_point rounds them, or -1.
int first_differing_centre(int radius, double library_offset, double kernel_offset) {
  const std::int16_t r = static_cast<std::int16_t>(radius);
  for (int c = 0; c <= kSweepCentreMax; ++c) {
    const std::int16_t centre = static_cast<std::int16_t>(c);
    if (round_half_up_int16(centre + r * library_offset) !=
        round_half_up_int16(centre + r * kernel_offset)) {
      return c;
    }
  }
  return -1;
}

// The radii at which the two offsets (X or Y) may round apart, each tried
// at every centre; the first radius and centre that do, or false.
bool offsets_round_alike(double library_offset, double kernel_offset, SweepResult& result,
                         std::string& fault) {
  if (same_bits(library_offset, kernel_offset)) return true;
  ++result.differing_values;
  for (int radius = 1; radius <= kSweepRadiusMax; ++radius) {
    const double r = radius;
    const double a = r * library_offset;
    const double b = r * kernel_offset;
    if (a == b) continue;
    if (!half_integer_within(std::min(a, b) - kPixelMargin, std::max(a, b) + kPixelMargin)) {
      continue;
    }
    ++result.centres_tried;
    const int centre = first_differing_centre(radius, library_offset, kernel_offset);
    if (centre >= 0) {
      fault = "radius " + std::to_string(radius) + " centre " + std::to_string(centre);
      return false;
    }
  }
  return true;
}

void note_fault(SweepResult& result, const SweepView& view, std::int32_t position,
                std::string what) {
  if (result.faults.size() < kListedFaults) result.faults.push_back({view, position, std::move(what)});
}

}  // namespace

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
      const double lon = map_stream[position], lat = map_stream[position + 1];
      const ViewPoint library = rotate_map_point(library_map_point_trig(lon, lat));
      const ViewPoint kernel = rotate_map_point(map_point_trig(lon, lat));
      if (!same_bits(library.point_depth, kernel.point_depth)) {
        ++result.differing_values;
        if ((library.point_depth >= 0) != (kernel.point_depth >= 0)) {
          note_fault(result, view, position, "depth sign");
        }
      }
      std::string fault;
      if (!offsets_round_alike(library.big_x, kernel.big_x, result, fault)) {
        note_fault(result, view, position, "x at " + fault);
      }
      if (!offsets_round_alike(library.big_y, kernel.big_y, result, fault)) {
        note_fault(result, view, position, "y at " + fault);
      }
    }
  }
  return result;
}

}  // namespace selvarin::tools
