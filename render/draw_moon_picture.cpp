#include "render/draw_moon_picture.h"

#include "render/dark_side.h"
#include "render/disc_layers.h"
#include "render/map_record_handlers.h"
#include "render/pixel_arithmetic.h"
#include "render/star_marker.h"
#include "render/umbra.h"
#include "render/view_rotation.h"
#include "render/walk_map_stream.h"

namespace selvarin {
namespace {

// The north-up view: every drawn position angle grows by 180, in the caller's
// storage and unreduced, since every later use goes through sine and cosine.
// star_pa is 16-bit; a sum beyond that range (never for a typed position
// angle) is taken one turn lower, the same direction, instead of wrapping.
void turn_north_up(MoonPictureGeometry& g) {
  g.axis_pa = g.axis_pa + 180;
  g.bright_limb_pa = g.bright_limb_pa + 180;
  int star_pa = g.star_pa + 180;
  if (star_pa > kInt16Max) star_pa -= 360;
  g.star_pa = static_cast<std::int16_t>(star_pa);
}

}  // namespace

void draw_moon_picture(MoonPictureGeometry& geometry, PictureOrientation orientation,
                       PictureSurface& picture, RenderProgress& progress) {
  const bool south_up = orientation == PictureOrientation::south_up;
  if (!south_up) turn_north_up(geometry);
  build_view_rotation(geometry.lib_lon, geometry.lib_lat, geometry.axis_pa);

  const std::int16_t cx = geometry.centre_x, cy = geometry.centre_y;
  const std::int16_t radius = geometry.disc_radius;
  if (radius <= 0) {
    // A drawable too small for a disc: nothing is drawn on the cleared picture.
    picture.set_draw_mode(DrawMode::copy_pen);
    return;
  }
  draw_white_disc(cx, cy, radius, picture);
  draw_rim_circle(cx, cy, radius, kMapGrey, picture);
  walk_map_stream(cx, cy, radius, picture, progress);
  draw_rim_circle(cx, cy, radius, kDiscWhite, picture);
  draw_dark_side(geometry.illum_fraction, geometry.bright_limb_pa, cx, cy, radius, picture);
  draw_umbra(geometry, south_up, picture);
  draw_star_marker(geometry.star_pa, cx, cy, radius, picture);
}

}  // namespace selvarin
