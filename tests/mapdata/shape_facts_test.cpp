// The shape and order facts of the built-in map's layout file, one test a
// kind over all its lines: how the records are numbered and traced (steps,
// spurs, revisits, turning sense, closing gaps, strokes and bends), where
// they lie (centres, regions, grid boxes, the farthest point, outlines within
// others) and how far consecutive records lie apart. A fact the file marks
// 'unmet' is one the committed map does not meet yet; the DISABLED_ test of
// its kind checks those and names the gap.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "mapdata/built_in_map.h"

namespace selvarin::map_test {
namespace {

using testing::LayoutCountBin;
using testing::LayoutShapeFact;
using testing::kFree;

inline constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// The geometry of one record on the grid.

// The grid points, the last left out where it repeats the first.
std::vector<GridPoint> distinct_points(const MapRecord& r) {
  std::vector<GridPoint> points = r.grid_points();
  if (r.ends_on_first_pair()) points.pop_back();
  return points;
}

int step_length(GridPoint a, GridPoint b) { return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)); }

enum class StepKind { none, axis, diagonal, other };

StepKind step_kind(GridPoint a, GridPoint b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return StepKind::none;
  if (dx == 0 || dy == 0) return StepKind::axis;
  return std::abs(dx) == std::abs(dy) ? StepKind::diagonal : StepKind::other;
}

// The direction of a step along the eight grid directions, as the unit step.
GridPoint unit_step(GridPoint a, GridPoint b) { return {(b.x > a.x) - (b.x < a.x), (b.y > a.y) - (b.y < a.y)}; }

// Places where a pair equals the one two places before it.
int spur_count(const MapRecord& r) {
  int n = 0;
  for (std::size_t i = 2; i < r.pairs.size(); ++i) n += r.pairs[i].grid == r.pairs[i - 2].grid;
  return n;
}

// Returns to a grid point already passed, the closing repeat aside.
int revisit_count(const MapRecord& r) {
  const std::vector<GridPoint> points = distinct_points(r);
  return static_cast<int>(points.size() - std::set<GridPoint>(points.begin(), points.end()).size());
}

// "cw", "acw" or "none" in the picture (x right, y down): the sign of the shoelace sum.
std::string turn_of(const MapRecord& r) {
  const std::vector<GridPoint> points = distinct_points(r);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const GridPoint a = points[i], b = points[(i + 1) % points.size()];
    sum += static_cast<std::int64_t>(a.x) * b.y - static_cast<std::int64_t>(b.x) * a.y;
  }
  return sum == 0 ? "none" : sum > 0 ? "cw" : "acw";
}

struct Degrees {
  double lon, lat;
};

// The record's centre: "direction" the normalised mean of its points' unit
// vectors, "mean" the mean of the stored degrees, "grid" the mean grid point
// taken back to degrees; the last pair left out where it repeats the first.
Degrees centre_of(const MapRecord& r, const std::string& how) {
  const std::size_t n = r.pairs.size() - (r.ends_on_first_pair() ? 1 : 0);
  double a = 0, b = 0, c = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const MapPair& p = r.pairs[i];
    if (how == "mean") {
      a += p.lon / n;
      b += p.lat / n;
      continue;
    }
    if (how == "grid") {
      a += static_cast<double>(p.grid.x) / n;
      b += static_cast<double>(p.grid.y) / n;
      continue;
    }
    const double lon = p.lon * kPi / 180, lat = p.lat * kPi / 180;
    a += std::cos(lat) * std::sin(lon);
    b += std::sin(lat);
    c += std::cos(lat) * std::cos(lon);
  }
  if (how == "mean") return {a, b};
  if (how == "grid") {
    const double lat = std::asin(b / kGridRadius);
    return {std::asin(a / (kGridRadius * std::cos(lat))) * 180 / kPi, lat * 180 / kPi};
  }
  return {std::atan2(a, c) * 180 / kPi, std::atan2(b, std::hypot(a, c)) * 180 / kPi};
}

// The mean grid point, the last pair left out where it repeats the first.
std::pair<double, double> mean_grid_point(const MapRecord& r) {
  const std::vector<GridPoint> points = distinct_points(r);
  double x = 0, y = 0;
  for (GridPoint p : points) {
    x += p.x;
    y += p.y;
  }
  return {x / points.size(), y / points.size()};
}

// ---------------------------------------------------------------------------
// Reading the facts' numbers as written.

// value in units of the last decimal text is written with, rounded half to even.
double in_written_units(double value, const std::string& text) {
  return std::nearbyint(value * std::pow(10.0, decimals_written(text)));
}

bool same_as_written(double value, const std::string& text) {
  return in_written_units(value, text) == in_written_units(read_double(text), text);
}

// lo <= value <= hi, each end to as many decimals as written; "-" is open.
bool within_written(double value, const std::string& lo, const std::string& hi) {
  return (lo == "-" || in_written_units(value, lo) >= in_written_units(read_double(lo), lo)) &&
         (hi == "-" || in_written_units(value, hi) <= in_written_units(read_double(hi), hi));
}

