// geometry YEAR MONTH DAY HOUR MINUTE LON_DEG LON_MIN E|W LAT_DEG LAT_MIN N|S
//          ALTITUDE POS_ANGLE
//
// Runs the picture command's checks and stages on those values as the main
// window would and prints the seventeen values of moon_picture_geometry in
// their order, then delta_t and ephemeris_julian_day, one `name value` line
// each, with full double precision. The picture values are those of the
// default drawable of 329 x 329 pixels. An input that fails a check prints
// that check's message and exits 1; a malformed command line (also a number
// argument that is not a decimal number) prints what is wrong and exits 2.

#include <cstdio>
#include <string>

#include "ephemeris/libration_tables.h"
#include "ephemeris/observing_geometry.h"
#include "ui/picture_command.h"
#include "ui/picture_inputs.h"
#include "tools/common/command_line_window.h"

namespace {

using namespace selvarin;

// The default drawable size of the picture box, pixels.
constexpr int kDrawableWidth = 329;
constexpr int kDrawableHeight = 329;

void print(const char* name, double value) { std::printf("%s %.17g\n", name, value); }

int usage(const std::string& error = "") {
  if (!error.empty()) std::fprintf(stderr, "geometry: %s\n", error.c_str());
  std::fprintf(stderr,
               "usage: geometry YEAR MONTH DAY HOUR MINUTE LON_DEG LON_MIN E|W "
               "LAT_DEG LAT_MIN N|S ALTITUDE POS_ANGLE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::RequestArguments request;
  if (argc != 14) return usage();
  std::string error;
  if (!tools::parse_request_arguments(argv + 1, request, &error)) return usage(error);

  // The libration tables are filled at the program's load, as in the window.
  load_libration_tables();
  tools::CommandLineWindow window(request, false, kDrawableWidth, kDrawableHeight);

  PictureFieldValues values;
  double ut_julian_day = 0;
  if (!validate_picture_inputs(window, values, ut_julian_day)) {
    std::printf("%s\n", window.message().c_str());
    return 1;
  }

  MoonPictureGeometry g;
  picture_disc(kDrawableWidth, kDrawableHeight, g.centre_x, g.centre_y, g.disc_radius);
  RequestTimeScales time_scales;
  compute_request_geometry(window, values, ut_julian_day, g, time_scales);

  print("lib_lon", g.lib_lon);
  print("lib_lat", g.lib_lat);
  print("axis_pa", g.axis_pa);
  print("illum_fraction", g.illum_fraction);
  print("bright_limb_pa", g.bright_limb_pa);
  std::printf("centre_x %d\n", g.centre_x);
  std::printf("centre_y %d\n", g.centre_y);
  std::printf("disc_radius %d\n", g.disc_radius);
  std::printf("star_pa %d\n", g.star_pa);
  std::printf("in_shadow %s\n", g.in_shadow ? "true" : "false");
  print("moon_semidiameter", g.moon_semidiameter);
  print("moon_dec", g.moon_dec);
  print("shadow_dec", g.shadow_dec);
  print("moon_ra", g.moon_ra);
  print("shadow_ra", g.shadow_ra);
  print("umbra_radius", g.umbra_radius);
  print("shadow_pa", g.shadow_pa);
  print("delta_t", time_scales.delta_t);
  print("ephemeris_julian_day", time_scales.ephemeris_julian_day);
  return 0;
}
