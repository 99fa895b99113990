"""The libration-zone polylines (positions 24493 to 26872): features
beyond the mean limb and in the polar caps, in whole and half degrees.

The records the layout describes one by one (a shape, a range of
longitudes, what a libration shows, a pair it holds) are searched for on the
rims of the nearest fitting craters; every other record is a stroke, an arc
or a point cut from a crater rim, a crater centre or an edge of a dark or
bright area of the albedo map, chosen by an integer program that meets the
run's counts and totals, and the records of each sector follow one another
from the equator toward its pole."""
import math
import random
from collections import Counter, defaultdict

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, milp
from scipy.sparse import coo_matrix

import libration_features as zone_features
import libration_geometry as geo
import libration_plan as zone_plan
import lunar_sources
from run_record import RunRecord, degree_text

KIND = 11
# The nearest pair to the disc centre is written 72.5 degrees: nothing nearer than this.
NEAREST = 72.45
# Latitude bins of the order inside a sector, and the weight of a record out of its bin.
BINS = 10
BIN_WEIGHT = 1.0
# The grid points among whole-degree pairs: latitude 0 at these longitudes.
GRID_LONS = (0.0, 90.0, -90.0, 180.0)
# The pair (-90, 0) stands only in the loop at this record.
GRID_PAIR_RECORD = 26115
# The grid's radius, grid units, and the positions of the dot runs (limb dots, single dots).
GRID_RADIUS = 125
DOTS_FIRST, DOTS_LAST = 22741, 24492


# -- the layout facts of the run ---------------------------------------------------------

class Sector:
    def __init__(self, layout, first, last, lat_min, lat_max, toward):
        self.first, self.last = first, last
        self.lat_min, self.lat_max = lat_min[1], lat_max[1]
        self.toward = toward
        self.lons = [(a[1], b[1]) for f, l, a, b in layout.sector_lons if (f, l) == (first, last)]
        self.polar = [(lon[1], a[1], b[1]) for f, l, lon, a, b in layout.sector_polar
                      if (f, l) == (first, last)]

    def holds(self, start):
        return self.first <= start <= self.last

    def lon_ok(self, p):
        if any(a - 1e-9 <= p[0] <= b + 1e-9 for a, b in self.lons):
            return True
        return any(geo.same_lon(p[0], lon) and a <= p[1] <= b for lon, a, b in self.polar)

    def valid(self, p):
        return self.lat_min <= p[1] <= self.lat_max and self.lon_ok(p)

    def progress(self, lat):
        """How far toward the sector's pole a latitude lies."""
        return -lat if self.toward == "south" else lat

    def target(self, pos):
        """The progress a record starting at pos aims at."""
        a, b = sorted((self.progress(self.lat_min), self.progress(self.lat_max)))
        return a + (b - a) * (pos - self.first) / max(1, self.last - self.first)


def sectors_of(layout):
    return [Sector(layout, *s) for s in layout.sectors]


def sector_at(sectors, start):
    return next(s for s in sectors if s.holds(start))


def whole_count(pairs):
    return sum(1 for p in pairs for v in p if v == math.floor(v))


def is_grid_pair(p):
    return p[1] == 0.0 and any(geo.same_lon(p[0], g) for g in GRID_LONS)


class Zone:
    """Rules every pair of the run obeys, from the layout's run-wide facts."""

    def __init__(self, layout):
        # The grid points of the dots the layout places (limb dots and single
        # dots): no pair of the run falls on one at zero libration, so that a
        # dot never shares its pixel with a pair of the run there.
        self.dot_points = {xy for pos, xy in layout.grids.items() if DOTS_FIRST <= pos <= DOTS_LAST}
        self.reach = run_fact(layout.reach)
        self.wide = run_fact(layout.wide)
        self.farthest = max(((p, geo.from_centre(p)) for p in self.fixed_pairs(layout)),
                            key=lambda t: t[1])[0]

    @staticmethod
    def fixed_pairs(layout):
        out = []
        for pos, text in layout.values.items():
            if zone_plan.RUN_FIRST <= pos <= zone_plan.RUN_LAST and pos + 1 in layout.values:
                start = record_start_of(layout, pos)
                if start is not None and (pos - start) % 2 == 0 and pos >= start + 2:
                    out.append((float(text), float(layout.values[pos + 1])))
        return out

    def ok(self, p, start=None):
        d = geo.from_centre(p)
        if d < NEAREST:
            return False
        if p != self.farthest and d >= geo.from_centre(self.farthest) - 1e-9:
            return False
        lon_wide, lat_wide, lon_max = self.wide[2][1], self.wide[3][1], self.wide[4][1]
        if abs(p[1]) <= lat_wide and abs(p[0]) > lon_max:
            return False
        if abs(p[0]) >= lon_wide and abs(p[1]) <= lat_wide:
            return False
        if is_grid_pair(p) and start != GRID_PAIR_RECORD:
            return False
        if nearest_grid_point(p) in self.dot_points:
            return False
        return p[0] > -180.0 and -90.0 < p[1] < 90.0


def run_fact(facts):
    """The fact of a run-wide directive: the one that spans the whole run."""
    return next(f for f in facts if f[0] == zone_plan.RUN_FIRST and f[1] == zone_plan.RUN_LAST)


def nearest_grid_point(p):
    """The grid point nearest where the pair lands at zero libration."""
    lo, la = math.radians(p[0]), math.radians(p[1])
    return (round(GRID_RADIUS * math.cos(la) * math.sin(lo)), round(GRID_RADIUS * math.sin(la)))


def record_start_of(layout, pos):
    """The listed record of the run holding position pos, when its count is known."""
    best = None
    for s, (kind, count, closed) in layout.records.items():
        if kind == KIND and s <= pos and count is not None and pos < s + 2 + 2 * count:
            best = s
    return best


def limb_class(p):
    if abs(p[0]) < 90.0 - 1e-9:
        return "inside"
    if abs(abs(p[0]) - 90.0) < 1e-9:
        return "on"
    return "beyond"


def limb_clear(pairs):
    """A record with pairs beyond the mean limb and on it holds one inside it
    too, so that it plainly straddles the limb or lies beyond it: the pieces
    chosen keep to this, the described records need not (the layout does not
    say)."""
    cls = {limb_class(p) for p in pairs}
    return not ("beyond" in cls and "on" in cls and "inside" not in cls)


def record_limb(pairs):
    cls = {limb_class(p) for p in pairs}
    if "beyond" not in cls:
        return "inside"
    return "beyond" if cls == {"beyond"} else "straddle"


def is_closed(pairs):
    return len(pairs) >= 2 and pairs[0] == pairs[-1]


def distinct(pairs):
    body = pairs[:-1] if is_closed(pairs) else pairs
    return len(set(body)) == len(body)


def out_and_back(pairs):
    """A step that turns back on the one before (within 10 degrees)."""
    for a, b, c in zip(pairs, pairs[1:], pairs[2:]):
        u = geo.tangent(b, a)
        v = geo.tangent(b, c)
        nu, nv = math.hypot(*u), math.hypot(*v)
        if nu and nv and (u[0] * v[0] + u[1] * v[1]) / (nu * nv) > math.cos(math.radians(10)):
            return True
    return False


