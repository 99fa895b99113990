// The committed lunar map against its layout facts
// (tools/map_generator/map_layout.txt). Every expected value comes from that
// file or from the grid construction, never from the generator: a pair
// (lon, lat) of the map is the grid point x = 125 cos(lat) sin(lon),
// y = 125 sin(lat), whole numbers; the file's header says what each directive
// fixes. Positions 1 to 19422 hold the closed outlines, 26873 to 27084 the
// fill seeds; what lies between is pending while the layout says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mapdata/map_layout.h"
#include "mapdata/map_stream.h"
#include "render/disc_layers.h"
#include "render/draw_moon_picture.h"
#include "render/map_record_handlers.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "render/view_rotation.h"
#include "render/walk_map_stream.h"

#include "built_in_map.h"

namespace selvarin {
namespace {

using namespace map_test;

// ---------------------------------------------------------------------------
// The layout file and the walk.

TEST(BuiltInMap, LayoutFileReads) {
  // The first call in the program reads the layout, loads and walks the stream, and keeps the
  // result in a function-local static; later calls return the same object. The layout reader
  // collects its complaints in errors, so a misread directive shows up here.
  const BuiltInMap& m = built_in_map();
  expect_no_failures(m.layout.errors, "map_layout.txt");
  EXPECT_FALSE(m.layout.records.empty());
  EXPECT_FALSE(m.layout.seeds.empty());
}

// Looks up each listed record by its start in the walk's index. A header of the wrong length
// earlier in the stream shifts the later records, so one wrong count can make many listed starts
// fail at once; the first failure is the one to look at.
TEST(BuiltInMap, WalkMeetsEveryListedRecord) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutRecord& want : m.layout.records) {
    const MapRecord* r = m.record_at(want.start);
    const std::string where = "record at " + std::to_string(want.start);
    if (r == nullptr) {
      failures.push_back(where + ": no record starts there");
      // Without a record there is nothing further to compare, and after a wrong kind the count and
      // closure would only add noise, so both cases go on to the next listed record.
      continue;
    }
    if (r->kind != want.kind) {
      failures.push_back(where + ": kind " + std::to_string(r->kind) + ", expected " +
                         std::to_string(want.kind));
      continue;
    }
    // kFree marks a number that the layout leaves open; such a count is not compared.
    if (want.count != testing::kFree && r->count != want.count)
      failures.push_back(where + ": " + std::to_string(r->count) + " pairs, expected " +
                         std::to_string(want.count));
    // Closed and open are tested separately, so a record whose closure is neither of the two
    // passes unchecked. Closed means that the last stored pair equals the first bit for bit in
    // value, with at least two pairs.
    if (want.closure == testing::LayoutClosure::closed && !r->ends_on_first_pair())
      failures.push_back(where + ": does not end on its first pair, listed closed");
    if (want.closure == testing::LayoutClosure::open && r->ends_on_first_pair())
      failures.push_back(where + ": ends on its first pair, listed open");
  }
  expect_no_failures(failures, "records");
  // The walk stops at a record that would run past the stream and notes why. Records behind that
  // point are then absent from the index, so this text explains a run of "no record starts there"
  // failures.
  EXPECT_EQ(m.walk_error, "");
}

// The outlines fill 1..19422 with nothing between them; pending positions
// hold 0; each seed is a header 33, 1 and one pair.
TEST(BuiltInMap, RecordsTileTheirPositions) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  // Position just after the latest record seen; 1 is where the stream's first record starts.
  std::int32_t end = 1;
  for (const MapRecord* r : m.starting_in(1, kLastOutlinePosition)) {
    // The walk steps from record to record without gaps, so unused positions between outlines
    // cannot appear as a hole. Zeros there are read as a record of kind 0 with no pairs, and that
    // is what this condition catches.
    if (!r->is_outline() || r->count < 1) {
      failures.push_back("record at " + std::to_string(r->start) + ": kind " +
                         std::to_string(r->kind) + ", " + std::to_string(r->count) +
                         " pairs; expected a closed outline");
    }
    // Two header positions and two positions a pair: a record at 17995 with 2 pairs ends before
    // 17995 + 2 + 4 = 18001.
    end = r->start + 2 + 2 * static_cast<std::int32_t>(r->pairs.size());
  }
  EXPECT_EQ(end, kLastOutlinePosition + 1) << "where the last outline ends";
  expect_no_failures(failures, "outlines");

  // built_in_map() zeroes the stream once it has read it, so the raw positions must be loaded
  // again. Without this call every pending position would read 0 and the check would pass whatever
  // the map holds.
  load_map_stream();
  // The list is used for three checks in turn; emptying it keeps failures already reported from
  // being counted again under the next heading.
  failures.clear();
  for (const testing::LayoutRange& pending : m.layout.pending) {
    for (std::int32_t p = pending.first; p <= pending.last; ++p)
      if (map_stream[p] != 0) failures.push_back(pos_text(p) + " is pending but holds " + std::to_string(map_stream[p]));
  }
  // Leaves the stream zeroed, as it was found. Nothing between loading and clearing can return
  // early, so no LoadedMap guard is needed here.
  map_stream.fill(0.0);
  expect_no_failures(failures, "pending positions");

  failures.clear();
  for (const testing::LayoutSeed& s : m.layout.seeds) {
    const MapRecord* r = m.record_at(s.position);
    if (r == nullptr || r->kind != static_cast<int>(MapRecordKind::fill_seed) || r->count != 1)
      failures.push_back("seed at " + std::to_string(s.position) + ": no fill seed starts there");
  }
  // The loop above finds listed seeds that the stream lacks; equal totals also rule out seeds in
  // the stream that the layout does not list.
  EXPECT_EQ(m.seeds.size(), m.layout.seeds.size()) << "fill seeds in the stream";
  expect_no_failures(failures, "seeds");
}

// Only the start of a record counts: a long record may begin before a window and run through it.
// Both ends of the window belong to it.
TEST(BuiltInMap, NoRecordStartsInTheWindows) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutRange& w : m.layout.no_start) {
    for (const MapRecord* r : m.starting_in(w.first, w.last))
      failures.push_back("record at " + std::to_string(r->start) + " in " +
                         std::to_string(w.first) + ".." + std::to_string(w.last));
  }
  expect_no_failures(failures, "no_start");
}

// A stretch is a run of whole records, so a record must start at its first position and another
// right after its last. The second condition is what shows that no record straddles the end.
TEST(BuiltInMap, StretchesHoldTheirRecordsAndPairs) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutStretch& s : m.layout.stretches) {
    const std::string where = "stretch " + std::to_string(s.first) + ".." + std::to_string(s.last);
    const std::vector<const MapRecord*> in = m.starting_in(s.first, s.last);
    int pairs = 0;
    // Adds the counts stored in the headers, so the sum speaks of the headers and not of pairs
    // read by the walk.
    for (const MapRecord* r : in) pairs += r->count;
    if (m.record_at(s.first) == nullptr) failures.push_back(where + ": no record starts at its first");
    if (m.record_at(s.last + 1) == nullptr) failures.push_back(where + ": no record starts after its last");
    if (s.records != testing::kFree && static_cast<int>(in.size()) != s.records)
      failures.push_back(where + ": " + std::to_string(in.size()) + " records, expected " +
                         std::to_string(s.records));
    if (s.pairs != testing::kFree && pairs != s.pairs)
      failures.push_back(where + ": " + std::to_string(pairs) + " pairs, expected " +
                         std::to_string(s.pairs));
  }
  expect_no_failures(failures, "stretches");
}

// Two kinds of rule on the pair counts: a distribution says how many records of a range fall in
// each bin, a band gives the least and greatest count that its records may have.
TEST(BuiltInMap, PointCountsFollowTheirDistributions) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutCounts& c : m.layout.counts) {
    const std::vector<const MapRecord*> in = m.starting_in(c.first, c.last);
    for (const testing::LayoutCountBin& bin : c.bins) {
      // Both limits of a bin are inclusive. Bins are tallied one by one, so a record that falls in
      // none of them is noticed only through the totals of the others.
      const auto n = std::count_if(in.begin(), in.end(), [&](const MapRecord* r) {
        return r->count >= bin.low && r->count <= bin.high;
      });
      if (n != bin.records)
        failures.push_back("counts " + std::to_string(c.first) + ".." + std::to_string(c.last) +
                           ", " + std::to_string(bin.low) + "-" + std::to_string(bin.high) +
                           " pairs: " + std::to_string(n) + " records, expected " +
                           std::to_string(bin.records));
    }
  }
  for (const testing::LayoutBand& b : m.layout.bands) {
    for (const MapRecord* r : m.starting_in(b.first, b.last)) {
      if (r->count < b.min_pairs || r->count > b.max_pairs)
        failures.push_back("band " + std::to_string(b.first) + ".." + std::to_string(b.last) +
                           ": record at " + std::to_string(r->start) + " has " +
                           std::to_string(r->count) + " pairs");
    }
  }
  expect_no_failures(failures, "counts and bands");
}

