// The libration-zone polylines of the committed map (positions 24493 to
// 26872) against the layout facts of tools/map_generator/map_layout.txt, and
// as the renderer clips them. Expected values come from that file (the
// sectors, shapes, masks and totals it writes down) and from the rules of the
// picture: a pair (lon, lat) in degrees lies on the visible hemisphere when
// cos lat cos lib_lat cos(lon + lib_lon) + sin lat sin lib_lat >= 0, and lands
// at floor(centre + radius * (row . v) + 0.5) with the rows of the view
// rotation; this file works both out on its own, in long double.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "built_in_map.h"

namespace selvarin {
namespace {

using namespace map_test;

constexpr std::int32_t kRunFirst = 24493;
constexpr std::int32_t kRunLast = 26872;
constexpr int kPolyline = 11;
constexpr long double kPi = kPiLong;
// Two stored degrees closer than this are the same value (they are whole or
// half degrees, exactly representable).
constexpr double kSame = 1e-12;

struct Pair {
  double lon = 0, lat = 0;  // map longitude and latitude, degrees, as stored
  friend bool operator==(const Pair&, const Pair&) = default;
  friend auto operator<=>(const Pair&, const Pair&) = default;
};

struct ZoneRecord {
  std::int32_t start = 0;
  int kind = 0;
  std::vector<Pair> pairs;
  bool closed() const { return pairs.size() >= 2 && pairs.front() == pairs.back(); }
};

// The records of the run as the walk of the whole stream meets them.
struct ZoneRun {
  const testing::MapLayout* layout_facts = nullptr;
  std::vector<ZoneRecord> records;
  std::map<std::int32_t, std::size_t> by_start;
  std::int32_t end = 0;  // the position after the last record

