"""The white holes a seedless outline leaves in a filled mare: the renderer
fills a mare grey from its seeds and the fill stops at every outline inside
it, so an outline that holds no seed stays white inside. Inside a mare it
must therefore outline ground that is bright there (a bright crater, a ray
crater, a ridge, a highland island), never a dark patch.

On the grid: the grid points strictly inside such an outline, off its line,
whose albedo is below the mare threshold, are the hole. At most HOLE_AREA of
them are let pass (a grid unit is two pixels of a 600 x 600 picture, so that
is a white area of about 40 pixels), and at most HOLE_ALLOWANCE that are not
next to its line either.

As the picture shows it: the outline drawn on the 600 x 600 picture at zero
libration (a grid unit two pixels), the white pixels inside it, off its
line, whose texel of the albedo map (the nearest) is below the threshold and
that lie in the filled area. At most HOLE_PIXELS of them are let pass: well
below the 60 pixels a user sees as a hole, as a libration of 7 degrees draws
the outline up to a fifth larger."""

import numpy as np
from PIL import Image, ImageDraw
from scipy import ndimage

import grid
import lunar_sources
import maria

HOLE_ALLOWANCE = 3    # dark grid points a seedless outline may enclose away from its line
HOLE_AREA = 10        # dark grid points it may enclose in all, off its line
HOLE_PIXELS = 48      # white pixels of dark ground it may leave at 600 x 600, zero libration
PIXELS_PER_UNIT = 2   # the 600 x 600 picture: a disc of 250 pixels
FILLED_MARIA = (1, 103)
ISLANDS = (2857, 3749)
FIRST_SMALL = 3913    # the first outline after the mare borders and islands
LIMB_PINCH = 110      # grid units from the centre beyond which no seedless outline touches a border
LIMB_PINCH_LINES = 100  # grid units beyond which it touches no other record's line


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


def filled_area(builder):
    """Grid points the seeds fill: inside Mare Crisium or the border of the
    connected maria but outside its islands, or inside any other outline that
    holds a seed (the small mare areas, the seeded craters, Plato)."""
    inside = np.zeros(grid.XS.shape, bool)
    for o in FILLED_MARIA:
        inside |= interior_mask(builder.records[o].points)
    for o in ISLANDS:
        inside &= ~interior_mask(builder.records[o].points)
    for o in sorted(builder.seed_outlines):
        rec = builder.records[o]
        if o not in FILLED_MARIA and rec.points is not None and len(rec.points) >= 3:
            inside |= interior_mask(rec.points)
    return inside


def dark_mask(albedo):
    return np.nan_to_num(albedo, nan=255.0) < maria.THRESHOLD


_DARK_PIXELS = []


def dark_pixels():
    """The 600 x 600 picture at zero libration, south up: the pixels whose
    nearest texel of the albedo map is below the mare threshold (the outside
    check's dark mask), indexed [y, x] with the disc's centre at 300."""
    if not _DARK_PIXELS:
        img = lunar_sources.load_albedo()
        n = 2 * grid.R * PIXELS_PER_UNIT + 1
        ys, xs = np.mgrid[0:n, 0:n]
        half = grid.R * PIXELS_PER_UNIT
        bx, by = (xs - half) / half, (ys - half) / half
        r2 = bx * bx + by * by
        bz = np.sqrt(np.clip(1 - r2, 0, None))
        lon = np.degrees(np.arctan2(bx, bz))
        lat = np.degrees(np.arcsin(np.clip(by, -1, 1)))
        h, w = img.shape
        col = np.floor((-lon + 180.0) / 360.0 * w).astype(int) % w
        row = np.clip(np.floor((90.0 - lat) / 180.0 * h).astype(int), 0, h - 1)
        _DARK_PIXELS.append((img[row, col] < maria.THRESHOLD) & (r2 <= 1))
    return _DARK_PIXELS[0]


