"""Geocentric Moon from the Swiss Ephemeris (libswe, swe-standard-data),
for the years outside DE405's copy."""

import ctypes
import numpy as np

_lib = ctypes.CDLL("libswe.so.2")
_lib.swe_set_ephe_path(b"/usr/share/libswe/ephe")
_lib.swe_calc.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_int,
                          ctypes.POINTER(ctypes.c_double), ctypes.c_char_p]
_FLAGS = 2 | 16 | 32 | 2048 | 4096 | 128 * 1024  # geometric, ICRS, cartesian
_AU_KM = 149597870.7


def moon_geocentric_km(jd):
    jd = np.atleast_1d(jd)
    out = np.empty((3, jd.size))
    xx = (ctypes.c_double * 6)()
    err = ctypes.create_string_buffer(256)
    for i, t in enumerate(jd):
        if _lib.swe_calc(float(t), 1, _FLAGS, xx, err) < 0:
            raise RuntimeError(err.value)
        out[:, i] = xx[0], xx[1], xx[2]
    return out * _AU_KM
