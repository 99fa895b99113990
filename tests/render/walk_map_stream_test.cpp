#include "render/walk_map_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/map_record_handlers.h"
#include "render_test_support.h"

namespace selvarin {
namespace {

using testing::PixelSet;

constexpr int kCentre = 16;
constexpr int kRadius = 10;
constexpr int kSize = 33;

// The grey pixels that walking the loaded stream draws on a black picture at
// zero libration, and the progress values it sets.
struct WalkResult {
  PixelSet grey;
  std::vector<double> progress;
};
WalkResult walk() {
  build_view_rotation(0, 0, 0);
  testing::RenderTarget target = testing::render_target();
  PictureSurface picture(kSize, kSize);
  walk_map_stream(kCentre, kCentre, kRadius, picture, target);
  return {testing::offsets_from(testing::pixels_of_colour(picture, kMapGrey), kCentre, kCentre),
          target.progress_values};
}

// Source: the progress rule, an update at each record start more than 1000
// positions past the last one (0 before the first), to floor(cursor / 1000).
// In a stream of zeros every record is a two-position header of code 0, so
// the records start at the odd positions.
TEST(WalkMapStream, SetsProgressAtRecordStarts) {
  testing::MapStreamGuard guard;
  struct Header {
    std::int32_t position;
    double type_code, point_count;
  };
  struct Case {
    const char* name;
    std::vector<Header> records;  // the rest of the stream is zeros
    int first_value, skipped, last_value;  // the values shown, skipped: none if 0
  };
  const Case cases[] = {
      // Updates at 1001, 2003, 3005, ... 27053.
      {"zeros", {}, 1, 0, 27},
      // A first record of 1376 pairs at positions 1 to 2754, as the long
      // border of the maria holds back the first update: 2755, 3757, ...
      // 26803 show 2 to 26 and 1 never shows.
      {"a long first record", {{1, 99, 1376}}, 2, 0, 26},
      // Records at 1 to 1998 and 1999 to 2998: the update at 1999 shows 1;
      // the record at 2999 starts exactly 1000 past it, which is not more,
      // so the next update comes at 3001 and shows 3; then 4003, 5005, ...
      // 27049 show 4 to 27, and 2 never shows.
      {"a record start exactly 1000 past the update",
       {{1, 11, 998}, {1999, 11, 499}}, 1, 2, 27},
  };
  for (const Case& c : cases) {
    map_stream.fill(0.0);
    for (const Header& h : c.records) {
      map_stream[h.position] = h.type_code;
      map_stream[h.position + 1] = h.point_count;
    }
    std::vector<double> expected;
    for (int v = c.first_value; v <= c.last_value; ++v)
      if (v != c.skipped) expected.push_back(v);
    EXPECT_EQ(walk().progress, expected) << c.name;
  }
}

// Source: the walk's five tests of the type code; any other code reads no
// pair and the next two entries are the next header.
TEST(WalkMapStream, PassesOverUnknownTypeCodes) {
  testing::MapStreamGuard guard;
  const auto [lon, lat] = testing::pair_at_offset(2, -3, kRadius);
  struct Case {
    const char* name;
    double type_code, point_count;
  };
  const Case cases[] = {
      {"code 0", 0, 5},
      {"code 7 with a count", 7, 3},
      {"code 98", 98, 1},
      {"a code beyond 16 bits", 1e6, 2},
      {"a code that is not a number", std::nan(""), 1},
  };
  for (const Case& c : cases) {
    testing::load_test_stream({c.type_code, c.point_count, 88, 1, lon, lat});
    EXPECT_EQ(walk().grey, (PixelSet{{2, -3}})) << c.name;
  }
}

// Source: the header rule, type code and point_count each the nearest
// integer of its entry, ties to the even one. Each row's header stands before
// the pairs A, B and a plain dot at D; an outline of two pairs draws A, the
// line A-B and D; a dot record draws A, and the pair B then reads as a header
// of no kind (its longitude, about -24, is no type code).
TEST(WalkMapStream, ReadsHeadersAsTheirNearestIntegers) {
  testing::MapStreamGuard guard;
  const auto [lon_a, lat_a] = testing::pair_at_offset(-4, 0, kRadius);
  const auto [lon_b, lat_b] = testing::pair_at_offset(-4, 2, kRadius);
  const auto [lon_d, lat_d] = testing::pair_at_offset(6, -1, kRadius);
  const PixelSet outline_and_dot{{-4, 0}, {-4, 1}, {-4, 2}, {6, -1}};
  const PixelSet two_dots{{-4, 0}, {6, -1}};
  struct Case {
    const char* name;
    double type_code, point_count;
    PixelSet grey;
  };
  const Case cases[] = {
      {"whole numbers", 99, 2, outline_and_dot},
      {"code 98.6 reads 99", 98.6, 2, outline_and_dot},
      {"code 98.5 reads 98, no kind", 98.5, 2, {{6, -1}}},
      {"code 87.5 reads 88", 87.5, 1, two_dots},
      {"code 88.5 reads 88", 88.5, 1, two_dots},
      {"count 1.5 reads 2", 99, 1.5, outline_and_dot},
      {"count 2.5 reads 2", 99, 2.5, outline_and_dot},
      {"count 2.4999 reads 2", 99, 2.4999, outline_and_dot},
  };
  for (const Case& c : cases) {
    testing::load_test_stream(
        {c.type_code, c.point_count, lon_a, lat_a, lon_b, lat_b, 88, 1, lon_d, lat_d});
    EXPECT_EQ(walk().grey, c.grey) << c.name;
  }
}

// Every record kind in one stream, each drawn by its own handler.
TEST(WalkMapStream, HandsEachRecordToItsHandler) {
  testing::MapStreamGuard guard;
  const auto [lon_a, lat_a] = testing::pair_at_offset(-4, 0, kRadius);
  const auto [lon_b, lat_b] = testing::pair_at_offset(-4, 2, kRadius);
  const auto [lon_c, lat_c] = testing::pair_at_offset(3, 3, kRadius);
  const auto [lon_d, lat_d] = testing::pair_at_offset(6, -1, kRadius);
  testing::load_test_stream({99, 2, lon_a, lat_a, lon_b, lat_b,  // outline: (-4, 0) to (-4, 2)
                             11, 1, lon_c, lat_c,                // polyline of one pair
                             55, 1, 150, 0,                      // hidden clipped dot
                             88, 1, lon_d, lat_d,                // plain dot
                             33, 1, lon_c, lat_c});              // seed on black: no fill
  EXPECT_EQ(walk().grey, (PixelSet{{-4, 0}, {-4, 1}, {-4, 2}, {3, 3}, {6, -1}}));
}

// The map is not checked, but a broken stream never makes the walk read
// beyond position 27084 or run forever. Each row ends the stream with a dot
// record at (1, 1) where the walk goes on after the broken record; the
// records that run to the end read the rest of the table as pairs (0, 0).
TEST(WalkMapStream, StaysInsideTheTableOnBrokenStreams) {
  testing::MapStreamGuard guard;
  const auto [lon, lat] = testing::pair_at_offset(1, 1, kRadius);
  const auto [lon_e, lat_e] = testing::pair_at_offset(-5, 5, kRadius);
  struct Case {
    const char* name;
    std::vector<double> stream;
    std::int32_t first;  // position of the stream's first entry
    PixelSet grey;
  };
  const std::vector<double> dot{88, 1, lon, lat};
  auto then_dot = [&](std::vector<double> v) {
    v.insert(v.end(), dot.begin(), dot.end());
    return v;
  };
  const Case cases[] = {
      {"outline of no pair", then_dot({99, 0}), 1, {{1, 1}}},
      {"polyline of negative count", then_dot({11, -4}), 1, {{1, 1}}},
      {"outline of negative count", then_dot({99, -32768}), 1, {{1, 1}}},
      {"polyline beyond 16 bits runs to the end", {11, 40000, lon_e, lat_e}, 1,
       {{-5, 5}, {-4, 4}, {-3, 3}, {-2, 2}, {-1, 1}, {0, 0}}},
      {"count beyond 32 bits", {99, 1e12, lon_e, lat_e}, 1,
       {{-5, 5}, {-4, 4}, {-3, 3}, {-2, 2}, {-1, 1}, {0, 0}}},
      {"outline running past the end", {99, 10, lon_e, lat_e}, 27079,
       {{-5, 5}, {-4, 4}, {-3, 3}, {-2, 2}, {-1, 1}, {0, 0}}},
      {"dot header at the last two positions", {88, 1}, 27083, {}},
      {"outline header at the last two positions", {99, 3}, 27083, {}},
      {"polyline whose second pair is cut off", {11, 2, lon_e, lat_e}, 27081, {{-5, 5}}},
  };
  for (const Case& c : cases) {
    map_stream.fill(0.0);
    for (std::size_t i = 0; i < c.stream.size(); ++i) map_stream[c.first + i] = c.stream[i];
    EXPECT_EQ(walk().grey, c.grey) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