def white_dark_pixels(points, filled):
    """The pixels of dark ground (dark_pixels) a seedless outline with these
    points leaves white in the filled area: inside its line, off it, on the
    600 x 600 picture at zero libration."""
    k, half = PIXELS_PER_UNIT, grid.R * PIXELS_PER_UNIT
    xs = [half + k * p[0] for p in points]
    ys = [half + k * p[1] for p in points]
    x0, y0 = min(xs), min(ys)
    w, h = max(xs) - x0 + 1, max(ys) - y0 + 1
    img = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(img)
    corners = [(x - x0, y - y0) for x, y in zip(xs, ys)]
    draw.polygon(corners, fill=1)
    draw.line(corners + [corners[0]], fill=0, width=1)
    inside = np.asarray(img, dtype=bool)
    if not inside.any():
        return 0
    py, px = np.nonzero(inside)
    gx = np.floor((px + x0 - half) / k + 0.5).astype(int)
    gy = np.floor((py + y0 - half) / k + 0.5).astype(int)
    held = filled[gy + grid.R, gx + grid.R] & dark_pixels()[py + y0, px + x0]
    return int(held.sum())


def dark_white(points, lattice, filled, dark):
    """(all, away from the line, pixels): the dark grid points of the filled
    area a seedless outline with these points and line leaves white, off its
    line, those of them not next to it either, and the white pixels of dark
    ground it leaves in the picture."""
    inside = interior_mask(points) & filled & dark & ~grid.points_to_mask(lattice)
    if not (interior_mask(points) & filled).any():
        return 0, 0, 0
    return (int(inside.sum()), int((inside & ~near_line_mask(lattice)).sum()),
            white_dark_pixels(points, filled))


def too_large(white):
    return white[0] > HOLE_AREA or white[1] > HOLE_ALLOWANCE or white[2] > HOLE_PIXELS


def hole_of(builder, rec, filled, dark):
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
        return 0, None, 0, 0, 0
    mean = float(np.nanmean(builder.albedo[held]))
    return (int(held.sum()), mean) + dark_white(rec.points, lattice, filled, dark)


def survey(builder):
    """For each seedless closed outline inside a filled mare, in stream
    order: (start, feature, points inside, mean albedo inside, dark points
    inside, dark points away from its line, white pixels of dark ground)."""
    filled = filled_area(builder)
    dark = dark_mask(builder.albedo)
    out = []
    holding = set(builder.seed_outlines)
    for s in builder.order:
        rec = builder.records[s]
        if s < FIRST_SMALL or s in holding or rec.points is None:
            continue
        found = hole_of(builder, rec, filled, dark)
        if found is not None:
            out.append((s, rec.source) + found)
    return out


def unmet(rows):
    return [f"outline {s} ({feature}) leaves {n_dark} dark grid points white in a filled mare, "
            f"{away} of them away from its line, {px} pixels at 600 x 600"
            for s, feature, n, mean, n_dark, away, px in rows if too_large((n_dark, away, px))]


def section(rows):
    """Report lines: every seedless outline inside a filled mare, the
    feature, its mean albedo inside and the dark points it leaves white."""
    holes = [r for r in rows if too_large(r[4:])]
    lines = ["## Seedless outlines inside the filled maria", "",
             f"Each stays white inside. Dark grid points inside (albedo below {maria.THRESHOLD:g}), "
             "off its line, are a white",
             f"hole in the grey mare; up to {HOLE_AREA} are let pass, and up to {HOLE_ALLOWANCE} "
             "away from the line. In the picture",
             "(600 x 600, zero libration) the white pixels inside it whose nearest texel is dark: up to "
             f"{HOLE_PIXELS}.",
             f"{len(rows)} outlines, {len(holes)} over that.", "",
             "| start | feature | points inside | mean albedo inside | dark points inside "
             "| dark points away from the line | dark pixels white |",
             "|---|---|---|---|---|---|---|"]
    for s, feature, n, mean, n_dark, away, px in rows:
        shown = "none inside" if mean is None else f"{mean:.0f}"
        lines.append(f"| {s} | {feature} | {n} | {shown} | {n_dark} | {away} | {px} |")
    return lines + [""]
