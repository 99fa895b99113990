"""The single dots (positions 22841 to 24492): small craters of the IAU
nomenclature, too small for an outline, each a plain dot on a grid point in
the gaps between the outlines.

The layout fixes the run: the telling dots, the four groups (strips and a
patch in the rooms the closed outlines keep for them), the pair of
neighbours, the twelve stretches with their spans, and the tallies of the
whole run (distances to the nearest outline point, the limb band, the
hemispheres, the depth at any libration). The groups are chosen among the
room's points, darkest first on the albedo map; the other dots are chosen
at once by an integer program: one dot per crater at most, each on one of
the grid points nearest the crater, so that every stretch and tally comes
out as the layout says with the craters moved as little as possible."""
import math
import sys
from collections import Counter
from functools import lru_cache

import numpy as np
from scipy import ndimage
from scipy.optimize import Bounds, LinearConstraint, milp
from scipy.sparse import coo_matrix

import grid
import lunar_sources
from run_record import RunRecord, degree_text

KIND = 88
# Craters taken as dots: satellite and named craters of these diameters (km).
CRATER_CODES = ("AA", "SF")
MIN_DIAMETER_KM, MAX_DIAMETER_KM = 3.0, 30.0
# A crater's dot lies this many grid units from it at most (larger
# coordinate difference from its projected centre, rounded).
REACH = 1
# A point that reaches a printed bound of its stretch (few points do) may
# stand this far from its crater.
BOUND_REACH = 7
# Until the limb-zone polylines are placed, the ring beyond this distance
# (grid units) is left to them, but for the dots of the limb band beyond
# LIMB_BAND and the points a printed span needs.
RING = 112.0
LIMB_BAND = 116.5
# Radii (pixels) of the pictures the fills are checked on: one pixel a grid
# unit, and the default drawable.
CHECK_RADII = (125, 114)
GRID_RADIUS = grid.R
# The cost of missing one count or bound of the layout, against a crater
# moved by one grid unit.
MISSED_FACT_COST = 1000.0

# How each stretch runs, by its first position (the stretch's description):
# the sort key of its dots, or None where they lie scattered.
SWEEPS = {
    23013: "lon",      # north of the centre
    23085: "north",    # negative longitude north of the equator, north to south
    23245: "north",    # the same side south of the equator, from the equator
    23377: "lon",      # the high north, negative to positive longitude
    23465: "lon",      # the central region
    23761: "north",    # positive longitude, north to south
    23841: "lon",      # the whole south, negative to positive longitude
    24441: "limb",     # near the limb on every side, round the limb
}


# --- small helpers ------------------------------------------------------------
def lonlat_of(p):
    """Map longitude and latitude (degrees) of a dot: a grid point, or a
    ('deg', lon, lat) pair of whole degrees."""
    if p[0] == "deg":
        return float(p[1]), float(p[2])
    return grid.lonlat(p)


def centre_distance(p):
    """Distance from the disc centre, grid units."""
    if p[0] == "deg":
        lon, lat = math.radians(p[1]), math.radians(p[2])
        return GRID_RADIUS * math.hypot(math.cos(lat) * math.sin(lon), math.sin(lat))
    return math.hypot(p[0], p[1])


def min_depth(lon, lat, lib_lon, lib_lat, step=0.25):
    """Smallest point_depth of (lon, lat) while the point facing the viewer
    lies within lib_lon degrees of longitude and lib_lat of latitude of the
    centre: sampled along the box's edges, where the smallest lies."""
    la, lo = math.radians(lat), math.radians(lon)
    best = 2.0
    n_lon, n_lat = int(round(2 * lib_lon / step)), int(round(2 * lib_lat / step))
    edge = [(-lib_lon + i * step, s * lib_lat) for i in range(n_lon + 1) for s in (-1, 1)]
    edge += [(s * lib_lon, -lib_lat + j * step) for j in range(n_lat + 1) for s in (-1, 1)]
    for p, q in edge:
        p, q = math.radians(p), math.radians(q)
        best = min(best, math.cos(la) * math.cos(q) * math.cos(lo + p) + math.sin(la) * math.sin(q))
    return best


@lru_cache(maxsize=None)
def depth_map(lib_lon, lib_lat, step=0.25):
    """min_depth of every grid point, indexed [y + R, x + R]."""
    n_lon, n_lat = int(round(2 * lib_lon / step)), int(round(2 * lib_lat / step))
    edge = [(-lib_lon + i * step, s * lib_lat) for i in range(n_lon + 1) for s in (-1, 1)]
    edge += [(s * lib_lon, -lib_lat + j * step) for j in range(n_lat + 1) for s in (-1, 1)]
    la, lo = np.radians(grid.LAT), np.radians(grid.LON)
    best = np.full(la.shape, 2.0)
    for p, q in edge:
        p, q = math.radians(p), math.radians(q)
        best = np.minimum(best, np.cos(la) * math.cos(q) * np.cos(lo + p) + np.sin(la) * math.sin(q))
    return best


@lru_cache(maxsize=None)
def written(text):
    """A bound as written: its value and its number of decimals."""
    return float(text), len(text.split(".")[1]) if "." in text else 0


def attains(value, text):
    """value rounds to the written text."""
    v, d = written(text)
    return round(value, d) == v


def within(value, lo_text, hi_text):
    """value rounds into the written range."""
    lo, dl = written(lo_text)
    hi, dh = written(hi_text)
    return lo <= round(value, dl) and round(value, dh) <= hi


@lru_cache(maxsize=None)
def span_values(p):
    """Map longitude, latitude (degrees) and distance from the centre (grid units)."""
    lon, lat = lonlat_of(p)
    return lon, lat, centre_distance(p)


@lru_cache(maxsize=None)
def in_span(p, span):
    lon, lat, d = span_values(p)
    t = span
    return within(lon, t[0], t[1]) and within(lat, t[2], t[3]) and within(d, t[4], t[5])


