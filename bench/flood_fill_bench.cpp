// Speed of the picture surface's flood fill, against a plain memory fill of
// the same pixels, and of the polygon fill on a dark-side-sized polygon.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/picture_surface.h"

namespace {

using selvarin::PictureSurface;
using selvarin::PolygonPoint;
using selvarin::Rgb;
using selvarin::rgb;

constexpr int kSide = 2000;  // pixels
constexpr double kPixels = static_cast<double>(kSide) * kSide;
constexpr Rgb kGrey = rgb(210, 210, 210);

// Reports the time per pixel filled (the counter is inverted: s / pixel).
void count_pixels(benchmark::State& state, double pixels) {
  state.counters["per_pixel"] = benchmark::Counter(
      pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The renderer's case: the fill colour is the border colour. The surface is
// cleared outside the timing before each fill of all of it from the centre.
void BM_FloodFillWhole_FillIsBorder(benchmark::State& state) {
  PictureSurface surface(kSide, kSide);
  surface.set_fill_color(kGrey);
  for (auto _ : state) {
    state.PauseTiming();
    surface.Cls();
    state.ResumeTiming();
    surface.FloodFill(kSide / 2, kSide / 2, kGrey);
    benchmark::DoNotOptimize(surface.pixels().data());
  }
  count_pixels(state, kPixels);
}
BENCHMARK(BM_FloodFillWhole_FillIsBorder)->Unit(benchmark::kMillisecond);

// A fill colour other than the border colour: two alternating fill colours,
// so every iteration fills all of the surface again.
void BM_FloodFillWhole_FillIsNotBorder(benchmark::State& state) {
  PictureSurface surface(kSide, kSide);
  bool white = true;
  for (auto _ : state) {
    surface.set_fill_color(white ? rgb(255, 255, 255) : rgb(0, 0, 255));
    white = !white;
    surface.FloodFill(kSide / 2, kSide / 2, kGrey);
    benchmark::DoNotOptimize(surface.pixels().data());
  }
  count_pixels(state, kPixels);
}
BENCHMARK(BM_FloodFillWhole_FillIsNotBorder)->Unit(benchmark::kMillisecond);

// The floor: std::fill of a buffer of the same size.
void BM_FloodFillWhole_PlainMemoryFill(benchmark::State& state) {
  std::vector<Rgb> pixels(static_cast<std::size_t>(kPixels));
  Rgb value = 0;
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), value);
    value ^= kGrey;
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state, kPixels);
}
BENCHMARK(BM_FloodFillWhole_PlainMemoryFill)->Unit(benchmark::kMillisecond);

// The dark side of a disc of radius R at illuminated fraction 0.3: the
// terminator half ellipse and the limb half circle of radius R + 1,
// 4 (R + 1) + 2 points, filled and outlined in mask mode.
void BM_PolygonDarkSide(benchmark::State& state) {
  const int radius = static_cast<int>(state.range(0));
  const int m = radius + 1;
  const int centre = m + 2;
  constexpr double kIllumFraction = 0.3;
  std::vector<PolygonPoint> points;
  auto add = [&](double u, int t) {
    points.push_back({centre + static_cast<int>(std::floor(u + 0.5)), centre + t});
  };
  for (int t = -m; t <= m; ++t) add(-std::sqrt(double(m) * m - double(t) * t) * (1 - 2 * kIllumFraction), t);
  for (int t = m; t >= -m; --t) add(std::sqrt(double(m) * m - double(t) * t), t);
  PictureSurface surface(2 * centre + 1, 2 * centre + 1);
  surface.set_draw_mode(selvarin::DrawMode::mask_pen);
  surface.set_fore_color(rgb(72, 72, 72));
  surface.set_fill_color(rgb(72, 72, 72));
  for (auto _ : state) {
    surface.Polygon(points.data(), static_cast<int>(points.size()));
    benchmark::DoNotOptimize(surface.pixels().data());
  }
  // About the area of the polygon: the half disc plus the half ellipse.
  count_pixels(state, 3.14159 / 2 * m * m * (1 + (1 - 2 * kIllumFraction)));
}
BENCHMARK(BM_PolygonDarkSide)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
