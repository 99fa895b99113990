// One whole draw_moon_picture, as the picture command runs it after clearing
// the picture, at the default drawable size 329 x 329 and at 2000 x 2000:
// with the built-in map as loaded, and with a synthetic stream of the built-in
// map's record mix (855 outlines of 8,856 pairs, 169 limb polylines of 1,490
// pairs, 25 limb dots, 413 dots, 407 libration-zone polylines of 783 pairs and
// 53 fill seeds, tiling the 27,084 positions) to show the cost per record.
// The synthetic shapes are circles and arcs, a workload and not a map.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "ephemeris/angles.h"
#include "mapdata/map_stream.h"
#include "render/disc_layers.h"
#include "render/draw_moon_picture.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "render/view_rotation.h"
#include "render/walk_map_stream.h"

namespace {

using namespace selvarin;

// The picture drawn on, south up, with the progress ignored.
class BenchTarget : public RenderProgress {
 public:
  BenchTarget(int width, int height) : picture_(width, height) {}
  void set_progress_value(double) override {}
  PictureSurface& picture() { return picture_; }

 private:
  PictureSurface picture_;
};

// Writes records one after another from position 1.
class StreamWriter {
 public:
  void header(int code, int count) {
    put(code);
    put(count);
  }
  void pair(double lon, double lat) {
    put(lon);
    put(lat);
  }
  // A record of n points on a small circle of the given angular radius
  // around (lon, lat): degrees.
  void ring(int code, int n, double lon, double lat, double radius) {
    header(code, n);
    for (int i = 0; i < n; ++i) {
      const double a = deg_to_rad(360.0 * i / n);
      pair(lon + radius * std::cos(a) / std::cos(deg_to_rad(lat)), lat + radius * std::sin(a));
    }
  }
  // A polyline of n points 2 degrees apart along the small circle at an
  // angular distance of ring_radius from the point (0, 0), from the
  // direction start (degrees around that point).
  void limb_arc(int n, double start, double ring_radius) {
    header(11, n);
    const double s = std::sin(deg_to_rad(ring_radius)), c = std::cos(deg_to_rad(ring_radius));
    for (int k = 0; k < n; ++k) {
      const double a = deg_to_rad(start + 2.0 * k);
      pair(rad_to_deg(std::atan2(s * std::cos(a), c)), rad_to_deg(std::asin(s * std::sin(a))));
    }
  }
  std::int32_t next() const { return next_; }

 private:
  void put(double v) { map_stream[next_++] = v; }
  std::int32_t next_ = 1;
};

// A deterministic spread of places over the near side, degrees.
double spread(int i, int salt, double range) {
  const std::uint32_t h = (static_cast<std::uint32_t>(i) * 2654435761u) ^ (salt * 40503u);
  return (static_cast<double>(h % 10007) / 10006.0 * 2 - 1) * range;
}

void load_synthetic_stream() {
  map_stream.fill(0.0);
  StreamWriter w;
  w.ring(99, 50, -60, 17, 8);     // a mare border
  w.ring(99, 1376, 10, 15, 30);   // the large connected border
  for (int i = 0; i < 853; ++i) {  // 606 outlines of 9 pairs, 247 of 8
    w.ring(99, i < 606 ? 9 : 8, spread(i, 1, 55), spread(i, 2, 55), 1 + (i % 5));
  }
  for (int i = 0; i < 169; ++i) {  // limb-zone arcs: 138 of 9 pairs, 31 of 8
    w.limb_arc(i < 138 ? 9 : 8, 360.0 * i / 169, 75);
  }
  for (int i = 0; i < 25; ++i) {
    w.header(55, 1);
    w.pair(spread(i, 3, 80), spread(i, 4, 20));
  }
  for (int i = 0; i < 413; ++i) {
    w.header(88, 1);
    w.pair(spread(i, 5, 60), spread(i, 6, 60));
  }
  for (int i = 0; i < 407; ++i) {  // libration zones: 376 of 2 pairs, 31 of 1
    const int n = i < 376 ? 2 : 1;
    w.header(11, n);
    for (int k = 0; k < n; ++k) w.pair(80 + spread(i, 7, 15) + k, spread(i, 8, 80));
  }
  w.header(33, 1);  // inside the mare border
  w.pair(-60, 17);
  w.header(33, 1);  // inside the large border
  w.pair(10, 15);
  for (int i = 0; i < 51; ++i) {
    w.header(33, 1);
    w.pair(spread(i, 1, 55), spread(i, 2, 55));  // the centre of an outline
  }
  if (w.next() != kMapStreamLength + 1) std::abort();
}

MoonPictureGeometry geometry_for(int size) {
  MoonPictureGeometry g;
  g.lib_lon = 4.2;
  g.lib_lat = -3.1;
  g.axis_pa = 17;
  g.illum_fraction = 0.6;
  g.bright_limb_pa = 250;
  g.centre_x = static_cast<std::int16_t>(std::nearbyint(size / 2.0));
  g.centre_y = g.centre_x;
  g.disc_radius = static_cast<std::int16_t>(std::nearbyint(size / 2.0 - 50));
  g.star_pa = 75;
  return g;
}

void run_picture(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  BenchTarget target(size, size);
  for (auto _ : state) {
    MoonPictureGeometry g = geometry_for(size);
    target.picture().Cls();
    draw_moon_picture(g, PictureOrientation::south_up, target.picture(), target);
    benchmark::DoNotOptimize(target.picture().pixels().data());
  }
}

void BM_DrawMoonPicture_LoadedMap(benchmark::State& state) {
  load_map_stream();
  run_picture(state);
}
BENCHMARK(BM_DrawMoonPicture_LoadedMap)->Arg(329)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_DrawMoonPicture_SyntheticMap(benchmark::State& state) {
  load_synthetic_stream();
  run_picture(state);
  load_map_stream();
}
BENCHMARK(BM_DrawMoonPicture_SyntheticMap)->Arg(329)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The white disc, the grey rim and the walk over the synthetic stream, per
// record (1,922): the part of the picture that the map costs.
void run_walk(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  BenchTarget target(size, size);
  const MoonPictureGeometry g = geometry_for(size);
  build_view_rotation(g.lib_lon, g.lib_lat, g.axis_pa);
  for (auto _ : state) {
    target.picture().Cls();
    draw_white_disc(g.centre_x, g.centre_y, g.disc_radius, target.picture());
    draw_rim_circle(g.centre_x, g.centre_y, g.disc_radius, rgb(210, 210, 210), target.picture());
    walk_map_stream(g.centre_x, g.centre_y, g.disc_radius, target.picture(), target);
  }
  state.SetItemsProcessed(state.iterations() * 1922);
}

void BM_WalkMapStream_SyntheticMap(benchmark::State& state) {
  load_synthetic_stream();
  run_walk(state);
  load_map_stream();
}
BENCHMARK(BM_WalkMapStream_SyntheticMap)->Arg(329)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same on the built-in map: the map's share of a picture.
void BM_WalkMapStream_BuiltInMap(benchmark::State& state) {
  load_map_stream();
  run_walk(state);
}
BENCHMARK(BM_WalkMapStream_BuiltInMap)->Arg(329)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The fourteen map loaders, as start-up runs them.
void BM_LoadMapStream(benchmark::State& state) {
  for (auto _ : state) {
    load_map_stream();
    benchmark::DoNotOptimize(map_stream.data());
  }
}
BENCHMARK(BM_LoadMapStream)->Unit(benchmark::kMicrosecond);

}  // namespace
