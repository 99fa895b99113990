// selvarin_map_check RADIUS LIB_LON LIB_LAT AXIS_PA [PIXELS.pgm]
//
// Draws the built-in map, south up, with the renderer's own disc and record
// handlers on a square picture of 2 RADIUS + 3 pixels whose disc of RADIUS
// pixels lies at its centre, the view turned by the libration and axis
// angle (degrees). It prints one line for each fill seed in stream order,
// "POSITION X Y clear" or "POSITION X Y line": whether the seed's pixel is
// already grey once the lines and dots alone are drawn. With PIXELS.pgm it
// also writes the picture as a binary PGM: 255 where the rim, lines and dots
// are, 128 where only the fills reach, 0 elsewhere. Exits 2 on a wrong
// argument and 1 when the file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "mapdata/map_stream.h"
#include "render/disc_layers.h"
#include "render/map_record_handlers.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "render/view_rotation.h"
#include "render/walk_map_stream.h"
#include "tools/common/argument_text.h"

namespace {

using namespace selvarin;

constexpr int kMaxRadius = 4000;  // pixels

class NoProgress : public RenderProgress {
 public:
  void set_progress_value(double) override {}
};

// The start of every fill seed, by a walk over the records.
std::vector<std::int32_t> seed_starts() {
  std::vector<std::int32_t> out;
  for (std::int32_t p = 1; p + 1 <= kMapStreamLength;) {
    const double kind = map_stream[p];
    if (kind == 99 || kind == 11) {
      p += 2 + 2 * static_cast<std::int32_t>(map_stream[p + 1]);
    } else if (kind == 55 || kind == 88 || kind == 33) {
      if (kind == 33) out.push_back(p);
      p += 4;
    } else {
      p += 2;
    }
  }
  return out;
}

// The picture of the map's walk with the seeds left out (their type codes
// made no kind) or with them.
PictureSurface draw_map(int radius, bool seeds) {
  const int size = 2 * radius + 3;
  const auto c = static_cast<std::int16_t>(radius + 1);
  const auto r = static_cast<std::int16_t>(radius);
  load_map_stream();
  if (!seeds)
    for (const std::int32_t p : seed_starts()) map_stream[p] = 0;
  PictureSurface picture(size, size);
  draw_white_disc(c, c, r, picture);
  draw_rim_circle(c, c, r, kMapGrey, picture);
  NoProgress progress;
  walk_map_stream(c, c, r, picture, progress);
  return picture;
}

int usage() {
  std::fprintf(stderr, "usage: selvarin_map_check RADIUS LIB_LON LIB_LAT AXIS_PA [PIXELS.pgm]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return usage();
  for (int i = 1; i <= 4; ++i)
    if (!tools::is_decimal_argument(argv[i])) return usage();
  const std::string radius_text = argv[1];
  if (radius_text.find('.') != std::string::npos || radius_text.front() == '-' || radius_text.size() > 4)
    return usage();
  const int radius = std::atoi(argv[1]);
  if (radius < 1 || radius > kMaxRadius) return usage();
  build_view_rotation(std::strtod(argv[2], nullptr), std::strtod(argv[3], nullptr),
                      std::strtod(argv[4], nullptr));

  const PictureSurface lines = draw_map(radius, false);
  const PictureSurface filled = draw_map(radius, true);
  const auto c = static_cast<std::int16_t>(radius + 1);
  for (const std::int32_t p : seed_starts()) {
    std::int16_t x = 0, y = 0;
    double depth = 0;
    project_map_point(map_stream[p + 2], map_stream[p + 3], c, c, static_cast<std::int16_t>(radius), x, y,
                      depth);
    std::cout << p << ' ' << x << ' ' << y << ' ' << (lines.Point(x, y) == kMapGrey ? "line" : "clear")
              << '\n';
  }
  if (argc == 6) {
    const int size = lines.ScaleWidth();
    std::vector<char> bytes;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        bytes.push_back(static_cast<char>(lines.Point(x, y) == kMapGrey    ? 255
                                          : filled.Point(x, y) == kMapGrey ? 128
                                                                            : 0));
    std::ofstream out(argv[5], std::ios::binary);
    out << "P5\n" << size << ' ' << size << "\n255\n";
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
