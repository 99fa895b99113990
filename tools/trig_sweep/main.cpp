// selvarin_trig_sweep [LIBRATION_STEP AXIS_STEP [AXIS_FIRST AXIS_LAST]]
//
// The full sweep of the renderer's sine and cosine kernel against the
// library's over the built-in map (tools/trig_sweep/trig_sweep.h): lib_lon
// and lib_lat from -10 to 10 degrees every LIBRATION_STEP (default 1),
// axis_pa from AXIS_FIRST to AXIS_LAST (default 0 to 537, the north-up
// turn included) every AXIS_STEP (default 3), disc radii 1 to 4000 and
// centres 0 to 4100 pixels. Prints the counts, the largest differences
// against project_map_point's margins and every fault found; exit status 1
// when there is one. Split the axis range over several runs
// to use several cores.

#include <cstdio>
#include <string>

#include "mapdata/map_stream.h"
#include "render/view_rotation.h"
#include "tools/common/argument_text.h"
#include "tools/trig_sweep/trig_sweep.h"

namespace {

bool read_step(const char* text, double& value) {
  if (!selvarin::tools::is_decimal_argument(text)) return false;
  value = std::stod(text);
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: selvarin_trig_sweep [LIBRATION_STEP AXIS_STEP [AXIS_FIRST AXIS_LAST]]\n"
               "  steps in degrees above 0.01; axis angles 0 to 720\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvarin::tools;
  double libration_step = 1, axis_step = 3, axis_first = 0, axis_last = 537;
  if (argc != 1 && argc != 3 && argc != 5) return usage();
  if (argc >= 3 && (!read_step(argv[1], libration_step) || !read_step(argv[2], axis_step))) {
    return usage();
  }
  if (argc == 5 && (!read_step(argv[3], axis_first) || !read_step(argv[4], axis_last))) {
    return usage();
  }
  if (!(libration_step >= 0.01 && axis_step >= 0.01 && axis_first >= 0 &&
        axis_last <= 720 && axis_first <= axis_last)) {
    return usage();
  }
  selvarin::load_map_stream();
  const SweepResult r =
      sweep_map_point_trig(sweep_views(libration_step, axis_first, axis_last, axis_step));
  std::printf("%lld views, %lld projected pairs, %lld values not bit-equal, "
              "%lld radii tried at every centre, %zu faults\n",
              static_cast<long long>(r.views), static_cast<long long>(r.pairs),
              static_cast<long long>(r.differing_values),
              static_cast<long long>(r.centres_tried), r.faults.size());
  std::printf("largest difference: X or Y %.3g (a pixel moves by %.3g at most, margin %.3g), "
              "depth %.3g (margin %.3g)\n",
              r.largest_offset_difference, largest_pixel_move(r.largest_offset_difference),
              selvarin::kPixelEdge, r.largest_depth_difference, selvarin::kDepthEdge);
  for (const SweepFault& f : r.faults) {
    std::printf("fault: lib_lon %.17g lib_lat %.17g axis_pa %.17g, pair at %d: %s\n",
                f.view.lib_lon, f.view.lib_lat, f.view.axis_pa, f.position, f.what.c_str());
  }
  return r.faults.empty() ? 0 : 1;
}
