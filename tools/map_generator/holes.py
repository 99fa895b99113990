"""The white holes a seedless outline leaves in a filled mare: the renderer
fills a mare grey from its seeds and the fill stops at every outline inside
it, so an outline that holds no seed stays white inside. Inside a mare it
must therefore outline ground that is bright there (a bright crater, a ray
crater, a ridge, a highland island), never a dark patch.

On the grid: the grid points strictly inside such an outline, off its line,
whose albedo is below the mare threshold, are the hole. At most HOLE_AREA of
them are let pass (a grid unit is two pixels of a 600 x 600 picture, so that
is a white area of about 50 pixels), and at most HOLE_ALLOWANCE that are not
next to its line either."""
import numpy as np
from scipy import ndimage

import grid
import maria

HOLE_ALLOWANCE = 3    # dark grid points a seedless outline may enclose away from its line
HOLE_AREA = 12        # dark grid points it may enclose in all, off its line
FILLED_MARIA = (1, 103)
ISLANDS = (2857, 3749)
FIRST_SMALL = 3913    # the first outline after the mare borders and islands


def interior_mask(points):
    """Grid points strictly inside the closed polygon (even-odd rule), as a
    mask of the grid, and the mask of the points next to its line (its
    lattice and their eight neighbours)."""
    xs = np.array([p[0] for p in points])
    ys = np.array([p[1] for p in points])
    x0, x1, y0, y1 = xs.min(), xs.max(), ys.min(), ys.max()
    gy, gx = np.mgrid[y0:y1 + 1, x0:x1 + 1]
    ax, ay = xs[:, None, None], ys[:, None, None]
    bx, by = np.roll(xs, -1)[:, None, None], np.roll(ys, -1)[:, None, None]
    crosses = (ay > gy) != (by > gy)
    with np.errstate(divide="ignore", invalid="ignore"):
        xi = ax + (gy - ay) * (bx - ax) / np.where(by == ay, 1, by - ay)
    inside = (np.count_nonzero(crosses & (xi > gx), axis=0) % 2) == 1
    out = np.zeros(grid.XS.shape, bool)
    out[y0 + grid.R:y1 + grid.R + 1, x0 + grid.R:x1 + grid.R + 1] = inside
    return out


def near_line_mask(lattice):
    m = grid.points_to_mask(lattice)
    return ndimage.binary_dilation(m, structure=maria.EIGHT)


def filled_area(B):
    """Grid points the seeds fill: inside Mare Crisium or the border of the
    connected maria but outside its islands, or inside any other outline that
    holds a seed (the small mare areas, the seeded craters, Plato)."""
    inside = np.zeros(grid.XS.shape, bool)
    for o in FILLED_MARIA:
        inside |= interior_mask(B.records[o].points)
    for o in ISLANDS:
        inside &= ~interior_mask(B.records[o].points)
    for o in sorted(B.seed_outlines):
        rec = B.records[o]
        if o not in FILLED_MARIA and rec.points is not None and len(rec.points) >= 3:
            inside |= interior_mask(rec.points)
    return inside


def dark_mask(albedo):
    return np.nan_to_num(albedo, nan=255.0) < maria.THRESHOLD


def dark_white(points, lattice, filled, dark):
    """(all, away from the line): the dark grid points of the filled area a
    seedless outline with these points and line leaves white, off its line,
    and those of them not next to it either."""
    inside = interior_mask(points) & filled & dark & ~grid.points_to_mask(lattice)
    if not inside.any():
        return 0, 0
    return int(inside.sum()), int((inside & ~near_line_mask(lattice)).sum())


def too_large(white):
    return white[0] > HOLE_AREA or white[1] > HOLE_ALLOWANCE


def hole_of(B, rec, filled, dark):
    """(grid points inside, their mean albedo, dark points inside, dark
    points away from the line) of a seedless outline; None where it holds no
    grid point of the filled area."""
    if len(rec.points) < 3:
        return None
    lattice = rec.lattice()
    on = grid.points_to_mask(lattice)
    held = interior_mask(rec.points) & ~on & filled
    if not held.any():
        if not (on & filled).sum() * 2 > on.sum():
            return None
        return 0, None, 0, 0
    mean = float(np.nanmean(B.albedo[held]))
    return (int(held.sum()), mean) + dark_white(rec.points, lattice, filled, dark)


def survey(B):
    """For each seedless closed outline inside a filled mare, in stream
    order: (start, feature, points inside, mean albedo inside, dark points
    inside, dark points away from its line)."""
    filled = filled_area(B)
    dark = dark_mask(B.albedo)
    out = []
    holding = set(B.seed_outlines)
    for s in B.order:
        rec = B.records[s]
        if s < FIRST_SMALL or s in holding or rec.points is None:
            continue
        found = hole_of(B, rec, filled, dark)
        if found is not None:
            out.append((s, rec.source) + found)
    return out


def unmet(rows):
    return [f"outline {s} ({feature}) leaves {n_dark} dark grid points white in a filled mare, "
            f"{away} of them away from its line"
            for s, feature, n, mean, n_dark, away in rows if too_large((n_dark, away))]


def section(rows):
    """Report lines: every seedless outline inside a filled mare, the
    feature, its mean albedo inside and the dark points it leaves white."""
    holes = [r for r in rows if too_large(r[4:])]
    lines = ["## Seedless outlines inside the filled maria", "",
             f"Each stays white inside. Dark grid points inside (albedo below {maria.THRESHOLD:g}), "
             "off its line, are a white",
             f"hole in the grey mare; up to {HOLE_AREA} are let pass, and up to {HOLE_ALLOWANCE} "
             f"away from the line. {len(rows)} outlines, {len(holes)} over that.", "",
             "| start | feature | points inside | mean albedo inside | dark points inside "
             "| dark points away from the line |",
             "|---|---|---|---|---|---|"]
    for s, feature, n, mean, n_dark, away in rows:
        shown = "none inside" if mean is None else f"{mean:.0f}"
        lines.append(f"| {s} | {feature} | {n} | {shown} | {n_dark} | {away} |")
    return lines + [""]