def record_faults(layout, start, pairs, zone, sector):
    """The per-record facts the pairs do not meet."""
    out = []
    kind, count, closed = layout.records.get(start, (KIND, None, None))
    if count is not None and len(pairs) != count:
        out.append(f"{len(pairs)} pairs, not {count}")
    if closed is not None and is_closed(pairs) != closed:
        out.append("closed" if not closed else "not closed")
    if not distinct(pairs):
        out.append("a pair repeats")
    if out_and_back(pairs):
        out.append("a stroke goes out and back")
    for k, p in enumerate(pairs):
        pos = start + 2 + 2 * k
        for q, v in ((pos, p[0]), (pos + 1, p[1])):
            if q in layout.values and float(layout.values[q]) != v:
                out.append(f"position {q}: {degree_text(v)}, not {layout.values[q]}")
        if not sector.valid(p):
            out.append(f"pair {p} outside sector {sector.first}")
        if not zone.ok(p, start):
            out.append(f"pair {p} off the zone's rules")
    # A record with a steps fact of its own holds the run's longest step; every
    # other record's steps stay below what rounds to it.
    run_lo, run_hi = run_fact(layout.steps)[2:]
    own = [(lo, hi) for f, l, lo, hi in layout.steps if f == l == start]
    top = own[0][1][1] + 0.05 if own and own[0][1] else run_hi[1] - 0.05
    d = [geo.angle(a, b) for a, b in zip(pairs, pairs[1:])]
    for (a, b), v in zip(zip(pairs, pairs[1:]), d):
        if not run_lo[1] - 1e-9 <= v < top:
            out.append(f"step {a} to {b} of {v:.2f} degrees")
    for lo, hi in own:
        if d and hi and not geo.matches(max(d), hi[0]):
            out.append(f"longest step {max(d):.2f}, not {hi[0]}")
        if d and lo and not geo.matches(min(d), lo[0]):
            out.append(f"shortest step {min(d):.2f}, not {lo[0]}")
    if len(pairs) == 2 and pairs[0][1] == pairs[1][1]:
        out.append("a stroke along a parallel")
    for s, f, t, lo, hi in layout.lons:
        if s == start and not all(lo[1] <= p[0] <= hi[1] for p in pairs[f - 1:t]):
            out.append(f"pairs {f}..{t} not at longitudes {lo[0]}..{hi[0]}")
    for s, ll, lb, mask in layout.visible:
        if s == start:
            got = "".join("1" if geo.depth(p, ll[1], lb[1]) >= 0 else "0" for p in pairs)
            if got != mask:
                out.append(f"visible at ({ll[0]}, {lb[0]}): {got}, not {mask}")
    if start in layout.shapes:
        lon, lat, ext = layout.shapes[start]
        c = geo.centre(pairs)
        e = geo.extent(pairs)
        clon = c[0]
        if lon[1] == 180.0 and clon < 0:
            clon += 360.0
        if not (geo.matches(clon, lon[0]) and geo.matches(c[1], lat[0]) and geo.matches(e, ext[0])):
            out.append(f"centre ({clon:.2f}, {c[1]:.2f}) extent {e:.2f}, not "
                       f"({lon[0]}, {lat[0]}) {ext[0]}")
    if start in layout.turns and is_closed(pairs) and geo.turn(pairs[:-1]) != layout.turns[start]:
        out.append(f"turns {geo.turn(pairs[:-1])}, not {layout.turns[start]}")
    for f, l, ni, no, nb in layout.limb:
        if f == l == start:
            c = Counter(limb_class(p) for p in pairs)
            if (c["inside"], c["on"], c["beyond"]) != (ni, no, nb):
                out.append(f"limb {c['inside']}, {c['on']}, {c['beyond']}, not {ni}, {no}, {nb}")
    return out


# -- the special records -------------------------------------------------------------------

