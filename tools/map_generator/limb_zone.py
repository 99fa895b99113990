"""The limb-zone polylines (positions 19423 to 22740) and the limb dots
(22741 to 22840): chains of grid points in the ring 112.1 to 124.3 grid
units from the centre, from the crater rims and mare edges there.

A polyline is a run of consecutive points of a real feature's border traced
on the grid (the rim of a named crater, the edge of a dark area of the
albedo map), every step to a neighbouring grid point; a closed shape is a
whole border of the right length, repeating its first pair. The records go
round the limb in the order of the layout: an opening group, then a
northern and a southern pass, each record at the limb angle its place in the
pass gives it."""
import math
import sys
from collections import Counter

import numpy as np

import chains
import grid
import lunar_sources
import stream_facts
from record_plan import plan_records
from layout import decimals_of
from run_record import RunRecord

RUN_FIRST, RUN_LAST = 19423, 22740
DOTS_FIRST, DOTS_LAST = 22741, 22840
NORTH_FIRST, SOUTH_FIRST = 19899, 20383
D2_MIN, D2_MAX = 12570, 15444       # squared grid distances of the ring's points
OUTERMOST, INNERMOST = (-118, 39), (-5, -112)
CENTRE_CLEARANCE = 2.69             # grid units between outline and polyline centres
MAX_ACROSS = 6.2                    # grid units a record may reach across the ring
DOT_DISTANCES = {1: 4, 2: 17, 3: 4}  # limb dots by grid units to the nearest polyline point
SLIDE_DEPTH = 2                     # points a line may slide along its ends toward a limb dot
SLIDE_REACH = 6                     # grid units from a limb dot to the lines slid toward it
MAX_RETURNS = 21                    # returns of a long record to a point it passed (spurs)
SCALES = [1.0] + [round(0.6 + 0.02 * i, 2) for i in range(51) if i != 20]
DARK_LEVELS = tuple(range(66, 131, 4))  # albedo thresholds whose dark areas give edges
SECTOR_MARGIN = 1.5                 # degrees the targets keep clear of the empty sector
MAX_BACK = 4.2                      # degrees a pass steps back by at most
ENUMERATE_MAX = 9                   # pairs of the records redrawn as new chains to order them
CHAIN_REACH = 8                     # grid units from a record's mean a redrawn chain keeps within
PLACE_SHIFTS = (0, 2, -2, 4)        # degrees off its place a record placed anew is aimed at
PLACE_WIDTHS = ((0, 12), (0, 20), (1, 20))  # (widen, window) of those searches
PLACE_BUDGET = 4000                 # steps of each search from one start


def limb_angle(p):
    """Direction of a grid point from the centre, degrees from +y toward +x."""
    return math.degrees(math.atan2(p[0], p[1])) % 360


def mean_angle(points):
    x = sum(p[0] for p in points) / len(points)
    y = sum(p[1] for p in points) / len(points)
    return limb_angle((x, y))


def angle_gap(a, b):
    return abs((a - b + 180) % 360 - 180)


def centre(points):
    """Grid position of the direction of the mean of the points' unit vectors."""
    vs = [grid.unit(*grid.lonlat(p)) for p in set(points)]
    v = [sum(c) for c in zip(*vs)]
    n = math.sqrt(sum(c * c for c in v))
    return (125 * v[0] / n, 125 * v[1] / n)


def in_ring(p):
    return D2_MIN <= p[0] * p[0] + p[1] * p[1] <= D2_MAX


def whole_point(p):
    """A grid point with a whole-number coordinate."""
    return p[0] == 0 or p[1] == 0 or (abs(p[0]), abs(p[1])) == (22, 117)


# -- the features of the ring ------------------------------------------------------

def ring_craters(feats):
    """Named craters whose rims reach the ring, largest first."""
    out = []
    for f in feats:
        if f["code"] not in ("AA", "SF") or f["diam"] < 12:
            continue
        gx, gy, depth = lunar_sources.lonlat_to_grid(f["lon"], f["lat"])
        d = math.hypot(gx, gy)
        if depth <= 0 or not 104 <= d <= 125:
            continue
        out.append(f)
    out.sort(key=lambda f: (-f["diam"], f["id"]))
    return out


