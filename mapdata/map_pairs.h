#pragma once
// The pairs of the map stream as the renderer's walk meets them, for the
// benchmarks and checks that go over every projected point without drawing.

#include <cstdint>
#include <vector>

namespace selvarin {

// The position of the longitude of every pair that a walk of map_stream from
// position 1 reads, in walk order: point_count pairs of a closed_outline or
// clipped_polyline, one pair of a fill_seed, clipped_dot or plain_dot, none
// for a header of another code. Only pairs lying wholly within positions
// 1..kMapStreamLength are listed. 11,620 with the built-in map.
std::vector<std::int32_t> map_pair_positions();

}  // namespace selvarin