// Whether the values fall into the bins exactly, none left over; a bin of kFree records takes any.
bool matches_bins(std::vector<int> values, const std::vector<LayoutCountBin>& bins) {
  for (const LayoutCountBin& bin : bins) {
    const auto in_bin = [&](int v) { return bin.low <= v && v <= bin.high; };
    if (bin.records != kFree && std::count_if(values.begin(), values.end(), in_bin) != bin.records) return false;
    values.erase(std::remove_if(values.begin(), values.end(), in_bin), values.end());
  }
  return values.empty();
}

std::string histogram(const std::vector<int>& values) {
  std::map<int, int> counts;
  for (int v : values) ++counts[v];
  std::string out;
  for (const auto& [v, n] : counts) {
    if (!out.empty()) out += ' ';
    out += std::to_string(v);
    out += ':';
    out += std::to_string(n);
  }
  return out;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The records with pairs (kinds 99 and 11) that start in first..last.
std::vector<const MapRecord*> shaped_in(const BuiltInMap& m, std::int32_t first, std::int32_t last) {
  std::vector<const MapRecord*> out;
  for (const MapRecord* r : m.starting_in(first, last))
    if ((r->kind == 99 || r->kind == 11) && !r->pairs.empty()) out.push_back(r);
  return out;
}

const MapRecord& record_of(const BuiltInMap& m, std::int32_t start) {
  static const MapRecord none;
  const MapRecord* r = m.record_at(start);
  return r ? *r : none;
}

// ---------------------------------------------------------------------------
// One check a kind: what the map has instead of the fact, empty when it holds.

using FactCheck = std::string (*)(const BuiltInMap&, const LayoutShapeFact&);

std::string check_record_number(const BuiltInMap& m, const LayoutShapeFact& f) {
  const auto it = m.by_start.find(f.numbers[0]);
  if (it == m.by_start.end()) return "no record starts there";
  const int number = static_cast<int>(it->second) + 1;
  return number == f.numbers[1] ? "" : "record " + std::to_string(number);
}

std::string check_whole_at(const BuiltInMap&, const LayoutShapeFact& f) {
  LoadedMap loaded;
  const double v = map_stream[f.numbers[0]];
  return v == f.numbers[1] ? "" : "holds " + fixed(v, 10);
}

std::vector<int> pair_counts(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> counts;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) counts.push_back(static_cast<int>(r->pairs.size()));
  return counts;
}

std::string check_pair_range(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::vector<int> counts = pair_counts(m, f);
  if (counts.empty()) return "no records";
  const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
  return *lo == f.numbers[2] && *hi == f.numbers[3] ? "" : std::to_string(*lo) + " to " + std::to_string(*hi);
}

std::string check_ring_range(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> counts;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    if (r->ends_on_first_pair()) counts.push_back(static_cast<int>(r->pairs.size()));
  if (counts.empty()) return "no records";
  const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
  return *lo == f.numbers[2] && *hi == f.numbers[3] ? "" : std::to_string(*lo) + " to " + std::to_string(*hi);
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string check_pair_stats(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::vector<int> counts = pair_counts(m, f);
  if (counts.empty()) return "no records";
  const double median = median_of(std::vector<double>(counts.begin(), counts.end()));
  const double mean = std::accumulate(counts.begin(), counts.end(), 0.0) / counts.size();
  const bool ok = (f.texts[0] == "-" || same_as_written(median, f.texts[0])) &&
                  (f.texts[1] == "-" || same_as_written(mean, f.texts[1]));
  return ok ? "" : "median " + fixed(median, 1) + ", mean " + fixed(mean, 2);
}

std::string check_step_table(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::string& which = f.texts[0];
  std::vector<int> lengths;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    for (std::size_t i = 1; i < r->pairs.size(); ++i) {
      const GridPoint a = r->pairs[i - 1].grid, b = r->pairs[i].grid;
      const StepKind kind = step_kind(a, b);
      if (which == "all" || (which == "axis" && kind == StepKind::axis) ||
          (which == "diagonal" && kind == StepKind::diagonal))
        lengths.push_back(step_length(a, b));
    }
  return matches_bins(lengths, f.bins) ? "" : histogram(lengths);
}

std::string check_straight(const BuiltInMap& m, const LayoutShapeFact& f) {
  int pairs = 0, same = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    for (std::size_t i = 2; i < r->pairs.size(); ++i) {
      const GridPoint a = r->pairs[i - 2].grid, b = r->pairs[i - 1].grid, c = r->pairs[i].grid;
      ++pairs;
      same += !(a == b) && !(b == c) && unit_step(a, b) == unit_step(b, c);
    }
  return pairs == f.numbers[2] && same == f.numbers[3] ? "" : std::to_string(same) + " of " + std::to_string(pairs);
}

// Records with any, and the sum over them, of a count per record; compared with
// the fact's RECORDS and TIMES (either kFree).
std::string check_records_and_times(const BuiltInMap& m, const LayoutShapeFact& f, int (*count)(const MapRecord&)) {
  int records = 0, times = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const int n = count(*r);
    records += n > 0;
    times += n;
  }
  const bool ok = (f.numbers[2] == kFree || records == f.numbers[2]) && (f.numbers[3] == kFree || times == f.numbers[3]);
  return ok ? "" : std::to_string(times) + " times in " + std::to_string(records) + " records";
}

