#pragma once
// The Moon's phase from geocentric quantities, and the position angle of the
// midpoint of the bright limb as the observer sees it, from the topocentric
// place of the Moon.
// In the manner of J. Meeus, Astronomical Formulae for Calculators.

namespace selvarin {

// Geocentric angular distance of the Moon from the Sun, degrees in [0, 180]:
// arccosine(cos beta cos(lambda - sun)), the difference not reduced. At an
// argument of exactly +-1 the limiting 0 or 180 is taken.
double elongation(double moon_longitude, double moon_latitude, double sun_longitude);

// Phase angle Sun-Moon-Earth, degrees, not reduced, from the elongation and
// the mean anomalies of the Moon and the Sun (degrees).
double phase_angle(double elongation, double moon_mean_anomaly, double sun_mean_anomaly);

// (1 + cos i) / 2: the illuminated fraction of the disc, 0 to 1.
double illum_fraction(double phase_angle);

// The Moon's topocentric place for the observer's geocentric coordinates
// rho_sin_phi, rho_cos_phi (equatorial radii), from the apparent geocentric
// moon_ra, moon_dec, the horizontal parallax and the hour angle (degrees).
struct TopocentricMoon {
  double topo_ra_offset = 0;  // parallax in right ascension, degrees, within about +-1.2
  double topo_moon_ra = 0;    // degrees, not reduced
  double topo_moon_dec = 0;   // degrees, not reduced
};
TopocentricMoon topocentric_moon(double moon_ra, double moon_dec, double moon_parallax,
                                 double hour_angle, double rho_sin_phi, double rho_cos_phi);

// Position angle of the midpoint of the bright limb, from celestial north
// through east, degrees in [0, 360], from the Sun's apparent place and the
// Moon's topocentric place (degrees). Where the denominator is exactly 0 the
// limiting +-90 (by the sign of the numerator) is taken.
double bright_limb_pa(double sun_ra, double sun_dec, double topo_moon_ra,
                      double topo_moon_dec);

}  // namespace selvarin