class Builder:
    def __init__(self, layout):
        self.layout = layout
        self.zone = Zone(layout)
        self.sectors = sectors_of(layout)
        self.features = zone_features.nomenclature_features()
        self.rings = [f for f in self.features if f.code in ("AA", "SF", "MO") and f.diam > 0]
        self.used = set()
        self.records = {}   # start -> (pairs, source)
        self.rng = random.Random(24493)

    def sector(self, start):
        return sector_at(self.sectors, start)

    def ok(self, start, pairs, extra=None):
        if any(p in self.used for p in pairs):
            return False
        if record_faults(self.layout, start, pairs, self.zone, self.sector(start)):
            return False
        return extra is None or extra(pairs)

    def put(self, start, pairs, source):
        self.records[start] = (list(pairs), source)
        self.used.update(pairs)

    def listed_pairs(self, start, count):
        """The pairs of a record when the layout gives every coordinate."""
        out = []
        for k in range(count):
            pos = start + 2 + 2 * k
            if pos not in self.layout.values or pos + 1 not in self.layout.values:
                return None
            out.append((float(self.layout.values[pos]), float(self.layout.values[pos + 1])))
        return out

    def source_of_listed(self, pairs):
        c = geo.centre(pairs)
        named = [f for f in self.features if f.code in ("AA", "SF", "ME", "LC")]
        inside = [f for f in named if geo.angle(f.centre, c) <= f.radius * 1.3]
        if inside:
            f = min(inside, key=lambda f: f.radius)
            return f"{f.label()}, the pairs as given"
        f = min(named, key=lambda f: geo.angle(f.centre, c) - f.radius)
        return f"near {f.label()}, the pairs as given"

    def search(self, start, count, closed, candidates, extra=None, tries=4000, scales=(0.8, 1.8),
               anchor=None):
        """Pairs on the rim of one of the candidate features (tried in order)
        meeting the record's facts; anchor (index, pair) puts that pair there."""
        turn = self.layout.turns.get(start)
        for f in candidates:
            for t in range(tries):
                wr = self.rng.choice((0.25, 0.3, 0.35, 0.4, 0.45))
                m = count - 1 if closed else count
                if anchor is not None:
                    k0, x = anchor
                    r0 = geo.angle(f.centre, x)
                    s = r0 / f.radius
                    if not scales[0] <= s <= scales[1]:
                        break
                    b0 = geo.bearing(f.centre, x)
                    d = self.rng.uniform(8.0, 60.0) * self.rng.choice((-1, 1))
                    bearings = [b0 + d * (i - k0) + (self.rng.uniform(-0.2, 0.2) * d if i != k0 else 0)
                                for i in range(m)]
                    radii = [r0 if i == k0 else r0 * (1 + self.rng.uniform(-0.08, 0.08))
                             for i in range(m)]
                elif not closed and start in self.layout.shapes:
                    # an arc about the bearing of the wanted centre, as long as its extent
                    lon, lat, ext = self.layout.shapes[start]
                    tc = (lon[1], lat[1])
                    r = geo.angle(f.centre, tc) * self.rng.uniform(1.0, 1.12)
                    s = r / f.radius
                    span = 2 * math.degrees(math.asin(min(1.0, ext[1] / (2 * r))))
                    span *= self.rng.uniform(0.9, 1.1)
                    b0 = geo.bearing(f.centre, tc) - span / 2
                    step = span / (m - 1)
                    bearings = [b0 + step * i + self.rng.uniform(-0.2, 0.2) * step for i in range(m)]
                    radii = [r * (1 + self.rng.uniform(-0.05, 0.05)) for i in range(m)]
                elif not closed and any(t[0] == start for t in self.layout.lons):
                    # an arc of the rim across the longitudes the layout gives, each
                    # pair at a longitude spread over its range, west to east
                    s = self.rng.uniform(*scales)
                    got = self.arc_across(start, f, s, m)
                    if got is None:
                        continue
                    bearings, radii = got
                else:
                    s = self.rng.uniform(*scales)
                    r = f.radius * s
                    b0 = self.rng.uniform(0, 360)
                    if closed:
                        step = 360.0 / m
                    else:
                        step = self.rng.uniform(20.0, 330.0) / (m - 1) if m > 1 else 0
                    sign = -1 if (closed and turn == "cw") else 1
                    bearings = [b0 + sign * step * i + self.rng.uniform(-0.25, 0.25) * step
                                for i in range(m)]
                    radii = [r * (1 + self.rng.uniform(-0.08, 0.08)) for i in range(m)]
                pts = [zone_features.lattice(geo.destination(f.centre, b % 360, rr), wr)
                       for b, rr in zip(bearings, radii)]
                if anchor is not None:
                    pts[anchor[0]] = anchor[1]
                pts = self.refine(start, pts, closed, f, s, extra,
                                  keep=None if anchor is None else anchor[0])
                if pts is not None:
                    return pts, f, s
        return None

    def arc_across(self, start, f, s, m):
        """Bearings and radii of m pairs along a stretch of the rim (drawn at
        scale s) that crosses the record's longitude ranges, or None."""
        facts = [t for t in self.layout.lons if t[0] == start]
        lo = min(t[3][1] for t in facts)
        hi = max(t[4][1] for t in facts)
        r = f.radius * s
        n = 720
        dense = [geo.destination(f.centre, 360.0 * i / n, r) for i in range(n)]
        inr = [lo - 0.25 <= p[0] <= hi + 0.25 for p in dense]
        if all(inr) or not any(inr):
            return None
        i0 = next(i for i in range(n) if not inr[i])
        segs, cur = [], []
        for k in range(1, n + 1):
            i = (i0 + k) % n
            if inr[i]:
                cur.append(i)
            elif cur:
                segs.append(cur)
                cur = []
        if cur:
            segs.append(cur)
        self.rng.shuffle(segs)
        for seg in segs:
            lons = [dense[i][0] for i in seg]
            if min(lons) > lo + 0.25 or max(lons) < hi - 0.25:
                continue
            if lons[0] > lons[-1]:
                seg = seg[::-1]
            targets = []
            for t in sorted(facts, key=lambda t: t[1]):
                k = t[2] - t[1] + 1
                a, b = t[3][1], t[4][1]
                targets += [a + (b - a) * (j / (k - 1) if k > 1 else 0.5) for j in range(k)]
            out, pos = [], 0
            for tl in targets[:m]:
                j = min(range(pos, len(seg)), key=lambda j: abs(dense[seg[j]][0] - tl), default=None)
                if j is None:
                    break
                out.append(360.0 * seg[j] / n)
                pos = j + 1
            if len(out) == m:
                return out, [r] * m
        return None

    def score(self, start, pts, extra):
        """How far the pairs are from meeting the record's facts: 0 when they do."""
        if any(p in self.used for p in pts):
            return 1e6
        faults = record_faults(self.layout, start, pts, self.zone, self.sector(start))
        bad = 10.0 * len(faults)
        if start in self.layout.shapes:
            lon, lat, ext = self.layout.shapes[start]
            c = geo.centre(pts)
            e = geo.extent(pts)
            bad += geo.angle(c, (lon[1], lat[1])) / 0.05 + abs(e - ext[1]) / 0.05
        for s, f, t, lo, hi in self.layout.lons:
            if s == start:
                bad += sum(max(0.0, lo[1] - p[0], p[0] - hi[1]) for p in pts[f - 1:t]) / 0.5
        for f, l, lo, hi in self.layout.steps:
            if f == l == start and hi is not None:
                bad += abs(max(geo.angle(a, b) for a, b in zip(pts, pts[1:])) - hi[1]) / 0.05
        if extra is not None and not extra(pts):
            bad += 10.0
            if any(t[0] == start for t in self.layout.lons):
                lo = min(t[3][1] for t in self.layout.lons if t[0] == start)
                hi = max(t[4][1] for t in self.layout.lons if t[0] == start)
                bad += (abs(min(p[0] for p in pts) - lo) + abs(max(p[0] for p in pts) - hi)) / 0.5
        if not faults and (extra is None or extra(pts)):
            return 0.0
        return max(bad, 1e-3)

    def refine(self, start, pts, closed, f, s, extra, keep=None, steps=500):
        """Hill-climbs the pairs one lattice step at a time, each kept within a
        fifth of the rim's radius of the rim drawn at scale s."""
        r = f.radius * s
        shut = (lambda q: q + [q[0]]) if closed else (lambda q: q)
        cur = list(pts)
        best = self.score(start, shut(cur), extra)
        moves = [(dx, dy) for dx in (-0.5, 0, 0.5) for dy in (-0.5, 0, 0.5) if dx or dy]
        for it in range(steps):
            if best == 0.0:
                return shut(cur)
            i = self.rng.randrange(len(cur))
            if i == keep:
                continue
            dx, dy = self.rng.choice(moves)
            q = (cur[i][0] + dx, cur[i][1] + dy)
            if q[0] > 180.0:
                q = (q[0] - 360.0, q[1])
            if q[0] <= -180.0:
                q = (q[0] + 360.0, q[1])
            if abs(geo.angle(f.centre, q) - r) > 0.2 * r + 0.5:
                continue
            trial = cur[:i] + [q] + cur[i + 1:]
            sc = self.score(start, shut(trial), extra)
            if sc <= best:
                cur, best = trial, sc
        return shut(cur) if best == 0.0 else None

    def place(self, start, count, closed, candidates, what, **kw):
        got = self.search(start, count, closed, candidates, **kw)
        if got is None:
            raise RuntimeError(f"no feature fits the record at {start} ({what})")
        pts, f, s = got
        self.put(start, pts, f"{f.label(round(s, 2))}: {what}")
        return pts

    def by_distance(self, c, radius_range=None, limit=40, codes=("AA", "SF", "MO")):
        out = [f for f in self.rings if f.code in codes
               and (radius_range is None or radius_range[0] <= f.radius <= radius_range[1])]
        out.sort(key=lambda f: (geo.angle(f.centre, c), f.fid))
        return out[:limit]

    def build_special(self):
        """The records the layout describes one by one."""
        self.place_listed()
        self.place_shaped()
        self.place_lon_ranged()
        self.place_continued()
        self.place_loops()

    def place_listed(self):
        """The records the layout gives whole."""
        layout = self.layout
        for start, (kind, count, closed) in sorted(layout.records.items()):
            if kind != KIND or count is None or not zone_plan.RUN_FIRST <= start <= zone_plan.RUN_LAST:
                continue
            pairs = self.listed_pairs(start, count)
            if pairs is not None:
                faults = record_faults(layout, start, pairs, self.zone, self.sector(start))
                assert not faults, (start, faults)
                self.put(start, pairs, self.source_of_listed(pairs))

    def place_shaped(self):
        """The records of a given shape: on the rim of the feature nearest their centre."""
        layout = self.layout
        for start in sorted(layout.shapes):
            if start in self.records:
                continue
            kind, count, closed = layout.records[start]
            lon, lat, ext = layout.shapes[start]
            c = (lon[1], lat[1])
            r = ext[1] / 2
            anchor = None
            for k in range(count):
                pos = start + 2 + 2 * k
                if pos in layout.values and pos + 1 in layout.values:
                    anchor = (k, (float(layout.values[pos]), float(layout.values[pos + 1])))
            # a ring of mountains the centre lies just inside of comes first,
            # then the craters nearest the centre
            rings = [f for f in self.rings if f.code == "MO" and 2 * f.radius > ext[1]
                     and 0.6 * f.radius <= geo.angle(f.centre, c) <= f.radius]
            rings.sort(key=lambda f: (f.radius - geo.angle(f.centre, c), f.fid))
            cands = rings + self.by_distance(c, (r / 2.5, r * 1.6), limit=8)
            if anchor is not None:
                cands = sorted(self.by_distance(anchor[1], None, 400, ("AA", "MO")),
                               key=lambda f: (-f.diam, f.fid))
                cands = [f for f in cands if 0.7 <= geo.angle(f.centre, anchor[1]) / f.radius <= 1.5][:10]
            self.place(start, count, closed, cands, f"{'closed ' if closed else ''}{count} pairs "
                       f"about ({lon[0]}, {lat[0]})", scales=(0.7, 2.6), anchor=anchor, tries=40)

    def place_lon_ranged(self):
        """The record held to a range of longitudes."""
        layout = self.layout
        for start in sorted({s for s, *_ in layout.lons}):
            if start in self.records:
                continue
            kind, count, closed = layout.records[start]
            sec = self.sector(start)
            t = sec.target(start)
            lo = min(lo[1] for s, f, tt, lo, hi in layout.lons if s == start)
            hi = max(hi[1] for s, f, tt, lo, hi in layout.lons if s == start)
            c = ((lo + hi) / 2, t)
            cands = [f for f in self.by_distance(c, (0.6, 6.0), 60) if abs(f.centre[1] - t) < 25]
            reach = (lambda pts, lo=lo, hi=hi: min(p[0] for p in pts) == lo
                     and max(p[0] for p in pts) == hi)
            self.place(start, count, closed, cands, f"{count} pairs across longitudes "
                       f"{degree_text(lo)} to {degree_text(hi)}", tries=30, scales=(0.8, 1.3),
                       extra=reach)

    def place_continued(self):
        """Two records that continue one another through a listed pair."""
        layout = self.layout
        for start, (kind, count, closed) in sorted(layout.records.items()):
            if kind != KIND or not zone_plan.RUN_FIRST <= start <= zone_plan.RUN_LAST or start in self.records:
                continue
            nxt = start + 2 + 2 * count if count else None
            last_pos = start + 2 * count if count else None
            if nxt in layout.records and last_pos in layout.values and nxt + 2 in layout.values:
                x = (float(layout.values[last_pos]), float(layout.values[last_pos + 1]))
                n2 = layout.records[nxt][1]
                total = count + n2 - 1
                cands = [f for f in self.by_distance(x, (0.8, 6.0), 200, ("AA", "SF"))
                         if 0.75 <= geo.angle(f.centre, x) / f.radius <= 1.4]

                def split_ok(pts, start=start, nxt=nxt, count=count):
                    a, b = pts[:count], pts[count - 1:]
                    return (not record_faults(layout, start, a, self.zone, self.sector(start))
                            and not record_faults(layout, nxt, b, self.zone, self.sector(nxt)))

                got = None
                for f in cands:
                    got = self.search_chain(f, total, count - 1, x, split_ok)
                    if got:
                        pts, f, s = got
                        src = f.label(round(s, 2))
                        break
                if not got:
                    pts, src = self.border_chain(x, total, count - 1, split_ok)
                self.put(start, pts[:count], f"{src}: first part of one arc, {count} pairs")
                self.put(nxt, pts[count - 1:], f"{src}: the arc continued, {n2} pairs")

    def place_loops(self):
        """The loops the layout gives no shape for: a crater of the sector near the
        latitude its place in the sector aims at."""
        layout = self.layout
        for start, (kind, count, closed) in sorted(layout.records.items()):
            if (kind != KIND or not closed or start in self.records
                    or not zone_plan.RUN_FIRST <= start <= zone_plan.RUN_LAST):
                continue
            sec = self.sector(start)
            t = sec.target(start)
            lat = t if sec.toward != "south" else -t
            cands = [f for f in self.rings if f.code == "AA" and 0.8 <= f.radius <= 3.5
                     and sec.valid(zone_features.lattice(f.centre, 0.25))
                     and self.zone.ok(zone_features.lattice(f.centre, 0.25))
                     and abs(f.centre[1] - lat) < 12]
            cands.sort(key=lambda f: (abs(f.centre[1] - lat), f.fid))
            self.place(start, count, closed, cands[:30], f"closed, {count} pairs", tries=20,
                       scales=(0.8, 1.4))

    def border_chain(self, x, total, k0, extra):
        """total pairs along the border of the dark area through x (the pair
        k0), spaced a few lattice cells apart."""
        if not hasattr(self, "lattice_albedo"):
            self.lattice_albedo = zone_features.albedo_lattice(lunar_sources.load_albedo())
        chain = zone_features.dark_border(self.lattice_albedo, x)
        if not chain:
            raise RuntimeError(f"no dark area near {x}")
        n = len(chain)
        i0 = min(range(n), key=lambda i: (geo.angle(chain[i], x), i))
        if geo.angle(chain[i0], x) > 0.75:
            raise RuntimeError(f"no dark border through {x}")
        for spacing in (2, 3, 4, 1, 5, 6):
            for sign in (1, -1):
                pts = [chain[(i0 + sign * spacing * (i - k0)) % n] for i in range(total)]
                pts[k0] = x
                if len(set(pts)) == total and not any(p in self.used for p in pts) and extra(pts):
                    c = geo.centre(pts)
                    named = [f for f in self.features if f.code in ("ME", "LC", "AA") and f.diam >= 50]
                    f = min(named, key=lambda f: (geo.angle(f.centre, c) - f.radius, f.fid))
                    return pts, f"albedo map: the border of the dark area of {f.name}"
        raise RuntimeError(f"no stretch of the dark border through {x} fits")

    def search_chain(self, f, total, k0, x, extra):
        used = self.used
        for t in range(6000):
            wr = self.rng.choice((0.25, 0.3, 0.35, 0.4, 0.45))
            r0 = geo.angle(f.centre, x)
            b0 = geo.bearing(f.centre, x)
            d = self.rng.uniform(6.0, 40.0) * self.rng.choice((-1, 1))
            pts = []
            for i in range(total):
                if i == k0:
                    pts.append(x)
                    continue
                b = b0 + d * (i - k0) + self.rng.uniform(-0.2, 0.2) * d
                rr = r0 * (1 + self.rng.uniform(-0.06, 0.06))
                pts.append(zone_features.lattice(geo.destination(f.centre, b % 360, rr), wr))
            if len(set(pts)) != total or any(p in used for p in pts):
                continue
            if extra(pts):
                return pts, f, r0 / f.radius
        return None