std::string check_spurs(const BuiltInMap& m, const LayoutShapeFact& f) { return check_records_and_times(m, f, spur_count); }
std::string check_revisits(const BuiltInMap& m, const LayoutShapeFact& f) {
  return check_records_and_times(m, f, revisit_count);
}

std::string check_repeat(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  const std::size_t k = f.numbers[1], j = f.numbers[2];
  if (k > r.pairs.size() || j > r.pairs.size()) return "too few pairs";
  return r.pairs[k - 1].grid == r.pairs[j - 1].grid ? "" : text_of(r.pairs[k - 1].grid) + " and " + text_of(r.pairs[j - 1].grid);
}

std::string check_turns(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::string& which = f.texts[0];
  std::map<std::string, int> turns;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (static_cast<int>(r->pairs.size()) < f.numbers[2]) continue;
    if ((which == "closed" && !r->ends_on_first_pair()) || (which == "open" && r->ends_on_first_pair())) continue;
    ++turns[turn_of(*r)];
  }
  const int cw = f.numbers[3], acw = f.numbers[4], none = f.numbers[5];
  const bool ok = turns["none"] == none && ((turns["cw"] == cw && turns["acw"] == acw) ||
                                            (which == "either" && turns["cw"] == acw && turns["acw"] == cw));
  return ok ? "" : "cw " + std::to_string(turns["cw"]) + ", acw " + std::to_string(turns["acw"]) + ", none " +
                       std::to_string(turns["none"]);
}

std::string check_closing_gaps(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> gaps;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    if (static_cast<int>(r->pairs.size()) >= f.numbers[2] && !r->ends_on_first_pair())
      gaps.push_back(step_length(r->pairs.back().grid, r->pairs.front().grid));
  return matches_bins(gaps, f.bins) ? "" : histogram(gaps);
}

std::string check_gap(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  const GridPoint a = r.pairs.back().grid, b = r.pairs.front().grid;
  const double gap = f.texts[1] == "euclid" ? std::hypot(a.x - b.x, a.y - b.y) : step_length(a, b);
  return same_as_written(gap, f.texts[0]) ? "" : fixed(gap, decimals_written(f.texts[0]));
}

std::string check_stroke(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.size() != 2) return std::to_string(r.pairs.size()) + " pairs";
  const GridPoint a = r.pairs[0].grid, b = r.pairs[1].grid;
  const std::string along = a.y == b.y ? "row" : a.x == b.x ? "column" : step_kind(a, b) == StepKind::diagonal ? "diagonal" : "other";
  const bool ok = step_length(a, b) == f.numbers[1] && along == f.texts[0];
  return ok ? "" : std::to_string(step_length(a, b)) + " along a " + along;
}

std::string check_bends(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> angles;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (r->pairs.size() != 3) continue;
    const GridPoint a = r->pairs[0].grid, b = r->pairs[1].grid, c = r->pairs[2].grid;
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double cosine = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
    angles.push_back(static_cast<int>(std::nearbyint(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / kPi)));
  }
  return matches_bins(angles, f.bins) ? "" : histogram(angles);
}

std::string check_centre(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  const Degrees c = centre_of(r, f.texts[2]);
  const bool ok = same_as_written(c.lon, f.texts[0]) && same_as_written(c.lat, f.texts[1]);
  if (ok) return "";
  std::string out = "(";
  out += fixed(c.lon, decimals_written(f.texts[0]));
  out += ", ";
  out += fixed(c.lat, decimals_written(f.texts[1]));
  return out += ")";
}

std::string check_centres(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<std::string> off;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const Degrees c = centre_of(*r, f.texts[4]);
    if (!within_written(c.lon, f.texts[0], f.texts[1]) || !within_written(c.lat, f.texts[2], f.texts[3]))
      off.push_back(std::to_string(r->start) + " (" + fixed(c.lon, 1) + ", " + fixed(c.lat, 1) + ")");
  }
  std::string out;
  for (const std::string& o : off) {
    if (!out.empty()) out += ", ";
    out += o;
  }
  return out;
}

std::string check_farthest_point(const BuiltInMap& m, const LayoutShapeFact& f) {
  double farthest = -1;
  const MapRecord* holder = nullptr;
  GridPoint point;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    for (const MapPair& p : r->pairs)
      if (std::hypot(p.grid.x, p.grid.y) > farthest) {
        farthest = std::hypot(p.grid.x, p.grid.y);
        holder = r;
        point = p.grid;
      }
  if (!holder) return "no records";
  const bool ok = holder->start == f.numbers[2] && point == GridPoint{f.numbers[3], f.numbers[4]};
  return ok ? "" : text_of(point) + " of " + std::to_string(holder->start) + ", " + fixed(farthest, 1) + " units";
}

std::string check_within(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& inner = record_of(m, f.numbers[0]);
  const std::vector<GridPoint> outer = record_of(m, f.numbers[1]).grid_points();
  int outside = 0;
  for (const MapPair& p : inner.pairs) outside += locate(p.grid, outer) == Side::outside;
  return outside == 0 && !inner.pairs.empty() ? "" : std::to_string(outside) + " pairs outside";
}

