// The two floors the picture's speed is measured against, timed in the same
// run so that the ratios carry to another machine:
// - the sines and cosines of the map's angles: one library sine and cosine of
//   the longitude and of the latitude of every pair the walk reads (11,620
//   with the built-in map), the least any projection of every pair costs;
// - a memset of a 2000 x 2000 picture's pixels (16 MB), the least one pass
//   over a large picture costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ephemeris/angles.h"
#include "mapdata/map_pairs.h"
#include "mapdata/map_stream.h"
#include "render/map_point_trig.h"
#include "render/picture_surface.h"
#include "render/view_rotation.h"

namespace {

using namespace selvarin;

// The angles of every pair, longitude then latitude, degrees.
std::vector<double> map_pair_angles() {
  load_map_stream();
  std::vector<double> angles;
  for (const std::int32_t position : map_pair_positions()) {
    angles.push_back(map_stream[position]);
    angles.push_back(map_stream[position + 1]);
  }
  return angles;
}

void BM_Floor_MapPairSines(benchmark::State& state) {
  const std::vector<double> angles = map_pair_angles();
  for (auto _ : state) {
    double sum = 0;
    for (const double a : angles) {
      const double r = deg_to_rad(a);
      sum += std::sin(r) + std::cos(r);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(angles.size() / 2));
}
BENCHMARK(BM_Floor_MapPairSines)->Unit(benchmark::kMicrosecond);

// Beside the floor: the renderer's own kernel on the same angles, and the
// whole projection of every pair (kernel, rotation and rounding) without
// the walk and the drawing.
void BM_MapPointTrig_Kernel(benchmark::State& state) {
  const std::vector<double> angles = map_pair_angles();
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < angles.size(); i += 2) {
      const MapPointTrig t = map_point_trig(angles[i], angles[i + 1]);
      sum += t.sin_lon + t.cos_lon + t.sin_lat + t.cos_lat;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(angles.size() / 2));
}
BENCHMARK(BM_MapPointTrig_Kernel)->Unit(benchmark::kMicrosecond);

void BM_ProjectMapPoint_EveryPair(benchmark::State& state) {
  const std::vector<double> angles = map_pair_angles();
  build_view_rotation(4.2, -3.1, 17);
  for (auto _ : state) {
    int sum = 0;
    for (std::size_t i = 0; i < angles.size(); i += 2) {
      std::int16_t x = 0, y = 0;
      double depth = 0;
      project_map_point(angles[i], angles[i + 1], 165, 165, 115, x, y, depth);
      sum += x + y + (depth >= 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(angles.size() / 2));
}
BENCHMARK(BM_ProjectMapPoint_EveryPair)->Unit(benchmark::kMicrosecond);

void BM_Floor_MemsetPicture(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<Rgb> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  int value = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), value, pixels.size() * sizeof(Rgb));
    value ^= 0x5A;
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor_MemsetPicture)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
