// Lines as the map walk draws them: a chain of 10,000 lines on a 329 x 329
// picture, each from the end of the last, in directions at random. With
// steps of at most 3 pixels along each axis (the map's lines at this size:
// 94 per cent of them one or two pixels long) every line comes from the
// table of short lines; with steps of up to 8 pixels most come from the
// table of middle lines (up to 10 pixels along each axis), the rest from
// that of short lines; with steps of up to 24 pixels most are drawn in runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/picture_surface.h"

namespace {

using namespace selvarin;

struct LineEnd {
  int x, y;
};

// The ends of the chain, steps of at most reach pixels along each axis,
// kept within the picture.
std::vector<LineEnd> line_chain(int reach, int size) {
  std::mt19937 random(20270101);
  std::uniform_int_distribution<int> step(-reach, reach);
  std::vector<LineEnd> ends;
  LineEnd at{size / 2, size / 2};
  for (int i = 0; i < 10000; ++i) {
    at.x += step(random);
    at.y += step(random);
    if (at.x < 0 || at.x >= size) at.x = size / 2;
    if (at.y < 0 || at.y >= size) at.y = size / 2;
    ends.push_back(at);
  }
  return ends;
}

void BM_Line_RandomChain(benchmark::State& state) {
  constexpr int kSize = 329;
  const std::vector<LineEnd> ends = line_chain(static_cast<int>(state.range(0)), kSize);
  PictureSurface picture(kSize, kSize);
  for (auto _ : state) {
    picture.PSet(ends.front().x, ends.front().y, rgb(210, 210, 210));
    for (const LineEnd& e : ends) picture.LineTo(e.x, e.y, rgb(210, 210, 210));
    benchmark::DoNotOptimize(picture.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ends.size()));
}
BENCHMARK(BM_Line_RandomChain)->Arg(3)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
