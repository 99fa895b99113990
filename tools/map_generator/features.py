"""Named lunar features of the IAU nomenclature as candidate outlines on the
grid: the rim of a crater (or the round extent of a lacus or mare) is the
boundary of the grid points within its radius of its centre."""
import math

import chains
import grid
import lunar_sources

MOON_RADIUS_KM = 1737.4
ROUND_KINDS = ("AA", "SF", "LC", "ME", "SI", "PA", "AL")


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
    def __init__(self):
        feats = [Feature(f) for f in lunar_sources.load_nomenclature()
                 if f["code"] in ROUND_KINDS and f["diam"] > 0]
        self.features = [f for f in feats if f.depth > 0.2 and math.hypot(f.gx, f.gy) < 123]
        self.features.sort(key=lambda f: (-f.diam, f.name))
        self.used = set()

    def near(self, x, y, within, codes=ROUND_KINDS, dmin=0.0, dmax=1e9):
        out = [f for f in self.features if f.code in codes and dmin <= f.diam <= dmax
               and math.hypot(f.gx - x, f.gy - y) <= within]
        out.sort(key=lambda f: (math.hypot(f.gx - x, f.gy - y), f.name))
        return out

    def in_region(self, region, dmin, dmax, codes=("AA", "SF")):
        return [f for f in self.features if f.code in codes and dmin <= f.diam <= dmax
                and f.name not in self.used and region(f.lon, f.lat, f.gx, f.gy)]


def region_of(lon_lo=-180, lon_hi=180, lat_lo=-90, lat_hi=90):
    return lambda lon, lat, gx, gy: lon_lo <= lon <= lon_hi and lat_lo <= lat <= lat_hi


class AlbedoPatch:
    """The dark area of the albedo map around a point, at a given threshold,
    kept within a radius (grid units) of the point: for dark patches and
    bands that no round extent describes."""

    def __init__(self, name, albedo, x, y, radius):
        self.name = name
        self.code = "albedo"
        self.albedo = albedo
        self.x, self.y = x, y
        self.radius = radius
        self.diam = 2 * radius * 13.9
        self.gx, self.gy = x, y
        self.radius_deg = radius / 125 * 57.3

    def chain(self, scale=1.0, shift=(0, 0)):
        import numpy as np
        from scipy import ndimage
        threshold = 84.0 + (scale - 1.0) * 20.0
        dark = np.nan_to_num(self.albedo, nan=999.0) < threshold
        near = (grid.XS - self.x) ** 2 + (grid.YS - self.y) ** 2 <= self.radius ** 2
        m = dark & near & grid.INSIDE
        lab, n = ndimage.label(m, structure=np.ones((3, 3), bool))
        v = lab[self.y + grid.R, self.x + grid.R]
        if not v:
            return [], set()
        m = ndimage.binary_fill_holes(lab == v)
        pts = grid.mask_to_points(m)
        if shift != (0, 0):
            pts = {(x + shift[0], y + shift[1]) for x, y in pts}
        return chains.trace_boundary(pts), pts