std::string check_box(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  int x_min = kGridRadius, x_max = -kGridRadius, y_min = kGridRadius, y_max = -kGridRadius;
  for (const MapPair& p : r.pairs) {
    x_min = std::min(x_min, p.grid.x);
    x_max = std::max(x_max, p.grid.x);
    y_min = std::min(y_min, p.grid.y);
    y_max = std::max(y_max, p.grid.y);
  }
  const bool ok = x_min == f.numbers[1] && x_max == f.numbers[2] && y_min == f.numbers[3] && y_max == f.numbers[4];
  return ok ? "" : "x " + std::to_string(x_min) + ".." + std::to_string(x_max) + ", y " + std::to_string(y_min) + ".." +
                       std::to_string(y_max);
}

// The distances between the mean grid points of consecutive records starting in first..last.
std::vector<double> successive_distances(const BuiltInMap& m, std::int32_t first, std::int32_t last) {
  std::vector<double> distances;
  std::optional<std::pair<double, double>> before;
  for (const MapRecord* r : shaped_in(m, first, last)) {
    const auto c = mean_grid_point(*r);
    if (before) distances.push_back(std::hypot(c.first - before->first, c.second - before->second));
    before = c;
  }
  return distances;
}

std::string check_successive(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::vector<double> distances = successive_distances(m, f.numbers[0], f.numbers[1]);
  if (distances.empty()) return "fewer than two records";
  const double mean = std::accumulate(distances.begin(), distances.end(), 0.0) / distances.size();
  const double median = median_of(distances);
  const bool ok = (f.texts[0] == "-" || same_as_written(mean, f.texts[0])) &&
                  (f.texts[1] == "-" || same_as_written(median, f.texts[1]));
  return ok ? "" : "mean " + fixed(mean, 1) + ", median " + fixed(median, 1);
}

std::string check_degree_box(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  double lon_min = 360, lon_max = -360, lat_min = 90, lat_max = -90;
  for (const MapPair& p : r.pairs) {
    lon_min = std::min(lon_min, p.lon);
    lon_max = std::max(lon_max, p.lon);
    lat_min = std::min(lat_min, p.lat);
    lat_max = std::max(lat_max, p.lat);
  }
  const bool ok = same_as_written(lon_min, f.texts[0]) && same_as_written(lon_max, f.texts[1]) &&
                  same_as_written(lat_min, f.texts[2]) && same_as_written(lat_max, f.texts[3]);
  return ok ? "" : "lon " + fixed(lon_min, 2) + ".." + fixed(lon_max, 2) + ", lat " + fixed(lat_min, 2) + ".." +
                       fixed(lat_max, 2);
}

std::string check_grid_size(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  const auto [x_lo, x_hi] = std::minmax_element(r.pairs.begin(), r.pairs.end(),
                                                [](const MapPair& a, const MapPair& b) { return a.grid.x < b.grid.x; });
  const auto [y_lo, y_hi] = std::minmax_element(r.pairs.begin(), r.pairs.end(),
                                                [](const MapPair& a, const MapPair& b) { return a.grid.y < b.grid.y; });
  const int width = x_hi->grid.x - x_lo->grid.x, height = y_hi->grid.y - y_lo->grid.y;
  const bool ok = (f.numbers[1] == kFree || width == f.numbers[1]) && (f.numbers[2] == kFree || height == f.numbers[2]);
  return ok ? "" : std::to_string(width) + " by " + std::to_string(height);
}

std::string check_spans(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  const auto [lon_lo, lon_hi] = std::minmax_element(r.pairs.begin(), r.pairs.end(),
                                                    [](const MapPair& a, const MapPair& b) { return a.lon < b.lon; });
  const auto [lat_lo, lat_hi] = std::minmax_element(r.pairs.begin(), r.pairs.end(),
                                                    [](const MapPair& a, const MapPair& b) { return a.lat < b.lat; });
  const double lon_span = lon_hi->lon - lon_lo->lon, lat_span = lat_hi->lat - lat_lo->lat;
  const bool ok = same_as_written(lon_span, f.texts[0]) && same_as_written(lat_span, f.texts[1]);
  return ok ? "" : fixed(lon_span, 1) + " by " + fixed(lat_span, 1);
}

// The angle between two map points, degrees.
double arc_degrees(Degrees a, Degrees b) {
  const double la = a.lat * kPi / 180, lb = b.lat * kPi / 180, d = (b.lon - a.lon) * kPi / 180;
  const double cosine = std::sin(la) * std::sin(lb) + std::cos(la) * std::cos(lb) * std::cos(d);
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / kPi;
}

inline constexpr double kMoonRadiusKm = 1737.4;
inline constexpr double kKmADegree = 30.3;

// "largest": the largest angle between two points at 30.3 km to the degree;
// "span": twice the largest angle of a point from the direction centre, as an arc on the Moon.
double size_km(const MapRecord& r, const std::string& how) {
  double largest = 0;
  const Degrees centre = centre_of(r, "direction");
  for (const MapPair& p : r.pairs) {
    if (how == "span") {
      largest = std::max(largest, arc_degrees(centre, {p.lon, p.lat}));
      continue;
    }
    for (const MapPair& q : r.pairs) largest = std::max(largest, arc_degrees({p.lon, p.lat}, {q.lon, q.lat}));
  }
  return how == "span" ? 2 * largest * kPi / 180 * kMoonRadiusKm : largest * kKmADegree;
}