def crater_groups(craters, scale=1.3):
    """(points, source) of each group of overlapping craters by the limb,
    each crater taken a little beyond its rim: their rims as one line."""
    caps = []
    for f in craters:
        if f["diam"] < 25:
            continue
        radius = math.degrees(f["diam"] / 2 / 1737.4)
        caps.append((f, grid.cap_points(f["lon"], f["lat"], radius * scale)))
    parent = list(range(len(caps)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i
    for i, (fi, ci) in enumerate(caps):
        grown = {(x + dx, y + dy) for x, y in ci for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        for j in range(i):
            if grown & caps[j][1]:
                parent[root(i)] = root(j)
    groups = {}
    for i in range(len(caps)):
        groups.setdefault(root(i), []).append(i)
    out = []
    for members in groups.values():
        if len(members) < 2:
            continue
        pts = set().union(*(caps[i][1] for i in members))
        names = [caps[i][0]["name"] for i in sorted(members, key=lambda i: -caps[i][0]["diam"])]
        if len(pts) >= 20:
            out.append((pts, "rims of the crater group " + ", ".join(names[:3])
                        + (" and others" if len(names) > 3 else "")))
    return out


def feature_sources(craters, albedo):
    """The features of the ring as sets of grid points, each at the sizes it
    may be taken at: (key, limb angle, grid centre, [(name, points)])."""
    out = []
    for f in craters:
        radius = math.degrees(f["diam"] / 2 / 1737.4)
        sizes = []
        for sc in sorted(SCALES + [1.6, 1.7, 1.8, 1.9, 2.0]):
            pts = frozenset(grid.cap_points(f["lon"], f["lat"], radius * sc))
            if len(pts) >= 2 and (not sizes or sizes[-1][1] != pts):
                tag = "" if sc == 1.0 else f" (taken at {sc:.2f} of its radius)"
                sizes.append((f"rim of {f['name']}{tag}", pts))
        sizes.sort(key=lambda t: "taken at" in t[0])
        if sizes:
            g = grid.to_grid(f["lon"], f["lat"])
            out.append((f["id"], limb_angle(g), g, sizes))
    for pts, name in crater_groups(craters):
        mean = (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))
        out.append((name, limb_angle(mean), mean, [(name, frozenset(pts))]))
    for name, pts in dark_areas(albedo):
        mean = (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))
        out.append((name, limb_angle(mean), mean, [(name, frozenset(pts))]))
    return out


def dark_areas(albedo):
    """(name, points) of the dark areas of the albedo map by the limb."""
    from scipy import ndimage
    out = []
    ys, xs = np.mgrid[-125:126, -125:126]
    near = (xs * xs + ys * ys >= 100 ** 2) & (xs * xs + ys * ys < 125 ** 2)
    for level in DARK_LEVELS:
        mask = near & (np.nan_to_num(albedo, nan=255) < level)
        labels, n = ndimage.label(mask, structure=np.ones((3, 3)))
        for k in range(1, n + 1):
            sel = labels == k
            if sel.sum() < 3:
                continue
            pts = {(int(x), int(y)) for x, y in zip(xs[sel], ys[sel])}
            out.append((f"edge of a dark area (albedo below {level})", pts))
    return out


def simple_neighbour_cycle(cyc):
    return (len(cyc) >= 3 and len(set(cyc)) == len(cyc)
            and all(max(abs(a[0] - b[0]), abs(a[1] - b[1])) == 1 for a, b in zip(cyc, cyc[1:] + cyc[:1])))


def fit_closed(blob, m, allowed, must=(), steps=10):
    """A blob near the given one whose border is a simple neighbour cycle of
    exactly m points through every point of must: cells are added next to
    the blob or taken off its border, one at a time, each step the one that
    brings the border's length nearest m."""
    state = set(blob) | set(must)
    for _ in range(steps):
        cyc = chains.trace_boundary(state)
        if len(cyc) == m and simple_neighbour_cycle(cyc) and set(must) <= set(cyc) \
                and len(chains.trace_boundary(state)) == m:
            return cyc
        grow = len(cyc) < m
        options = []
        if grow:
            ring = {(x + dx, y + dy) for x, y in state for dx, dy in chains.N8} - state
            moves = [("add", q) for q in sorted(ring) if q in allowed]
        else:
            moves = [("del", q) for q in sorted(set(cyc) - set(must))]
        for kind, q in moves:
            nxt = state | {q} if kind == "add" else state - {q}
            if kind == "del" and len(largest_component(nxt)) != len(nxt):
                continue
            c2 = chains.trace_boundary(nxt)
            if not set(must) <= set(c2):
                continue
            good = simple_neighbour_cycle(c2)
            options.append((abs(len(c2) - m) + (0 if good else 0.5), kind, q, nxt))
        if not options:
            return None
        options.sort(key=lambda o: (o[0], o[2]))
        state = options[0][3]
    cyc = chains.trace_boundary(state)
    if len(cyc) == m and simple_neighbour_cycle(cyc) and set(must) <= set(cyc):
        return cyc
    return None


def ring_distance(d, points):
    """Grid units (the larger coordinate difference) from d to the nearest of
    points; 99 beyond eight."""
    x, y = d
    for r in range(0, 9):
        for dx in range(-r, r + 1):
            for dy in (-r, r) if abs(dx) != r else range(-r, r + 1):
                if (x + dx, y + dy) in points:
                    return r
    return 99


def largest_component(points):
    """The largest 8-connected part of a set of grid points."""
    left = set(points)
    best = set()
    while left:
        p = min(left)
        comp, todo = {p}, [p]
        left.discard(p)
        while todo:
            x, y = todo.pop()
            for dx, dy in chains.N8:
                q = (x + dx, y + dy)
                if q in left:
                    left.discard(q)
                    comp.add(q)
                    todo.append(q)
        if len(comp) > len(best) or (len(comp) == len(best) and min(comp) < min(best)):
            best = comp
    return best


class Chain:
    """A traced border: its points in order, a cycle, and its source."""

    def __init__(self, points, source):
        self.points = points
        self.source = source


# -- the records' places ------------------------------------------------------------

def targets(slots, builder):
    """Target limb angle of each record: the anchors the layout fixes (known
    points and centres) and, between them, even steps along the pass that
    leave out the nearly empty sector; a record the layout steps back at
    lies its step from the record before."""
    anchors = {}
    for s, c, cl in slots:
        pts = [builder.layout.grids[p] for p in range(s + 2, s + 2 + 2 * c, 2) if p in builder.layout.grids]
        pts += builder.layout.holds.get(s, [])
        if pts:
            anchors[s] = mean_angle(pts)
    for s, (lon, lat) in NOTABLE.items():
        anchors[s] = limb_angle(grid.to_grid(lon, lat))
    squeeze = SectorSqueeze(empty_sector(builder.layout))
    starts = [s for s, c, cl in slots]
    out = {}
    for part in (range(NORTH_FIRST, SOUTH_FIRST), range(SOUTH_FIRST, RUN_LAST + 1)):
        ss = [s for s in starts if s in part]
        unwrap = {}
        direction = 1 if part.start == NORTH_FIRST else -1
        base = anchors[ss[0]]
        for s in ss:
            if s in anchors:
                a = anchors[s]
                while direction * (a - base) < -30:
                    a += 360 * direction
                unwrap[s] = a
                base = a
        known = [i for i, s in enumerate(ss) if s in unwrap]
        for i, s in enumerate(ss):
            if s in unwrap:
                out[s] = unwrap[s] % 360
                continue
            lo = max(k for k in known if k < i)
            hi = min((k for k in known if k > i), default=None)
            if hi is None:
                out[s] = unwrap[ss[lo]] % 360
                continue
            t = (i - lo) / (hi - lo)
            u_lo, u_hi = squeeze.squeezed(unwrap[ss[lo]]), squeeze.squeezed(unwrap[ss[hi]])
            out[s] = squeeze.unsqueezed(u_lo + t * (u_hi - u_lo)) % 360
    for s, c, cl in slots:
        if s < NORTH_FIRST and s not in anchors:
            out[s] = OPENING_SPREAD.get(s)
        elif s < NORTH_FIRST:
            out[s] = anchors[s]
    before = dict(zip(starts[1:], starts))
    for f in builder.layout.facts_of("limb_step"):
        s, change = f.fields[0], float(f.fields[1])
        if s not in before:
            continue
        if s in anchors and before[s] not in anchors:
            out[before[s]] = (out[s] - change) % 360
        else:
            out[s] = (out[before[s]] + change) % 360
    return out


def empty_sector(layout):
    """(FROM, TO) of the layout's nearly empty sector of limb angles: the
    limb_angles range over the whole run whose count is only that of the
    records the layout names in it one by one; None without one."""
    for f in layout.facts_of("limb_angles"):
        first, last, lo, hi, n = f.fields
        if (first, last) != (RUN_FIRST, RUN_LAST):
            continue
        named = [g for g in layout.facts_of("limb_angles")
                 if g.fields[0] == g.fields[1] and g.fields[2:4] == (lo, hi)]
        if len(named) == n:
            return float(lo), float(hi)
    return None


class SectorSqueeze:
    """Unwrapped limb angles with the empty sector (widened by SECTOR_MARGIN
    on each side, every turn of it) taken out, and back: even steps in the
    squeezed angle step over the sector."""

    def __init__(self, sector):
        self.sector = None if sector is None else (sector[0] - SECTOR_MARGIN, sector[1] + SECTOR_MARGIN)

    def squeezed(self, a):
        if self.sector is None:
            return a
        lo, hi = self.sector
        out = a
        for k in range(-3, 4):
            a0, a1 = lo + 360 * k, hi + 360 * k
            out -= max(0.0, min(a, a1) - a0)
        return out

    def unsqueezed(self, u):
        if self.sector is None:
            return u
        lo, hi = u - 1, u + 1100
        for _ in range(60):
            mid = (lo + hi) / 2
            if self.squeezed(mid) < u:
                lo = mid
            else:
                hi = mid
        return hi


# Centres the layout gives (map longitude, latitude): they place records
# along the limb.
NOTABLE = {19539: (-54.4, 59.5), 19683: (-21.4, 72.7), 19811: (-27.6, -67.2),
           19859: (64.7, -26.0), 19899: (-76.8, 36.4), 19995: (-72.1, 56.3),
           20373: (74.0, 42.5), 20383: (-79.4, 29.7), 20459: (-80.6, 14.3),
           20987: (-72.8, -50.2), 21221: (-55.5, -64.4), 21545: (7.0, -74.7),
           21667: (27.1, -72.6), 22117: (72.20, -33.49), 22239: (68.80, -20.87),
           22415: (75.32, -4.13), 22613: (74.84, 21.26), 22729: (74.3, 35.6)}
# The opening group's other closed shapes lie on the northern limb at limb
# angles 293 to 354, its open records near the north pole.
OPENING_SPREAD = {19447: 296, 19491: 340, 19513: 312, 19603: 324, 19629: 350,
                  19651: 306, 19733: 355, 19753: 0, 19793: 5}


# -- choosing the points --------------------------------------------------------------

class PathSearch:
    """The depth-first search of LimbBuilder.path_search for the record at s
    of c pairs: the band it walks, where it starts, the steps it tries."""

    def __init__(self, limb, s, c, closed, window, budget, widen):
        self.limb, self.s, self.c, self.closed = limb, s, c, closed
        self.window, self.budget = window, budget
        self.band = self.search_band(widen)
        self.n = c - 1 if closed else c
        self.direction = -1 if s >= SOUTH_FIRST else 1
        self.must = set(limb.builder.layout.holds.get(s, ()))
        self.starts = self.start_points()
        self.count = 0

    def search_band(self, widen):
        """The band of rims and edges, widened, with the pairs the layout
        fixes or holds and the meridian or equator points it asks for."""
        limb, s, c, window = self.limb, self.s, self.c, self.window
        band = limb.band(s, c, window)
        allowed = limb.allowed_points(s, c)
        for _ in range(widen):
            band |= {(x + dx, y + dy) for x, y in band for dx, dy in chains.N8} & allowed
        band |= {limb.fixed[(s, k)] for k in range(c) if (s, k) in limb.fixed}
        band |= set(limb.builder.layout.holds.get(s, ()))
        allowed = limb.allowed_points(s, c)
        self.zero_lon, self.zero_lat = limb.zero_lon.get(s, set()), limb.zero_lat.get(s, set())
        near_target = lambda p: angle_gap(limb_angle(p), limb.target[s]) <= window
        if self.zero_lon:
            band |= {p for p in allowed if p[0] == 0 and near_target(p)}
        if self.zero_lat:
            band |= {p for p in allowed if p[1] == 0 and near_target(p)}
        return band

    def start_points(self):
        limb, s, must = self.limb, self.s, self.must
        t = limb.target[s]
        if (s, 0) in limb.fixed:
            return [limb.fixed[(s, 0)]]
        if must:
            # a closed shape does not begin on a whole-number point it would repeat
            starts = sorted(must)
            if self.closed:
                starts = [q for q in sorted({(x + dx, y + dy) for x, y in must for dx, dy in chains.N8})
                          if q in self.band] + [p for p in starts if not whole_point(p)]
            return starts
        return sorted((p for p in self.band if limb.free(p, s, 0)),
                      key=lambda p: (angle_gap(limb_angle(p), t - self.direction * 3), p))[:40]

    def advance(self, p, q):
        return self.direction * (((limb_angle(q) - limb_angle(p) + 180) % 360) - 180)

    def finished(self, path, seen):
        """The full path, if it meets the record's rules."""
        closed = self.closed
        if closed and max(abs(path[-1][0] - path[0][0]), abs(path[-1][1] - path[0][1])) != 1:
            return None
        if not self.must <= seen or not self.limb.arc_ok(self.s, self.c, path):
            return None
        if not self.limb.centre_clear(path + [path[0]] if closed else path):
            return None
        return list(path)

    def next_steps(self, path, seen):
        """The neighbours the path may step to, in the order they are tried."""
        k, n, last = len(path), self.n, path[-1]
        zl, zt = self.zero_lon, self.zero_lat
        nxt = [(last[0] + dx, last[1] + dy) for dx, dy in chains.N8]
        nxt = [q for q in nxt if q in self.band and q not in seen and self.limb.free(q, self.s, k)]
        # a longitude or latitude 0 the layout puts further on must stay within reach
        kz = min((j for j in zl if j > k), default=None)
        if kz is not None:
            nxt = [q for q in nxt if abs(q[0]) <= kz - k]
        kz = min((j for j in zt if j > k), default=None)
        if kz is not None:
            nxt = [q for q in nxt if abs(q[1]) <= kz - k]
        if self.closed:
            left = n - k - 1
            nxt = [q for q in nxt if max(abs(q[0] - path[0][0]), abs(q[1] - path[0][1])) <= left + 1]
            nxt.sort(key=lambda q: (-self.advance(last, q) if k < n / 2 else
                                    max(abs(q[0] - path[0][0]), abs(q[1] - path[0][1])), q))
        else:
            kz = min((j for j in zl if j > k), default=None)
            if kz is not None and k >= kz / 2:
                # head back to the meridian the layout puts this pair on
                nxt.sort(key=lambda q: (abs(q[0]), -self.advance(last, q), q))
            else:
                nxt.sort(key=lambda q: (-self.advance(last, q), q))
        return nxt

    def dfs(self, path, seen):
        self.count += 1
        if self.count > self.budget:
            return None
        if len(path) == self.n:
            return self.finished(path, seen)
        for q in self.next_steps(path, seen):
            path.append(q)
            seen.add(q)
            got = self.dfs(path, seen)
            if got:
                return got
            path.pop()
            seen.discard(q)
        return None

    def run(self):
        limb, s, closed = self.limb, self.s, self.closed
        sys.setrecursionlimit(10000)
        for p in self.starts:
            if not limb.free(p, s, 0) or (closed and whole_point(p) and (s, 0) not in limb.fixed):
                continue
            self.count = 0
            got = self.dfs([p], {p})
            if got:
                return got + [got[0]] if closed else got
        return None


class LimbBuilder:
    def __init__(self, builder):
        self.builder = builder
        layout = builder.layout
        self.slots = plan_records(layout, median=(), first=RUN_FIRST, last=RUN_LAST, kind=11)
        self.target = targets(self.slots, builder)
        # a record whose limb angle the layout fixes on its own (limb_angles over
        # that one record): no arc elsewhere may win it for a better source
        self.pinned = {f.fields[0]: (f.fields[2], f.fields[3]) for f in layout.facts
                       if f.kind == "limb_angles" and not f.unmet and f.fields[0] == f.fields[1]
                       and f.fields[4] == 1 and None not in f.fields[2:4]
                       and float(f.fields[2]) <= float(f.fields[3])}
        outline_pts = set()
        self.outline_centres = []
        for s in builder.order:
            pts = builder.records[s].points
            outline_pts.update(pts)
            if max(grid.dist(p) for p in pts) > 100:
                self.outline_centres.append(centre(pts))
        self.limb_dots = [layout.grids[p] for p in range(DOTS_FIRST + 2, DOTS_LAST + 1, 4)]
        self.taken = set(outline_pts) | set(self.limb_dots) | {(x, y) for _, x, y, _ in layout.seeds}
        # the rooms the closed outlines keep for the strips and patches of single dots
        self.taken |= {p for room in layout.encloses.values() for p in room}
        self.fixed = {}      # (start, k) -> grid point, k from 0
        self.moved = {}      # start -> grid units a closed shape was moved toward a limb dot
        for s, c, cl in self.slots:
            for k in range(c):
                if s + 2 + 2 * k in layout.grids:
                    self.fixed[(s, k)] = layout.grids[s + 2 + 2 * k]
        self.taken.update(self.fixed.values())
        for s, c, cl in self.slots:
            self.taken.update(layout.holds.get(s, ()))
        self.rows = {}       # (start, k) -> the grid row a listed latitude fixes
        for p, t in layout.values.items():
            if RUN_FIRST <= p <= RUN_LAST and "." in t:
                st = max(x for x, c, cl in self.slots if x <= p)
                k, odd = divmod(p - st - 2, 2)
                if odd and k >= 0 and (st, k) not in self.fixed:
                    self.rows[(st, k)] = round(125 * math.sin(math.radians(float(t))))
        self.zero_lon = {}   # start -> pair indices whose longitude is the listed 0
        self.zero_lat = {}
        for p, t in layout.values.items():
            if RUN_FIRST <= p <= RUN_LAST and t == "0":
                s = max(st for st, c, cl in self.slots if st <= p)
                k, odd = divmod(p - s - 2, 2)
                (self.zero_lat if odd else self.zero_lon).setdefault(s, set()).add(k)
        feats = lunar_sources.load_nomenclature()
        albedo = lunar_sources.sample_albedo(lunar_sources.load_albedo())
        craters = ring_craters(feats)
        self.craters = [(f, limb_angle(grid.to_grid(f["lon"], f["lat"])),
                         math.degrees(f["diam"] / 2 / 1737.4)) for f in craters]
        self.ring = {(x, y) for x in range(-125, 126) for y in range(-125, 126)
                     if in_ring((x, y)) and not whole_point((x, y))}
        self.features = feature_sources(craters, albedo)
        self.records = {}
        self.returns = 0
        self.dot_reached = set()
        # one grid unit from a limb dot only for the four dots nearest the centre
        keep = sorted(self.limb_dots, key=lambda p: (grid.dist(p), p))[:4]
        self.dot_ring = {(x + dx, y + dy) for x, y in self.limb_dots if (x, y) not in keep
                         for dx, dy in chains.N8} - self.taken
        self.taken |= self.dot_ring

    # what a point may be
    def free(self, p, s, k):
        if (s, k) in self.fixed:
            return p == self.fixed[(s, k)]
        if (s, k) in self.rows and p[1] != self.rows[(s, k)]:
            return False
        if p in self.builder.layout.holds.get(s, ()):
            return True
        if p in self.taken or p in (OUTERMOST, INNERMOST):
            return False
        if not in_ring(p):
            return False
        if whole_point(p):
            if p[0] == 0 and p[1] != 0:
                return k in self.zero_lon.get(s, ()) or (s < 20001 and self.spare_lon_zero(s))
            if p[1] == 0 and p[0] != 0:
                return k in self.zero_lat.get(s, ())
            return p in self.builder.layout.holds.get(s, [])
        if k in self.zero_lon.get(s, ()) or k in self.zero_lat.get(s, ()):
            return False
        return True

    def spare_lon_zero(self, s):
        """The one longitude 0 of positions 19423..20000 that the layout leaves free."""
        used = sum(1 for r, pts in self.records.items() if r < 20001 for p in pts if p[0] == 0)
        return used == 0

    def arc_ok(self, s, c, arc):
        returns = len(arc) - len(set(arc))
        if returns and (c < 20 or self.returns + returns > MAX_RETURNS
                        or any(a == b for a, b in zip(arc, arc[1:]))):
            return False
        if not all(self.free(p, s, k) for k, p in enumerate(arc)):
            return False
        need = set(self.builder.layout.holds.get(s, []))
        if not need <= set(arc):
            return False
        if s < 20001 and sum(1 for p in arc if p[0] == 0) > 1:
            return False
        ds = [grid.dist(p) for p in arc]
        if max(ds) - min(ds) > MAX_ACROSS:
            return False
        return True

    def dot_score(self, arc):
        """Lower for a line that brings a limb dot no polyline reaches yet
        within two or three grid units of it."""
        bonus = 0
        for d in self.limb_dots:
            if d in self.dot_reached:
                continue
            m = min(max(abs(d[0] - p[0]), abs(d[1] - p[1])) for p in arc)
            if m in (2, 3):
                bonus -= 3
        return bonus

    def centre_clear(self, pts):
        return self.centre_clear_at(centre(pts))

    def centre_clear_at(self, c):
        return all(math.hypot(c[0] - o[0], c[1] - o[1]) >= CENTRE_CLEARANCE for o in self.outline_centres)

    def score(self, s, arc, chain):
        a = mean_angle(arc)
        t = self.target[s]
        bonus = 0 if chain.source.startswith("rim of") else 0.5
        if s in self.pinned and not stream_facts.within_written(a, *self.pinned[s]):
            bonus += 1000
        return angle_gap(a, t) + bonus + self.dot_score(arc)

    def allowed_points(self, s, c):
        """Grid points some pair of the record at s may take."""
        own = {self.fixed[(s, k)] for k in range(c) if (s, k) in self.fixed}
        own |= set(self.builder.layout.holds.get(s, ()))
        base = {p for p in self.ring if p not in self.taken}
        extra = set()
        if s in self.zero_lon or (s < 20001 and self.spare_lon_zero(s)):
            extra |= {(0, y) for y in range(-125, 126) if in_ring((0, y)) and (0, y) not in self.taken}
        if s in self.zero_lat:
            extra |= {(x, 0) for x in range(-125, 126) if in_ring((x, 0)) and (x, 0) not in self.taken}
        return base | extra | own

    def local_chains(self, s, c, closed):
        """Borders of the features about the record's target angle, cut to the
        points the record may take: a rim or an edge as far as it runs free;
        for a closed shape, the border of the feature's size nearest the
        record's count, brought to it a cell at a time."""
        t = self.target[s]
        allowed = self.allowed_points(s, c)
        must = [self.fixed[(s, k)] for k in range(c) if (s, k) in self.fixed]
        must += list(self.builder.layout.holds.get(s, ()))
        window = 30 if closed else 18
        for key, angle, centre_xy, sizes in self.features:
            if angle_gap(angle, t) > window:
                continue
            best = None
            for name, pts in sizes:
                cut = pts & allowed
                if len(cut) < 2:
                    continue
                blob = largest_component(cut | set(must)) if must else largest_component(cut)
                if len(blob) < 2:
                    continue
                cyc = chains.trace_boundary(blob)
                if not closed:
                    yield Chain(cyc, name)
                    continue
                off = abs(len(cyc) - (c - 1))
                if best is None or off < best[0]:
                    best = (off, name, blob)
            if closed and best is not None and best[0] <= 8:
                cyc = fit_closed(best[2], c - 1, allowed, must)
                if cyc:
                    yield Chain(cyc, best[1] + ("" if best[0] == 0 else " (a cell or two off)"))

    def candidates(self, s, c, closed):
        pool = list(self.local_chains(s, c, closed))
        for ch in pool:
            n = len(ch.points)
            pts = ch.points
            if closed:
                if n != c - 1 or len(set(pts)) != n:
                    continue
                if any(max(abs(a[0] - b[0]), abs(a[1] - b[1])) != 1 for a, b in zip(pts, pts[1:] + pts[:1])):
                    continue
                firsts = list(range(n))
                if (s, 0) in self.fixed:
                    firsts = [k for k in range(n) if pts[k] == self.fixed[(s, 0)]]
                for k0 in firsts:
                    if (s, 0) not in self.fixed and whole_point(pts[k0]):
                        continue
                    for d in (1, -1):
                        cyc = [pts[(k0 + d * i) % n] for i in range(n)]
                        arc = cyc + [cyc[0]]
                        if self.free_closing(s, c, arc) and self.arc_ok(s, c, cyc):
                            yield arc, ch
            else:
                if n < c:
                    continue
                head = [self.fixed[(s, 0)]] if (s, 0) in self.fixed and self.fixed[(s, 0)] not in pts else []
                for k0 in range(n):
                    arc = head + [pts[(k0 + i) % n] for i in range(c - len(head))]
                    if any(max(abs(a[0] - b[0]), abs(a[1] - b[1])) != 1 for a, b in zip(arc, arc[1:])):
                        continue
                    for cand in ((arc, arc[::-1]) if not head else (arc,)):
                        if self.arc_ok(s, c, cand):
                            yield cand, ch
                    if head:
                        back = head + [pts[(k0 - i) % n] for i in range(c - 1)]
                        if all(max(abs(a[0] - b[0]), abs(a[1] - b[1])) == 1 for a, b in zip(back, back[1:])) \
                                and self.arc_ok(s, c, back):
                            yield back, ch

    def band(self, s, c, window):
        """The rims and edges of the features about the record's target
        angle, as far as the record may take their points."""
        t = self.target[s]
        allowed = self.allowed_points(s, c)
        out = set()
        for key, angle, centre_xy, sizes in self.features:
            if angle_gap(angle, t) > window:
                continue
            for name, pts in sizes:
                if "taken at" in name and not any(f"{v:.2f}" in name for v in (0.80, 1.20, 1.40)):
                    continue
                edge = {p for p in pts if any((p[0] + dx, p[1] + dy) not in pts for dx, dy in chains.N8)}
                out |= edge & allowed
        return out

    def path_search(self, s, c, closed, window=12, budget=40000, widen=0):
        """A chain of c pairs through the band of rims and edges about the
        target: the pairs the layout fixes at their places, every step to a
        neighbour; closed shapes come back to their first point."""
        return PathSearch(self, s, c, closed, window, budget, widen).run()

    def free_closing(self, s, c, arc):
        return (s, c - 1) not in self.fixed or self.fixed[(s, c - 1)] == arc[-1]

    def place(self, s, c, closed):
        fixed_all = all((s, k) in self.fixed for k in range(c))
        if fixed_all:
            arc = [self.fixed[(s, k)] for k in range(c)]
            return arc, "the layout's own points"
        best = None
        south = s >= SOUTH_FIRST
        for arc, ch in self.candidates(s, c, closed):
            sc = self.score(s, arc, ch)
            if not closed and c >= 2:
                # open lines are traced in the direction of their pass
                rising = angle_gap(limb_angle(arc[-1]), limb_angle(arc[0]) + 1) < \
                    angle_gap(limb_angle(arc[-1]), limb_angle(arc[0]) - 1)
                if s >= NORTH_FIRST and rising == south:
                    sc += 0.2
            if best is not None and sc >= best[0]:
                continue
            if not self.centre_clear(arc):
                continue
            best = (sc, arc, ch.source)
        if best is None:
            for widen, window in ((0, 12), (0, 20), (1, 12), (1, 20), (2, 20), (3, 30), (5, 30), (8, 40)):
                arc = self.path_search(s, c, closed, window, widen=widen)
                if arc:
                    near = "" if not widen else f", within {widen} grid unit{'s' if widen > 1 else ''} of them"
                    return arc, "rims and edges by the limb, followed from one to the next" + near
            return None, None
        return best[1], best[2]

    def build(self):
        failures = []
        for s, c, cl in self.slots:
            arc, source = self.place(s, c, bool(cl))
            if arc is None:
                failures.append(s)
                continue
            self.records[s] = arc
            self.sources[s] = source
            for d in self.limb_dots:
                if min(max(abs(d[0] - p[0]), abs(d[1] - p[1])) for p in arc) <= 3:
                    self.dot_reached.add(d)
            self.returns += len(arc) - len(set(arc)) - (1 if cl else 0)
            self.taken.update(arc)
        self.long_steps()
        self.near_dots()
        order = PassOrder(self)
        order.points = Counter(p for arc in self.records.values() for p in arc)
        self.order_failures = order.fit()
        sense = TracingSense(self)
        sense.spurs(order)
        sense.near_closing(order)
        sense.level_and_flat(order)
        sense.axis_steps(order)
        sense.fit()
        return failures

    # -- the limb dots' nearest polyline points -----------------------------------
    def near_dots(self, rounds=120):
        """Slides open lines by a point or two along their ends (one end given
        up, a free neighbour of the other taken), and moves closed shapes by a
        grid unit, while that brings the limb dots' distances to their nearest
        polyline point nearer DOT_DISTANCES, the dots beyond the farthest of
        them first nearer to it."""
        far = max(DOT_DISTANCES)

        def off(h):
            # how far the distances are from the wanted ones, and how far the
            # dots beyond the farthest wanted distance lie beyond it
            return (sum(abs(h.get(k, 0) - DOT_DISTANCES.get(k, 0)) for k in set(h) | set(DOT_DISTANCES))
                    + sum((k - far) * n for k, n in h.items() if k > far))
        self.taken = {p for p in self.taken if p not in self.dot_ring}
        self.taken |= {p for arc in self.records.values() for p in arc}
        movable = sorted(s for s, c, cl in self.slots
                         if s in self.records and c >= 2 and not self.constrained(s, c)
                         and all(max(abs(a[0] - b[0]), abs(a[1] - b[1])) == 1
                                 for a, b in zip(self.records[s], self.records[s][1:])))
        closed = {s for s, c, cl in self.slots if cl}
        points = Counter(p for arc in self.records.values() for p in arc)
        dist = {d: ring_distance(d, points) for d in self.limb_dots}
        for _ in range(rounds):
            base = off(Counter(dist.values()))
            if base == 0:
                return
            best = None
            for d in self.limb_dots:
                for s in movable:
                    arc = self.records[s]
                    if min(max(abs(d[0] - p[0]), abs(d[1] - p[1])) for p in arc) > SLIDE_REACH:
                        continue
                    moves = self.shifts(arc) if s in closed else self.slides(arc, d, depth=SLIDE_DEPTH)
                    for new in moves:
                        trial = points.copy()
                        trial.subtract(arc)
                        trial.update(new)
                        trial = +trial
                        near = [e for e in self.limb_dots
                                if min(max(abs(e[0] - p[0]), abs(e[1] - p[1])) for p in arc + new) <= 8]
                        h = dict(dist)
                        for e in near:
                            h[e] = ring_distance(e, trial)
                        score = off(Counter(h.values()))
                        if score < base and (best is None or (score, s) < best[:2]):
                            best = (score, s, new, h, trial)
            if best is None:
                return
            score, s, new, dist, points = best
            self.taken.difference_update(self.records[s])
            if s in closed:
                step = (new[0][0] - self.records[s][0][0], new[0][1] - self.records[s][0][1])
                self.moved[s] = tuple(a + b for a, b in zip(self.moved.get(s, (0, 0)), step))
            self.records[s] = new
            self.taken.update(new)

    def shifts(self, ring):
        """The closed shape moved by one grid unit in each of the eight directions."""
        own = set(ring)
        for dx, dy in chains.N8:
            new = [(x + dx, y + dy) for x, y in ring]
            if any((q in self.taken and q not in own) or not in_ring(q) or whole_point(q) for q in new):
                continue
            ds = [grid.dist(p) for p in new]
            if max(ds) - min(ds) <= MAX_ACROSS and self.centre_clear(new):
                yield new

    def slides(self, arc, dot, depth=1):
        """The line moved by one point (or by depth points, one at a time)
        toward the dot at either end."""
        for end in (len(arc) - 1, 0):
            q0 = arc[end]
            rest = arc[1:] if end else arc[:-1]
            for dx, dy in chains.N8:
                q = (q0[0] + dx, q0[1] + dy)
                if q == dot or q in self.taken or q in arc or not in_ring(q) or whole_point(q):
                    continue
                new = rest + [q] if end else [q] + rest
                ds = [grid.dist(p) for p in new]
                if max(ds) - min(ds) <= MAX_ACROSS and self.centre_clear(new):
                    yield new
                    if depth > 1:
                        yield from self.slides(new, dot, depth - 1)

    def constrained(self, s, c):
        return (any((s, k) in self.fixed or (s, k) in self.rows for k in range(c))
                or s in self.zero_lon or s in self.zero_lat or s in self.builder.layout.holds)

    def skip(self, s, c, arc, kind):
        """The record with one of its points left out where its neighbours lie
        along a row, column or diagonal (two of them for a step of three),
        or, for kind "knight", where they lie two and one units apart; a free
        neighbour of an end makes up the count. None where it does not go."""
        drop = 2 if kind == 3 else 1
        for i in range(1, len(arc) - drop):
            a, b = arc[i - 1], arc[i + drop]
            dx, dy = b[0] - a[0], b[1] - a[1]
            if kind == "knight":
                good = sorted((abs(dx), abs(dy))) == [1, 2]
            else:
                good = max(abs(dx), abs(dy)) == drop + 1 and (dx == 0 or dy == 0 or abs(dx) == abs(dy))
            if not good:
                continue
            rest = arc[:i] + arc[i + drop:]
            while rest is not None and len(rest) < len(arc):
                rest = self.extend(rest)
            if rest is not None:
                return rest, arc[i:i + drop]
        return None

    def extend(self, arc):
        """The line made longer by a free neighbour of its last or first point."""
        for end in (len(arc) - 1, 0):
            q0 = arc[end]
            for dx, dy in chains.N8:
                q = (q0[0] + dx, q0[1] + dy)
                if q in self.taken or q in arc or not in_ring(q) or whole_point(q):
                    continue
                new = arc + [q] if end else [q] + arc
                ds = [grid.dist(p) for p in new]
                if max(ds) - min(ds) > MAX_ACROSS or not self.centre_clear(new):
                    continue
                return new
        return None

    def long_steps(self):
        """Ten steps of two grid units and one of three in the records that
        begin in 20001..22000, and the knight's step of the record at 22613."""
        wants = [(22613, "knight")]
        block = [(s, c) for s, c, cl in self.slots
                 if 20001 <= s <= 22000 and not cl and c >= 4 and not self.constrained(s, c)]
        block.sort(key=lambda t: (-t[1], t[0]))
        wants += [(None, 3)] + [(None, 2)] * 10
        used = set()
        for s0, kind in wants:
            for s, c in ([(s0, len(self.records[s0]))] if s0 else block):
                if s in used or s not in self.records:
                    continue
                got = self.skip(s, c, self.records[s], kind)
                if got is None:
                    continue
                new, dropped = got
                self.taken.difference_update(dropped)
                self.taken.update(new)
                self.records[s] = new
                used.add(s)
                break


# -- the order of the passes ----------------------------------------------------------

def record_angle(arc, closed):
    """Limb angle of a record: that of the mean of its distinct points."""
    return mean_angle(arc[:-1] if closed else arc)


def turn(a, b):
    """The signed change from limb angle a to b, degrees in -180..180."""
    return (b - a + 180.0) % 360.0 - 180.0


def written_half(text):
    """Half a unit in the last decimal written, less a hair for rounding."""
    return 0.5 * 10 ** -decimals_of(text) - 1e-6


def step_profile(arc):
    """Steps by length and straightness, and returns to a point passed."""
    steps = Counter((max(abs(a[0] - b[0]), abs(a[1] - b[1])),
                     a[0] == b[0] or a[1] == b[1] or abs(a[0] - b[0]) == abs(a[1] - b[1]))
                    for a, b in zip(arc, arc[1:]))
    return steps, len(arc) - len(set(arc))


class PassOrder:
    """The order of the two passes by limb angle, as the layout states it:
    each pass rises (up) or falls from record to record but for its steps
    back, a listed step (limb_step) of its size, the others at most
    MAX_BACK; the nearly empty sector holds only the records named in it;
    a record's own limb angle and the change over a whole pass as written.
    A record that breaks one of these is moved a little along the limb: an
    open line slid along its ends, or redrawn as a chain of neighbours on
    the rims and edges about its place (within two grid units of them), a
    closed shape shifted by a grid unit; the limb dots keep their distances
    to the nearest polyline point."""

    def __init__(self, limb):
        self.limb = limb
        layout = limb.builder.layout
        self.order = [(s, c, bool(cl)) for s, c, cl in limb.slots if s in limb.records]
        self.index = {s: i for i, (s, c, cl) in enumerate(self.order)}
        self.steps = {f.fields[0]: f.fields[1] for f in layout.facts_of("limb_step")}
        self.sector = empty_sector(layout)
        self.in_sector = set()
        self.own = {}       # start -> [(lo, hi)] of its limb angle, as written
        for f in layout.facts_of("limb_angles"):
            first, last, lo, hi, n = f.fields
            if first == last:
                self.own.setdefault(first, []).append((float(lo) - written_half(lo), float(hi) + written_half(hi)))
                if self.sector and (float(lo), float(hi)) == self.sector:
                    self.in_sector.add(first)
        self.placed_in_vain = set()   # (start, limb angle) placed anew in vain
        self.passes = []    # (first, last, direction, backs, total text)
        for f in layout.facts_of("limb_pass"):
            first, last, way, backs, total = f.fields
            self.passes.append((first, last, 1 if way == "up" else -1, backs, total))

    def angle(self, s):
        return record_angle(self.limb.records[s], self.order[self.index[s]][2])

    def pass_of(self, s):
        """The largest pass holding s."""
        got = [p for p in self.passes if p[0] <= s <= p[1]]
        return max(got, key=lambda p: p[1] - p[0]) if got else None

    def members(self, p):
        return [s for s, c, cl in self.order if p[0] <= s <= p[1]]

    # what each step must be
    def step_wants(self):
        """start -> 'fwd', 'back' or the listed change: what the step from the
        record before must be, in every pass; the steps back a pass needs
        beyond the listed ones are kept where they are, the smallest given up
        or the smallest forward steps taken back."""
        wants = {}
        for p in sorted(self.passes, key=lambda p: p[0] - p[1]):   # the whole passes first
            ss = self.members(p)
            d = p[2]
            for s in ss[1:]:
                wants[s] = self.steps.get(s, wants.get(s, "fwd"))
            inner = [q for q in self.passes if q is not p and p[0] <= q[0] and q[1] <= p[1]]
            free = [s for s in ss[1:] if s not in self.steps
                    and not any(q[0] < s <= q[1] for q in inner)]
            fixed_backs = sum(1 for s in ss[1:] if s not in free and (
                s in self.steps or wants.get(s) == "back"))
            inner_backs = sum(q[3] for q in inner) - sum(
                1 for q in inner for s in self.steps if q[0] < s <= q[1])
            need = p[3] - fixed_backs - inner_backs
            by_step = sorted(free, key=lambda s: (d * turn(self.angle(self.before(s)), self.angle(s)), s))
            backs = set(by_step[:max(need, 0)])
            for s in free:
                wants[s] = "back" if s in backs else "fwd"
        return wants

    def before(self, s):
        return self.order[self.index[s] - 1][0]

    def after(self, s):
        i = self.index[s] + 1
        return self.order[i][0] if i < len(self.order) else None

    def step_ok(self, s, step, wants):
        p = self.pass_of(s)
        if p is None or s == p[0]:
            return True
        w = wants.get(s, "fwd")
        d = p[2]
        if w == "fwd":
            return d * step > 0.02
        if w == "back":
            return -MAX_BACK < d * step < -0.02
        return abs(step - float(w)) <= written_half(w)

    def angle_ok(self, s, a):
        for lo, hi in self.own.get(s, ()):
            if not (lo <= a <= hi or lo <= a + 360 <= hi or lo <= a - 360 <= hi):
                return False
        if self.sector and s not in self.in_sector and RUN_FIRST <= s:
            lo, hi = self.sector
            if lo - 0.5 <= a < hi + 0.5:
                return False
        for p in self.passes:
            # the change over the pass is brought in by its first record
            if p[4] is not None and s == p[0]:
                first, last = a, self.angle(self.members(p)[-1])
                total = last - first
                if p[2] < 0:
                    while total > 0:
                        total -= 360
                else:
                    while total < 0:
                        total += 360
                if abs(total - float(p[4])) > written_half(p[4]):
                    return False
        return True

    def record_ok(self, s, a, wants):
        """Whether the record at s with limb angle a keeps every rule with its
        neighbours as they are."""
        if not self.angle_ok(s, a):
            return False
        b = self.before(s) if self.index[s] else None
        if b is not None and self.pass_of(s) and s != self.pass_of(s)[0]:
            if not self.step_ok(s, turn(self.angle(b), a), wants):
                return False
        n = self.after(s)
        if n is not None and self.pass_of(n) and n != self.pass_of(n)[0]:
            if not self.step_ok(n, turn(a, self.angle(n)), wants):
                return False
        return True

    def broken(self, wants, given_up=()):
        """The first record, in stream order, that breaks a rule with the one
        before it or on its own (those given up aside)."""
        for s, c, cl in self.order:
            if s < NORTH_FIRST or s in given_up:
                continue
            a = self.angle(s)
            if not self.angle_ok(s, a):
                return s, "own"
            p = self.pass_of(s)
            if p and s != p[0] and not self.step_ok(s, turn(self.angle(self.before(s)), a), wants):
                return s, "step"
        return None, None

    def fit(self, rounds=400, sweeps=2):
        """Moves records until every rule holds; the records it could not
        bring to order, as texts. A record given up in one sweep is tried
        again in the next, once the others have moved."""
        self.wants = wants = self.step_wants()
        for _ in range(sweeps):
            given_up = self.sweep(wants, rounds)
            if not given_up:
                break
        return [f"record {s}: limb angle {self.angle(s):.2f} out of the pass's order" for s in sorted(given_up)]

    def sweep(self, wants, rounds):
        tried = Counter()
        given_up = set()
        for _ in range(rounds):
            s, why = self.broken(wants, given_up)
            if s is None:
                break
            tried[s] += 1
            choices = [s] if why == "own" else [s, self.before(s)]
            if tried[s] > 2 and self.after(s):
                choices.append(self.after(s))
            if tried[s] > 6 or not any(self.move(r, wants) for r in choices if r is not None):
                given_up.add(s)
        return given_up

    def reshape(self, starts, wanted, n, spur=False):
        """Moves up to n of the records at starts to an arc for which
        wanted(start, arc) holds, each keeping every rule of the order; how
        many it moved."""
        done = 0
        for s in starts:
            if done >= n:
                break
            if not self.movable(s):
                continue
            c, closed = self.order[self.index[s]][1:]
            old = self.limb.records[s]
            band = self.limb.band(s, c, 20)
            best = None
            for new in self.options(s, c, closed, old, keep=wanted, spur=spur):
                if not self.record_ok(s, record_angle(new, closed), self.wants):
                    continue
                cost = (sum(1 for p in new if p not in band), sum(1 for p in new if p not in old))
                if best is None or cost < best[0]:
                    best = (cost, new)
            if best is not None:
                self.put(s, old, best[1])
                done += 1
        return done

    def desired(self, s, wants):
        """The limb angle the neighbours of s leave it, nearest the middle."""
        i = self.index[s]
        b = self.before(s) if i else None
        n = self.after(s)
        p = self.pass_of(s)
        d = p[2] if p else 1
        w = wants.get(s)
        if b is not None and w not in (None, "fwd", "back"):
            return (self.angle(b) + float(w)) % 360
        nw = wants.get(n) if n is not None else None
        if n is not None and nw not in (None, "fwd", "back"):
            return (self.angle(n) - float(nw)) % 360
        if b is not None and n is not None and self.pass_of(n) == p and s != p[0]:
            a_b, a_n = self.angle(b), self.angle(n)
            return (a_b + turn(a_b, a_n) / 2) % 360
        return self.angle(s)

    # moving a record
    def movable(self, s):
        """A record of the passes whose pairs the layout leaves free, but
        for the grid rows of listed latitudes, which its moves keep."""
        limb = self.limb
        c = self.order[self.index[s]][1]
        return (s >= NORTH_FIRST and not any((s, k) in limb.fixed for k in range(c))
                and s not in limb.zero_lon and s not in limb.zero_lat and s not in limb.builder.layout.holds)

    def move(self, s, wants):
        if not self.movable(s):
            return False
        limb = self.limb
        c, closed = self.order[self.index[s]][1:]
        old = limb.records[s]
        a0 = self.angle(s)
        best = None
        band = limb.band(s, c, 20)
        for new in self.options(s, c, closed, old):
            a = record_angle(new, closed)
            if not self.record_ok(s, a, wants):
                continue
            cost = (sum(1 for p in new if p not in band), sum(1 for p in new if p not in old), abs(turn(a0, a)))
            if best is None or cost < best[0]:
                best = (cost, new)
        if best is None:
            best = self.placed_anew(s, c, closed, old, wants)
        if best is None:
            return False
        self.put(s, old, best[1], best[2] if len(best) > 2 else None)
        return True

    def put(self, s, old, new, source=None):
        limb = self.limb
        limb.taken.difference_update(old)
        limb.taken.update(new)
        limb.records[s] = new
        self.points.subtract(old)
        self.points.update(new)
        self.points = +self.points
        if source is not None:
            limb.sources[s] = source + ", placed anew at its place in the pass"
        else:
            limb.sources[s] = limb.sources[s].split(", moved along the limb")[0] + ", moved along the limb to its place in the pass"

    def placed_anew(self, s, c, closed, old, wants):
        """The record placed again as the builder places it, aimed at the
        limb angle its neighbours leave it (and a little to either side):
        on the best rim or edge there, or else followed along the rims and
        edges from one to the next."""
        limb = self.limb
        keep_target = limb.target[s]
        want = self.desired(s, wants)
        if (s, round(want, 1)) in self.placed_in_vain:
            return None
        found = None
        limb.taken.difference_update(old)
        try:
            limb.target[s] = want
            arc, source = limb.place(s, c, closed)
            if self.fits_anew(s, closed, old, arc, wants):
                found = (arc, source)
            for shift in PLACE_SHIFTS:
                if found:
                    break
                limb.target[s] = (want + shift) % 360
                for widen, window in PLACE_WIDTHS:
                    arc = limb.path_search(s, c, closed, window, budget=PLACE_BUDGET, widen=widen)
                    if self.fits_anew(s, closed, old, arc, wants):
                        near = "" if not widen else f", within {widen} grid unit{'s' if widen > 1 else ''} of them"
                        found = (arc, "rims and edges by the limb, followed from one to the next" + near)
                        break
        finally:
            limb.taken.update(old)
            limb.target[s] = keep_target
        if found is None:
            self.placed_in_vain.add((s, round(want, 1)))
            return None
        limb.target[s] = want
        return ((0,), found[0], found[1])

    def fits_anew(self, s, closed, old, arc, wants):
        limb = self.limb
        return (arc is not None and self.record_ok(s, record_angle(arc, closed), wants)
                and not any(p in limb.taken for p in arc) and self.dots_kept(old, arc))

    def options(self, s, c, closed, old, keep=None, spur=False):
        """Arcs the record at s may take instead of old, each keeping its
        steps, returns, whole numbers, the ring and the limb dots' distances."""
        limb = self.limb
        limb.taken.difference_update(old)
        try:
            steps, returns = step_profile(old)
            profile = (steps, returns + (1 if spur else 0))
            wholes = sorted(p for p in old if whole_point(p))
            rows = [(k, y) for (r, k), y in limb.rows.items() if r == s]
            seen = set()
            for new in (self.spurred(old) if spur else self.raw_options(s, c, closed, old)):
                key = tuple(new)
                if key in seen or new == old:
                    continue
                seen.add(key)
                if keep is not None and not keep(s, new):
                    continue
                if step_profile(new) != profile or sorted(p for p in new if whole_point(p)) != wholes:
                    continue
                if any(new[k][1] != y for k, y in rows):
                    continue
                if any((p in limb.taken) or not (in_ring(p) or p in old) for p in new):
                    continue
                ds = [grid.dist(p) for p in new]
                if max(ds) - min(ds) > MAX_ACROSS or not limb.centre_clear(new):
                    continue
                if not self.dots_kept(old, new):
                    continue
                yield new
        finally:
            limb.taken.update(old)

    def spurred(self, old):
        """The line with a spur: out to a free neighbour of one of its
        inner points and back, the last two points given up."""
        for i in range(len(old) // 3, len(old) - 3):
            for dx, dy in chains.N8:
                q = (old[i][0] + dx, old[i][1] + dy)
                if q not in old:
                    yield old[:i + 1] + [q, old[i]] + old[i + 1:-2]

    def raw_options(self, s, c, closed, old):
        limb = self.limb
        if closed:
            for dx, dy in chains.N8:
                yield [(x + dx, y + dy) for x, y in old]
            return
        yield from limb.slides(old, None, depth=3)
        if c <= ENUMERATE_MAX and step_profile(old) == (Counter({(1, True): c - 1}), 0):
            yield from self.chains_about(s, c, old)

    def chains_about(self, s, c, old, widen=2, budget=60000):
        """Chains of c neighbouring points on the rims and edges about the
        record (widened by widen grid units), near its place."""
        limb = self.limb
        band = limb.band(s, c, 20)
        allowed = {p for p in limb.allowed_points(s, c) if not whole_point(p)}
        for _ in range(widen):
            band |= {(x + dx, y + dy) for x, y in band for dx, dy in chains.N8} & allowed
        mx = sum(p[0] for p in old) / len(old)
        my = sum(p[1] for p in old) / len(old)
        region = {p for p in band & allowed if math.hypot(p[0] - mx, p[1] - my) <= CHAIN_REACH}
        count = [0]

        def grow(path):
            count[0] += 1
            if count[0] > budget:
                return
            if len(path) == c:
                yield list(path)
                return
            last = path[-1]
            for dx, dy in chains.N8:
                q = (last[0] + dx, last[1] + dy)
                if q in region and q not in path:
                    path.append(q)
                    yield from grow(path)
                    path.pop()
        for p in sorted(region, key=lambda p: (math.hypot(p[0] - old[0][0], p[1] - old[0][1]), p)):
            yield from grow([p])

    def dots_kept(self, old, new):
        """Whether the limb dots keep their distances to the nearest polyline
        point, as a tally: a dot may move nearer where another moves away."""
        limb = self.limb
        trial = None
        before, after = Counter(), Counter()
        for d in limb.limb_dots:
            if min(max(abs(d[0] - p[0]), abs(d[1] - p[1])) for p in old + new) > 8:
                continue
            if trial is None:
                trial = self.points.copy()
                trial.subtract(old)
                trial.update(new)
                trial = +trial
            before[ring_distance(d, self.points)] += 1
            after[ring_distance(d, trial)] += 1
        return before == after


class TracingSense:
    """Which way the open lines of the passes run from their first pair to
    their last: the layout's counts of lines traced the way their pass goes
    (traced_along), of lines ending north or south of their start
    (ends_toward) and of records turning one way or the other (turns) are
    met by turning lines round, which keeps every point and so every limb
    angle; the line turned round is each time the one that brings the
    counts nearest the layout's."""

    def __init__(self, limb):
        self.limb = limb
        layout = limb.builder.layout
        self.along = [f.fields for f in layout.facts_of("traced_along")]
        self.toward = [f.fields for f in layout.facts_of("ends_toward")]
        self.turns = [f.fields for f in layout.facts_of("turns") if RUN_FIRST <= f.fields[0] <= RUN_LAST]
        self.closed = {s: bool(cl) for s, c, cl in limb.slots}

    def off(self):
        """How far the counts are from the layout's."""
        recs = self.limb.records
        total = 0
        for first, last, way, n, of in self.along:
            chosen = [s for s in recs if first <= s <= last and not self.closed[s]]
            got = sum(1 for s in chosen if (turn(limb_angle(recs[s][0]), limb_angle(recs[s][-1])) > 0) == (way == "up"))
            total += abs(got - n)
        for first, last, north, south, level in self.toward:
            ys = [recs[s][-1][1] - recs[s][0][1] for s in recs if first <= s <= last]
            total += abs(sum(1 for d in ys if d > 0) - north) + abs(sum(1 for d in ys if d < 0) - south)
        for first, last, which, least, cw, acw, none in self.turns:
            chosen = [s for s in recs if first <= s <= last and len(recs[s]) >= least
                      and (which in ("all", "either") or self.closed[s] == (which == "closed"))]
            areas = [twice_area(recs[s][:-1] if self.closed[s] else recs[s]) for s in chosen]
            got_cw, got_acw = sum(1 for a in areas if a > 0), sum(1 for a in areas if a < 0)
            dev = abs(got_cw - cw) + abs(got_acw - acw)
            if which == "either":
                dev = min(dev, abs(got_cw - acw) + abs(got_acw - cw))
            total += dev
        return total

    def axis_steps(self, order):
        """Lines redrawn (by order's moves) with more or fewer steps along a
        row or column in place of diagonal ones, to the layout's axis
        step_table of the run's last records; each keeps how near it ends to
        its start, whether it ends level and whether it encloses an area."""
        recs = self.limb.records
        axis = lambda arc: sum(1 for a, b in zip(arc, arc[1:]) if (a[0] == b[0]) != (a[1] == b[1]))
        gap = lambda arc: min(3, max(abs(arc[-1][0] - arc[0][0]), abs(arc[-1][1] - arc[0][1])))
        kind = lambda arc: (gap(arc), arc[-1][1] == arc[0][1], twice_area(arc) == 0)
        for f in self.limb.builder.layout.facts_of("step_table"):
            first, last, which, bins = f.fields
            if which != "axis" or not RUN_FIRST <= first <= RUN_LAST:
                continue
            want = next((n for (lo, hi), n in bins if (lo, hi) == (1, 1)), None)
            chosen = [s for s in sorted(recs) if first <= s <= last and not self.closed[s]]
            for _ in range(40):
                got = sum(axis(recs[s]) for s in chosen)
                if want is None or got == want:
                    break
                more = want - got
                ok = lambda s, arc: (kind(arc) == kind(recs[s])
                                     and 0 < (axis(arc) - axis(recs[s])) * (1 if more > 0 else -1) <= abs(more))
                if not order.reshape(chosen, ok, 1):
                    break

    def spurs(self, order):
        """Spurs traced out and back in the long lines, as many as the
        layout's returns of the run ask for beyond those the lines have."""
        recs = self.limb.records
        for first, last, n_records, times in (f.fields for f in self.limb.builder.layout.facts_of("revisits")):
            if not RUN_FIRST <= first <= RUN_LAST or times is None:
                continue
            chosen = [s for s in sorted(recs) if first <= s <= last]
            got = sum(len(recs[s]) - len(set(recs[s])) - (1 if self.closed[s] else 0) for s in chosen)
            longs = [s for s in chosen if not self.closed[s] and len(recs[s]) >= 20]
            for _ in range(max(0, times - got)):
                if not order.reshape(longs, lambda s, arc: True, 1, spur=True):
                    break

    def near_closing(self, order):
        """Open lines redrawn (by order's moves) as outlines stopping a grid
        unit or two short of closing, as many as the layout's closing_gaps
        asks for, the shortest first."""
        recs = self.limb.records
        gap = lambda arc: max(abs(arc[-1][0] - arc[0][0]), abs(arc[-1][1] - arc[0][1]))
        short = lambda s, arc: 1 <= gap(arc) <= 2
        for f in self.limb.builder.layout.facts_of("closing_gaps"):
            first, last, least, bins = f.fields
            if not RUN_FIRST <= first <= RUN_LAST:
                continue
            want = next((n for (lo, hi), n in bins if (lo, hi) == (1, 2)), None)
            if want is None:
                continue
            chosen = sorted((s for s in recs if first <= s <= last and not self.closed[s] and len(recs[s]) >= least),
                            key=lambda s: (len(recs[s]), s))
            got = sum(1 for s in chosen if short(s, recs[s]))
            if got < want:
                order.reshape([s for s in chosen if not short(s, recs[s])], short, want - got)

    def level_and_flat(self, order):
        """Lines redrawn (by order's moves) where the layout asks for fewer
        lines ending level with their start, or for more or fewer records
        that enclose no area, than the passes have."""
        recs = self.limb.records
        gap = lambda arc: min(3, max(abs(arc[-1][0] - arc[0][0]), abs(arc[-1][1] - arc[0][1])))
        for first, last, north, south, level in self.toward:
            flat = [s for s in sorted(recs) if first <= s <= last and recs[s][-1][1] == recs[s][0][1]]
            if len(flat) > level:
                order.reshape(flat, lambda s, arc: arc[-1][1] != arc[0][1] and gap(arc) == gap(recs[s]),
                              len(flat) - level)
        for first, last, which, least, cw, acw, none in self.turns:
            chosen = [s for s in sorted(recs) if first <= s <= last and s >= NORTH_FIRST and len(recs[s]) >= least
                      and not self.closed[s]]
            flat = [s for s in chosen if twice_area(recs[s]) == 0]
            if len(flat) < none:
                order.reshape([s for s in chosen if s not in flat],
                              lambda s, arc: twice_area(arc) == 0 and gap(arc) == gap(recs[s]), none - len(flat))
            elif len(flat) > none:
                order.reshape(flat, lambda s, arc: twice_area(arc) != 0 and gap(arc) == gap(recs[s]), len(flat) - none)

    def fit(self):
        """Turns lines round, one at a time or, where no single one helps,
        two at a time, while that brings the counts nearer the layout's; how
        far they stay from it."""
        limb = self.limb
        turnable = sorted(s for s, c, cl in limb.slots
                          if s in limb.records and s >= NORTH_FIRST and not cl and c >= 2
                          and not limb.constrained(s, c))
        base = self.off()
        while base:
            best = self.best_turn(turnable, base, ())
            if best is None:
                for s in turnable:
                    limb.records[s].reverse()
                    best = self.best_turn([q for q in turnable if q > s], base, (s,))
                    limb.records[s].reverse()
                    if best is not None:
                        break
            if best is None:
                break
            base = best[0]
            for s in best[1]:
                limb.records[s].reverse()
        return base

    def best_turn(self, turnable, base, turned):
        """(counts off, the lines turned) of the one line that, turned round
        with those already turned, brings the counts nearest; None if none
        brings them nearer than base."""
        limb = self.limb
        best = None
        for s in turnable:
            limb.records[s].reverse()
            got = self.off()
            limb.records[s].reverse()
            if got < base and (best is None or got < best[0]):
                best = (got, turned + (s,))
        return best


def twice_area(points):
    """Shoelace sum, x right and y down: positive runs clockwise in the picture."""
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))


