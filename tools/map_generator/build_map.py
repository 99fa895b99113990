"""Builds the closed outlines of the map (positions 1 to 19422) and the fill
seeds from the layout facts and the real lunar data."""
import math
import sys
from collections import Counter
from types import SimpleNamespace

import chains
import holes
import regions
import grid
import lunar_sources
from encoding import Encoder
from features import AlbedoPatch, FeaturePool, Octagon, Ridge
from layout import within_reach
from record_plan import plan_records
from shape_rules import ShapeRules

OUTLINE_END = 19422      # the last position of the closed outlines
LIMB_RUN = (19423, 22740)  # the limb-zone polylines
LIMB_KEEP_OFF = 4.0        # grid units between an outline's mean point and a point they fix
MAX_DIST = 123.249        # no outline point beyond this many grid units from the centre
SEED_CLEARANCE = 1.2      # grid units between a seed and any line
OWN_SEED_CLEARANCE = 1.0  # ... of its own outline, where nothing farther holds it
FAR = 112.1               # grid units from the centre where an outline point counts as far
FAR_MOVE_SPAN = 3         # neighbouring pairs moved together across that circle
COUNT_ROUNDS = 3          # rounds of the fixes of the zero coordinates and far points
FAR_REPLACE_TRIES = 40    # records of a range drawn anew, at most, for one far point more or less
FAR_WEIGHT = 20           # dark grid points hidden worth as much as one far point
NEAR_DOT = 7              # grid units (larger difference) from a limb dot to an outline point
RANKED_FEATURES = 80      # features of a region looked at for the best fitting one


class Record:
    def __init__(self, start, count, closed):
        self.start = start
        self.count = count
        self.closed = closed
        self.points = None       # list of grid points, one per pair
        self.source = ""         # the real feature it outlines
        self.chain = None        # the border chain its pairs were chosen along
        self.relation_wanted = None

    def pos(self, k):
        """Position of the longitude of pair k (1-based)."""
        return self.start + 2 * k

    def lattice(self):
        """Grid points the record's lines pass through, its pairs included."""
        out = set(self.points)
        pts = self.points + [self.points[0]]
        for a, b in zip(pts, pts[1:]):
            if a != b and chains.octilinear(a, b):
                out.update(chains.lattice_between(a, b))
        return out

    def polygon(self):
        return self.points


def _cross(a, b, p):
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])


def _crosses(pts, border):
    """A step of the closed pts that crosses a step of the closed border at a
    point inside both: there the two lines cut off a piece that neither's
    seed fills."""
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    x0, x1, y0, y1 = min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1
    near = [(a, b) for a, b in zip(border, border[1:] + border[:1])
            if x0 <= max(a[0], b[0]) and min(a[0], b[0]) <= x1 and y0 <= max(a[1], b[1]) and min(a[1], b[1]) <= y1]
    for a, b in zip(pts, pts[1:] + pts[:1]):
        for c, d in near:
            if _cross(a, b, c) * _cross(a, b, d) < 0 and _cross(c, d, a) * _cross(c, d, b) < 0:
                return True
    return False


MARE_NAMES = {1: "Mare Crisium", 103: "the connected maria, Mare Fecunditatis to Oceanus Procellarum",
              2857: "the highland island south of Mare Frigoris (Montes Alpes, Plato)",
              3749: "the bright island about Kepler in Oceanus Procellarum",
              3299: "dark area between Mare Imbrium and Sinus Aestuum",
              3353: "dark area at the western edge of Mare Serenitatis",
              3417: "Mare Vaporum", 3479: "western Mare Nubium", 3565: "south-western Mare Nubium",
              3635: "Palus Epidemiarum", 3851: "Lacus Excellentiae"}


def axis_corners(chain):
    """Chain points on the grid axes where the chain turns: every outline along
    the chain must stop there."""
    out = set()
    n = len(chain)
    for i, p in enumerate(chain):
        if p[0] != 0 and p[1] != 0:
            continue
        a, b = chain[i - 1], chain[(i + 1) % n]
        if (p[0] - a[0], p[1] - a[1]) != (b[0] - p[0], b[1] - p[1]):
            out.add(p)
    return out


SCALES = (1.0, 0.9, 1.1, 0.8, 1.2, 0.7, 1.35, 0.6, 1.5, 1.7, 0.5, 2.0)
SHIFTS = ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, -1), (1, -1), (-1, 1))


def candidate_chains(feature, fixed_pts, scales=SCALES, shifts=SHIFTS):
    """Boundary chains of the feature's extent at several scales and shifts, each
    holding the given points (joined to the extent where they lie outside it)."""
    import maria
    for shift in shifts:
        for scale in scales:
            chain, pts = feature.chain(scale, shift)
            if not pts:
                continue
            if fixed_pts:
                m = grid.points_to_mask(pts)
                for p in fixed_pts:
                    maria.attach(m, p)
                m = maria.largest(m)
                chain = chains.trace_boundary(grid.mask_to_points(m))
                if not all(p in chain for p in fixed_pts):
                    continue
            if len(chain) >= 2:
                yield scale, shift, chain


def _chebyshev(p, q):
    return max(abs(p[0] - q[0]), abs(p[1] - q[1]))


def _size_key(rec, f):
    """How well a feature's size suits a record of rec.count pairs."""
    r = f.radius_deg / 57.3 * 125
    target = max(0.7, (rec.count - 1) / 4.2 if rec.closed else rec.count / 3.2)
    return abs(math.log(max(r, 0.3) / target))


def _class_pattern(n, counts):
    """n classes spread evenly: counts maps class -> how many."""
    out = []
    acc = {c: 0.0 for c in counts}
    for i in range(n):
        for c in counts:
            acc[c] += counts[c] / n
        c = max(counts, key=lambda c: (acc[c], c))
        acc[c] -= 1
        out.append(c)
    return out


def _far_count(pts):
    return sum(1 for p in pts if grid.dist(p) >= FAR)


