"""Real lunar data for the map: the albedo map and the IAU nomenclature, as
Debian's stellarium-data ships them, sampled on the 251 x 251 near-side grid.

Grid point (x, y): the south-up orthographic picture of a disc of radius 125
at zero libration, x to the right (toward Oceanus Procellarum), y downwards
(toward lunar north). Map longitude is positive toward Procellarum, the
reverse of the usual east-positive selenographic longitude.
"""
import gzip
import math

import numpy as np
from PIL import Image

ALBEDO_PATH = "/usr/share/stellarium/textures/moon.png"
NOMENCLATURE_PATH = "/usr/share/stellarium/data/nomenclature.dat"
R = 125


def grid_to_lonlat(x, y):
    """Map longitude and latitude (degrees) of grid point (x, y); NaN off the disc."""
    x = np.asarray(x, dtype=float)
    y = np.asarray(y, dtype=float)
    lat = np.degrees(np.arcsin(np.clip(y / R, -1, 1)))
    c = R * np.cos(np.radians(lat))
    with np.errstate(invalid="ignore", divide="ignore"):
        lon = np.degrees(np.arcsin(np.clip(x / c, -1, 1)))
    off = x * x + y * y > R * R
    return np.where(off, np.nan, lon), np.where(off, np.nan, lat)


def lonlat_to_grid(lon, lat):
    """Unrounded grid position of a map point (degrees); also its depth."""
    lon = np.radians(lon)
    lat = np.radians(lat)
    return (R * np.cos(lat) * np.sin(lon), R * np.sin(lat), np.cos(lat) * np.cos(lon))


def load_albedo():
    img = np.asarray(Image.open(ALBEDO_PATH).convert("L"), dtype=float)
    return img


def sample_albedo(img, sub=5):
    """Box average of the albedo over each grid cell (sub x sub samples)."""
    h, w = img.shape
    offs = (np.arange(sub) + 0.5) / sub - 0.5
    out = np.full((2 * R + 1, 2 * R + 1), np.nan)
    acc = np.zeros_like(out)
    cnt = np.zeros_like(out)
    ys, xs = np.mgrid[-R:R + 1, -R:R + 1]
    for dy in offs:
        for dx in offs:
            lon, lat = grid_to_lonlat(xs + dx, ys + dy)
            ok = ~np.isnan(lon)
            east = -lon
            col = (east + 180.0) / 360.0 * w - 0.5
            row = (90.0 - lat) / 180.0 * h - 0.5
            c0 = np.floor(np.nan_to_num(col)).astype(int)
            r0 = np.floor(np.nan_to_num(row)).astype(int)
            fc = np.nan_to_num(col) - c0
            fr = np.nan_to_num(row) - r0
            c0 %= w
            c1 = (c0 + 1) % w
            r0 = np.clip(r0, 0, h - 1)
            r1 = np.clip(r0 + 1, 0, h - 1)
            v = (img[r0, c0] * (1 - fc) * (1 - fr) + img[r0, c1] * fc * (1 - fr)
                 + img[r1, c0] * (1 - fc) * fr + img[r1, c1] * fc * fr)
            acc += np.where(ok, v, 0)
            cnt += ok
    with np.errstate(invalid="ignore"):
        out = acc / cnt
    return out  # indexed [y + R, x + R]


def load_nomenclature():
    """Lunar features: dicts with name, kind code, map lon, lat, diameter_km."""
    raw = open(NOMENCLATURE_PATH, "rb").read()
    if raw[:2] == b"\x1f\x8b":
        raw = gzip.decompress(raw)
    feats = []
    for line in raw.decode("utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if f[0] != "Moon" or len(f) < 7:
            continue
        name = f[2].split('"')[1] if '"' in f[2] else f[2]
        lat = float(f[4])
        east = float(f[5])
        if east > 180:
            east -= 360
        feats.append({"id": int(f[1]), "name": name, "code": f[3], "lon": -east,
                      "lat": lat, "diam": float(f[6])})
    return feats
