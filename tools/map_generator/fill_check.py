"""How the fills come out in pictures drawn by the project's own renderer
(tools/map_check): the seeds that land on a line or a dot at the librations
of a month, and the grey fill against the dark mask of the albedo map."""
import os
import subprocess

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.environ.get("SELVARIN_MAP_CHECK",
                      os.path.join(ROOT, "build", "tools", "map_check", "selvarin_map_check"))
LIBRATIONS = [(0, 0), (7, 6.5), (7, -6.5), (-7, 6.5), (-7, -6.5)]
AXES = (0, 20)
RADII = (114, 125)
DARK = 84          # the mare mask's albedo threshold
INNER = 0.9        # share of the radius the comparison keeps to


def run(radius, lib_lon, lib_lat, axis, pgm=None):
    args = [TOOL, str(radius), str(lib_lon), str(lib_lat), str(axis)] + ([pgm] if pgm else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return [line.split() for line in out.splitlines()]


def read_pgm(path):
    data = open(path, "rb").read()
    head, rest = data.split(b"\n", 3)[:3], data.split(b"\n", 3)[3]
    w, h = (int(v) for v in head[1].split())
    return np.frombuffer(rest, dtype=np.uint8).reshape(h, w)


def iou(albedo, path):
    """Intersection over union of the fill (line pixels left out) and the
    albedo's dark mask, within INNER of the radius, zero libration, one
    pixel a grid unit."""
    run(125, 0, 0, 0, path)
    px = read_pgm(path)
    c = 126
    ys, xs = np.mgrid[-125:126, -125:126]
    inner = xs * xs + ys * ys <= (INNER * 125) ** 2
    sub = px[c - 125:c + 126, c - 125:c + 126]
    lines = sub == 255
    fill = (sub == 128) & inner & ~lines
    dark = (np.nan_to_num(albedo, nan=255) < DARK) & inner & ~lines
    return float((fill & dark).sum()) / float((fill | dark).sum())


def rebuild():
    """Builds the tool anew on the loaders just written, where the project
    has a build directory; False where it has none."""
    build = os.path.join(ROOT, "build")
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        return False
    subprocess.run(["cmake", "--build", build, "--target", "selvarin_map_check"], check=True,
                   capture_output=True)
    return os.path.isfile(TOOL)


WANTED_IOU = 0.85


def section(albedo, tmp_path="/tmp/selvarin_map_check.pgm"):
    """Report lines and the facts not met; a note where the project has no
    build directory to draw with."""
    lines = ["## Fills in the renderer's pictures", ""]
    if not rebuild():
        return lines + [f"Not drawn: configure the project's build directory first ({TOOL}).", ""], []
    lines += ["Seeds whose pixel a line or a dot already covers (drawn by `selvarin_map_check`,",
              "south up; librations in degrees):", "",
              "| radius | lib_lon | lib_lat | axis | seeds on a line |", "|---|---|---|---|---|"]
    for r in RADII:
        for lo, la in LIBRATIONS:
            for ax in AXES:
                hit = [row[0] for row in run(r, lo, la, ax) if row[3] == "line"]
                lines.append(f"| {r} | {lo} | {la} | {ax} | {', '.join(hit) or 'none'} |")
    value = iou(albedo, tmp_path)
    lines += ["", f"Grey fill against the albedo's dark mask (below {DARK}) inside {INNER} of the radius,",
              f"zero libration, line pixels left out: intersection over union {value:.3f}.", ""]
    unmet = [] if value >= WANTED_IOU else [f"grey fill against the dark mask: IoU {value:.3f}, "
                                             f"below {WANTED_IOU}"]
    return lines, unmet


HOLE_RADIUS = 250   # pixels: the disc of a 600 x 600 picture
HOLE_PIXELS = 60    # white pixels of dark ground in one white area that a user sees as a hole


def dark_texels(shape, centre, radius, lib_lon, lib_lat, axis):
    """The pixels whose nearest texel of the albedo map is below DARK, the
    picture's pixels inside the disc, and the grid point of each pixel
    (the map point it shows, at zero libration)."""
    import fill_overlap
    import lunar_sources
    texels = lunar_sources.load_albedo()
    h, w = shape
    ys, xs = np.mgrid[0:h, 0:w]
    bx, by = (xs - centre) / radius, (ys - centre) / radius
    r2 = bx * bx + by * by
    bz = np.sqrt(np.clip(1 - r2, 0, None))
    m = fill_overlap.view_matrix(lib_lon, lib_lat, axis)
    xi = m[0, 0] * bx + m[1, 0] * by + m[2, 0] * bz
    eta = m[0, 1] * bx + m[1, 1] * by + m[2, 1] * bz
    zeta = m[0, 2] * bx + m[1, 2] * by + m[2, 2] * bz
    lon = np.degrees(np.arctan2(xi, zeta))
    lat = np.degrees(np.arcsin(np.clip(eta, -1, 1)))
    th, tw = texels.shape
    col = np.floor((-lon + 180.0) / 360.0 * tw).astype(int) % tw
    row = np.clip(np.floor((90.0 - lat) / 180.0 * th).astype(int), 0, th - 1)
    disc = r2 <= 1
    gx = np.clip(np.round(xi * 125).astype(int), -125, 125)
    gy = np.clip(np.round(eta * 125).astype(int), -125, 125)
    return (texels[row, col] < DARK) & disc, disc, (gx, gy)


def white_areas(filled, lib_lon, lib_lat, axis, tmp_path, radius=HOLE_RADIUS):
    """The white areas of the picture (4-connected, as the fill spreads)
    that hold HOLE_PIXELS or more pixels of dark ground well inside the
    filled area (its grid points a unit off its edge): (dark pixels, grid
    point at the area's middle) for each, the largest first."""
    from scipy import ndimage
    run(radius, lib_lon, lib_lat, axis, tmp_path)
    px = read_pgm(tmp_path)
    dark, disc, (gx, gy) = dark_texels(px.shape, radius + 1, radius, lib_lon, lib_lat, axis)
    inner = ndimage.binary_erosion(filled, structure=np.ones((3, 3), bool))
    held = (px == 0) & disc & dark & inner[gy + 125, gx + 125]
    lab, n = ndimage.label((px == 0) & disc)
    counts = np.bincount(lab[held], minlength=n + 1)
    out = []
    for i in np.nonzero(counts >= HOLE_PIXELS)[0]:
        if i == 0:
            continue
        ys, xs = np.nonzero(held & (lab == i))
        k = int(np.argmin((ys - ys.mean()) ** 2 + (xs - xs.mean()) ** 2))
        out.append((int(counts[i]), (int(gx[ys[k], xs[k]]), int(gy[ys[k], xs[k]]))))
    return sorted(out, key=lambda r: (-r[0], r[1]))


def holes_section(filled, tmp_path="/tmp/selvarin_map_check_holes.pgm"):
    """Report lines on the white areas over dark ground inside the filled
    maria, in pictures of 600 x 600 pixels at the librations of a month."""
    lines = ["## White areas in the filled maria", ""]
    if not rebuild():
        return lines + [f"Not drawn: configure the project's build directory first ({TOOL}).", ""], []
    lines += [f"White areas of the picture (drawn by `selvarin_map_check`, a disc of {HOLE_RADIUS} pixels, "
              "south up) holding",
              f"{HOLE_PIXELS} pixels or more whose nearest texel of the albedo map is below {DARK} and "
              "whose map point",
              "lies inside the filled maria a grid unit off their edge:", "",
              "| lib_lon | lib_lat | axis | white areas (dark pixels at grid point) |", "|---|---|---|---|"]
    found = []
    for lo, la in LIBRATIONS:
        for ax in AXES:
            areas = white_areas(filled, lo, la, ax, tmp_path)
            found += areas
            shown = ", ".join(f"{n} at ({x}, {y})" for n, (x, y) in areas) or "none"
            lines.append(f"| {lo} | {la} | {ax} | {shown} |")
    return lines + [""], len(found)
