"""The near-side grid: grid points, their map coordinates and unit vectors."""
import math
from decimal import Decimal, ROUND_HALF_EVEN

import numpy as np

R = 125
YS, XS = np.mgrid[-R:R + 1, -R:R + 1]
INSIDE = XS * XS + YS * YS < R * R
with np.errstate(invalid="ignore", divide="ignore"):
    LAT = np.degrees(np.arcsin(YS / R))
    LON = np.degrees(np.arcsin(np.clip(XS / (R * np.cos(np.radians(LAT))), -1, 1)))
LON[~INSIDE] = np.nan
LAT[~INSIDE] = np.nan
ZS = np.sqrt(np.clip(1 - (XS / R) ** 2 - (YS / R) ** 2, 0, 1))


def lonlat(p):
    x, y = p
    return float(LON[y + R, x + R]), float(LAT[y + R, x + R])


def dist(p):
    return math.hypot(p[0], p[1])


def unit(lon, lat):
    lo, la = math.radians(lon), math.radians(lat)
    return (math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo))


def to_grid(lon, lat):
    u = unit(lon, lat)
    return (R * u[0], R * u[1])


def round2(v):
    return float(Decimal(repr(v)).quantize(Decimal("0.01"), rounding=ROUND_HALF_EVEN))


def cap_points(lon, lat, radius_deg):
    """Grid points within radius_deg of (lon, lat), on the disc."""
    u = unit(lon, lat)
    half = int(R * math.sin(math.radians(min(radius_deg, 89.0)))) + 3
    cx, cy = int(round(R * u[0])), int(round(R * u[1]))
    x0, x1 = max(-R, cx - half), min(R, cx + half)
    y0, y1 = max(-R, cy - half), min(R, cy + half)
    xs = XS[y0 + R:y1 + R + 1, x0 + R:x1 + R + 1]
    ys = YS[y0 + R:y1 + R + 1, x0 + R:x1 + R + 1]
    zs = ZS[y0 + R:y1 + R + 1, x0 + R:x1 + R + 1]
    ins = INSIDE[y0 + R:y1 + R + 1, x0 + R:x1 + R + 1]
    dot = (xs * u[0] + ys * u[1]) / R + zs * u[2]
    sel = ins & (dot >= math.cos(math.radians(radius_deg)))
    return {(int(x), int(y)) for x, y in zip(xs[sel], ys[sel])}


def mask_to_points(mask):
    sel = mask & INSIDE
    return {(int(x), int(y)) for x, y in zip(XS[sel], YS[sel])}


def points_to_mask(points):
    m = np.zeros(XS.shape, bool)
    for x, y in points:
        m[y + R, x + R] = True
    return m


def point_in_polygon(p, poly):
    """Even-odd rule, the polygon closed back to its first vertex; a point on
    an edge counts as on the line (returns None)."""
    x, y = p
    inside = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        # on the segment?
        if (min(x1, x2) <= x <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2)
                and (x2 - x1) * (y - y1) == (y2 - y1) * (x - x1)):
            return None
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if xi > x:
                inside = not inside
    return inside


def inside_table(poly, lattice):
    """For every grid point: True inside the closed polygon (even-odd rule),
    False outside, None on its lines (the lattice points of its edges)."""
    import bisect
    edges = [(poly[i], poly[(i + 1) % len(poly)]) for i in range(len(poly))]
    table = {}
    for y in range(-R, R + 1):
        xs = []
        for (x1, y1), (x2, y2) in edges:
            if (y1 > y) != (y2 > y):
                xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
        xs.sort()
        for x in range(-R, R + 1):
            if (x, y) in lattice:
                table[(x, y)] = None
            else:
                table[(x, y)] = (len(xs) - bisect.bisect_right(xs, x)) % 2 == 1
    return table
