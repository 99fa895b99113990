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
#include "render/picture_surface.h"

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
