// The single dots of the built-in lunar map, positions 22841 to 24492: 413
// plain dots, four positions each. Expected values come from the printed
// telling rows (the tables below), from the layout facts of the run
// (tools/map_generator/map_layout.txt, whose header says what each directive
// fixes) and from the grid construction: a pair (lon, lat) is the grid point
// x = 125 cos(lat) sin(lon), y = 125 sin(lat). Pixels are derived from the
// projection rule, never read back from the renderer first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "built_in_map.h"

namespace selvarin {
namespace {

using namespace map_test;

// The run: 413 dots from 22841, the last ending at 24492.
constexpr std::int32_t kFirstDot = 22841;
constexpr int kDotCount = 413;
constexpr std::int32_t kLastDotPosition = kFirstDot + 4 * kDotCount - 1;
constexpr int kPlainDot = 88;
// Step of the facing points sampled along the edges of a libration box, degrees.
constexpr double kLibrationStep = 0.1;

// A single dot: its record start and its pair.
struct Dot {
  std::int32_t start;
  MapPair pair;
};

// Distance of a pair from the disc centre, grid units.
long double distance(const MapPair& p) { return std::hypot(p.x, p.y); }

// The dots of the records that start in first..last.
std::vector<Dot> dots_in(const BuiltInMap& m, std::int32_t first, std::int32_t last) {
  std::vector<Dot> out;
  for (const MapRecord* r : m.starting_in(first, last))
    if (r->kind == kPlainDot && r->pairs.size() == 1) out.push_back({r->start, r->pairs[0]});
  return out;
}

std::map<std::int32_t, MapPair> all_dots(const BuiltInMap& m) {
  std::map<std::int32_t, MapPair> out;
  for (const Dot& d : dots_in(m, kFirstDot, kLastDotPosition)) out[d.start] = d.pair;
  return out;
}

// The grid points of the records of a kind (the limb-zone polylines are the
// clipped polylines with grid pairs).
std::set<GridPoint> points_of_kind(const BuiltInMap& m, int kind) {
  std::set<GridPoint> out;
  for (const MapRecord& r : m.records)
    if (r.kind == kind)
      for (const MapPair& p : r.pairs)
        if (p.on_grid) out.insert(p.grid);
  return out;
}

int chebyshev(GridPoint a, GridPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// value rounds to the bound as written, to as many decimals.
double rounded_as(double value, const std::string& written) {
  const double scale = std::pow(10.0, decimals_written(written));
  return std::round(value * scale) / scale;
}

// ---------------------------------------------------------------------------

TEST(SingleDots, EveryFourthPositionStartsAPlainDot) {
  const BuiltInMap& m = built_in_map();
  ASSERT_TRUE(m.layout.errors.empty()) << m.layout.errors.front();
  const auto run = std::find_if(m.layout.dot_runs.begin(), m.layout.dot_runs.end(),
                                [](const testing::LayoutDotRun& r) { return r.kind == kPlainDot; });
  ASSERT_NE(run, m.layout.dot_runs.end());
  EXPECT_EQ(run->first, kFirstDot);
  EXPECT_EQ(run->last, kLastDotPosition);
  LoadedMap loaded;
  for (int k = 0; k < kDotCount; ++k) {
    EXPECT_EQ(map_stream[kFirstDot + 4 * k], kPlainDot) << "dot " << k;
    EXPECT_EQ(map_stream[kFirstDot + 4 * k + 1], 1) << "dot " << k;
  }
  // The run ends right before the first libration-zone polyline.
  EXPECT_NE(map_stream[kFirstDot + 4 * kDotCount], kPlainDot);
}

// Source: the telling rows and edge cases of the single-dot run as printed.
TEST(SingleDots, TellingRowsHoldThePrintedValues) {
  struct Row {
    std::int32_t start;
    double lon, lat;
    bool on_grid;
    GridPoint grid;
  };
  const Row rows[] = {
      {22841, -55.64168425621, 52.37280937117, true, {-63, 99}},   // the first single dot
      {23609, 0, 8.279375698104, true, {0, 18}},                   // on the central meridian
      {23997, -26.06004884634, -44.74881208408, true, {-39, -88}},  // the last that loader 12 writes
      {24001, -23.52433456366, -40.39097962029, true, {-38, -81}},  // the first that loader 13 writes
      {24157, 0, -44.74881208408, true, {0, -88}},
      {24445, 31, 68, false, {}},                                   // whole degrees, off the grid
      {24449, 35, 67, false, {}},
  };
  LoadedMap loaded;
  for (const Row& r : rows) {
    EXPECT_EQ(map_stream[r.start], kPlainDot) << r.start;
    EXPECT_EQ(map_stream[r.start + 1], 1) << r.start;
    EXPECT_EQ(map_stream[r.start + 2], r.lon) << r.start;
    EXPECT_EQ(map_stream[r.start + 3], r.lat) << r.start;
    const MapPair p = read_pair(r.start + 2);
    EXPECT_EQ(p.on_grid, r.on_grid) << r.start;
    if (r.on_grid) {
      EXPECT_EQ(p.grid, r.grid) << r.start;
    }
  }
  // Whole numbers of the run stand only where printed: the two longitudes 0
  // and the four whole degrees.
  const std::set<std::int32_t> whole = {23611, 24159, 24447, 24448, 24451, 24452};
  for (std::int32_t at = kFirstDot; at < kLastDotPosition; at += 4)
    for (const std::int32_t c : {at + 2, at + 3})
      EXPECT_EQ(map_stream[c] == std::trunc(map_stream[c]), whole.count(c) == 1) << "position " << c;
}

// Strips: each dot one step right, down or both from the one before; patch:
// column by column, each column an unbroken run of y that meets the one before.
TEST(SingleDots, GroupsLieInsideTheirNarrowOutlines) {
  const BuiltInMap& m = built_in_map();
  ASSERT_EQ(m.layout.dot_groups.size(), 4u);
  std::map<std::int32_t, std::vector<GridPoint>> outline;
  for (const MapRecord* r : m.outlines) outline[r->start] = r->grid_points();
  std::map<GridPoint, std::int32_t> group_of;
  for (const testing::LayoutDotGroup& g : m.layout.dot_groups)
    for (const auto& [start, p] : dots_in(m, g.first, g.last)) group_of[p.grid] = g.first;
  for (const testing::LayoutDotGroup& g : m.layout.dot_groups) {
    const std::string where = "group " + std::to_string(g.first);
    const auto dots = dots_in(m, g.first, g.last);
    ASSERT_EQ(static_cast<std::int32_t>(dots.size()), (g.last - g.first + 1) / 4) << where;
    ASSERT_TRUE(outline.count(g.outline)) << where;
    for (std::size_t i = 0; i < dots.size(); ++i) {
      const GridPoint p = dots[i].pair.grid;
      EXPECT_TRUE(dots[i].pair.on_grid) << where;
      EXPECT_EQ(locate(p, outline[g.outline]), Side::inside) << where << ": " << text_of(p);
      for (const auto& [q, group] : group_of) {
        if (chebyshev(p, q) == 1) {
          EXPECT_EQ(group, g.first) << where << ": " << text_of(p) << " touches " << text_of(q);
        }
      }
      if (i == 0) continue;
      const GridPoint a = dots[i - 1].pair.grid;
      const int dx = p.x - a.x, dy = p.y - a.y;
      if (g.shape == testing::LayoutDotShape::strip) {
        EXPECT_TRUE((dx == 1 && dy == 0) || (dx == 0 && dy == 1) || (dx == 1 && dy == 1))
            << where << ": " << text_of(a) << " to " << text_of(p);
      } else {
        EXPECT_TRUE(dx == 1 || (dx == 0 && dy == 1)) << where << ": " << text_of(a) << " to " << text_of(p);
      }
    }
    if (g.shape == testing::LayoutDotShape::patch) {
      // Written a column at a time with y rising, so each column is an
      // unbroken run of y; each must share a y with the column before.
      std::map<int, std::set<int>> column;
      for (const auto& [start, p] : dots) column[p.grid.x].insert(p.grid.y);
      for (auto it = std::next(column.begin()); it != column.end(); ++it) {
        const auto& before = std::prev(it)->second;
        EXPECT_EQ(it->first, std::prev(it)->first + 1) << where << ": a column missing";
        EXPECT_TRUE(std::any_of(it->second.begin(), it->second.end(), [&](int y) { return before.count(y); }))
            << where << ": column " << it->first << " does not meet the one before";
      }
    }
  }
  for (const testing::LayoutGridBox& b : m.layout.grid_boxes) {
    int x0 = 1000, x1 = -1000, y0 = 1000, y1 = -1000;
    for (const auto& [start, p] : dots_in(m, b.first, b.last)) {
      if (!p.on_grid) continue;
      x0 = std::min(x0, p.grid.x);
      x1 = std::max(x1, p.grid.x);
      y0 = std::min(y0, p.grid.y);
      y1 = std::max(y1, p.grid.y);
    }
    EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({b.x_min, b.x_max, b.y_min, b.y_max}))
        << "grid box of " << b.first << ".." << b.last;
  }
}

TEST(SingleDots, NoTwoShareAPointAndOneLiesOnAnOutline) {
  const BuiltInMap& m = built_in_map();
  ASSERT_FALSE(m.layout.dots_apart.empty());
  const std::set<GridPoint> outline = points_of_kind(m, 99), seeds = points_of_kind(m, 33),
                            limb_dots = points_of_kind(m, 55), polylines = points_of_kind(m, 11);
  for (const testing::LayoutTotal& apart : m.layout.dots_apart) {
    std::set<GridPoint> seen;
    std::vector<std::string> failures;
    int on_outline = 0;
    for (const auto& [start, p] : dots_in(m, apart.first, apart.last)) {
      if (!p.on_grid) continue;
      const std::string at = "dot " + std::to_string(start) + " " + text_of(p.grid);
      if (!seen.insert(p.grid).second) failures.push_back(at + ": a second dot there");
      if (seeds.count(p.grid)) failures.push_back(at + ": on a seed");
      if (limb_dots.count(p.grid)) failures.push_back(at + ": on a limb dot");
      if (polylines.count(p.grid)) failures.push_back(at + ": on a polyline point");
      on_outline += static_cast<int>(outline.count(p.grid));
    }
    expect_no_failures(failures, "dots apart");
    EXPECT_EQ(on_outline, apart.total) << "dots on a closed-outline point";
  }
}

TEST(SingleDots, LieAtTheListedDistancesFromTheOutlines) {
  const BuiltInMap& m = built_in_map();
  ASSERT_FALSE(m.layout.dot_distances.empty());
  std::set<GridPoint> lines = points_of_kind(m, 99);
  // The limb-zone polylines are the clipped polylines whose pairs lie on the grid.
  for (const GridPoint p : points_of_kind(m, 11)) lines.insert(p);
  for (const testing::LayoutDotDistances& d : m.layout.dot_distances) {
    std::map<int, int> got;
    for (const auto& [start, p] : dots_in(m, d.first, d.last)) {
      if (!p.on_grid) continue;
      int nearest = 1000;
      for (const GridPoint q : lines) nearest = std::min(nearest, chebyshev(p.grid, q));
      ++got[nearest];
    }
    for (const testing::LayoutCountBin& bin : d.bins) {
      int n = 0;
      for (int u = bin.low; u <= bin.high; ++u) n += got[u];
      EXPECT_EQ(n, bin.records) << "dots " << bin.low << " to " << bin.high << " units from an outline point";
    }
  }
}

TEST(SingleDots, NeighboursAreTheGroupsAndOnePair) {
  const BuiltInMap& m = built_in_map();
  const std::map<std::int32_t, MapPair> dots = all_dots(m);
  ASSERT_FALSE(m.layout.isolated.empty());
  std::vector<std::pair<std::int32_t, GridPoint>> grid;
  for (const auto& [start, p] : dots)
    if (p.on_grid) grid.push_back({start, p.grid});
  const auto neighbours = [&](std::int32_t start, GridPoint p) {
    std::vector<std::int32_t> out;
    for (const auto& [s, q] : grid)
      if (s != start && chebyshev(p, q) == 1) out.push_back(s);
    return out;
  };
  for (const testing::LayoutTotal& t : m.layout.isolated) {
    int alone = 0;
    for (const auto& [s, p] : grid)
      if (s >= t.first && s <= t.last && neighbours(s, p).empty()) ++alone;
    EXPECT_EQ(alone, t.total) << "dots with no dot beside them";
  }
  for (const testing::LayoutDotPair& pair : m.layout.dot_pairs) {
    EXPECT_EQ(neighbours(pair.a, dots.at(pair.a).grid), std::vector<std::int32_t>{pair.b});
    EXPECT_EQ(neighbours(pair.b, dots.at(pair.b).grid), std::vector<std::int32_t>{pair.a});
  }
}

// Each stretch's smallest and largest longitude, latitude and distance from
// the centre, rounded as printed, and the tallies of the whole run.
TEST(SingleDots, StretchesSpanTheirPrintedRanges) {
  const BuiltInMap& m = built_in_map();
  ASSERT_FALSE(m.layout.spans.empty());
  for (const testing::LayoutSpan& s : m.layout.spans) {
    const auto dots = dots_in(m, s.first, s.last);
    ASSERT_FALSE(dots.empty()) << s.first;
    double lon0 = 1e9, lon1 = -1e9, lat0 = 1e9, lat1 = -1e9, d0 = 1e9, d1 = -1e9;
    for (const auto& [start, p] : dots) {
      lon0 = std::min(lon0, p.lon);
      lon1 = std::max(lon1, p.lon);
      lat0 = std::min(lat0, p.lat);
      lat1 = std::max(lat1, p.lat);
      d0 = std::min(d0, static_cast<double>(distance(p)));
      d1 = std::max(d1, static_cast<double>(distance(p)));
    }
    const std::string where = "span " + std::to_string(s.first) + ".." + std::to_string(s.last);
    EXPECT_EQ(rounded_as(lon0, s.lon_min), std::stod(s.lon_min)) << where;
    EXPECT_EQ(rounded_as(lon1, s.lon_max), std::stod(s.lon_max)) << where;
    EXPECT_EQ(rounded_as(lat0, s.lat_min), std::stod(s.lat_min)) << where;
    EXPECT_EQ(rounded_as(lat1, s.lat_max), std::stod(s.lat_max)) << where;
    EXPECT_EQ(rounded_as(d0, s.distance_min), std::stod(s.distance_min)) << where;
    EXPECT_EQ(rounded_as(d1, s.distance_max), std::stod(s.distance_max)) << where;
  }
  for (const testing::LayoutBeyond& b : m.layout.beyond) {
    const auto dots = dots_in(m, b.first, b.last);
    const auto n = std::count_if(dots.begin(), dots.end(),
                                 [&](const Dot& d) { return distance(d.pair) > std::stod(b.distance); });
    EXPECT_EQ(n, b.total) << "dots beyond " << b.distance;
  }
  for (const testing::LayoutHemispheres& h : m.layout.hemispheres) {
    int north = 0, south = 0, north_positive = 0;
    for (const auto& [start, p] : dots_in(m, h.first, h.last)) {
      north += p.lat > 0;
      south += p.lat < 0;
      north_positive += p.lat > 0 && p.lon > 0;
    }
    EXPECT_EQ(north, h.north);
    EXPECT_EQ(south, h.south);
    EXPECT_EQ(north_positive, h.north_positive);
  }
}

// point_depth = cos lat cos q cos(lon + p) + sin lat sin q for the facing
// point (-p, q); its smallest over a box of librations lies on the box's edge.
TEST(SingleDots, StayVisibleAtEveryLibrationOfTheBox) {
  const BuiltInMap& m = built_in_map();
  ASSERT_FALSE(m.layout.min_depth.empty());
  const double rad = 3.14159265358979 / 180;
  for (const testing::LayoutMinDepth& d : m.layout.min_depth) {
    const double box_lon = std::stod(d.lon), box_lat = std::stod(d.lat), least = std::stod(d.depth);
    std::vector<std::pair<double, double>> edge;
    for (double t = -box_lon; t <= box_lon + 1e-9; t += kLibrationStep) {
      edge.push_back({t, -box_lat});
      edge.push_back({t, box_lat});
    }
    for (double t = -box_lat; t <= box_lat + 1e-9; t += kLibrationStep) {
      edge.push_back({-box_lon, t});
      edge.push_back({box_lon, t});
    }
    std::vector<std::string> failures;
    for (const auto& [start, p] : dots_in(m, d.first, d.last)) {
      double lowest = 2;
      for (const auto& [lib_lon, lib_lat] : edge)
        lowest = std::min(lowest, std::cos(p.lat * rad) * std::cos(lib_lat * rad) * std::cos((p.lon + lib_lon) * rad) +
                                      std::sin(p.lat * rad) * std::sin(lib_lat * rad));
      if (lowest < least) failures.push_back("dot " + std::to_string(start) + ": " + std::to_string(lowest));
    }
    expect_no_failures(failures, "depth");
  }
}

// A grid dot's stored values are those of its grid row and point wherever
// they recur in the closed outlines and seeds.
TEST(SingleDots, StoreTheSameValuesAsTheOutlinesOfTheirRowAndPoint) {
  const BuiltInMap& m = built_in_map();
  const std::map<std::int32_t, MapPair> dots = all_dots(m);
  std::map<int, double> row_lat;
  std::map<GridPoint, double> point_lon;
  for (const MapPair* p : m.checked_pairs()) {
    row_lat.emplace(p->grid.y, p->lat);
    point_lon.emplace(p->grid, p->lon);
  }
  std::vector<std::string> failures;
  for (const auto& [start, p] : dots) {
    if (!p.on_grid) continue;
    if (row_lat.count(p.grid.y) && row_lat[p.grid.y] != p.lat)
      failures.push_back("dot " + std::to_string(start) + ": row " + std::to_string(p.grid.y));
    if (point_lon.count(p.grid) && point_lon[p.grid] != p.lon)
      failures.push_back("dot " + std::to_string(start) + ": point " + text_of(p.grid));
  }
  expect_no_failures(failures, "stored values");
  const auto off = std::count_if(dots.begin(), dots.end(), [](const auto& d) { return !d.second.on_grid; });
  EXPECT_EQ(off, 2) << "dots off the grid";
}

// ---------------------------------------------------------------------------
// The dots as the renderer draws them.

class NoProgress : public RenderProgress {
 public:
  void set_progress_value(double) override {}
};

// The pixel of map point (lon, lat) by the projection rule: the view rotation
// rows from lib_lon p, lib_lat q and axis_pa r, then floor(c + radius * row . v + 0.5).
GridPoint projected(double lon, double lat, double p, double q, double r, int cx, int cy, int radius) {
  const double k = 3.14159265358979 / 180;
  const double sp = std::sin(p * k), cp = std::cos(p * k), sq = std::sin(q * k), cq = std::cos(q * k),
               sr = std::sin(r * k), cr = std::cos(r * k);
  const double vx = std::cos(lat * k) * std::sin(lon * k), vy = std::sin(lat * k),
               vz = std::cos(lat * k) * std::cos(lon * k);
  const double x = (cp * cr + sp * sr * sq) * vx + sr * cq * vy + (sp * cr - cp * sr * sq) * vz;
  const double y = (-cp * sr + sp * cr * sq) * vx + cr * cq * vy + (-sp * sr - cp * cr * sq) * vz;
  return {static_cast<int>(std::floor(cx + radius * x + 0.5)), static_cast<int>(std::floor(cy + radius * y + 0.5))};
}

// South up at zero libration and axis angle 0 with radius 125, each grid dot
// lands on the disc centre plus its grid point; the two whole-degree dots on
// their projections.
TEST(SingleDotsPicture, DrawnAtTheirGridPointsAtZeroLibration) {
  const BuiltInMap& m = built_in_map();
  const std::map<std::int32_t, MapPair> dots = all_dots(m);
  constexpr int kSize = 401, kCentre = 200;
  std::set<GridPoint> expected;
  for (const auto& [start, p] : dots)
    expected.insert(p.on_grid ? GridPoint{kCentre + p.grid.x, kCentre + p.grid.y}
                              : projected(p.lon, p.lat, 0, 0, 0, kCentre, kCentre, kGridRadius));
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kDotCount));