// First compares how many records of a range are closed, then takes the records whose last pair
// repeats a particular pair, which need not be the first.
TEST(BuiltInMap, ClosedRecordsEndOnTheirFirstPair) {
  const BuiltInMap& m = built_in_map();
  for (const testing::LayoutTotal& t : m.layout.closed_total) {
    const std::vector<const MapRecord*> in = m.starting_in(t.first, t.last);
    const auto closed = std::count_if(in.begin(), in.end(),
                                      [](const MapRecord* r) { return r->ends_on_first_pair(); });
    EXPECT_EQ(closed, t.total) << "closed records starting in " << t.first << ".." << t.last;
  }
  // Maps a record's start to the number, from 1, of the pair that its last pair repeats.
  for (const auto& [start, pair] : m.layout.ends_on) {
    const MapRecord* r = m.record_at(start);
    ASSERT_NE(r, nullptr) << "record at " << start;
    // At least one pair must follow the repeated one, otherwise the last pair would be compared
    // with itself and match trivially. For pair 1 that means two pairs or more.
    ASSERT_GE(static_cast<int>(r->pairs.size()), pair + 1) << "record at " << start;
    const MapPair& last = r->pairs.back();
    // The layout counts pairs from 1 and the vector from 0.
    const MapPair& repeated = r->pairs[pair - 1];
    EXPECT_TRUE(last.lon == repeated.lon && last.lat == repeated.lat)
        << "record at " << start << ": last pair " << text_of(last.grid) << ", pair " << pair
        << " " << text_of(repeated.grid);
  }
}

// ---------------------------------------------------------------------------
// Stored values and the grid.

TEST(BuiltInMap, StoresTheListedValuesExactly) {
  // This must come before load_map_stream(): on its first call built_in_map() ends by filling the
  // stream with zeros, which would wipe a stream loaded earlier. The order matters most when the
  // test runs alone.
  const BuiltInMap& m = built_in_map();
  load_map_stream();
  std::vector<std::string> failures;
  for (const auto& [position, text] : m.layout.values) {
    // An exact comparison is right here, because the listed text is converted to the nearest
    // double and the stored value must be that same double.
    if (map_stream[position] != read_double(text)) {
      char got[40];
      // Seventeen significant digits tell two different doubles apart, so a failure in the last
      // bit is visible in the message.
      std::snprintf(got, sizeof got, "%.17g", map_stream[position]);
      failures.push_back(pos_text(position) + ": " + got + ", expected " + text);
    }
  }
  map_stream.fill(0.0);
  expect_no_failures(failures, "values");
}

// Recomputes single pairs straight from the stream instead of looking for them in the walked
// records, so a listed position is checked even where the walk finds other record boundaries.
TEST(BuiltInMap, PairsLieAtTheListedGridPoints) {
  const BuiltInMap& m = built_in_map();
  load_map_stream();
  std::vector<std::string> failures;
  // The key is the position of the longitude; read_pair takes the latitude from the next position.
  for (const auto& [position, xy] : m.layout.grids) {
    const MapPair p = read_pair(position);
    const GridPoint want{xy.first, xy.second};
    // Both conditions are needed: the nearest grid point may be the expected one while the stored
    // degrees miss it by more than the tolerance.
    if (!p.on_grid || p.grid != want) {
      char got[80];
      // Prints the coordinates before rounding, so the message shows how far the pair lies from
      // the whole numbers.
      std::snprintf(got, sizeof got, "(%.13Lg, %.13Lg)", p.x, p.y);
      failures.push_back(pos_text(position) + ": " + got + ", expected " + text_of(want));
    }
  }
  map_stream.fill(0.0);
  expect_no_failures(failures, "grid");
}

// Covers the pairs of the outlines and the fill seeds. A pair passes when both back-computed
// coordinates are within kGridTolerance of whole numbers and the point lies strictly inside radius
// 125; a point on the limb itself fails.
TEST(BuiltInMap, EveryPairIsAGridPointOnTheDisc) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const MapPair* p : m.checked_pairs()) {
    if (!p->on_grid) {
      char got[120];
      std::snprintf(got, sizeof got, ": (%.17g, %.17g) is at (%.15Lg, %.15Lg)", p->lon, p->lat,
                    p->x, p->y);
      failures.push_back(pos_text(p->position) + got);
    }
  }
  expect_no_failures(failures, "grid points");
}

// Every step of an outline runs along a grid row, column or diagonal; only
// the record at 12091 repeats a pair, its 19th as its 20th.
TEST(BuiltInMap, OutlinesTraceTheGrid) {
  const BuiltInMap& m = built_in_map();
  struct Repeat {
    std::int32_t start;
    std::size_t pair;  // from 1: this pair and the next are the same
  };
  const Repeat allowed[] = {{12091, 19}};
  std::vector<std::string> failures;
  std::vector<std::string> repeats_found;
  for (const MapRecord* r : m.outlines) {
    // Written as i + 1 < size so that an empty record gives no steps; size - 1 would wrap round to
    // a huge unsigned number. The closing line from the last pair to the first is not among these
    // steps.
    for (std::size_t i = 0; i + 1 < r->pairs.size(); ++i) {
      const GridPoint a = r->pairs[i].grid, b = r->pairs[i + 1].grid;
      const int dx = b.x - a.x, dy = b.y - a.y;
      if (dx == 0 && dy == 0) {
        // The list counts pairs from 1 and i from 0, so the repeat of pair 19 as pair 20 is met at
        // i = 18.
        const bool listed = std::any_of(std::begin(allowed), std::end(allowed), [&](const Repeat& k) {
          return k.start == r->start && k.pair == i + 1;
        });
        if (listed) {
          repeats_found.push_back(std::to_string(r->start));
        } else {
          failures.push_back("record at " + std::to_string(r->start) + ": pairs " +
                             std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                             " are both " + text_of(a));
        }
      } else if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) {
        // Reached by steps such as (2, 1). A row step (5, 0), a column step (0, 5) and a diagonal
        // step (3, -3) pass, and on those a drawn line goes through lattice points without
        // rounding.
        failures.push_back("record at " + std::to_string(r->start) + ": " + text_of(a) + " to " +
                           text_of(b) + " (" + pos_text(r->pairs[i].position) + ")");
      }
    }
  }
  expect_no_failures(failures, "tracing");
  // A listed repeat must also occur. If the map no longer had it, the exception would otherwise
  // stay in the list unnoticed.
  EXPECT_EQ(repeats_found.size(), std::size(allowed)) << "the listed zero-length steps";
}

// A coordinate whose stored value is a whole number.
bool is_whole(double v) { return v == std::trunc(v); }

// Every coordinate position of the records in first..last with its value.
std::vector<std::pair<std::int32_t, double>> coordinates_in(const BuiltInMap& m, std::int32_t first,
                                                            std::int32_t last, bool longitudes,
                                                            bool latitudes) {
  // The range is tested for each coordinate and not for each record. With first = 101, a pair at
  // 100 gives only its latitude at 101. Headers, whose kind and count are whole numbers, and
  // pending zeros are left out because only pairs are visited.
  std::vector<std::pair<std::int32_t, double>> out;
  for (const MapRecord& r : m.records) {
    for (const MapPair& p : r.pairs) {
      if (longitudes && p.position >= first && p.position <= last) out.push_back({p.position, p.lon});
      if (latitudes && p.position + 1 >= first && p.position + 1 <= last)
        out.push_back({p.position + 1, p.lat});
    }
  }
  return out;
}

