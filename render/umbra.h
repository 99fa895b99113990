#pragma once
// The Earth's umbra laid over the picture as a disc masked with
// (180, 180, 175), when the Moon is in the shadow. It is not clipped to the
// lunar disc: on the black background the mask leaves black.

#include <cstdint>

#include "ephemeris/moon_picture_geometry.h"
#include "render/picture_surface.h"

namespace selvarin {

inline constexpr Rgb kUmbraGrey = rgb(180, 180, 175);

// The umbra's centre and radius in pixels, 16-bit.
struct UmbraDisc {
  std::int16_t ux = 0;
  std::int16_t uy = 0;
  std::int16_t radius = 0;
};

// The umbra disc of the geometry: scale = moon_semidiameter / disc_radius
// (arcminutes per pixel); the distance of the shadow's centre from the Moon's
// centre (arccosine of the angular distance's cosine, an argument beyond +-1
// by rounding counted as +-1) in pixels, laid off towards shadow_pa, on the
// screen (sin, cos) side in the south-up view and opposite in the north-up
// view. False when there is nothing to draw: disc_radius or moon_semidiameter
// not positive, or the centre, the radius or a span end beyond 16 bits.
bool umbra_disc(const MoonPictureGeometry& geometry, bool south_up, UmbraDisc& disc);

// When geometry.in_shadow: pen umbra grey, draw mode mask, and for i = 0 .. U
// the spans of the rows uy + i and uy - i, half-chord nearest(sqrt(U^2 - i^2)),
// in the pen colour. Leaves the mask mode on (the star marker resets it).
void draw_umbra(const MoonPictureGeometry& geometry, bool south_up, PictureSurface& picture);

}  // namespace selvarin
