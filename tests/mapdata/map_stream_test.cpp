#include "mapdata/map_stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mapdata/map_stream_digests.h"

namespace selvarin {
namespace {

// The loaders' blocks: fourteen fixed chunks of positions, 2000 each and 1084
// for the last, that tile 1 to 27084. Every position starts as NaN, which no
// loader writes, so a loader's writes show whatever its data are.
TEST(LoadMapStream, WritesEveryPositionOnce) {
  map_stream.fill(std::nan(""));
  load_map_stream();
  EXPECT_TRUE(std::isnan(map_stream[0])) << "position 0 is not used";
  // The assertion stops at the first gap, which avoids thousands of messages when a whole block is
  // missing.
  for (std::int32_t position = 1; position <= kMapStreamLength; ++position) {
    ASSERT_FALSE(std::isnan(map_stream[position])) << "position " << position;
  }
  map_stream.fill(0.0);
}

TEST(LoadMapStream, EachLoaderWritesOnlyItsBlock) {
  struct Case {
    const char* name;
    void (*loader)();
    std::int32_t first, last;
  };
  const Case cases[] = {
      {"fill_map_stream_01", fill_map_stream_01, 1, 2000},
      {"fill_map_stream_02", fill_map_stream_02, 2001, 4000},
      {"fill_map_stream_03", fill_map_stream_03, 4001, 6000},
      {"fill_map_stream_04", fill_map_stream_04, 6001, 8000},
      {"fill_map_stream_05", fill_map_stream_05, 8001, 10000},
      {"fill_map_stream_06", fill_map_stream_06, 10001, 12000},
      {"fill_map_stream_07", fill_map_stream_07, 12001, 14000},
      {"fill_map_stream_08", fill_map_stream_08, 14001, 16000},
      {"fill_map_stream_09", fill_map_stream_09, 16001, 18000},
      {"fill_map_stream_10", fill_map_stream_10, 18001, 20000},
      {"fill_map_stream_11", fill_map_stream_11, 20001, 22000},
      {"fill_map_stream_12", fill_map_stream_12, 22001, 24000},
      {"fill_map_stream_13", fill_map_stream_13, 24001, 26000},
      {"fill_map_stream_14", fill_map_stream_14, 26001, 27084},
  };
  for (const Case& c : cases) {
    // Filled anew for each loader; otherwise the writes of the one before would look like writes
    // outside this block.
    map_stream.fill(std::nan(""));
    c.loader();
    for (std::int32_t position = 0; position <= kMapStreamLength; ++position) {
      const bool inside = position >= c.first && position <= c.last;
      // Tests both directions at once: a position inside the block must have been written, and one
      // outside it, position 0 included, must still be NaN.
      ASSERT_EQ(std::isnan(map_stream[position]), !inside) << c.name << " at " << position;
    }
  }
  map_stream.fill(0.0);
}

// FNV-1a (64 bits) of one loader block of map_stream as it stands: each
// position's double, least significant byte first, in position order, as
// the map generator computes it for map_stream_digests.h.
std::uint64_t block_digest(int block) {
  constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325;
  constexpr std::uint64_t kPrime = 0x100000001B3;
  std::uint64_t h = kOffsetBasis;
  for (std::int32_t position = map_block_first(block); position <= map_block_last(block);
       ++position) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(map_stream[position]);
    for (int byte = 0; byte < 8; ++byte) h = (h ^ ((bits >> (8 * byte)) & 0xFF)) * kPrime;
  }
  return h;
}

// The layout leaves most of the map's values free; the generator's output is
// their oracle. The loaders must fill the stream the generator wrote: a
// loader edited by hand differs from the digests written beside it.
TEST(LoadMapStream, FillsEachBlockAsTheGeneratorWroteIt) {
  load_map_stream();
  for (int block = 1; block <= kMapLoaderCount; ++block) {
    EXPECT_EQ(block_digest(block), kMapBlockDigests[block - 1])
        << "positions " << map_block_first(block) << " to " << map_block_last(block)
        << " differ from the generator's output; rerun tools/map_generator/generate.py "
           "instead of editing the loader";
  }
  map_stream.fill(0.0);
}

TEST(WriteMapPositions, WritesOneValueAPositionAndStaysInTheTable) {
  map_stream.fill(7.0);
  const std::vector<double> values{99, 2, 1.5, -2.5, 3.25, 4.75};
  write_map_positions(101, values);
  // The first value lands on the given position itself, so six values cover 101 to 106 and the
  // neighbours 100 and 107 keep the marker.
  for (std::int32_t p = 101; p <= 106; ++p) EXPECT_EQ(map_stream[p], values[p - 101]);
  EXPECT_EQ(map_stream[100], 7.0);
  EXPECT_EQ(map_stream[107], 7.0);

  // Values that would reach beyond position 27084 stop there.
  write_map_positions(27083, values);
  EXPECT_EQ(map_stream[27083], 99);
  EXPECT_EQ(map_stream[27084], 2);
  // The four values left over must not wrap round to the start of the table.
  EXPECT_EQ(map_stream[0], 7.0);

  // Values that would stand before position 1 are left out; the others keep
  // their positions.
  map_stream.fill(7.0);
  // 99 and 2 would fall on -1 and 0 and are dropped. The value with index 2 lands on position 1
  // and the last, index 5, on position 4, hence the p + 1 below.
  write_map_positions(-1, values);
  EXPECT_EQ(map_stream[0], 7.0);
  for (std::int32_t p = 1; p <= 4; ++p) EXPECT_EQ(map_stream[p], values[p + 1]);
  EXPECT_EQ(map_stream[5], 7.0);
  write_map_positions(-10, values);  // wholly before position 1: writes nothing
  // Positions 1 to 4 must still show the previous write, as the table was not refilled in between.
  for (std::int32_t p = 0; p <= 5; ++p) {
    EXPECT_EQ(map_stream[p], p == 0 || p == 5 ? 7.0 : values[p + 1]) << p;
  }
  map_stream.fill(0.0);
}

TEST(WritePendingPositions, ZerosExactlyTheNamedPositionsWithinTheTable) {
  map_stream.fill(7.0);
  // Both ends are included, which the markers on either side confirm.
  write_pending_positions(19423, 20000);
  EXPECT_EQ(map_stream[19422], 7.0);
  for (std::int32_t p = 19423; p <= 20000; ++p) ASSERT_EQ(map_stream[p], 0.0) << p;
  EXPECT_EQ(map_stream[20001], 7.0);
  // Only 1 and 2 of this range lie in the table, and of the next only 27080 to 27084.
  write_pending_positions(-5, 2);
  write_pending_positions(27080, 27200);
  EXPECT_EQ(map_stream[0], 7.0);
  EXPECT_EQ(map_stream[1], 0.0);
  EXPECT_EQ(map_stream[3], 7.0);
  EXPECT_EQ(map_stream[27084], 0.0);
  map_stream.fill(0.0);
}

TEST(MapBlocks, TileTheStreamInChunksOfTwoThousand) {
  EXPECT_EQ(map_block_first(1), 1);
  EXPECT_EQ(map_block_last(1), 2000);
  EXPECT_EQ(map_block_first(5), 8001);
  EXPECT_EQ(map_block_last(13), 26000);
  EXPECT_EQ(map_block_first(14), 26001);
  EXPECT_EQ(map_block_last(14), 27084);
  // Each block starts right after the one before, so there is neither gap nor overlap; the last
  // ends at 27084, short of a full 2000.
  for (int b = 2; b <= kMapLoaderCount; ++b) EXPECT_EQ(map_block_first(b), map_block_last(b - 1) + 1);
}

}  // namespace
}  // namespace selvarin
