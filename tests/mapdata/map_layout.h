#pragma once
// The layout facts of the built-in lunar map (tools/map_generator/
// map_layout.txt) as the tests read them: one directive a line, '#' starts a
// comment, positions count from 1 and grid points are whole numbers (x to
// the right, y downwards in the picture, both in units of 1/125 of the disc
// radius). The file's header says what each directive means.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvarin::testing {

// A count or point_count that the file leaves free ('-').
inline constexpr int kFree = -1;

enum class LayoutClosure { unstated, closed, open };

// record START KIND COUNT [closed|open]
struct LayoutRecord {
  std::int32_t start;
  int kind;
  int count;  // pairs, or kFree
  LayoutClosure closure;
};
// stretch FIRST LAST RECORDS PAIRS
struct LayoutStretch {
  std::int32_t first, last;
  int records, pairs;  // or kFree
};
// One C:N or LO-HI:N of a counts line: N records of LO to HI pairs.
struct LayoutCountBin {
  int low, high, records;
};
struct LayoutCounts {
  std::int32_t first, last;
  std::vector<LayoutCountBin> bins;
};
// band FIRST LAST MIN MAX
struct LayoutBand {
  std::int32_t first, last;
  int min_pairs, max_pairs;
};
// Position ranges: no_start, whole_listed, whole_nonzero_listed, seedless, pending, on_grid.
struct LayoutRange {
  std::int32_t first, last;
};
// closed_total FIRST LAST N, far_points FIRST LAST N, isolated FIRST LAST N,
// dots_apart FIRST LAST N.
struct LayoutTotal {
  std::int32_t first, last;
  int total;
};
// farthest FIRST LAST D: the largest distance from the centre, grid units,
// as written (rounded to 0.1).
struct LayoutFarthest {
  std::int32_t first, last;
  std::string distance;
};
// outline_reach FIRST LAST D X_MIN X_MAX Y_MIN Y_MAX: the closed-outline pairs
// stored in FIRST..LAST lie at most D grid units from the centre (as written),
// at grid x X_MIN..X_MAX and y Y_MIN..Y_MAX.
struct LayoutOutlineReach {
  std::int32_t first, last;
  std::string distance;
  int x_min, x_max, y_min, y_max;
};
// extent START LON_MIN LON_MAX LAT_MIN LAT_MAX, degrees as written (to 0.01).
struct LayoutExtent {
  std::int32_t start;
  std::string lon_min, lon_max, lat_min, lat_max;
};
// holds START X Y (the record has a pair at that grid point), encloses
// OUTLINE X Y (the point lies strictly inside).
struct LayoutPointOf {
  std::int32_t start;
  int x, y;
};
// zeros FIRST LAST TOTAL [LON LAT]
struct LayoutZeros {
  std::int32_t first, last;
  int total;
  int longitudes, latitudes;  // or kFree when not split
};
// seed POS X Y OUTLINE
struct LayoutSeed {
  std::int32_t position;
  int x, y;
  std::int32_t outline;
};
// relation FIRST LAST OUTLINE INSIDE ACROSS OUTSIDE
struct LayoutRelation {
  std::int32_t first, last, outline;
  int inside, across, outside;
};
// near_outline X Y MIN MAX
struct LayoutNearOutline {
  int x, y, min_distance, max_distance;
};
// progress POS VALUE, progress_pending POS VALUE
struct LayoutProgress {
  std::int32_t position;
  int value;
};

