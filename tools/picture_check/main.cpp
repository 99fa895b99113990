// selvarin_picture_check write DIR | compare DIR [CASE_FILTER]
//
// Draws every picture of a fixed set (librations 0 and +-7 / +-6.5 degrees,
// axis angles 0 and 20 degrees, illuminated fractions 0 to 1 on both sides of
// 0.75, the umbra, north and south up, drawable sizes from 1 x 1 to
// 2000 x 2000 including discs cut by the picture's edges) with the built-in
// map, as the picture command does after clearing the picture.
//   write:   stores each picture and the surface's drawing state in DIR.
//   compare: draws them again and reports, per picture, the pixels that
//            differ from the stored ones (count and first pixel) and any
//            change of the drawing state; exit status 1 when any differs.
// A CASE_FILTER draws only the pictures whose name contains it.
//
// Run "write" with the code before a change and "compare" after it.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ephemeris/moon_picture_geometry.h"
#include "mapdata/map_stream.h"
#include "render/draw_moon_picture.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "ui/picture_command.h"

namespace {

using namespace selvarin;

class IgnoredProgress : public RenderProgress {
 public:
  void set_progress_value(double) override {}
};

struct Orientation {
  double lib_lon, lib_lat, axis_pa;  // degrees
  double illum_fraction;             // 0 to 1
  double bright_limb_pa;             // degrees
  bool north_up;
  bool in_shadow;
  const char* name;
};

// The umbra cases share one shadow: the Moon 0.3 degrees from its centre,
// 15.5' in semidiameter, an umbra of 42'.
constexpr Orientation kOrientations[] = {
    {0, 0, 0, 0.5, 90, false, false, "zero_half"},
    {7, 6.5, 20, 0.15, 250, false, false, "crescent_plus"},
    {-7, -6.5, 0, 0.85, 100, false, false, "gibbous_minus"},
    {7, -6.5, 20, 0.0, 10, false, false, "new"},
    {-7, 6.5, 20, 1.0, 200, false, false, "full"},
    {3.2, -1.4, 341.7, 0.75, 300, false, false, "black_edge"},
    {3.2, -1.4, 341.7, 0.7499, 300, true, false, "dim_edge_north"},
    {-4.1, 2.2, 20, 0.98, 45, false, true, "umbra_south"},
    {-4.1, 2.2, 20, 0.3, 160, true, true, "umbra_north_crescent"},
};

struct Size {
  int width, height;  // pixels
};

constexpr Size kSizes[] = {
    {1, 1}, {2, 2}, {110, 110}, {329, 329}, {200, 600}, {600, 200}, {2000, 2000},
};

MoonPictureGeometry geometry_of(const Orientation& o, const Size& s) {
  MoonPictureGeometry g;
  g.lib_lon = o.lib_lon;
  g.lib_lat = o.lib_lat;
  g.axis_pa = o.axis_pa;
  g.illum_fraction = o.illum_fraction;
  g.bright_limb_pa = o.bright_limb_pa;
  picture_disc(s.width, s.height, g.centre_x, g.centre_y, g.disc_radius);
  g.star_pa = 75;
  g.in_shadow = o.in_shadow;
  if (o.in_shadow) {
    g.moon_semidiameter = 15.5;
    g.moon_dec = 10;
    g.shadow_dec = 10.2;
    g.moon_ra = 100;
    g.shadow_ra = 100.22;
    g.umbra_radius = 42;
    g.shadow_pa = 30;
  }
  return g;
}

// What a picture leaves: its pixels and the surface's drawing state.
struct Picture {
  std::vector<std::uint32_t> state;  // draw mode, pen, fill, current x and y
  std::vector<Rgb> pixels;
};

Picture draw(const Orientation& o, const Size& s) {
  PictureSurface surface(s.width, s.height);
  IgnoredProgress progress;
  MoonPictureGeometry g = geometry_of(o, s);
  surface.set_draw_mode(DrawMode::copy_pen);
  surface.Cls();
  draw_moon_picture(g, o.north_up ? PictureOrientation::north_up : PictureOrientation::south_up,
                    surface, progress);
  Picture p;
  p.state = {static_cast<std::uint32_t>(surface.draw_mode()), surface.fore_color(),
             surface.fill_color(), static_cast<std::uint32_t>(surface.current_x()),
             static_cast<std::uint32_t>(surface.current_y())};
  p.pixels = surface.pixels();
  return p;
}

bool store(const std::string& path, const Picture& p) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(p.state.data()),
            static_cast<std::streamsize>(p.state.size() * sizeof(std::uint32_t)));
  out.write(reinterpret_cast<const char*>(p.pixels.data()),
            static_cast<std::streamsize>(p.pixels.size() * sizeof(Rgb)));
  return static_cast<bool>(out);
}

bool load(const std::string& path, const Picture& like, Picture& p) {
  std::ifstream in(path, std::ios::binary);
  p.state.resize(like.state.size());
  p.pixels.resize(like.pixels.size());
  in.read(reinterpret_cast<char*>(p.state.data()),
          static_cast<std::streamsize>(p.state.size() * sizeof(std::uint32_t)));
  in.read(reinterpret_cast<char*>(p.pixels.data()),
          static_cast<std::streamsize>(p.pixels.size() * sizeof(Rgb)));
  return static_cast<bool>(in) && in.peek() == std::char_traits<char>::eof();
}

int usage() {
  std::fprintf(stderr, "usage: selvarin_picture_check write|compare DIR [CASE_FILTER]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const std::string mode = argv[1], dir = argv[2];
  const std::string filter = argc == 4 ? argv[3] : "";
  if (mode != "write" && mode != "compare") return usage();
  load_map_stream();
  int pictures = 0, differing = 0;
  for (const Orientation& o : kOrientations) {
    for (const Size& s : kSizes) {
      const std::string name =
          std::string(o.name) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
      if (name.find(filter) == std::string::npos) continue;
      const std::string path = dir + "/" + name + ".raw";
      const Picture p = draw(o, s);
      ++pictures;
      if (mode == "write") {
        if (!store(path, p)) {
          std::fprintf(stderr, "cannot write %s\n", path.c_str());
          return 1;
        }
        continue;
      }
      Picture stored;
      if (!load(path, p, stored)) {
        std::printf("%s: no stored picture of this size\n", name.c_str());
        ++differing;
        continue;
      }
      std::size_t count = 0, first = 0;
      for (std::size_t i = p.pixels.size(); i-- > 0;) {
        if (p.pixels[i] != stored.pixels[i]) {
          ++count;
          first = i;
        }
      }
      const bool state_differs = p.state != stored.state;
      if (count > 0 || state_differs) {
        ++differing;
        std::printf("%s: %zu pixels differ", name.c_str(), count);
        if (count > 0) {
          std::printf(", first (%zu, %zu): 0x%06X, stored 0x%06X",
                      first % static_cast<std::size_t>(s.width),
                      first / static_cast<std::size_t>(s.width), p.pixels[first],
                      stored.pixels[first]);
        }
        if (state_differs) std::printf("; drawing state differs");
        std::printf("\n");
      }
    }
  }
  std::printf("%d pictures %s, %d differ\n", pictures, mode == "write" ? "written" : "compared",
              differing);
  return differing > 0 ? 1 : 0;
}