TEST(BuiltInMap, WholeNumbersStandOnlyWhereListed) {
  const BuiltInMap& m = built_in_map();
  const auto zeros = [&](const testing::LayoutZeros& z, bool lon, bool lat) {
    const auto values = coordinates_in(m, z.first, z.last, lon, lat);
    return std::count_if(values.begin(), values.end(), [](const auto& v) { return v.second == 0; });
  };
  for (const testing::LayoutZeros& z : m.layout.zeros) {
    EXPECT_EQ(zeros(z, true, true), z.total) << "zeros in " << z.first << ".." << z.last;
    if (z.longitudes != testing::kFree) {
      EXPECT_EQ(zeros(z, true, false), z.longitudes) << "zero longitudes in " << z.first << ".." << z.last;
      EXPECT_EQ(zeros(z, false, true), z.latitudes) << "zero latitudes in " << z.first << ".." << z.last;
    }
  }
  std::vector<std::string> failures;
  // A 'value' line of a whole number, or a whole_at line, lists the position.
  std::set<std::int32_t> whole_at;
  for (const testing::LayoutShapeFact& f : m.layout.shape_facts)
    if (f.kind == "whole_at") whole_at.insert(f.numbers[0]);
  const auto listed_whole = [&](std::int32_t position) {
    const auto it = m.layout.values.find(position);
    return (it != m.layout.values.end() && is_whole(read_double(it->second))) || whole_at.count(position) > 0;
  };
  for (const testing::LayoutRange& w : m.layout.whole_listed) {
    for (const auto& [position, value] : coordinates_in(m, w.first, w.last, true, true))
      if (is_whole(value) && !listed_whole(position))
        failures.push_back(pos_text(position) + " holds " + std::to_string(static_cast<int>(value)) +
                           ", not a listed value");
  }
  for (const testing::LayoutRange& w : m.layout.whole_nonzero_listed) {
    for (const auto& [position, value] : coordinates_in(m, w.first, w.last, true, true))
      if (is_whole(value) && value != 0 && !listed_whole(position))
        failures.push_back(pos_text(position) + " holds " + std::to_string(static_cast<int>(value)) +
                           ", not a listed value");
  }
  expect_no_failures(failures, "whole numbers");
}

// ---------------------------------------------------------------------------
// The encoding of grid points.

// The exact latitude of grid row y and longitude of grid point (x, y), degrees.
long double exact_lat(int y) { return std::asin(static_cast<long double>(y) / kGridRadius) * 180 / kPiLong; }
// From x = 125 cos(lat) sin(lon) and cos(lat) = sqrt(125^2 - y^2) / 125 follows sin(lon) = x /
// sqrt(125^2 - y^2). For (50, 75) the root is 100, so the sine is 0.5 and the longitude 30. The
// point must lie inside the disc; at y = 125 or -125 the divisor would be 0.
long double exact_lon(int x, int y) {
  const long double half_chord = std::sqrt(static_cast<long double>(kGridRadius * kGridRadius - y * y));
  return std::asin(x / half_chord) * 180 / kPiLong;
}

// The double of v correctly rounded to 13 significant digits, or nothing when
// v lies too near a halfway point for long double to decide.
std::optional<double> rounded_13_digits(long double v) {
  // One digit before the point and twelve after it make 13 significant digits.
  char text[64];
  std::snprintf(text, sizeof text, "%.12Le", v);
  if (v != 0) {
    // Scales v so that its 13 digits stand before the point and the rest becomes the fraction. For
    // 30 the exponent is 1 and the scaled value 3e12. Zero is kept out because its logarithm is
    // not finite.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const long double scaled = std::fabs(v) / std::pow(10.0L, exponent - 12);
    // A fraction within 1e-4 of one half could round either way once the error of the long double
    // is counted. The window is 2e-4 wide, which is one value in 5000.
    if (std::fabs(scaled - std::floor(scaled) - 0.5L) < kHalfwayMargin) return std::nullopt;
  }
  // Goes through the decimal text on purpose: the result is the double nearest to the 13-digit
  // number, the same one that a 13-digit literal gives.
  return std::strtod(text, nullptr);
}

// The latitude depends on the row alone, since y = 125 sin(lat), while the longitude depends on
// both coordinates. Hence the two maps have different keys: the row for latitudes and the whole
// point for longitudes.
TEST(BuiltInMap, StoresOneLatitudePerRowAndOneLongitudePerPoint) {
  const BuiltInMap& m = built_in_map();
  std::map<int, const MapPair*> row;
  std::map<GridPoint, const MapPair*> point;
  std::vector<std::string> failures;
  for (const MapPair* p : m.checked_pairs()) {
    if (!p->on_grid) continue;  // reported by EveryPairIsAGridPointOnTheDisc
    // emplace keeps the first pair seen in a row, and each later pair of that row is compared with
    // it. The stored doubles must be equal, not just close; otherwise one grid point would have
    // two spellings.
    const auto [r, new_row] = row.emplace(p->grid.y, p);
    if (!new_row && r->second->lat != p->lat)
      failures.push_back("row " + std::to_string(p->grid.y) + ": " + pos_text(p->position + 1) +
                         " differs from " + pos_text(r->second->position + 1));
    const auto [q, new_point] = point.emplace(p->grid, p);
    if (!new_point && q->second->lon != p->lon)
      failures.push_back("point " + text_of(p->grid) + ": " + pos_text(p->position) +
                         " differs from " + pos_text(q->second->position));
  }
  expect_no_failures(failures, "one stored value");
}

// Compares each distinct row and point with the value worked out from the grid, unless the layout
// names a value for it. Pairs off the grid are passed over, having no exact value to compare with.
TEST(BuiltInMap, StoresTheCorrectlyRoundedOrTheListedValue) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  int undecided = 0;
  const auto check = [&](double stored, long double exact, const std::string* listed,
                         const std::string& what) {
    // A listed value replaces the computed one entirely, so a map value that differs from the
    // correct rounding is accepted only when the layout names it.
    if (listed != nullptr) {
      if (stored != read_double(*listed)) {
        char got[40];
        std::snprintf(got, sizeof got, "%.17g", stored);
        failures.push_back(what + ": " + got + ", listed " + *listed);
      }
      return;
    }
    const std::optional<double> want = rounded_13_digits(exact);
    if (!want) {
      // Counted and not failed; the limit after the loop keeps this way out from growing
      // unnoticed.
      ++undecided;
    } else if (stored != *want) {
      char got[80];
      std::snprintf(got, sizeof got, ": %.17g, expected %.17g", stored, *want);
      failures.push_back(what + got);
    }
  };
  std::set<int> rows_seen;
  std::set<GridPoint> points_seen;
  for (const MapPair* p : m.checked_pairs()) {
    if (!p->on_grid) continue;
    // One check a row is enough, since StoresOneLatitudePerRowAndOneLongitudePerPoint holds the
    // other pairs of the row to the same double. The points below are treated alike.
    if (rows_seen.insert(p->grid.y).second) {
      const auto it = m.layout.canonical_lat.find(p->grid.y);
      check(p->lat, exact_lat(p->grid.y), it == m.layout.canonical_lat.end() ? nullptr : &it->second,
            "latitude of row " + std::to_string(p->grid.y) + " at " + pos_text(p->position + 1));
    }
    if (points_seen.insert(p->grid).second) {
      const auto it = m.layout.canonical_lon.find({p->grid.x, p->grid.y});
      check(p->lon, exact_lon(p->grid.x, p->grid.y),
            it == m.layout.canonical_lon.end() ? nullptr : &it->second,
            "longitude of " + text_of(p->grid) + " at " + pos_text(p->position));
    }
  }
  expect_no_failures(failures, "13-digit values");
  // About one value in 5000 lies that near a halfway point; many more would
  // mean the check passes over what it should decide.
  EXPECT_LT(undecided, 10) << "values too near a halfway point to check";
}

