// The limb-zone polylines (positions 19423 to 22740) and the limb dots
// (22741 to 22840) of the committed map. Expected values come from the
// layout file, the grid construction and the renderer's rules: a pair is
// drawn when cos(lat) cos(lib_lat) cos(lon + lib_lon) + sin(lat) sin(lib_lat)
// is 0 or more, at the centre plus its grid point at radius 125 with no
// libration, south up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "built_in_map.h"

namespace selvarin {
namespace {

using namespace map_test;

constexpr std::int32_t kFirstPolyline = 19423;
constexpr std::int32_t kLastPolylinePosition = 22740;
constexpr std::int32_t kFirstLimbDot = 22741;
constexpr int kLimbDots = 25;
constexpr int kPolylines = 169;
constexpr int kPolylinePairs = 1490;

// The ring of the run, squared grid units: 112.1 to 124.3 from the centre.
constexpr int kRingInner2 = 12567;  // 112.1^2 = 12566.41
constexpr int kRingOuter2 = 15450;  // 124.3^2 = 15450.49

int distance2(GridPoint p) { return p.x * p.x + p.y * p.y; }
int chebyshev(GridPoint a, GridPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

std::vector<const MapRecord*> polylines(const BuiltInMap& m) {
  return m.starting_in(kFirstPolyline, kLastPolylinePosition);
}

TEST(LimbZone, RunOfPolylinesBeforeTheLimbDots) {
  const BuiltInMap& m = built_in_map();
  const std::vector<const MapRecord*> run = polylines(m);
  ASSERT_EQ(run.size(), static_cast<std::size_t>(kPolylines));
  std::size_t pairs = 0;
  for (const MapRecord* r : run) {
    EXPECT_EQ(r->kind, static_cast<int>(MapRecordKind::clipped_polyline)) << r->start;
    pairs += r->pairs.size();
  }
  EXPECT_EQ(pairs, static_cast<std::size_t>(kPolylinePairs));
  EXPECT_EQ(run.front()->start, kFirstPolyline);
  EXPECT_EQ(run.back()->start + 2 + 2 * static_cast<std::int32_t>(run.back()->pairs.size()), kFirstLimbDot);
  // the kind before the run is the last closed outline, after it the limb dots
  ASSERT_NE(m.record_at(19417), nullptr);
  EXPECT_TRUE(m.record_at(19417)->is_outline());
  ASSERT_NE(m.record_at(kFirstLimbDot), nullptr);
  EXPECT_EQ(m.record_at(kFirstLimbDot)->kind, static_cast<int>(MapRecordKind::clipped_dot));
}

TEST(LimbZone, PointsAreGridPointsInTheRing) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  GridPoint outermost{}, innermost{};
  int most = 0, least = 1 << 30;
  for (const MapRecord* r : polylines(m))
    for (const MapPair& p : r->pairs) {
      const int d2 = distance2(p.grid);
      if (!p.on_grid || d2 < kRingInner2 || d2 > kRingOuter2)
        failures.push_back(pos_text(p.position) + ": " + text_of(p.grid) + " off the ring's grid points");
      if (d2 > most) most = d2, outermost = p.grid;
      if (d2 < least) least = d2, innermost = p.grid;
    }
  expect_no_failures(failures, "ring");
  EXPECT_EQ(outermost, (GridPoint{-118, 39}));
  EXPECT_EQ(innermost, (GridPoint{-5, -112}));
  ASSERT_NE(m.record_at(20459), nullptr);
  EXPECT_EQ(m.record_at(20459)->pairs.front().grid, (GridPoint{-118, 39}));
}

TEST(LimbZone, NoGridPointInTwoRecordsNorOnAClosedOutline) {
  const BuiltInMap& m = built_in_map();
  std::set<GridPoint> outline_points;
  for (const MapRecord* r : m.outlines)
    for (const MapPair& p : r->pairs) outline_points.insert(p.grid);
  std::map<GridPoint, std::int32_t> owner;
  std::vector<std::string> failures;
  for (const MapRecord* r : polylines(m))
    for (const MapPair& p : r->pairs) {
      const auto [it, fresh] = owner.emplace(p.grid, r->start);
      if (!fresh && it->second != r->start)
        failures.push_back(text_of(p.grid) + " in " + std::to_string(it->second) + " and " +
                           std::to_string(r->start));
      if (outline_points.count(p.grid)) failures.push_back(text_of(p.grid) + " also on a closed outline");
    }
  expect_no_failures(failures, "shared points");
}

// Steps go to a neighbouring grid point, but for ten along a row, column or
// diagonal by two units and one by three in the records that begin in
// 20001..22000, and one of two units across and one along in the record at
// 22613; no two consecutive pairs are equal.
TEST(LimbZone, StepsGoToNeighbours) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  int two = 0, three = 0, knight = 0;
  for (const MapRecord* r : polylines(m))
    for (std::size_t i = 1; i < r->pairs.size(); ++i) {
      const GridPoint a = r->pairs[i - 1].grid, b = r->pairs[i].grid;
      const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
      const bool straight = dx == 0 || dy == 0 || dx == dy;
      const std::string where = "record " + std::to_string(r->start) + ", step " + std::to_string(i);
      if (dx == 0 && dy == 0) failures.push_back(where + ": equal pairs");
      if (std::max(dx, dy) <= 1) continue;
      if (r->start == 22613 && std::min(dx, dy) == 1 && std::max(dx, dy) == 2) {
        ++knight;
      } else if (r->start > 20000 && r->start <= 22000 && straight && std::max(dx, dy) <= 3) {
        ++(std::max(dx, dy) == 2 ? two : three);
      } else {
        failures.push_back(where + " of " + std::to_string(dx) + ", " + std::to_string(dy));
      }
    }
  expect_no_failures(failures, "steps");
  EXPECT_EQ(two, 10);
  EXPECT_EQ(three, 1);
  EXPECT_EQ(knight, 1);
}

// With no libration every point of the run faces the viewer: its depth
// cos(lat) cos(lon) is at least that of the outermost point, 0.1073.
TEST(LimbZone, EveryPointIsVisibleWithoutLibration) {
  const BuiltInMap& m = built_in_map();
  constexpr double kDegree = 3.14159265358979323846 / 180;
  std::vector<std::string> failures;
  for (const MapRecord* r : polylines(m))
    for (const MapPair& p : r->pairs)
      if (std::cos(p.lat * kDegree) * std::cos(p.lon * kDegree) < 0.1073)
        failures.push_back(pos_text(p.position) + " " + text_of(p.grid));
  expect_no_failures(failures, "depth at zero libration");
}

TEST(LimbZone, LimbDotsStandAsListedOffEveryOtherRecord) {
  const BuiltInMap& m = built_in_map();
  std::set<GridPoint> others;
  for (const MapRecord& r : m.records)
    if (r.kind != static_cast<int>(MapRecordKind::clipped_dot))
      for (const MapPair& p : r.pairs)
        if (p.on_grid) others.insert(p.grid);
  std::set<GridPoint> polyline_points;
  for (const MapRecord* r : polylines(m))
    for (const MapPair& p : r->pairs) polyline_points.insert(p.grid);
  LoadedMap loaded;
  for (int k = 0; k < kLimbDots; ++k) {
    const std::int32_t start = kFirstLimbDot + 4 * k;
    EXPECT_EQ(map_stream[start], 55.0) << start;
    EXPECT_EQ(map_stream[start + 1], 1.0) << start;
    const MapRecord* r = m.record_at(start);
    ASSERT_NE(r, nullptr) << start;
    ASSERT_EQ(r->pairs.size(), 1u);
    const GridPoint p = r->pairs.front().grid;
    const auto listed = m.layout.grids.find(start + 2);
    ASSERT_NE(listed, m.layout.grids.end()) << start;
    EXPECT_EQ(p, (GridPoint{listed->second.first, listed->second.second})) << start;
    EXPECT_EQ(others.count(p), 0u) << "limb dot at " << start << " on another record's point";
    int nearest = 1 << 30;
    for (const GridPoint q : polyline_points) nearest = std::min(nearest, chebyshev(p, q));
    EXPECT_GE(nearest, 1) << start;
  }
}

// Each limb dot lies one to three grid units from the nearest point of a
// limb-zone polyline: four at one, seventeen at two, four at three.
TEST(LimbZone, LimbDotsLieOneToThreeUnitsFromThePolylines) {
  const BuiltInMap& m = built_in_map();
  std::set<GridPoint> polyline_points;
  for (const MapRecord* r : polylines(m))
    for (const MapPair& p : r->pairs) polyline_points.insert(p.grid);
  std::map<int, int> by_distance;
  for (int k = 0; k < kLimbDots; ++k) {
    const MapRecord* r = m.record_at(kFirstLimbDot + 4 * k);
    ASSERT_NE(r, nullptr);
    int nearest = 1 << 30;
    for (const GridPoint q : polyline_points) nearest = std::min(nearest, chebyshev(r->pairs.front().grid, q));
    ++by_distance[nearest];
  }
  EXPECT_EQ(by_distance, (std::map<int, int>{{1, 4}, {2, 17}, {3, 4}}));
}

// Source: the renderer's rules for a clipped polyline and a clipped dot at
// radius 125 with no libration, one pixel a grid unit.
TEST(LimbZonePicture, ClosedShapeAt20023DrawsItsGridPixels) {
  LoadedMap loaded;
  build_view_rotation(0, 0, 0);
  const DiscPicture d = kGridPicture;
  PictureSurface picture(d.size, d.size);
  for (int y = 0; y < d.size; ++y) picture.Line(0, y, d.size, y, kDiscWhite);
  const std::vector<GridPoint> points{{-58, 107}, {-57, 108}, {-57, 109}, {-58, 109}, {-59, 108}, {-58, 107}};
  const std::int32_t point_count = 6;
  std::int32_t map_cursor = 20025;
  draw_clipped_polyline(point_count, map_cursor, d.centre, d.centre, d.radius, picture);
  EXPECT_EQ(map_cursor, 20037);
  std::set<GridPoint> expected;
  for (std::size_t i = 1; i < points.size(); ++i) add_line_pixels(points[i - 1], points[i], expected);
  std::set<GridPoint> shifted;
  for (const GridPoint p : expected) shifted.insert({d.centre + p.x, d.centre + p.y});
  EXPECT_EQ(pixels_of_colour(picture, kMapGrey), shifted);
}

struct DotCase {
  std::int32_t start;
  double lib_lon, lib_lat;
  bool shown;
  GridPoint grid;  // where it falls with no libration
};

TEST(LimbZonePicture, LimbDotsShowWhenTheyFaceTheViewer) {
  const DotCase cases[] = {
      {22741, 0, 0, true, {-104, 61}},
      {22837, 0, 0, true, {112, 51}},
      {22837, 8, -7, false, {112, 51}},
  };
  LoadedMap loaded;
  const DiscPicture d = kGridPicture;
  for (const DotCase& c : cases) {
    build_view_rotation(c.lib_lon, c.lib_lat, 0);
    PictureSurface picture(d.size, d.size);
    for (int y = 0; y < d.size; ++y) picture.Line(0, y, d.size, y, kDiscWhite);
    const std::int32_t point_count = 1;
    std::int32_t map_cursor = c.start + 2;
    draw_clipped_dot(point_count, map_cursor, d.centre, d.centre, d.radius, picture);
    EXPECT_EQ(map_cursor, c.start + 4);
    const std::set<GridPoint> grey = pixels_of_colour(picture, kMapGrey);
    if (!c.shown) {
      EXPECT_TRUE(grey.empty()) << c.start << " at libration " << c.lib_lon << ", " << c.lib_lat;
      continue;
    }
    if (c.lib_lon == 0 && c.lib_lat == 0)
      EXPECT_EQ(grey, (std::set<GridPoint>{{d.centre + c.grid.x, d.centre + c.grid.y}})) << c.start;
    else
      EXPECT_EQ(grey.size(), 1u) << c.start;
  }
}

}  // namespace
}  // namespace selvarin