def build(builder):
    """List of RunRecord, in stream order: the limb-zone polylines, then the
    limb dots."""
    limb_builder = LimbBuilder(builder)
    limb_builder.sources = {}
    failures = limb_builder.build()
    builder.limb_failures = failures
    out = []
    for s, c, cl in limb_builder.slots:
        if s not in limb_builder.records:
            continue
        pts = limb_builder.records[s]
        moved = f", moved by {limb_builder.moved[s]}" if s in limb_builder.moved else ""
        source = limb_builder.sources[s] + moved
        out.append(RunRecord(s, 11, [builder.enc.pair(*p) for p in pts], pts, source))
    for k, p in enumerate(limb_builder.limb_dots):
        out.append(RunRecord(DOTS_FIRST + 4 * k, 55, [builder.enc.pair(*p)], [p],
                             "a small crater by the limb"))
    builder.limb_builder = limb_builder
    return out


def check(builder, records):
    """Facts of the layout the run does not meet, as texts."""
    out = []
    fails = getattr(builder, "limb_failures", [])
    if fails:
        out.append(f"limb-zone records not placed: {fails}")
    polys = [r for r in records if r.kind == 11]
    pts_all, steps = polyline_points(polys)
    out += check_records_listed(builder.layout, records)
    out += check_points_and_steps(builder, polys, pts_all, steps)
    out += check_whole_numbers(builder.layout, polys)
    # centres apart from the closed outlines'
    limb_builder = builder.limb_builder
    for r in polys:
        if not limb_builder.centre_clear(r.points):
            out.append(f"record {r.start}: centre nearer than {CENTRE_CLEARANCE} to an outline's")
    out += check_limb_dots(builder, records, pts_all)
    out += check_long_steps(polys)
    return out


