/*
 * Carries one picture request from the checked field values to the drawn surface. The disc is
 * fixed and the surface cleared first, then the ephemeris stages fill the rest of the same
 * geometry, which the renderer finally reads.
 */
#include "ui/picture_command.h"

#include "ephemeris/numeric_text.h"
#include "ephemeris/observing_geometry.h"
#include "render/draw_moon_picture.h"
#include "ui/picture_inputs.h"

namespace selvarin {

void picture_disc(int width, int height, std::int16_t& centre_x, std::int16_t& centre_y,
                  std::int16_t& disc_radius) {
  // Dividing by 2.0 keeps the half for the rounding: 329 gives 164.5 and so 164, 331 gives 165.5
  // and so 166.
  if (!nearest_int16(width / 2.0, centre_x)) centre_x = 0;
  if (!nearest_int16(height / 2.0, centre_y)) centre_y = 0;
  // The height alone sets the radius, so 200 x 600 gives 250 around x = 100 and the sides cut the
  // disc. Heights below 99 give a negative radius: 98 gives -1.
  if (!nearest_int16(height / 2.0 - 50, disc_radius)) disc_radius = 0;
}

void set_up_picture(PictureSurface& picture, MoonPictureGeometry& geometry) {
  picture_disc(picture.ScaleWidth(), picture.ScaleHeight(), geometry.centre_x, geometry.centre_y,
               geometry.disc_radius);
  picture.set_draw_mode(DrawMode::copy_pen);
  picture.Cls();
}

void compute_request_geometry(const WindowServices& window, const PictureFieldValues& values,
                              double ut_julian_day, MoonPictureGeometry& geometry,
                              RequestTimeScales& time_scales) {
  compute_moon_picture_geometry(values, ut_julian_day,
                                window.option_selected(OptionButton::opn_lon_E),
                                window.option_selected(OptionButton::opn_lat_S), geometry,
                                time_scales);
  geometry.star_pa = values.pos_angle;
}

void make_moon_picture(WindowServices& window) {
  PictureFieldValues values;
  double ut_julian_day = 0;
  // A refusal leaves before anything is touched, so the previous picture stays.
  if (!validate_picture_inputs(window, values, ut_julian_day)) return;

  // Set-up: the previous picture disappears before the computation starts.
  window.set_mouse_pointer(MousePointer::hourglass);
  PictureSurface& picture = window.picture();
  MoonPictureGeometry geometry;
  set_up_picture(picture, geometry);
  window.refresh_picture();

  RequestTimeScales time_scales;
  compute_request_geometry(window, values, ut_julian_day, geometry, time_scales);
  const PictureOrientation orientation = window.option_selected(OptionButton::opt_north)
                                               ? PictureOrientation::north_up
                                               : PictureOrientation::south_up;
  // The window is passed as the progress receiver too, hence the reset to 0 below.
  draw_moon_picture(geometry, orientation, picture, window);

  window.refresh_picture();
  window.set_progress_value(0);
  // The fields keep their texts, so the button stays off until update_show_picture_button or
  // another call enables it.
  window.set_picture_button_enabled(false);
  window.set_focus(InputField::inp_year);
  window.set_mouse_pointer(MousePointer::default_pointer);
}

}  // namespace selvarin