class MapBuilder:
    def __init__(self, layout):
        self.layout = layout
        self.enc = Encoder(layout.canonical_lat, layout.canonical_lon)
        self.plan = plan_records(layout)
        self.records = {s: Record(s, c, cl) for s, c, cl in self.plan}
        self.order = [s for s, c, cl in self.plan]
        self.shape = ShapeRules(layout, self.order)
        self.seed_pts = {(x, y): (pos, o) for pos, x, y, o in layout.seeds}
        self.seed_outlines = {o for pos, x, y, o in layout.seeds}
        self.fixed = {}          # (start, k) -> grid point
        self.own_seed_clearance = SEED_CLEARANCE
        self.whole = {}          # (start, k) -> 'lon' | 'lat' whole-number coordinates listed
        self._index_facts()
        self.occupied = set()    # lattice points of the records placed so far
        self.placed = []
        self.limb_keep_off = [xy for pos, xy in layout.grids.items()
                              if LIMB_RUN[0] <= pos <= LIMB_RUN[1]]
        self.limb_keep_off += [p for s, pts in layout.holds.items()
                               if LIMB_RUN[0] <= s <= LIMB_RUN[1] for p in pts]
        self.pool = FeaturePool(keep_off=self.limb_keep_off)
        self.filled = None       # the grid points the seeds fill, once their outlines stand

    # -- facts by record and pair -------------------------------------------------
    def record_at(self, pos):
        i = max(j for j, s in enumerate(self.order) if s <= pos)
        return self.records[self.order[i]]

    def _index_facts(self):
        for pos, xy in self.layout.grids.items():
            if pos > 19422:
                continue
            r = self.record_at(pos)
            k = (pos - r.start) // 2
            assert pos == r.start + 2 * k, pos
            self.fixed[(r.start, k)] = xy
        self.rows = {}           # (start, k) -> grid row the pair's latitude fixes
        for pos, text in self.layout.values.items():
            if pos > 19422 or pos in self.layout.grids or pos - 1 in self.layout.grids:
                continue
            if "." in text:
                r = self.record_at(pos)
                k = (pos - r.start) // 2
                if (pos - r.start) % 2 == 1 and k >= 1:
                    self.rows[(r.start, k)] = round(125 * math.sin(math.radians(float(text))))
                continue
            r = self.record_at(pos)
            if pos < r.start + 2:
                continue
            k = (pos - r.start) // 2
            kind = "lon" if (pos - r.start) % 2 == 0 else "lat"
            self.whole[(r.start, k)] = (kind, int(text))

    def zero_policy(self, start):
        """'listed' where only the listed positions hold whole numbers,
        'counted' where only the range's total is fixed."""
        for f, l in self.layout.whole_listed:
            if f <= start <= l:
                return "listed"
        return "counted"

    # -- what a pair may be ---------------------------------------------------------
    def is_special(self, p):
        """A grid point with a whole-number coordinate."""
        lon, lat = self.enc.pair(*p)
        return ("." not in lon) or ("." not in lat)

    def allowed_fn(self, rec, zeros_at=None, zero_free=False, extra_forbid=frozenset()):
        """allowed(p, k) for the pairs of rec."""
        fixed = {k: p for (s, k), p in self.fixed.items() if s == rec.start}
        whole = {k: v for (s, k), v in self.whole.items() if s == rec.start}
        if zeros_at:
            whole = {**whole, **zeros_at}
        forbid = self.forbidden | extra_forbid

        rows = {k: y for (s, k), y in self.rows.items() if s == rec.start}
        reach = {k: self.reach_at(rec.pos(k)) for k in range(1, rec.count + 1)}

        def allowed(p, k):
            if k in fixed:
                return p == fixed[k]
            if k in rows and p[1] != rows[k]:
                return False
            if not all(within_reach(r, p) for r in reach[k]):
                return False
            if rec.closed and k == rec.count and 1 in fixed:
                return p == fixed[1]
            if p in forbid or grid.dist(p) > MAX_DIST:
                return False
            lon, lat = self.enc.pair(*p)
            w_lon, w_lat = "." not in lon, "." not in lat
            if k in whole:
                kind, val = whole[k]
                if kind == "lon":
                    return w_lon and int(lon) == val and not w_lat
                return w_lat and int(lat) == val and not w_lon
            if rec.closed and k == rec.count:
                return True  # the repeat of the first pair: checked by the chain
            if w_lon and lon != "0":
                return False  # longitude +-30 only where listed
            if w_lon or w_lat:
                return zero_free
            return True
        return allowed

    def reach_at(self, pos):
        """The outline_reach entries of the stretches that store a pair at pos."""
        return [r for r in self.layout.outline_reach if r[0] <= pos <= r[1]]

    # -- seeds and placement --------------------------------------------------------
    MARE_LEVEL = (1, 103, 2857, 3749)

    def seed_ok(self, rec, pts, lattice):
        """No seed on the record's lines; a seed inside a small record only if
        the record is that seed's outline; a clear margin to foreign seeds."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0, x1, y0, y1 = min(xs) - 2, max(xs) + 2, min(ys) - 2, max(ys) + 2
        for p, (pos, o) in self.seed_pts.items():
            if not (x0 <= p[0] <= x1 and y0 <= p[1] <= y1):
                if rec.start == o and rec.start not in self.MARE_LEVEL:
                    return False
                continue
            if p in lattice:
                return False
            ins = grid.point_in_polygon(p, pts)
            if ins is None:
                return False
            if rec.start in self.MARE_LEVEL:
                continue
            if ins != (rec.start == o):
                return False
            if self._near_line(p, pts) < (self.own_seed_clearance if ins else SEED_CLEARANCE):
                return False
        return True

    @staticmethod
    def _near_line(p, pts):
        best = 1e9
        ring = pts + [pts[0]]
        for a, b in zip(ring, ring[1:]):
            if a == b:
                best = min(best, math.hypot(p[0] - a[0], p[1] - a[1]))
            else:
                best = min(best, chains.seg_dev(a, b, p))
        return best

    def _inside_table(self, outline):
        rec = self.records[outline]
        if getattr(rec, "table", None) is None or rec.table_of is not rec.points:
            rec.table = grid.inside_table(rec.points, rec.lattice())
            rec.table_of = rec.points
        return rec.table

    def relation(self, pts, outline=103):
        table = self._inside_table(outline)
        ins = [v for v in (table.get(p) for p in pts) if v is not None]
        if len(ins) < len(pts) and (all(ins) or not any(ins)):
            return "touch"
        if all(ins):
            return "inside"
        if not any(ins):
            return "outside"
        return "across"

    def constrained(self, rec):
        return (rec.start in self.MARE_LEVEL or rec.start < 3913 or rec.start in self.seed_outlines
                or any(t == rec.start for (t, k) in self.fixed) or rec.start in self.layout.encloses
                or rec.start in self.layout.holds)

    def accept(self, rec, pts, source):
        if getattr(self, "quota", None) is not None and 8015 <= rec.start <= 17995 \
                and not self.constrained(rec):
            cls = self.relation(pts)
            if cls in self.quota:
                self.quota[cls] -= 1
        rec.points = list(pts)
        rec.source = source
        lat = rec.lattice()
        if rec.start in self.MARE_LEVEL:
            self.mare_lattice |= lat
        else:
            self.occupied |= lat
        self.placed.append(rec.start)

    # -- fitting a record along a chain ----------------------------------------------
    def fit(self, rec, chain, tols=(0.0, 0.8, 1.2), zero_free=False, zeros_at=None, must=frozenset(),
            starts=None, open_span=None, relation=None, extra_forbid=frozenset(), first_x=None,
            min_first_x=None):
        base = self.allowed_fn(rec, zeros_at=zeros_at, zero_free=zero_free,
                               extra_forbid=extra_forbid)

        def allowed(p, k):
            if k == 1 and first_x is not None and p[0] != first_x:
                return False
            if k == 1 and min_first_x is not None and p[0] < min_first_x:
                return False
            return base(p, k)
        if open_span is None:
            open_span = (0.5, 0.95) if rec.count > 3 else (0.0, 0.9)
        blocked = frozenset(self.seed_pts) | self.dot_room | self.near_pts
        for tol in tols:
            f = chains.fit_chain(chain, rec.count, bool(rec.closed), allowed, tol=tol,
                                 blocked=blocked, starts=starts, open_span=open_span, must=must,
                                 step_rule=self.shape.step_rule(rec.start))
            if f is None:
                continue
            pts = f.vertices
            if not self.valid(rec, pts, relation):
                continue
            return pts
        return None

    def valid(self, rec, pts, relation):
        if len(pts) != rec.count:
            return False
        if getattr(self, "quota", None) is not None and 8015 <= rec.start <= 17995 \
                and not self.constrained(rec) and relation in (None, "any"):
            cls = self.relation(pts)
            if cls in self.quota and self.quota[cls] <= 0:
                return False
        if any(a == b for a, b in zip(pts, pts[1:])):
            return False
        if self.limb_keep_off and max(grid.dist(p) for p in pts) > 105:
            # the limb-zone polylines draw the features at their fixed points
            mx = sum(p[0] for p in pts) / len(pts)
            my = sum(p[1] for p in pts) / len(pts)
            if any(math.hypot(mx - x, my - y) < LIMB_KEEP_OFF for x, y in self.limb_keep_off):
                return False
        if rec.closed is False and pts[-1] == pts[0]:
            return False
        if pts[-1] != pts[0] and not chains.octilinear(pts[-1], pts[0]):
            # the closing line runs off the grid directions: keep it off the seeds and dots
            for q in self.near_pts | frozenset(self.seed_pts) | self.dot_room:
                if chains.seg_dev(pts[-1], pts[0], q) < 0.75:
                    return False
        if rec.count == 3 and not rec.closed:
            (ax, ay), (bx, by), (cx, cy) = pts
            if (bx - ax) * (cy - ay) == (by - ay) * (cx - ax):
                return False
        tmp = Record(rec.start, rec.count, rec.closed)
        tmp.points = list(pts)
        lat = tmp.lattice()
        if lat & (self.near_pts | self.dot_room):
            return False
        if rec.start not in self.MARE_LEVEL:
            if lat & self.occupied - self.shared_ok.get(rec.start, set()):
                return False
            if relation not in ("across", "any") and lat & self.mare_lattice:
                return False
        if not self.seed_ok(rec, pts, lat):
            return False
        if self.leaves_hole(rec, pts, lat):
            return False
        if self.pinches_border_at_limb(rec, lat):
            return False
        if relation == "crisium":
            if self.relation(pts, 1) != "inside" or self.relation(pts) != "outside":
                return False
        elif relation not in (None, "any") and 103 in self.placed and rec.start not in self.MARE_LEVEL:
            if self.relation(pts) != relation:
                return False
        if not self.room_ok(rec, pts):
            return False
        return self.shape.ok(self, rec, pts)

    def leaves_hole(self, rec, pts, lattice):
        """A seedless outline placed after the fills are known that would
        leave more than a few dark grid points white in a filled mare (more
        than HOLE_AREA in all, or more than HOLE_ALLOWANCE away from its line)."""
        if self.filled is None or rec.start < holes.FIRST_SMALL or rec.start in self.seed_outlines \
                or rec.start in self.MARE_LEVEL or len(pts) < 3:
            return False
        return holes.too_large(holes.dark_white(pts, lattice, self.filled, self.dark))

    def pinches_border_at_limb(self, rec, lattice):
        """A seedless outline inside a filled mare whose line comes next to
        (an eight-neighbour of) another record's line more than
        holes.LIMB_PINCH_LINES units from the centre, or the line of a filled
        mare's border more than holes.LIMB_PINCH units from it. A libration
        toward that limb foreshortens the ground between the two lines to
        nothing, so the fill no longer passes between them, and the ground the
        outline closes off with them and the lines near it stays white."""
        if self.filled is None or rec.start < holes.FIRST_SMALL or rec.start in self.seed_outlines \
                or rec.start in self.MARE_LEVEL:
            return False
        if not all(self.filled[y + grid.R, x + grid.R] for x, y in lattice):
            return False
        others = self.occupied - lattice
        for p in lattice:
            far = grid.dist(p)
            if far <= holes.LIMB_PINCH_LINES:
                continue
            near = {(p[0] + dx, p[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            if near & others or (far > holes.LIMB_PINCH and near & self.fill_border):
                return True
        return False

    def dark_patch_in_fill(self, rec, feature, chain):
        """A dark patch of the albedo map about more than a few grid points of
        a filled mare, for a seedless outline: it would stay white where the
        mare is darkest."""
        if self.filled is None or not isinstance(feature, AlbedoPatch) or feature.bright \
                or rec.start < holes.FIRST_SMALL or rec.start in self.seed_outlines or len(chain) < 3:
            return False
        held = holes.interior_mask(chain) & self.filled & ~grid.points_to_mask(chain)
        return int(held.sum()) > holes.HOLE_ALLOWANCE

    def know_fills(self):
        """From here on no seedless outline may leave a hole in a filled mare."""
        self.filled = holes.filled_area(self)
        self.dark = holes.dark_mask(self.albedo)
        self.fill_border = set().union(*(self.records[o].lattice() for o in holes.FILLED_MARIA))

    def ridges_within(self, outline):
        """The parts of the ridges inside a mare border, off its line, in each
        grid direction, the brightest band first: where a small seedless outline
        must lie inside a mare too small for a whole ridge."""
        from scipy import ndimage
        import maria
        rec = self.records[outline]
        line = ndimage.binary_dilation(grid.points_to_mask(rec.lattice()), structure=maria.EIGHT)
        clip = grid.mask_to_points(holes.interior_mask(rec.points) & ~line)
        where = f", the part inside {MARE_NAMES[outline]}"
        out = []
        for f in self.pool.ridges:
            if not clip & grid.cap_points(f.lon, f.lat, f.radius_deg):
                continue
            probe = Ridge(f, self.albedo, step=(1, 0), clip=clip)
            out += [Ridge(f, self.albedo, step=d, clip=clip, where=where) for d in probe.brightest_steps(1.5)
                    if probe._band(1.5, (0, 0), d)]
        return out

    def replace_for_far(self, starts, outward, gap):
        """Where no pair can move across the FAR circle: one record of the range
        drawn anew on another feature of its region with more (outward) or fewer
        far points, by at most gap, on the same side of the big border and with
        the zero coordinates of every range kept."""
        zeros = [self.zeros_in(f, l) for f, l, total, lon, lat in self._zero_ranges()]
        near = self.near_facts_met()
        cands = [s for s in starts if not self.constrained(self.records[s]) and self.records[s].count >= 3
                 and getattr(self.records[s], "chain", None) is not None
                 and s not in self.MARE_LEVEL]
        if outward:
            cands = [s for s in cands if max(grid.dist(p) for p in self.records[s].points) >= FAR - 12]
        else:
            cands = [s for s in cands if _far_count(self.records[s].points)]
        cands.sort(key=lambda s: (-max(grid.dist(p) for p in self.records[s].points), s))
        for s in cands[:FAR_REPLACE_TRIES]:
            rec = self.records[s]
            old = self.lift(rec)
            n_old, side, rel = _far_count(old.points), self.relation(old.points), old.relation_wanted

            def change(pts):
                return (_far_count(pts) - n_old) * (1 if outward else -1)

            def rank(f, chain):
                c = change(chain) * rec.count / len(chain)
                return (0 if 0 < c <= gap else 1, -min(c, gap), self.dark_inside(chain))
            feats = self.feats_for(rec, regions.region_for(s))[:RANKED_FEATURES]
            feats.sort(key=lambda f: rank(f, f.chain()[0] or [(0, 0)]))
            for f in feats:
                if not self.place(rec, [f], relation=rel, budget=8):
                    continue
                if 0 < change(rec.points) <= gap and self.relation(rec.points) == side and \
                        [self.zeros_in(a, b) for a, b, total, lon, lat in self._zero_ranges()] == zeros \
                        and all(b or not a for a, b in zip(near, self.near_facts_met())):
                    rec.relation_wanted = rel
                    return True
                self.drop_new(rec)
            self.put_back(rec, old)
        return False

    def lift(self, rec):
        """Takes a placed record off the map, and its feature out of use, to
        draw it anew; returns what put_back needs to restore it."""
        old = SimpleNamespace(points=rec.points, source=rec.source, chain=rec.chain,
                              relation_wanted=rec.relation_wanted,
                              name=rec.source.split(" (")[0])
        self.unplace(rec)
        self.pool.used.discard(old.name)
        return old

    def drop_new(self, rec):
        """Takes a record drawn anew off the map again, its new feature back into the pool."""
        self.pool.used.discard(rec.source.split(" (")[0])
        self.unplace(rec)

    def put_back(self, rec, old):
        """Restores a record that lift took off the map as it was."""
        self.accept(rec, old.points, old.source)
        rec.chain, rec.relation_wanted = old.chain, old.relation_wanted
        self.pool.used.add(old.name)

    def drop_zero_by_replacing(self, f, l, at_most):
        """Fewer zero coordinates in f..l, by at most at_most: a short record
        with no more zeros than that drawn anew on another feature of its
        region, with none, on the same side of the big border, with as many
        far points and keeping the points wanted near an outline."""
        near = self.near_facts_met()
        for s in self.order:
            rec = self.records[s]
            if not (f <= s and rec.pos(rec.count) + 1 <= l) or rec.count > 8 or self.constrained(rec):
                continue
            zeros = sum(1 for p in rec.points if p[0] == 0 or p[1] == 0)
            if not 0 < zeros <= at_most:
                continue
            old = self.lift(rec)
            side, rel = self.relation(old.points), old.relation_wanted
            feats = self.feats_for(rec, regions.region_for(s))[:RANKED_FEATURES]
            if self.place(rec, feats, relation=rel, budget=60):
                if self.relation(rec.points) == side and _far_count(rec.points) == _far_count(old.points) \
                        and all(b or not a for a, b in zip(near, self.near_facts_met())):
                    rec.relation_wanted = rel
                    return True
                self.drop_new(rec)
            self.put_back(rec, old)
        return False

    def counts_met(self):
        """Whether the zero coordinates and the far points of every range
        have the layout's counts."""
        for f, l, total, lon, lat in self._zero_ranges():
            have = self.zeros_in(f, l)
            if (sum(have) != total) if lon is None else (have != (lon, lat)):
                return False
        return all(sum(1 for s in self.order if f <= s <= l for p in self.records[s].points
                       if grid.dist(p) >= FAR) == want for f, l, want in self.layout.far_points)

    def near_facts_met(self):
        """For each point the layout wants an outline point near (in grid
        units, the larger difference), whether the placed outlines give one."""
        placed = {p for s in self.placed for p in self.records[s].points}
        met = []
        for x, y, lo, hi in self.layout.near_outline:
            d = next((r for r in range(hi + 1) if any(
                (x + dx, y + dy) in placed for dx in range(-r, r + 1) for dy in (-r, r))
                or any((x + dx, y + dy) in placed for dx in (-r, r) for dy in range(-r, r + 1))), None)
            met.append(d is not None and d >= lo)
        return met

    def room_ok(self, rec, pts):
        """Dot strips stay inside their outlines and out of every other one."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        for o, room in self.layout.encloses.items():
            for p in room:
                if not (x0 <= p[0] <= x1 and y0 <= p[1] <= y1):
                    if rec.start == o:
                        return False
                    continue
                ins = grid.point_in_polygon(p, pts)
                if ins is None:
                    return False
                if rec.start == o and not ins:
                    return False
                if rec.start != o and ins and rec.start not in self.MARE_LEVEL:
                    return False
        return True

    # -- the build ------------------------------------------------------------------
    def setup(self):
        layout = self.layout
        self.mare_lattice = set()
        self.shared_ok = {14321: {(16, -103), (13, -111)}}
        self.dot_room = frozenset(p for pts in layout.encloses.values() for p in pts)
        near = {(x, y) for x, y, lo, hi in layout.near_outline}
        self.near_pts = frozenset(near)
        # grid points the later runs fix (limb-zone polylines, limb and single dots)
        later = {xy for pos, xy in layout.grids.items() if pos > OUTLINE_END}
        self.forbidden = frozenset(self.seed_pts) | self.dot_room | near | later

    def place_mare(self):
        import build_mare
        self.albedo = lunar_sources.sample_albedo(lunar_sources.load_albedo())
        out, self.masks, self.mare_rooms = build_mare.mare_records(
            self.layout, self.mare_forbidden(), {s: r.count for s, r in self.records.items()})
        for s in [103, 1, 2857, 3749, 3299, 3353, 3417, 3479, 3565, 3635, 3851]:
            rec = self.records[s]
            rec.closed = True
            chain, must, first = out[s]
            corners = axis_corners(chain)
            pts = None
            for ch in (chain, chain[::-1]):
                starts = [ch.index(first)] if first else None
                allowed_extra = corners
                pts = self.fit_mare(rec, ch, must, starts, allowed_extra)
                if pts:
                    break
            if pts is None:
                raise RuntimeError(f"mare record {s} does not fit")
            self.accept(rec, pts, "albedo map: " + MARE_NAMES[s])

    def mare_forbidden(self):
        """Grid points no mare border may pass: the seeds, the dots' room, the
        limb dots and the points of longitude +-30."""
        lon30 = {(x, y) for x, y in ((22, 117), (50, 75), (60, 35)) for x, y in
                 ((x, y), (-x, y), (x, -y), (-x, -y))}
        return set(self.forbidden) | lon30

    def fit_mare(self, rec, chain, must, starts, zero_points):
        import maria
        base = self.allowed_fn(rec, zero_free=False)

        def allowed(p, k):
            if base(p, k):
                return True
            return p in zero_points and k not in self._fixed_ks(rec) and not self._listed_whole(p)

        tols = (0.0,) if rec.start == 103 else (0.0, 0.8, 1.2)
        # a small mare area lies against the border of the connected maria:
        # its steps may not cut across that border's line
        blocked = frozenset(self.seed_pts) | self.near_pts
        if rec.start not in self.MARE_LEVEL:
            blocked |= frozenset(self.mare_lattice)
        found = None
        for tol in tols:
            f = chains.fit_chain(chain, rec.count, True, allowed, tol=tol,
                                 blocked=blocked,
                                 starts=starts, must=must)
            if f and self.valid(rec, f.vertices, None) and \
                    (rec.start in self.MARE_LEVEL or not _crosses(f.vertices, self.records[103].points)):
                # a step that cuts across a notch of the border may run straight
                # along a row or column again: such a fit only where no other is
                if not maria.straight_runs(f.vertices):
                    return f.vertices
                found = found or f.vertices
        return found

    def _fixed_ks(self, rec):
        return {k for (s, k) in self.fixed if s == rec.start}

    def _listed_whole(self, p):
        lon, lat = self.enc.pair(*p)
        return "." not in lon and lon != "0"

    def place_given(self):
        """Records whose every pair the facts give."""
        for s in self.order:
            rec = self.records[s]
            ks = self._fixed_ks(rec)
            if rec.points is None and all(k in ks for k in range(1, rec.count + 1)):
                pts = [self.fixed[(s, k)] for k in range(1, rec.count + 1)]
                self.accept(rec, pts, "given")

    def place(self, rec, feats, relation=None, zero_free=False, zeros_at=None, scales=SCALES,
               shifts=SHIFTS, tols=(0.0, 1.0), limit=None, budget=80, must=frozenset(),
               hold_pts=(), first_x=None, min_first_x=None, rank=None):
        """Draws rec along the first chain of the features that fits it: the
        features in the given order, unshifted before shifted; with rank, the
        unshifted chains of all of them, the lowest rank(feature, chain) first."""
        fixed = {k: p for (s, k), p in self.fixed.items() if s == rec.start}
        fixed_pts = list(fixed.values()) + list(hold_pts)
        need = rec.count - 1 if rec.closed else rec.count
        blocked_pts = self.occupied | (self.mare_lattice if relation not in ("across", "any") else set())

        def fits_length(chain):
            return need <= len(chain) <= 4 * rec.count + 10

        def usable(chain):
            return fits_length(chain) and (fixed_pts or not blocked_pts.intersection(chain))

        def candidates():
            for shift_group in (shifts[:1], shifts[1:]):
                for f in feats[:limit] if limit else feats:
                    for scale, shift, chain in candidate_chains(f, fixed_pts, scales, shift_group):
                        if fits_length(chain):
                            yield f, scale, shift, chain

        if rank is None:
            found = candidates()
        else:
            found = [(f, scale, shift, chain) for f in (feats[:limit] if limit else feats)
                     for scale, shift, chain in candidate_chains(f, fixed_pts, scales, shifts[:1])
                     if usable(chain)]
            found.sort(key=lambda c: rank(c[0], c[3]))
        for f, scale, shift, chain in found:
            budget -= 1
            if budget < 0:
                return False
            if not usable(chain) or self.dark_patch_in_fill(rec, f, chain):
                continue
            for ch in (chain, chain[::-1]):
                if 1 in fixed:
                    starts = [ch.index(fixed[1])]
                elif first_x is not None:
                    starts = [i for i, p in enumerate(ch) if p[0] == first_x][:6]
                    if not starts:
                        continue
                else:
                    n = len(ch)
                    starts = sorted({(i * n) // 4 for i in range(4)})
                pts = self.fit(rec, ch, tols=tols, zero_free=zero_free, zeros_at=zeros_at,
                               starts=starts, relation=relation, must=must,
                               first_x=first_x, min_first_x=min_first_x)
                if pts:
                    rec.chain = ch
                    rec.relation_wanted = relation
                    self.accept(rec, pts, f"{f.name} ({f.code}, {f.diam:.0f} km)"
                                + ("" if scale == 1.0 else f", drawn at {scale:g} of its size")
                                + ("" if shift == (0, 0) else f", moved by {shift}"))
                    self.pool.used.add(f.name)
                    return True
        return False

    def dark_inside(self, chain, mask=None):
        """How many dark grid points (albedo below the maria's threshold) lie
        strictly inside the closed chain: what a seedless outline in a filled
        mare leaves white of the mare (or how many of the mask's points)."""
        import numpy as np
        xs = np.array([p[0] for p in chain])
        ys = np.array([p[1] for p in chain])
        gy, gx = np.mgrid[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
        x1, y1 = xs[:, None, None], ys[:, None, None]
        x2, y2 = np.roll(xs, -1)[:, None, None], np.roll(ys, -1)[:, None, None]
        crosses = (y1 > gy) != (y2 > gy)
        with np.errstate(divide="ignore", invalid="ignore"):
            xi = x1 + (gy - y1) * (x2 - x1) / np.where(y2 == y1, 1, y2 - y1)
        inside = (np.count_nonzero(crosses & (xi > gx), axis=0) % 2) == 1
        for x, y in chain:
            inside[y - ys.min(), x - xs.min()] = False
        held = self.filled_dark() if mask is None else mask
        return int(np.count_nonzero(inside & held[gy + grid.R, gx + grid.R]))

    def white_cost(self, chain):
        """What the white inside of a seedless outline in a filled mare costs
        the picture: the dark grid points of the mare it leaves white, less the
        bright ones (ground the mare's border takes in, as grey as the mare)
        it shows white as they are."""
        import numpy as np
        import maria
        if getattr(self, "_filled_bright_mask", None) is None:
            inside = {p for o in (1, 103) for p, v in self._inside_table(o).items() if v}
            inside -= {p for o in (2857, 3749) for p, v in self._inside_table(o).items() if v is not False}
            bright = np.nan_to_num(self.albedo, nan=0.0) >= maria.THRESHOLD
            self._filled_bright_mask = bright & grid.points_to_mask(inside)
        return self.dark_inside(chain) - self.dark_inside(chain, self._filled_bright_mask)

    def filled_dark(self):
        """The dark grid points the mare borders' seeds fill: inside the border
        of the connected maria or of Mare Crisium, albedo below the maria's
        threshold."""
        import numpy as np
        import maria
        if getattr(self, "_filled_dark_mask", None) is None:
            inside = {p for o in (1, 103) for p, v in self._inside_table(o).items() if v}
            dark = np.nan_to_num(self.albedo, nan=255.0) < maria.THRESHOLD
            self._filled_dark_mask = dark & grid.points_to_mask(inside)
        return self._filled_dark_mask

    def rank_for(self, rec):
        """How little a chain suits rec: the pairs it would put far out by the
        limb, where few outline points lie, then the mare it would hide. A chain
        that brings an outline point near a dot that wants one and has none yet
        counts in its favour."""
        wanting = [(x, y) for x, y, lo, hi in self.layout.near_outline if hi == NEAR_DOT]
        placed = {p for s in self.placed for p in self.records[s].points}
        unmet = [d for d in wanting if not any(_chebyshev(d, p) <= NEAR_DOT for p in placed)]

        # where a range wants zero coordinates, chains across a grid axis let them be made
        axes = [a for f, l, total, lon, lat in self._zero_ranges() if f <= rec.start <= l
                for a, want in ((0, lon), (1, lat)) if want]

        def rank(f, chain):
            far = sum(1 for p in chain if grid.dist(p) >= FAR)
            across = sum(1 for a in axes if any(p[a] == 0 for p in chain))
            reach = sum(1 for d in unmet if any(_chebyshev(p, d) <= NEAR_DOT for p in chain))
            return (FAR_WEIGHT * (round(far * rec.count / len(chain)) - 5 * reach - across)
                    + self.dark_inside(chain))
        return rank

    def place_seed_outlines(self):
        for pos, x, y, o in self.layout.seeds:
            rec = self.records[o]
            if rec.points is not None:
                continue
            feats = [f for f in self.pool.near(x, y, 25, codes=("AA", "SF", "LC", "ME", "SI", "PA"), dmin=20)
                     if math.hypot(f.gx - x, f.gy - y) < 1.3 * f.radius_deg / 57.3 * 125 + 2]
            name = feats[0].name if feats else "dark area"
            feats += [AlbedoPatch(f"albedo map: dark area of {name}", self.albedo, x, y, r)
                      for r in (6, 9, 12, 16)]
            side = "inside" if self.relation([(x, y)]) == "inside" else "outside"
            zero_free = self.zero_policy(o) == "counted"
            wide = dict(budget=3000, tols=(0.0, 0.8, 1.2, 1.8, 2.5), scales=SCALES + (2.3, 2.6, 3.0))
            more = [AlbedoPatch(f"albedo map: dark area of {name}", self.albedo, x, y, r, t)
                    for r in (5, 7, 10, 14) for t in (70, 92, 100, 110, 120)]
            # an outline across the big border parts its inside there: its seed
            # fills one side only, and the other stays white
            if not (o >= 8015 and self.place(rec, feats, relation=side, zero_free=zero_free)) and \
                    not (o >= 8015 and side == "outside" and
                         self._place_close_to_seed(rec, feats + more, zero_free, wide, relation=side)) and \
                    not self.place(rec, feats, relation="any", zero_free=zero_free) and \
                    not self._place_close_to_seed(rec, feats + more, zero_free, wide):
                raise RuntimeError(f"no feature holds the seed at {pos} in an outline of {rec.count} pairs")

    def _place_close_to_seed(self, rec, feats, zero_free, wide, relation="any"):
        """An outline whose line may pass a grid unit from its own seed."""
        self.own_seed_clearance = OWN_SEED_CLEARANCE
        try:
            return self.place(rec, feats, relation=relation, zero_free=zero_free, **wide)
        finally:
            self.own_seed_clearance = SEED_CLEARANCE

    def feats_for(self, rec, region, extra=None):
        f, l, lo1, lo2, la1, la2, note = region
        within = self.reach_at(rec.pos(1))
        cands = [ft for ft in self.pool.features if ft.code in ("AA", "SF")
                 and ft.name not in self.pool.used
                 and lo1 <= ft.lon <= lo2 and la1 <= ft.lat <= la2
                 and self.shape.in_centre_boxes(rec.start, ft.lon, ft.lat)
                 and all(within_reach(r, (round(ft.gx), round(ft.gy))) for r in within)]
        cands.sort(key=lambda ft: (_size_key(rec, ft), ft.name))
        return cands

    def albedo_candidates(self, rec, region, step=5):
        """Contours of the albedo map inside the region: darker and brighter
        patches about points of a coarse lattice, several thresholds, kept a grid
        unit away from the lines already drawn."""
        import numpy as np
        from scipy import ndimage
        f, l, lo1, lo2, la1, la2, note = region
        taken = grid.points_to_mask(self.occupied | self.mare_lattice | set(self.forbidden))
        exclude = ndimage.binary_dilation(taken, structure=np.ones((3, 3), bool))
        out = []
        for y in range(-120, 121, step):
            for x in range(-120, 121, step):
                if x * x + y * y > 118 * 118:
                    continue
                lon, lat = grid.lonlat((x, y))
                if not (lo1 <= lon <= lo2 and la1 <= lat <= la2) \
                        or not self.shape.in_centre_boxes(rec.start, lon, lat):
                    continue
                v = self.albedo[y + grid.R, x + grid.R]
                for t in (62, 70, 78, 90, 98, 106, 114):
                    bright = v > t
                    if exclude[y + grid.R, x + grid.R]:
                        continue
                    patch = AlbedoPatch(f"albedo map: {'bright' if bright else 'dark'} patch "
                                        f"(threshold {t}) at map lon {lon:.1f}, lat {lat:.1f}",
                                        self.albedo, x, y, 3 + rec.count // 3, t, bright)
                    patch.exclude = exclude
                    out.append(patch)
        return out

    def place_free(self, starts, region_fn, relation_fn=None, limit=30):
        failed = []
        for s in starts:
            rec = self.records[s]
            if rec.points is not None:
                continue
            region = region_fn(s)
            feats = self.feats_for(rec, region)
            rel = relation_fn(rec) if relation_fn else None
            if not self.place_in_region(rec, feats, region, rel, limit):
                failed.append(s)
        return failed

    def place_in_region(self, rec, feats, region, relation, limit):
        """rec on a feature, or else on an albedo patch of the region: of those
        that fit, the one that hides the least of a filled mare, then the first."""
        rank = self.rank_for(rec)
        return (self.place(rec, feats[:max(limit, RANKED_FEATURES)], relation=relation, zero_free=False,
                           rank=rank)
                or self.place(rec, feats[:limit], relation=relation, zero_free=False)
                or self.place(rec, self.albedo_candidates(rec, region), relation=relation, zero_free=False,
                              scales=(1.0,), shifts=((0, 0),), budget=80, rank=rank))

    def place_partial(self):
        """Records of which the facts give some pairs: a real feature drawn
        through them."""
        self.shared_ok[14369] = {(16, -103), (13, -111)}
        for s in self.order:
            rec = self.records[s]
            if rec.points is not None:
                continue
            fixed = [p for (t, k), p in sorted(self.fixed.items()) if t == s]
            holds = self.layout.holds.get(s, [])
            if not fixed and not holds and s not in self.layout.ends_on:
                continue
            pts = fixed + holds
            cx = sum(p[0] for p in pts) / len(pts) if pts else 0
            cy = sum(p[1] for p in pts) / len(pts) if pts else 0
            if s == 12091:
                ok = self._place_with_repeat(rec, cx, cy)
            elif s in self.layout.ends_on:
                ok = self._place_with_lead_in(rec)
            else:
                feats = self.pool.near(cx, cy, 12, codes=("AA", "SF", "AL", "LC"), dmin=8)
                feats += [AlbedoPatch("albedo map: dark area", self.albedo, int(round(cx)), int(round(cy)), r)
                          for r in (4, 7)]
                zero_free = self.zero_policy(s) == "counted"
                # on one side of the big border where the given pairs allow it
                sides = {self.relation([p]) for p in pts} & {"inside", "outside"}
                ok = len(sides) == 1 and self.place(rec, feats, relation=sides.pop(), zero_free=zero_free,
                                                    must=frozenset(holds), hold_pts=holds)
                ok = ok or self.place(rec, feats, relation="any", zero_free=zero_free,
                                      must=frozenset(holds), hold_pts=holds)
            if not ok:
                print("partial record not placed", s)

    def _place_with_repeat(self, rec, cx, cy):
        """The record at 12091 stops once on its 19th pair: its 20th repeats it."""
        k_rep = 19
        short = Record(rec.start, rec.count - 1, rec.closed)
        p = self.fixed.pop((rec.start, k_rep + 1))
        self.records[rec.start] = short
        feats = self.pool.near(cx, cy, 12, codes=("AA", "SF"), dmin=20)
        ok = self.place(short, feats, relation=None)
        self.records[rec.start] = rec
        self.fixed[(rec.start, k_rep + 1)] = p
        if ok:
            pts = short.points[:k_rep] + [short.points[k_rep - 1]] + short.points[k_rep:]
            self.placed.remove(rec.start)
            self.accept(rec, pts, short.source)
        return ok

    def _place_with_lead_in(self, rec):
        """A ring entered from one lead-in pair: the last pair repeats the second."""
        k = self.layout.ends_on[rec.start]
        assert k == 2
        region = regions.region_for(rec.start)
        ring = Record(rec.start, rec.count - 1, True)
        self.records[rec.start] = ring
        for f in self.feats_for(ring, region)[:40]:
            if not self.place(ring, [f], relation=None):
                continue
            first = ring.points[0]
            # a lead-in step from outside the ring, one unit away, free of other lines
            for d in chains.N8:
                q = (first[0] + d[0], first[1] + d[1])
                if q in ring.points or q in self.occupied or q in self.forbidden or q in self.mare_lattice:
                    continue
                if self.is_special(q):
                    continue
                pts = [q] + ring.points
                self.records[rec.start] = rec
                self.placed.remove(rec.start)
                self.occupied -= ring.lattice()
                if self.valid(rec, pts, None):
                    self.accept(rec, pts, ring.source + ", entered from one pair outside")
                    return True
                self.records[rec.start] = ring
                self.occupied |= ring.lattice()
                self.placed.append(rec.start)
            self.placed.remove(rec.start)
            self.occupied -= ring.lattice()
            ring.points = None
        self.records[rec.start] = rec
        return False

    def feature_class(self, f):
        p = (int(round(f.gx)), int(round(f.gy)))
        in103 = self.relation([p], 103) == "inside"
        in1 = self.relation([p], 1) == "inside"
        return "crisium" if in1 else ("inside" if in103 else "outside")

    def place_sweep(self):
        """The small outlines after the mare borders: the records at 3913 to 7999,
        first points from the Mare Crisium side to the Oceanus Procellarum side."""
        free = [s for s in self.order if 3913 <= s <= 7999 and self.records[s].points is None]
        placed_cls = {}
        for s in self.order:
            if 3913 <= s <= 7999 and self.records[s].points is not None:
                placed_cls[s] = self.relation(self.records[s].points)
        need = {"inside": 156, "across": 19, "outside": 7, "crisium": 2}
        for s, c in placed_cls.items():
            need["inside" if c == "inside" else ("across" if c == "across" else "outside")] -= 1
        # which of them end on their first pair: the layout's total in 2857..7982
        want_closed = [n for f, l, n in self.layout.closed_total if (f, l) == (2857, 7982)][0]
        have = sum(1 for s in self.order if 2857 <= s <= 7982 and self.records[s].closed)
        ringable = [s for s in free if s <= 7982 and self.records[s].count >= 5
                    and self.records[s].closed is None]
        pick = set(ringable[i * len(ringable) // max(1, want_closed - have)]
                   for i in range(max(0, want_closed - have))) if want_closed > have else set()
        for s in free:
            if self.records[s].closed is None:
                self.records[s].closed = s in pick
        head = ["crisium", "crisium"]
        need["crisium"] = 0
        rest = _class_pattern(len(free) - 2, {k: v for k, v in need.items() if v > 0})
        classes = head + rest
        last_x = -110
        self.min_x_done = False
        n_free = len(free)
        pool = [f for f in self.pool.features if f.code in ("AA", "SF") and f.diam >= 8]
        pool += [Ridge(f, self.albedo) for f in self.pool.ridges]
        cls_of = {f.name: self.feature_class(f) for f in pool}
        failed = []
        for i, (s, cls) in enumerate(zip(free, classes)):
            rec = self.records[s]
            want = "outside" if cls == "crisium" else cls
            if cls == "crisium":
                cands = [f for f in pool if cls_of[f.name] == "crisium"] + self.ridges_within(1)
            elif cls == "across":
                cands = [f for f in pool if self.near_border(f)]
            else:
                cands = [f for f in pool if cls_of[f.name] == cls]
            cands = [f for f in cands if f.name not in self.pool.used]
            target_x = -100 + 207 * i / max(1, n_free - 1)
            cands.sort(key=lambda f: (_size_key(rec, f) + 0.03 * abs(f.gx - target_x), f.name))
            if s == 3913:
                first_x = -99
            elif cls == "outside" and not self.min_x_done:
                first_x = -110
            else:
                first_x = None
            rel = "crisium" if cls == "crisium" else want
            rec.relation_wanted = rel
            # inside a mare, the brightest feature: its white inside hides the least of the mare
            rank = (lambda f, ch: self.white_cost(ch)) if cls in ("inside", "crisium") else None
            ok = rank and self.place(rec, cands[:25], relation=rel,
                                     first_x=first_x, min_first_x=-110, rank=rank)
            ok = ok or self.place(rec, cands[:25], relation=rel,
                                  first_x=first_x, min_first_x=-110)
            if not ok:
                lo_x = -112 if cls == "crisium" else max(-112, int(target_x) - 25)
                hi_x = -95 if cls == "crisium" else min(lo_x + 55, 110)
                region = (s, s, grid.lonlat((lo_x, 0))[0], grid.lonlat((hi_x, 0))[0], -60, 65, "")
                cands = [c for c in self.albedo_candidates(rec, region, step=4)
                         if self.anchor_class((c.x, c.y)) == cls]
                ok = rank and self.place(rec, cands, relation=rel,
                                         first_x=first_x, min_first_x=-110, scales=(1.0,),
                                         shifts=((0, 0),), budget=80, rank=rank)
                ok = ok or self.place(rec, cands,
                                relation=rel, first_x=first_x,
                                min_first_x=-110, scales=(1.0,), shifts=((0, 0),), budget=80)
            if not ok and cls == "inside" and first_x is None:
                # bright ground inside the maria is scarce for the larger records:
                # the bright patches of the albedo map anywhere in them
                region = (s, s, grid.lonlat((-112, 0))[0], grid.lonlat((110, 0))[0], -60, 65, "")
                cands = [c for c in self.albedo_candidates(rec, region, step=6)
                         if c.bright and self.anchor_class((c.x, c.y)) == cls]
                ok = self.place(rec, cands, relation=rel, scales=(1.0,), shifts=((0, 0),), budget=160)
            if ok:
                last_x = max(last_x, rec.points[0][0])
                if first_x == -110:
                    self.min_x_done = True
            else:
                failed.append((s, cls))
        return failed

    def near_border(self, f):
        r = f.radius_deg / 57.3 * 125
        p = (f.gx, f.gy)
        best = min(math.hypot(p[0] - q[0], p[1] - q[1]) for q in self.records[103].points[::3])
        return best < r

    def anchor_class(self, p):
        if self.relation([p], 1) == "inside":
            return "crisium"
        return "inside" if self.relation([p], 103) == "inside" else "outside"

    def place_rooms(self):
        """The outlines that hold a strip of single dots."""
        for o, room in self.layout.encloses.items():
            rec = self.records[o]
            if rec.points is not None:
                continue
            cx = sum(p[0] for p in room) / len(room)
            cy = sum(p[1] for p in room) / len(room)
            feats = self.pool.near(cx, cy, 14, codes=("AA", "SF", "LC", "ME"), dmin=15)
            feats += [AlbedoPatch("albedo map: dark area", self.albedo, int(round(cx)), int(round(cy)), r, t)
                      for r in (5, 8, 11) for t in (84, 92, 100)]
            feats = feats[:3] + [Octagon(f, room, m) for f in feats[:3] for m in (1, 2)] + feats[3:]
            ok = self.place(rec, feats, relation=None, scales=SCALES + (2.3, 2.6, 3.0), budget=2000,
                            tols=(0.0, 0.8, 1.2, 1.8, 2.5))
            if not ok:
                raise RuntimeError(f"no outline of {rec.count} pairs holds the dots' room at {o}")

    def build(self):
        import time
        t0 = time.time()
        note = lambda what: print(f"{time.time() - t0:7.1f} s  {what}", file=sys.stderr, flush=True)
        self.setup()
        self.place_given()
        self.place_mare()
        self.place_rooms()
        self.place_seed_outlines()
        self.place_partial()
        self.know_fills()
        note("mare borders, seeds' outlines, given and partly given records")
        rel = [r for r in self.layout.relations if r[0] == 8015][0]
        have = Counter(self.relation(self.records[s].points) for s in self.order
                       if 8015 <= s <= 17995 and self.records[s].points is not None)
        self.quota = {"inside": rel[3] - have["inside"], "across": rel[4] - have["across"]}
        self.sweep_failed = self.place_sweep()
        note(f"small outlines in the maria; {len(self.sweep_failed)} left")
        rest = [s for s in self.order if self.records[s].points is None]
        failed = self.place_free(rest, regions.region_for, relation_fn=lambda r: r.relation_wanted)
        note(f"the other outlines; {len(failed)} left")
        # a record held to a step table its region cannot give: the nearest feature that gives it
        failed = [s for s in failed if not (self.shape.step_rule(s) and self.place_nearest(self.records[s]))]
        # what the stretch's own region cannot hold is looked for over the whole near side
        self.wide = self.place_free(failed, lambda s: (s, s, -80, 80, -75, 75, "the near side"), limit=80,
                                    relation_fn=lambda r: r.relation_wanted)
        self.quota = {k: v for k, v in self.quota.items() if k == "across"}
        self.wide += self.place_free(self.wide, lambda s: (s, s, -80, 80, -75, 75, "the near side"),
                                     limit=120)
        for s in self.wide:
            self.place_anywhere(self.records[s])
        missing = [s for s in self.order if self.records[s].points is None]
        if missing:
            raise RuntimeError(f"records not placed: {missing}")
        # each fix may draw records anew, which the other counts see: a few rounds
        for _ in range(COUNT_ROUNDS):
            self.fix_zeros()
            self.fix_zeros2()
            self.fix_far_points()
            if self.counts_met():
                break
        note("zero coordinates counted")

    def place_nearest(self, rec):
        """rec on the feature, or else the albedo patch, of the near side nearest
        to its stretch's region (degrees outside its box) that fits it."""
        f, l, lo1, lo2, la1, la2, note = regions.region_for(rec.start)

        def away(lon, lat):
            return math.hypot(max(lo1 - lon, 0, lon - lo2), max(la1 - lat, 0, lat - la2))
        near_side = (rec.start, rec.start, -80, 80, -75, 75, "the near side")
        feats = sorted(self.feats_for(rec, near_side), key=lambda ft: away(ft.lon, ft.lat))
        patches = sorted(self.albedo_candidates(rec, near_side), key=lambda c: away(*grid.lonlat((c.x, c.y))))
        return (self.place(rec, feats[:300], relation=rec.relation_wanted, budget=3000)
                or self.place(rec, patches, relation=rec.relation_wanted, scales=(1.0,), shifts=((0, 0),),
                              budget=5000))

    def place_anywhere(self, rec):
        """The last resort: any feature of the near side that fits."""
        if rec.points is not None:
            return True
        near_side = (rec.start, rec.start, -80, 80, -75, 75, "the near side")
        return (self.place(rec, self.feats_for(rec, near_side)[:300], budget=20000,
                           tols=(0.0, 0.8, 1.2, 1.8))
                or self.place(rec, self.albedo_candidates(rec, near_side), scales=(1.0,),
                              shifts=((0, 0),), budget=5000))

    def fix_far_points(self):
        """Brings the outline points FAR or more from the centre to the layout's
        counts, the last range first and then the ranges before it: a pair moved
        by one grid unit across that circle, where both its steps stay along a
        grid row, column or diagonal and the outline keeps to every other rule."""
        ranges = sorted(self.layout.far_points, key=lambda t: -t[0])
        done = []
        for f, l, want in ranges:
            inner = [r for r in done if f <= r[0] and r[1] <= l]
            want -= sum(r[2] for r in inner)
            starts = [s for s in self.order if f <= s <= l and not any(a <= s <= b for a, b, n in inner)]
            for _ in range(200):
                have = sum(1 for s in starts for p in self.records[s].points if grid.dist(p) >= FAR)
                if have == want:
                    break
                outward = have < want
                if not (self._move_across_far(starts, outward)
                        or self.replace_for_far(starts, outward, abs(want - have))):
                    break
            done.append((f, l, want + sum(r[2] for r in inner)))

    def _move_across_far(self, starts, outward):
        for s in starts:
            rec = self.records[s]
            if rec.start in self.MARE_LEVEL or self.constrained(rec) or rec.count < 3:
                continue
            for new in self._moves_across_far(rec, outward):
                pts, source, chain, rel = rec.points, rec.source, rec.chain, rec.relation_wanted
                cls = self.relation(pts)
                self.unplace(rec)
                ok = self.valid(rec, new, rel) and self.relation(new) == cls
                self.accept(rec, new if ok else pts, source)
                rec.chain, rec.relation_wanted = chain, rel
                if ok:
                    return True
        return False

    def _moves_across_far(self, rec, outward):
        """The record with one pair, or up to FAR_MOVE_SPAN neighbouring pairs
        together, moved by one or two grid units across the FAR circle: every
        step still along a grid row, column or diagonal of one to four units, the
        closing line aside."""
        pts = rec.points
        n = rec.count
        allowed = self.allowed_fn(rec)
        loop = rec.closed  # the last pair repeats the first: they move together
        spans = [(i, i + w) for w in range(FAR_MOVE_SPAN) for i in range(n - w - (1 if loop else 0))]
        for i, j in spans:
            moving = pts[i:j + 1]
            if any((grid.dist(p) >= FAR) == outward or self.is_special(p) for p in moving):
                continue
            for dx, dy in [(m * ux, m * uy) for m in (1, 2) for ux, uy in chains.N8]:
                new = list(pts)
                for t in range(i, j + 1):
                    new[t] = (pts[t][0] + dx, pts[t][1] + dy)
                if loop and i == 0:
                    new[-1] = new[0]
                moved = new[i:j + 1]
                if any((grid.dist(q) >= FAR) != outward or not allowed(q, t + 1)
                       for t, q in zip(range(i, j + 1), moved)):
                    continue
                steps = list(zip(new, new[1:]))
                if any(not chains.octilinear(u, v) or max(abs(u[0] - v[0]), abs(u[1] - v[1])) > 4
                       for u, v in steps):
                    continue
                yield new

    def unplace(self, rec):
        if getattr(self, "quota", None) is not None and 8015 <= rec.start <= 17995 and not self.constrained(rec):
            cls = self.relation(rec.points)
            if cls in self.quota:
                self.quota[cls] += 1
        lat = rec.lattice()
        if rec.start in self.MARE_LEVEL:
            self.mare_lattice -= lat
        else:
            self.occupied -= lat
        self.placed.remove(rec.start)
        rec.points = None

    def _zero_ranges(self):
        """(first, last, lon zeros wanted, lat zeros wanted or None for a total)."""
        out = []
        for f, l, total, lon, lat in self.layout.zeros:
            if f <= OUTLINE_END:
                out.append((f, l, total, lon, lat))
        return out

    def zeros_in(self, f, l):
        lon = lat = 0
        for s in self.order:
            rec = self.records[s]
            if not f <= s <= l or rec.points is None:
                continue
            for k, p in enumerate(rec.points, start=1):
                if f <= rec.pos(k) <= l and p[0] == 0:
                    lon += 1
                if f <= rec.pos(k) + 1 <= l and p[1] == 0:
                    lat += 1
        return lon, lat

    def fix_zeros(self):
        """Brings the count of zero coordinates of each range to the layout's:
        outlines along a grid axis stop on it where more are wanted, or pass it
        where fewer are."""
        for f, l, total, want_lon, want_lat in self._zero_ranges():
            for _ in range(60):
                lon, lat = self.zeros_in(f, l)
                if want_lon is None:
                    if lon + lat == total:
                        break
                    kind = "lon" if lon + lat < total else None
                    more = lon + lat < total
                else:
                    if (lon, lat) == (want_lon, want_lat):
                        break
                    if lon != want_lon:
                        kind, more = "lon", lon < want_lon
                    else:
                        kind, more = "lat", lat < want_lat
                # where only the total counts, a record with no more zeros than are too
                # many drawn anew without them first, then a zero of either coordinate
                if want_lon is None and not more and self.drop_zero_by_replacing(f, l, lon + lat - total):
                    continue
                if not self._adjust_zero(f, l, kind or "lon", more):
                    if want_lon is None and not self._adjust_zero(f, l, "lat", more):
                        break
                    elif want_lon is not None:
                        break

    def _adjust_zero(self, f, l, kind, more):
        axis = 0 if kind == "lon" else 1
        for s in self.order:
            rec = self.records[s]
            if not (f <= s and rec.pos(rec.count) + 1 <= l) or getattr(rec, "chain", None) is None:
                continue
            if any(t == s for (t, k) in self.fixed) or any(t == s for (t, k) in self.whole):
                continue
            has = [k for k, p in enumerate(rec.points, start=1) if p[axis] == 0]
            crosses = any(p[axis] == 0 for p in rec.chain)
            if more and not crosses:
                continue
            if not more and not has:
                continue
            old_pts, old_src = rec.points, rec.source
            chain = rec.chain
            rel = rec.relation_wanted
            self.unplace(rec)
            if more:
                tries = [{k: (kind, 0)} for k in range(1, rec.count + 1)]
            else:
                tries = [None]
            for zeros_at in tries:
                for ch in (chain, chain[::-1]):
                    pts = self.fit(rec, ch, zero_free=False, zeros_at=zeros_at, relation=rel,
                                   starts=range(len(ch)))
                    if pts:
                        n_new = sum(1 for p in pts if p[axis] == 0)
                        n_old = len(has)
                        other = 1 - axis
                        if (n_new > n_old) == more and n_new != n_old and \
                                sum(1 for p in pts if p[other] == 0) == sum(1 for p in old_pts if p[other] == 0):
                            self.accept(rec, pts, old_src)
                            rec.chain = chain
                            rec.relation_wanted = rel
                            return True
            self.accept(rec, old_pts, old_src)
            rec.chain = chain
            rec.relation_wanted = rel
        return False

    def _add_zero_by_replacing(self, f, l, kind):
        """One more zero coordinate in f..l: a short record drawn anew on a
        feature that straddles the grid axis, stopping on the axis."""
        axis = 0 if kind == "lon" else 1
        for s in self.order:
            rec = self.records[s]
            if not (f <= s and rec.pos(rec.count) + 1 <= l) or rec.count > 6 or self.constrained(rec):
                continue
            if any(p[0] == 0 or p[1] == 0 for p in rec.points):
                continue
            region = regions.region_for(s)
            old_pts, old_src, old_chain, rel = rec.points, rec.source, rec.chain, rec.relation_wanted
            self.unplace(rec)
            # craters, and the ridges that leave no hole where a crater would in a mare
            feats = [ft for ft in self.pool.features if ft.code in ("AA", "SF")] + \
                [Ridge(ft, self.albedo) for ft in self.pool.ridges]
            feats = [ft for ft in feats if ft.name not in self.pool.used
                     and abs((ft.gx, ft.gy)[axis]) <= ft.radius_deg / 57.3 * 125 + 1
                     and abs((ft.gx, ft.gy)[1 - axis]) < 118]
            lo1, lo2, la1, la2 = region[2:6]
            feats.sort(key=lambda ft: (not (lo1 <= ft.lon <= lo2 and la1 <= ft.lat <= la2),
                                       _size_key(rec, ft), ft.name))
            for k in range(1, rec.count + 1):
                if self.place(rec, feats[:40], relation=rel, zeros_at={k: (kind, 0)}, budget=60):
                    n_other = sum(1 for p in rec.points if p[1 - axis] == 0)
                    if n_other == 0:
                        return True
                    self.unplace(rec)
                    self.pool.used.discard(rec.source.split(" (")[0])
            self.accept(rec, old_pts, old_src)
            rec.chain, rec.relation_wanted = old_chain, rel
        return False

    def fix_zeros2(self):
        for f, l, total, want_lon, want_lat in self._zero_ranges():
            for _ in range(20):
                lon, lat = self.zeros_in(f, l)
                if want_lon is None:
                    if lon + lat >= total:
                        break
                    kind = "lat" if lat <= lon else "lon"
                else:
                    if lon < want_lon:
                        kind = "lon"
                    elif lat < want_lat:
                        kind = "lat"
                    else:
                        break
                if self._add_zero_by_replacing(f, l, kind):
                    continue
                # where only the total counts, a zero of the other coordinate serves as well
                if want_lon is None and self._add_zero_by_replacing(f, l, "lon" if kind == "lat" else "lat"):
                    continue
                break