def may_cut(pic, p):
    """A dot at p might part the white pixels around its own: the white side
    neighbours of its pixel do not meet within the 3 x 3 block around it.
    Cautious: a block that parts them locally may still be joined further off."""
    qx, qy = pixel(p, pic.r)
    o = pic.off
    if not pic.base_seeded[qy + o, qx + o]:
        return False
    white = {(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)
             if (dx or dy) and pic.white[qy + dy + o, qx + dx + o]}
    sides = [s for s in ((1, 0), (-1, 0), (0, 1), (0, -1)) if s in white]
    if len(sides) < 2:
        return False
    reach, todo = {sides[0]}, [sides[0]]
    while todo:
        x, y = todo.pop()
        for s in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if s in white and s not in reach:
                reach.add(s)
                todo.append(s)
    return not all(s in reach for s in sides)


def neighbours8(p):
    x, y = p
    return [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy]


def limb_angle(p):
    """Position angle of the dot round the limb, degrees from grid +y."""
    lon, lat = lonlat_of(p)
    x, y = grid.to_grid(lon, lat)
    return math.degrees(math.atan2(x, y)) % 360


def sweep_key(kind, p):
    lon, lat = lonlat_of(p)
    if kind == "lon":
        return lon
    if kind == "north":
        return -lat
    return limb_angle(p)


# --- the map around the run ---------------------------------------------------------
class Surroundings:
    """The points the dots keep to or from: closed outlines, limb-zone
    polylines and limb dots, seeds; and each grid point's distance to the
    nearest outline or polyline point."""

    def __init__(self, builder, limb_records):
        layout = builder.layout
        self.outline_pts = {p for s in builder.order for p in builder.records[s].points}
        self.polyline_pts = {p for r in limb_records if r.kind == 11 and r.points for p in r.points}
        self.limb_dots = self._limb_dots(layout, limb_records)
        self.seeds = {(x, y) for pos, x, y, o in layout.seeds}
        self.ring_free = bool(self.polyline_pts)
        ref = self.outline_pts | self.polyline_pts
        mask = np.ones((2 * GRID_RADIUS + 1, 2 * GRID_RADIUS + 1), bool)
        for x, y in ref:
            mask[y + GRID_RADIUS, x + GRID_RADIUS] = False
        self.dist = ndimage.distance_transform_cdt(mask, metric="chessboard")

    @staticmethod
    def _limb_dots(layout, limb_records):
        dots = {tuple(r.points[0]) for r in limb_records if r.kind == 55 and r.points}
        if dots:
            return dots
        # Until the limb dots are built: their grid points as the layout lists
        # them, each with its distance of 1 to 7 to the closed outlines.
        return {(x, y) for x, y, lo, hi in layout.near_outline if (lo, hi) == (1, 7)}

    def distance(self, p):
        return int(self.dist[p[1] + GRID_RADIUS, p[0] + GRID_RADIUS])

    def taken(self, p):
        """A point no dot may stand on: a seed, a limb dot or a polyline point."""
        return p in self.seeds or p in self.limb_dots or p in self.polyline_pts


