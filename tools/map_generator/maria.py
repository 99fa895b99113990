"""The mare borders: the dark areas of the albedo map on the grid, cut to the
extents of the map's first twelve outlines."""
import math

import numpy as np
from scipy import ndimage

import grid
import lunar_sources

THRESHOLD = 84.0      # albedo (0..255) at the histogram valley between maria and highlands
OUTER = 123.249       # no border beyond this many grid units from the centre
SPECK = 8             # dark specks and bright holes below this many cells are dropped
EIGHT = np.ones((3, 3), bool)


def dark_mask(albedo):
    m = np.nan_to_num(albedo, nan=999.0) < THRESHOLD
    lab, n = ndimage.label(m, structure=EIGHT)
    sizes = ndimage.sum(m, lab, range(n + 1))
    m = np.isin(lab, [i for i in range(1, n + 1) if sizes[i] >= SPECK])
    bright = ~m & grid.INSIDE
    lab, n = ndimage.label(bright)
    sizes = ndimage.sum(bright, lab, range(n + 1))
    m |= np.isin(lab, [i for i in range(1, n + 1) if sizes[i] < SPECK])
    return m & grid.INSIDE & (grid.XS ** 2 + grid.YS ** 2 <= OUTER ** 2)


def box_mask(ext):
    lo1, lo2, la1, la2 = ext
    r2 = np.vectorize(lambda v: grid.round2(float(v)) if not math.isnan(v) else np.nan)
    lon = r2(grid.LON)
    lat = r2(grid.LAT)
    with np.errstate(invalid="ignore"):
        return grid.INSIDE & (lon >= lo1) & (lon <= lo2) & (lat >= la1) & (lat <= la2)


BOX_CONTACT = 2      # cells of a small mare area's dark core allowed on the sides of its box


def dark_core(albedo, box, seeds, contact=BOX_CONTACT):
    """The darkest ground about the seeds that keeps off the sides of the
    box: the piece about them below the highest threshold at which at most
    contact of its cells lie on the box's sides."""
    sides = box & ~ndimage.binary_erosion(box)
    for t in range(int(THRESHOLD), 38, -2):
        m = (np.nan_to_num(albedo, nan=999.0) < t) & box
        core = np.zeros_like(m)
        for p in seeds:
            core |= component_at(m, p)
        if core.any() and (core & sides).sum() <= contact:
            return core
    return points_mask_about(seeds) & box


def points_mask_about(points):
    return grid.points_to_mask({q for p in points for q in disc(p, 1)})


def own_basin(albedo, box, core):
    """The part of the box that the dark core holds against the ground
    outside the box: both flooded at once by rising albedo, so the two meet
    along the brightest ridge between them (a watershed) and, on even dark
    ground, halfway. The dark ground of a small mare area so parts from the
    connected maria where the ground is brightest, not along the straight
    sides of its box."""
    level = np.round(np.clip(np.nan_to_num(albedo, nan=255.0), 0, 255) * 100).astype(np.uint16)
    markers = np.where(box, 0, 2).astype(np.int16)
    markers[core] = 1
    basins = ndimage.watershed_ift(level, markers, structure=EIGHT)
    return (basins == 1) & box


def component_at(mask, p, structure=EIGHT):
    lab, n = ndimage.label(mask, structure=structure)
    v = lab[p[1] + grid.R, p[0] + grid.R]
    return lab == v if v else np.zeros_like(mask)


def largest(mask, structure=EIGHT):
    lab, n = ndimage.label(mask, structure=structure)
    if n == 0:
        return mask
    sizes = ndimage.sum(mask, lab, range(n + 1))
    return lab == int(np.argmax(sizes[1:]) + 1)


def set_pt(mask, p, v=True):
    mask[p[1] + grid.R, p[0] + grid.R] = v


def get_pt(mask, p):
    return bool(mask[p[1] + grid.R, p[0] + grid.R])


def line_points(a, b):
    n = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
    return [(round(a[0] + (b[0] - a[0]) * i / n), round(a[1] + (b[1] - a[1]) * i / n))
            for i in range(n + 1)] if n else [a]


def darkest_path(albedo, allowed, sources, targets):
    """The 8-connected path of grid points within allowed from any of the
    sources to any of the targets over the darkest ground (least sum of
    albedo, a unit per step besides); None where none joins them."""
    import heapq
    cost = {p: 0.0 for p in sources}
    back = {}
    heap = [(0.0, p) for p in sorted(sources)]
    heapq.heapify(heap)
    targets = set(targets)
    while heap:
        c, p = heapq.heappop(heap)
        if c > cost.get(p, float("inf")):
            continue
        if p in targets:
            path = [p]
            while path[-1] in back:
                path.append(back[path[-1]])
            return path[::-1]
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                q = (p[0] + dx, p[1] + dy)
                if (dx or dy) and q in allowed:
                    v = albedo[q[1] + grid.R, q[0] + grid.R]
                    nc = c + 1.0 + (255.0 if np.isnan(v) else float(v))
                    if nc < cost.get(q, float("inf")):
                        cost[q] = nc
                        back[q] = p
                        heapq.heappush(heap, (nc, q))
    return None


