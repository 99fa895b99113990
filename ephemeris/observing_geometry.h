#pragma once
// The stages of one picture request, from the checked field values to the
// values of moon_picture_geometry: time scales and observer, the Moon, the
// Sun and nutation, the libration and axis angle, the topocentric correction,
// phase and bright limb, and the Earth's shadow near a node.

#include <cstdint>

#include "ephemeris/moon_picture_geometry.h"

namespace selvarin {

// The eleven field values of a request, 16-bit, as the checks left them.
struct PictureFieldValues {
  std::int16_t year = 0, month = 0, day = 0;  // astronomical year; UT date
  std::int16_t hour = 0, minute = 0;          // UT
  std::int16_t lon_deg = 0, lon_min = 0;      // observer's longitude, degrees and arcminutes
  std::int16_t lat_deg = 0, lat_min = 0;      // observer's latitude, degrees and arcminutes
  std::int16_t altitude = 0;                  // metres
  std::int16_t pos_angle = 0;                 // the star's position angle, whole degrees
};

// Time scales of a request, for inspection by the developer tools.
struct RequestTimeScales {
  double delta_t = 0;               // seconds, TT - UT
  double ephemeris_julian_day = 0;  // days, TT
};

// Runs the stages in their order (time scales and observer, the Moon, the Sun
// and nutation, the geocentric libration, the observer's correction, phase
// and bright limb, the Earth's shadow near a node) and writes every value of
// geometry but the disc (centre_x, centre_y, disc_radius) and star_pa, which
// are the picture command's.
// lon_east: the observer's longitude counts east; lat_south: the latitude
// counts south.
// ut_julian_day is julian_day of the typed date and time.
void compute_moon_picture_geometry(const PictureFieldValues& fields, double ut_julian_day,
                                   bool lon_east, bool lat_south,
                                   MoonPictureGeometry& geometry,
                                   RequestTimeScales& time_scales);

}  // namespace selvarin
