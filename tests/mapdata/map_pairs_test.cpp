#include "mapdata/map_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "mapdata/map_stream.h"

namespace selvarin {
namespace {

// Writes values from position first on into a cleared stream.
void write_stream(std::initializer_list<double> values, std::int32_t first = 1) {
  map_stream.fill(0.0);
  std::int32_t position = first;
  for (const double v : values) map_stream[position++] = v;
}

// One record of each kind and a header of no kind, as the walk meets them:
// the one-pair kinds read one pair whatever their count.
TEST(MapPairPositions, ListsThePairsTheWalkReads) {
  write_stream({99, 2, 1, 1, 2, 2,   // closed_outline of two pairs: 3, 5
                0, 0,                // no kind: two positions, no pair
                11, 1, 3, 3,         // clipped_polyline of one pair: 11
                33, 7, 4, 4,         // fill_seed: one pair, count ignored: 15
                55, 1, 5, 5,         // clipped_dot: 19
                88, 1, 6, 6,         // plain_dot: 23
                11, 0,               // no pairs
                99, -3});            // no pairs
  EXPECT_EQ(map_pair_positions(), (std::vector<std::int32_t>{3, 5, 11, 15, 19, 23}));
  map_stream.fill(0.0);
}

// A record whose pairs run past the last position is listed up to its last
// whole pair there, as the walk draws it.
TEST(MapPairPositions, StopsAtTheEndOfTheStream) {
  constexpr std::int32_t kHeader = kMapStreamLength - 5;
  write_stream({99, 1000, 1, 1, 2, 2}, kHeader);
  const std::vector<std::int32_t> positions = map_pair_positions();
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0], kHeader + 2);
  EXPECT_EQ(positions[1], kHeader + 4);
  map_stream.fill(0.0);
}

}  // namespace
}  // namespace selvarin