# -- the pool of pieces and the choice ---------------------------------------------------------

def build(layout):
    """List of RunRecord, in stream order; [] while the run is pending."""
    if any(f <= zone_plan.RUN_FIRST <= l for f, l in layout.pending) or not layout.sectors:
        return []
    builder = Builder(layout)
    builder.build_special()
    counted, gaps = zone_plan.plan_gaps(layout)
    slots = slot_list(layout, builder, counted, gaps)
    chosen = choose_pieces(layout, builder, slots)
    return assemble(layout, builder, counted, gaps, chosen)


def slot_list(layout, builder, counted, gaps):
    """(sector first, count, target progress, gap index or None, start or None)
    of every record still without pairs."""
    out = []
    for s, c in counted:
        if s not in builder.records:
            sec = builder.sector(s)
            out.append((sec.first, c, sec.target(s), None, s))
    for gi, g in enumerate(gaps):
        sec = builder.sector(g.first)
        n = len(g.counts)
        for i, c in enumerate(g.counts):
            pos = g.first + (g.end - g.first) * (i + 0.5) / n
            out.append((sec.first, c, sec.target(pos), gi, None))
    return out


def make_pool(layout, builder):
    """Pieces from every feature of the zone, and the sectors each fits."""
    img = lunar_sources.load_albedo()
    zone = builder.zone
    pieces = []

    def zone_point(p):
        return zone.ok(p) and p not in builder.used

    near = []
    for f in builder.features:
        if f.code not in ("AA", "SF"):
            continue
        d = geo.from_centre(f.centre)
        if not (NEAREST - 6 <= d <= 102 or abs(f.centre[1]) >= 70):
            continue
        near.append(f)
    for f in near:
        wr = 0.25 + 0.05 * (f.fid % 5)
        if f.diam <= zone_features.DOT_DIAMETER_KM:
            p = zone_features.lattice(f.centre, wr)
            if zone_point(p):
                pieces.append(zone_features.Piece([p], "dot", f"{f.label()}: its centre"))
            continue
        chain = zone_features.rim_chain(f, wr)
        if chain is None:
            continue
        for pc in zone_features.pieces_of_chain(chain, f.label(), ("rim", f.fid)):
            if all(zone_point(p) for p in pc.pairs) and not out_and_back(pc.pairs):
                pc.source = f"{f.label()}: {pc.kind} of its rim"
                pieces.append(pc)
    # Near the poles: where a rim crosses a meridian the sectors name (0 and 30),
    # that point alone and a stroke from it to the rim a little further on.
    meridians = sorted({lon[1] for f, l, lon, a, b in layout.sector_polar})
    for f in near:
        if abs(f.centre[1]) + f.radius < 80 or f.diam <= zone_features.DOT_DIAMETER_KM:
            continue
        dense = zone_features.rim_points(f, 1.0, step=0.02)
        n = len(dense)
        for i in range(n):
            a, b = dense[i], dense[(i + 1) % n]
            for m in meridians:
                da = ((a[0] - m + 180) % 360) - 180
                db = ((b[0] - m + 180) % 360) - 180
                if da == 0 or da * db >= 0 or abs(da - db) > 90:
                    continue
                wr = 0.25 + 0.05 * (f.fid % 5)
                x = (m if m > -180 else 180.0, zone_features.snap(a[1] - da * (b[1] - a[1]) / (db - da), wr))
                if not zone_point(x):
                    continue
                src = f"{f.label()}: where its rim crosses longitude {degree_text(m)}"
                pieces.append(zone_features.Piece([x], "dot", src))
                for k in (40, 80, 120):
                    y = zone_features.lattice(dense[(i + k) % n], wr)
                    if y[0] != x[0] and y[1] != x[1] and zone_point(y) and 0.5 <= geo.angle(x, y) <= 7:
                        pieces.append(zone_features.Piece([x, y], "oblique", src, ("rim", f.fid),
                                               [("cross", i, k)]))
    named = [f for f in builder.features if f.code in ("AA", "SF", "ME", "LC") and f.diam >= 20]
    for pairs, side, (j, a, b) in zone_features.albedo_edge_strokes(img, zone_point):
        c = geo.centre(pairs)
        f = min(named, key=lambda f: (geo.angle(f.centre, c), f.fid))
        pieces.append(zone_features.Piece(pairs, "meridian",
                               f"albedo map: edge of a {side} area, near {f.name}",
                               ("albedo", j), range(a, b + 1)))
    return pieces


