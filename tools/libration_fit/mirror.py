"""An exact mirror, in Python, of libration_and_axis after its four sums,
and the sums of the tables themselves (the routine's argument formulas)."""

import math
import numpy as np

PI15 = 3.14159265358979


def d2r(x):
    return x * PI15 / 180


def r2d(x):
    return x * 180 / PI15


def asin_rad(x):
    x = max(-1.0, min(1.0, x))
    return math.atan(x / math.sqrt(-x * x + 1))


def results_from_sums(s, mean_obliquity, moon_longitude, moon_latitude, nutation_longitude):
    """s: pole_x, pole_y, earth_y, earth_z in arcsec -> lib_lon, lib_lat, axis_pa."""
    a = 648000 / PI15
    px, py, ey, ez = s["pole_x"] / a, s["pole_y"] / a, s["earth_y"] / a, s["earth_z"] / a
    ex = math.sqrt(1 - ey ** 2 - ez ** 2)
    lib_lat = r2d(asin_rad(ez))
    cl = math.cos(d2r(lib_lat))
    lib_lon = r2d(asin_rad(ey / cl)) + 214.17 / 3600
    lam = d2r(moon_longitude - nutation_longitude)
    beta = d2r(moon_latitude)
    eps = d2r(mean_obliquity)
    n = math.sin(lam) * math.cos(eps) - math.tan(beta) * math.sin(eps)
    d = math.cos(lam)
    ra = r2d(math.atan(n / d)) + (180 if d < 0 else 0) if d != 0 else (90 if n >= 0 else -90)
    ra = ra - 360 * math.floor(ra / 360)
    cb = math.cos(beta)
    afe = r2d(asin_rad((py * ex - ey * px) / (cb * cl)))
    epn = r2d(asin_rad(math.sin(eps) * math.cos(d2r(ra)) / cb))
    pa = afe - epn
    pa = pa - 360 * math.floor(pa / 360)
    return lib_lon, lib_lat, pa


def arguments(jd):
    """D, F, M, M' in degrees (numpy arrays), as the routine computes them."""
    t = (np.asarray(jd, dtype=float) - 2451545) / 36525

    def arg(c, r, t2, t3):
        lin = c + r * t
        return lin - 360 * np.floor(lin / 360) + t2 + t3

    d = arg(297.8502042, 445267.1115168, -0.0016335 * t ** 2, t ** 3 / 546300)
    f = arg(93.2720993, 483202.0175273, -0.0034064 * t ** 2, -t ** 3 / 6550000)
    m = arg(357.5291092, 35999.0502909, -0.000156 * t ** 2, -t ** 3 / 2280000)
    mp = arg(134.9634114, 477198.8676313, 0.0089937 * t ** 2, t ** 3 / 73725)
    return d, f, m, mp


FREQUENCY_EPOCH = 2415020.313
