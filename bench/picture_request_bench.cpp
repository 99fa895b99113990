// One whole picture request on the built-in map, as "Show picture" runs it
// after its input checks: the geometry of the request (every ephemeris stage,
// the Earth's shadow included), the disc of the drawable, the cleared
// picture and draw_moon_picture with the map, its fills, the dark side, the
// umbra and the star marker. And the 24 loaders of the built-in tables, as
// start-up runs them before the window is shown.

#include <benchmark/benchmark.h>

#include "ephemeris/calendar.h"
#include "ephemeris/libration_tables.h"
#include "ephemeris/observing_geometry.h"
#include "render/draw_moon_picture.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "ui/load_tables.h"
#include "ui/picture_command.h"

namespace {

using namespace selvarin;

class IgnoredProgress : public RenderProgress {
 public:
  void set_progress_value(double) override {}
};

// 2000 January 21 at 4:44 UT, during a total lunar eclipse, so the umbra is
// drawn (illuminated fraction 0.99999: the night side a thin black sliver);
// 5 30' W, 52 N, 10 m; the star at position angle 90.
void BM_PictureRequest_BuiltInMap(benchmark::State& state) {
  load_tables();
  const int side = static_cast<int>(state.range(0));
  PictureSurface picture(side, side);
  IgnoredProgress progress;
  const PictureFieldValues fields{2000, 1, 21, 4, 44, 5, 30, 52, 0, 10, 90};
  const double ut_julian_day =
      julian_day(fields.year, fields.month, fields.day, fields.hour, fields.minute);
  for (auto _ : state) {
    MoonPictureGeometry geometry;
    set_up_picture(picture, geometry);
    RequestTimeScales time_scales;
    compute_moon_picture_geometry(fields, ut_julian_day, false, false, geometry, time_scales);
    geometry.star_pa = fields.pos_angle;
    draw_moon_picture(geometry, PictureOrientation::south_up, picture, progress);
    benchmark::DoNotOptimize(picture.pixels().data());
  }
}
BENCHMARK(BM_PictureRequest_BuiltInMap)->Arg(329)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The ten libration series loaders and the fourteen map loaders.
void BM_LoadTables_BuiltInTables(benchmark::State& state) {
  for (auto _ : state) {
    load_tables();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadTables_BuiltInTables)->Unit(benchmark::kMicrosecond);

}  // namespace
