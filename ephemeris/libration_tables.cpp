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
template <class Term>
void fill(std::vector<Term>& table, std::span<const Term> data) {
  table.assign(data.begin(), data.end());
}
}  // namespace

namespace data = libration_series_data;

void fill_ecliptic_pole_x_sin_terms() { fill(ecliptic_pole_x_sin_terms, data::ecliptic_pole_x_sin); }
void fill_ecliptic_pole_x_cos_terms() { fill(ecliptic_pole_x_cos_terms, data::ecliptic_pole_x_cos); }
void fill_ecliptic_pole_y_sin_terms() { fill(ecliptic_pole_y_sin_terms, data::ecliptic_pole_y_sin); }
void fill_ecliptic_pole_y_cos_terms() { fill(ecliptic_pole_y_cos_terms, data::ecliptic_pole_y_cos); }
void fill_earth_dir_y_sin_terms() { fill(earth_dir_y_sin_terms, data::earth_dir_y_sin); }
void fill_earth_dir_y_cos_terms() { fill(earth_dir_y_cos_terms, data::earth_dir_y_cos); }
void fill_earth_dir_z_sin_terms() { fill(earth_dir_z_sin_terms, data::earth_dir_z_sin); }
void fill_earth_dir_z_cos_terms() { fill(earth_dir_z_cos_terms, data::earth_dir_z_cos); }
void fill_frequency_terms_pole_xy_earth_z() {
  fill(frequency_terms_pole_xy_earth_z, data::pole_xy_earth_z);
}
void fill_frequency_terms_earth_y() { fill(frequency_terms_earth_y, data::earth_y); }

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
