/*
 * Works out the Moon's elongation and phase from geocentric places, and the direction of its
 * bright limb as the observer sees it. The elongation goes into phase_angle, whose result goes
 * into illum_fraction. Separately, topocentric_moon shifts the Moon for parallax, and
 * bright_limb_pa needs that shifted place.
 */
#include "ephemeris/phase.h"

#include "ephemeris/angles.h"
#include "ephemeris/trig_degrees.h"

namespace selvarin {

double elongation(double moon_longitude, double moon_latitude, double sun_longitude) {
  return arccosine(cos_deg(moon_latitude) * cos_deg(moon_longitude - sun_longitude));
}

double phase_angle(double elongation, double moon_mean_anomaly, double sun_mean_anomaly) {
  const double psi = elongation;
  // With psi = 90 and both anomalies 0 this gives 180 - 90 - 0.1468 = 89.8532, which
  // illum_fraction turns into about 0.5013.
  return 180 - psi -
         0.1468 * sin_deg(psi) * (1 - 0.0549 * sin_deg(moon_mean_anomaly)) /
             (1 - 0.0167 * sin_deg(sun_mean_anomaly));
}

double illum_fraction(double phase_angle) { return (1 + cos_deg(phase_angle)) / 2; }

TopocentricMoon topocentric_moon(double moon_ra, double moon_dec, double moon_parallax,
                                 double hour_angle, double rho_sin_phi, double rho_cos_phi) {
  const double dec = moon_dec, par = moon_parallax, H = hour_angle;
  // Always positive for the Moon: above about 0.85.
  const double q = cos_deg(dec) - rho_cos_phi * sin_deg(par) * cos_deg(H);
  TopocentricMoon t;
  t.topo_ra_offset = direction(-rho_cos_phi * sin_deg(par) * sin_deg(H), q);
  // Needs topo_ra_offset already set, since q / cos(offset) is the shifted Moon's full distance
  // from the polar axis.
  t.topo_moon_dec =
      direction((sin_deg(dec) - rho_sin_phi * sin_deg(par)) * cos_deg(t.topo_ra_offset), q);
  t.topo_moon_ra = moon_ra + t.topo_ra_offset;
  return t;
}

double bright_limb_pa(double sun_ra, double sun_dec, double topo_moon_ra,
                      double topo_moon_dec) {
  return normalize_degrees(direction(
      cos_deg(sun_dec) * sin_deg(sun_ra - topo_moon_ra),
      sin_deg(sun_dec) * cos_deg(topo_moon_dec) -
          cos_deg(sun_dec) * sin_deg(topo_moon_dec) * cos_deg(sun_ra - topo_moon_ra)));
}

}  // namespace selvarin