// The libration-zone facts, in degrees, each value kept as written.
// degrees FIRST LAST WHOLE HALF
struct LayoutDegrees {
  std::int32_t first, last;
  int whole, half;  // coordinates that are whole degrees, half degrees
};
// sector FIRST LAST LAT_MIN LAT_MAX TOWARD (north, south or none)
struct LayoutSector {
  std::int32_t first, last;
  std::string lat_min, lat_max;
  std::string toward;
};
// sector_lons FIRST LAST LON_MIN LON_MAX
struct LayoutSectorLons {
  std::int32_t first, last;
  std::string lon_min, lon_max;
};
// sector_polar FIRST LAST LON LAT_FROM LAT_TO
struct LayoutSectorPolar {
  std::int32_t first, last;
  std::string lon, lat_from, lat_to;
};
// lons START FROM TO LON_MIN LON_MAX: pairs FROM..TO, counted from 1.
struct LayoutLons {
  std::int32_t start;
  int from, to;
  std::string lon_min, lon_max;
};
// visible START LIB_LON LIB_LAT MASK: one '1' (visible) or '0' (hidden) a pair.
struct LayoutVisible {
  std::int32_t start;
  std::string lib_lon, lib_lat;
  std::string mask;
};
// shape START LON LAT EXTENT
struct LayoutShape {
  std::int32_t start;
  std::string lon, lat, extent;
};
// limb FIRST LAST INSIDE ON BEYOND (pairs), limb_records FIRST LAST INSIDE STRADDLE BEYOND.
struct LayoutLimb {
  std::int32_t first, last;
  int inside, on, beyond;  // for limb_records, 'on' counts the records that straddle the limb
};
// reach FIRST LAST MIN MAX, steps FIRST LAST MIN MAX ("-" where steps leaves an end free).
struct LayoutDegreeRange {
  std::int32_t first, last;
  std::string min, max;
};
// polar FIRST LAST LAT N
struct LayoutPolar {
  std::int32_t first, last;
  std::string lat;
  int pairs;
};
// wide FIRST LAST LON LAT MAX
struct LayoutWide {
  std::int32_t first, last;
  std::string lon, lat, max;
};
// dot_run FIRST LAST KIND: one-pair records of KIND every four positions.
struct LayoutDotRun {
  std::int32_t first, last;
  int kind;
};
// span FIRST LAST LON_MIN LON_MAX LAT_MIN LAT_MAX D_MIN D_MAX: degrees and
// grid units as written; each bound holds to as many decimals as written.
struct LayoutSpan {
  std::int32_t first, last;
  std::string lon_min, lon_max, lat_min, lat_max, distance_min, distance_max;
};
// grid_box FIRST LAST X_MIN X_MAX Y_MIN Y_MAX, grid units.
struct LayoutGridBox {
  std::int32_t first, last;
  int x_min, x_max, y_min, y_max;
};
enum class LayoutDotShape { strip, patch };
// dot_group FIRST LAST OUTLINE strip|patch
struct LayoutDotGroup {
  std::int32_t first, last, outline;
  LayoutDotShape shape;
};
// dot_pair A B: record starts of two single dots.
struct LayoutDotPair {
  std::int32_t a, b;
};
// dot_distances FIRST LAST D:N ...: N dots at D grid units from the nearest
// outline or limb-zone polyline point.
struct LayoutDotDistances {
  std::int32_t first, last;
  std::vector<LayoutCountBin> bins;  // low..high grid units: records
};
// beyond FIRST LAST D N: N pairs farther than D grid units from the centre.
struct LayoutBeyond {
  std::int32_t first, last;
  std::string distance;
  int total;
};
// hemispheres FIRST LAST NORTH SOUTH NORTH_POSITIVE
struct LayoutHemispheres {
  std::int32_t first, last;
  int north, south, north_positive;
};
// min_depth FIRST LAST LON LAT DEPTH: degrees, degrees, cosine as written.
struct LayoutMinDepth {
  std::int32_t first, last;
  std::string lon, lat, depth;
};