def brightest_path(albedo, allowed, sources, targets):
    """The 4-connected path of grid points within allowed from any of the
    sources to any of the targets over the brightest ground (least sum of
    255 less the albedo, a unit per step besides); None where none joins
    them. Taken out of a mask, it is a channel its 8-connected border goes
    into and out of again."""
    import heapq
    level = np.nan_to_num(albedo, nan=255.0)
    cost = {p: 0.0 for p in sources}
    back = {}
    heap = [(0.0, p) for p in sorted(sources)]
    heapq.heapify(heap)
    targets = set(targets)
    while heap:
        c, p = heapq.heappop(heap)
        if c > cost.get(p, float("inf")):
            continue
        if p in targets:
            path = [p]
            while path[-1] in back:
                path.append(back[path[-1]])
            return path[::-1]
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            q = (p[0] + dx, p[1] + dy)
            if q in allowed:
                nc = c + 1.0 + max(0.0, 255.0 - float(level[q[1] + grid.R, q[0] + grid.R]))
                if nc < cost.get(q, float("inf")):
                    cost[q] = nc
                    back[q] = p
                    heapq.heappush(heap, (nc, q))
    return None


def join_lobes(mask, seeds, free, rounds=8):
    """Widens each neck of the mask that parts the inside of a lobe from the
    inside about the seeds: the grey fill spreads from a seed through the
    inside of the traced border only, so a lobe beyond a neck one or two
    cells wide stays white. The cells of the straight line between the
    nearest inside cells of the two, and those about it within free, join
    the mask."""
    for _ in range(rounds):
        inside = ndimage.binary_erosion(mask, structure=EIGHT)
        lab, n = ndimage.label(inside)
        held = {int(lab[p[1] + grid.R, p[0] + grid.R]) for p in seeds} - {0}
        lobes = [i for i in range(1, n + 1) if i not in held]
        if not held or not lobes:
            return
        main = sorted(grid.mask_to_points(np.isin(lab, sorted(held))))
        lobe = sorted(grid.mask_to_points(lab == lobes[0]))
        a, b = min(((p, q) for p in lobe for q in main),
                   key=lambda pq: (max(abs(pq[0][0] - pq[1][0]), abs(pq[0][1] - pq[1][1])), pq))
        for r in line_points(a, b):
            for q in disc(r, 1):
                if get_pt(free, q) or q == r:
                    set_pt(mask, q)


