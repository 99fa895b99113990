/*
 * Reads a plain-text file of map facts, one directive a line, into the vectors, maps and sets of a
 * MapLayout. read_map_layout cuts comments, takes the first word as the directive's name and hands
 * the remaining words to a Tokens reader, which read_directive consumes strictly from left to
 * right. Shape and order facts go through a table of field types, the other directives through a
 * chain of name tests. A bad line adds one message to errors and reading goes on, so one run
 * reports the trouble on every line. An entry can be stored although its line gave an error, so
 * the facts count only when errors is empty.
 */
#include "mapdata/map_layout.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace selvarin::testing {
namespace {

// The tokens of one directive line, read in order; the first failure is kept.
class Tokens {
 public:
  // The tokens are the words after the directive's name. The name itself is not among them, so
  // error texts and joined() start from the first field.
  explicit Tokens(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

  std::size_t size() const { return tokens_.size(); }
  // Holds the first failure only. Callers can read all fields of a line without testing each one
  // and ask once at the end.
  const std::string& error() const { return error_; }

  // Past the end this gives an empty string and leaves next_ where it is, so further calls stay
  // harmless. number() and decimal() then fail to parse the empty string too, but "too few fields"
  // was recorded first and is the message that survives.
  std::string text() {
    if (next_ >= tokens_.size()) {
      fail("too few fields");
      return "";
    }
    return tokens_[next_++];
  }
  // A whole number; '-' reads as kFree where free is allowed.
  int number(bool free_allowed = false) {
    const std::string t = text();
    // Tested before parsing, as a lone '-' is not a number to from_chars. kFree is -1, so a
    // written -1 gives the same result as '-' in such a field.
    if (free_allowed && t == "-") return kFree;
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Both tests are needed: ec catches text that does not start with a number or does not fit an
    // int, and end catches a tail. "12x" parses as 12 with end at the 'x', so it is refused; the
    // 12 is still returned, but with the error set. A leading '+' is refused as well.
    if (ec != std::errc() || end != t.data() + t.size()) fail("not a whole number: '" + t + "'");
    return value;
  }
  // A decimal number kept as written, checked to read as one; '-' is kept
  // where free is allowed.
  std::string decimal(bool free_allowed = false) {
    // The parsed double serves only as a check and is dropped. Returning the text keeps the number
    // of decimals, so "1.50" and "1.5" stay different, which a double would lose.
    const std::string t = text();
    if (free_allowed && t == "-") return t;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) fail("not a number: '" + t + "'");
    return t;
  }
  bool at_end() const { return next_ >= tokens_.size(); }
  // The fields from the first, joined by single spaces ("unmet" and the kind not among them
  // when read after them).
  std::string joined() const {
    // Rebuilds the fields with single spaces whatever the spacing in the file. It starts at
    // first_field_, not at next_, so it gives the same text before and after the fields are read.
    std::string out;
    for (std::size_t i = first_field_; i < tokens_.size(); ++i) out += (out.empty() ? "" : " ") + tokens_[i];
    return out;
  }
  // Marks the fields read so far as read before the ones joined() gives.
  void mark_first_field() { first_field_ = next_; }
  // Must come after the last read of a directive, since any field still unread counts as surplus.
  // The message names the first of them; an earlier failure keeps its place.
  void expect_end() {
    if (!at_end()) fail("extra fields from '" + tokens_[next_] + "'");
  }