class PieceProgram:
    """The integer program of choose_pieces: a column a (piece, sector), a
    row a count, a rule or a total of the run; a total the program may miss
    has two slack columns, at a cost per unit either way."""

    def __init__(self, layout, builder, slots):
        self.layout, self.builder = layout, builder
        self.pool = make_pool(layout, builder)
        self.fixed = [pairs for pairs, src in builder.records.values()]
        self.need = Counter((s, c) for s, c, t, g, st in slots)
        self.sectors = {s.first: s for s in builder.sectors}
        self.tail = [s.first for s in builder.sectors if s.toward == "none"]
        self.bin_of = {}
        for s in builder.sectors:
            a, b = sorted((s.progress(s.lat_min), s.progress(s.lat_max)))
            self.bin_of[s.first] = (a, (b - a) / BINS)
        self.demand = Counter()
        for s, c, t, g, st in slots:
            self.demand[(s, self.bin_index(s, t), c)] += 1
        self.cols = self.columns()
        self.n = len(self.cols)
        self.rows, self.lb, self.ub = [], [], []
        self.extra = []   # the costs of the continuous slack columns
        self.soft = []    # (row, name, slack column)

    def bin_index(self, sf, prog):
        a, w = self.bin_of[sf]
        return min(BINS - 1, max(0, int((prog - a) / w)))

    def columns(self):
        """(piece index, sector first) of every piece a sector may take."""
        cols = []
        for i, pc in enumerate(self.pool):
            for sf, sec in self.sectors.items():
                if self.need[(sf, pc.count)] == 0:
                    continue
                if sf in self.tail and pc.count > 2:
                    continue
                if all(sec.valid(p) for p in pc.pairs) and limb_clear(pc.pairs):
                    cols.append((i, sf))
        return cols

    def add_row(self, entries, lo, hi):
        self.rows.append(entries)
        self.lb.append(lo)
        self.ub.append(hi)

    def soften(self, name):
        """Lets the last row miss its total, at MISS_COST, and reports it by name."""
        self.soft.append((len(self.rows) - 1, name, self.n + len(self.extra)))
        self.slack_pair(len(self.rows) - 1, MISS_COST)

    def slack_pair(self, r, cost):
        """Lets row r miss its value, at cost per unit either way."""
        k = self.n + len(self.extra)
        self.extra.append(cost)
        self.extra.append(cost)
        self.rows[r] = self.rows[r] + [(k, 1.0), (k + 1, -1.0)]

    def columns_where(self, test):
        """Entries of weight 1 for the columns whose piece passes test."""
        return [(j, 1.0) for j, (i, sf) in enumerate(self.cols) if test(self.pool[i])]

    def add_count_rows(self):
        """The slots' counts in each sector, and in each latitude bin."""
        by_need = defaultdict(list)
        by_bin = defaultdict(list)
        for j, (i, sf) in enumerate(self.cols):
            pc = self.pool[i]
            by_need[(sf, pc.count)].append(j)
            by_bin[(sf, self.bin_index(sf, self.sectors[sf].progress(pc.mean_lat())), pc.count)].append(j)
        for key, k in self.need.items():
            self.add_row([(j, 1.0) for j in by_need[key]], k, k)
        for key, k in self.demand.items():
            self.add_row([(j, 1.0) for j in by_bin[key]], k, k)
            self.slack_pair(len(self.rows) - 1, BIN_WEIGHT * (1 if key[0] not in self.tail else 0))
        for key in by_bin:
            if key not in self.demand:
                self.add_row([(j, 1.0) for j in by_bin[key]], 0, 0)
                self.slack_pair(len(self.rows) - 1, BIN_WEIGHT * (1 if key[0] not in self.tail else 0))

    def add_overlap_rows(self):
        """No pair and no stretch of an outline twice."""
        by_point = defaultdict(list)
        by_cover = defaultdict(list)
        for j, (i, sf) in enumerate(self.cols):
            for p in self.pool[i].pairs:
                by_point[p].append(j)
            if self.pool[i].chain_id is not None:
                for t in self.pool[i].covers:
                    by_cover[(self.pool[i].chain_id, t)].append(j)
        for group in list(by_point.values()) + list(by_cover.values()):
            if len(group) > 1:
                self.add_row([(j, 1.0) for j in sorted(set(group))], 0, 1)

    def add_total_rows(self):
        """The run's totals, less what the listed and searched records hold."""
        layout, pool, cols = self.layout, self.pool, self.cols
        f_pairs = [p for pairs in self.fixed for p in pairs]
        whole_total = run_fact(layout.degrees)[2]
        self.add_row([(j, whole_count(pool[i].pairs)) for j, (i, sf) in enumerate(cols)],
                     whole_total - whole_count(f_pairs), whole_total - whole_count(f_pairs))
        self.soften("whole degrees")
        lc = Counter(limb_class(p) for p in f_pairs)
        _, _, n_in, n_on, n_out = run_fact(layout.limb)
        for cls, total in (("inside", n_in), ("on", n_on)):
            self.add_row([(j, sum(1 for p in pool[i].pairs if limb_class(p) == cls))
                          for j, (i, sf) in enumerate(cols)], total - lc[cls], total - lc[cls])
            self.soften(f"pairs {cls} the limb")
        rc = Counter(record_limb(pairs) for pairs in self.fixed)
        _, _, r_in, r_st, r_out = run_fact(layout.limb_records)
        for cls, total in (("inside", r_in), ("straddle", r_st)):
            self.add_row(self.columns_where(lambda pc, cls=cls: record_limb(pc.pairs) == cls),
                         total - rc[cls], total - rc[cls])
            self.soften(f"records {cls}")
        _, _, plat, pn = run_fact(layout.polar)
        poleward = lambda p: abs(p[1]) > plat[1]
        self.add_row([(j, sum(1 for p in pool[i].pairs if poleward(p))) for j, (i, sf) in enumerate(cols)],
                     pn - sum(1 for p in f_pairs if poleward(p)), pn - sum(1 for p in f_pairs if poleward(p)))
        self.soften("poleward pairs")
        # the nearest pair is written 72.5
        near_text = run_fact(layout.reach)[2][0]
        if not any(geo.matches(geo.from_centre(p), near_text) for p in f_pairs):
            self.add_row(self.columns_where(
                lambda pc: any(geo.matches(geo.from_centre(p), near_text) for p in pc.pairs)), 1, np.inf)
            self.soften("the nearest pair")

    def add_sector_end_rows(self):
        """Every end of a sector's ranges reached."""
        for sf, sec in self.sectors.items():
            fixed_sec = [p for st, (pairs, src) in self.builder.records.items() if sec.holds(st)
                         for p in pairs]
            ends = [("lat", sec.lat_min), ("lat", sec.lat_max)]
            ends += [("lon", a) for a, b in sec.lons] + [("lon", b) for a, b in sec.lons]
            ends += [("lon", lon) for lon, a, b in sec.polar]
            for axis, v in ends:
                hit = (lambda p, axis=axis, v=v: (p[1] == v) if axis == "lat" else geo.same_lon(p[0], v))
                if any(hit(p) for p in fixed_sec):
                    continue
                self.add_row([(j, 1.0) for j, (i, s2) in enumerate(self.cols)
                              if s2 == sf and any(hit(p) for p in self.pool[i].pairs)], 1, np.inf)
                self.soften(f"sector {sf} reaching {axis} {v}")

    def add_description_rows(self):
        """The widest longitude of the wide rule, and the descriptions aimed at:
        the longest stroke and the share of meridian strokes."""
        f_pairs = [p for pairs in self.fixed for p in pairs]
        # the largest longitude in size below the latitude of the wide rule is reached
        wl, wlat, wmax = run_fact(self.layout.wide)[2:]
        top = lambda p: abs(p[0]) == wmax[1] and abs(p[1]) <= wlat[1]
        if not any(top(p) for p in f_pairs):
            self.add_row(self.columns_where(lambda pc: any(top(p) for p in pc.pairs)), 1, np.inf)
            self.soften(f"a longitude of {wmax[0]} below latitude {wlat[0]}")
        # the longest two-pair stroke (a description: aimed at)
        longest = lambda pc: pc.count == 2 and abs(geo.angle(*pc.pairs) - LONGEST_STROKE) < 0.05
        self.add_row(self.columns_where(longest), 1, np.inf)
        self.slack_pair(len(self.rows) - 1, 2.0)
        # meridian strokes: aim at the layout's share (a description, not a fact)
        meridian_fixed = sum(1 for pairs in self.fixed if len(pairs) == 2 and pairs[0][0] == pairs[1][0])
        self.add_row(self.columns_where(lambda pc: pc.kind == "meridian"),
                     MERIDIAN_STROKES - meridian_fixed, MERIDIAN_STROKES - meridian_fixed)
        self.slack_pair(len(self.rows) - 1, 0.5)

    def costs(self):
        """A preference for short strokes, then the slack columns' costs."""
        n = self.n
        cost = np.zeros(n + len(self.extra))
        for j, (i, sf) in enumerate(self.cols):
            pc = self.pool[i]
            if pc.count == 2:
                cost[j] += 0.02 * abs(geo.angle(*pc.pairs) - STROKE_MEDIAN)
        cost[n:] = self.extra
        return cost

    def solve(self):
        """(sector, count) -> the pieces chosen; the totals missed are reported."""
        n, extra = self.n, self.extra
        cost = self.costs()
        ri, ci, vals = [], [], []
        for r, entries in enumerate(self.rows):
            for j, v in entries:
                ri.append(r)
                ci.append(j)
                vals.append(float(v))
        matrix = coo_matrix((vals, (ri, ci)), shape=(len(self.rows), n + len(extra))).tocsr()
        integrality = np.concatenate([np.ones(n), np.zeros(len(extra))])
        bounds_lo = np.zeros(n + len(extra))
        bounds_hi = np.concatenate([np.ones(n), np.full(len(extra), np.inf)])
        res = milp(cost, constraints=LinearConstraint(matrix, self.lb, self.ub), integrality=integrality,
                   bounds=Bounds(bounds_lo, bounds_hi), options={"time_limit": 600})
        if res.x is None:
            raise RuntimeError("no choice of libration-zone pieces meets the run's totals: " + res.message)
        x = np.round(res.x[:n]).astype(int)
        for r, name, k in self.soft:
            if res.x[k] > 0.5 or res.x[k + 1] > 0.5:
                print(f"libration zone: {name} missed by {res.x[k] - res.x[k + 1]:+.0f}")
        chosen = defaultdict(list)   # (sector, count) -> pieces
        for j, (i, sf) in enumerate(self.cols):
            if x[j]:
                chosen[(sf, self.pool[i].count)].append(self.pool[i])
        return chosen


