#include "ui/load_tables.h"

#include "ephemeris/libration_tables.h"
#include "mapdata/map_stream.h"

namespace selvarin {

namespace {

// The loaders in the order start-up runs them: the ten libration series
// tables, then the map stream in position order (each map loader writes its
// own block of positions, and records run across the block boundaries).
constexpr void (*kLoaders[])() = {
    fill_ecliptic_pole_x_sin_terms,
    fill_ecliptic_pole_x_cos_terms,
    fill_ecliptic_pole_y_sin_terms,
    fill_ecliptic_pole_y_cos_terms,
    fill_earth_dir_y_sin_terms,
    fill_earth_dir_y_cos_terms,
    fill_earth_dir_z_sin_terms,
    fill_earth_dir_z_cos_terms,
    fill_frequency_terms_pole_xy_earth_z,
    fill_frequency_terms_earth_y,
    fill_map_stream_01,
    fill_map_stream_02,
    fill_map_stream_03,
    fill_map_stream_04,
    fill_map_stream_05,
    fill_map_stream_06,
    fill_map_stream_07,
    fill_map_stream_08,
    fill_map_stream_09,
    fill_map_stream_10,
    fill_map_stream_11,
    fill_map_stream_12,
    fill_map_stream_13,
    fill_map_stream_14,
};
static_assert(std::size(kLoaders) == 24);

}  // namespace

void load_tables() {
  for (auto* loader : kLoaders) loader();
}

}  // namespace selvarin
