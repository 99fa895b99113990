#pragma once
// The committed lunar map as the tests read it: the walk of the stream from
// position 1 into records and pairs, each pair back-computed to the grid
// (x = 125 cos(lat) sin(lon), y = 125 sin(lat), whole numbers), the layout
// facts of tools/map_generator/map_layout.txt, exact plane geometry on grid
// points and the pixels the picture surface sets for a line.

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

namespace selvarin::map_test {

using testing::MapLayout;

// The last position of the closed outlines; pending map data or the seeds follow.
inline constexpr std::int32_t kLastOutlinePosition = 19422;
// The grid's radius: one unit is 1/125 of the disc radius.
inline constexpr int kGridRadius = 125;
// How far a back-computed grid coordinate may lie from a whole number, grid
// units: a 13-digit coordinate moves a point by at most about 1.1e-11.
inline constexpr long double kGridTolerance = 1.2e-11L;
// Distance from a halfway point of the 13th digit, in units of that digit,
// below which the correctly rounded value is not decided by long double.
inline constexpr long double kHalfwayMargin = 1e-4L;
// No more than this many failures are listed for one check.
inline constexpr std::size_t kListedFailures = 25;

inline constexpr long double kPiLong = 3.141592653589793238462643383279502884L;

struct GridPoint {
  int x = 0, y = 0;
  friend auto operator<=>(const GridPoint&, const GridPoint&) = default;
};

inline std::string text_of(GridPoint p) {
  std::string out = "(";
  out += std::to_string(p.x);
  out += ", ";
  out += std::to_string(p.y);
  return out += ")";
}

// One pair of the stream: the stored degrees and where they fall on the grid.
struct MapPair {
  std::int32_t position = 0;  // of the longitude; the latitude follows
  double lon = 0, lat = 0;    // degrees as stored
  long double x = 0, y = 0;   // back-computed grid coordinates
  GridPoint grid;             // nearest grid point
  bool on_grid = false;       // both within kGridTolerance of it, inside the disc
};

// One record as a walk from position 1 meets it. A header of no kind (the
// zeros of pending positions) is a record of two positions and no pairs.
struct MapRecord {
  std::int32_t start = 0;
  int kind = 0;   // the type code when whole, else -1
  int count = 0;  // point_count as stored (pairs read for kinds 11 and 99)
  std::vector<MapPair> pairs;

  bool is_outline() const { return kind == static_cast<int>(MapRecordKind::closed_outline); }
  std::vector<GridPoint> grid_points() const {
    std::vector<GridPoint> out;
    for (const MapPair& p : pairs) out.push_back(p.grid);
    return out;
  }
  bool ends_on_first_pair() const {
    return pairs.size() >= 2 && pairs.back().lon == pairs.front().lon &&
           pairs.back().lat == pairs.front().lat;
  }
};

inline MapPair read_pair(std::int32_t position) {
  MapPair p;
  p.position = position;
  p.lon = map_stream[position];
  p.lat = map_stream[position + 1];
  const long double lambda = static_cast<long double>(p.lon) * kPiLong / 180;
  const long double phi = static_cast<long double>(p.lat) * kPiLong / 180;
  p.x = kGridRadius * std::cos(phi) * std::sin(lambda);
  p.y = kGridRadius * std::sin(phi);
  const long double rx = std::round(p.x), ry = std::round(p.y);
  p.grid = {static_cast<int>(rx), static_cast<int>(ry)};
  p.on_grid = std::fabs(p.x - rx) <= kGridTolerance && std::fabs(p.y - ry) <= kGridTolerance &&
              p.grid.x * p.grid.x + p.grid.y * p.grid.y < kGridRadius * kGridRadius;
  return p;
}

// The loaded map and its layout facts, read once per test program.
struct BuiltInMap {
  MapLayout layout;
  std::vector<MapRecord> records;                 // in stream order
  std::map<std::int32_t, std::size_t> by_start;   // record start -> index
  std::string walk_error;                         // why the walk stopped early
  std::vector<const MapRecord*> outlines;         // kind 99 starting in 1..19422
  std::vector<const MapRecord*> seeds;            // kind 33

