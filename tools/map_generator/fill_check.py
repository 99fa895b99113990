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