// Source of the table: the exact values at grid points where they are whole
// (4 x^2 + y^2 = 125^2 gives a longitude of 30 degrees), worked by hand.
TEST(BuiltInMap, RoundsWholeExactValuesToThemselves) {
  struct Case {
    const char* name;
    long double exact;
    double stored;
  };
  // For (-22, 117) the half chord is sqrt(15625 - 13689) = 44 and the sine -22 / 44 = -0.5. The
  // sign of y drops out in the square, so (60, -35), with half chord 120, gives +30.
  const Case cases[] = {
      {"latitude of row 0", exact_lat(0), 0},
      {"longitude of x = 0", exact_lon(0, 40), 0},
      {"longitude of (50, 75)", exact_lon(50, 75), 30},
      {"longitude of (-50, -75)", exact_lon(-50, -75), -30},
      {"longitude of (60, -35)", exact_lon(60, -35), 30},
      {"longitude of (-22, 117)", exact_lon(-22, 117), -30},
  };
  for (const Case& c : cases) {
    // The long double may miss 30 in its last bits; thirteen digits round that away, so the result
    // is compared exactly. An empty optional, meaning undecided, would fail here too.
    EXPECT_EQ(rounded_13_digits(c.exact), std::optional<double>(c.stored)) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Containment, on the grid.

GridPoint seed_point(const testing::LayoutSeed& s) { return {s.x, s.y}; }

// The outlines that hold p strictly inside.
std::vector<const MapRecord*> outlines_holding(const BuiltInMap& m, GridPoint p) {
  // A point on an edge is not held: locate gives on_line for it and not inside. The result keeps
  // stream order.
  std::vector<const MapRecord*> out;
  for (const MapRecord* o : m.outlines)
    if (locate(p, o->grid_points()) == Side::inside) out.push_back(o);
  return out;
}

// The smallest outline by area that holds p, or nothing.
const MapRecord* smallest_outline_holding(const BuiltInMap& m, GridPoint p) {
  // Outlines can lie one within another, and the smallest by area is taken as the innermost. Twice
  // the area serves as well as the area for comparing and stays in whole numbers. On equal areas
  // the first in the stream wins.
  const MapRecord* best = nullptr;
  std::int64_t best_area = 0;
  for (const MapRecord* o : outlines_holding(m, p)) {
    const std::int64_t area = twice_area(o->grid_points());
    if (best == nullptr || area < best_area) {
      best = o;
      best_area = area;
    }
  }
  return best;
}

// The outline that the layout names for a seed is the one that FillsStayInsideTheirOutlines takes
// as the border of its fill, so a wrong entry here would make that test judge by the wrong
// polygon.
TEST(BuiltInMap, EachSeedLiesInItsSmallestOutline) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutSeed& s : m.layout.seeds) {
    const MapRecord* o = smallest_outline_holding(m, seed_point(s));
    if (o == nullptr || o->start != s.outline)
      failures.push_back("seed at " + std::to_string(s.position) + " " + text_of(seed_point(s)) +
                         ": smallest outline " + (o ? std::to_string(o->start) : "none") +
                         ", expected " + std::to_string(s.outline));
  }
  expect_no_failures(failures, "seed outlines");
}

// A seed on a drawn line would find its pixel already grey, where the fill needs white. The lines
// are tested with exact integer geometry, closing edges included; the pairs of the other records
// are tested as single points.
TEST(BuiltInMap, SeedsStandOffEveryLineAndPair) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutSeed& s : m.layout.seeds) {
    const GridPoint p = seed_point(s);
    for (const MapRecord* o : m.outlines)
      if (locate(p, o->grid_points()) == Side::on_line)
        failures.push_back("seed at " + std::to_string(s.position) + " " + text_of(p) +
                           " lies on the line of " + std::to_string(o->start));
    // Goes through every record, not only the outlines, so dots and polylines that have a pair on
    // the seed are found as well.
    for (const MapRecord& r : m.records) {
      // The seed's own record stores this very point and must not be reported.
      if (r.start == s.position) continue;
      for (const MapPair& q : r.pairs)
        if (q.grid == p)
          failures.push_back("seed at " + std::to_string(s.position) + " " + text_of(p) +
                             " is a pair of the record at " + std::to_string(r.start));
    }
  }
  expect_no_failures(failures, "seeds off the lines");
}

// The records starting at 8015 to 17995 of the generated map hold six
// outlines across the border of the connected maria where the layout has
// four (tools/map_generator/REPORT.md); that line is checked by the disabled
// test below until the generator meets it.
constexpr std::int32_t kRelationNotYetMet = 8015;

// Shared by the enabled and the disabled test below, which split the listed relations between
// them. It returns void because the ASSERT macros leave a function with a plain return.
void expect_relations(bool not_yet_met) {
  const BuiltInMap& m = built_in_map();
  for (const testing::LayoutRelation& rel : m.layout.relations) {
    // Passes exactly one group: with false, the relations that do not start at kRelationNotYetMet;
    // with true, only the one that does.
    if ((rel.first == kRelationNotYetMet) != not_yet_met) continue;
    const MapRecord* big = m.record_at(rel.outline);
    ASSERT_TRUE(big != nullptr && big->is_outline()) << "outline " << rel.outline;
    const std::vector<GridPoint> polygon = big->grid_points();
    int inside = 0, across = 0, outside = 0;
    for (const MapRecord* r : m.starting_in(rel.first, rel.last)) {
      // The big outline may start within the range itself and is not compared with itself.
      if (!r->is_outline() || r == big) continue;
      std::size_t in = 0;
      // Counts the pairs strictly inside. A pair on the border counts as not inside, so an outline
      // inside but for one point on the border is sorted as across, and one that only touches the
      // border from outside as outside.
      for (const MapPair& p : r->pairs) in += locate(p.grid, polygon) == Side::inside;
      // The sorting goes by the stored pairs alone; the lines between them are not looked at.
      if (in == r->pairs.size()) {
        ++inside;
      } else if (in == 0) {
        ++outside;
      } else {
        ++across;
      }
    }
    const std::string where = "relation " + std::to_string(rel.first) + ".." +
                              std::to_string(rel.last) + " to " + std::to_string(rel.outline);
    EXPECT_EQ(inside, rel.inside) << where << ": inside";
    EXPECT_EQ(across, rel.across) << where << ": across";
    EXPECT_EQ(outside, rel.outside) << where << ": outside";
  }
}

TEST(BuiltInMap, OutlinesLieTowardTheBigOnesAsListed) { expect_relations(false); }

TEST(BuiltInMap, OutlinesOfTheSecondPartLieTowardTheBorderAsListed) {
  expect_relations(true);
}

// An outline listed as seedless must neither hold a seed nor have a pair strictly inside an
// outline that does, since a fill there could run up to its line.
TEST(BuiltInMap, SeedlessOutlinesKeepClearOfTheFills) {
  const BuiltInMap& m = built_in_map();
  std::set<const MapRecord*> holding_a_seed;
  // Takes each outline around a seed, not just the smallest, so the larger ones that enclose it
  // are in the set too.
  for (const testing::LayoutSeed& s : m.layout.seeds)
    for (const MapRecord* o : outlines_holding(m, seed_point(s))) holding_a_seed.insert(o);
  std::vector<std::string> failures;
  for (const testing::LayoutRange& range : m.layout.seedless) {
    for (const MapRecord* r : m.starting_in(range.first, range.last)) {
      if (!r->is_outline()) continue;
      if (holding_a_seed.count(r) != 0)
        failures.push_back("outline " + std::to_string(r->start) + " holds a seed");
      for (const MapPair& p : r->pairs) {
        for (const MapRecord* o : holding_a_seed) {
          // An outline in the set is not compared with itself; that it holds a seed has been
          // reported above.
          if (o != r && locate(p.grid, o->grid_points()) == Side::inside) {
            failures.push_back("outline " + std::to_string(r->start) + ": " + text_of(p.grid) +
                               " lies inside " + std::to_string(o->start) + ", which holds a seed");
            // One holding outline is enough to report this pair; the search goes on with the next
            // pair.
            break;
          }
        }
      }
    }
  }
  expect_no_failures(failures, "seedless");
}

// Two different facts: an enclosed point lies strictly inside the outline's area, whereas a held
// point is one of the stored pairs of a record of whatever kind.
TEST(BuiltInMap, OutlinesHoldTheListedPoints) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  for (const testing::LayoutPointOf& e : m.layout.encloses) {
    const MapRecord* o = m.record_at(e.start);
    const GridPoint p{e.x, e.y};
    if (o == nullptr || !o->is_outline() || locate(p, o->grid_points()) != Side::inside)
      failures.push_back("outline " + std::to_string(e.start) + " does not enclose " + text_of(p));
  }
  for (const testing::LayoutPointOf& h : m.layout.holds) {
    const MapRecord* r = m.record_at(h.start);
    const GridPoint p{h.x, h.y};
    const bool has = r != nullptr && std::any_of(r->pairs.begin(), r->pairs.end(),
                                                 [&](const MapPair& q) { return q.grid == p; });
    if (!has) failures.push_back("record " + std::to_string(h.start) + " has no pair at " + text_of(p));
  }
  expect_no_failures(failures, "encloses and holds");
}