std::string check_size_km(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& r = record_of(m, f.numbers[0]);
  if (r.pairs.empty()) return "no record";
  const double km = size_km(r, f.texts[0]);
  return std::nearbyint(km) == f.numbers[1] ? "" : fixed(km, 0) + " km";
}

std::string check_strokes(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::string& which = f.texts[0];
  std::vector<int> lengths;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (r->pairs.size() != 2) continue;
    const GridPoint a = r->pairs[0].grid, b = r->pairs[1].grid;
    const StepKind kind = step_kind(a, b);
    if (which == "all" || (which == "axis" && kind == StepKind::axis) || (which == "diagonal" && kind == StepKind::diagonal))
      lengths.push_back(step_length(a, b));
  }
  return matches_bins(lengths, f.bins) ? "" : histogram(lengths);
}

std::string check_ends_earlier(const BuiltInMap& m, const LayoutShapeFact& f) {
  int n = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (r->ends_on_first_pair() || r->pairs.size() < 3) continue;
    const GridPoint last = r->pairs.back().grid;
    n += std::any_of(r->pairs.begin() + 1, r->pairs.end() - 1, [&](const MapPair& p) { return p.grid == last; });
  }
  return n == f.numbers[2] ? "" : std::to_string(n);
}

std::string check_touching(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::map<GridPoint, std::set<std::int32_t>> owners;
  for (const MapRecord* r : m.outlines)
    for (const MapPair& p : r->pairs) owners[p.grid].insert(r->start);
  int n = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    n += std::any_of(r->pairs.begin(), r->pairs.end(), [&](const MapPair& p) { return owners[p.grid].size() > 1; });
  return n == f.numbers[2] ? "" : std::to_string(n);
}

std::string check_ends_toward(const BuiltInMap& m, const LayoutShapeFact& f) {
  int north = 0, south = 0, level = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const int dy = r->pairs.back().grid.y - r->pairs.front().grid.y;
    (dy > 0 ? north : dy < 0 ? south : level) += 1;
  }
  const bool ok = north == f.numbers[2] && south == f.numbers[3] && level == f.numbers[4];
  return ok ? "" : std::to_string(north) + ", " + std::to_string(south) + ", " + std::to_string(level);
}

std::string check_apart(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord& a = record_of(m, f.numbers[0]);
  const std::vector<GridPoint> b = record_of(m, f.numbers[1]).grid_points();
  int inside = 0;
  for (const MapPair& p : a.pairs) inside += locate(p.grid, b) == Side::inside;
  return inside == 0 && !a.pairs.empty() ? "" : std::to_string(inside) + " pairs inside";
}

std::string check_closing_on_grid(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> lengths;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (r->ends_on_first_pair() || (f.numbers[2] != kFree && static_cast<int>(r->pairs.size()) != f.numbers[2]))
      continue;
    const GridPoint a = r->pairs.back().grid, b = r->pairs.front().grid;
    const StepKind kind = step_kind(a, b);
    if (kind == StepKind::axis || kind == StepKind::diagonal) lengths.push_back(step_length(a, b));
  }
  return matches_bins(lengths, f.bins) ? "" : histogram(lengths);
}

// Whether two edges of the record drawn closed cross at a point inside both.
bool crosses_itself(const MapRecord& r) {
  const std::vector<GridPoint> points = distinct_points(r);
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j)
      if (cross_properly(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return true;
  return false;
}

std::string check_crossings(const BuiltInMap& m, const LayoutShapeFact& f) {
  const bool closed = f.texts[0] == "closed";
  int n = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    n += r->ends_on_first_pair() == closed && crosses_itself(*r);
  return n == f.numbers[2] ? "" : std::to_string(n);
}

std::string check_triangles(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<int> areas;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1]))
    if (r->pairs.size() == 3) areas.push_back(static_cast<int>(twice_area(r->grid_points())));
  return matches_bins(areas, f.bins) ? "" : histogram(areas);
}

// Degrees from +y (lunar north) toward +x of the direction of (x, y) from the centre.
double limb_angle(double x, double y) {
  const double a = std::atan2(x, y) * 180 / kPi;
  return a < 0 ? a + 360 : a;
}

double record_limb_angle(const MapRecord& r) {
  const auto [x, y] = mean_grid_point(r);
  return limb_angle(x, y);
}

// The signed change from angle a to angle b, degrees in -180..180.
double turn_between(double a, double b) {
  const double d = std::fmod(b - a + 180.0, 360.0);
  return (d < 0 ? d + 360 : d) - 180;
}

std::string check_limb_angles(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::string &from = f.texts[0], &to = f.texts[1];
  const bool through_zero = read_double(from) > read_double(to);
  int n = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const double a = record_limb_angle(*r);
    n += through_zero ? within_written(a, from, "-") || within_written(a, "-", to) : within_written(a, from, to);
  }
  return n == f.numbers[2] ? "" : std::to_string(n);
}

std::string check_limb_pass(const BuiltInMap& m, const LayoutShapeFact& f) {
  const bool up = f.texts[0] == "up";
  int backs = 0;
  double total = 0;
  std::optional<double> before;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const double a = record_limb_angle(*r);
    if (before) {
      const double d = turn_between(*before, a);
      backs += up ? d < 0 : d > 0;
      total += d;
    }
    before = a;
  }
  const bool ok = backs == f.numbers[2] && (f.texts[1] == "-" || same_as_written(total, f.texts[1]));
  return ok ? "" : std::to_string(backs) + " back, " + fixed(total, 1) + " in all";
}