def choose_pieces(layout, builder, slots):
    """An integer program: one piece for every slot's sector and count, no two
    sharing a pair or a stretch of one outline, the run's totals met; slots
    of a sector filled in latitude bins as their places aim."""
    program = PieceProgram(layout, builder, slots)
    program.add_count_rows()
    program.add_overlap_rows()
    program.add_total_rows()
    program.add_sector_end_rows()
    program.add_description_rows()
    return program.solve()


MERIDIAN_STROKES = 162
LONGEST_STROKE = 7.0
# The cost of missing a total of the layout by one: the program reports what it misses.
MISS_COST = 1000.0
STROKE_MEDIAN = 1.8


def assemble(layout, builder, counted, gaps, chosen):
    """The records in stream order: pieces given to the slots of each sector
    in order of latitude, each gap ordered from the equator toward the pole."""
    sectors = {s.first: s for s in builder.sectors}
    for key in chosen:
        sec = sectors[key[0]]
        if sec.toward == "none":
            rng = random.Random(key[0] + key[1])
            chosen[key].sort(key=lambda pc: (pc.mean_lat(), pc.pairs))
            rng.shuffle(chosen[key])
        else:
            chosen[key].sort(key=lambda pc: (sec.progress(pc.mean_lat()), pc.pairs))
    take = defaultdict(int)

    def next_piece(sf, c):
        pc = chosen[(sf, c)][take[(sf, c)]]
        take[(sf, c)] += 1
        return pc

    records = dict(builder.records)
    for s, c in counted:
        if s not in records:
            pc = next_piece(builder.sector(s).first, c)
            records[s] = (pc.pairs, pc.source)
    for g in gaps:
        sec = builder.sector(g.first)
        items = []
        for c in g.counts:
            pc = next_piece(sec.first, c)
            key = sec.progress(pc.mean_lat()) if sec.toward != "none" else 0
            items.append((c, key, pc))
        if sec.toward != "none":
            items.sort(key=lambda it: (it[1], it[2].pairs))
        ordered = zone_plan.order_gap(g, items, layout.no_start)
        p = g.first
        for c, key, pc in ordered:
            records[p] = (pc.pairs, pc.source)
            p += 2 + 2 * c
    orient_strokes(layout, records, zone_plan.TAIL_FIRST)
    out = []
    for s in sorted(records):
        pairs, src = records[s]
        texts = [(degree_text(a), degree_text(b)) for a, b in pairs]
        out.append(RunRecord(s, KIND, texts, None, src))
    return out


