// The renderer's sine and cosine kernel against the library's over the
// built-in map as loaded: a coarse grid of views at every disc radius and
// centre. tools/trig_sweep runs the full grid.

#include <gtest/gtest.h>

#include "mapdata/map_pairs.h"
#include "mapdata/map_stream.h"
#include "tools/trig_sweep/trig_sweep.h"

namespace selvarin::tools {
namespace {

TEST(MapPointTrig, KernelDrawsWhatTheLibraryDraws) {
  load_map_stream();
  // Librations at the window's extremes, zero and between; axis angles in
  // all four quadrants, north-up turns included. Whole-degree views matter:
  // there some pairs lie within 1e-16 of the limb.
  std::vector<SweepView> views;
  for (const double lon : {-10.0, -3.7, 0.0, 10.0}) {
    for (const double lat : {-10.0, 0.0, 6.2, 10.0}) {
      for (const double axis : {0.0, 90.0, 200.5, 359.3, 500.0}) {
        views.push_back({lon, lat, axis});
      }
    }
  }
  const SweepResult r = sweep_map_point_trig(views);
  EXPECT_EQ(r.pairs, static_cast<std::int64_t>(views.size() * map_pair_positions().size()));
  for (const SweepFault& f : r.faults) {
    ADD_FAILURE() << "lib_lon " << f.view.lib_lon << " lib_lat " << f.view.lib_lat
                  << " axis_pa " << f.view.axis_pa << ", pair at " << f.position << ": "
                  << f.what;
  }
  map_stream.fill(0.0);
}

// The grid of the full sweep: both ends of each range, every step between.
TEST(SweepViews, CoverTheLibrationSquareAndTheAxisRange) {
  const std::vector<SweepView> views = sweep_views(5, 0, 537, 3);
  ASSERT_EQ(views.size(), 5u * 5u * 180u);
  EXPECT_EQ(views.front().lib_lon, -10);
  EXPECT_EQ(views.front().lib_lat, -10);
  EXPECT_EQ(views.front().axis_pa, 0);
  EXPECT_EQ(views.back().lib_lon, 10);
  EXPECT_EQ(views.back().lib_lat, 10);
  EXPECT_EQ(views.back().axis_pa, 537);
}

}  // namespace
}  // namespace selvarin::tools
