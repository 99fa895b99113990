#pragma once
// The picture renderer: draws one picture of the lunar disc from the geometry
// of a request on the picture surface.

#include "ephemeris/moon_picture_geometry.h"
#include "render/picture_surface.h"
#include "render/render_progress.h"

namespace selvarin {

// Which way up the disc is drawn. South up, as an inverting telescope shows
// the Moon, a position angle theta points to the screen offset (sin theta,
// cos theta) from the centre; north up turns every drawn position angle by
// 180 degrees.
enum class PictureOrientation { south_up, north_up };

// Draws the white disc, the grey rim, every record of map_stream, the white
// rim, the dark side, the umbra (when geometry.in_shadow) and the star marker.
// Expects the surface in copy mode and cleared. Reports the walk's progress
// through progress. North up, it adds 180 to axis_pa, bright_limb_pa and
// star_pa in place, unreduced. Leaves the draw mode at copy and does not
// refresh the screen.
void draw_moon_picture(MoonPictureGeometry& geometry, PictureOrientation orientation,
                       PictureSurface& picture, RenderProgress& progress);

}  // namespace selvarin
