// selvarin_picture_check write DIR | compare DIR [CASE_FILTER]
//
// Draws every picture of a fixed set (librations 0 and +-7 / +-6.5 degrees,
// and one far beyond the Moon's that puts limb dots behind the limb; axis
// angles 0 and 20 degrees, illuminated fractions 0 to 1 on both sides of
// 0.75, the umbra, north and south up, drawable sizes from 1 x 1 to
// 2000 x 2000 including discs cut by the picture's edges) with the built-in
// map, as the picture command does after clearing the picture.
//   write:   stores each picture and the surface's drawing state in DIR,
//            making the folder first when it is missing.
//   compare: draws them again and reports, per picture, the pixels that
//            differ from the stored ones (count and first pixel) and any
//            change of the drawing state.
// A CASE_FILTER draws only the pictures whose name contains it. The last
// line says what was done ("70 pictures written to DIR", "70 pictures
// compared with DIR, 0 differ") or why nothing or not all was.
// Exit status: 0 when done and no picture differs; 1 when a picture differs,
// has none stored, or cannot be written; 2 for a refused command line, a
// DIR that is no folder (compare) or cannot be made one (write), or a
// CASE_FILTER that no picture's name contains.
//
// Run "write" with the code before a change and "compare" after it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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
// 15.5' in semidiameter, an umbra of 42'. The Moon's libration stays within
// about 8 degrees, which leaves every limb dot in view; "limb_dots_hidden"
// turns the globe by (-20, -15) instead: nine of the limb dots lie behind
// the limb, up to 11 degrees, and some of them would show inside the disc if
// drawn without their depth test.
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
    {-20, -15, 20, 1.0, 90, false, false, "limb_dots_hidden"},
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

// A stored picture is a regular file; anything else at its path (a folder,
// a FIFO, a device) is neither read nor written.
bool is_regular_or_missing(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return status.type() == std::filesystem::file_type::not_found ||
         status.type() == std::filesystem::file_type::regular;
}

std::uintmax_t stored_size(const Picture& p) {
  return p.state.size() * sizeof(std::uint32_t) + p.pixels.size() * sizeof(Rgb);
}

bool store(const std::filesystem::path& path, const Picture& p) {
  if (!is_regular_or_missing(path)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(p.state.data()),
            static_cast<std::streamsize>(p.state.size() * sizeof(std::uint32_t)));
  out.write(reinterpret_cast<const char*>(p.pixels.data()),
            static_cast<std::streamsize>(p.pixels.size() * sizeof(Rgb)));
  out.close();
  return static_cast<bool>(out);
}

// The picture stored at path for a picture like "like": a regular file of
// exactly its size, else false.
bool load(const std::filesystem::path& path, const Picture& like, Picture& p) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) != stored_size(like) || error)
    return false;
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

std::string pictures(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " picture" : " pictures");
}

struct Case {
  const Orientation* orientation;
  const Size* size;
  std::string name;
};

// The pictures whose name contains filter, in the order of the two tables.
std::vector<Case> cases_matching(const std::string& filter) {
  std::vector<Case> out;
  for (const Orientation& o : kOrientations) {
    for (const Size& s : kSizes) {
      std::string name =
          std::string(o.name) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
      if (name.find(filter) != std::string::npos) out.push_back({&o, &s, std::move(name)});
    }
  }
  return out;
}

// The folder DIR for "write": made when missing. False, with the reason,
// when it is something else or cannot be made.
bool folder_to_write(const std::filesystem::path& dir, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return true;
  if (std::filesystem::exists(std::filesystem::symlink_status(dir, error))) {
    reason = "is not a folder";
    return false;
  }
  std::filesystem::create_directories(dir, error);
  if (error) {
    reason = "cannot be made: " + error.message();
    return false;
  }
  return true;
}

int write_pictures(const std::vector<Case>& cases, const std::string& dir) {
  std::string reason;
  if (!folder_to_write(dir, reason)) {
    std::fprintf(stderr, "%s %s; nothing written\n", dir.c_str(), reason.c_str());
    return 2;
  }
  std::size_t written = 0;
  for (const Case& c : cases) {
    const std::filesystem::path path = std::filesystem::path(dir) / (c.name + ".raw");
    if (!store(path, draw(*c.orientation, *c.size))) {
      std::fprintf(stderr, "cannot write %s; %zu of %s written to %s\n", path.c_str(), written,
                   pictures(cases.size()).c_str(), dir.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%s written to %s\n", pictures(written).c_str(), dir.c_str());
  return 0;
}

int compare_pictures(const std::vector<Case>& cases, const std::string& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    std::fprintf(stderr, "%s is not a folder; nothing compared\n", dir.c_str());
    return 2;
  }
  std::size_t differing = 0, missing = 0;
  for (const Case& c : cases) {
    const Size& s = *c.size;
    const Picture p = draw(*c.orientation, s);
    Picture stored;
    if (!load(std::filesystem::path(dir) / (c.name + ".raw"), p, stored)) {
      std::printf("%s: no stored picture of this size\n", c.name.c_str());
      ++differing;
      ++missing;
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
      std::printf("%s: %zu pixels differ", c.name.c_str(), count);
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
  std::printf("%s compared with %s, %zu differ", pictures(cases.size()).c_str(), dir.c_str(),
              differing);
  if (missing > 0) std::printf(" (%zu of them not stored)", missing);
  std::printf("\n");
  return differing > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const std::string mode = argv[1], dir = argv[2];
  const std::string filter = argc == 4 ? argv[3] : "";
  if (mode != "write" && mode != "compare") return usage();
  if (dir.empty()) {
    std::fprintf(stderr, "DIR is empty; nothing %s\n", mode == "write" ? "written" : "compared");
    return 2;
  }
  const std::vector<Case> cases = cases_matching(filter);
  if (cases.empty()) {
    std::fprintf(stderr, "no picture's name contains \"%s\"; nothing %s\n", filter.c_str(),
                 mode == "write" ? "written" : "compared");
    return 2;
  }
  load_map_stream();
  return mode == "write" ? write_pictures(cases, dir) : compare_pictures(cases, dir);
}
