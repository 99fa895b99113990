#include "render/walk_map_stream.h"

#include <cmath>
#include <limits>

#include "ephemeris/numeric_text.h"
#include "mapdata/map_stream.h"
#include "render/map_record_handlers.h"
#include "render/pixel_arithmetic.h"

namespace selvarin {
namespace {

// The header fields as the walk reads them: nearest integer, ties to even.
// A type code that does not fit 16 bits (only in a broken stream) reads as
// 0, which matches no kind; point_count is held at the 32-bit limits. The
// whole numbers of a well-formed stream are their own nearest integers and
// are taken as they are.
std::int16_t read_type_code(double entry) {
  if (entry >= kInt16Min && entry <= kInt16Max) {
    const int whole = static_cast<int>(entry);
    if (whole == entry) return static_cast<std::int16_t>(whole);
  }
  std::int16_t type_code = 0;
  nearest_int16(entry, type_code);
  return type_code;
}

std::int32_t read_point_count(double entry) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  if (entry >= kMin && entry <= kMax) {
    const std::int32_t whole = static_cast<std::int32_t>(entry);
    if (whole == entry) return whole;
  }
  const double r = std::nearbyint(entry);
  if (std::isnan(r)) return 0;
  if (r <= kMin) return kMin;
  if (r >= kMax) return kMax;
  return static_cast<std::int32_t>(r);
}

}  // namespace

void walk_map_stream(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     PictureSurface& picture, RenderProgress& progress) {
  std::int32_t map_cursor = 1;
  // The position of the last update. Record starts never pass
  // kMapStreamLength, so progress_cursor + 1000 fits its 16 bits.
  static_assert(kMapStreamLength + 1000 <= kInt16Max);
  std::int16_t progress_cursor = 0;
  do {
    if (map_cursor > static_cast<std::int16_t>(progress_cursor + 1000)) {
      progress.set_progress_value(static_cast<double>(map_cursor / 1000));
      progress_cursor = static_cast<std::int16_t>(map_cursor);
    }
    // Every record has an even length and so has the stream, so a record
    // starts at an odd position and its header, at kMapStreamLength - 1 and
    // kMapStreamLength at the latest, lies in the table.
    static_assert(kMapStreamLength % 2 == 0);
    const std::int16_t type_code = read_type_code(map_stream[map_cursor]);
    map_cursor += 1;
    const std::int32_t point_count = read_point_count(map_stream[map_cursor]);
    map_cursor += 1;

    if (type_code == static_cast<std::int16_t>(MapRecordKind::clipped_polyline)) {
      draw_clipped_polyline(point_count, map_cursor, centre_x, centre_y, disc_radius, picture);
    }
    if (type_code == static_cast<std::int16_t>(MapRecordKind::fill_seed)) {
      draw_fill_seed(point_count, map_cursor, centre_x, centre_y, disc_radius, picture);
    }
    if (type_code == static_cast<std::int16_t>(MapRecordKind::clipped_dot)) {
      draw_clipped_dot(point_count, map_cursor, centre_x, centre_y, disc_radius, picture);
    }
    if (type_code == static_cast<std::int16_t>(MapRecordKind::plain_dot)) {
      draw_plain_dot(point_count, map_cursor, centre_x, centre_y, disc_radius, picture);
    }
    if (type_code == static_cast<std::int16_t>(MapRecordKind::closed_outline)) {
      draw_closed_outline(point_count, map_cursor, centre_x, centre_y, disc_radius, picture);
    }
    // A record that runs past the last position is read up to it (the
    // handlers read only the whole pairs within the stream), which leaves
    // map_cursor at kMapStreamLength + 1 and ends the walk as the last
    // record would.
  } while (map_cursor <= kMapStreamLength);
}

}  // namespace selvarin
