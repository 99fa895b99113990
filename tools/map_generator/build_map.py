"""Builds the closed outlines of the map (positions 1 to 19422) and the fill
seeds from the layout facts and the real lunar data."""
import math

import chains
import grid
import lunar_sources
from encoding import Encoder
from features import AlbedoPatch, FeaturePool, region_of
from record_plan import plan_records

MAX_DIST = 124.3          # no outline point beyond this many grid units from the centre
SEED_CLEARANCE = 1.2      # grid units between a seed and any line but its own outline's


class Record:
    def __init__(self, start, count, closed):
        self.start = start
        self.count = count
        self.closed = closed
        self.points = None       # list of grid points, one per pair
        self.source = ""         # the real feature it outlines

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


class MapBuilder:
    def __init__(self, layout):
        self.L = layout
        self.enc = Encoder(layout.canonical_lat, layout.canonical_lon)
        self.plan = plan_records(layout)
        self.records = {s: Record(s, c, cl) for s, c, cl in self.plan}
        self.order = [s for s, c, cl in self.plan]
        self.seed_pts = {(x, y): (pos, o) for pos, x, y, o in layout.seeds}
        self.fixed = {}          # (start, k) -> grid point
        self.whole = {}          # (start, k) -> 'lon' | 'lat' whole-number coordinates listed
        self._index_facts()
        self.occupied = set()    # lattice points of the records placed so far
        self.placed = []
        self.pool = FeaturePool()
        self.log = []

    # -- facts by record and pair -------------------------------------------------
    def record_at(self, pos):
        i = max(j for j, s in enumerate(self.order) if s <= pos)
        return self.records[self.order[i]]

    def _index_facts(self):
        for pos, xy in self.L.grids.items():
            if pos > 19422:
                continue
            r = self.record_at(pos)
            k = (pos - r.start) // 2
            assert pos == r.start + 2 * k, pos
            self.fixed[(r.start, k)] = xy
        for pos, text in self.L.values.items():
            if pos > 19422 or "." in text:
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
        for f, l in self.L.whole_listed:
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
            whole = dict(whole, **zeros_at)
        forbid = self.forbidden | extra_forbid

        def allowed(p, k):
            if k in fixed:
                return p == fixed[k]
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
            if rec.start != o and self._near_line(p, pts) < SEED_CLEARANCE:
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

    def relation(self, pts, outline=103):
        poly = self.records[outline].points
        ins = [grid.point_in_polygon(p, poly) for p in pts]
        if any(v is None for v in ins):
            return "touch"
        if all(ins):
            return "inside"
        if not any(ins):
            return "outside"
        return "across"

    def accept(self, rec, pts, source):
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
            starts=None, open_span=None, relation=None, extra_forbid=frozenset()):
        allowed = self.allowed_fn(rec, zeros_at=zeros_at, zero_free=zero_free,
                                  extra_forbid=extra_forbid)
        if open_span is None:
            open_span = (0.5, 0.95) if rec.count > 3 else (0.0, 0.9)
        blocked = frozenset(self.seed_pts) | self.dot_room
        for tol in tols:
            f = chains.fit_chain(chain, rec.count, bool(rec.closed), allowed, tol=tol,
                                 blocked=blocked, starts=starts, open_span=open_span, must=must)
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
        if any(a == b for a, b in zip(pts, pts[1:])):
            return False
        if rec.closed is False and pts[-1] == pts[0]:
            return False
        if rec.count == 3 and not rec.closed:
            (ax, ay), (bx, by), (cx, cy) = pts
            if (bx - ax) * (cy - ay) == (by - ay) * (cx - ax):
                return False
        tmp = Record(rec.start, rec.count, rec.closed)
        tmp.points = list(pts)
        lat = tmp.lattice()
        if rec.start not in self.MARE_LEVEL:
            if lat & self.occupied - self.shared_ok.get(rec.start, set()):
                return False
            if relation not in ("across", "any") and lat & self.mare_lattice:
                return False
        if not self.seed_ok(rec, pts, lat):
            return False
        if relation not in (None, "any") and 103 in self.placed and rec.start not in self.MARE_LEVEL:
            if self.relation(pts) != relation:
                return False
        if not self.room_ok(rec, pts):
            return False
        return True

    def room_ok(self, rec, pts):
        """Dot strips stay inside their outlines and out of every other one."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        for o, room in self.L.encloses.items():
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
        L = self.L
        self.mare_lattice = set()
        self.shared_ok = {14321: {(16, -103), (13, -111)}}
        self.dot_room = frozenset(p for pts in L.encloses.values() for p in pts)
        near = {(x, y) for x, y, lo, hi in L.near_outline}
        self.forbidden = frozenset(self.seed_pts) | self.dot_room | near

    def place_mare(self):
        import build_mare
        self.albedo = lunar_sources.sample_albedo(lunar_sources.load_albedo())
        out, self.masks = build_mare.mare_records(self.L, self.plan, self.mare_forbidden())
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
        base = self.allowed_fn(rec, zero_free=False)

        def allowed(p, k):
            if base(p, k):
                return True
            return p in zero_points and k not in self._fixed_ks(rec) and not self._listed_whole(p)

        tols = (0.0,) if rec.start == 103 else (0.0, 0.8, 1.2)
        for tol in tols:
            f = chains.fit_chain(chain, rec.count, True, allowed, tol=tol, blocked=frozenset(self.seed_pts),
                                 starts=starts, must=must)
            if f and self.valid(rec, f.vertices, None):
                return f.vertices
        return None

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


def _place(self, rec, feats, relation=None, zero_free=False, zeros_at=None, scales=SCALES,
           shifts=SHIFTS, tols=(0.0, 0.8, 1.2), limit=None):
    fixed = {k: p for (s, k), p in self.fixed.items() if s == rec.start}
    fixed_pts = list(fixed.values())
    need = rec.count - 1 if rec.closed else rec.count
    blocked_pts = self.occupied | (self.mare_lattice if relation not in ("across", "any") else set())
    for shift_group in (shifts[:1], shifts[1:]):
        for f in feats[:limit] if limit else feats:
            for scale, shift, chain in candidate_chains(f, fixed_pts, scales, shift_group):
                if len(chain) < need or len(chain) > 6 * rec.count + 16:
                    continue
                if blocked_pts.intersection(chain) and not fixed_pts:
                    continue
                for ch in (chain, chain[::-1]):
                    if 1 in fixed:
                        starts = [ch.index(fixed[1])]
                    else:
                        n = len(ch)
                        starts = sorted({(i * n) // 6 for i in range(6)})
                    pts = self.fit(rec, ch, tols=tols, zero_free=zero_free, zeros_at=zeros_at,
                                   starts=starts, relation=relation)
                    if pts:
                        self.accept(rec, pts, f"{f.name} ({f.code}, {f.diam:.0f} km)"
                                    + ("" if scale == 1.0 else f", drawn at {scale:g} of its size")
                                    + ("" if shift == (0, 0) else f", moved by {shift}"))
                        self.pool.used.add(f.name)
                        return True
    return False


MapBuilder.place = _place


def _place_seed_outlines(self):
    for pos, x, y, o in self.L.seeds:
        rec = self.records[o]
        if rec.points is not None:
            continue
        feats = [f for f in self.pool.near(x, y, 25, codes=("AA", "SF", "LC", "ME", "SI", "PA"), dmin=20)
                 if math.hypot(f.gx - x, f.gy - y) < 1.3 * f.radius_deg / 57.3 * 125 + 2]
        name = feats[0].name if feats else "dark area"
        feats += [AlbedoPatch(f"albedo map: dark area of {name}", self.albedo, x, y, r)
                  for r in (6, 9, 12, 16)]
        if not self.place(rec, feats, relation="any", zero_free=self.zero_policy(o) == "counted"):
            raise RuntimeError(f"no feature holds the seed at {pos} in an outline of {rec.count} pairs")
        self.log.append(f"seed {pos}: outline {o} is {rec.source}")


MapBuilder.place_seed_outlines = _place_seed_outlines


def _size_key(rec, f):
    """How well a feature's size suits a record of rec.count pairs."""
    r = f.radius_deg / 57.3 * 125
    target = max(0.7, (rec.count - 1) / 4.2 if rec.closed else rec.count / 3.2)
    return abs(math.log(max(r, 0.3) / target))


def _feats_for(self, rec, region, extra=None):
    f, l, lo1, lo2, la1, la2, note = region
    cands = [ft for ft in self.pool.features if ft.code in ("AA", "SF")
             and ft.name not in self.pool.used
             and lo1 <= ft.lon <= lo2 and la1 <= ft.lat <= la2]
    cands.sort(key=lambda ft: (_size_key(rec, ft), ft.name))
    return cands


MapBuilder.feats_for = _feats_for


def _place_free(self, starts, region_fn, relation_fn=None, limit=30):
    failed = []
    for s in starts:
        rec = self.records[s]
        if rec.points is not None:
            continue
        region = region_fn(s)
        feats = self.feats_for(rec, region)
        rel = relation_fn(rec) if relation_fn else None
        ok = self.place(rec, feats[:limit], relation=rel,
                        zero_free=False)
        if not ok:
            failed.append(s)
    return failed


MapBuilder.place_free = _place_free