 private:
  void fail(const std::string& message) {
    // Later failures are often consequences of the first, so they are dropped.
    if (error_.empty()) error_ = message;
  }
  std::vector<std::string> tokens_;
  // Index of the next unread token; it never passes tokens_.size(), which at_end() relies on.
  std::size_t next_ = 0;
  // Stays 0 unless mark_first_field() is called, which happens only for "unmet" lines, where token
  // 0 is the kind.
  std::size_t first_field_ = 0;
  std::string error_;
};

// This helper and the ones below read each field in its own statement, which fixes the order of
// the reads to the order in the file. Moving a line changes which field lands in which member.
LayoutRange range_of(Tokens& t) {
  LayoutRange r{};
  r.first = t.number();
  r.last = t.number();
  return r;
}

LayoutTotal total_of(Tokens& t) {
  LayoutTotal r{};
  r.first = t.number();
  r.last = t.number();
  r.total = t.number();
  return r;
}

// Serves both "holds" and "encloses"; for the latter, start receives the outline's position.
LayoutPointOf point_of(Tokens& t) {
  LayoutPointOf r{};
  r.start = t.number();
  r.x = t.number();
  r.y = t.number();
  return r;
}

LayoutProgress progress_of(Tokens& t) {
  LayoutProgress r{};
  r.position = t.number();
  r.value = t.number();
  return r;
}

// "2-4:13" -> {2, 4, 13}; "5:54" -> {5, 5, 54}.
bool read_count_bin(const std::string& text, LayoutCountBin& bin) {
  // The first colon splits the text. A second one ends up in the records part, which then fails as
  // a number, so "2:3:4" is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string pairs = text.substr(0, colon), records = text.substr(colon + 1);
  // The search starts at index 1 so that a leading '-' is taken as a sign, not as the range dash.
  // "-3:5" gives low and high -3, and "-3--1:5" splits at index 2 into -3 and -1.
  const std::size_t dash = pairs.find('-', 1);
  auto whole = [](const std::string& s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
  };
  // bin may be partly filled when this function returns false, so callers drop it and report the
  // text.
  if (!whole(records, bin.records)) return false;
  if (dash == std::string::npos) {
    if (!whole(pairs, bin.low)) return false;
    bin.high = bin.low;
    return true;
  }
  return whole(pairs.substr(0, dash), bin.low) && whole(pairs.substr(dash + 1), bin.high);
}

// The fields of each shape or order fact: i a whole number, f a whole number
// or '-', t a decimal kept as written or '-', w a word, b D:N bins to the end.
struct ShapeFactFields {
  const char* kind;
  const char* types;
  std::vector<std::string> words;  // the words a 'w' field may be
};
// The table is built on the first call and not changed afterwards, so pointers to its entries stay
// valid for the rest of the run. A 'b' takes all remaining tokens and therefore has to be the last
// type of its kind. A kind with a 'w' needs a words list, or every word is refused.
const std::vector<ShapeFactFields>& shape_fact_fields() {
  static const std::vector<ShapeFactFields> fields{
      {"record_number", "ii", {}},
      {"whole_at", "ii", {}},
      {"pair_range", "iiii", {}},
      {"ring_range", "iiii", {}},
      {"pair_stats", "iitt", {}},
      {"step_table", "iiwb", {"all", "axis", "diagonal"}},
      {"straight", "iiii", {}},
      {"spurs", "iiif", {}},
      {"revisits", "iiff", {}},
      {"repeat", "iii", {}},
      {"turns", "iiwiiii", {"closed", "open", "all", "either"}},
      {"closing_gaps", "iiib", {}},
      {"gap", "itw", {"grid", "euclid"}},
      {"stroke", "iiw", {"row", "column", "diagonal"}},
      {"bends", "iib", {}},
      {"centre", "ittw", {"direction", "mean", "grid"}},
      {"centres", "iittttw", {"direction", "mean", "grid"}},
      {"farthest_point", "iiiii", {}},
      {"within", "ii", {}},
      {"box", "iiiii", {}},
      {"degree_box", "itttt", {}},
      {"grid_size", "iff", {}},
      {"spans", "itt", {}},
      {"size_km", "iiw", {"largest", "span"}},
      {"strokes", "iiwb", {"all", "axis", "diagonal"}},
      {"ends_earlier", "iii", {}},
      {"touching", "iii", {}},
      {"ends_toward", "iiiii", {}},
      {"apart", "ii", {}},
      {"closing_on_grid", "iifb", {}},
      {"crossings", "iiwi", {"closed", "open"}},
      {"triangles", "iib", {}},
      {"limb_angles", "iitti", {}},
      {"limb_pass", "iiwit", {"up", "down"}},
      {"limb_step", "it", {}},
      {"traced_along", "iiwii", {"up", "down"}},
      {"successive", "iitt", {}},
      {"jumps", "iitft", {}},
      {"median_centre", "iittw", {"direction", "mean", "grid"}},
      {"passes", "iiii", {}},
      {"coverage", "iitttttttttt", {}},
  };
  return fields;
}

// Compares whole names, so "turns" is found here while "turn" is not and falls to the chain in
// read_directive. The result is null for a name that is not in the table.
const ShapeFactFields* shape_fact_fields_of(const std::string& kind) {
  for (const ShapeFactFields& f : shape_fact_fields())
    if (kind == f.kind) return &f;
  return nullptr;
}

// Reads a shape or order fact by its fields; returns the error, empty when none.
std::string read_shape_fact(const ShapeFactFields& fields, bool unmet, Tokens& t, MapLayout& layout) {
  LayoutShapeFact f;
  f.kind = fields.kind;
  f.unmet = unmet;
  for (const char* type = fields.types; *type; ++type) {
    if (*type == 'i' || *type == 'f') {
      f.numbers.push_back(t.number(*type == 'f'));
    } else if (*type == 't') {
      f.texts.push_back(t.decimal(true));
    } else if (*type == 'w') {
      const std::string word = t.text();
      // Returns at once, so this message wins over one kept in t. For "gap 5 2.5" the missing word
      // reads as empty and is reported as a word not taken, not as too few fields.
      if (std::find(fields.words.begin(), fields.words.end(), word) == fields.words.end())
        return "not a word it takes: '" + word + "'";
      f.texts.push_back(word);
    } else {
      while (!t.at_end()) {
        const std::string text = t.text();
        LayoutCountBin bin{};
        const std::size_t colon = text.find(':');
        // Only shape and order facts may leave a bin's count open. "2-4:-" is passed on as
        // "2-4:0", because read_count_bin refuses a bare '-', and the 0 is then replaced by kFree,
        // giving {2, 4, kFree}.
        const bool free_count = colon != std::string::npos && text.substr(colon + 1) == "-";
        if (!read_count_bin(free_count ? text.substr(0, colon) + ":0" : text, bin))
          return "not a count: '" + text + "'";
        if (free_count) bin.records = kFree;
        f.bins.push_back(bin);
      }
      if (f.bins.empty()) return "no counts";
    }
  }
  t.expect_end();
  // Number and field-count failures surface here, before the push, so shape_facts receives no
  // half-read fact.
  if (!t.error().empty()) return t.error();
  // The line is rebuilt from the tokens, so it lacks the file's comment and extra spacing. It has
  // to be complete before f is moved into the layout.
  f.line = (unmet ? "unmet " : "") + f.kind + " " + t.joined();
  layout.shape_facts.push_back(std::move(f));
  return "";
}

// Reads one directive into layout; returns the error, empty when none.
std::string read_directive(const std::string& name, Tokens& t, MapLayout& layout) {
  // The tokens of an "unmet" line begin with the kind. Marking after it is read keeps the kind out
  // of joined(), which would otherwise repeat it in the fact's line.
  if (name == "unmet") {
    const std::string kind = t.text();
    t.mark_first_field();
    const ShapeFactFields* fields = shape_fact_fields_of(kind);
    return fields ? read_shape_fact(*fields, true, t, layout) : "not a shape or order fact: '" + kind + "'";
  }
  // The table is asked before the chain below, so a name added to both would never reach its
  // branch there.
  if (const ShapeFactFields* fields = shape_fact_fields_of(name)) return read_shape_fact(*fields, false, t, layout);
  // From here each branch fills one entry and usually pushes it without looking at t.error(). A
  // line with a bad number thus stores an entry and also yields an error at the end of this
  // function. Branches that return early, for a wrong word or count, store nothing.
  if (name == "record") {
    LayoutRecord r{};
    r.start = t.number();
    r.kind = t.number();
    r.count = t.number(true);
    r.closure = LayoutClosure::unstated;
    // The closure word is optional: "record 1 2 5" stays unstated, while "record 1 2 5 closed"
    // sets it. Any other fourth word is an error.
    if (!t.at_end()) {
      const std::string c = t.text();
      if (c == "closed") {
        r.closure = LayoutClosure::closed;
      } else if (c == "open") {
        r.closure = LayoutClosure::open;
      } else {
        return "neither closed nor open: '" + c + "'";
      }
    }
    layout.records.push_back(r);
  } else if (name == "stretch") {
    LayoutStretch s{};
    s.first = t.number();
    s.last = t.number();
    s.records = t.number(true);
    s.pairs = t.number(true);
    layout.stretches.push_back(s);
  } else if (name == "counts") {
    LayoutCounts c{};
    c.first = t.number();
    c.last = t.number();
    // Takes bins until the tokens run out, so "counts 10 90 5:54 2-4:13" gives {5, 5, 54} and {2,
    // 4, 13}. An open count such as "5:-" is refused here, unlike in shape facts.
    while (!t.at_end()) {
      const std::string text = t.text();
      LayoutCountBin bin{};
      if (!read_count_bin(text, bin)) return "not a count: '" + text + "'";
      c.bins.push_back(bin);
    }
    if (c.bins.empty()) return "no counts";
    layout.counts.push_back(c);
  } else if (name == "band") {
    LayoutBand b{};
    b.first = t.number();
    b.last = t.number();
    b.min_pairs = t.number();
    b.max_pairs = t.number();
    layout.bands.push_back(b);
  } else if (name == "no_start") {
    layout.no_start.push_back(range_of(t));
  } else if (name == "closed_total") {
    layout.closed_total.push_back(total_of(t));
  } else if (name == "extent") {
    LayoutExtent e{};
    e.start = t.number();
    e.lon_min = t.decimal();
    e.lon_max = t.decimal();
    e.lat_min = t.decimal();
    e.lat_max = t.decimal();
    layout.extents.push_back(e);
  } else if (name == "holds") {
    layout.holds.push_back(point_of(t));
  } else if (name == "simple") {
    // A set, so naming the same start twice has no effect and gives no error.
    layout.simple.insert(t.number());
  } else if (name == "value") {
    // The position is read into a local first, because the order in which function arguments are
    // evaluated is not fixed and both reads advance t.
    const std::int32_t position = t.number();
    // emplace leaves an existing entry alone, so the first value at a position stays and the
    // second line is reported.
    if (!layout.values.emplace(position, t.decimal()).second) return "second value at a position";
  } else if (name == "grid") {
    const std::int32_t position = t.number();
    const int x = t.number();
    const int y = t.number();
    if (!layout.grids.emplace(position, std::pair{x, y}).second) return "second grid at a position";
  } else if (name == "zeros") {
    LayoutZeros z{};
    z.first = t.number();
    z.last = t.number();
    z.total = t.number();
    // The split is optional but comes as a pair: with no further field both stay kFree, and with
    // just one the second read fails with "too few fields".
    z.longitudes = kFree;
    z.latitudes = kFree;
    if (!t.at_end()) {
      z.longitudes = t.number();
      z.latitudes = t.number();
    }
    layout.zeros.push_back(z);
  } else if (name == "whole_listed") {
    layout.whole_listed.push_back(range_of(t));
  } else if (name == "whole_nonzero_listed") {
    layout.whole_nonzero_listed.push_back(range_of(t));
  } else if (name == "canonical_lat") {
    // The key is read in its own statement because the right side of an assignment is evaluated
    // before the left; reading it inside the brackets would swap the two fields. Here a later line
    // for the same y replaces the earlier text without an error.
    const int y = t.number();
    layout.canonical_lat[y] = t.decimal();
  } else if (name == "canonical_lon") {
    const int x = t.number();
    const int y = t.number();
    layout.canonical_lon[{x, y}] = t.decimal();
  } else if (name == "seed") {
    LayoutSeed s{};
    s.position = t.number();
    s.x = t.number();
    s.y = t.number();
    s.outline = t.number();
    layout.seeds.push_back(s);
  } else if (name == "relation") {
    LayoutRelation r{};
    r.first = t.number();
    r.last = t.number();
    r.outline = t.number();
    r.inside = t.number();
    r.across = t.number();
    r.outside = t.number();
    layout.relations.push_back(r);
  } else if (name == "seedless") {
    layout.seedless.push_back(range_of(t));
  } else if (name == "far_points") {
    layout.far_points.push_back(total_of(t));
  } else if (name == "farthest") {
    LayoutFarthest f{};
    f.first = t.number();
    f.last = t.number();
    f.distance = t.decimal();
    layout.farthest.push_back(f);
  } else if (name == "outline_reach") {
    LayoutOutlineReach r{};
    r.first = t.number();
    r.last = t.number();
    r.distance = t.decimal();
    r.x_min = t.number();
    r.x_max = t.number();
    r.y_min = t.number();
    r.y_max = t.number();
    layout.outline_reaches.push_back(r);
  } else if (name == "encloses") {
    layout.encloses.push_back(point_of(t));
  } else if (name == "near_outline") {
    LayoutNearOutline n{};
    n.x = t.number();
    n.y = t.number();
    n.min_distance = t.number();
    n.max_distance = t.number();
    layout.near_outline.push_back(n);
  } else if (name == "progress") {
    layout.progress.push_back(progress_of(t));
  } else if (name == "progress_pending") {
    layout.progress_pending.push_back(progress_of(t));
  } else if (name == "pending") {
    layout.pending.push_back(range_of(t));
  } else if (name == "dot_run") {
    LayoutDotRun r{};
    r.first = t.number();
    r.last = t.number();
    r.kind = t.number();
    layout.dot_runs.push_back(r);
  } else if (name == "on_grid") {
    layout.on_grid.push_back(range_of(t));
  } else if (name == "span") {
    LayoutSpan s{};
    s.first = t.number();
    s.last = t.number();
    s.lon_min = t.decimal();
    s.lon_max = t.decimal();
    s.lat_min = t.decimal();
    s.lat_max = t.decimal();
    s.distance_min = t.decimal();
    s.distance_max = t.decimal();
    layout.spans.push_back(s);
  } else if (name == "grid_box") {
    LayoutGridBox b{};
    b.first = t.number();
    b.last = t.number();
    b.x_min = t.number();
    b.x_max = t.number();
    b.y_min = t.number();
    b.y_max = t.number();
    layout.grid_boxes.push_back(b);
  } else if (name == "dot_group") {
    LayoutDotGroup g{};
    g.first = t.number();
    g.last = t.number();
    g.outline = t.number();
    // The word is checked before the push, so a group with an unknown shape is not stored.
    const std::string shape = t.text();
    if (shape == "strip") {
      g.shape = LayoutDotShape::strip;
    } else if (shape == "patch") {
      g.shape = LayoutDotShape::patch;
    } else {
      return "neither strip nor patch: '" + shape + "'";
    }
    layout.dot_groups.push_back(g);
  } else if (name == "dot_pair") {
    LayoutDotPair p{};
    p.a = t.number();
    p.b = t.number();
    layout.dot_pairs.push_back(p);
  } else if (name == "isolated") {
    layout.isolated.push_back(total_of(t));
  } else if (name == "dots_apart") {
    layout.dots_apart.push_back(total_of(t));
  } else if (name == "dot_distances") {
    LayoutDotDistances d{};
    d.first = t.number();
    d.last = t.number();
    // Shares the bin syntax of "counts", but low and high are distances here: "4:2" means two dots
    // at 4 grid units, and "4-6:2" two dots at 4 to 6.
    while (!t.at_end()) {
      const std::string text = t.text();
      LayoutCountBin bin{};
      if (!read_count_bin(text, bin)) return "not a distance count: '" + text + "'";
      d.bins.push_back(bin);
    }
    if (d.bins.empty()) return "no distances";
    layout.dot_distances.push_back(d);
  } else if (name == "beyond") {
    LayoutBeyond b{};
    b.first = t.number();
    b.last = t.number();
    b.distance = t.decimal();
    b.total = t.number();
    layout.beyond.push_back(b);
  } else if (name == "hemispheres") {
    LayoutHemispheres h{};
    h.first = t.number();
    h.last = t.number();
    h.north = t.number();
    h.south = t.number();
    h.north_positive = t.number();
    layout.hemispheres.push_back(h);
  } else if (name == "min_depth") {
    LayoutMinDepth d{};
    d.first = t.number();
    d.last = t.number();
    d.lon = t.decimal();
    d.lat = t.decimal();
    d.depth = t.decimal();
    layout.min_depth.push_back(d);
  } else if (name == "ends_on") {
    // Read before the assignment for the same reason as the key of canonical_lat; a repeated start
    // takes the last value.
    const std::int32_t start = t.number();
    layout.ends_on[start] = t.number();
  } else if (name == "degrees") {
    LayoutDegrees d{};
    d.first = t.number();
    d.last = t.number();
    d.whole = t.number();
    d.half = t.number();
    layout.degrees.push_back(d);
  } else if (name == "sector") {
    LayoutSector s{};
    s.first = t.number();
    s.last = t.number();
    s.lat_min = t.decimal();
    s.lat_max = t.decimal();
    s.toward = t.text();
    if (s.toward != "north" && s.toward != "south" && s.toward != "none")
      return "neither north, south nor none: '" + s.toward + "'";
    layout.sectors.push_back(s);
  } else if (name == "sector_lons") {
    LayoutSectorLons s{};
    s.first = t.number();
    s.last = t.number();
    s.lon_min = t.decimal();
    s.lon_max = t.decimal();
    layout.sector_lons.push_back(s);
  } else if (name == "sector_polar") {
    LayoutSectorPolar s{};
    s.first = t.number();
    s.last = t.number();
    s.lon = t.decimal();
    s.lat_from = t.decimal();
    s.lat_to = t.decimal();
    layout.sector_polar.push_back(s);
  } else if (name == "lons") {
    LayoutLons l{};
    l.start = t.number();
    l.from = t.number();
    l.to = t.number();
    l.lon_min = t.decimal();
    l.lon_max = t.decimal();
    layout.lons.push_back(l);
  } else if (name == "visible") {
    LayoutVisible v{};
    v.start = t.number();
    v.lib_lon = t.decimal();
    v.lib_lat = t.decimal();
    v.mask = t.text();
    // An empty mask passes this test, as it holds no wrong character. A missing one is still
    // caught, since text() has recorded "too few fields" for the end of this function.
    if (v.mask.find_first_not_of("01") != std::string::npos) return "not a mask of 0 and 1: '" + v.mask + "'";
    layout.visible.push_back(v);
  } else if (name == "shape") {
    LayoutShape s{};
    s.start = t.number();
    s.lon = t.decimal();
    s.lat = t.decimal();
    s.extent = t.decimal();
    layout.shapes.push_back(s);
  } else if (name == "turn") {
    const std::int32_t start = t.number();
    const std::string sense = t.text();
    // Without this test the comparison below would store any misspelt word as counter-clockwise.
    if (sense != "cw" && sense != "ccw") return "neither cw nor ccw: '" + sense + "'";
    layout.turns_clockwise[start] = sense == "cw";
  } else if (name == "limb" || name == "limb_records") {
    // Both directives have the same five fields, so they share one struct and the name picks the
    // list that receives it.
    LayoutLimb l{};
    l.first = t.number();
    l.last = t.number();
    l.inside = t.number();
    l.on = t.number();
    l.beyond = t.number();
    (name == "limb" ? layout.limb : layout.limb_records).push_back(l);
  } else if (name == "reach" || name == "steps") {
    LayoutDegreeRange r{};
    r.first = t.number();
    r.last = t.number();
    // steps may leave either end free ('-'); reach gives both.
    const bool free_allowed = name == "steps";
    // With free_allowed false, '-' goes to the parser and fails, so "reach 1 9 - 5" is an error
    // while "steps 1 9 - 5" keeps "-" as its lower end.
    r.min = t.decimal(free_allowed);
    r.max = t.decimal(free_allowed);
    (name == "reach" ? layout.reach : layout.steps).push_back(r);
  } else if (name == "polar") {
    LayoutPolar p{};
    p.first = t.number();
    p.last = t.number();
    p.lat = t.decimal();
    p.pairs = t.number();
    layout.polar.push_back(p);
  } else if (name == "wide") {
    LayoutWide w{};
    w.first = t.number();
    w.last = t.number();
    w.lon = t.decimal();
    w.lat = t.decimal();
    w.max = t.decimal();
    layout.wide.push_back(w);
  } else {
    return "unknown directive '" + name + "'";
  }
  // Reached by each branch of the chain that did not return early. It adds the check for surplus
  // fields, and the return then gives whichever failure came first on the line.
  t.expect_end();
  return t.error();
}

}  // namespace

MapLayout read_map_layout(const std::string& path) {
  MapLayout layout;
  std::ifstream in(path);
  // The caller gets an otherwise empty layout with this one error, so an empty layout alone does
  // not tell a missing file from one without directives.
  if (!in) {
    layout.errors.push_back("cannot open " + path);
    return layout;
  }
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment-only lines are skipped, so the number in a message matches
    // the line in the file.
    ++line_number;
    const std::size_t hash = line.find('#');
    // Cuts at the first '#' wherever it stands, even inside a word, so no field can contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    std::vector<std::string> fields;
    // Splits on any run of whitespace, tabs and a trailing carriage return included.
    for (std::string w; words >> w;) fields.push_back(w);
    Tokens tokens(std::move(fields));
    const std::string error = read_directive(name, tokens, layout);
    if (!error.empty()) {
      layout.errors.push_back("line " + std::to_string(line_number) + ": " + name + ": " + error);
    }
  }
  return layout;
}

}  // namespace selvarin::testing