// Checks the listed points in two ways: the distance to the nearest stored outline point must lie
// within the given limits, and the point must not be on a pixel of a drawn line. The second is
// needed because a long straight line can pass through a point far from both its ends.
TEST(BuiltInMap, PointsNearOutlinesLieOffThem) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  // The lines as drawn, one pixel a grid unit: a dot on one would not show.
  std::multimap<GridPoint, std::int32_t> line_of;
  // Outlines may share pixels, so a multimap keeps every start that draws a pixel and the message
  // can name them all.
  for (const MapRecord* o : m.outlines)
    for (const GridPoint p : outline_pixels(o->grid_points())) line_of.emplace(p, o->start);
  for (const testing::LayoutNearOutline& n : m.layout.near_outline) {
    const GridPoint p{n.x, n.y};
    // Larger than any distance on the grid, so the first outline point replaces it.
    int nearest = 1 << 30;
    // The distance is the larger of the two coordinate differences: a point 3 columns and 5 rows
    // away is 5 away.
    for (const MapRecord* o : m.outlines)
      for (const MapPair& q : o->pairs)
        nearest = std::min(nearest, std::max(std::abs(q.grid.x - p.x), std::abs(q.grid.y - p.y)));
    const auto [first, last] = line_of.equal_range(p);
    for (auto it = first; it != last; ++it)
      failures.push_back(text_of(p) + " lies on the line of " + std::to_string(it->second));
    if (nearest < n.min_distance || nearest > n.max_distance)
      failures.push_back(text_of(p) + ": nearest outline point " + std::to_string(nearest) +
                         " away, expected " + std::to_string(n.min_distance) + " to " +
                         std::to_string(n.max_distance));
  }
  expect_no_failures(failures, "near_outline");
}

// Squared distance of a grid point from the disc centre, grid units squared.
int distance_squared(GridPoint p) { return p.x * p.x + p.y * p.y; }

// The closed-outline points in the ring of the limb-zone polylines.
TEST(BuiltInMap, FarPointsNearTheLimb) {
  const BuiltInMap& m = built_in_map();
  // 112.1 grid units: a point is far when 100 (x^2 + y^2) >= 1121^2.
  constexpr int kFarHundredths = 1121;
  for (const testing::LayoutTotal& f : m.layout.far_points) {
    int far = 0;
    for (const MapRecord* r : m.starting_in(f.first, f.last)) {
      if (!r->is_outline()) continue;
      for (const MapPair& p : r->pairs)
        far += 100 * distance_squared(p.grid) >= kFarHundredths * kFarHundredths;
    }
    EXPECT_EQ(far, f.total) << "far points of the records starting in " << f.first << ".." << f.last;
  }
}

TEST(BuiltInMap, FarthestOutlinePointNearTheLimb) {
  const BuiltInMap& m = built_in_map();
  for (const testing::LayoutFarthest& f : m.layout.farthest) {
    // Compares squared distances and takes the root once at the end. If a range has no outline the
    // result stays 0.
    int largest = 0;
    for (const MapRecord* r : m.starting_in(f.first, f.last))
      if (r->is_outline())
        for (const MapPair& p : r->pairs) largest = std::max(largest, distance_squared(p.grid));
    // The layout gives the distance to a tenth of a grid unit, so both sides are rounded to whole
    // tenths: a squared distance of 15129 has the root 123 and becomes 1230.
    EXPECT_EQ(std::llround(std::sqrt(static_cast<double>(largest)) * 10),
              std::llround(read_double(f.distance) * 10))
        << "farthest point of the records starting in " << f.first << ".." << f.last
        << ", squared distance " << largest;
  }
}

// How far out the closed outlines of each stretch reach.
TEST(BuiltInMap, OutlinesOfEachStretchKeepWithinTheirReach) {
  const BuiltInMap& m = built_in_map();
  ASSERT_FALSE(m.layout.outline_reaches.empty());
  for (const testing::LayoutOutlineReach& r : m.layout.outline_reaches) {
    const double scale = std::pow(10.0, decimals_written(r.distance));
    const long long most = std::llround(read_double(r.distance) * scale);
    int pairs = 0;
    for (const MapRecord& rec : m.records) {
      if (!rec.is_outline()) continue;
      for (const MapPair& p : rec.pairs) {
        if (p.position < r.first || p.position > r.last) continue;
        ++pairs;
        const std::string where = "pair at " + std::to_string(p.position) + ", grid point " + text_of(p.grid);
        EXPECT_LE(std::llround(std::sqrt(static_cast<double>(distance_squared(p.grid))) * scale), most) << where;
        EXPECT_TRUE(p.grid.x >= r.x_min && p.grid.x <= r.x_max) << where;
        EXPECT_TRUE(p.grid.y >= r.y_min && p.grid.y <= r.y_max) << where;
      }
    }
    EXPECT_GT(pairs, 0) << "outline_reach " << r.first << ".." << r.last;
  }
}

TEST(BuiltInMap, MareBordersSpanTheirExtents) {
  const BuiltInMap& m = built_in_map();
  // The layout's extents are compared to two decimals: 12.344 and 12.34 both become 1234. llround
  // takes halves away from zero, so negative degrees behave like positive ones.
  const auto hundredths = [](double v) { return std::llround(v * 100); };
  for (const testing::LayoutExtent& e : m.layout.extents) {
    const MapRecord* r = m.record_at(e.start);
    ASSERT_TRUE(r != nullptr && !r->pairs.empty()) << "record at " << e.start;
    // Starting from the first pair needs no artificial limits, but it does need a record with
    // pairs, which the ASSERT above ensures.
    double lon_min = r->pairs[0].lon, lon_max = lon_min, lat_min = r->pairs[0].lat, lat_max = lat_min;
    for (const MapPair& p : r->pairs) {
      lon_min = std::min(lon_min, p.lon);
      lon_max = std::max(lon_max, p.lon);
      lat_min = std::min(lat_min, p.lat);
      lat_max = std::max(lat_max, p.lat);
    }
    EXPECT_EQ(hundredths(lon_min), hundredths(read_double(e.lon_min))) << "least longitude of " << e.start;
    EXPECT_EQ(hundredths(lon_max), hundredths(read_double(e.lon_max))) << "largest longitude of " << e.start;
    EXPECT_EQ(hundredths(lat_min), hundredths(read_double(e.lat_min))) << "least latitude of " << e.start;
    EXPECT_EQ(hundredths(lat_max), hundredths(read_double(e.lat_max))) << "largest latitude of " << e.start;
  }
}

// The longest stretch of a closed outline that keeps to one grid row or one
// grid column, in grid units: consecutive pairs (the closing line included)
// with the same y, or the same x, measured from the first to the last.
int longest_straight_run(const std::vector<GridPoint>& v) {
  const std::size_t n = v.size();
  int longest = 0;
  for (const bool along_row : {true, false}) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto fixed = [&](std::size_t k) { return along_row ? v[k % n].y : v[k % n].x; };
      const auto moving = [&](std::size_t k) { return along_row ? v[k % n].x : v[k % n].y; };
      std::size_t j = i;
      while (j + 1 < i + n && fixed(j + 1) == fixed(i)) ++j;
      longest = std::max(longest, std::abs(moving(j) - moving(i)));
    }
  }
  return longest;
}

// A mare border traced from the albedo map follows the ground's contours;
// a long straight run along a grid row or column is the cut of a rectangle
// (a mare area clipped to the box of its extents), which shows as a straight
// edge with a white frame in the picture.
TEST(BuiltInMap, MareBordersRunStraightForAtMostTenUnits) {
  constexpr int kLongestRun = 10;  // grid units
  struct Border {
    std::int32_t start;
    const char* what;
  };
  const Border borders[] = {
      {1, "Mare Crisium"},
      {103, "the connected maria"},
      {2857, "the island south of Mare Frigoris"},
      {3299, "small mare area between Mare Imbrium and Sinus Aestuum"},
      {3353, "small mare area at the western edge of Mare Serenitatis"},
      {3417, "Mare Vaporum"},
      {3457, "Plato"},
      {3479, "western Mare Nubium"},
      {3565, "south-western Mare Nubium"},
      {3635, "Palus Epidemiarum"},
      {3749, "the island in Oceanus Procellarum"},
      {3851, "Lacus Excellentiae"},
  };
  const BuiltInMap& m = built_in_map();
  for (const Border& b : borders) {
    const MapRecord* r = m.record_at(b.start);
    ASSERT_TRUE(r != nullptr && r->is_outline()) << "record at " << b.start;
    EXPECT_LE(longest_straight_run(r->grid_points()), kLongestRun) << b.start << ", " << b.what;
  }
}

// Compares every two edges of an outline that are not neighbours, the edge back to the first point
// included. Only a crossing inside both edges counts; touching at a point or running along each
// other does not.
TEST(BuiltInMap, SimpleOutlinesNeverCrossThemselves) {
  const BuiltInMap& m = built_in_map();
  for (const std::int32_t start : m.layout.simple) {
    const MapRecord* r = m.record_at(start);
    ASSERT_TRUE(r != nullptr && r->is_outline()) << "outline " << start;
    std::vector<GridPoint> v = r->grid_points();
    // The modulo below already supplies the edge back to the start. Keeping the repeated end point
    // would add an edge of no length and shift which edges count as neighbours.
    if (r->ends_on_first_pair()) v.pop_back();
    const std::size_t n = v.size();
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < n; ++i) {
      // Edge i + 1 shares a point with edge i, so the comparison starts two further on. A triangle
      // therefore has nothing to compare.
      for (std::size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue;  // the closing edge meets the first
        if (cross_properly(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n]))
          failures.push_back("edge " + text_of(v[i]) + "-" + text_of(v[(i + 1) % n]) + " crosses " +
                             text_of(v[j]) + "-" + text_of(v[(j + 1) % n]));
      }
    }
    expect_no_failures(failures, "outline " + std::to_string(start));
  }
}

