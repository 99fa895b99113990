#include "ephemeris/earth_shadow.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/trig_degrees.h"

namespace selvarin {

double shadow_ra_offset(double moon_ra, double shadow_ra) {
  // Both angles in [0, 360), so the difference lies in (-360, 360) and one
  // turn at most brings it into (-180, 180]; the subtraction of 360 is exact
  // there, so 359.5 - 0.3 gives exactly 359.2 - 360.
  double d = moon_ra - shadow_ra;
  if (d > 180) d = d - 360;
  else if (d <= -180) d = d + 360;
  return d;
}

EarthShadow earth_shadow(double sun_ra, double sun_dec, double sun_distance,
                         double moon_ra, double moon_dec, double moon_parallax) {
  EarthShadow s;
  s.shadow_ra = normalize_degrees(sun_ra + 180);
  s.shadow_dec = -sun_dec;
  s.moon_parallax_arcsec = 3593.9988 * moon_parallax;
  s.sun_parallax = 8.8 / sun_distance;
  s.sun_semidiameter = 959.63 / sun_distance;
  s.penumbra_radius =
      1.02 * (s.moon_parallax_arcsec + s.sun_semidiameter + s.sun_parallax) / 60;
  s.umbra_radius = 1.02 * (s.moon_parallax_arcsec - s.sun_semidiameter + s.sun_parallax) / 60;
  s.shadow_ra_offset = shadow_ra_offset(moon_ra, s.shadow_ra);
  s.shadow_offset_x = 3600 * s.shadow_ra_offset * cos_deg(moon_dec);
  s.shadow_offset_y = 3600 * (moon_dec - s.shadow_dec);
  s.shadow_distance = std::sqrt(std::pow(s.shadow_offset_x, 2) + std::pow(s.shadow_offset_y, 2));
  // direction(x, y) is exactly the rule here: atan(x / y), plus 180 when
  // y < 0, and for y = 0 either 90 (x >= 0) or -90.
  s.moon_pa_from_shadow = direction(s.shadow_offset_x, s.shadow_offset_y);
  s.shadow_pa = normalize_degrees(s.moon_pa_from_shadow + 180);
  // The arcsine in radians, converted once: 15.51896' for a parallax of 0.95.
  s.moon_semidiameter = 60 * rad_to_deg(arcsine_rad(0.272274 * sin_deg(moon_parallax)));
  s.shadow_reach = 60 * (s.penumbra_radius + s.moon_semidiameter);
  s.in_shadow = !(std::pow(s.shadow_reach, 2) - std::pow(s.shadow_distance, 2) < 0);
  return s;
}

}  // namespace selvarin
