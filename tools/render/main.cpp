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
// picture command refuses prints its message and exits with status 1, and so
// does an output that cannot be written (a folder, a FIFO, a missing folder).
// A malformed command line prints what is wrong and exits with status 2: a
// number argument that is not a decimal number, a size that is not
// WIDTHxHEIGHT of 1 to 8000 each, a height of 101 or less (the disc's radius
// is height / 2 - 50 pixels, so such a picture has no disc), an output name
// that does not end in .png.
// --geometry draws the request's picture with the libration (degrees), the
// axis angle (degrees), the illuminated fraction (0 to 1) and the bright
// limb's position angle (degrees) given instead of computed; the Earth's
// shadow and the star marker stay those of the request. The four angles may
// be any finite number of degrees: each is reduced to one turn exactly
// (angle_reduction.h), the libration to (-180, 180], the two position angles
// to [0, 360) as the computed ones are.

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ephemeris/libration_tables.h"
#include "render/draw_moon_picture.h"
#include "ui/picture_inputs.h"
#include "ui/picture_command.h"
#include "mapdata/map_stream.h"
#include "render/picture_surface.h"
#include "tools/common/angle_reduction.h"
#include "tools/common/argument_text.h"
#include "tools/common/command_line_window.h"

namespace {

// The output opened for writing, or null with what is wrong. Only a regular
// file is written, and it is opened without waiting: a FIFO with no reader
// fails at once instead of blocking, one with a reader is refused, and
// nothing but a regular file is truncated.
FILE* open_output(const std::string& path, std::string& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

// The picture as an 8-bit RGB PNG into file, which it closes; false when
// libpng or the file fails.
bool write_png(FILE* file, const selvarin::PictureSurface& picture) {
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

// The least picture height whose disc has a radius of a pixel or more, by
// the picture command's own rule (picture_disc); 102.
int least_height_with_a_disc() {
  for (int height = 1; height <= kMaxSide; ++height) {
    std::int16_t centre_x = 0, centre_y = 0, radius = 0;
    selvarin::picture_disc(1, height, centre_x, centre_y, radius);
    if (radius > 0) return height;
  }
  return kMaxSide + 1;
}

// Whether the output's name ends in .png, in any letter case.
bool names_a_png(const std::string& name) {
  constexpr std::size_t kSuffix = 4;
  if (name.size() < kSuffix) return false;
  std::string suffix = name.substr(name.size() - kSuffix);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".png";
}

// A plain decimal number (5, -5, 2.5) and nothing else, within the range of
// a double (a text of more than 308 digits reads as infinity).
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
  // An unreduced huge angle would go through sine and cosine in radians,
  // where it has lost every digit below the turn.
  geometry.lib_lon = selvarin::tools::reduce_to_half_turns(given[0]);
  geometry.lib_lat = selvarin::tools::reduce_to_half_turns(given[1]);
  geometry.axis_pa = selvarin::tools::reduce_to_turn(given[2]);
  geometry.illum_fraction = given[3];
  geometry.bright_limb_pa = selvarin::tools::reduce_to_turn(given[4]);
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
      if (const int least = least_height_with_a_disc(); height < least) {
        std::fprintf(stderr,
                     "selvarin_render: a picture %d pixels high or less has no disc (its radius is "
                     "height / 2 - 50 pixels): the height must be %d to %d, not \"%s\"\n",
                     least - 1, least, kMaxSide, argv[i]);
        return 2;
      }
    } else if (arg == "--geometry" && i + 5 < argc) {
      for (double& value : given) {
        ++i;
        if (!selvarin::tools::is_decimal_argument(argv[i])) {
          std::fprintf(stderr, "selvarin_render: --geometry takes five numbers\n");
          return 2;
        }
        if (!read_number(argv[i], value)) {
          std::fprintf(stderr,
                       "selvarin_render: --geometry value \"%.40s...\" is beyond the range of a "
                       "double\n",
                       argv[i]);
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
  if (!names_a_png(output)) {
    std::fprintf(stderr, "selvarin_render: the picture is written as PNG: OUTPUT must end in .png, not \"%s\"\n",
                 output.c_str());
    return 2;
  }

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
  std::string open_error;
  FILE* file = open_output(output, open_error);
  if (file == nullptr) {
    std::fprintf(stderr, "selvarin_render: cannot write %s: %s\n", output.c_str(),
                 open_error.c_str());
    return 1;
  }
  if (!write_png(file, window.picture())) {
    // A half-written picture is no picture: it is removed.
    std::remove(output.c_str());
    std::fprintf(stderr, "selvarin_render: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