// One shape or order fact (record_number, whole_at, pair_range, ring_range, pair_stats,
// step_table, straight, spurs, revisits, repeat, turns, closing_gaps, gap,
// stroke, bends, centre, centres, farthest_point, within, box, successive,
// degree_box, grid_size, spans, size_km, strokes, ends_earlier, touching,
// ends_toward, apart, closing_on_grid, crossings, triangles, limb_angles,
// limb_pass, limb_step, traced_along, jumps, median_centre, passes, coverage): its fields in the order the file's header gives them, sorted by
// type. 'unmet' before the kind marks a fact the map does not meet yet.
struct LayoutShapeFact {
  std::string kind;
  std::vector<int> numbers;          // whole-number fields; '-' reads as kFree
  std::vector<std::string> texts;    // decimals as written ('-' where open) and words
  std::vector<LayoutCountBin> bins;  // the D:N bins; N is kFree where '-'
  bool unmet = false;
  std::string line;                  // the directive as written, for messages
};

struct MapLayout {
  std::vector<LayoutRecord> records;
  std::vector<LayoutStretch> stretches;
  std::vector<LayoutCounts> counts;
  std::vector<LayoutBand> bands;
  std::vector<LayoutRange> no_start;
  std::vector<LayoutTotal> closed_total;
  std::vector<LayoutExtent> extents;
  std::vector<LayoutPointOf> holds;
  std::set<std::int32_t> simple;
  std::map<std::int32_t, std::string> values;            // position -> text as written
  std::map<std::int32_t, std::pair<int, int>> grids;     // position of a pair -> (x, y)
  std::vector<LayoutZeros> zeros;
  std::vector<LayoutRange> whole_listed;
  std::vector<LayoutRange> whole_nonzero_listed;
  std::map<int, std::string> canonical_lat;                    // y -> text
  std::map<std::pair<int, int>, std::string> canonical_lon;    // (x, y) -> text
  std::vector<LayoutSeed> seeds;
  std::vector<LayoutRelation> relations;
  std::vector<LayoutRange> seedless;
  std::vector<LayoutTotal> far_points;
  std::vector<LayoutFarthest> farthest;
  std::vector<LayoutOutlineReach> outline_reaches;
  std::vector<LayoutPointOf> encloses;
  std::vector<LayoutNearOutline> near_outline;
  std::vector<LayoutProgress> progress;
  std::vector<LayoutProgress> progress_pending;
  std::vector<LayoutRange> pending;
  std::map<std::int32_t, int> ends_on;  // record start -> the pair (from 1) its last pair repeats
  std::vector<LayoutDegrees> degrees;
  std::vector<LayoutSector> sectors;
  std::vector<LayoutSectorLons> sector_lons;
  std::vector<LayoutSectorPolar> sector_polar;
  std::vector<LayoutLons> lons;
  std::vector<LayoutVisible> visible;
  std::vector<LayoutShape> shapes;
  std::map<std::int32_t, bool> turns_clockwise;  // closed record start -> clockwise (cw)
  std::vector<LayoutLimb> limb;
  std::vector<LayoutLimb> limb_records;
  std::vector<LayoutDegreeRange> reach;
  std::vector<LayoutDegreeRange> steps;
  std::vector<LayoutPolar> polar;
  std::vector<LayoutWide> wide;
  std::vector<LayoutDotRun> dot_runs;
  std::vector<LayoutRange> on_grid;
  std::vector<LayoutSpan> spans;
  std::vector<LayoutGridBox> grid_boxes;
  std::vector<LayoutDotGroup> dot_groups;
  std::vector<LayoutDotPair> dot_pairs;
  std::vector<LayoutTotal> isolated;
  std::vector<LayoutTotal> dots_apart;  // total: dots on a closed-outline point
  std::vector<LayoutDotDistances> dot_distances;
  std::vector<LayoutBeyond> beyond;
  std::vector<LayoutHemispheres> hemispheres;
  std::vector<LayoutMinDepth> min_depth;
  std::vector<LayoutShapeFact> shape_facts;  // in file order

  // One message per line that could not be read ("line 12: ..."), empty when
  // the whole file was read.
  std::vector<std::string> errors;
};

// Reads the layout file at path; a file that cannot be opened gives one error.
MapLayout read_map_layout(const std::string& path);

}  // namespace selvarin::testing
