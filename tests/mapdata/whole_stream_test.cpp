// The whole committed map stream as the renderer's walk meets it: its six
// runs of records, the totals they come to and where the walk ends.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "built_in_map.h"

namespace selvarin {
namespace {

using namespace map_test;

// One run of records: where it starts and ends, its kind and its records.
struct MapRun {
  const char* name;
  // Both ends are inclusive. The runs abut, each starting one past the end of the previous one, so
  // together they cover positions 1 to 27084 without a gap.
  std::int32_t first, last;  // positions of the run
  MapRecordKind kind;
  std::size_t records;
};

// For the kinds with one pair per record the count follows from the range at four positions each:
// 413 single dots take 1652 positions, 22841 to 24492.
constexpr MapRun kRuns[] = {
    {"closed outlines", 1, 19422, MapRecordKind::closed_outline, 855},
    {"limb-zone polylines", 19423, 22740, MapRecordKind::clipped_polyline, 169},
    {"limb dots", 22741, 22840, MapRecordKind::clipped_dot, 25},
    {"single dots", 22841, 24492, MapRecordKind::plain_dot, 413},
    {"libration-zone polylines", 24493, 26872, MapRecordKind::clipped_polyline, 407},
    {"fill seeds", 26873, 27084, MapRecordKind::fill_seed, 53},
};

TEST(WholeStream, WalkMeetsTheSixRunsAndEndsWithTheStream) {
  const BuiltInMap& m = built_in_map();
  ASSERT_TRUE(m.walk_error.empty()) << m.walk_error;
  // The six counts below add up to this total, so a record starting outside every run would show
  // up here.
  EXPECT_EQ(m.records.size(), 1922u);
  for (const MapRun& run : kRuns) {
    const std::vector<const MapRecord*> records = m.starting_in(run.first, run.last);
    EXPECT_EQ(records.size(), run.records) << run.name;
    for (const MapRecord* r : records) EXPECT_EQ(r->kind, static_cast<int>(run.kind)) << run.name << " " << r->start;
    // Must stop the test here, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(records.empty()) << run.name;
    EXPECT_EQ(records.front()->start, run.first) << run.name;
    const MapRecord* last = records.back();
    // A record takes two header positions and two per pair. The last fill seed, with one pair,
    // starts at 27081 and so ends right before 27085.
    EXPECT_EQ(last->start + 2 + 2 * static_cast<std::int32_t>(last->pairs.size()), run.last + 1) << run.name;
  }
  std::size_t pairs = 0;
  for (const MapRecord& r : m.records) pairs += r.pairs.size();
  // Ties the totals to the stream length: 2 * 1922 header positions plus 2 * 11620 coordinates
  // make 27084.
  EXPECT_EQ(pairs, 11620u);
}

TEST(WholeStream, NoTwoRecordsAreEqual) {
  const BuiltInMap& m = built_in_map();
  // The key is the kind plus the pairs in stored order, compared as exact doubles; the same points
  // reversed or under another kind count as different. The value is the start of the first record
  // with that key.
  std::map<std::tuple<int, std::vector<std::pair<double, double>>>, std::int32_t> seen;
  std::vector<std::string> failures;
  for (const MapRecord& r : m.records) {
    if (r.pairs.empty()) continue;  // headers of no kind
    std::vector<std::pair<double, double>> pairs;
    for (const MapPair& p : r.pairs) pairs.push_back({p.lon, p.lat});
    const auto [it, fresh] = seen.emplace(std::make_tuple(r.kind, pairs), r.start);
    if (!fresh) failures.push_back(std::to_string(r.start) + " repeats " + std::to_string(it->second));
  }
  expect_no_failures(failures, "equal records");
}

TEST(WholeStream, NoTwoDotOrSeedRecordsShareAPoint) {
  const BuiltInMap& m = built_in_map();
  // The kind is left out of the key, so a seed standing on a plain dot fails just as two plain
  // dots would.
  std::map<std::pair<double, double>, std::int32_t> owner;
  std::vector<std::string> failures;
  for (const MapRecord& r : m.records) {
    if (r.kind != static_cast<int>(MapRecordKind::clipped_dot) &&
        r.kind != static_cast<int>(MapRecordKind::plain_dot) &&
        r.kind != static_cast<int>(MapRecordKind::fill_seed))
      continue;
    const MapPair& p = r.pairs.front();
    const auto [it, fresh] = owner.emplace(std::make_pair(p.lon, p.lat), r.start);
    if (!fresh) failures.push_back(std::to_string(r.start) + " shares its point with " + std::to_string(it->second));
  }
  expect_no_failures(failures, "shared dot points");
}

}  // namespace
}  // namespace selvarin
