"""Spherical geometry of the libration zone, on pairs (map longitude,
latitude) in degrees: map longitude positive toward Oceanus Procellarum, the
disc centre at zero libration at (0, 0)."""
import math
from decimal import Decimal, ROUND_HALF_EVEN


def unit(p):
    """Unit vector (x to Procellarum, y to lunar north, z to the viewer)."""
    lo, la = math.radians(p[0]), math.radians(p[1])
    return (math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo))


def angle(a, b):
    """Great-circle distance between two pairs, degrees in [0, 180]."""
    u, v = unit(a), unit(b)
    d = sum(s * t for s, t in zip(u, v))
    c = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    return math.degrees(math.atan2(math.sqrt(sum(t * t for t in c)), d))


def from_centre(p):
    """Distance from the disc centre at zero libration, degrees."""
    return angle((0.0, 0.0), p)


def depth(p, lib_lon, lib_lat):
    """point_depth of the renderer: the cosine of the distance from the point
    that faces the viewer (map longitude -lib_lon, latitude lib_lat)."""
    lo, la = math.radians(p[0]), math.radians(p[1])
    q, l = math.radians(lib_lat), math.radians(lib_lon)
    return math.cos(la) * math.cos(q) * math.cos(lo + l) + math.sin(la) * math.sin(q)


def centre(pairs):
    """Spherical mean of the distinct pairs: (map longitude in (-180, 180], latitude)."""
    seen = []
    for p in pairs:
        if p not in seen:
            seen.append(p)
    s = [sum(unit(p)[i] for p in seen) for i in range(3)]
    n = math.sqrt(sum(t * t for t in s))
    lon = math.degrees(math.atan2(s[0], s[2]))
    return (180.0 if lon <= -180 + 1e-9 else lon, math.degrees(math.asin(s[1] / n)))


def extent(pairs):
    """Largest distance between two of the pairs, degrees."""
    return max((angle(a, b) for i, a in enumerate(pairs) for b in pairs[i + 1:]), default=0.0)


def destination(c, bearing, dist):
    """The pair dist degrees from c in the given bearing (degrees from lunar
    north toward Procellarum, increasing map longitude)."""
    la1, lo1 = math.radians(c[1]), math.radians(c[0])
    b, d = math.radians(bearing), math.radians(dist)
    la2 = math.asin(math.sin(la1) * math.cos(d) + math.cos(la1) * math.sin(d) * math.cos(b))
    lo2 = lo1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(la1),
                           math.cos(d) - math.sin(la1) * math.sin(la2))
    lon = (math.degrees(lo2) + 180.0) % 360.0 - 180.0
    return (180.0 if lon == -180.0 else lon, math.degrees(la2))


def tangent(c, p):
    """Coordinates of p in the plane tangent at c: (toward increasing map
    longitude, toward lunar north), as the south-up picture shows a feature
    seen from outside the Moon with north down: east of the screen to the
    right, north down."""
    u, v = unit(c), unit(p)
    east = (math.cos(math.radians(c[0])), 0.0, -math.sin(math.radians(c[0])))
    north = (u[1] * east[2] - u[2] * east[1], u[2] * east[0] - u[0] * east[2],
             u[0] * east[1] - u[1] * east[0])
    # north = u x east points toward lunar north for this east
    return (sum(a * b for a, b in zip(v, east)), sum(a * b for a, b in zip(v, north)))


def turn(pairs):
    """'cw' or 'ccw': how a closed record runs on the screen of the south-up
    picture (x toward increasing map longitude, y down toward lunar north)."""
    c = centre(pairs)
    pts = [tangent(c, p) for p in pairs]
    s = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))
    return "cw" if s > 0 else "ccw"


def bearing(c, p):
    """Bearing of p seen from c, degrees from north toward increasing longitude."""
    e, n = tangent(c, p)
    return math.degrees(math.atan2(e, n)) % 360.0


def as_written(value, text):
    """value rounded half to even to the decimals of text, as a Decimal."""
    places = len(text.split(".")[1]) if "." in text else 0
    return Decimal(repr(value)).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_EVEN)


def matches(value, text):
    return as_written(value, text) == Decimal(text)


def same_lon(a, b):
    return abs(((a - b) + 180.0) % 360.0 - 180.0) < 1e-9
