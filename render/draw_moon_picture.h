#pragma once
// The picture renderer: draws one picture of the lunar disc from the geometry
// of a request on the picture surface.

#include "ephemeris/moon_picture_geometry.h"
#include "render/picture_surface.h"
#include "ui/window_services.h"

namespace selvarin {

// Draws the white disc, the grey rim, every record of map_stream, the white
// rim, the dark side, the umbra (when geometry.in_shadow) and the star marker.
// Expects the surface in copy mode and cleared. Reads opt_north / opt_south
// and sets the progress bar through window; with north up it adds 180 to
// axis_pa, bright_limb_pa and star_pa in place, unreduced. Leaves the draw
// mode at copy and does not refresh the screen.
void draw_moon_picture(MoonPictureGeometry& geometry, PictureSurface& picture,
                       WindowServices& window);

}  // namespace selvarin
