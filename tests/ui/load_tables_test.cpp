#include "ui/load_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ephemeris/libration_tables.h"
#include "mapdata/map_stream.h"
#include "render/render_test_support.h"

namespace selvarin {
namespace {

// Every position of the map stream, 1 to 27084, is written by one of the
// fourteen map loaders; a NaN (never a stored value) left anywhere would show
// a loader that did not run. The stream is left empty again afterwards, as
// the other tests of this program expect it.
TEST(LoadTables, WritesEveryPositionOfTheMapStream) {
  testing::MapStreamGuard guard;
  map_stream.fill(std::numeric_limits<double>::quiet_NaN());
  load_tables();
  int unwritten = 0;
  for (int p = 1; p <= kMapStreamLength; ++p) unwritten += std::isnan(map_stream[p]);
  EXPECT_EQ(unwritten, 0);
}

// The ten libration tables are filled too, to their full term counts.
TEST(LoadTables, FillsTheTenLibrationTables) {
  testing::MapStreamGuard guard;
  ecliptic_pole_x_sin_terms.clear();
  earth_dir_y_sin_terms.clear();
  frequency_terms_earth_y.clear();
  load_tables();
  const std::size_t counts[] = {
      ecliptic_pole_x_sin_terms.size(), ecliptic_pole_x_cos_terms.size(),
      ecliptic_pole_y_sin_terms.size(), ecliptic_pole_y_cos_terms.size(),
      earth_dir_y_sin_terms.size(),     earth_dir_y_cos_terms.size(),
      earth_dir_z_sin_terms.size(),     earth_dir_z_cos_terms.size(),
      frequency_terms_pole_xy_earth_z.size(), frequency_terms_earth_y.size()};
  const std::size_t expected[] = {39, 13, 13, 34, 235, 55, 205, 26, 39, 66};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(counts[i], expected[i]) << "table " << i + 1;
  // Term 91 of earth_dir_y_sin_terms: 22544.791 sin M'.
  EXPECT_EQ(earth_dir_y_sin_terms[90].coefficient, 22544.791);
  EXPECT_EQ(earth_dir_y_sin_terms[90].mult_m_prime, 1);
}

}  // namespace
}  // namespace selvarin
