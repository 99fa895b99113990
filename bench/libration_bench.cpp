// Speed of libration_and_axis: every call sums all 725 terms of the ten
// libration series tables.

#include <benchmark/benchmark.h>

#include "ephemeris/libration.h"
#include "ephemeris/libration_tables.h"

namespace {

void BM_LibrationAndAxis(benchmark::State& state) {
  selvarin::load_libration_tables();
  // 1992 April 12, 0 h TT, with the Moon and nutation of that instant; the
  // day moves a little each call so nothing is folded away.
  double jd = 2448724.5;
  for (auto _ : state) {
    double lib_lon = 0, lib_lat = 0, axis_pa = 0;
    selvarin::libration_and_axis(jd, 23.440285, 133.161388, -3.229313, 0.0046206, lib_lon,
                                 lib_lat, axis_pa);
    benchmark::DoNotOptimize(lib_lon);
    benchmark::DoNotOptimize(lib_lat);
    benchmark::DoNotOptimize(axis_pa);
    jd += 1e-3;
  }
}
BENCHMARK(BM_LibrationAndAxis);

}  // namespace
