#pragma once
// The picture command: the one request of the program. It checks the eleven
// fields of the main window (picture_inputs.h), prepares the picture box,
// runs the ephemeris stages and hands their geometry to the renderer.

#include <cstdint>

#include "ephemeris/moon_picture_geometry.h"
#include "ephemeris/observing_geometry.h"
#include "render/picture_surface.h"
#include "ui/picture_inputs.h"
#include "ui/window_services.h"

namespace selvarin {

// The disc of a drawable width x height (pixels): centre at nearest(W / 2),
// nearest(H / 2), radius nearest(H / 2 - 50), ties to even. A value beyond
// 16 bits gives 0.
void picture_disc(int width, int height, std::int16_t& centre_x, std::int16_t& centre_y,
                  std::int16_t& disc_radius);

// The picture's set-up before the stages: the disc of the drawable into
// geometry's centre and radius (picture_disc), copy mode, and the picture
// cleared to black.
void set_up_picture(PictureSurface& picture, MoonPictureGeometry& geometry);

// The stages of a checked request: the geometry for the fields' values and
// the hemisphere options opn_lon_E and opn_lat_S, with the star's position
// angle (whole degrees); the disc's centre and radius stay as they are.
// time_scales receives the request's Delta T and ephemeris Julian day.
void compute_request_geometry(const WindowServices& window, const PictureFieldValues& values,
                              double ut_julian_day, MoonPictureGeometry& geometry,
                              RequestTimeScales& time_scales);

// The click of "Show pi&cture": checks, set-up (hourglass, disc, copy mode,
// clear, refresh), the stages, draw_moon_picture in the orientation of
// opt_north, then the reset (refresh, progress 0, picture button disabled,
// focus on the year, default pointer).
void make_moon_picture(WindowServices& window);

}  // namespace selvarin