# --- pictures for the fill check ------------------------------------------------------
def line_pixels(a, b, out):
    """The pixels the picture surface's Line sets from a to b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    adx, ady = abs(dx), abs(dy)
    if adx == 0 and ady == 0:
        out.add(a)
        return
    if adx >= ady:
        s, e = (a, b) if a[0] <= b[0] else (b, a)
        sg = 1 if e[1] >= s[1] else -1
        for t in range(adx + 1):
            out.add((s[0] + t, s[1] + sg * ((2 * t * ady + adx) // (2 * adx))))
    else:
        s, e = (a, b) if a[1] <= b[1] else (b, a)
        sg = 1 if e[0] >= s[0] else -1
        for t in range(ady + 1):
            out.add((s[0] + sg * ((2 * t * adx + ady) // (2 * ady)), s[1] + t))


def pixel(p, r):
    """Pixel offset of grid point p on a disc of radius r at zero libration."""
    return ((2 * r * p[0] + GRID_RADIUS) // (2 * GRID_RADIUS),
            (2 * r * p[1] + GRID_RADIUS) // (2 * GRID_RADIUS))


def deg_pixel(lon, lat, r):
    lo, la = math.radians(lon), math.radians(lat)
    return (math.floor(r * math.cos(la) * math.sin(lo) + 0.5), math.floor(r * math.sin(la) + 0.5))


class FillPicture:
    """The grey lines of the outlines, limb polylines and limb dots on a disc
    of radius r at zero libration, and the white regions the seeds fill."""

    def __init__(self, builder, limb_records, r):
        self.r = r
        n = 2 * r + 3
        self.off = r + 1
        yy, xx = np.mgrid[-self.off:n - self.off, -self.off:n - self.off]
        disc = xx * xx + yy * yy < r * r
        grey = np.zeros((n, n), bool)
        for i in range(r + 1):
            j = int(round(math.sqrt(r * r - i * i)))
            for sx in (-1, 1):
                for sy in (-1, 1):
                    for px, py in ((sx * j, sy * i), (sx * i, sy * j)):
                        grey[py + self.off, px + self.off] = True
        lines = set()
        for s in builder.order:
            pts = [pixel(p, r) for p in builder.records[s].points]
            for i in range(len(pts)):
                line_pixels(pts[i], pts[(i + 1) % len(pts)], lines)
        for rec in limb_records:
            if not rec.points:
                continue
            pts = [pixel(p, r) for p in rec.points]
            if rec.kind == 11:
                for a, b in zip(pts, pts[1:]):
                    line_pixels(a, b, lines)
            lines.update(pts)
        for x, y in lines:
            grey[y + self.off, x + self.off] = True
        self.white = disc & ~grey
        self.seeds = [pixel((x, y), r) for pos, x, y, o in builder.layout.seeds]
        self.base_seeded = self._seeded(self.white)

    def settle(self, dots):
        """Draws the dots for good: later checks count only what others strand."""
        for x, y in self.dot_pixels(dots):
            self.white[y + self.off, x + self.off] = False
        self.base_seeded = self._seeded(self.white)

    def _seeded(self, white):
        labels, _ = ndimage.label(white)
        ids = {labels[y + self.off, x + self.off] for x, y in self.seeds} - {0}
        return np.isin(labels, list(ids)) & white

    def dot_pixels(self, dots):
        out = set()
        for p in dots:
            out.add(deg_pixel(p[1], p[2], self.r) if p[0] == "deg" else pixel(p, self.r))
        return out

    def stranded(self, dots):
        """Pixels a seed reaches without the dots and none reaches with them
        (the dots' own pixels aside), and the seeds the dots cover."""
        px = self.dot_pixels(dots)
        white = self.white.copy()
        for x, y in px:
            white[y + self.off, x + self.off] = False
        lost = self.base_seeded & ~self._seeded(white) & white
        ys, xs = np.nonzero(lost)
        covered = [s for s in self.seeds if s in px]
        return [(int(x) - self.off, int(y) - self.off) for x, y in zip(xs, ys)], covered


def is_built(layout):
    """The layout has the run, and no longer as pending."""
    runs = [f for f, l, k in layout.dot_runs if k == KIND]
    return bool(runs) and not any(f <= runs[0] <= l for f, l in layout.pending)


# --- the run's facts -----------------------------------------------------------------------
class RunFacts:
    """The layout's facts of the single-dot run."""

    def __init__(self, layout):
        runs = [(f, l) for f, l, k in layout.dot_runs if k == KIND]
        assert len(runs) == 1, runs
        self.first, self.last = runs[0]
        self.n = (self.last - self.first + 1) // 4
        inside = lambda f, l: self.first <= f and l <= self.last
        self.stretches = sorted((f, l, n) for f, l, n, p in layout.stretches if inside(f, l))
        self.spans = [(f, l, t) for f, l, t in layout.spans if inside(f, l)]
        self.boxes = [t for t in layout.grid_boxes if inside(t[0], t[1])]
        self.groups = [g for g in layout.dot_groups if inside(g[0], g[1])]
        self.pairs = [p for p in layout.dot_pairs if inside(p[0], p[1])]
        self.fixed = {}  # record start -> grid point or ('deg', lon, lat)
        for k in range(self.n):
            s = self.start(k)
            if s + 2 in layout.grids:
                self.fixed[s] = layout.grids[s + 2]
            elif s + 2 in layout.values and s + 3 in layout.values:
                self.fixed[s] = ("deg", int(layout.values[s + 2]), int(layout.values[s + 3]))
        self.distances = {d: n for f, l, bins in layout.dot_distances if inside(f, l)
                          for (lo, hi), n in bins for d in range(lo, hi + 1)}
        self.beyond = [(d, n) for f, l, d, n in layout.beyond if inside(f, l)]
        self.hemispheres = [t[2:] for t in layout.hemispheres if inside(t[0], t[1])]
        self.depth = [t[2:] for t in layout.min_depth if inside(t[0], t[1])]
        self.apart = [t[2] for t in layout.dots_apart if inside(t[0], t[1])]
        self.isolated = [t[2] for t in layout.isolated if inside(t[0], t[1])]
        self.zero_lons = {s for s in range(self.first, self.last + 1)
                          if layout.values.get(s) == "0" and (s - self.first) % 4 == 2}

    def start(self, k):
        return self.first + 4 * k

    def stretch_of(self, start):
        for f, l, n in self.stretches:
            if f <= start <= l:
                return f
        return None


# --- the groups --------------------------------------------------------------------------
def strip_chains(room, n, must_first=None):
    """Every chain of n room points in which each raises x, y or both by one."""
    room = set(room)
    out = []

    def grow(chain):
        if len(chain) == n:
            out.append(list(chain))
            return
        x, y = chain[-1]
        for q in ((x + 1, y), (x, y + 1), (x + 1, y + 1)):
            if q in room:
                chain.append(q)
                grow(chain)
                chain.pop()

    for p in sorted(room):
        if must_first is None or p == must_first:
            grow([p])
    return out


def patch_sets(room, n, albedo, keep=1000):
    """Solid patches of n room points: one unbroken run of y in each column,
    each column sharing a y with the one before, x from the room's first
    column to its last. Of the patches that end alike (same last run, same
    size) only the darkest few are followed."""
    cols = sorted({x for x, y in room})
    runs = {}
    for x in cols:
        ys = sorted(y for px, y in room if px == x)
        runs[x] = [(a, b) for i, a in enumerate(ys) for b in ys[i:]
                   if all((x, y) in room for y in range(a, b + 1))]
    states = [(0.0, ())]
    for x in cols:
        ends = {}
        for dark, runs_so_far in states:
            size = sum(b - a + 1 for a, b in runs_so_far)
            for a, b in runs[x]:
                if runs_so_far:
                    pa, pb = runs_so_far[-1]
                    if b < pa or a > pb:
                        continue
                if size + b - a + 1 <= n:
                    d = dark + sum(albedo[y + GRID_RADIUS, x + GRID_RADIUS] for y in range(a, b + 1))
                    ends.setdefault(((a, b), size + b - a + 1), []).append((d, runs_so_far + ((a, b),)))
        states = [s for k in sorted(ends) for s in sorted(ends[k])[:keep]]
    out = []
    for dark, runs_of in sorted(states):
        if sum(b - a + 1 for a, b in runs_of) == n:
            out.append([(x, y) for x, (a, b) in zip(cols, runs_of) for y in range(a, b + 1)])
    return out


def choose_groups(builder, facts, around, pictures, albedo):
    """The dots of each group, in stream order."""
    chosen = {}
    for f, l, outline, shape in facts.groups:
        n = (l - f + 1) // 4
        room = [p for p in builder.layout.encloses[outline]
                if grid.point_in_polygon(p, builder.records[outline].points)
                and not around.taken(p) and around.distance(p) >= 1]
        first = facts.fixed.get(f)
        sets = strip_chains(room, n, first) if shape == "strip" else patch_sets(room, n, albedo)
        spans = [t for sf, sl, t in facts.spans if sf <= f and l <= sl]
        boxes = [t for t in facts.boxes if t[0] <= f and l <= t[1]]
        good = []
        for pts in sets:
            if any(not in_span(p, t) for p in pts for t in spans):
                continue
            if not spans_attained(pts, [t for sf, sl, t in facts.spans if (sf, sl) == (f, l)]):
                continue
            if boxes and not all(box_of(pts) == tuple(b[2:]) for b in boxes):
                continue
            dark = sum(albedo[p[1] + GRID_RADIUS, p[0] + GRID_RADIUS] for p in pts) / len(pts)
            good.append((dark, pts))
        # The fewest white pixels cut off from the fills, then the darkest: a
        # patch that spans its narrow outline from side to side cannot help
        # cutting off a few.
        best = None
        for dark, pts in good:
            cut = [pic.stranded(pts) for pic in pictures]
            if any(covered for lost, covered in cut):
                continue
            key = (sum(len(lost) for lost, covered in cut), dark)
            if best is None or key < best[0]:
                best = (key, pts)
        if best is None:
            raise RuntimeError(f"no {shape} of {n} dots in the room of {outline}")
        chosen[f] = sorted(best[1]) if shape == "patch" else best[1]
        for pic in pictures:
            pic.settle(chosen[f])
    return chosen


def box_of(pts):
    xs = [p[0] for p in pts if p[0] != "deg"]
    ys = [p[1] for p in pts if p[0] != "deg"]
    return (min(xs), max(xs), min(ys), max(ys))


def spans_attained(pts, spans):
    for t in spans:
        vals = [span_values(p) for p in pts]
        for i, (lo, hi) in enumerate(((t[0], t[1]), (t[2], t[3]), (t[4], t[5]))):
            got = [v[i] for v in vals]
            if not (attains(min(got), lo) and attains(max(got), hi)):
                return False
    return True


# --- the craters ----------------------------------------------------------------------------
class Crater:
    def __init__(self, f):
        self.name, self.code, self.diam = f["name"], f["code"], f["diam"]
        self.lon, self.lat = f["lon"], f["lat"]
        self.gx, self.gy = grid.to_grid(self.lon, self.lat)
        self.depth = grid.unit(self.lon, self.lat)[2]

    @property
    def source(self):
        return f"{self.name} ({self.code}, {self.diam:.0f} km)"


def small_craters(builder):
    used = set(builder.pool.used) | {builder.records[s].source.split(" (")[0] for s in builder.order}
    out = []
    for f in lunar_sources.load_nomenclature():
        if f["code"] not in CRATER_CODES or not MIN_DIAMETER_KM <= f["diam"] <= MAX_DIAMETER_KM:
            continue
        c = Crater(f)
        if c.depth > 0 and math.hypot(c.gx, c.gy) < 121 and c.name not in used:
            out.append(c)
    out.sort(key=lambda c: (c.name, c.lon, c.lat))
    return out


def nearest_crater(craters, p):
    lon, lat = lonlat_of(p)
    gx, gy = grid.to_grid(lon, lat)
    best = min(craters, key=lambda c: (math.hypot(c.gx - gx, c.gy - gy), c.name))
    return best, math.hypot(best.gx - gx, best.gy - gy)


# --- the integer program ------------------------------------------------------------------------
class Slot:
    """Where a free dot may go in its stretch: the stretch, the positions it
    may take there (between two fixed dots in sweep order), the key range."""

    def __init__(self, stretch, key_lo, key_hi, pos_lo, pos_hi, count):
        self.stretch, self.key_lo, self.key_hi = stretch, key_lo, key_hi
        self.pos_lo, self.pos_hi, self.count = pos_lo, pos_hi, count


def slots_of(facts, fixed_at):
    """The slots of each stretch: between its fixed dots in sweep order."""
    out = []
    for f, l, n in facts.stretches:
        fixed = sorted((s, p) for s, p in fixed_at.items() if f <= s <= l)
        if len(fixed) == n:
            continue
        kind = SWEEPS.get(f)
        if kind is None or kind == "limb":
            out.append(Slot(f, -math.inf, math.inf, f, l, n - len(fixed)))
            continue
        keys = [(sweep_key(kind, p), s) for s, p in fixed]
        assert keys == sorted(keys), f"fixed dots of {f}..{l} out of sweep order"
        bounds = [(-math.inf, f - 4)] + keys + [(math.inf, l + 1)]
        for (k0, s0), (k1, s1) in zip(bounds, bounds[1:]):
            count = (s1 - s0) // 4 - 1
            if count > 0:
                out.append(Slot(f, k0, k1, s0 + 4, s1 - 4, count))
    return out


class DotPlaces:
    """Which grid points a free dot may take, and in which slots."""

    def __init__(self, facts, around, slots, fixed_at, pictures):
        self.facts, self.around, self.slots, self.pictures = facts, around, slots, pictures
        self.blocked = set()
        for p in fixed_at.values():
            if p[0] != "deg":
                self.blocked.add(p)
                self.blocked.update(neighbours8(p))
        self.spans_for = []
        for sl in slots:
            self.spans_for.append([t for f, l, t in facts.spans if f <= sl.pos_lo and sl.pos_hi <= l])
        self.boxes_for = [[b[2:] for b in facts.boxes if b[0] <= sl.pos_lo and sl.pos_hi <= b[1]]
                          for sl in slots]
        for sl in slots:
            for f, l, t in facts.spans:
                part = f <= sl.pos_hi and sl.pos_lo <= l
                assert not part or (f <= sl.pos_lo and sl.pos_hi <= l), (f, l, sl.pos_lo, sl.pos_hi)
        self.deep = {}

    def suitable(self, p):
        around = self.around
        if (p in self.blocked or p[0] == 0 or p[1] == 0 or math.hypot(*p) >= GRID_RADIUS - 0.5
                or around.taken(p)):
            return False
        if self.facts.distances.get(around.distance(p), 0) == 0:
            return False
        if p not in self.deep:
            self.deep[p] = (all(depth_map(a, b)[p[1] + GRID_RADIUS, p[0] + GRID_RADIUS] >= m
                                for a, b, m in self.facts.depth)
                            and not any(may_cut(pic, p) for pic in self.pictures))
        return self.deep[p]

    def bound_point(self, p, si):
        """p reaches a printed bound of the slot's spans or grid boxes."""
        vals = span_values(p)
        for t in self.spans_for[si]:
            if any(attains(vals[i // 2], t[i]) for i in range(6)):
                return True
        return any(p[0] in b[:2] or p[1] in b[2:] for b in self.boxes_for[si])

    def fits(self, p, si):
        sl = self.slots[si]
        if not all(in_span(p, t) for t in self.spans_for[si]):
            return False
        if any(not (b[0] <= p[0] <= b[1] and b[2] <= p[1] <= b[3]) for b in self.boxes_for[si]):
            return False
        kind = SWEEPS.get(sl.stretch)
        if kind not in (None, "limb") and not sl.key_lo < sweep_key(kind, p) < sl.key_hi:
            return False
        # the ring the limb-zone polylines will take, while they are still to come
        return (self.around.ring_free or not RING < math.hypot(*p) <= LIMB_BAND
                or self.bound_point(p, si))


def bound_reaching_points(facts):
    """The grid points that reach a printed bound of a span or grid box."""
    bounds = [(i // 2, t[i]) for f, l, t in facts.spans for i in range(6)]
    reaching = set()
    for x in range(-GRID_RADIUS, GRID_RADIUS + 1):
        for y in range(-GRID_RADIUS, GRID_RADIUS + 1):
            p = (x, y)
            if x * x + y * y >= GRID_RADIUS * GRID_RADIUS:
                continue
            vals = span_values(p)
            if any(attains(vals[i], b) for i, b in bounds):
                reaching.add(p)
            elif any(x in b[2:4] or y in b[4:6] for b in facts.boxes):
                reaching.add(p)
    return reaching


def dot_columns(facts, craters, banned, places):
    """The program's columns: (slot, point, crater index, cost) of every
    crater on a point near it, or farther off on a point that reaches a bound."""
    cols = []
    seen = set()

    def offer(ci, p, reach_ok):
        c = craters[ci]
        if (ci, p) in banned or (ci, p) in seen or not places.suitable(p):
            return
        seen.add((ci, p))
        cost = math.hypot(p[0] - c.gx, p[1] - c.gy) - 0.01 * c.diam
        for si in range(len(places.slots)):
            if places.fits(p, si) and (reach_ok or places.bound_point(p, si)):
                cols.append((si, p, ci, cost))

    reaching = bound_reaching_points(facts)
    for ci, c in enumerate(craters):
        cx, cy = int(round(c.gx)), int(round(c.gy))
        for dx in range(-BOUND_REACH, BOUND_REACH + 1):
            for dy in range(-BOUND_REACH, BOUND_REACH + 1):
                near = max(abs(dx), abs(dy)) <= REACH
                p = (cx + dx, cy + dy)
                if near or p in reaching:
                    offer(ci, p, near)
    return cols


class DotProgram:
    """The integer program of the free dots: one column a (slot, point,
    crater), a row a count or bound of the layout."""

    def __init__(self, cols):
        self.cols = cols
        self.n = len(cols)
        self.rows, self.lo, self.hi, self.soft = [], [], [], []
        self.by_point, self.by_crater, self.by_slot = {}, {}, {}
        for j, (si, p, ci, cost) in enumerate(cols):
            self.by_point.setdefault(p, []).append(j)
            self.by_crater.setdefault(ci, []).append(j)
            self.by_slot.setdefault(si, []).append(j)

    def add(self, idx, a, b, label=None):
        """A row a <= sum of the columns idx <= b; a labelled row may be
        missed at a high cost, so that the facts that cannot all be met
        show in the check rather than stopping the build."""
        self.rows.append(idx)
        self.lo.append(a)
        self.hi.append(b)
        self.soft.append(label)

    def add_one_dot_rows(self):
        """One dot a crater, one dot a point, and no two dots side by side."""
        for js in self.by_crater.values():
            if len(js) > 1:
                self.add(js, 0, 1)
        by_point = self.by_point
        for p in sorted(by_point):
            group = list(by_point[p])
            for q in ((p[0] + 1, p[1] - 1), (p[0] + 1, p[1]), (p[0] + 1, p[1] + 1), (p[0], p[1] + 1)):
                if q in by_point:
                    self.add(group + by_point[q], 0, 1)
            if len(group) > 1:
                self.add(group, 0, 1)

    def add_slot_rows(self, slots):
        for si, sl in enumerate(slots):
            self.add(self.by_slot.get(si, []), sl.count, sl.count,
                     f"dots of stretch {sl.stretch} from {sl.pos_lo}")

    def slot_columns(self, sis):
        return [j for si in sis for j in self.by_slot.get(si, [])]

    def add_span_rows(self, facts, slots, fixed_at):
        """Every bound of a span reached in its range."""
        fixed_vals = {s: span_values(p) for s, p in fixed_at.items()}
        for f, l, t in facts.spans:
            sis = [si for si, sl in enumerate(slots) if f <= sl.pos_lo and sl.pos_hi <= l]
            for i, (lo_t, hi_t) in enumerate(((t[0], t[1]), (t[2], t[3]), (t[4], t[5]))):
                for bound in (lo_t, hi_t):
                    if any(attains(v[i], bound) for s, v in fixed_vals.items() if f <= s <= l):
                        continue
                    js = [j for j in self.slot_columns(sis)
                          if attains(span_values(self.cols[j][1])[i], bound)]
                    self.add(js, 1, math.inf, f"span {f}..{l} bound {bound}")

    def add_box_rows(self, facts, slots, fixed_at):
        """Every side of a grid box reached in its range."""
        for f, l, xa, xb, ya, yb in facts.boxes:
            sis = [si for si, sl in enumerate(slots) if f <= sl.pos_lo and sl.pos_hi <= l]
            inside = [p for s, p in fixed_at.items() if f <= s <= l and p[0] != "deg"]
            for i, bound in ((0, xa), (0, xb), (1, ya), (1, yb)):
                if any(p[i] == bound for p in inside):
                    continue
                self.add([j for j in self.slot_columns(sis) if self.cols[j][1][i] == bound], 1, math.inf,
                         f"grid box {f}..{l} bound {bound}")

    def add_tally_rows(self, facts, around, fixed_pts):
        """The tallies over the whole run, less what the fixed dots and groups hold."""
        n, cols = self.n, self.cols
        fixed_grid = [p for p in fixed_pts if p[0] != "deg"]
        have = Counter(around.distance(p) for p in fixed_grid)
        for d, want in facts.distances.items():
            self.add([j for j in range(n) if around.distance(cols[j][1]) == d],
                     want - have[d], want - have[d], f"distance {d}")
        for dist, want in facts.beyond:
            got = sum(1 for p in fixed_pts if centre_distance(p) > dist)
            self.add([j for j in range(n) if math.hypot(*cols[j][1]) > dist], want - got, want - got,
                     f"beyond {dist}")
        for north, south, north_pos in facts.hemispheres:
            lats = [lonlat_of(p) for p in fixed_pts]
            k_n = sum(1 for lo_, la in lats if la > 0)
            k_s = sum(1 for lo_, la in lats if la < 0)
            self.add([j for j in range(n) if cols[j][1][1] > 0], north - k_n, north - k_n, "north")
            self.add([j for j in range(n) if cols[j][1][1] < 0], south - k_s, south - k_s, "south")
            k = sum(1 for lo_, la in lats if la > 0 and lo_ > 0)
            self.add([j for j in range(n) if cols[j][1][1] > 0 and cols[j][1][0] > 0],
                     north_pos - k, north_pos - k, "north at positive longitude")

    def solve(self):
        """The chosen columns; the labelled rows missed are reported."""
        n, rows, soft = self.n, self.rows, self.soft
        ri = [i for i, js in enumerate(rows) for j in js]
        ci = [j for js in rows for j in js]
        val = [1.0] * len(ri)
        cost = [self.cols[j][3] for j in range(n)]
        slack = [i for i, label in enumerate(soft) if label]
        for k, i in enumerate(slack):
            for sign, col in ((1.0, n + 2 * k), (-1.0, n + 2 * k + 1)):
                ri.append(i)
                ci.append(col)
                val.append(sign)
        cost += [MISSED_FACT_COST] * (2 * len(slack))
        m = n + 2 * len(slack)
        matrix = coo_matrix((val, (ri, ci)), shape=(len(rows), m)).tocsr()
        upper = np.concatenate([np.ones(n), np.full(2 * len(slack), np.inf)])
        res = milp(c=np.array(cost), constraints=LinearConstraint(matrix, self.lo, self.hi),
                   integrality=np.ones(m), bounds=Bounds(0, upper),
                   options={"time_limit": 600, "mip_rel_gap": 1e-3})
        if res.x is None:
            raise RuntimeError(f"no choice of single dots ({res.message})")
        for k, i in enumerate(slack):
            miss = res.x[n + 2 * k] + res.x[n + 2 * k + 1]
            if miss > 0.5:
                print(f"single dots: {soft[i]} missed by {miss:.0f}", file=sys.stderr)
        return [self.cols[j] for j in range(n) if res.x[j] > 0.5]


def solve(facts, around, craters, fixed_at, banned, pictures):
    """The free dots: (slot index, grid point, crater) for each."""
    slots = slots_of(facts, fixed_at)
    places = DotPlaces(facts, around, slots, fixed_at, pictures)
    program = DotProgram(dot_columns(facts, craters, banned, places))
    program.add_one_dot_rows()
    program.add_slot_rows(slots)
    program.add_span_rows(facts, slots, fixed_at)
    program.add_box_rows(facts, slots, fixed_at)
    program.add_tally_rows(facts, around, list(fixed_at.values()))
    return slots, program.solve()


# --- the build ----------------------------------------------------------------------------------
def dot_pair_choice(facts, around, craters, fixed_at):
    """The two craters whose dots are neighbours: the closest two in the
    stretch of the pair whose nearest free points are grid neighbours, in
    sweep order between the fixed dots around them."""
    out = {}
    for a, b in facts.pairs:
        f = facts.stretch_of(a)
        kind = SWEEPS.get(f, "lon")
        spans = [t for sf, sl, t in facts.spans if sf <= a and b <= sl]
        l = [sl for sf, sl, n in facts.stretches if sf == f][0]
        before = [sweep_key(kind, p) for s, p in fixed_at.items() if f <= s < a]
        after = [sweep_key(kind, p) for s, p in fixed_at.items() if b < s <= l]
        key_lo, key_hi = max(before, default=-math.inf), min(after, default=math.inf)
        taken = set()
        for p in fixed_at.values():
            if p[0] != "deg":
                taken.add(p)
                taken.update(neighbours8(p))
        best = None
        cands = []
        for c in craters:
            p = (int(round(c.gx)), int(round(c.gy)))
            if (p in taken or p[0] == 0 or p[1] == 0 or around.taken(p)
                    or facts.distances.get(around.distance(p), 0) == 0 or around.distance(p) < 1
                    or not all(in_span(p, t) for t in spans)):
                continue
            cands.append((c, p))
        by_p = {}
        for c, p in cands:
            by_p.setdefault(p, []).append(c)
        for p in sorted(by_p):
            for q in neighbours8(p):
                if q <= p or q not in by_p:
                    continue
                if not all(key_lo < sweep_key(kind, r) < key_hi for r in (p, q)):
                    continue
                for c1 in by_p[p]:
                    for c2 in by_p[q]:
                        move = math.hypot(p[0] - c1.gx, p[1] - c1.gy) + math.hypot(q[0] - c2.gx, q[1] - c2.gy)
                        key = (move, c1.name, c2.name)
                        if best is None or key < best[0]:
                            best = (key, (p, c1), (q, c2))
        if best is None:
            raise RuntimeError(f"no two craters for the neighbours at {a} and {b}")
        (pa, ca), (pb, cb) = sorted([best[1], best[2]], key=lambda t: sweep_key(kind, t[0]))
        out[a], out[b] = (pa, ca), (pb, cb)
    return out


def build(builder, limb_records):
    """List of RunRecord, in stream order.
    limb_records: the limb-zone polylines and limb dots already placed."""
    layout = builder.layout
    if not is_built(layout):
        return []
    facts = RunFacts(layout)
    around = Surroundings(builder, limb_records)
    craters = small_craters(builder)
    albedo = (builder.albedo if hasattr(builder, "albedo")
              else lunar_sources.sample_albedo(lunar_sources.load_albedo()))
    pictures = [FillPicture(builder, limb_records, r) for r in CHECK_RADII]
    groups = choose_groups(builder, facts, around, pictures, albedo)
    fixed_at = dict(facts.fixed)
    sources = {}
    for f, pts in groups.items():
        for k, p in enumerate(pts):
            fixed_at[f + 4 * k] = p
    pairs = dot_pair_choice(facts, around, craters, fixed_at)
    for s, (p, c) in pairs.items():
        fixed_at[s] = p
        sources[s] = c.source
    slots, picked = solve_keeping_fills(facts, around, craters, fixed_at, pictures)
    at, src = dots_in_stream_order(slots, picked, craters, fixed_at, sources)
    return dot_records(builder, facts, craters, at, src)


def solve_keeping_fills(facts, around, craters, fixed_at, pictures):
    """The free dots, chosen again without the dots that cut off part of a fill."""
    banned = set()
    for attempt in range(6):
        slots, picked = solve(facts, around, craters, fixed_at, banned, pictures)
        dots = list(fixed_at.values()) + [p for si, p, ci, cost in picked]
        bad = set()
        for pic in pictures:
            lost, covered = pic.stranded(dots)
            lost_set = set(lost)
            for si, p, ci, cost in picked:
                q = pic.dot_pixels([p]).pop()
                if any((q[0] + dx, q[1] + dy) in lost_set for dx in (-1, 0, 1) for dy in (-1, 0, 1)) \
                        or q in covered:
                    bad.add((ci, p))
        if not bad:
            return slots, picked
        print(f"single dots: {len(bad)} dots cut off part of a fill; chosen again", file=sys.stderr)
        banned |= bad
    raise RuntimeError("the single dots keep splitting a filled region")


def dots_in_stream_order(slots, picked, craters, fixed_at, sources):
    """start -> grid point and start -> source: the fixed dots at their
    starts, each slot's dots in sweep order."""
    at = dict(fixed_at)
    src = {s: sources.get(s) for s in fixed_at}
    for si, sl in enumerate(slots):
        mine = [(p, craters[ci]) for sj, p, ci, cost in picked if sj == si]
        kind = SWEEPS.get(sl.stretch) or "limb"
        mine.sort(key=lambda t: (sweep_key(kind, t[0]), t[0]))
        free = [s for s in range(sl.pos_lo, sl.pos_hi + 1, 4) if s not in at]
        assert len(free) == len(mine), (sl.stretch, len(free), len(mine))
        for s, (p, c) in zip(free, mine):
            at[s] = p
            src[s] = c.source
    return at, src


def dot_records(builder, facts, craters, at, src):
    """The run's records; a dot without a crater of its own names the nearest."""
    group_of = {}
    for f, l, outline, shape in facts.groups:
        for s in range(f, l + 1, 4):
            group_of[s] = (outline, shape)
    records = []
    for k in range(facts.n):
        s = facts.start(k)
        p = at[s]
        if src.get(s) is None:
            c, off = nearest_crater(craters, p)
            if s in group_of:
                o, shape = group_of[s]
                src[s] = (f"the {shape} in the outline at {o}, {builder.records[o].source.split(' (')[0]};"
                          f" nearest crater {c.source}, {off:.1f} units away")
            else:
                src[s] = f"given; nearest crater {c.source}, {off:.1f} units away"
        if p[0] == "deg":
            pair = (degree_text(p[1]), degree_text(p[2]))
        else:
            pair = builder.enc.pair(*p)
        records.append(RunRecord(s, KIND, [pair], None if p[0] == "deg" else [p], src[s]))
    return records


# --- the check ---------------------------------------------------------------------------------------
def dot_point(r):
    """The record's grid point, or ('deg', lon, lat) for whole degrees."""
    if r.points:
        return r.points[0]
    return ("deg", float(r.pairs[0][0]), float(r.pairs[0][1]))


class DotCheck:
    """The placed dots of the run, and each group of the layout's facts
    checked against them: every check returns the facts it finds unmet."""

    def __init__(self, builder, limb_records, facts, by_start, want):
        self.builder, self.limb_records, self.facts = builder, limb_records, facts
        self.layout = builder.layout
        self.by_start, self.want = by_start, want
        self.around = Surroundings(builder, limb_records)
        self.pt = {s: dot_point(by_start[s]) for s in want}
        self.grid_pts = {s: p for s, p in self.pt.items() if p[0] != "deg"}
        self.in_group = {}
        for f, l, outline, shape in facts.groups:
            for s in range(f, l + 1, 4):
                self.in_group[s] = f

    def given_values(self):
        out = []
        layout, pt = self.layout, self.pt
        for s, p in self.facts.fixed.items():
            if pt[s] != p:
                out.append(f"single dot {s} at {pt[s]}, not {p}")
        for s, p in pt.items():
            if p[0] == "deg" and s not in self.facts.fixed:
                out.append(f"single dot {s} off the grid")
        for s in self.want:
            lon, lat = self.by_start[s].pairs[0]
            for pos, text in ((s + 2, lon), (s + 3, lat)):
                whole = "." not in text
                if whole and layout.values.get(pos) != text:
                    out.append(f"whole number {text} at {pos} not listed")
                if pos in layout.values and layout.values[pos] != text:
                    out.append(f"position {pos}: {text} for {layout.values[pos]}")
        return out

    def stretches_and_spans(self):
        out = []
        facts, want, pt, grid_pts = self.facts, self.want, self.pt, self.grid_pts
        for f, l, n in facts.stretches:
            got = sum(1 for s in want if f <= s <= l)
            if got != n:
                out.append(f"stretch {f}..{l}: {got} dots, not {n}")
        for f, l, t in facts.spans:
            pts = [pt[s] for s in want if f <= s <= l]
            if not spans_attained(pts, [t]) or not all(in_span(p, t) for p in pts):
                vals = [span_values(p) for p in pts]
                got = [f"{fn([v[i] for v in vals]):.2f}" for i in range(3) for fn in (min, max)]
                out.append(f"span of {f}..{l}: {' '.join(got)} for {' '.join(t)}")
        for f, l, xa, xb, ya, yb in facts.boxes:
            pts = [grid_pts[s] for s in want if f <= s <= l and s in grid_pts]
            if box_of(pts) != (xa, xb, ya, yb):
                out.append(f"grid box of {f}..{l}: {box_of(pts)} for {(xa, xb, ya, yb)}")
        return out

    def groups(self):
        out = []
        grid_pts = self.grid_pts
        if len(set(grid_pts.values())) != len(grid_pts):
            out.append("two single dots on one grid point")
        for f, l, outline, shape in self.facts.groups:
            pts = [grid_pts[s] for s in range(f, l + 1, 4)]
            for p in pts:
                if grid.point_in_polygon(p, self.builder.records[outline].points) is not True:
                    out.append(f"dot {p} of the {shape} {f}..{l} not inside {outline}")
            steps = list(zip(pts, pts[1:]))
            if shape == "strip":
                if any((b[0] - a[0], b[1] - a[1]) not in ((1, 0), (0, 1), (1, 1)) for a, b in steps):
                    out.append(f"strip {f}..{l} does not rise by one each step")
            else:
                cols = {}
                for p in pts:
                    cols.setdefault(p[0], []).append(p[1])
                ok = all(b[0] > a[0] or (b[0] == a[0] and b[1] == a[1] + 1) for a, b in steps)
                xs = sorted(cols)
                ok = ok and xs == list(range(xs[0], xs[-1] + 1))
                ok = ok and all(set(cols[a]) & set(cols[b]) for a, b in zip(xs, xs[1:]))
                if not ok:
                    out.append(f"patch {f}..{l} not solid, column by column")
        return out

    def neighbours(self):
        """The pair, the groups and every other dot apart from the rest."""
        out = []
        grid_pts, in_group = self.grid_pts, self.in_group
        pair_of = {}
        for a, b in self.facts.pairs:
            pair_of[a], pair_of[b] = b, a
        isolated = 0
        for s, p in grid_pts.items():
            nb = [t for t, q in grid_pts.items() if t != s and max(abs(q[0] - p[0]), abs(q[1] - p[1])) == 1]
            if not nb:
                isolated += 1
            if s in in_group:
                if any(in_group.get(t) != in_group[s] for t in nb):
                    out.append(f"dot {s} of a group touches a dot outside it")
            elif s in pair_of:
                if nb != [pair_of[s]]:
                    out.append(f"dot {s} is not a neighbour of {pair_of[s]} alone")
            elif nb:
                out.append(f"dot {s} {p} has neighbours {nb}")
        for n in self.facts.isolated:
            if isolated != n:
                out.append(f"{isolated} isolated single dots, not {n}")
        return out

    def room_and_distances(self):
        out = []
        facts, around, grid_pts = self.facts, self.around, self.grid_pts
        for n in facts.apart:
            on = sum(1 for p in grid_pts.values() if p in around.outline_pts)
            if on != n:
                out.append(f"{on} single dots on closed-outline points, not {n}")
            for s, p in grid_pts.items():
                if around.taken(p):
                    out.append(f"single dot {s} on a seed, limb dot or polyline point {p}")
        got = Counter(around.distance(p) for p in grid_pts.values())
        if facts.distances and dict(got) != {d: n for d, n in facts.distances.items() if n}:
            out.append(f"distances to the nearest outline point {dict(sorted(got.items()))}, "
                       f"not {facts.distances}")
        return out

    def tallies(self):
        out = []
        facts, pt = self.facts, self.pt
        for d, n in facts.beyond:
            got_n = sum(1 for p in pt.values() if centre_distance(p) > d)
            if got_n != n:
                out.append(f"{got_n} single dots beyond {d}, not {n}")
        for north, south, north_pos in facts.hemispheres:
            ll = [lonlat_of(p) for p in pt.values()]
            got_h = (sum(1 for a, b in ll if b > 0), sum(1 for a, b in ll if b < 0),
                     sum(1 for a, b in ll if b > 0 and a > 0))
            if got_h != (north, south, north_pos):
                out.append(f"single dots north, south, north-positive {got_h}, "
                           f"not {(north, south, north_pos)}")
        for a, b, m in facts.depth:
            for s, p in pt.items():
                lon, lat = lonlat_of(p)
                if min_depth(lon, lat, a, b) < m:
                    out.append(f"single dot {s} has a point_depth below {m}")
        return out

    def fills(self):
        """The patch spans its narrow outline from side to side and cannot
        help cutting off a few pixels; every other dot keeps the fills whole."""
        out = []
        pt, in_group = self.pt, self.in_group
        grouped = [pt[s] for s in in_group]
        rest = [p for s, p in pt.items() if s not in in_group]
        for r in CHECK_RADII:
            pic = FillPicture(self.builder, self.limb_records, r)
            covered = pic.stranded(grouped)[1]
            pic.settle(grouped)
            lost, more = pic.stranded(rest)
            if lost or covered or more:
                out.append(f"radius {r}: the single dots cut {len(lost)} pixels off the fills"
                           f" and cover {len(covered) + len(more)} seeds")
        return out


def check(builder, limb_records, records):
    """Facts of the layout the run does not meet, as texts."""
    layout = builder.layout
    if not is_built(layout):
        return []
    facts = RunFacts(layout)
    by_start = {r.start: r for r in records}
    want = [facts.start(k) for k in range(facts.n)]
    if sorted(by_start) != want or any(r.kind != KIND or r.count != 1 for r in records):
        return ["single dots: not one plain dot every four positions"]
    dots = DotCheck(builder, limb_records, facts, by_start, want)
    out = []
    for step in (dots.given_values, dots.stretches_and_spans, dots.groups, dots.neighbours,
                 dots.room_and_distances, dots.tallies, dots.fills):
        out += step()
    return out