  LoadedMap loaded;
  build_view_rotation(0, 0, 0);
  PictureSurface picture(kSize, kSize);
  for (int k = 0; k < kDotCount; ++k) {
    const std::int32_t point_count = 1;
    std::int32_t map_cursor = kFirstDot + 4 * k + 2;
    draw_plain_dot(point_count, map_cursor, kCentre, kCentre, kGridRadius, picture);
    EXPECT_EQ(map_cursor, kFirstDot + 4 * k + 4);
  }
  std::set<GridPoint> grey;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (picture.Point(x, y) == kMapGrey) grey.insert({x, y});
  EXPECT_EQ(grey, expected);

  // The whole picture, south up and fully lit: every dot's pixel is grey.
  MoonPictureGeometry g;
  g.illum_fraction = 1;
  g.bright_limb_pa = 90;
  g.centre_x = kCentre;
  g.centre_y = kCentre;
  g.disc_radius = kGridRadius;
  g.star_pa = 90;
  PictureSurface whole(kSize, kSize);
  NoProgress progress;
  draw_moon_picture(g, PictureOrientation::south_up, whole, progress);
  for (const GridPoint p : expected) EXPECT_EQ(whole.Point(p.x, p.y), kMapGrey) << text_of(p);
}

// Plain dots are not clipped: the whole-degree ones stand at their
// projections whichever way the globe is turned, hidden side included.
TEST(SingleDotsPicture, WholeDegreeDotsDrawnAtEveryLibration) {
  struct Dot {
    std::int32_t start;
    double lon, lat;
  };
  const Dot dots[] = {{24445, 31, 68}, {24449, 35, 67}};
  struct View {
    const char* name;
    double lib_lon, lib_lat, axis_pa;
  };
  const View views[] = {
      {"zero", 0, 0, 0},          {"box corner", 8, -7, 20},   {"other corner", -8, 7, 340},
      {"far side", 180, 0, 90},   {"pole away", 0, -90, 137},  {"extreme", -90, 90, 359.5},
      {"hidden", 120, -60, 250},
  };
  constexpr int kSize = 321, kCentre = 160, kRadius = 150;
  LoadedMap loaded;
  for (const View& v : views) {
    build_view_rotation(v.lib_lon, v.lib_lat, v.axis_pa);
    for (const Dot& d : dots) {
      PictureSurface picture(kSize, kSize);
      const std::int32_t point_count = 1;
      std::int32_t map_cursor = d.start + 2;
      draw_plain_dot(point_count, map_cursor, kCentre, kCentre, kRadius, picture);
      const GridPoint want = projected(d.lon, d.lat, v.lib_lon, v.lib_lat, v.axis_pa, kCentre, kCentre, kRadius);
      std::vector<GridPoint> grey;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if (picture.Point(x, y) == kMapGrey) grey.push_back({x, y});
      EXPECT_EQ(grey, std::vector<GridPoint>{want}) << v.name << ", dot " << d.start;
    }
  }
}

}  // namespace
}  // namespace selvarin