def polyline_points(polys):
    """How many polylines hold each grid point, and the steps by length in grid units."""
    pts_all = Counter()
    steps = Counter()
    for r in polys:
        distinct = set(r.points)
        for p in distinct:
            pts_all[p] += 1
        for a, b in zip(r.points, r.points[1:]):
            steps[max(abs(a[0] - b[0]), abs(a[1] - b[1]))] += 1
    return pts_all, steps


def check_records_listed(layout, records):
    """Every record of the layout in the run, of its kind, count and closing."""
    out = []
    by_start = {r.start: r for r in records}
    for s, (kind, count, closed) in sorted(layout.records.items()):
        if not RUN_FIRST <= s <= DOTS_LAST:
            continue
        r = by_start.get(s)
        if r is None or r.kind != kind or (count is not None and r.count != count):
            out.append(f"record {s}: not {kind} with {count} pairs")
            continue
        if closed is not None and (r.points[-1] == r.points[0]) != closed:
            out.append(f"record {s} {'does not end' if closed else 'ends'} on its first pair")
    return out


def check_points_and_steps(builder, polys, pts_all, steps):
    """The polylines keep to the ring, apart from one another and from the
    closed outlines, never repeat a pair, and 17 of them close."""
    out = []
    for r in polys:
        for p in r.points:
            if not (in_ring(p) or p in (OUTERMOST, INNERMOST)):
                out.append(f"record {r.start}: {p} outside the ring")
    shared = [p for p, n in pts_all.items() if n > 1]
    if shared:
        out.append(f"grid points in two limb-zone records: {shared[:5]}")
    outline_pts = {p for s in builder.order for p in builder.records[s].points}
    on_outlines = [p for p in pts_all if p in outline_pts]
    if on_outlines:
        out.append(f"limb-zone points on closed outlines: {on_outlines[:5]}")
    if steps.get(0):
        out.append("equal consecutive pairs in the limb zone")
    closed = sum(1 for r in polys if r.points[-1] == r.points[0])
    if closed != 17:
        out.append(f"{closed} closed limb-zone records, not 17")
    return out


