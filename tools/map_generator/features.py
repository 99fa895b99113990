"""Named lunar features of the IAU nomenclature as candidate outlines on the
grid: the rim of a crater (or the round extent of a lacus or mare) is the
boundary of the grid points within its radius of its centre."""
import math

import chains
import grid
import lunar_sources

MOON_RADIUS_KM = 1737.4
ROUND_KINDS = ("AA", "SF", "LC", "ME", "SI", "PA", "AL")
RIDGE_KIND = "DO"     # dorsum, dorsa: the wrinkle ridges of the maria
RIDGE_STEPS = ((1, 0), (0, 1), (1, 1), (1, -1))   # along a row, a column, the diagonals


class Feature:
    def __init__(self, f):
        self.name = f["name"]
        self.code = f["code"]
        self.lon = f["lon"]
        self.lat = f["lat"]
        self.diam = f["diam"]
        gx, gy = grid.to_grid(self.lon, self.lat)
        self.gx, self.gy = gx, gy
        self.depth = grid.unit(self.lon, self.lat)[2]

    @property
    def radius_deg(self):
        return math.degrees(self.diam / 2 / MOON_RADIUS_KM)

    def chain(self, scale=1.0, shift=(0, 0)):
        """Boundary chain of the feature's round extent, scaled, shifted by whole
        grid units; [] where it holds no grid point."""
        pts = grid.cap_points(self.lon, self.lat, self.radius_deg * scale)
        if shift != (0, 0):
            pts = {(x + shift[0], y + shift[1]) for x, y in pts}
        if not pts:
            return [], pts
        # the largest 8-connected piece
        return chains.trace_boundary(pts), pts


class FeaturePool:
    def __init__(self, keep_off=(), keep_off_within=4.0):
        """keep_off: grid points of features the limb-zone polylines draw;
        a closed outline never takes a feature centred within keep_off_within
        grid units of one."""
        feats = [Feature(f) for f in lunar_sources.load_nomenclature()
                 if f["code"] in ROUND_KINDS and f["diam"] > 0]
        feats = [f for f in feats if all(math.hypot(f.gx - x, f.gy - y) > keep_off_within
                                         for x, y in keep_off)]
        self.features = [f for f in feats if f.depth > 0.2 and math.hypot(f.gx, f.gy) < 123]
        self.features.sort(key=lambda f: (-f.diam, f.name))
        ridges = [Feature(f) for f in lunar_sources.load_nomenclature()
                  if f["code"] == RIDGE_KIND and f["diam"] > 0]
        self.ridges = [f for f in ridges if f.depth > 0.2 and math.hypot(f.gx, f.gy) < 118]
        self.ridges.sort(key=lambda f: (-f.diam, f.name))
        self.used = set()

    def near(self, x, y, within, codes=ROUND_KINDS, dmin=0.0, dmax=1e9):
        out = [f for f in self.features if f.code in codes and dmin <= f.diam <= dmax
               and math.hypot(f.gx - x, f.gy - y) <= within]
        out.sort(key=lambda f: (math.hypot(f.gx - x, f.gy - y), f.name))
        return out



class Ridge:
    """A wrinkle ridge of the nomenclature as a band two grid points wide
    along its length, through its centre, in a grid direction (row, column
    or diagonal): by default the one in which the band is brightest on the
    albedo map, since the nomenclature gives a ridge's centre and length and
    not its direction. Its outline holds no grid point off its line, so
    inside a filled mare it leaves no white hole. With clip (grid points),
    only the largest piece of the band within them: the part of the ridge
    inside one mare."""

    def __init__(self, feature, albedo, step=None, clip=None, where=""):
        self.base = feature
        self.name = feature.name + where
        self.code = feature.code
        self.diam = feature.diam
        self.lon, self.lat = feature.lon, feature.lat
        self.gx, self.gy = feature.gx, feature.gy
        self.radius_deg = feature.radius_deg
        self.albedo = albedo
        self.clip = clip
        self.step = step or self.brightest_steps(1.0)[0]

    def brightest_steps(self, scale):
        """The grid directions, the brightest band first."""
        return sorted(RIDGE_STEPS, key=lambda d: (-self._mean_albedo(self._band(scale, (0, 0), d)), d))

    def _band(self, scale, shift, step):
        half = max(1, int(round(self.radius_deg * scale / 57.3 * grid.R)))
        cx, cy = int(round(self.gx)) + shift[0], int(round(self.gy)) + shift[1]
        across = (0, 1) if step == (1, 0) else (1, 0)
        pts = set()
        for t in range(-half, half + 1):
            p = (cx + t * step[0], cy + t * step[1])
            for q in (p, (p[0] + across[0], p[1] + across[1])):
                if q[0] * q[0] + q[1] * q[1] < grid.R * grid.R:
                    pts.add(q)
        if self.clip is not None:
            pts &= self.clip
        return pts

    def _mean_albedo(self, pts):
        import numpy as np
        v = [self.albedo[y + grid.R, x + grid.R] for x, y in pts]
        v = [a for a in v if not np.isnan(a)]
        return sum(v) / len(v) if v else -1.0

    def chain(self, scale=1.0, shift=(0, 0)):
        pts = self._band(scale, shift, self.step)
        if not pts:
            return [], pts
        if self.clip is not None:
            pts = max(_pieces(pts), key=lambda q: (len(q), min(q)))
        return chains.trace_boundary(pts), pts


