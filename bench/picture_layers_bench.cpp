// The layers of the 2000 x 2000 picture that go over many pixels, each on
// its own, with the geometry of BM_DrawMoonPicture_LoadedMap (disc of
// radius 950 at (1000, 1000), illuminated fraction 0.6, bright limb at 250
// degrees):
// - the grey flood fills of the built-in map, from the picture as the map's
//   lines leave it (31 of the 53 seeds find white, about 1.04 million pixels);
// - the dark side's polygon points, and the whole dark side on the lit disc;
// - the umbra of a total eclipse, larger than the picture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "mapdata/map_stream.h"
#include "render/dark_side.h"
#include "render/disc_layers.h"
#include "render/map_record_handlers.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "render/umbra.h"
#include "render/view_rotation.h"
#include "render/walk_map_stream.h"

namespace {

using namespace selvarin;

constexpr int kSide = 2000;  // pixels
constexpr std::int16_t kCentre = 1000;
constexpr std::int16_t kRadius = 950;

class IgnoredProgress : public RenderProgress {
 public:
  void set_progress_value(double) override {}
};

struct SeedPixel {
  std::int16_t x, y;
};

// The picture as the walk leaves it just before its first fill seed (every
// seed comes after every line and dot in the built-in stream), and the
// seeds' pixels in walk order.
struct BeforeFills {
  PictureSurface picture{kSide, kSide};
  std::vector<SeedPixel> seeds;
};

BeforeFills picture_before_fills() {
  load_map_stream();
  build_view_rotation(4.2, -3.1, 17);
  BeforeFills b;
  const auto loaded = map_stream;
  constexpr auto kSeed = static_cast<std::int16_t>(MapRecordKind::fill_seed);
  for (std::int32_t at = 1; at < kMapStreamLength;) {
    const auto code = static_cast<std::int16_t>(map_stream[at]);
    const auto count = static_cast<std::int32_t>(map_stream[at + 1]);
    const bool many = code == static_cast<std::int16_t>(MapRecordKind::closed_outline) ||
                      code == static_cast<std::int16_t>(MapRecordKind::clipped_polyline);
    if (code == kSeed) {
      double depth = 0;
      std::int16_t x = 0, y = 0;
      project_map_point(map_stream[at + 2], map_stream[at + 3], kCentre, kCentre, kRadius, x, y,
                        depth);
      b.seeds.push_back({x, y});
      map_stream[at] = 0;  // a header of no kind: the walk skips its pair
    }
    at += 2 + 2 * (many ? count : 1);
  }
  draw_white_disc(kCentre, kCentre, kRadius, b.picture);
  draw_rim_circle(kCentre, kCentre, kRadius, kMapGrey, b.picture);
  IgnoredProgress progress;
  walk_map_stream(kCentre, kCentre, kRadius, b.picture, progress);
  map_stream = loaded;
  return b;
}

// The fills as draw_fill_seed makes them; the picture is put back to its
// state before the fills outside the timing.
void BM_MapFills_BuiltInMap(benchmark::State& state) {
  const BeforeFills before = picture_before_fills();
  PictureSurface picture = before.picture;
  for (auto _ : state) {
    state.PauseTiming();
    picture = before.picture;
    state.ResumeTiming();
    for (const SeedPixel& s : before.seeds) {
      if (picture.Point(s.x, s.y) == kDiscWhite) flood_fill_grey(picture, s.x, s.y);
    }
    benchmark::DoNotOptimize(picture.pixels().data());
  }
}
BENCHMARK(BM_MapFills_BuiltInMap)->Unit(benchmark::kMicrosecond);

void BM_DarkSidePolygon_Points(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<PolygonPoint> p = dark_side_polygon(0.6, 250, kCentre, kCentre, kRadius);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_DarkSidePolygon_Points)->Unit(benchmark::kMicrosecond);

// The dimmed dark side on the white disc with its rims; masking again with
// the same colour does the same work every time.
void BM_DrawDarkSide_LitDisc(benchmark::State& state) {
  PictureSurface picture(kSide, kSide);
  draw_white_disc(kCentre, kCentre, kRadius, picture);
  draw_rim_circle(kCentre, kCentre, kRadius, kDiscWhite, picture);
  for (auto _ : state) {
    draw_dark_side(0.6, 250, kCentre, kCentre, kRadius, picture);
    benchmark::DoNotOptimize(picture.pixels().data());
  }
}
BENCHMARK(BM_DrawDarkSide_LitDisc)->Unit(benchmark::kMicrosecond);

// The umbra of 2000 January 21, 4:44 UT, over the dimmed disc: its spans
// reach past every edge of the picture.
void BM_DrawUmbra_TotalEclipse(benchmark::State& state) {
  PictureSurface picture(kSide, kSide);
  draw_white_disc(kCentre, kCentre, kRadius, picture);
  MoonPictureGeometry g;
  g.centre_x = kCentre;
  g.centre_y = kCentre;
  g.disc_radius = kRadius;
  g.in_shadow = true;
  g.moon_semidiameter = 16.4;  // arcminutes
  g.moon_dec = 20.1;           // degrees
  g.shadow_dec = 20.2;
  g.moon_ra = 122.1;
  g.shadow_ra = 122.0;
  g.umbra_radius = 41.3;  // arcminutes
  g.shadow_pa = 30;
  for (auto _ : state) {
    draw_umbra(g, true, picture);
    benchmark::DoNotOptimize(picture.pixels().data());
  }
}
BENCHMARK(BM_DrawUmbra_TotalEclipse)->Unit(benchmark::kMicrosecond);

}  // namespace