// ---------------------------------------------------------------------------
// The map as the renderer walks and draws it.


TEST(BuiltInMapWalk, ReportsProgressAtTheListedRecordStarts) {
  // Works in two steps. The listed updates are first checked against the walked records, then the
  // real walk is run and its reported values are compared with the list.
  const BuiltInMap& m = built_in_map();
  // The listed updates: each at a record start, the first one more than 1000
  // positions past the one before (0 before the first), showing its thousands.
  std::vector<testing::LayoutProgress> updates = m.layout.progress;
  load_map_stream();
  // Stays true only while every pending position holds 0. As soon as one is filled, the updates
  // listed for the pending state no longer apply and are left out.
  bool still_pending = true;
  for (const testing::LayoutRange& r : m.layout.pending)
    for (std::int32_t p = r.first; p <= r.last; ++p) still_pending = still_pending && map_stream[p] == 0;
  map_stream.fill(0.0);
  if (still_pending)
    updates.insert(updates.end(), m.layout.progress_pending.begin(), m.layout.progress_pending.end());
  std::int32_t last = 0;
  for (const testing::LayoutProgress& u : updates) {
    EXPECT_EQ(u.value, u.position / 1000) << "update at " << u.position;
    EXPECT_NE(m.record_at(u.position), nullptr) << "update at " << u.position << ": no record starts there";
    // No record may start more than 1000 positions after the previous update and before this one,
    // or the walk would have reported there instead. For the first update the range is 1001 up to
    // the position before it.
    const std::vector<const MapRecord*> before = m.starting_in(last + 1001, u.position - 1);
    EXPECT_TRUE(before.empty()) << "update at " << u.position << ": the record at "
                                << (before.empty() ? 0 : before.front()->start) << " comes first";
    last = u.position;
  }

  // Declared only now because the raw reading above loads and clears the stream by itself. Its
  // destructor clears the stream however the test ends, also when an ASSERT returns early.
  LoadedMap loaded;
  // The rotation is not passed to the walk but set beforehand; zero angles put grid point (x, y)
  // at pixel (200 + x, 200 + y) for centre 200 and radius 125.
  build_view_rotation(0, 0, 0);
  PictureSurface picture(401, 401);
  ProgressLog log;
  walk_map_stream(200, 200, 125, picture, log);
  std::vector<double> expected;
  for (const testing::LayoutProgress& u : updates) expected.push_back(u.value);
  if (still_pending || m.layout.pending.empty()) {
    EXPECT_EQ(log.values, expected);
  } else {
    // Filled positions move the later updates: only the outlines' are fixed.
    ASSERT_GE(log.values.size(), expected.size());
    EXPECT_EQ(std::vector<double>(log.values.begin(), log.values.begin() + expected.size()), expected);
  }
}

// record's stored pairs, checked to be grid points above) and the rule of a
// closed outline: its points, the lines between consecutive points and the
// line back to the first, one pixel a grid unit at radius 125.
TEST(BuiltInMapPicture, SmallOutlinesDrawExactlyTheirGridPixels) {
  // Fetched before LoadedMap, since its first call would clear a stream already loaded.
  const BuiltInMap& m = built_in_map();
  const std::int32_t starts[] = {9449,  9641,  10365, 10465, 10719, 12003, 12597,
                                 13953, 14491, 14597, 15255, 17995, 18001};
  LoadedMap loaded;
  build_view_rotation(0, 0, 0);
  const DiscPicture d = kGridPicture;
  for (const std::int32_t start : starts) {
    const auto want = std::find_if(m.layout.records.begin(), m.layout.records.end(),
                                   [&](const testing::LayoutRecord& r) { return r.start == start; });
    ASSERT_NE(want, m.layout.records.end()) << start;
    // The expected outline is built from the layout's count, so a free count could not be used
    // here.
    ASSERT_NE(want->count, testing::kFree) << start;
    std::vector<GridPoint> points;
    for (int i = 0; i < want->count; ++i) {
      // Pair i follows the two header positions: for the record at 17995 the first pair is at
      // 17997 and the second at 17999.
      const std::int32_t position = start + 2 + 2 * i;
      const auto grid = m.layout.grids.find(position);
      // The layout's own grid point is preferred; only where it lists none is the stored pair
      // used, so the expected shape rests on the map no more than it must.
      points.push_back(grid != m.layout.grids.end() ? GridPoint{grid->second.first, grid->second.second}
                                                     : read_pair(position).grid);
    }
    std::set<GridPoint> expected;
    for (const GridPoint p : outline_pixels(points)) expected.insert({d.centre + p.x, d.centre + p.y});

    // A new picture for each outline keeps the pixels of one from hiding a missing pixel of
    // another.
    PictureSurface picture(d.size, d.size);
    for (int y = 0; y < d.size; ++y) picture.Line(0, y, d.size, y, kDiscWhite);
    const std::int32_t point_count = want->count;
    // The cursor starts past the header, at the first longitude. The handler moves it on by two
    // for each pair it draws, which is checked right after the call because whoever walks the
    // stream relies on it.
    std::int32_t map_cursor = start + 2;
    draw_closed_outline(point_count, map_cursor, d.centre, d.centre, d.radius, picture);
    EXPECT_EQ(map_cursor, start + 2 + 2 * point_count) << start;
    const std::set<GridPoint> grey = pixels_of_colour(picture, kMapGrey);
    EXPECT_EQ(grey, expected) << "record at " << start;
    // With the grey pixels already equal to the expected ones, the totals show that no third
    // colour was drawn anywhere.
    const auto white = std::count(picture.pixels().begin(), picture.pixels().end(), kDiscWhite);
    EXPECT_EQ(static_cast<std::size_t>(white) + grey.size(), picture.pixels().size())
        << "record at " << start << ": pixels neither white nor grey";
  }
  // The grid points the layout fixes for the two strokes at 17995 and 18001.
  EXPECT_EQ(read_pair(17997).grid, (GridPoint{-87, 61}));
  EXPECT_EQ(read_pair(18003).grid, (GridPoint{-84, 56}));
}

// The rim circle's pixels by its rule: (cx +- J, cy +- i) and (cx +- i,
// cy +- J) for i = 0 .. R, J = nearest(sqrt(R^2 - i^2)), ties to even.
std::set<GridPoint> rim_pixels(int c, int r) {
  std::set<GridPoint> out;
  for (int i = 0; i <= r; ++i) {
    // For r = 5 and i = 3 this is 4. Entering both (j, i) and (i, j) covers the flat and the steep
    // parts of the circle without gaps; the set absorbs points met twice, as at i = 0.
    const int j = static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(r * r - i * i))));
    for (const int sx : {-1, 1})
      for (const int sy : {-1, 1}) {
        out.insert({c + sx * j, c + sy * i});
        out.insert({c + sx * i, c + sy * j});
      }
  }
  return out;
}

// The outline of a seed projected to pixels, with the pixels of its lines.
struct PixelOutline {
  // The polygon in pixel coordinates decides inside or outside. The line is kept as well because
  // drawn lines are rounded to pixels, so one of their pixels may fall just outside the exact
  // polygon.
  std::vector<GridPoint> polygon;
  std::set<GridPoint> line;
};