  const testing::MapLayout& layout() const { return *layout_facts; }
  const ZoneRecord* at(std::int32_t start) const {
    const auto it = by_start.find(start);
    return it == by_start.end() ? nullptr : &records[it->second];
  }
  std::vector<const ZoneRecord*> starting_in(std::int32_t first, std::int32_t last) const {
    std::vector<const ZoneRecord*> out;
    for (auto it = by_start.lower_bound(first); it != by_start.end() && it->first <= last; ++it)
      out.push_back(&records[it->second]);
    return out;
  }
};

ZoneRun read_zone_run() {
  const BuiltInMap& m = built_in_map();
  ZoneRun run;
  run.layout_facts = &m.layout;
  run.end = kRunFirst;
  for (const MapRecord* r : m.starting_in(kRunFirst, kRunLast)) {
    ZoneRecord z;
    z.start = r->start;
    z.kind = r->kind;
    for (const MapPair& p : r->pairs) z.pairs.push_back({p.lon, p.lat});
    run.by_start[z.start] = run.records.size();
    run.end = r->start + 2 + 2 * static_cast<std::int32_t>(r->pairs.size());
    run.records.push_back(std::move(z));
  }
  return run;
}

const ZoneRun& zone_run() {
  static const ZoneRun r = read_zone_run();
  return r;
}

// value rounded to the decimals of text equals text (the layout writes its
// degrees to the digits the description prints).
bool rounds_to(long double value, const std::string& text) {
  const long double scale = std::pow(10.0L, decimals_written(text));
  return std::llround(value * scale) == std::llround(static_cast<long double>(read_double(text)) * scale);
}

bool same_lon(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d < kSame || 360.0 - d < kSame;
}

struct Vec {
  long double x, y, z;
};
Vec unit(Pair p) {
  const long double lo = p.lon * kPi / 180, la = p.lat * kPi / 180;
  return {std::cos(la) * std::sin(lo), std::sin(la), std::cos(la) * std::cos(lo)};
}
long double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
long double degrees_between(Pair a, Pair b) {
  const Vec u = unit(a), v = unit(b);
  const Vec c{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return std::atan2(std::sqrt(dot(c, c)), dot(u, v)) * 180 / kPi;
}
long double from_centre(Pair p) { return degrees_between({0, 0}, p); }

// The spherical mean of the record's distinct pairs, and its extent.
struct Shape {
  long double lon, lat, extent;
};
Shape shape_of(const ZoneRecord& r) {
  std::vector<Pair> distinct;
  for (const Pair& p : r.pairs)
    if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
  Vec s{0, 0, 0};
  for (const Pair& p : distinct) {
    const Vec u = unit(p);
    s = {s.x + u.x, s.y + u.y, s.z + u.z};
  }
  const long double n = std::sqrt(dot(s, s));
  Shape out{std::atan2(s.x, s.z) * 180 / kPi, std::asin(s.y / n) * 180 / kPi, 0};
  for (std::size_t i = 0; i < distinct.size(); ++i)
    for (std::size_t j = i + 1; j < distinct.size(); ++j)
      out.extent = std::max(out.extent, degrees_between(distinct[i], distinct[j]));
  return out;
}

bool is_whole(double v) { return v == std::trunc(v); }
bool is_half(double v) { return !is_whole(v) && is_whole(2 * v); }

std::string text_of(Pair p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", p.lon, p.lat);
  return buf;
}

// ---------------------------------------------------------------------------
// The stored run.

TEST(LibrationZone, RunIsClippedPolylinesInWholeAndHalfDegrees) {
  const ZoneRun& r = zone_run();
  ASSERT_TRUE(r.layout().errors.empty()) << r.layout().errors.front();
  for (const ZoneRecord& rec : r.records) EXPECT_EQ(rec.kind, kPolyline) << rec.start;
  EXPECT_EQ(r.end, kRunLast + 1) << "the run ends right before the first fill seed";
  ASSERT_EQ(r.layout().degrees.size(), 1u);
  const testing::LayoutDegrees& d = r.layout().degrees.front();
  int whole = 0, half = 0;
  std::vector<std::string> failures;
  for (const ZoneRecord& rec : r.records) {
    for (const Pair& p : rec.pairs) {
      for (double v : {p.lon, p.lat}) {
        if (is_whole(v)) {
          ++whole;
          // a whole degree is stored as a 16-bit integer
          if (v < -32768 || v > 32767) failures.push_back(std::to_string(rec.start) + ": " + text_of(p));
        } else if (is_half(v)) {
          ++half;
        } else {
          failures.push_back("record " + std::to_string(rec.start) + ": " + text_of(p) +
                             " is neither a whole nor a half degree");
        }
      }
    }
  }
  expect_no_failures(failures, "encoding");
  EXPECT_EQ(whole, d.whole);
  EXPECT_EQ(half, d.half);
}

// A whole-degree pair is a grid point only on the equator at longitude 0,
// +-90 or 180 (125 sin lat and 125 cos lat sin lon are whole numbers there
// and nowhere else within latitudes -89 to 89); the run has it only as the
// first and last pair of the loop at 26115.
TEST(LibrationZone, OnlyTheLoopAt26115HoldsAGridPair) {
  std::vector<std::string> where;
  for (const ZoneRecord& rec : zone_run().records)
    for (std::size_t k = 0; k < rec.pairs.size(); ++k) {
      const Pair& p = rec.pairs[k];
      if (p.lat == 0 && (same_lon(p.lon, 0) || same_lon(p.lon, 90) || same_lon(p.lon, -90) ||
                         same_lon(p.lon, 180)))
        where.push_back(std::to_string(rec.start) + " pair " + std::to_string(k + 1) + " " + text_of(p));
    }
  const std::vector<std::string> expected = {"26115 pair 1 (-90, 0)", "26115 pair 10 (-90, 0)"};
  EXPECT_EQ(where, expected);
}

TEST(LibrationZone, NoTwoRecordsAreEqualAndNoneRepeatsAPair) {
  std::set<std::vector<Pair>> seen;
  std::vector<std::string> failures;
  for (const ZoneRecord& rec : zone_run().records) {
    if (!seen.insert(rec.pairs).second) failures.push_back("record " + std::to_string(rec.start) + " repeats another");
    std::set<Pair> own(rec.pairs.begin(), rec.pairs.end() - (rec.closed() ? 1 : 0));
    if (own.size() != rec.pairs.size() - (rec.closed() ? 1 : 0))
      failures.push_back("record " + std::to_string(rec.start) + " repeats a pair");
  }
  expect_no_failures(failures, "records");
}

// Every pair lies in its sector's latitudes and longitudes (or at a polar
// longitude the sector allows), and every end of those ranges is reached.
TEST(LibrationZone, SectorsKeepTheirRanges) {
  const ZoneRun& r = zone_run();
  ASSERT_EQ(r.layout().sectors.size(), 5u);
  std::vector<std::string> failures;
  for (const testing::LayoutSector& s : r.layout().sectors) {
    const std::string name = "sector " + std::to_string(s.first);
    std::vector<std::pair<double, double>> lons;
    for (const auto& l : r.layout().sector_lons)
      if (l.first == s.first && l.last == s.last) lons.push_back({read_double(l.lon_min), read_double(l.lon_max)});
    std::vector<testing::LayoutSectorPolar> polar;
    for (const auto& p : r.layout().sector_polar)
      if (p.first == s.first && p.last == s.last) polar.push_back(p);
    double lat_lo = 90, lat_hi = -90;
    std::set<double> reached;
    for (const ZoneRecord* rec : r.starting_in(s.first, s.last)) {
      for (const Pair& p : rec->pairs) {
        lat_lo = std::min(lat_lo, p.lat);
        lat_hi = std::max(lat_hi, p.lat);
        const bool in_range = std::any_of(lons.begin(), lons.end(), [&](auto ab) {
          return ab.first <= p.lon && p.lon <= ab.second;
        });
        const bool at_pole = std::any_of(polar.begin(), polar.end(), [&](const auto& q) {
          return same_lon(p.lon, read_double(q.lon)) && read_double(q.lat_from) <= p.lat && p.lat <= read_double(q.lat_to);
        });
        if (!in_range && !at_pole)
          failures.push_back(name + ": record " + std::to_string(rec->start) + " " + text_of(p));
        reached.insert(p.lon);
      }
    }
    if (lat_lo != read_double(s.lat_min) || lat_hi != read_double(s.lat_max))
      failures.push_back(name + ": latitudes " + std::to_string(lat_lo) + " to " + std::to_string(lat_hi));
    for (auto [a, b] : lons)
      for (double end : {a, b})
        if (!reached.count(end)) failures.push_back(name + ": longitude " + std::to_string(end) + " not reached");
    for (const auto& q : polar) {
      const bool hit = std::any_of(reached.begin(), reached.end(), [&](double v) { return same_lon(v, read_double(q.lon)); });
      if (!hit) failures.push_back(name + ": polar longitude " + q.lon + " not reached");
    }
  }
  expect_no_failures(failures, "sectors");
}

// The records the layout describes one by one: centre and extent, the sense
// a loop turns in, longitude ranges of given pairs.
TEST(LibrationZone, DescribedRecordsHaveTheirShapes) {
  const ZoneRun& r = zone_run();
  std::vector<std::string> failures;
  ASSERT_FALSE(r.layout().shapes.empty());
  for (const testing::LayoutShape& s : r.layout().shapes) {
    const ZoneRecord* rec = r.at(s.start);
    ASSERT_NE(rec, nullptr) << s.start;
    Shape got = shape_of(*rec);
    if (read_double(s.lon) == 180 && got.lon < 0) got.lon += 360;  // the antimeridian written as 180
    if (!rounds_to(got.lon, s.lon) || !rounds_to(got.lat, s.lat) || !rounds_to(got.extent, s.extent)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%d: centre (%.3Lf, %.3Lf), extent %.3Lf", s.start, got.lon, got.lat,
                    got.extent);
      failures.push_back(buf);
    }
  }
  ASSERT_EQ(r.layout().turns_clockwise.size(), 10u);
  for (const auto& [start, clockwise] : r.layout().turns_clockwise) {
    const ZoneRecord* rec = r.at(start);
    ASSERT_TRUE(rec != nullptr && rec->closed()) << start;
    // The plane tangent at the centre, seen from outside with north down as
    // the south-up picture shows it: x toward growing map longitude, y (down)
    // toward lunar north. Clockwise on that screen is a positive shoelace sum.
    const Shape c = shape_of(*rec);
    const Pair centre{static_cast<double>(c.lon), static_cast<double>(c.lat)};
    const Vec u = unit(centre);
    const long double cl = std::cos(c.lon * kPi / 180), sl = std::sin(c.lon * kPi / 180);
    const Vec east{cl, 0, -sl};
    const Vec north{u.y * east.z - u.z * east.y, u.z * east.x - u.x * east.z, u.x * east.y - u.y * east.x};
    long double sum = 0;
    for (std::size_t k = 0; k + 1 < rec->pairs.size(); ++k) {
      const Vec a = unit(rec->pairs[k]), b = unit(rec->pairs[k + 1]);
      sum += dot(a, east) * dot(b, north) - dot(b, east) * dot(a, north);
    }
    if ((sum > 0) != clockwise) failures.push_back(std::to_string(start) + " turns the other way");
  }
  for (const testing::LayoutLons& l : r.layout().lons) {
    const ZoneRecord* rec = r.at(l.start);
    ASSERT_TRUE(rec != nullptr && static_cast<int>(rec->pairs.size()) >= l.to) << l.start;
    for (int k = l.from; k <= l.to; ++k) {
      const double lon = rec->pairs[k - 1].lon;
      if (lon < read_double(l.lon_min) || lon > read_double(l.lon_max))
        failures.push_back(std::to_string(l.start) + " pair " + std::to_string(k) + " at " + std::to_string(lon));
    }
  }
  expect_no_failures(failures, "described records");
}

// Where the run lies, from the disc centre at zero libration: a pair is
// inside the mean limb when |lon| < 90, on it at |lon| = 90 (no pair is at a
// pole), beyond it otherwise.
TEST(LibrationZone, RunLiesAroundTheMeanLimbAsListed) {
  const ZoneRun& r = zone_run();
  ASSERT_FALSE(r.layout().limb.empty());
  for (const testing::LayoutLimb& l : r.layout().limb) {
    int inside = 0, on = 0, beyond = 0;
    for (const ZoneRecord* rec : r.starting_in(l.first, l.last))
      for (const Pair& p : rec->pairs) (std::fabs(p.lon) < 90 ? inside : std::fabs(p.lon) == 90 ? on : beyond)++;
    EXPECT_EQ(inside, l.inside) << l.first << ".." << l.last;
    EXPECT_EQ(on, l.on) << l.first << ".." << l.last;
    EXPECT_EQ(beyond, l.beyond) << l.first << ".." << l.last;
  }
  for (const testing::LayoutLimb& l : r.layout().limb_records) {
    int inside = 0, straddle = 0, beyond = 0;
    for (const ZoneRecord* rec : r.starting_in(l.first, l.last)) {
      const auto n_beyond = std::count_if(rec->pairs.begin(), rec->pairs.end(),
                                          [](const Pair& p) { return std::fabs(p.lon) > 90; });
      (n_beyond == 0 ? inside : n_beyond == static_cast<long>(rec->pairs.size()) ? beyond : straddle)++;
    }
    EXPECT_EQ(inside, l.inside);
    EXPECT_EQ(straddle, l.on);
    EXPECT_EQ(beyond, l.beyond);
  }
  for (const testing::LayoutDegreeRange& g : r.layout().reach) {
    long double lo = 180, hi = 0;
    for (const ZoneRecord* rec : r.starting_in(g.first, g.last))
      for (const Pair& p : rec->pairs) {
        lo = std::min(lo, from_centre(p));
        hi = std::max(hi, from_centre(p));
      }
    EXPECT_TRUE(rounds_to(lo, g.min)) << "nearest pair " << static_cast<double>(lo);
    EXPECT_TRUE(rounds_to(hi, g.max)) << "farthest pair " << static_cast<double>(hi);
  }
  for (const testing::LayoutDegreeRange& g : r.layout().steps) {
    long double lo = 180, hi = 0;
    for (const ZoneRecord* rec : r.starting_in(g.first, g.last))
      for (std::size_t k = 0; k + 1 < rec->pairs.size(); ++k) {
        lo = std::min(lo, degrees_between(rec->pairs[k], rec->pairs[k + 1]));
        hi = std::max(hi, degrees_between(rec->pairs[k], rec->pairs[k + 1]));
      }
    if (g.min != "-") {
      EXPECT_TRUE(rounds_to(lo, g.min)) << g.first << ": shortest step " << static_cast<double>(lo);
    }
    if (g.max != "-") {
      EXPECT_TRUE(rounds_to(hi, g.max)) << g.first << ": longest step " << static_cast<double>(hi);
    }
  }
  for (const testing::LayoutPolar& g : r.layout().polar) {
    int n = 0;
    for (const ZoneRecord* rec : r.starting_in(g.first, g.last))
      for (const Pair& p : rec->pairs) n += std::fabs(p.lat) > read_double(g.lat);
    EXPECT_EQ(n, g.pairs) << "pairs poleward of " << g.lat;
  }
  for (const testing::LayoutWide& g : r.layout().wide) {
    double largest = 0;
    for (const ZoneRecord* rec : r.starting_in(g.first, g.last))
      for (const Pair& p : rec->pairs) {
        if (std::fabs(p.lat) > read_double(g.lat)) continue;
        EXPECT_LT(std::fabs(p.lon), read_double(g.lon)) << rec->start << " " << text_of(p);
        largest = std::max(largest, std::fabs(p.lon));
      }
    EXPECT_EQ(largest, read_double(g.max));
  }
}

// ---------------------------------------------------------------------------
// The run as the renderer clips it.

constexpr DiscPicture kPicture = kGridPicture;  // one pixel a grid unit

struct Libration {
  long double lib_lon, lib_lat;  // degrees
};

// point_depth of the rule of the visible hemisphere.
long double depth_of(Pair p, Libration l) {
  const long double lo = p.lon * kPi / 180, la = p.lat * kPi / 180;
  const long double q = l.lib_lat * kPi / 180, pl = l.lib_lon * kPi / 180;
  return std::cos(la) * std::cos(q) * std::cos(lo + pl) + std::sin(la) * std::sin(q);
}

// The pixel of a pair with axis angle 0: rows 1 and 2 of the view rotation
// (cos p, 0, sin p) and (sin p sin q, cos q, -cos p sin q).
GridPoint projected_pixel(Pair pr, Libration l) {
  const Vec v = unit(pr);
  const long double p = l.lib_lon * kPi / 180, q = l.lib_lat * kPi / 180;
  const long double x = kPicture.centre + kPicture.radius * (std::cos(p) * v.x + std::sin(p) * v.z);
  const long double y = kPicture.centre + kPicture.radius * (std::sin(p) * std::sin(q) * v.x + std::cos(q) * v.y -
                                                            std::cos(p) * std::sin(q) * v.z);
  return {static_cast<int>(std::floor(x + 0.5L)), static_cast<int>(std::floor(y + 0.5L))};
}

// Draws the record at start alone with the real handler at libration l.
std::set<GridPoint> drawn(std::int32_t start, Libration l) {
  LoadedMap loaded;
  build_view_rotation(static_cast<double>(l.lib_lon), static_cast<double>(l.lib_lat), 0);
  PictureSurface picture(kPicture.size, kPicture.size);
  std::int32_t cursor = start + 2;
  const std::int32_t count = static_cast<std::int32_t>(map_stream[start + 1]);
  draw_clipped_polyline(count, cursor, kPicture.centre, kPicture.centre, kPicture.radius, picture);
  build_view_rotation(0, 0, 0);
  EXPECT_EQ(cursor, start + 2 + 2 * count);
  return pixels_of_colour(picture, kMapGrey);
}

// Source: the layout's masks (which pairs each libration shows, from the
// edge cases the description gives) and the drawing rule of a clipped
// polyline: a visible pair after a hidden one (or first) is one pixel, each
// further visible pair a line from the one before; the pixels from the
// projection rule above. Mask and depth rule are checked against each other.
TEST(LibrationZonePicture, ClipsTheDescribedRecordsAtTheirLibrations) {
  const ZoneRun& r = zone_run();
  ASSERT_GE(r.layout().visible.size(), 14u);
  for (const testing::LayoutVisible& v : r.layout().visible) {
    const ZoneRecord* rec = r.at(v.start);
    ASSERT_TRUE(rec != nullptr && rec->pairs.size() == v.mask.size()) << v.start;
    const Libration l{read_double(v.lib_lon), read_double(v.lib_lat)};
    const std::string where = std::to_string(v.start) + " at (" + v.lib_lon + ", " + v.lib_lat + ")";
    PictureSurface expected(kPicture.size, kPicture.size);
    for (std::size_t k = 0; k < v.mask.size(); ++k) {
      const bool shown = v.mask[k] == '1';
      EXPECT_EQ(depth_of(rec->pairs[k], l) >= 0, shown) << where << " pair " << k + 1;
      if (!shown) continue;
      const GridPoint at = projected_pixel(rec->pairs[k], l);
      if (k == 0 || v.mask[k - 1] == '0') {
        expected.PSet(at.x, at.y, kMapGrey);
      } else {
        const GridPoint from = projected_pixel(rec->pairs[k - 1], l);
        expected.Line(from.x, from.y, at.x, at.y, kMapGrey);
      }
    }
    EXPECT_EQ(drawn(v.start, l), pixels_of_colour(expected, kMapGrey)) << where;
  }
}

// Source: the pairs the description prints, projected by hand with the rule
// above (x = 200 + 125 (cos p X + sin p Z), y = 200 + 125 (cos q Y - ...),
// rounded down after adding 1/2); e.g. (-86.5, 31.5) at zero libration:
// 125 cos 31.5 sin(-86.5) = -106.38 and 125 sin 31.5 = 65.31 give (94, 265).
TEST(LibrationZonePicture, PrintedRecordsLandOnTheirPixels) {
  struct Case {
    const char* name;
    std::int32_t start;
    Libration libration;
    std::vector<GridPoint> ends;  // the pixels of the visible pairs, in order
  };
  const Case cases[] = {
      {"24493 nothing at zero libration", 24493, {0, 0}, {}},
      {"24493 two segments with lib_lon 5", 24493, {5, 0}, {{75, 204}, {75, 207}, {75, 211}}},
      {"24595 one pixel at zero libration", 24595, {0, 0}, {{94, 265}}},
      {"24595 nothing with lib_lon -5", 24595, {-5, 0}, {}},
      {"24801 nothing at zero libration", 24801, {0, 0}, {}},
      {"24801 one segment with lib_lat 6", 24801, {0, 6}, {{192, 324}, {195, 324}}},
      {"26091 nothing at zero libration", 26091, {0, 0}, {}},
      // both pairs lie edge-on at the limb and project to one pixel
      {"26091 one segment with lib_lat -6", 26091, {0, -6}, {{200, 75}, {200, 75}}},
      {"26115 closed with lib_lon 5", 26115, {5, 0},
       {{75, 200}, {76, 196}, {78, 198}, {78, 200}, {78, 204}, {77, 207}, {76, 207}, {76, 209}, {75, 204}, {75, 200}}},
      {"26115 its 3rd to 5th pairs with lib_lon -5", 26115, {-5, 0}, {{75, 198}, {75, 200}, {75, 204}}},
      {"26115 nothing with lib_lon -10", 26115, {-10, 0}, {}},
  };
  for (const Case& c : cases) {
    PictureSurface expected(kPicture.size, kPicture.size);
    for (std::size_t k = 0; k < c.ends.size(); ++k) {
      if (k == 0) {
        expected.PSet(c.ends[k].x, c.ends[k].y, kMapGrey);
      } else {
        expected.Line(c.ends[k - 1].x, c.ends[k - 1].y, c.ends[k].x, c.ends[k].y, kMapGrey);
      }
    }
    EXPECT_EQ(drawn(c.start, c.libration), pixels_of_colour(expected, kMapGrey)) << c.name;
  }
}

}  // namespace
}  // namespace selvarin