def reach_extents(mask, ext, box, avoid=None, albedo=None):
    """Adds to the mask, inside its box, a point on each bound of the extent
    (and a path to it) where the mask does not reach that bound yet. Returns
    the extreme points, one for each of lon_min, lon_max, lat_min, lat_max.
    With the albedo, the path runs over the darkest ground of the box and is
    widened over the dark ground beside it, so the border follows it as a
    bay of the mare rather than as a spike; without, it is straight."""
    lo1, lo2, la1, la2 = ext
    extremes = []
    pts = grid.mask_to_points(mask)
    boxpts = grid.mask_to_points(box)
    free = boxpts - (grid.mask_to_points(avoid) if avoid is not None else set())
    for key, target in ((0, lo1), (0, lo2), (1, la1), (1, la2)):
        val = lambda p: grid.round2(grid.lonlat(p)[key])
        hits = [p for p in pts if val(p) == target]
        if not hits:
            cands = [p for p in boxpts if val(p) == target]
            path = None
            if albedo is not None:
                path = darkest_path(albedo, free | pts, pts, [c for c in cands if c in free])
                if path is not None:
                    c = path[-1]
                    wide = {(r[0] + dx, r[1] + dy) for r in path for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
                    dark = {q for q in wide & free if albedo[q[1] + grid.R, q[0] + grid.R] < THRESHOLD
                            and val(q) != target}
                    for r in set(path) | dark:
                        set_pt(mask, r)
                        pts.add(r)
            if path is None:
                ranked = sorted(((min(math.hypot(c[0] - q[0], c[1] - q[1]) for q in pts), c) for c in cands))
                for _, c in ranked:
                    q = min(pts, key=lambda q: (math.hypot(c[0] - q[0], c[1] - q[1]), q))
                    line = line_points(q, c)
                    if all(get_pt(box, r) and (avoid is None or not get_pt(avoid, r)) for r in line):
                        for r in line:
                            set_pt(mask, r)
                            pts.add(r)
                        path = line
                        break
            if path is None:
                raise RuntimeError(f"no grid point reaches {target}")
            hits = [path[-1]]
        # the outermost hit, so the bound is a corner of the traced border
        extremes.append(sorted(hits)[0])
    return extremes


def attach(mask, p):
    """Puts p in the mask, joined to its nearest point by a straight path."""
    if get_pt(mask, p):
        return
    pts = grid.mask_to_points(mask)
    q = min(pts, key=lambda q: (math.hypot(p[0] - q[0], p[1] - q[1]), q))
    for r in line_points(q, p):
        set_pt(mask, r)


def beyond_extreme(p, key, sign):
    """The grid points as far as p, or farther, in longitude (key 0) or
    latitude (key 1) toward sign."""
    v = grid.lonlat(p)[key]
    with np.errstate(invalid="ignore"):
        return sign * (grid.LON if key == 0 else grid.LAT) >= sign * v - 1e-12


def force_extreme(mask, p, key, sign):
    """Makes p the one point of the mask farthest in longitude (key 0) or
    latitude (key 1), toward sign."""
    mask &= ~beyond_extreme(p, key, sign)
    attach(mask, p)
    keep = component_at(mask, p)
    mask &= keep


def disc(p, radius):
    """The grid points about p within radius (and a little more)."""
    return [(p[0] + dx, p[1] + dy) for dx in range(-radius, radius + 1)
            for dy in range(-radius, radius + 1) if dx * dx + dy * dy <= radius * radius + 1]


def settle_seeds(mask, own, others, radius=2, inside=None):
    """Keeps every seed well inside or well outside the mask: the seeds of the
    mask's own outline with their surroundings inside it, any other seed with
    its surroundings wholly on the side where most of them lie."""
    for p in own:
        for q in disc(p, radius):
            set_pt(mask, q)
    for p in others:
        d = disc(p, radius)
        side = inside if inside is not None else sum(get_pt(mask, q) for q in d) * 2 > len(d)
        for q in d:
            set_pt(mask, q, side)


def settled(mask):
    return largest(ndimage.binary_fill_holes(mask))


def keep_room(mask, seeds, radius, bounds):
    """Gives each seed a disc of room on one side of the mask's border, so the
    small outline about it need not cross that border: the side where most of
    the disc lies, or outside where the disc passes the bounds of the mask.
    A disc that would cut the mask or close off a bay of it (change it beyond
    the disc itself) is left alone. Returns (seed, inside, cells changed) for
    each disc that changed the mask."""
    changed = []
    for p in seeds:
        d = disc(p, radius)
        inside = sum(get_pt(mask, q) for q in d) * 2 > len(d) and all(get_pt(bounds, q) for q in d)
        trial = mask.copy()
        for q in d:
            set_pt(trial, q, inside)
        beyond = settled(trial) != settled(mask)
        for q in d:
            beyond[q[1] + grid.R, q[0] + grid.R] = False
        n = int((trial != mask).sum())
        if n and not beyond.any():
            mask[:] = trial
            changed.append((p, inside, n))
    return changed


def clear_points(mask, forbidden, trace):
    """Drops forbidden grid points from the mask's border: a forbidden point on
    the traced border leaves the mask (or, outside it, its border neighbours do)."""
    for _ in range(20):
        chain = trace(mask)
        bad = [p for p in chain if p in forbidden]
        if not bad:
            return chain
        for p in bad:
            set_pt(mask, p, False)
        keep = largest(mask)
        mask &= keep
    raise RuntimeError("forbidden points stay on the border")


LONGEST_RUN = 10      # grid units a traced mare border may keep to one row or column


def straight_runs(chain, longest=LONGEST_RUN):
    """The stretches of a cyclic chain that keep to one grid row or column
    for more than `longest` units, as lists of their chain points."""
    n = len(chain)
    out = []
    for axis in (0, 1):
        fixed = 1 - axis
        for i in range(n):
            if chain[i - 1][fixed] == chain[i][fixed]:
                continue  # not where a run begins
            j = i
            while j + 1 < i + n and chain[(j + 1) % n][fixed] == chain[i][fixed]:
                j += 1
            run = [chain[k % n] for k in range(i, j + 1)]
            if abs(run[-1][axis] - run[0][axis]) > longest:
                out.append(run)
    return out


def break_straight_runs(mask, albedo, keep, trace, free=None, rounds=12):
    """Notches the border of the mask where it keeps to one grid row or
    column for long: in the middle third of each such stretch the brightest
    border cell (not in keep) leaves the mask; where all of them must stay,
    the darkest cell beside the stretch (in free) joins it. A long straight
    edge is the cut of a rectangle or of another area's margin; the notch
    moves the border to where the ground is brighter, the bump to where it
    is darker."""
    level = lambda q: float(np.nan_to_num(albedo[q[1] + grid.R, q[0] + grid.R], nan=255.0))
    for _ in range(rounds):
        runs = straight_runs(trace(mask))
        if not runs:
            return
        changed = False
        for run in runs:
            third = len(run) // 3
            middle = run[third:len(run) - third]
            inner = [p for p in middle if not get_pt(keep, p)]
            if inner:
                p = max(inner, key=lambda q: (level(q), q))
                set_pt(mask, p, False)
                changed = True
                continue
            beside = {(p[0] + dx, p[1] + dy) for p in middle for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))}
            beside = [q for q in beside if not get_pt(mask, q) and free is not None and get_pt(free, q)]
            if beside:
                set_pt(mask, min(beside, key=lambda q: (level(q), q)))
                changed = True
        mask &= largest(mask)
        if not changed:
            return
