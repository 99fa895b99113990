#include "ui/load_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mapdata/map_stream.h"

namespace selvarin {
namespace {

// Every position of the map stream, 1 to 27084, is written by one of the
// fourteen map loaders; a NaN (never a stored value) left anywhere would show
// a loader that did not run.
TEST(LoadTables, WritesEveryPositionOfTheMapStream) {
  map_stream.fill(std::numeric_limits<double>::quiet_NaN());
  load_tables();
  int unwritten = 0;
  for (int p = 1; p <= kMapStreamLength; ++p) unwritten += std::isnan(map_stream[p]);
  EXPECT_EQ(unwritten, 0);
}

}  // namespace
}  // namespace selvarin