def _pieces(points):
    """The 8-connected pieces of a set of grid points."""
    left = set(points)
    out = []
    while left:
        todo = [left.pop()]
        piece = set(todo)
        while todo:
            x, y = todo.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in left:
                        left.remove(q)
                        piece.add(q)
                        todo.append(q)
        out.append(piece)
    return out


class AlbedoPatch:
    """The dark area of the albedo map around a point, at a given threshold,
    kept within a radius (grid units) of the point: for dark patches and
    bands that no round extent describes."""

    def __init__(self, name, albedo, x, y, radius, threshold=84.0, bright=False):
        self.name = name
        self.code = "albedo"
        self.threshold = threshold
        self.bright = bright
        self.albedo = albedo
        self.x, self.y = x, y
        self.radius = radius
        self.diam = 2 * radius * 13.9
        self.gx, self.gy = x, y
        self.radius_deg = radius / 125 * 57.3

    def chain(self, scale=1.0, shift=(0, 0)):
        import numpy as np
        from scipy import ndimage
        threshold = self.threshold + (scale - 1.0) * 20.0
        r = int(self.radius) + 1
        R = grid.R
        x0, x1 = max(-R, self.x - r), min(R, self.x + r)
        y0, y1 = max(-R, self.y - r), min(R, self.y + r)
        win = (slice(y0 + R, y1 + R + 1), slice(x0 + R, x1 + R + 1))
        alb = self.albedo[win]
        if self.bright:
            dark = np.nan_to_num(alb, nan=-1.0) > threshold
        else:
            dark = np.nan_to_num(alb, nan=999.0) < threshold
        near = (grid.XS[win] - self.x) ** 2 + (grid.YS[win] - self.y) ** 2 <= self.radius ** 2
        m = dark & near & grid.INSIDE[win]
        if getattr(self, "exclude", None) is not None:
            m &= ~self.exclude[win]
        lab, n = ndimage.label(m, structure=np.ones((3, 3), bool))
        v = lab[self.y - y0, self.x - x0]
        if not v:
            return [], set()
        m = ndimage.binary_fill_holes(lab == v)
        ys, xs = np.nonzero(m)
        pts = {(int(x) + x0, int(y) + y0) for x, y in zip(xs, ys)}
        if shift != (0, 0):
            pts = {(x + shift[0], y + shift[1]) for x, y in pts}
        return chains.trace_boundary(pts), pts


def octagon_chain(points):
    """The smallest octagon with edges along the grid's rows, columns and
    diagonals that holds the points, as a unit chain around it."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    s = [p[0] + p[1] for p in points]
    d = [p[0] - p[1] for p in points]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    s0, s1, d0, d1 = min(s), max(s), min(d), max(d)
    # corners, walking round: bottom edge y = y0 ... (screen y grows downwards)
    corners = [(s0 - y0, y0), (d1 + y0, y0), (x1, x1 - d1), (x1, s1 - x1),
               (s1 - y1, y1), (d0 + y1, y1), (x0, x0 - d0), (x0, s0 - x0)]
    ring = []
    for a, b in zip(corners, corners[1:] + corners[:1]):
        n = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
        for i in range(n):
            p = (a[0] + (b[0] - a[0]) * i // n, a[1] + (b[1] - a[1]) * i // n)
            if not ring or ring[-1] != p:
                ring.append(p)
    if len(ring) > 1 and ring[0] == ring[-1]:
        ring.pop()
    return ring


class Octagon:
    """A feature's extent, with given points, drawn as its bounding octagon."""

    def __init__(self, feature, extra, margin=1):
        self.base = feature
        self.extra = list(extra)
        self.margin = margin
        self.name = feature.name
        self.code = feature.code
        self.diam = feature.diam
        self.gx, self.gy = feature.gx, feature.gy
        self.radius_deg = feature.radius_deg

    def chain(self, scale=1.0, shift=(0, 0)):
        chain, pts = self.base.chain(scale, shift)
        grow = {(x + dx, y + dy) for x, y in self.extra
                for dx in range(-self.margin, self.margin + 1)
                for dy in range(-self.margin, self.margin + 1)}
        pts = set(pts) | grow
        ring = octagon_chain(pts)
        return ring, pts