def orient_strokes(layout, records, tail_first):
    """Two-pair strokes are traced from the pair nearer the equator to the one
    nearer the pole, but for the share the layout describes, traced the other
    way: the meridian strokes of the unordered tail and the oblique strokes
    that run most nearly along a parallel. Listed pairs stay as they are."""
    listed = {s for s in records if any(s + 2 <= p < s + 6 for p in layout.values)}
    meridian, oblique = [], []
    for s, (pairs, src) in records.items():
        if len(pairs) != 2 or s in listed:
            continue
        a, b = pairs
        if abs(a[1]) > abs(b[1]):
            records[s] = ([b, a], src)
        (meridian if a[0] == b[0] else oblique).append(s)
    n_mer = sum(1 for s, (p, src) in records.items() if len(p) == 2 and p[0][0] == p[1][0])
    n_str = sum(1 for s, (p, src) in records.items() if len(p) == 2)
    back_mer = max(0, n_mer - POLEWARD_MERIDIAN)
    back_obl = max(0, (n_str - POLEWARD_STROKES) - back_mer)
    meridian.sort(key=lambda s: (s < tail_first, s))
    oblique.sort(key=lambda s: (abs(records[s][0][0][1] - records[s][0][1][1]), s))
    for s in meridian[:back_mer] + oblique[:back_obl]:
        pairs, src = records[s]
        records[s] = (pairs[::-1], src)


# Descriptions of the run the layout leaves to the generator (aimed at, reported, not facts).
POLEWARD_STROKES = 220
POLEWARD_MERIDIAN = 160


def parsed(records):
    """start -> list of (lon, lat) floats."""
    return {r.start: [(float(a), float(b)) for a, b in r.pairs] for r in records}


def in_run(f, l):
    return zone_plan.RUN_FIRST <= f and l <= zone_plan.RUN_LAST


