/*
 * Keeps the position-indexed table of map numbers and the code that fills it. The two writers clip
 * their range to positions 1..kMapStreamLength, so element 0 and memory past the array stay
 * untouched whatever range is passed.
 */
#include "mapdata/map_stream.h"

#include <algorithm>

namespace selvarin {

std::array<double, kMapStreamLength + 1> map_stream{};

void write_map_positions(std::int32_t first, std::span<const double> values) {
  // The values whose positions lie within 1..kMapStreamLength, copied at once.
  const std::int64_t begin = first;
  // Summed in 64 bits, so a first near the int32 limit cannot overflow before the clipping.
  const std::int64_t end = begin + static_cast<std::int64_t>(values.size());
  const std::int64_t from = std::max<std::int64_t>(begin, 1);
  const std::int64_t to = std::min<std::int64_t>(end, std::int64_t{kMapStreamLength} + 1);
  // With first = -1 and 5 values, from is 1 and to is 4, so values[2..4] land on positions 1..3.
  if (from >= to) return;
  std::copy(values.begin() + (from - begin), values.begin() + (to - begin),
            map_stream.begin() + from);
}

void write_pending_positions(std::int32_t first, std::int32_t last) {
  first = std::max<std::int32_t>(first, 1);
  last = std::min(last, kMapStreamLength);
  for (std::int32_t position = first; position <= last; ++position) map_stream[position] = 0.0;
}

void load_map_stream() {
  fill_map_stream_01();
  fill_map_stream_02();
  fill_map_stream_03();
  fill_map_stream_04();
  fill_map_stream_05();
  fill_map_stream_06();
  fill_map_stream_07();
  fill_map_stream_08();
  fill_map_stream_09();
  fill_map_stream_10();
  fill_map_stream_11();
  fill_map_stream_12();
  fill_map_stream_13();
  fill_map_stream_14();
}

}  // namespace selvarin