def check_whole_numbers(layout, polys):
    """Whole numbers: the listed ones, the one free longitude 0 of 19423..20000 and the -30."""
    out = []
    wholes = [(r.start, k, p) for r in polys for k, p in enumerate(r.points) if whole_point(p)]
    listed = {(p - 2) for p, t in layout.values.items() if RUN_FIRST <= p <= RUN_LAST and t == "0"}
    free_zero = [(s, k, p) for s, k, p in wholes if s + 2 * k not in listed and s + 2 * k + 1 not in listed
                 and p[0] == 0 and p[1] != 0]
    others = [(s, k, p) for s, k, p in wholes if s + 2 * k not in listed and s + 2 * k + 1 not in listed
              and not (p[0] == 0 and p[1] != 0) and p != (-22, -117)]
    if len(free_zero) != 1 or free_zero[0][0] >= 20001:
        out.append(f"free longitude zeros of the limb zone: {free_zero}")
    if others:
        out.append(f"unlisted whole numbers in the limb zone: {others}")
    return out


def check_limb_dots(builder, records, pts_all):
    """Limb dots: one to three grid units from the nearest polyline point.
    The tally is kept on the builder for the report."""
    out = []
    dist = Counter()
    for r in records:
        if r.kind == 55:
            p = r.points[0]
            dist[min(max(abs(p[0] - q[0]), abs(p[1] - q[1])) for q in pts_all)] += 1
    builder.limb_dot_distances = dict(sorted(dist.items()))
    if dict(dist) != DOT_DISTANCES:
        out.append(f"limb dots by grid units to the nearest polyline point: {dict(sorted(dist.items()))}"
                   f" for {DOT_DISTANCES}")
    return out


def check_long_steps(polys):
    """Steps: ten of two grid units and one of three in 20001..22000, the knight's at 22613."""
    out = []
    longer = Counter()
    for r in polys:
        for a, b in zip(r.points, r.points[1:]):
            dx, dy = abs(a[0] - b[0]), abs(a[1] - b[1])
            if max(dx, dy) > 1:
                part = 10 if r.start < 20001 else 11 if r.start <= 22000 else 12
                straight = dx == 0 or dy == 0 or dx == dy
                longer[(part, max(dx, dy), straight, r.start if not straight else None)] += 1
    want = {(11, 2, True, None): 10, (11, 3, True, None): 1, (12, 2, False, 22613): 1}
    if dict(longer) != want:
        out.append(f"steps longer than a grid unit: {dict(longer)}")
    return out