// Source: each seed's smallest outline from the layout, projected to pixels.
// The walk draws every record with the real handlers; before each seed its
// pixel is white, or grey from the fill of an earlier seed of the same
// outline; its fill reaches only pixels inside that outline (or on its
// lines), and none beside the rim; at the end every seed pixel is grey.
TEST(BuiltInMapPicture, FillsStayInsideTheirOutlines) {
  const BuiltInMap& m = built_in_map();
  std::map<std::int32_t, const testing::LayoutSeed*> seed_at;
  for (const testing::LayoutSeed& s : m.layout.seeds) seed_at[s.position] = &s;
  LoadedMap loaded;
  build_view_rotation(0, 0, 0);
  // At radius 125 the grid maps to pixels one to one; at 114 it shrinks and neighbouring points
  // can share a pixel, which is the harder case for closed borders.
  for (const DiscPicture d : {kDefaultPicture, kGridPicture}) {
    const std::string size = "radius " + std::to_string(d.radius) + ": ";
    PictureSurface picture(d.size, d.size);
    // The disc must be white and the rim drawn before the first seed, since a fill spreads over
    // white and stops at grey.
    draw_white_disc(d.centre, d.centre, d.radius, picture);
    draw_rim_circle(d.centre, d.centre, d.radius, kMapGrey, picture);
    const std::set<GridPoint> rim = rim_pixels(d.centre, d.radius);
    std::map<std::int32_t, PixelOutline> outline_of;
    for (const testing::LayoutSeed& s : m.layout.seeds) {
      const MapRecord* o = m.record_at(s.outline);
      // Several seeds can name the same outline, which is projected only once.
      if (o == nullptr || outline_of.count(s.outline)) continue;
      PixelOutline& px = outline_of[s.outline];
      // At centre 164 and radius 114, grid point (50, 75) lies at 45.6 and 68.4 pixels from the
      // centre and so at pixel (210, 232).
      for (const GridPoint p : o->grid_points()) px.polygon.push_back(pixel_of(p, d.centre, d.radius));
      px.line = outline_pixels(px.polygon);
    }
    std::map<GridPoint, std::int32_t> filled_for;  // pixel -> the outline whose seed filled it
    std::vector<std::string> failures;
    // Stream order matters: a fill is bounded by the lines drawn before it, so drawing the lines
    // first and all the seeds afterwards would test something else.
    for (const MapRecord& r : m.records) {
      // Each record gets its own cursor from the walk's start position, so a handler that moved it
      // wrongly would not disturb the records after it.
      std::int32_t map_cursor = r.start + 2;
      const std::int32_t point_count = r.count;
      switch (r.kind) {
        case 99: draw_closed_outline(point_count, map_cursor, d.centre, d.centre, d.radius, picture); break;
        case 11: draw_clipped_polyline(point_count, map_cursor, d.centre, d.centre, d.radius, picture); break;
        case 55: draw_clipped_dot(point_count, map_cursor, d.centre, d.centre, d.radius, picture); break;
        case 88: draw_plain_dot(point_count, map_cursor, d.centre, d.centre, d.radius, picture); break;
        default: break;
      }
      // Seeds are left out of the switch so that the picture can be examined just before and just
      // after their fill.
      if (r.kind != 33) continue;
      const auto listed = seed_at.find(r.start);
      if (listed == seed_at.end()) {
        failures.push_back("seed at " + std::to_string(r.start) + " is not listed");
        continue;
      }
      const testing::LayoutSeed& s = *listed->second;
      const std::string where = size + "seed at " + std::to_string(s.position);
      const GridPoint at = pixel_of(seed_point(s), d.centre, d.radius);
      const Rgb before = picture.Point(at.x, at.y);
      if (before != kDiscWhite) {
        const auto by = filled_for.find(at);
        // Grey is accepted only when an earlier seed of the same outline filled this pixel. Grey
        // from a line, or from the fill of another outline, means that the seed has lost its own
        // area.
        if (before != kMapGrey || by == filled_for.end() || by->second != s.outline) {
          std::string why;
          if (by != filled_for.end()) why = ", filled for outline " + std::to_string(by->second);
          // Runs only for a failing seed, to name the outlines whose lines cover its pixel, so
          // projecting them all again costs nothing in a passing run.
          for (const MapRecord* o : m.outlines) {
            std::vector<GridPoint> polygon;
            for (const GridPoint p : o->grid_points()) polygon.push_back(pixel_of(p, d.centre, d.radius));
            if (outline_pixels(polygon).count(at)) why += ", on the line of " + std::to_string(o->start);
          }
          if (rim.count(at)) why += ", on the rim";
          failures.push_back(where + " " + text_of(seed_point(s)) + ": pixel " + text_of(at) + " is " +
                             (before == kMapGrey ? "grey" : "not white") + " before its fill" + why);
        }
      }
      // A copy taken before the fill: the pixels that differ afterwards are exactly those this
      // seed changed.
      const std::vector<Rgb> old = picture.pixels();
      draw_fill_seed(point_count, map_cursor, d.centre, d.centre, d.radius, picture);
      const PixelOutline* outline = outline_of.count(s.outline) ? &outline_of.at(s.outline) : nullptr;
      int outside = 0, beside_rim = 0;
      std::string first_outside, first_beside_rim;
      for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i] == picture.pixels()[i]) continue;
        const GridPoint p{static_cast<int>(i % d.size), static_cast<int>(i / d.size)};
        filled_for[p] = s.outline;
        // If the named outline has no record, every pixel the seed fills counts as outside.
        if (outline == nullptr ||
            (locate(p, outline->polygon) == Side::outside && outline->line.count(p) == 0)) {
          if (outside++ == 0) first_outside = text_of(p);
        }
        // Looks at the four direct neighbours. A fill that escapes its outline spreads over the
        // open disc until the rim stops it, so filled pixels beside the rim are a sign of a leak.
        const bool touches = rim.count({p.x - 1, p.y}) || rim.count({p.x + 1, p.y}) ||
                             rim.count({p.x, p.y - 1}) || rim.count({p.x, p.y + 1});
        // The counter grows only when the pixel touches the rim, because && does not evaluate its
        // right side otherwise; the first such pixel is kept for the message.
        if (touches && beside_rim++ == 0) first_beside_rim = text_of(p);
      }
      if (outside > 0)
        failures.push_back(where + ": " + std::to_string(outside) + " pixels filled outside outline " +
                           std::to_string(s.outline) + ", first " + first_outside);
      if (beside_rim > 0)
        failures.push_back(where + ": " + std::to_string(beside_rim) + " filled pixels beside the rim, first " +
                           first_beside_rim);
    }
    // Checked once more after the last record, so a later dot or line that recoloured a seed's
    // pixel would be found.
    for (const testing::LayoutSeed& s : m.layout.seeds) {
      const GridPoint at = pixel_of(seed_point(s), d.centre, d.radius);
      if (picture.Point(at.x, at.y) != kMapGrey)
        failures.push_back(size + "seed at " + std::to_string(s.position) + ": pixel " + text_of(at) +
                           " not grey after the walk");
    }
    expect_no_failures(failures, "fills at radius " + std::to_string(d.radius));
  }
}

// The whole map drawn at two pixels a grid unit (the disc of a 600 x 600
// picture), zero libration: inside an outline that holds a seed, off every
// smaller outline (the seedless ones stay white, by design), the seeds leave
// no white area of kPocket pixels or more. A seeded outline whose inside
// another line parts, such as one that crosses the border of the connected
// maria, leaves the part its seed does not reach white: a hole in the grey
// where the Moon is dark. Smaller pockets, where a line or dot cuts a corner
// off, are a grid cell or two.
// The white areas of kPocket pixels or more that the seeds leave inside the
// outlines that hold one, off every smaller outline, in a picture of disc d
// that walk_map_stream has drawn; pixel_at places a pair as the picture does.
template <typename PixelAt>
std::vector<std::string> white_pockets(const BuiltInMap& m, const DiscPicture& d,
                                       const PictureSurface& picture, int pocket,
                                       PixelAt pixel_at) {
  struct Shape {
    const MapRecord* record;
    std::vector<GridPoint> polygon;
    std::int64_t area;
    GridPoint lo, hi;
  };
  std::vector<Shape> shapes;
  for (const MapRecord* o : m.outlines) {
    Shape s{o, {}, 0, {d.size, d.size}, {-1, -1}};
    for (const MapPair& p : o->pairs) {
      const GridPoint q = pixel_at(p);
      s.polygon.push_back(q);
      s.lo = {std::max(0, std::min(s.lo.x, q.x)), std::max(0, std::min(s.lo.y, q.y))};
      s.hi = {std::min(d.size - 1, std::max(s.hi.x, q.x)), std::min(d.size - 1, std::max(s.hi.y, q.y))};
    }
    s.area = twice_area(s.polygon);
    shapes.push_back(s);
  }
  std::set<std::int32_t> seeded;
  for (const testing::LayoutSeed& s : m.layout.seeds) seeded.insert(s.outline);
  std::vector<std::string> failures;
  for (const Shape& o : shapes) {
    if (seeded.count(o.record->start) == 0) continue;
    std::set<GridPoint> white;
    for (int y = o.lo.y; y <= o.hi.y; ++y) {
      for (int x = o.lo.x; x <= o.hi.x; ++x) {
        const GridPoint p{x, y};
        if (picture.Point(x, y) != kDiscWhite || locate(p, o.polygon) != Side::inside) continue;
        const bool in_smaller = std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) {
          return s.area < o.area && s.lo.x <= x && x <= s.hi.x && s.lo.y <= y && y <= s.hi.y &&
                 locate(p, s.polygon) != Side::outside;
        });
        if (!in_smaller) white.insert(p);
      }
    }
    // The white areas, side neighbours joined as the fill joins them.
    while (!white.empty()) {
      const GridPoint first = *white.begin();
      std::vector<GridPoint> todo{first};
      white.erase(white.begin());
      int size = 0;
      while (!todo.empty()) {
        const GridPoint p = todo.back();
        todo.pop_back();
        ++size;
        for (const GridPoint q : {GridPoint{p.x + 1, p.y}, GridPoint{p.x - 1, p.y}, GridPoint{p.x, p.y + 1},
                                  GridPoint{p.x, p.y - 1}}) {
          if (white.erase(q) != 0) todo.push_back(q);
        }
      }
      if (size >= pocket)
        failures.push_back("outline " + std::to_string(o.record->start) + ": a white area of " +
                           std::to_string(size) + " pixels inside, first " + text_of(first));
    }
  }
  return failures;
}