class ZoneCheck:
    """The placed records of the run, and each group of the layout's facts
    checked against them: every check returns the facts it finds unmet."""

    def __init__(self, layout, records):
        self.layout, self.records = layout, records
        self.zone = Zone(layout)
        self.sectors = sectors_of(layout)
        self.recs = parsed(records)
        self.starts = sorted(self.recs)

    def between(self, f, l):
        return [s for s in self.starts if f <= s <= l]

    def tiling(self):
        """The records tile the run and start where the layout lists them."""
        out = []
        p = zone_plan.RUN_FIRST
        for r in self.records:
            if r.start != p:
                out.append(f"libration zone: record at {r.start}, expected at {p}")
            if r.kind != KIND:
                out.append(f"libration zone: record {r.start} of kind {r.kind}")
            p = r.end()
        if p != zone_plan.RUN_LAST + 1:
            out.append(f"libration zone: the run ends at {p - 1}, not {zone_plan.RUN_LAST}")
        for s, (kind, count, closed) in sorted(self.layout.records.items()):
            if kind == KIND and zone_plan.RUN_FIRST <= s <= zone_plan.RUN_LAST and s not in self.recs:
                out.append(f"libration zone: no record starts at {s}")
        return out

    def stretches(self):
        out = []
        recs = self.recs
        for f, l, n_records, n_pairs in self.layout.stretches:
            if not in_run(f, l):
                continue
            got = self.between(f, l)
            if f not in recs or (l + 1 not in recs and l != zone_plan.RUN_LAST):
                out.append(f"libration zone: stretch {f}..{l} does not start and end with records")
            if n_records is not None and len(got) != n_records:
                out.append(f"libration zone: {len(got)} records in {f}..{l}, not {n_records}")
            if n_pairs is not None and sum(len(recs[s]) for s in got) != n_pairs:
                out.append(f"libration zone: {sum(len(recs[s]) for s in got)} pairs in {f}..{l}, "
                           f"not {n_pairs}")
        return out

    def counts(self):
        """Distributions and bands of pair counts, closed records, starts, progress updates."""
        out = []
        layout, recs = self.layout, self.recs
        for f, l, bins in layout.counts:
            if not in_run(f, l):
                continue
            got = Counter(len(recs[s]) for s in self.between(f, l))
            for (lo, hi), k in bins:
                n = sum(v for c, v in got.items() if lo <= c <= hi)
                if n != k:
                    out.append(f"libration zone: {n} records of {lo}-{hi} pairs in {f}..{l}, not {k}")
        for f, l, lo, hi in layout.bands:
            if in_run(f, l):
                for s in self.between(f, l):
                    if not lo <= len(recs[s]) <= hi:
                        out.append(f"libration zone: record {s} has {len(recs[s])} pairs")
        for f, l, n in layout.closed_total:
            if in_run(f, l):
                got = sum(1 for s in self.between(f, l) if is_closed(recs[s]))
                if got != n:
                    out.append(f"libration zone: {got} closed records in {f}..{l}, not {n}")
        for a, b in layout.no_start:
            for s in self.between(a, b):
                out.append(f"libration zone: record starts at {s}, in {a}..{b}")
        for pos, v in layout.progress:
            if zone_plan.RUN_FIRST <= pos <= zone_plan.RUN_LAST and (pos not in recs or pos // 1000 != v):
                out.append(f"libration zone: no progress update {v} at {pos}")
        return out

    def stored_values(self):
        """Stored values and their encoding."""
        out = []
        texts = {}
        for r in self.records:
            for k, (a, b) in enumerate(r.pairs):
                texts[r.start + 2 + 2 * k] = a
                texts[r.start + 3 + 2 * k] = b
            texts[r.start] = str(r.kind)
            texts[r.start + 1] = str(r.count)
        for pos, t in self.layout.values.items():
            if zone_plan.RUN_FIRST <= pos <= zone_plan.RUN_LAST and texts.get(pos) != t:
                out.append(f"libration zone: position {pos} holds {texts.get(pos)}, not {t}")
        whole = half = 0
        for r in self.records:
            for t in (v for pr in r.pairs for v in pr):
                if t != degree_text(float(t)):
                    out.append(f"libration zone: {t} in record {r.start} is not a whole or half degree")
                elif "." in t:
                    half += 1
                else:
                    whole += 1
        for f, l, w, h in self.layout.degrees:
            if in_run(f, l) and (whole, half) != (w, h):
                out.append(f"libration zone: {whole} whole and {half} half degrees, not {w} and {h}")
        return out

    def each_record(self):
        out = []
        for s in self.starts:
            for fault in record_faults(self.layout, s, self.recs[s], self.zone, sector_at(self.sectors, s)):
                out.append(f"libration zone: record {s}: {fault}")
        return out

    def sector_ranges(self):
        """The sectors' ranges are reached."""
        out = []
        for sec in self.sectors:
            pts = [p for s in self.between(sec.first, sec.last) for p in self.recs[s]]
            lats = [p[1] for p in pts]
            if (min(lats), max(lats)) != (sec.lat_min, sec.lat_max):
                out.append(f"libration zone: sector {sec.first} spans latitudes {min(lats)} to "
                           f"{max(lats)}, not {sec.lat_min} to {sec.lat_max}")
            for a, b in sec.lons:
                got = [p[0] for p in pts if a - 1e-9 <= p[0] <= b + 1e-9]
                if not got or (min(got), max(got)) != (a, b):
                    out.append(f"libration zone: sector {sec.first} does not reach longitudes {a} and {b}")
            for lon, a, b in sec.polar:
                if not any(geo.same_lon(p[0], lon) and a <= p[1] <= b for p in pts):
                    out.append(f"libration zone: sector {sec.first} has no pair at longitude {lon}")
        return out

    def limb(self):
        """Pairs and records inside, on and beyond the limb."""
        out = []
        recs = self.recs
        allp = [p for s in self.starts for p in recs[s]]
        for f, l, ni, no, nb in self.layout.limb:
            if (f, l) == (zone_plan.RUN_FIRST, zone_plan.RUN_LAST):
                c = Counter(limb_class(p) for p in allp)
                if (c["inside"], c["on"], c["beyond"]) != (ni, no, nb):
                    out.append(f"libration zone: pairs inside, on, beyond the limb "
                               f"{c['inside']}, {c['on']}, {c['beyond']}, not {ni}, {no}, {nb}")
        for f, l, ni, ns, nb in self.layout.limb_records:
            c = Counter(record_limb(recs[s]) for s in self.between(f, l))
            if (c["inside"], c["straddle"], c["beyond"]) != (ni, ns, nb):
                out.append(f"libration zone: records inside, straddling, beyond the limb "
                           f"{c['inside']}, {c['straddle']}, {c['beyond']}, not {ni}, {ns}, {nb}")
        return out

    def extents(self):
        """How far from the centre the pairs reach, their steps, the polar and wide rules."""
        out = []
        layout, recs = self.layout, self.recs
        for f, l, lo, hi in layout.reach:
            d = [geo.from_centre(p) for s in self.between(f, l) for p in recs[s]]
            if not (geo.matches(min(d), lo[0]) and geo.matches(max(d), hi[0])):
                out.append(f"libration zone: pairs {min(d):.3f} to {max(d):.3f} degrees from the "
                           f"centre, not {lo[0]} to {hi[0]}")
        for f, l, lo, hi in layout.steps:
            d = [geo.angle(a, b) for s in self.between(f, l) for a, b in zip(recs[s], recs[s][1:])]
            if (lo and not geo.matches(min(d), lo[0])) or (hi and not geo.matches(max(d), hi[0])):
                out.append(f"libration zone: steps of {f}..{l} {min(d):.3f} to {max(d):.3f} degrees, "
                           f"not {lo[0] if lo else '-'} to {hi[0] if hi else '-'}")
        for f, l, lat, n in layout.polar:
            got = sum(1 for s in self.between(f, l) for p in recs[s] if abs(p[1]) > lat[1])
            if got != n:
                out.append(f"libration zone: {got} pairs poleward of {lat[0]}, not {n}")
        for f, l, lon, lat, mx in layout.wide:
            pts = [p for s in self.between(f, l) for p in recs[s]]
            if any(abs(p[0]) >= lon[1] and abs(p[1]) <= lat[1] for p in pts):
                out.append(f"libration zone: a longitude of {lon[0]} or more at or below latitude {lat[0]}")
            got = max(abs(p[0]) for p in pts if abs(p[1]) <= lat[1])
            if got != mx[1]:
                out.append(f"libration zone: the largest longitude below latitude {lat[0]} is {got}, "
                           f"not {mx[0]}")
        return out

    def repeats(self):
        """No two records equal, one continues another only where listed."""
        out = []
        recs, starts, values = self.recs, self.starts, self.layout.values
        seen = {}
        for s in starts:
            key = tuple(recs[s])
            if key in seen:
                out.append(f"libration zone: records {seen[key]} and {s} are equal")
            seen.setdefault(key, s)
        listed_joins = {s for s in starts for q in starts
                        if q == s + 2 + 2 * len(recs[s]) and s + 2 * len(recs[s]) in values
                        and q + 2 in values}
        for s, q in zip(starts, starts[1:]):
            if recs[q][0] == recs[s][-1] and s not in listed_joins:
                out.append(f"libration zone: record {q} continues {s}")
        return out


def check(layout, records):
    """Facts of the layout the run does not meet, as texts."""
    if not records:
        return []
    run = ZoneCheck(layout, records)
    out = []
    for step in (run.tiling, run.stretches, run.counts, run.stored_values, run.each_record,
                 run.sector_ranges, run.limb, run.extents, run.repeats):
        out += step()
    return out


def figures(layout, records):
    """Report lines: the descriptions the run aims at and what it reached."""
    if not records:
        return []
    recs = parsed(records)
    sectors = sectors_of(layout)
    strokes = [p for p in recs.values() if len(p) == 2]
    meridian = [p for p in strokes if p[0][0] == p[1][0]]
    pole = [p for p in strokes if abs(p[1][1]) > abs(p[0][1])]
    lengths = sorted(geo.angle(*p) for p in strokes)
    steps = sorted(geo.angle(a, b) for p in recs.values() for a, b in zip(p, p[1:]))
    lines = ["## Libration-zone figures", "",
             f"- Two-pair strokes: {len(strokes)}, {len(meridian)} along a meridian, "
             f"{len(strokes) - len(meridian)} oblique; {len(pole)} traced toward the pole "
             f"({sum(1 for p in meridian if abs(p[1][1]) > abs(p[0][1]))} of the meridian ones); "
             f"{lengths[0]:.1f} to {lengths[-1]:.1f} degrees long, median "
             f"{lengths[len(lengths) // 2]:.1f}.",
             f"- Steps between consecutive pairs: median {steps[len(steps) // 2]:.1f} degrees."]
    for sec in sectors:
        if sec.toward == "none":
            continue
        ss = sorted(s for s in recs if sec.holds(s))
        pos = np.argsort(np.argsort(ss))
        lat = np.argsort(np.argsort([abs(geo.centre(recs[s])[1]) for s in ss], kind="stable"))
        rho = np.corrcoef(pos, lat)[0, 1]
        lines.append(f"- Sector {sec.first}..{sec.last}: rank correlation of position and the "
                     f"size of the mean latitude {rho:.2f}.")
    src = Counter("albedo" if r.source.startswith("albedo") else "nomenclature" for r in records)
    lines.append(f"- Sources: {src['nomenclature']} records from the nomenclature's craters, "
                 f"{src['albedo']} from the albedo map.")
    lines.append("")
    return lines
