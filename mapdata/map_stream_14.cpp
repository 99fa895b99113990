// Map stream positions 26001 to 27084.
#include <array>

#include "mapdata/map_stream.h"

namespace selvarin {
namespace {

constexpr std::int32_t kFirstPosition = 26001;
constexpr std::int32_t kLastPosition = 27084;

// No map data yet: the block is written as zeros until its constants arrive.
constexpr std::array<double, 0> kBlock{};
static_assert(kBlock.size() <= kLastPosition - kFirstPosition + 1);

}  // namespace

void fill_map_stream_14() { write_map_block(kFirstPosition, kLastPosition, kBlock); }

}  // namespace selvarin
