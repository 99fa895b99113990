// selvarin_render: runs the picture request for one instant and place, as the
// "Show picture" button does, on a picture surface of a given drawable size,
// and writes the picture as an 8-bit RGB PNG.
//
// Usage: selvarin_render YEAR MONTH DAY HOUR MINUTE LON_DEG LON_MIN E|W
//            LAT_DEG LAT_MIN N|S ALTITUDE POS_ANGLE
//            (--north-up | --south-up) [--size WIDTHxHEIGHT]
//            [--geometry LIB_LON LIB_LAT AXIS_PA ILLUM_FRACTION BRIGHT_LIMB_PA]
//            OUTPUT.png
// The date and time are UT; the size defaults to 329x329. An input that the
// picture command refuses prints its message and exits with status 1; a
// malformed command line (a number argument that is not a decimal number, a
// size that is not WIDTHxHEIGHT of 1 to 8000 each) prints what is wrong and
// exits with status 2.
// --geometry draws the request's picture with the libration (degrees), the
// axis angle (degrees), the illuminated fraction (0 to 1) and the bright
// limb's position angle (degrees) given instead of computed; the Earth's
// shadow and the star marker stay those of the request.

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ephemeris/libration_tables.h"
#include "render/draw_moon_picture.h"
#include "ui/picture_inputs.h"
#include "ui/picture_command.h"
#include "mapdata/map_stream.h"
#include "render/picture_surface.h"
#include "tools/common/argument_text.h"
#include "tools/common/command_line_window.h"

namespace {

bool write_png(const std::string& path, const selvarin::PictureSurface& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  const int width = picture.ScaleWidth(), height = picture.ScaleHeight();
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const selvarin::Rgb c = picture.Point(x, y);
      row[3 * x] = static_cast<png_byte>(c >> 16);
      row[3 * x + 1] = static_cast<png_byte>(c >> 8);
      row[3 * x + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The largest picture side, pixels.
constexpr int kMaxSide = 8000;

// A plain decimal number (5, -5, 2.5) and nothing else.
bool read_number(const char* text, double& value) {
  if (!selvarin::tools::is_decimal_argument(text)) return false;
  value = std::strtod(text, nullptr);
  return std::isfinite(value);
}

// The picture of the request with the five given values in place of the
// computed ones; false when the picture command refuses the request.
bool draw_given_geometry(selvarin::tools::CommandLineWindow& window, const double given[5],
                         bool north_up) {
  using namespace selvarin;
  PictureFieldValues values;
  double ut_julian_day = 0;
  if (!validate_picture_inputs(window, values, ut_julian_day)) return false;
  PictureSurface& picture = window.picture();
  MoonPictureGeometry geometry;
  set_up_picture(picture, geometry);
  RequestTimeScales time_scales;
  compute_request_geometry(window, values, ut_julian_day, geometry, time_scales);
  geometry.lib_lon = given[0];
  geometry.lib_lat = given[1];
  geometry.axis_pa = given[2];
  geometry.illum_fraction = given[3];
  geometry.bright_limb_pa = given[4];
  draw_moon_picture(geometry, north_up ? PictureOrientation::north_up : PictureOrientation::south_up,
                    picture, window);
  return true;
}

int usage(const std::string& error = "") {
  if (!error.empty()) std::fprintf(stderr, "selvarin_render: %s\n", error.c_str());
  std::fprintf(stderr,
               "usage: selvarin_render YEAR MONTH DAY HOUR MINUTE LON_DEG LON_MIN E|W "
               "LAT_DEG LAT_MIN N|S ALTITUDE POS_ANGLE (--north-up|--south-up) "
               "[--size WIDTHxHEIGHT] [--geometry LIB_LON LIB_LAT AXIS_PA ILLUM_FRACTION "
               "BRIGHT_LIMB_PA] OUTPUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  selvarin::tools::RequestArguments request;
  if (argc < 16) return usage();
  std::string error;
  if (!selvarin::tools::parse_request_arguments(argv + 1, request, &error)) return usage(error);

  int orientation = -1;  // 1 north up, 0 south up
  int width = 329, height = 329;
  std::string output;
  bool given_geometry = false;
  double given[5] = {};
  for (int i = 14; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--north-up") {
      orientation = 1;
    } else if (arg == "--south-up") {
      orientation = 0;
    } else if (arg == "--size" && i + 1 < argc) {
      if (!selvarin::tools::parse_size_argument(argv[++i], kMaxSide, width, height)) {
        std::fprintf(stderr, "selvarin_render: size must be WIDTHxHEIGHT, 1 to %d each, not \"%s\"\n",
                     kMaxSide, argv[i]);
        return 2;
      }
    } else if (arg == "--geometry" && i + 5 < argc) {
      for (double& value : given) {
        if (!read_number(argv[++i], value)) {
          std::fprintf(stderr, "selvarin_render: --geometry takes five numbers\n");
          return 2;
        }
      }
      if (given[3] < 0 || given[3] > 1) {
        std::fprintf(stderr, "selvarin_render: the illuminated fraction lies from 0 to 1\n");
        return 2;
      }
      given_geometry = true;
    } else if (output.empty() && arg.rfind("--", 0) != 0) {
      output = arg;
    } else {
      return usage();
    }
  }
  if (orientation < 0 || output.empty()) return usage();

  selvarin::load_libration_tables();
  selvarin::load_map_stream();
  selvarin::tools::CommandLineWindow window(request, orientation == 1, width, height);
  if (given_geometry) {
    draw_given_geometry(window, given, orientation == 1);
  } else {
    selvarin::make_moon_picture(window);
  }
  if (window.refused()) {
    std::fprintf(stderr, "%s: %s\n", window.message_title().c_str(), window.message().c_str());
    return 1;
  }
  if (!write_png(output, window.picture())) {
    std::fprintf(stderr, "selvarin_render: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