  const MapRecord* record_at(std::int32_t start) const {
    const auto it = by_start.find(start);
    return it == by_start.end() ? nullptr : &records[it->second];
  }
  // The records that start in first..last.
  std::vector<const MapRecord*> starting_in(std::int32_t first, std::int32_t last) const {
    std::vector<const MapRecord*> out;
    for (auto it = by_start.lower_bound(first); it != by_start.end() && it->first <= last; ++it)
      out.push_back(&records[it->second]);
    return out;
  }
  // Every pair of the outlines and of the seeds, in stream order.
  std::vector<const MapPair*> checked_pairs() const {
    std::vector<const MapPair*> out;
    for (const MapRecord* r : outlines)
      for (const MapPair& p : r->pairs) out.push_back(&p);
    for (const MapRecord* r : seeds)
      for (const MapPair& p : r->pairs) out.push_back(&p);
    return out;
  }
};

inline BuiltInMap read_built_in_map() {
  BuiltInMap m;
  m.layout = testing::read_map_layout(SELVARIN_MAP_LAYOUT);
  load_map_stream();
  std::int32_t position = 1;
  while (position <= kMapStreamLength) {
    MapRecord r;
    r.start = position;
    const double kind = map_stream[position], count = map_stream[position + 1];
    r.kind = kind == std::trunc(kind) && std::fabs(kind) < 1e6 ? static_cast<int>(kind) : -1;
    r.count = count == std::trunc(count) && std::fabs(count) < 1e6 ? static_cast<int>(count) : -1;
    int pairs = 0;
    switch (r.kind) {
      case 11:
      case 99: pairs = r.count; break;
      case 33:
      case 55:
      case 88: pairs = 1; break;
      default: break;
    }
    if (pairs < 0 || position + 1 + 2 * static_cast<std::int64_t>(pairs) > kMapStreamLength) {
      m.walk_error = "the record at " + std::to_string(position) + " (kind " +
                     std::to_string(r.kind) + ", " + std::to_string(r.count) +
                     " pairs) runs past the stream";
      break;
    }
    for (int i = 0; i < pairs; ++i) r.pairs.push_back(read_pair(position + 2 + 2 * i));
    m.by_start[position] = m.records.size();
    m.records.push_back(std::move(r));
    position += 2 + 2 * pairs;
  }
  for (const MapRecord& r : m.records) {
    if (r.is_outline() && r.start <= kLastOutlinePosition) m.outlines.push_back(&r);
    if (r.kind == static_cast<int>(MapRecordKind::fill_seed)) m.seeds.push_back(&r);
  }
  map_stream.fill(0.0);
  return m;
}

inline const BuiltInMap& built_in_map() {
  static const BuiltInMap m = read_built_in_map();
  return m;
}

// Reports the failures of one check: their number and the first few.
inline void expect_no_failures(const std::vector<std::string>& failures, const std::string& check) {
  if (failures.empty()) return;
  std::string text = check + ": " + std::to_string(failures.size()) + " failures";
  for (std::size_t i = 0; i < failures.size() && i < kListedFailures; ++i)
    text += "\n  " + failures[i];
  if (failures.size() > kListedFailures) text += "\n  ...";
  ADD_FAILURE() << text;
}

inline std::string pos_text(std::int32_t position) { return "position " + std::to_string(position); }

inline double read_double(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// How many decimals a number is written with: 2 for "117.25", 0 for "116".
inline int decimals_written(const std::string& text) {
  const std::size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// ---------------------------------------------------------------------------
// Plane geometry on whole numbers, exact.

enum class Side { outside, inside, on_line };

inline std::int64_t cross(GridPoint a, GridPoint b, GridPoint p) {
  return static_cast<std::int64_t>(b.x - a.x) * (p.y - a.y) -
         static_cast<std::int64_t>(b.y - a.y) * (p.x - a.x);
}

inline bool on_segment(GridPoint a, GridPoint b, GridPoint p) {
  return cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Where p lies toward the polygon closed back to its first point, by the
// even-odd rule; a point on an edge is on the line.
inline Side locate(GridPoint p, const std::vector<GridPoint>& polygon) {
  bool inside = false;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint a = polygon[i], b = polygon[(i + 1) % n];
    if (on_segment(a, b, p)) return Side::on_line;
    if ((a.y > p.y) != (b.y > p.y)) {
      // The edge crosses the row of p right of p: a.x + (p.y - a.y) (b.x - a.x) / (b.y - a.y) > p.x.
      const std::int64_t dy = b.y - a.y;
      const std::int64_t lhs = static_cast<std::int64_t>(p.y - a.y) * (b.x - a.x);
      const std::int64_t rhs = static_cast<std::int64_t>(p.x - a.x) * dy;
      if (dy > 0 ? lhs > rhs : lhs < rhs) inside = !inside;
    }
  }
  return inside ? Side::inside : Side::outside;
}

// Twice the area enclosed, by the shoelace formula.
inline std::int64_t twice_area(const std::vector<GridPoint>& polygon) {
  std::int64_t sum = 0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint a = polygon[i], b = polygon[(i + 1) % n];
    sum += static_cast<std::int64_t>(a.x) * b.y - static_cast<std::int64_t>(b.x) * a.y;
  }
  return sum < 0 ? -sum : sum;
}

inline int sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The two segments cross at a point inside both (touching is not crossing).
inline bool cross_properly(GridPoint a, GridPoint b, GridPoint c, GridPoint d) {
  return sign(cross(a, b, c)) * sign(cross(a, b, d)) < 0 &&
         sign(cross(c, d, a)) * sign(cross(c, d, b)) < 0;
}

// The pixels of a line from a to b as the picture surface's Line sets them:
// one per step along the major axis, the minor coordinate |t| * minor / major
// from the end of the smaller major coordinate, halves away from it. For a
// step along a row, column or diagonal these are the lattice points between.
inline void add_line_pixels(GridPoint a, GridPoint b, std::set<GridPoint>& out) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int adx = std::abs(dx), ady = std::abs(dy);
  if (adx == 0 && ady == 0) {
    out.insert(a);
    return;
  }
  if (adx >= ady) {
    const GridPoint s = a.x <= b.x ? a : b, e = a.x <= b.x ? b : a;
    const int sgn = e.y >= s.y ? 1 : -1;
    for (int t = 0; t <= adx; ++t) out.insert({s.x + t, s.y + sgn * ((2 * t * ady + adx) / (2 * adx))});
  } else {
    const GridPoint s = a.y <= b.y ? a : b, e = a.y <= b.y ? b : a;
    const int sgn = e.x >= s.x ? 1 : -1;
    for (int t = 0; t <= ady; ++t) out.insert({s.x + sgn * ((2 * t * adx + ady) / (2 * ady)), s.y + t});
  }
}

// The pixels of an outline drawn closed: its points, the lines between
// consecutive ones and the line back from the last to the first.
inline std::set<GridPoint> outline_pixels(const std::vector<GridPoint>& points) {
  std::set<GridPoint> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    add_line_pixels(points[i], points[(i + 1) % points.size()], out);
  return out;
}

// floor(n / d) for d > 0.
inline std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// The pixel of grid point p on a disc of radius r around c at zero libration:
// c + floor(r p / 125 + 1/2), exact.
inline GridPoint pixel_of(GridPoint p, int c, int r) {
  return {c + static_cast<int>(floor_div(2LL * r * p.x + kGridRadius, 2 * kGridRadius)),
          c + static_cast<int>(floor_div(2LL * r * p.y + kGridRadius, 2 * kGridRadius))};
}


// Loads the map for one test and clears it again at its end.
struct LoadedMap {
  LoadedMap() { load_map_stream(); }
  ~LoadedMap() { map_stream.fill(0.0); }
};

class ProgressLog : public RenderProgress {
 public:
  void set_progress_value(double v) override { values.push_back(v); }
  std::vector<double> values;
};

// A picture at zero libration and axis angle 0, south up: the grid point
// (x, y) lies at the pixel (centre + r x / 125, centre + r y / 125) rounded.
struct DiscPicture {
  int size, centre, radius;
};
inline constexpr DiscPicture kGridPicture{401, 200, kGridRadius};  // one pixel a grid unit
inline constexpr DiscPicture kDefaultPicture{329, 164, 114};       // the default drawable

inline std::set<GridPoint> pixels_of_colour(const PictureSurface& s, Rgb colour) {
  std::set<GridPoint> out;
  const std::vector<Rgb>& pixels = s.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] == colour)
      out.insert({static_cast<int>(i % s.ScaleWidth()), static_cast<int>(i / s.ScaleWidth())});
  return out;
}

// Source: the grid points of each record (the layout's grid lines, else the

}  // namespace selvarin::map_test
