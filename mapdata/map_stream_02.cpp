// Map stream positions 2001 to 4000.
#include <array>

#include "mapdata/map_stream.h"

namespace selvarin {
namespace {

constexpr std::int32_t kFirstPosition = 2001;
constexpr std::int32_t kLastPosition = 4000;

// No map data yet: the block is written as zeros until its constants arrive.
constexpr std::array<double, 0> kBlock{};
static_assert(kBlock.size() <= kLastPosition - kFirstPosition + 1);

}  // namespace

void fill_map_stream_02() { write_map_block(kFirstPosition, kLastPosition, kBlock); }

}  // namespace selvarin
