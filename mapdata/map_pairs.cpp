/*
 * Steps through map_stream header by header, using each record's count to find the next header,
 * and collects indices rather than coordinates, so the loaders must have run first.
 */
#include "mapdata/map_pairs.h"

#include <cmath>

#include "mapdata/map_stream.h"

namespace selvarin {

std::vector<std::int32_t> map_pair_positions() {
  std::vector<std::int32_t> positions;
  std::int32_t cursor = 1;
  while (cursor + 1 <= kMapStreamLength) {
    const double code = map_stream[cursor];
    const double count = map_stream[cursor + 1];
    cursor += 2;
    std::int64_t pairs = 0;
    if (code == static_cast<double>(MapRecordKind::closed_outline) ||
        code == static_cast<double>(MapRecordKind::clipped_polyline)) {
      // A NaN or a count below 1 gives no pairs; the cap keeps the conversion to an integer in
      // range.
      pairs = count >= 1 ? static_cast<std::int64_t>(std::nearbyint(std::fmin(count, 1e9))) : 0;
    } else if (code == static_cast<double>(MapRecordKind::fill_seed) ||
               code == static_cast<double>(MapRecordKind::clipped_dot) ||
               code == static_cast<double>(MapRecordKind::plain_dot)) {
      pairs = 1;
    }
    // An oversized count stops at the table's end: at cursor 27084, cursor + 1 is 27085 and
    // nothing is listed.
    for (std::int64_t i = 0; i < pairs && cursor + 1 <= kMapStreamLength; ++i, cursor += 2) {
      positions.push_back(cursor);
    }
  }
  return positions;
}

}  // namespace selvarin