std::string check_limb_step(const BuiltInMap& m, const LayoutShapeFact& f) {
  const MapRecord* before = nullptr;
  for (const MapRecord& r : m.records) {
    if (r.start == f.numbers[0]) {
      if (!before) return "no record before it";
      const double d = turn_between(record_limb_angle(*before), record_limb_angle(r));
      return same_as_written(d, f.texts[0]) ? "" : fixed(d, 1);
    }
    if ((r.kind == 99 || r.kind == 11) && !r.pairs.empty()) before = &r;
  }
  return "no record starts there";
}

std::string check_traced_along(const BuiltInMap& m, const LayoutShapeFact& f) {
  const bool up = f.texts[0] == "up";
  int along = 0, open = 0;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    if (r->ends_on_first_pair()) continue;
    ++open;
    const GridPoint a = r->pairs.front().grid, b = r->pairs.back().grid;
    along += (turn_between(limb_angle(a.x, a.y), limb_angle(b.x, b.y)) > 0) == up;
  }
  return along == f.numbers[2] && open == f.numbers[3] ? "" : std::to_string(along) + " of " + std::to_string(open);
}

std::string check_jumps(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::vector<double> distances = successive_distances(m, f.numbers[0], f.numbers[1]);
  if (distances.empty()) return "fewer than two records";
  const std::string& least = f.texts[0];
  const auto is_jump = [&](double d) { return least == "-" || within_written(d, least, "-"); };
  const int jumps = static_cast<int>(std::count_if(distances.begin(), distances.end(), is_jump));
  const double largest = *std::max_element(distances.begin(), distances.end());
  const bool ok = (f.numbers[2] == kFree || jumps == f.numbers[2]) && (f.texts[1] == "-" || same_as_written(largest, f.texts[1]));
  return ok ? "" : std::to_string(jumps) + " jumps, the largest " + fixed(largest, 1);
}

std::string check_median_centre(const BuiltInMap& m, const LayoutShapeFact& f) {
  std::vector<double> lons, lats;
  for (const MapRecord* r : shaped_in(m, f.numbers[0], f.numbers[1])) {
    const Degrees c = centre_of(*r, f.texts[2]);
    lons.push_back(c.lon);
    lats.push_back(c.lat);
  }
  if (lons.empty()) return "no records";
  const double lon = median_of(lons), lat = median_of(lats);
  const bool ok = (f.texts[0] == "-" || same_as_written(lon, f.texts[0])) && (f.texts[1] == "-" || same_as_written(lat, f.texts[1]));
  if (ok) return "";
  std::string out = "(";
  out += fixed(lon, 1);
  out += ", ";
  out += fixed(lat, 1);
  return out += ")";
}

std::string check_passes(const BuiltInMap& m, const LayoutShapeFact& f) {
  const std::vector<GridPoint> points = distinct_points(record_of(m, f.numbers[0]));
  const int n = static_cast<int>(std::count(points.begin(), points.end(), GridPoint{f.numbers[1], f.numbers[2]}));
  return n == f.numbers[3] ? "" : std::to_string(n) + " times";
}

// Checks the facts of one kind that the layout marks met, or those it marks
// unmet; every one must hold, and at least one must be there.
void expect_facts_hold(const std::string& kind, bool unmet, FactCheck check) {
  const BuiltInMap& m = built_in_map();
  std::vector<std::string> failures;
  int checked = 0;
  for (const LayoutShapeFact& f : m.layout.shape_facts) {
    if (f.kind != kind || f.unmet != unmet) continue;
    ++checked;
    const std::string got = check(m, f);
    if (!got.empty()) failures.push_back(f.line + ": " + got);
  }
  EXPECT_GT(checked, 0) << "no " << (unmet ? "unmet " : "") << kind << " facts in the layout file";
  expect_no_failures(failures, kind);
}

}  // namespace

// A fact line of a wrong word, too few fields, a number that is none, or
// 'unmet' before a kind other than a shape fact is refused with its line
// number; the one good line is kept, marked unmet.
TEST(ShapeFactLines, RefuseWrongLinesAndKeepTheGoodOne) {
  const std::string path = ::testing::TempDir() + "selvarin_shape_fact_lines.txt";
  {
    std::ofstream out(path);
    out << "turns 1 2 sideways 2 0 0 0\n"
           "unmet record 1 99 5\n"
           "spurs 1 2 3\n"
           "centre 1 east 2 direction\n"
           "step_table 1 2 all\n"
           "unmet gap 9933 10.6 euclid  # the one good line\n";
  }
  const testing::MapLayout layout = testing::read_map_layout(path);
  std::remove(path.c_str());
  ASSERT_EQ(layout.errors.size(), 5u);
  for (std::size_t i = 0; i < layout.errors.size(); ++i)
    EXPECT_EQ(layout.errors[i].rfind("line " + std::to_string(i + 1) + ": ", 0), 0u) << layout.errors[i];
  ASSERT_EQ(layout.shape_facts.size(), 1u);
  EXPECT_TRUE(layout.shape_facts[0].unmet);
  EXPECT_EQ(layout.shape_facts[0].line, "unmet gap 9933 10.6 euclid");
  EXPECT_EQ(layout.shape_facts[0].texts, (std::vector<std::string>{"10.6", "euclid"}));
}

