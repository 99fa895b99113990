#pragma once
// The picture surface: a persistent 24-bit RGB raster that the picture command
// and the renderer draw on, with the drawing state and primitives they rely
// on. It knows nothing of any window system; the window shows its pixels.
//
// Coordinates are whole pixels, origin at the top left, y growing downwards.
// A pixel, or the part of a line or polygon, outside the surface is silently
// not drawn. The draw mode, pen and fill colours and the current drawing
// position stay as last set, from one call and one picture to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvarin {

// 24-bit colour 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
// The bits of a colour that are drawn.
inline constexpr Rgb kColourBits = 0xFFFFFFu;
// What Point returns for a pixel outside the surface: no 24-bit colour.
inline constexpr Rgb kNoPixel = 0xFFFFFFFFu;

// Raster operation of every later pixel, line and polygon.
enum class DrawMode : int {
  mask_pen = 9,   // the pixel becomes the pixel AND the drawing colour, bit by bit
  copy_pen = 13,  // the pixel takes the drawing colour
};

// A polygon vertex: two 32-bit integers, x then y.
struct PolygonPoint {
  std::int32_t x;
  std::int32_t y;
};

class PictureSurface {
 public:
  // width x height pixels (0 or more), all black; copy mode; pen and fill
  // colour black (the window-text colour); current position (0, 0).
  explicit PictureSurface(int width = 0, int height = 0);

  // New drawable size in pixels; the image is cleared to black.
  void resize(int width, int height);

  int ScaleWidth() const { return width_; }   // drawable width, pixels
  int ScaleHeight() const { return height_; }  // drawable height, pixels

  // Clears the whole surface to its background colour, black.
  void Cls();

  DrawMode draw_mode() const { return draw_mode_; }
  void set_draw_mode(DrawMode mode) { draw_mode_ = mode; }
  Rgb fore_color() const { return fore_color_; }  // ForeColor, the pen colour
  void set_fore_color(Rgb c) { fore_color_ = c; }
  Rgb fill_color() const { return fill_color_; }  // FillColor, solid fill
  void set_fill_color(Rgb c) { fill_color_ = c; }
  int current_x() const { return current_x_; }  // current drawing position
  int current_y() const { return current_y_; }

  // Only the low 24 bits of a colour are drawn; a stored pixel never has
  // more, so it never equals kNoPixel.

  // Sets one pixel under the draw mode; the current position becomes it,
  // also when it lies outside the surface.
  void PSet(int x, int y, Rgb colour) {
    draw_pixel(x, y, colour);
    current_x_ = x;
    current_y_ = y;
  }
  // A one-pixel line from (x1, y1) to (x2, y2), with an explicit colour or the
  // pen colour, under the draw mode; the current position becomes (x2, y2),
  // also when it lies outside the surface.
  //
  // The pixels: both end pixels and one pixel per step along the major axis.
  // With dx = x2 - x1, dy = y2 - y1: when |dx| >= |dy| (and the line is not a
  // point), for every x from x1 to x2 the pixel (x, ys + sgn * round(|x - xs| *
  // |dy| / |dx|)), where (xs, ys) is the end with the smaller x and sgn the
  // sign of y going from it to the other end; when |dy| > |dx| the same with x
  // and y exchanged, (xs, ys) being the end with the smaller y. round takes
  // halves away from (xs, ys). So a line and its reverse cover the same
  // pixels, a horizontal line from (a, y) to (b, y) covers |b - a| + 1 pixels
  // and a line from a point to itself that one pixel. Each pixel is drawn
  // once, so the mask mode is applied once per pixel.
  void Line(int x1, int y1, int x2, int y2, Rgb colour) {
    draw_line(x1, y1, x2, y2, colour);
    current_x_ = x2;
    current_y_ = y2;
  }
  void Line(int x1, int y1, int x2, int y2);
  // The same from the current drawing position.
  void LineTo(int x2, int y2, Rgb colour) { Line(current_x_, current_y_, x2, y2, colour); }
  void LineTo(int x2, int y2);
  // The colour of a pixel, or kNoPixel outside the surface.
  Rgb Point(int x, int y) const;

  // Fills the closed polygon with FillColor and outlines it with the pen, both
  // under the draw mode (alternate fill rule). count < 1 draws nothing. The
  // current drawing position does not change.
  //
  // The fill, drawn first: on each row y, the edges with min(ya, yb) <= y <
  // max(ya, yb) (half open, so horizontal edges take no part) cross the row at
  // exact rational abscissae c1 <= c2 <= c3 <= ...; the fill covers every
  // pixel x with c1 <= x <= c2, c3 <= x <= c4, ... (the pixel centres inside
  // or on an edge). The outline, drawn second: the Line pixels of every edge
  // from point i to point i + 1 and of the closing edge from the last point
  // to the first. A polygon of no area (all points on one line) thus still
  // draws its outline. In mask mode a pixel that both take is masked by both
  // colours. Cost: edges log edges plus rows plus pixels covered.
  void Polygon(const PolygonPoint* points, int count);
  // Paints with FillColor every pixel connected to (x, y) through its four
  // side neighbours, up to pixels of the border colour: the pixels reached
  // never include one of the border colour, and a seed of the border colour
  // or outside the surface paints nothing. It paints the fill colour itself,
  // whatever the draw mode (as a platform flood fill paints with its brush),
  // and each reached pixel once, also when the fill colour is not the border
  // colour. A span fill with its own stack: no recursion, time linear in the
  // area filled, extra memory at most linear in it.
  void FloodFill(int x, int y, Rgb border);

  // The pixels, row by row from the top, width * height values.
  const std::vector<Rgb>& pixels() const { return pixels_; }

 private:
  bool on_surface(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  std::size_t index_of(std::int64_t x, std::int64_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  // One pixel, or the pixels x_first..x_last of row y, under the draw mode,
  // each clipped to the surface.
  void draw_pixel(std::int64_t x, std::int64_t y, Rgb colour) {
    if (!on_surface(x, y)) return;
    Rgb& pixel = pixels_[index_of(x, y)];
    pixel = draw_mode_ == DrawMode::mask_pen ? (pixel & colour & kColourBits)
                                             : (colour & kColourBits);
  }
  void draw_row(std::int64_t y, std::int64_t x_first, std::int64_t x_last, Rgb colour);
  // The pixels of Line, without moving the current position.
  void draw_line(int x1, int y1, int x2, int y2, Rgb colour);
  // A line from (x1, y1), on the surface, to (x1 + dx, y1 + dy), on it too,
  // |dx| and |dy| at most a few pixels, or, a middle line, about ten
  // (picture_surface.cpp).
  void draw_short_line(int x1, int y1, int dx, int dy, Rgb colour);
  void draw_middle_line(int x1, int y1, int dx, int dy, Rgb colour);
  void draw_line_on_surface(int x1, int y1, int x2, int y2, Rgb colour);

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
  DrawMode draw_mode_ = DrawMode::copy_pen;
  Rgb fore_color_ = 0;
  Rgb fill_color_ = 0;
  int current_x_ = 0;
  int current_y_ = 0;
};

}  // namespace selvarin