TEST(BuiltInMapPicture, SeedsFillTheInsideOfTheirOutlines) {
  constexpr int kPocket = 20;  // pixels: five grid cells
  const BuiltInMap& m = built_in_map();
  LoadedMap loaded;
  build_view_rotation(0, 0, 0);
  const DiscPicture d{503, 251, 2 * kGridRadius};
  PictureSurface picture(d.size, d.size);
  draw_white_disc(d.centre, d.centre, d.radius, picture);
  draw_rim_circle(d.centre, d.centre, d.radius, kMapGrey, picture);
  ProgressLog log;
  walk_map_stream(d.centre, d.centre, d.radius, picture, log);
  expect_no_failures(white_pockets(m, d, picture, kPocket,
                                   [&](const MapPair& p) { return pixel_of(p.grid, d.centre, d.radius); }),
                     "seeded outlines");
}

// The same at the librations of a month, at the axis angles the generator
// checks and in the picture the fill's overlap is measured on. Near the limb
// the ground between two lines shrinks, so a seedless outline that comes
// close to another line there can close off, with it and the lines beside
// them, ground the seeds no longer reach: Dorsa Burnet, one grid unit off
// the connected maria's border by the western limb, left 162 pixels white at
// (7, -6.5); a ridge beside it, placed instead, 72 at (7, 6.5). The outlines
// are placed as the renderer projects them.
TEST(BuiltInMapPicture, SeedsFillTheInsideOfTheirOutlinesAtTheLibrations) {
  constexpr int kPocket = 60;  // pixels: a hole a user sees
  // degrees: the full Moon of 2019-03-21 01:43 UT from 74 W 40 N, its axis angle and libration
  constexpr double kAxis = 24.0569;
  struct View {
    double lib_lon, lib_lat, axis;
  };
  const View views[] = {{0, 0, 20},          {7, 6.5, 0},      {7, -6.5, 0},     {-7, 6.5, 0},
                        {-7, -6.5, 0},        {7, 6.5, 20},     {7, -6.5, 20},    {-7, 6.5, 20},
                        {-7, -6.5, 20},       {0, 0, kAxis},    {7, 6.5, kAxis},  {7, -6.5, kAxis},
                        {-7, 6.5, kAxis},     {-7, -6.5, kAxis}, {3.0941, -5.6737, kAxis}};
  const BuiltInMap& m = built_in_map();
  LoadedMap loaded;
  const DiscPicture d{503, 251, 2 * kGridRadius};
  for (const View& v : views) {
    SCOPED_TRACE("libration " + std::to_string(v.lib_lon) + ", " + std::to_string(v.lib_lat) +
                 ", axis " + std::to_string(v.axis));
    build_view_rotation(v.lib_lon, v.lib_lat, v.axis);
    PictureSurface picture(d.size, d.size);
    draw_white_disc(d.centre, d.centre, d.radius, picture);
    draw_rim_circle(d.centre, d.centre, d.radius, kMapGrey, picture);
    ProgressLog log;
    walk_map_stream(d.centre, d.centre, d.radius, picture, log);
    const auto pixel_at = [&](const MapPair& p) {
      std::int16_t x = 0, y = 0;
      double depth = 0;
      project_map_point(p.lon, p.lat, static_cast<std::int16_t>(d.centre),
                        static_cast<std::int16_t>(d.centre), static_cast<std::int16_t>(d.radius), x, y,
                        depth);
      return GridPoint{x, y};
    };
    expect_no_failures(white_pockets(m, d, picture, kPocket, pixel_at), "seeded outlines");
  }
}

// The whole map drawn on pictures of many sizes and at the extreme
// librations: nothing lands outside the disc's square widened by the star
// marker's reach (the projection puts hidden points inside the disc as
// well), and the walk ends.
TEST(BuiltInMapPicture, DrawsWithinTheDiscAtAnySizeAndLibration) {
  LoadedMap loaded;
  // Pixels the star marker reaches beyond the limb.
  constexpr int kMarkerReach = 3;
  struct Size {
    int width, height;
  };
  // The radius follows from the height alone. Height 101 gives 0.5, rounded to 0; 160 gives 30;
  // 329 gives 114. At 160 by 1000 the radius is 450, so the disc is far wider than the picture and
  // drawing must be cut off at its edges.
  const Size sizes[] = {{1, 1}, {2, 3}, {101, 101}, {160, 1000}, {1000, 160}, {329, 329}, {3000, 3000}};
  struct Libration {
    double lon, lat, axis_pa;
  };
  const Libration librations[] = {{90, 90, 0}, {-90, -90, 137}, {90, -90, 250}, {-90, 90, 359.5}};
  for (const Size& s : sizes) {
    for (const Libration& l : librations) {
      if (s.width > 1000 && &l != &librations[0]) continue;  // the large one once
      MoonPictureGeometry g;
      g.lib_lon = l.lon;
      g.lib_lat = l.lat;
      g.axis_pa = l.axis_pa;
      g.illum_fraction = 0.5;
      g.bright_limb_pa = 90;
      g.centre_x = static_cast<std::int16_t>(std::nearbyint(s.width / 2.0));
      g.centre_y = static_cast<std::int16_t>(std::nearbyint(s.height / 2.0));
      // Heights below 100 would give a negative radius, so it is held at 0. Halves go to the even
      // number: 114.5 becomes 114, and the centre 164.5 becomes 164.
      g.disc_radius = static_cast<std::int16_t>(std::max(0.0, std::nearbyint(s.height / 2.0 - 50)));
      PictureSurface picture(s.width, s.height);
      ProgressLog log;
      const int cx = g.centre_x, cy = g.centre_y, r = g.disc_radius;
      draw_moon_picture(g, PictureOrientation::south_up, picture, log);
      const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height) +
                                " at libration " + std::to_string(l.lon) + ", " + std::to_string(l.lat);
      // Every pixel outside the square stays black.
      const int reach = r + kMarkerReach;
      int stray = 0;
      for (int y = 0; y < s.height; ++y) {
        const bool row_inside = std::abs(y - cy) <= reach;
        for (int x = 0; x < s.width; ++x) {
          // Skips the square of half side reach around the centre, for radius 114 that is 117
          // pixels each way. What remains must still have the colour 0 the picture started with.
          if (row_inside && std::abs(x - cx) <= reach) continue;
          stray += picture.pixels()[static_cast<std::size_t>(y) * s.width + x] != 0;
        }
      }
      EXPECT_EQ(stray, 0) << where;
      // With radius 0 there is no disc to draw, so progress reports are asked for only when there
      // is one.
      if (r > 0) {
        EXPECT_FALSE(log.values.empty()) << where;
      }
    }
  }
}

// The walk alone on the largest picture (lines only, since no seed finds a
// white pixel) and around a disc centred off a picture of one pixel.
TEST(BuiltInMapPicture, WalksTheLargestAndSmallestPictures) {
  LoadedMap loaded;
  build_view_rotation(-90, 90, 45);
  // The radius 3950 used below is 8000 / 2 - 50, the same margin as in the test above. The picture
  // is left black, without a white disc.
  PictureSurface large(8000, 8000);
  ProgressLog log;
  walk_map_stream(4000, 4000, 3950, large, log);
  PictureSurface tiny(1, 1);
  // A disc of radius 125 around x = -200 reaches only to x = -75, so the single pixel at 0 must
  // keep its starting colour while every line is clipped away.
  walk_map_stream(-200, 0, 125, tiny, log);
  EXPECT_EQ(tiny.Point(0, 0), 0u) << "a disc beyond the picture";
}

}  // namespace
}  // namespace selvarin
