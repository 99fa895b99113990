#pragma once
// The lunar map stream: one module-level table of 27,084 numbers at the
// positions 1 to 27084, holding a sequence of map records with nothing between
// them and no end marker. Fourteen loaders fill it at start-up in position
// order; the renderer walks it from position 1 on every picture.
//
// A map_record is a type code, a point_count, then point pairs of selenographic
// longitude and latitude in degrees, longitude first; it occupies
// 2 + 2 * pairs positions. Map longitudes are positive toward Oceanus
// Procellarum and negative toward Mare Crisium (the reverse of the usual
// east-positive selenographic longitude); latitudes positive to the north.
//
// Every value in the stream is either a 16-bit integer or a double that is not
// a whole number, so holding all of them as doubles reads the same: a reader
// takes the type code as a 16-bit integer, point_count as a 32-bit integer and
// every coordinate as a double.

#include <array>
#include <cstdint>
#include <span>

namespace selvarin {

// The last position of the stream; the renderer's walk ends beyond it.
inline constexpr std::int32_t kMapStreamLength = 27084;

// map_stream[position] for position 1 to 27084; element 0 is not used.
// Written only by the loaders (and by test fixtures), read by the renderer.
extern std::array<double, kMapStreamLength + 1> map_stream;

// Type codes of the five record kinds.
enum class MapRecordKind : std::int16_t {
  clipped_polyline = 11,  // point_count pairs, broken where hidden behind the limb
  fill_seed = 33,         // one pair: start of a grey flood fill
  clipped_dot = 55,       // one pair, drawn only on the visible hemisphere
  plain_dot = 88,         // one pair, always drawn
  closed_outline = 99,    // point_count pairs, closed back to the first
};

// The loaders' blocks: fixed chunks of kMapBlockSize positions in position
// order, the last one shorter (1084 positions); they ignore record boundaries.
inline constexpr std::int32_t kMapBlockSize = 2000;
inline constexpr int kMapLoaderCount = (kMapStreamLength + kMapBlockSize - 1) / kMapBlockSize;
// First and last position of loader block 1 .. kMapLoaderCount.
constexpr std::int32_t map_block_first(int block) { return 1 + (block - 1) * kMapBlockSize; }
constexpr std::int32_t map_block_last(int block) {
  return block * kMapBlockSize < kMapStreamLength ? block * kMapBlockSize : kMapStreamLength;
}
static_assert(kMapLoaderCount == 14 && map_block_last(kMapLoaderCount) == kMapStreamLength);

// Loaders: each writes its block of consecutive positions in ascending order,
// one constant per position, and has no other effect.
void fill_map_stream_01();  // positions 1 to 2000
void fill_map_stream_02();  // 2001 to 4000
void fill_map_stream_03();  // 4001 to 6000
void fill_map_stream_04();  // 6001 to 8000
void fill_map_stream_05();  // 8001 to 10000
void fill_map_stream_06();  // 10001 to 12000
void fill_map_stream_07();  // 12001 to 14000
void fill_map_stream_08();  // 14001 to 16000
void fill_map_stream_09();  // 16001 to 18000
void fill_map_stream_10();  // 18001 to 20000
void fill_map_stream_11();  // 20001 to 22000
void fill_map_stream_12();  // 22001 to 24000
void fill_map_stream_13();  // 24001 to 26000
void fill_map_stream_14();  // 26001 to 27084

// The fourteen loaders in position order, as start-up runs them.
void load_map_stream();

// For the loaders: writes values to the positions first, first + 1, ...,
// one value a position. A block's source holds exactly its positions (the
// loaders check the count when compiling); nothing is written beyond 27084.
void write_map_positions(std::int32_t first, std::span<const double> values);

// For the loaders: positions whose map data are still to come, named
// explicitly: they hold 0, which the walk reads as two header positions of
// no kind. Writes nothing outside first..last, nor beyond 27084.
void write_pending_positions(std::int32_t first, std::int32_t last);

}  // namespace selvarin
