"""The IAU WGCCRE 2009 rotation model of the Moon (Archinal et al. 2011):
pole alpha0, delta0 and prime meridian W with the arguments E1 to E13, an
approximation of the mean-Earth frame valid over any span."""

import numpy as np

_E = [(125.045, -0.0529921), (250.089, -0.1059842), (260.008, 13.0120009),
      (176.625, 13.3407154), (357.529, 0.9856003), (311.589, 26.4057084),
      (134.963, 13.0649930), (276.617, 0.3287146), (34.226, 1.7484877),
      (15.134, -0.1589763), (119.743, 0.0036096), (239.961, 0.1643573),
      (25.053, 12.9590088)]
_ALPHA = {1: -3.8787, 2: -0.1204, 3: 0.0700, 4: -0.0172, 6: 0.0072, 10: -0.0052, 13: 0.0043}
_DELTA = {1: 1.5419, 2: 0.0239, 3: -0.0278, 4: 0.0068, 6: -0.0029, 7: 0.0009, 10: 0.0008,
          13: -0.0009}
_W = {1: 3.5610, 2: 0.1208, 3: -0.0642, 4: 0.0158, 5: 0.0252, 6: -0.0066, 7: -0.0047,
      8: -0.0046, 9: 0.0028, 10: 0.0052, 11: 0.0040, 12: 0.0019, 13: -0.0044}


def matrices(jd):
    """ICRF -> mean-Earth body frame, (n, 3, 3), at TDB Julian days jd."""
    d = np.atleast_1d(jd) - 2451545.0
    t = d / 36525.0
    e = {i + 1: np.radians(a + r * d) for i, (a, r) in enumerate(_E)}
    alpha = 269.9949 + 0.0031 * t + sum(c * np.sin(e[i]) for i, c in _ALPHA.items())
    delta = 66.5392 + 0.0130 * t + sum(c * np.cos(e[i]) for i, c in _DELTA.items())
    w = 38.3213 + 13.17635815 * d - 1.4e-12 * d ** 2 + sum(c * np.sin(e[i]) for i, c in _W.items())
    a1, a2, a3 = np.radians(90 + alpha), np.radians(90 - delta), np.radians(w)

    def r3(x):
        c, s = np.cos(x), np.sin(x)
        z, o = np.zeros_like(x), np.ones_like(x)
        return np.array([[c, s, z], [-s, c, z], [z, z, o]]).transpose(2, 0, 1)

    def r1(x):
        c, s = np.cos(x), np.sin(x)
        z, o = np.zeros_like(x), np.ones_like(x)
        return np.array([[o, z, z], [z, c, s], [z, -s, c]]).transpose(2, 0, 1)

    return r3(a3) @ r1(a2) @ r3(a1)