TEST(RecordNumber, CountsTheRecordsFromTheFirst) { expect_facts_hold("record_number", false, check_record_number); }
// Not met yet: 3913..3976 holds two records, not three, and 3977..5966 eight too many.
TEST(RecordNumber, DISABLED_StandsAtTheJoinsOnceRecords13To195AreRecounted) {
  expect_facts_hold("record_number", true, check_record_number);
}

// Not met yet: the builder keeps whole numbers at the 'value' lines only.
TEST(WholeAt, DISABLED_HoldsTheZerosAndThe30TheZeroListsLeftOut) {
  expect_facts_hold("whole_at", true, check_whole_at);
}

TEST(PairRange, ReachesBothEnds) { expect_facts_hold("pair_range", false, check_pair_range); }
// Not met yet: records 13 to 195 hold 3 to 35 pairs, none of 2.
TEST(PairRange, DISABLED_ReachesTwoAnd84InTheFirstPositions) { expect_facts_hold("pair_range", true, check_pair_range); }

// Not met yet: the rings at 14863 and 15077 hold 4 pairs; the layout leaves their counts free.
TEST(RingRange, DISABLED_HoldsFiveTo22PairsIn14023To15995) { expect_facts_hold("ring_range", true, check_ring_range); }

TEST(PairStats, HoldTheMedianAndMean) { expect_facts_hold("pair_stats", false, check_pair_stats); }
// Not met yet: the three parts of 16019..17977 have other means.
TEST(PairStats, DISABLED_HoldTheMeansOfThePartsOf16019To17977) {
  expect_facts_hold("pair_stats", true, check_pair_stats);
}

TEST(StepTable, CountsTheStepsByLength) { expect_facts_hold("step_table", false, check_step_table); }
// Not met yet: the outlines are traced in more short steps and some longer ones than listed.
TEST(StepTable, DISABLED_CountsTheStepsOfTheClosedOutlinesByLength) {
  expect_facts_hold("step_table", true, check_step_table);
}

// Not met yet: straight stretches are stored as several steps (1,664 of 7,146 go on straight):
// the features drawn have fewer corners than their records have pairs.
TEST(Straight, DISABLED_StoresAStraightStretchAsOneStep) { expect_facts_hold("straight", true, check_straight); }

TEST(Spurs, TraceTheListedSpursOutAndBack) { expect_facts_hold("spurs", false, check_spurs); }
// Not met yet: 8787 (by the limb) and 12091 (which repeats a pair) carry no spur.
TEST(Spurs, DISABLED_TraceTheNamedSpursOf8787And12091) { expect_facts_hold("spurs", true, check_spurs); }

TEST(Revisits, PassTheListedPointsTwice) { expect_facts_hold("revisits", false, check_revisits); }
// Not met yet: fewer records of 8015..9989 and 14023..15995 pass a point twice, and 10161 once.
TEST(Revisits, DISABLED_PassTheListedPointsTwiceInEveryStretch) {
  expect_facts_hold("revisits", true, check_revisits);
}

TEST(Repeat, RepeatsTheNamedPair) { expect_facts_hold("repeat", false, check_repeat); }

TEST(Turns, RunInTheListedSense) { expect_facts_hold("turns", false, check_turns); }
// Not met yet: too few open outlines of 14023..15995 and limb-zone polylines enclose no area.
TEST(Turns, DISABLED_RunBothWaysAsListed) { expect_facts_hold("turns", true, check_turns); }

TEST(ClosingGaps, LeaveTheListedGaps) { expect_facts_hold("closing_gaps", false, check_closing_gaps); }
// Not met yet: from 10009 on, more open outlines end one unit from their first pair than listed.
TEST(ClosingGaps, DISABLED_LeaveTheListedGapsFrom10009On) {
  expect_facts_hold("closing_gaps", true, check_closing_gaps);
}

TEST(Gap, EndsTheNamedDistanceFromTheFirstPair) { expect_facts_hold("gap", false, check_gap); }
// Not met yet: the named open outlines end nearer to or farther from their first pair.
TEST(Gap, DISABLED_EndsTheNamedOutlinesAtTheirGaps) { expect_facts_hold("gap", true, check_gap); }

TEST(Stroke, RunsItsOneStepAsListed) { expect_facts_hold("stroke", false, check_stroke); }
// Not met yet: 10735, 10545 and 14857 step in other directions or lengths.
TEST(Stroke, DISABLED_RunsTheNamedStrokesAsListed) { expect_facts_hold("stroke", true, check_stroke); }

TEST(Bends, TurnByTheListedAngles) { expect_facts_hold("bends", false, check_bends); }

TEST(Centre, StandsAtTheListedCentre) { expect_facts_hold("centre", false, check_centre); }
// Not met yet: the named records lie elsewhere than their centres.
TEST(Centre, DISABLED_StandsWhereListed) { expect_facts_hold("centre", true, check_centre); }

TEST(Centres, LieInTheirRegion) { expect_facts_hold("centres", false, check_centres); }
// Not met yet: some records of these stretches lie outside their region.
TEST(Centres, DISABLED_LieInEveryListedRegion) { expect_facts_hold("centres", true, check_centres); }

