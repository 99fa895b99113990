"""The grey fill of a rendered picture against the albedo map's dark mask, as
an outside check sees it: the picture drawn by `selvarin_render`, the one-pixel
grey lines dropped (only grey pixels that survive a 3 x 3 opening are kept),
against the albedo map's texels below 84 projected with the picture's own
libration and axis angle (nearest texel), inside 0.9 of the disc's radius.
Prints the intersection over union for each picture.

    /usr/bin/python3 tools/map_generator/fill_overlap.py [--build DIR]

With no libration given, it draws the full Moon of 2019-03-21 01:43 UT seen
from 74 W 40 N (libration and axis angle from `geometry`), then the same
request with the libration given as 0/0 and (+-7, +-6.5) at that axis angle;
`--geometry LIB_LON LIB_LAT AXIS` draws one picture with those instead.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from scipy import ndimage

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ALBEDO_PATH = "/usr/share/stellarium/textures/moon.png"
DARK = 84            # albedo (0..255) below which the map is mare
INNER = 0.9          # share of the radius the comparison keeps to
GREY = (210, 210, 210)
SIZE = 600           # picture side, pixels
# 2019-03-21 01:43 UT, 74 W 40 N, altitude 0, position angle 0
REQUEST = ["2019", "3", "21", "1", "43", "74", "0", "W", "40", "0", "N", "0", "0"]
LIBRATIONS = [(0, 0), (7, 6.5), (7, -6.5), (-7, 6.5), (-7, -6.5)]


def request_geometry(build):
    """Libration (lon, lat) and axis angle, degrees, of the request, as the
    program computes them."""
    out = subprocess.run([os.path.join(build, "tools", "geometry", "geometry")] + REQUEST,
                         check=True, capture_output=True, text=True).stdout
    values = dict(line.split()[:2] for line in out.splitlines() if len(line.split()) >= 2)
    return float(values["lib_lon"]), float(values["lib_lat"]), float(values["axis_pa"])


def render(build, path, north_up, given=None):
    args = [os.path.join(build, "tools", "render", "selvarin_render")] + REQUEST
    args += ["--north-up" if north_up else "--south-up", "--size", f"{SIZE}x{SIZE}"]
    if given is not None:
        args += ["--geometry", *(repr(float(v)) for v in given), "1", "0"]
    subprocess.run(args + [path], check=True)
    return np.asarray(Image.open(path).convert("RGB"))


def view_matrix(lib_lon, lib_lat, axis_pa):
    """The renderer's view rotation: picture (X, Y, depth) from (xi, eta, zeta)."""
    sp, cp = math.sin(math.radians(lib_lon)), math.cos(math.radians(lib_lon))
    sq, cq = math.sin(math.radians(lib_lat)), math.cos(math.radians(lib_lat))
    sr, cr = math.sin(math.radians(axis_pa)), math.cos(math.radians(axis_pa))
    return np.array([[cp * cr + sp * sr * sq, sr * cq, sp * cr - cp * sr * sq],
                     [-cp * sr + sp * cr * sq, cr * cq, -sp * sr - cp * cr * sq],
                     [-cq * sp, sq, cq * cp]])


def dark_mask(albedo, shape, centre, radius, lib_lon, lib_lat, axis_pa):
    """Pixels whose nearest albedo texel is below DARK, and the pixels inside
    INNER of the radius."""
    h, w = shape
    ys, xs = np.mgrid[0:h, 0:w]
    bx = (xs - centre[0]) / radius
    by = (ys - centre[1]) / radius
    r2 = bx * bx + by * by
    inner = r2 <= INNER * INNER
    bz = np.sqrt(np.clip(1 - r2, 0, None))
    m = view_matrix(lib_lon, lib_lat, axis_pa)
    xi = m[0, 0] * bx + m[1, 0] * by + m[2, 0] * bz
    eta = m[0, 1] * bx + m[1, 1] * by + m[2, 1] * bz
    zeta = m[0, 2] * bx + m[1, 2] * by + m[2, 2] * bz
    lon = np.degrees(np.arctan2(xi, zeta))        # map longitude, toward Procellarum
    lat = np.degrees(np.arcsin(np.clip(eta, -1, 1)))
    th, tw = albedo.shape
    col = np.floor((-lon + 180.0) / 360.0 * tw).astype(int) % tw
    row = np.clip(np.floor((90.0 - lat) / 180.0 * th).astype(int), 0, th - 1)
    return (albedo[row, col] < DARK) & inner, inner


def overlap(picture, albedo, lib_lon, lib_lat, axis_pa):
    centre = (round(SIZE / 2), round(SIZE / 2))
    radius = round(SIZE / 2 - 50)
    grey = np.all(picture == np.array(GREY, dtype=picture.dtype), axis=2)
    fill = ndimage.binary_opening(grey, structure=np.ones((3, 3), bool))
    dark, inner = dark_mask(albedo, grey.shape, centre, radius, lib_lon, lib_lat, axis_pa)
    fill &= inner
    return float((fill & dark).sum()) / float((fill | dark).sum())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--north-up", action="store_true")
    parser.add_argument("--geometry", nargs=3, type=float, metavar=("LIB_LON", "LIB_LAT", "AXIS"))
    a = parser.parse_args()
    albedo = np.asarray(Image.open(ALBEDO_PATH).convert("L"), dtype=float)
    lib_lon, lib_lat, axis_pa = request_geometry(a.build)
    cases = [(None, (lib_lon, lib_lat, axis_pa))]
    if a.geometry:
        cases = [(tuple(a.geometry), tuple(a.geometry))]
    else:
        cases += [((lo, la, axis_pa), (lo, la, axis_pa)) for lo, la in LIBRATIONS]
    worst = 1.0
    with tempfile.TemporaryDirectory() as tmp:
        for given, (lo, la, ax) in cases:
            picture = render(a.build, os.path.join(tmp, "p.png"), a.north_up, given)
            drawn_axis = ax + 180 if a.north_up else ax
            value = overlap(picture, albedo, lo, la, drawn_axis)
            worst = min(worst, value)
            label = "request" if given is None else "given"
            print(f"{label:8s} lib_lon {lo:8.4f} lib_lat {la:8.4f} axis {ax:8.4f}  IoU {value:.3f}")
    print(f"lowest {worst:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
