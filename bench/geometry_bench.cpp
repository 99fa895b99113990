// The whole computation of one picture request, without drawing: stages 1 to
// 7 from the checked field values to moon_picture_geometry.

#include <benchmark/benchmark.h>

#include "ephemeris/calendar.h"
#include "ephemeris/libration_tables.h"
#include "ephemeris/observing_geometry.h"

namespace {

using namespace selvarin;

void BM_ComputeMoonPictureGeometry(benchmark::State& state) {
  load_libration_tables();
  // 2000 January 21 at 4:44 UT, during a total lunar eclipse, so the shadow
  // stage runs too; 5 30' W, 52 N, 10 m.
  const PictureFieldValues fields{2000, 1, 21, 4, 44, 5, 30, 52, 0, 10, 90};
  const double ut_julian_day =
      julian_day(fields.year, fields.month, fields.day, fields.hour, fields.minute);
  for (auto _ : state) {
    MoonPictureGeometry geometry;
    RequestTimeScales time_scales;
    compute_moon_picture_geometry(fields, ut_julian_day, false, false, geometry, time_scales);
    benchmark::DoNotOptimize(geometry);
    benchmark::DoNotOptimize(time_scales);
  }
}
BENCHMARK(BM_ComputeMoonPictureGeometry);

}  // namespace
