#pragma once
// The seventeen values that the picture command hands to the renderer, in
// their order. Off a node (near_node false) in_shadow is false and values 11,
// 13, 15, 16 and 17 stay 0; the renderer reads the seven values after
// in_shadow only when in_shadow is true.

#include <cstdint>

namespace selvarin {

struct MoonPictureGeometry {
  double lib_lon = 0;         // 1  degrees, not reduced; + toward Mare Crisium (topocentric)
  double lib_lat = 0;         // 2  degrees, not reduced (topocentric)
  double axis_pa = 0;         // 3  degrees [0, 360): position angle of the lunar north pole
  double illum_fraction = 0;  // 4  illuminated fraction, 0 to 1
  double bright_limb_pa = 0;  // 5  degrees [0, 360): midpoint of the bright limb
  std::int16_t centre_x = 0;     // 6  pixels
  std::int16_t centre_y = 0;     // 7  pixels, y downwards
  std::int16_t disc_radius = 0;  // 8  pixels
  std::int16_t star_pa = 0;      // 9  whole degrees, 0 to 359 (+180 when the renderer draws north up)
  bool in_shadow = false;     // 10 the Moon's disc reaches the Earth's penumbra
  double moon_semidiameter = 0;  // 11 arcminutes, geocentric
  double moon_dec = 0;        // 12 degrees, geocentric apparent declination
  double shadow_dec = 0;      // 13 degrees, declination of the shadow centre
  double moon_ra = 0;         // 14 degrees [0, 360), geocentric apparent right ascension
  double shadow_ra = 0;       // 15 degrees [0, 360), right ascension of the shadow centre
  double umbra_radius = 0;    // 16 arcminutes
  double shadow_pa = 0;       // 17 degrees [0, 360): the shadow centre seen from the Moon's centre
};

}  // namespace selvarin
