"""Stored values of grid points: each coordinate the exact value to 13
significant digits, trailing zeros dropped; whole numbers (0, and the
longitude +-30 of a few points) as integers. A grid row carries one stored
latitude and a grid point one stored longitude wherever they recur."""
from decimal import Decimal, ROUND_HALF_EVEN

import mpmath

mpmath.mp.dps = 50
R = 125


def exact_lat(y):
    return mpmath.degrees(mpmath.asin(mpmath.mpf(y) / R))


def exact_lon(x, y):
    c = R * mpmath.cos(mpmath.radians(exact_lat(y)))
    return mpmath.degrees(mpmath.asin(mpmath.mpf(x) / c))


def round13(v):
    """Text of v correctly rounded to 13 significant digits, trailing zeros
    dropped; whole numbers as plain integers."""
    d = Decimal(mpmath.nstr(v, 40, strip_zeros=False, min_fixed=-50, max_fixed=50))
    if d == d.to_integral_value() and abs(d - Decimal(round(d))) == 0:
        return str(int(d))
    q = d.copy_abs().adjusted() - 12
    r = d.quantize(Decimal(1).scaleb(q), rounding=ROUND_HALF_EVEN)
    # exact whole values (such as 30 at x = 50, y = 75) come out as e.g. 30.00000000000
    if r == r.to_integral_value():
        return str(int(r))
    t = format(r, "f").rstrip("0").rstrip(".")
    return t


class Encoder:
    """Canonical stored texts for rows and points, with the exceptions given."""

    def __init__(self, canonical_lat=None, canonical_lon=None):
        self.lat_over = dict(canonical_lat or {})
        self.lon_over = dict(canonical_lon or {})
        self._lat = {}
        self._lon = {}

    def lat(self, y):
        if y not in self._lat:
            self._lat[y] = self.lat_over.get(y) or round13(exact_lat(y))
        return self._lat[y]

    def lon(self, x, y):
        if (x, y) not in self._lon:
            self._lon[(x, y)] = self.lon_over.get((x, y)) or round13(exact_lon(x, y))
        return self._lon[(x, y)]

    def pair(self, x, y):
        return self.lon(x, y), self.lat(y)
