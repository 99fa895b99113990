#pragma once
// Fixtures of the renderer tests: a picture with a progress log, a map stream
// loader, map points placed on whole pixels, and pixel-set helpers.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ephemeris/angles.h"
#include "mapdata/map_stream.h"
#include "render/draw_moon_picture.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"
#include "render/view_rotation.h"

namespace selvarin::testing {

// What the renderer is given: the orientation, a picture of width x height
// pixels, and the progress it reports, every value kept in order.
class RenderTarget : public RenderProgress {
 public:
  RenderTarget(bool north_up, int width, int height)
      : orientation(north_up ? PictureOrientation::north_up : PictureOrientation::south_up),
        surface_(width, height) {}

  void set_progress_value(double v) override { progress_values.push_back(v); }
  PictureSurface& picture() { return surface_; }

  PictureOrientation orientation;
  std::vector<double> progress_values;

 private:
  PictureSurface surface_;
};

inline RenderTarget render_target(bool north_up = false, int width = 0, int height = 0) {
  return RenderTarget(north_up, width, height);
}

// Clears map_stream to zeros (records of type code 0, which the walk passes
// over) and writes values from position first on.
inline void load_test_stream(std::initializer_list<double> values, std::int32_t first = 1) {
  map_stream.fill(0.0);
  std::int32_t position = first;
  for (double v : values) map_stream[position++] = v;
}

// Restores an all-zero map_stream when a test that loads one ends.
struct MapStreamGuard {
  MapStreamGuard() { map_stream.fill(0.0); }
  ~MapStreamGuard() { map_stream.fill(0.0); }
};

// The map pair (longitude, latitude) in degrees that projects, at zero
// libration and axis angle 0, to the whole-pixel offset (dx, dy) from the
// centre of a disc of radius r: the near-side grid construction
// latitude = arcsine(dy / r), longitude = arcsine(dx / (r cos latitude)).
inline std::pair<double, double> pair_at_offset(int dx, int dy, int r) {
  const double latitude = arcsine(static_cast<double>(dy) / r);
  const double longitude = arcsine(dx / (r * std::cos(deg_to_rad(latitude))));
  return {longitude, latitude};
}

// A view rotation of the identity rows 1 and 2 and a zero third row: every
// point projects as at zero libration and has a point_depth of exactly 0.
inline ViewRotation rotation_with_zero_depth() {
  ViewRotation v;
  v.m11 = 1;
  v.m22 = 1;
  v.m33 = 0;
  return v;
}

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the given colour.
inline PixelSet pixels_of_colour(const PictureSurface& s, Rgb colour) {
  PixelSet out;
  for (int y = 0; y < s.ScaleHeight(); ++y) {
    for (int x = 0; x < s.ScaleWidth(); ++x) {
      if (s.Point(x, y) == colour) out.insert({x, y});
    }
  }
  return out;
}

// The offsets of a set relative to (cx, cy).
inline PixelSet offsets_from(const PixelSet& pixels, int cx, int cy) {
  PixelSet out;
  for (auto [x, y] : pixels) out.insert({x - cx, y - cy});
  return out;
}

// The pixels marked by 'X' in a picture drawn as text rows, placed with the
// top-left character at (left, top).
inline PixelSet pixels_of_art(std::initializer_list<const char*> rows, int left, int top) {
  PixelSet out;
  int y = top;
  for (const char* row : rows) {
    for (int x = 0; row[x] != '\0'; ++x) {
      if (row[x] == 'X') out.insert({left + x, y});
    }
    ++y;
  }
  return out;
}

// Fills the whole surface with one colour (copy mode).
inline void paint_all(PictureSurface& s, Rgb colour) {
  for (int y = 0; y < s.ScaleHeight(); ++y) s.Line(0, y, s.ScaleWidth() - 1, y, colour);
  for (int y = 0; y < s.ScaleHeight(); ++y) s.PSet(s.ScaleWidth() - 1, y, colour);
}

}  // namespace selvarin::testing
