#pragma once
// The Earth's shadow at the Moon's distance, run only when the Moon is near a
// node: the centre, the radii of umbra and penumbra seen from the Earth's
// centre, the direction of the shadow centre from the Moon's centre, and
// whether the Moon's disc reaches the penumbra.
// Both radii are enlarged by 2% for the Earth's atmosphere.

namespace selvarin {

// Results and intermediate values, all computed from geocentric places.
struct EarthShadow {
  double shadow_ra = 0;            // degrees, [0, 360)
  double shadow_dec = 0;           // degrees
  double moon_parallax_arcsec = 0; // arcseconds: 3593.9988 (not 3600) times the parallax
  double sun_parallax = 0;         // arcseconds
  double sun_semidiameter = 0;     // arcseconds
  double penumbra_radius = 0;      // arcminutes
  double umbra_radius = 0;         // arcminutes
  double shadow_ra_offset = 0;     // degrees, signed, in (-180, 180]
  double shadow_offset_x = 0;      // arcseconds, the Moon's centre east of the shadow centre
  double shadow_offset_y = 0;      // arcseconds, the Moon's centre north of the shadow centre
  double shadow_distance = 0;      // arcseconds
  double moon_pa_from_shadow = 0;  // degrees, not reduced, in [-90, 270)
  double shadow_pa = 0;            // degrees, [0, 360]: the shadow centre seen from the Moon
  double moon_semidiameter = 0;    // arcminutes, geocentric
  double shadow_reach = 0;         // arcseconds: penumbra radius plus the Moon's semidiameter
  bool in_shadow = false;          // the Moon's centre within shadow_reach, boundary included
};

// moon_ra - shadow_ra (degrees, both in [0, 360)) reduced by a whole number
// of turns into (-180, 180]: the signed difference of right ascension, so a
// Moon on the far side of the sky never counts as near the shadow.
double shadow_ra_offset(double moon_ra, double shadow_ra);

// The shadow for the Sun's apparent sun_ra, sun_dec (degrees) and radius
// vector sun_distance (AU), and the Moon's geocentric apparent moon_ra,
// moon_dec and horizontal parallax (degrees).
EarthShadow earth_shadow(double sun_ra, double sun_dec, double sun_distance,
                         double moon_ra, double moon_dec, double moon_parallax);

}  // namespace selvarin
