/*
 * Holds the ten libration series tables and copies their rows in from libration_series_data.h.
 * load_libration_tables runs one loader per table, and each goes through fill, which also records
 * the table in a shared bit mask. libration_tables_loaded compares that mask with the full set, so
 * loading has to come before any sum over the tables. Nothing here locks, so loading must not
 * overlap with readers.
 */
#include "ephemeris/libration_tables.h"

#include "ephemeris/libration_series_data.h"

namespace selvarin {

delaunay_series_table ecliptic_pole_x_sin_terms;
delaunay_series_table ecliptic_pole_x_cos_terms;
delaunay_series_table ecliptic_pole_y_sin_terms;
delaunay_series_table ecliptic_pole_y_cos_terms;
delaunay_series_table earth_dir_y_sin_terms;
delaunay_series_table earth_dir_y_cos_terms;
delaunay_series_table earth_dir_z_sin_terms;
delaunay_series_table earth_dir_z_cos_terms;
frequency_series_table<FrequencyTermPoleXyEarthZ> frequency_terms_pole_xy_earth_z;
frequency_series_table<FrequencyTermEarthY> frequency_terms_earth_y;

namespace {

// One bit per table, in loading order, set when its loader has run.
unsigned loaded_tables = 0;
// Bits 0 to 9 set, 1023; an eleventh table needs a larger shift, or its extra bit makes the
// equality test fail.
constexpr unsigned kAllTablesLoaded = (1u << 10) - 1;

template <class Term>
void fill(std::vector<Term>& table, std::span<const Term> data, int table_index) {
  // Replaces old rows, so a repeated load does not double the series.
  table.assign(data.begin(), data.end());
  // Set after the copy, so a first load that throws leaves its table unmarked.
  loaded_tables |= 1u << table_index;
}

}  // namespace

namespace data = libration_series_data;

// Each loader needs its own index: a shared one would leave a bit clear for good.
void fill_ecliptic_pole_x_sin_terms() { fill(ecliptic_pole_x_sin_terms, data::ecliptic_pole_x_sin, 0); }
void fill_ecliptic_pole_x_cos_terms() { fill(ecliptic_pole_x_cos_terms, data::ecliptic_pole_x_cos, 1); }
void fill_ecliptic_pole_y_sin_terms() { fill(ecliptic_pole_y_sin_terms, data::ecliptic_pole_y_sin, 2); }
void fill_ecliptic_pole_y_cos_terms() { fill(ecliptic_pole_y_cos_terms, data::ecliptic_pole_y_cos, 3); }
void fill_earth_dir_y_sin_terms() { fill(earth_dir_y_sin_terms, data::earth_dir_y_sin, 4); }
void fill_earth_dir_y_cos_terms() { fill(earth_dir_y_cos_terms, data::earth_dir_y_cos, 5); }
void fill_earth_dir_z_sin_terms() { fill(earth_dir_z_sin_terms, data::earth_dir_z_sin, 6); }
void fill_earth_dir_z_cos_terms() { fill(earth_dir_z_cos_terms, data::earth_dir_z_cos, 7); }
void fill_frequency_terms_pole_xy_earth_z() {
  fill(frequency_terms_pole_xy_earth_z, data::pole_xy_earth_z, 8);
}
void fill_frequency_terms_earth_y() { fill(frequency_terms_earth_y, data::earth_y, 9); }

// True only with all ten bits set; after the first eight loaders the mask is 255, still false.
bool libration_tables_loaded() { return loaded_tables == kAllTablesLoaded; }

void load_libration_tables() {
  fill_ecliptic_pole_x_sin_terms();
  fill_ecliptic_pole_x_cos_terms();
  fill_ecliptic_pole_y_sin_terms();
  fill_ecliptic_pole_y_cos_terms();
  fill_earth_dir_y_sin_terms();
  fill_earth_dir_y_cos_terms();
  fill_earth_dir_z_sin_terms();
  fill_earth_dir_z_cos_terms();
  fill_frequency_terms_pole_xy_earth_z();
  fill_frequency_terms_earth_y();
}

}  // namespace selvarin