// Not met yet: (-96, -66) of 10687 lies farther out than (-91, 72) of 10245.
TEST(FarthestPoint, DISABLED_IsThePointOf10245) {
  expect_facts_hold("farthest_point", true, check_farthest_point);
}

TEST(Within, KeepsTheInnerOutlineInside) { expect_facts_hold("within", false, check_within); }
// Not met yet: 30 points of the island at 2857 lie outside the border at 103.
TEST(Within, DISABLED_KeepsTheIslandAt2857InsideTheBorder) { expect_facts_hold("within", true, check_within); }

// Not met yet: the named records span other grid boxes.
TEST(Box, DISABLED_SpansTheListedGridBox) { expect_facts_hold("box", true, check_box); }

// Not met yet: consecutive records lie farther apart or nearer than listed.
TEST(Successive, DISABLED_LieTheListedDistanceApart) { expect_facts_hold("successive", true, check_successive); }

// Not met yet: record 196 reaches longitude 59.77 and latitude 7.82.
TEST(DegreeBox, DISABLED_SpansTheListedDegreesIn7999) { expect_facts_hold("degree_box", true, check_degree_box); }

// Not met yet: the named records are traced wider or narrower than listed.
TEST(GridSize, DISABLED_SpansTheListedGridUnits) { expect_facts_hold("grid_size", true, check_grid_size); }

// Not met yet: the named records of 10001..12000 span other degrees.
TEST(Spans, DISABLED_SpanTheListedDegrees) { expect_facts_hold("spans", true, check_spans); }

TEST(SizeKm, MeasuresAsListed) { expect_facts_hold("size_km", false, check_size_km); }
// Not met yet: the named records are larger or smaller on the Moon than listed.
TEST(SizeKm, DISABLED_MeasuresTheListedKilometres) { expect_facts_hold("size_km", true, check_size_km); }

TEST(Strokes, CountTheTwoPairStrokesByLength) { expect_facts_hold("strokes", false, check_strokes); }
// Not met yet: the two-pair strokes of 14023..17977 are nearly all one-unit axis steps.
TEST(Strokes, DISABLED_CountTheDiagonalAndLongStrokesOf14023To17977) {
  expect_facts_hold("strokes", true, check_strokes);
}

TEST(EndsEarlier, EndNineRecordsOnAnEarlierPair) { expect_facts_hold("ends_earlier", false, check_ends_earlier); }

// Not met yet: only 14321 and 14369 share grid points with another outline.
TEST(Touching, DISABLED_SharesPointsInFiveRecords) { expect_facts_hold("touching", true, check_touching); }

TEST(EndsToward, EndsNorthOrSouthAsListed) { expect_facts_hold("ends_toward", false, check_ends_toward); }

TEST(Apart, KeepsTheSmallMareAreasOutsideTheBorder) { expect_facts_hold("apart", false, check_apart); }

// Not met yet: most open records of 12003..15995 close along a grid direction.
TEST(ClosingOnGrid, DISABLED_ClosesAlongTheGridAsListed) {
  expect_facts_hold("closing_on_grid", true, check_closing_on_grid);
}

TEST(Crossings, CrossThemselvesAsListed) { expect_facts_hold("crossings", false, check_crossings); }
// Not met yet: 3 open records of 12003..13999 cross themselves once closed, not 18.
TEST(Crossings, DISABLED_CrossEighteenOpenRecordsOf12003To13999) {
  expect_facts_hold("crossings", true, check_crossings);
}

TEST(Triangles, EncloseTheListedAreas) { expect_facts_hold("triangles", false, check_triangles); }

TEST(LimbAngles, StandWhereListed) { expect_facts_hold("limb_angles", false, check_limb_angles); }

TEST(LimbPass, StepsBackAsListed) { expect_facts_hold("limb_pass", false, check_limb_pass); }
// Not met yet: the northern pass also steps back at the closed shape at 20227.
TEST(LimbPass, DISABLED_StepsBackInTheNorthernPassAsListed) { expect_facts_hold("limb_pass", true, check_limb_pass); }

TEST(LimbStep, StepsBackAtTheNamedRecords) { expect_facts_hold("limb_step", false, check_limb_step); }

TEST(TracedAlong, RunsSomeOpenRecordsAgainstThePass) {
  expect_facts_hold("traced_along", false, check_traced_along);
}

TEST(Jumps, JumpAfterTheNamedRecords) { expect_facts_hold("jumps", false, check_jumps); }
// Not met yet: the longest jumps are 167.8 and 145.2 units, and 13501 is not followed by one.
TEST(Jumps, DISABLED_JumpNoFartherThanListed) { expect_facts_hold("jumps", true, check_jumps); }

// Not met yet: the halves of 10009..11975 have their median centres at latitudes 11.6 and -23.7.
TEST(MedianCentre, DISABLED_MovesSouthOverTheRange) {
  expect_facts_hold("median_centre", true, check_median_centre);
}

// Not met yet: 22239 passes (106, -50) once.
TEST(Passes, DISABLED_PassesTheNamedPointTwice) { expect_facts_hold("passes", true, check_passes); }

}  // namespace selvarin::map_test
