"""Checks the shape and order facts of the layout on the stream as stored:
record numbers, whole numbers, pair-count ranges and averages, steps,
spurs, revisits, turning sense, closing gaps, strokes, centres and the
distances between consecutive records. Each check gives, per fact, None
when it holds or what the map has instead."""
import math
from statistics import median

from layout import decimals_of

KINDS_WITH_COUNT = (99, 11)
KINDS_OF_ONE_PAIR = (55, 88, 33)
GRID_RADIUS = 125


class StoredRecord:
    """One record of the stream: its start, kind, stored pair texts and grid points."""

    def __init__(self, start, kind, pairs):
        self.start, self.kind, self.pairs = start, kind, pairs
        self.points = [grid_point(lon, lat) for lon, lat in pairs]

    @property
    def closed(self):
        return len(self.pairs) >= 2 and self.pairs[-1] == self.pairs[0]

    def distinct_points(self):
        """The points, the last left out where it repeats the first."""
        return self.points[:-1] if self.closed else list(self.points)


def grid_point(lon_text, lat_text):
    lon, lat = math.radians(float(lon_text)), math.radians(float(lat_text))
    return (round(GRID_RADIUS * math.cos(lat) * math.sin(lon)), round(GRID_RADIUS * math.sin(lat)))


def walk(stream):
    """The records of the stream from position 1, in order."""
    out, pos = [], 1
    while pos in stream:
        kind = int(float(stream[pos]))
        n = int(stream[pos + 1]) if kind in KINDS_WITH_COUNT else (1 if kind in KINDS_OF_ONE_PAIR else 0)
        pairs = [(stream.get(pos + 2 + 2 * i, "0"), stream.get(pos + 3 + 2 * i, "0")) for i in range(n)]
        out.append(StoredRecord(pos, kind, pairs))
        pos += 2 + 2 * n
    return out


def in_range(records, first, last):
    return [r for r in records if first <= r.start <= last]


def chebyshev(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


def step_kind(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    if dx == dy == 0:
        return "none"
    if dx == 0 or dy == 0:
        return "axis"
    return "diagonal" if abs(dx) == abs(dy) else "other"


def steps_of(r):
    return list(zip(r.points, r.points[1:]))


def direction(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = max(abs(dx), abs(dy)) or 1
    return (dx / n, dy / n)


def twice_signed_area(points):
    """Shoelace sum in grid x right, y down: positive runs clockwise in the picture."""
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))


def turn_of(r):
    s = twice_signed_area(r.distinct_points())
    return "none" if s == 0 else ("cw" if s > 0 else "acw")


def spur_count(r):
    """Places where a pair equals the one two places before it."""
    return sum(1 for i in range(2, len(r.points)) if r.points[i] == r.points[i - 2])


def revisit_count(r):
    """Returns to a grid point already passed, the closing repeat aside."""
    pts = r.distinct_points()
    return len(pts) - len(set(pts))


def closing_gap(r):
    return chebyshev(r.points[-1], r.points[0])


def matches_bins(values, bins):
    """Whether the values fall into the bins ((lo, hi), n) exactly, none left over."""
    left = list(values)
    for (lo, hi), n in bins:
        if n is not None and sum(1 for v in left if lo <= v <= hi) != n:
            return False
        left = [v for v in left if not lo <= v <= hi]
    return not left


def histogram(values):
    counts = {}
    for v in values:
        counts[v] = counts.get(v, 0) + 1
    return " ".join(f"{k}:{n}" for k, n in sorted(counts.items()))


def same_as_written(value, text):
    """Whether value, rounded to as many decimals as text has, is text's number."""
    d = decimals_of(text)
    return round(value * 10 ** d) == round(float(text) * 10 ** d)


def centre_of(r, how):
    """(longitude, latitude) of the record's centre: 'direction' the normalised mean
    of the unit vectors of its points, 'mean' the mean of the stored degrees,
    'grid' the mean grid point taken back to degrees."""
    pairs = r.pairs[:-1] if r.closed else r.pairs
    if how == "mean":
        return (sum(float(p[0]) for p in pairs) / len(pairs), sum(float(p[1]) for p in pairs) / len(pairs))
    if how == "grid":
        pts = r.distinct_points()
        x, y = sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)
        lat = math.asin(y / GRID_RADIUS)
        return (math.degrees(math.asin(x / (GRID_RADIUS * math.cos(lat)))), math.degrees(lat))
    v = [0.0, 0.0, 0.0]
    for lon, lat in pairs:
        lo, la = math.radians(float(lon)), math.radians(float(lat))
        for i, c in enumerate((math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo))):
            v[i] += c
    return (math.degrees(math.atan2(v[0], v[2])), math.degrees(math.atan2(v[1], math.hypot(v[0], v[2]))))


def mean_grid_point(r):
    pts = r.distinct_points()
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def whole_number(text):
    return "." not in text and "e" not in text.lower()


# -- one check a kind: fields as layout.FACT_FIELDS reads them ------------------------

def check_record_number(records, stream, start, n):
    got = next((i for i, r in enumerate(records, start=1) if r.start == start), None)
    return None if got == n else f"record {got}" if got else "no record starts there"


def check_whole_at(records, stream, pos, value):
    text = stream.get(pos, "")
    return None if text and whole_number(text) and int(text) == value else f"holds {text or 'nothing'}"


def check_pair_range(records, stream, first, last, lo, hi):
    counts = [len(r.pairs) for r in in_range(records, first, last)]
    return None if (min(counts), max(counts)) == (lo, hi) else f"{min(counts)} to {max(counts)}"


def check_ring_range(records, stream, first, last, lo, hi):
    counts = [len(r.pairs) for r in in_range(records, first, last) if r.closed]
    return None if (min(counts), max(counts)) == (lo, hi) else f"{min(counts)} to {max(counts)}"


def check_pair_stats(records, stream, first, last, med, mean):
    counts = [len(r.pairs) for r in in_range(records, first, last)]
    got_med, got_mean = median(counts), sum(counts) / len(counts)
    ok = (med is None or same_as_written(got_med, med)) and (mean is None or same_as_written(got_mean, mean))
    return None if ok else f"median {got_med:g}, mean {got_mean:.2f}"


def check_step_table(records, stream, first, last, which, bins):
    lengths = [chebyshev(a, b) for r in in_range(records, first, last) for a, b in steps_of(r)
               if which == "all" or step_kind(a, b) == which]
    return None if matches_bins(lengths, bins) else histogram(lengths)


def check_straight(records, stream, first, last, pairs, same):
    got_pairs = got_same = 0
    for r in in_range(records, first, last):
        steps = steps_of(r)
        for s, t in zip(steps, steps[1:]):
            got_pairs += 1
            got_same += s[0] != s[1] and t[0] != t[1] and direction(*s) == direction(*t)
    return None if (got_pairs, got_same) == (pairs, same) else f"{got_same} of {got_pairs}"


def check_spurs(records, stream, first, last, n_records, times):
    counts = [spur_count(r) for r in in_range(records, first, last)]
    got = (sum(1 for c in counts if c), sum(counts))
    ok = got[0] == n_records and (times is None or got[1] == times)
    return None if ok else f"{got[1]} in {got[0]} records"


def check_revisits(records, stream, first, last, n_records, times):
    counts = [revisit_count(r) for r in in_range(records, first, last)]
    got = (sum(1 for c in counts if c), sum(counts))
    ok = (n_records is None or got[0] == n_records) and (times is None or got[1] == times)
    return None if ok else f"{got[1]} times in {got[0]} records"


def check_repeat(records, stream, start, k, j):
    r = next(r for r in records if r.start == start)
    return None if r.points[k - 1] == r.points[j - 1] else f"pair {k} {r.points[k - 1]}, pair {j} {r.points[j - 1]}"


def check_turns(records, stream, first, last, which, min_pairs, cw, acw, none):
    chosen = [r for r in in_range(records, first, last) if len(r.pairs) >= min_pairs
              and (which in ("all", "either") or r.closed == (which == "closed"))]
    turns = [turn_of(r) for r in chosen]
    got = (turns.count("cw"), turns.count("acw"), turns.count("none"))
    ok = got == (cw, acw, none) or (which == "either" and got == (acw, cw, none))
    return None if ok else "cw %d, acw %d, none %d" % got


def check_closing_gaps(records, stream, first, last, min_pairs, bins):
    gaps = [closing_gap(r) for r in in_range(records, first, last) if len(r.pairs) >= min_pairs and not r.closed]
    return None if matches_bins(gaps, bins) else histogram(gaps)


def check_gap(records, stream, start, d, metric):
    r = next(r for r in records if r.start == start)
    a, b = r.points[-1], r.points[0]
    got = math.hypot(a[0] - b[0], a[1] - b[1]) if metric == "euclid" else chebyshev(a, b)
    return None if same_as_written(got, d) else f"{got:.{decimals_of(d)}f}"


def check_stroke(records, stream, start, length, along):
    r = next(r for r in records if r.start == start)
    a, b = r.points[0], r.points[-1]
    dx, dy = abs(b[0] - a[0]), abs(b[1] - a[1])
    got_along = "row" if dy == 0 else "column" if dx == 0 else "diagonal" if dx == dy else "other"
    got = (len(r.pairs) == 2, chebyshev(a, b), got_along)
    return None if got == (True, length, along) else f"{len(r.pairs)} pairs, {got[1]} along {got_along}"


def bend_angle(r):
    (a, b), (_, c) = steps_of(r)
    u, v = (b[0] - a[0], b[1] - a[1]), (c[0] - b[0], c[1] - b[1])
    cos = (u[0] * v[0] + u[1] * v[1]) / (math.hypot(*u) * math.hypot(*v))
    return round(math.degrees(math.acos(max(-1.0, min(1.0, cos)))))


def check_bends(records, stream, first, last, bins):
    angles = [bend_angle(r) for r in in_range(records, first, last) if len(r.pairs) == 3]
    return None if matches_bins(angles, bins) else histogram(angles)


def check_centre(records, stream, start, lon, lat, how):
    r = next(r for r in records if r.start == start)
    c = centre_of(r, how)
    ok = same_as_written(c[0], lon) and same_as_written(c[1], lat)
    return None if ok else f"({c[0]:.{decimals_of(lon)}f}, {c[1]:.{decimals_of(lat)}f})"


def within_written(value, lo, hi):
    """lo <= value <= hi, each end to as many decimals as written; None is open."""
    return ((lo is None or round(value * 10 ** decimals_of(lo)) >= round(float(lo) * 10 ** decimals_of(lo)))
            and (hi is None or round(value * 10 ** decimals_of(hi)) <= round(float(hi) * 10 ** decimals_of(hi))))


def check_centres(records, stream, first, last, lon_min, lon_max, lat_min, lat_max, how):
    off = []
    for r in in_range(records, first, last):
        lon, lat = centre_of(r, how)
        if not (within_written(lon, lon_min, lon_max) and within_written(lat, lat_min, lat_max)):
            off.append(f"{r.start} ({lon:.1f}, {lat:.1f})")
    return None if not off else f"{len(off)} off: " + ", ".join(off[:4]) + (" ..." if len(off) > 4 else "")


def check_farthest_point(records, stream, first, last, start, x, y):
    best = max(((math.hypot(*p), r.start, p) for r in in_range(records, first, last) for p in r.points))
    ok = best[1] == start and best[2] == (x, y)
    return None if ok else f"{best[2]} of {best[1]}, {best[0]:.1f} units"


def check_box(records, stream, start, x_min, x_max, y_min, y_max):
    pts = next(r for r in records if r.start == start).points
    got = (min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts), max(p[1] for p in pts))
    return None if got == (x_min, x_max, y_min, y_max) else "x %d..%d, y %d..%d" % got


def check_degree_box(records, stream, start, lon_min, lon_max, lat_min, lat_max):
    r = next(r for r in records if r.start == start)
    lons, lats = [float(p[0]) for p in r.pairs], [float(p[1]) for p in r.pairs]
    got = (min(lons), max(lons), min(lats), max(lats))
    ok = all(same_as_written(v, t) for v, t in zip(got, (lon_min, lon_max, lat_min, lat_max)))
    return None if ok else "lon %.2f..%.2f, lat %.2f..%.2f" % got


def check_grid_size(records, stream, start, width, height):
    pts = next(r for r in records if r.start == start).points
    got = (max(p[0] for p in pts) - min(p[0] for p in pts), max(p[1] for p in pts) - min(p[1] for p in pts))
    ok = width in (None, got[0]) and height in (None, got[1])
    return None if ok else "%d by %d" % got


def check_spans(records, stream, start, lon_span, lat_span):
    r = next(r for r in records if r.start == start)
    lons, lats = [float(p[0]) for p in r.pairs], [float(p[1]) for p in r.pairs]
    got = (max(lons) - min(lons), max(lats) - min(lats))
    ok = same_as_written(got[0], lon_span) and same_as_written(got[1], lat_span)
    return None if ok else "%.1f by %.1f" % got


def arc_degrees(a, b):
    """The angle between two map points (longitude, latitude), degrees."""
    ua, ub = (unit_vector(*a), unit_vector(*b))
    dot = sum(x * y for x, y in zip(ua, ub))
    return math.degrees(math.acos(max(-1.0, min(1.0, dot))))


def unit_vector(lon, lat):
    lo, la = math.radians(lon), math.radians(lat)
    return (math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo))


MOON_RADIUS_KM = 1737.4
KM_A_DEGREE = 30.3


def size_km(r, how):
    """largest: the largest distance between two points at 30.3 km to the degree;
    span: twice the largest angle of a point from the centre (direction), as an
    arc on the Moon."""
    pts = [(float(p[0]), float(p[1])) for p in r.pairs]
    if how == "largest":
        return max(arc_degrees(a, b) for a in pts for b in pts) * KM_A_DEGREE
    c = centre_of(r, "direction")
    return 2 * math.radians(max(arc_degrees(c, p) for p in pts)) * MOON_RADIUS_KM


def check_size_km(records, stream, start, km, how):
    got = size_km(next(r for r in records if r.start == start), how)
    return None if round(got) == km else f"{got:.0f} km"


def check_strokes(records, stream, first, last, which, bins):
    lengths = [chebyshev(*r.points) for r in in_range(records, first, last) if len(r.pairs) == 2
               and (which == "all" or step_kind(*r.points) == which)]
    return None if matches_bins(lengths, bins) else histogram(lengths)


def check_ends_earlier(records, stream, first, last, n):
    got = sum(1 for r in in_range(records, first, last) if not r.closed and r.points[-1] in r.points[1:-1])
    return None if got == n else f"{got}"


def check_touching(records, stream, first, last, n):
    owners = {}
    for r in records:
        if r.kind == 99:
            for p in set(r.points):
                owners.setdefault(p, set()).add(r.start)
    got = sum(1 for r in in_range(records, first, last) if any(len(owners[p]) > 1 for p in r.points))
    return None if got == n else f"{got}"


def check_ends_toward(records, stream, first, last, north, south, level):
    ys = [r.points[-1][1] - r.points[0][1] for r in in_range(records, first, last)]
    got = (sum(1 for d in ys if d > 0), sum(1 for d in ys if d < 0), ys.count(0))
    return None if got == (north, south, level) else "%d, %d, %d" % got


def check_apart(records, stream, a, b):
    by_start = {r.start: r for r in records}
    inside = [p for p in by_start[a].points if point_in_polygon(p, by_start[b].points)]
    return None if not inside else f"{len(inside)} pairs inside, e.g. {inside[0]}"


def check_closing_on_grid(records, stream, first, last, pairs, bins):
    """Open records (of PAIRS pairs, None any) whose closing line runs along a grid direction."""
    lengths = [chebyshev(r.points[-1], r.points[0]) for r in in_range(records, first, last)
               if not r.closed and pairs in (None, len(r.pairs))
               and step_kind(r.points[-1], r.points[0]) in ("axis", "diagonal")]
    return None if matches_bins(lengths, bins) else histogram(lengths)


def orient(a, b, c):
    v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return (v > 0) - (v < 0)


def crosses_itself(r):
    """Whether two edges of the record drawn closed cross at a point inside both."""
    pts = r.distinct_points()
    edges = list(zip(pts, pts[1:] + pts[:1]))
    for i, (a, b) in enumerate(edges):
        for c, d in edges[i + 2:]:
            if orient(a, b, c) * orient(a, b, d) < 0 and orient(c, d, a) * orient(c, d, b) < 0:
                return True
    return False


def check_crossings(records, stream, first, last, which, n):
    got = sum(1 for r in in_range(records, first, last) if r.closed == (which == "closed") and crosses_itself(r))
    return None if got == n else f"{got}"


def check_triangles(records, stream, first, last, bins):
    """Three-pair records by twice the area of their triangle, grid units squared."""
    areas = [abs(twice_signed_area(r.points)) for r in in_range(records, first, last) if len(r.pairs) == 3]
    return None if matches_bins(areas, bins) else histogram(areas)


def limb_angle(p):
    """Degrees from +y (lunar north) toward +x of the direction of p from the centre."""
    return math.degrees(math.atan2(p[0], p[1])) % 360.0


def record_limb_angle(r):
    return limb_angle(mean_grid_point(r))


def turn_between(a, b):
    """The signed change from angle a to angle b, degrees in -180..180."""
    return (b - a + 180.0) % 360.0 - 180.0


def check_limb_angles(records, stream, first, last, lo, hi, n):
    def inside(a):
        if float(lo) <= float(hi):
            return within_written(a, lo, hi)
        return within_written(a, lo, None) or within_written(a, None, hi)
    got = sum(1 for r in in_range(records, first, last) if inside(record_limb_angle(r)))
    return None if got == n else f"{got}"


def check_limb_pass(records, stream, first, last, way, backs, total):
    angles = [record_limb_angle(r) for r in in_range(records, first, last)]
    steps = [turn_between(a, b) for a, b in zip(angles, angles[1:])]
    got_backs = sum(1 for d in steps if (d < 0 if way == "up" else d > 0))
    ok = got_backs == backs and (total is None or same_as_written(sum(steps), total))
    return None if ok else f"{got_backs} back, {sum(steps):.1f} in all"


def check_limb_step(records, stream, start, change):
    i = next((i for i, r in enumerate(records) if r.start == start), None)
    if not i:
        return "no record starts there"
    got = turn_between(record_limb_angle(records[i - 1]), record_limb_angle(records[i]))
    return None if same_as_written(got, change) else f"{got:.1f}"


def check_traced_along(records, stream, first, last, way, n, of):
    chosen = [r for r in in_range(records, first, last) if not r.closed]
    along = sum(1 for r in chosen
                if (turn_between(limb_angle(r.points[0]), limb_angle(r.points[-1])) > 0) == (way == "up"))
    return None if (along, len(chosen)) == (n, of) else f"{along} of {len(chosen)}"


def point_in_polygon(p, poly):
    """True inside, False outside, None on the line (the even-odd rule)."""
    inside = False
    for a, b in zip(poly, poly[1:] + poly[:1]):
        cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        if cross == 0 and min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1]):
            return None
        if (a[1] > p[1]) != (b[1] > p[1]) and (cross > 0) == (b[1] > a[1]):
            inside = not inside
    return inside


def check_within(records, stream, inner, outer):
    by_start = {r.start: r for r in records}
    outside = [p for p in by_start[inner].points if point_in_polygon(p, by_start[outer].points) is False]
    return None if not outside else f"{len(outside)} pairs outside, e.g. {outside[0]}"


def check_successive(records, stream, first, last, mean, med):
    cs = [mean_grid_point(r) for r in in_range(records, first, last)]
    d = [math.hypot(a[0] - b[0], a[1] - b[1]) for a, b in zip(cs, cs[1:])]
    got_mean, got_med = sum(d) / len(d), median(d)
    ok = (mean is None or same_as_written(got_mean, mean)) and (med is None or same_as_written(got_med, med))
    return None if ok else f"mean {got_mean:.1f}, median {got_med:.1f}"


def check_jumps(records, stream, first, last, least, n, largest):
    """N distances between consecutive mean grid points of least or more, the largest as written."""
    cs = [mean_grid_point(r) for r in in_range(records, first, last)]
    d = [math.hypot(a[0] - b[0], a[1] - b[1]) for a, b in zip(cs, cs[1:])]
    got = sum(1 for v in d if least is None or within_written(v, least, None))
    ok = (n is None or got == n) and (largest is None or same_as_written(max(d), largest))
    return None if ok else f"{got} jumps, the largest {max(d):.1f}"


def check_median_centre(records, stream, first, last, lon, lat, how):
    cs = [centre_of(r, how) for r in in_range(records, first, last)]
    got = (median(c[0] for c in cs), median(c[1] for c in cs))
    ok = (lon is None or same_as_written(got[0], lon)) and (lat is None or same_as_written(got[1], lat))
    return None if ok else "(%.1f, %.1f)" % got


def check_passes(records, stream, start, x, y, n):
    got = next(r for r in records if r.start == start).distinct_points().count((x, y))
    return None if got == n else f"{got} times"


CHECKS = {name[len("check_"):]: f for name, f in globals().items() if name.startswith("check_")}


def coverage_of(records, first, last):
    """Smallest and largest longitude, latitude, grid x, y and distance of the
    closed-outline pairs stored in first..last."""
    vals = [[], [], [], [], []]
    for r in records:
        if r.kind != 99:
            continue
        for k, (pair, p) in enumerate(zip(r.pairs, r.points)):
            if first <= r.start + 2 + 2 * k <= last:
                for v, got in zip(vals, (float(pair[0]), float(pair[1]), p[0], p[1], math.hypot(*p))):
                    v.append(got)
    return [(min(v), max(v)) for v in vals]


def coverage_lines(layout, stream):
    """REPORT.md lines: the coverage the layout aims at and what the map reaches."""
    records = walk(stream)
    out = []
    for f in layout.facts_of("coverage"):
        first, last, *ends = f.fields
        got = coverage_of(records, first, last)
        reached = ", ".join(f"{lo:.0f}..{hi:.0f}" if i in (2, 3) else f"{lo:.2f}..{hi:.2f}"
                            for i, (lo, hi) in enumerate(got))
        aimed = ", ".join(f"{a or '-'}..{b or '-'}" for a, b in zip(ends[::2], ends[1::2]))
        out.append(f"- {first} to {last}: aimed {aimed}; reached {reached}")
    return out


def check_layout(layout, stream):
    """(fact, what the map has or None) for every checked fact, in file order."""
    records = walk(stream)
    shaped = [r for r in records if r.kind in KINDS_WITH_COUNT]
    out = []
    for f in layout.facts:
        if f.kind == "coverage":
            continue
        pool = records if f.kind == "record_number" else shaped
        try:
            got = CHECKS[f.kind](pool, stream, *f.fields)
        except StopIteration:  # a named record that does not start where the fact says
            got = "no record starts there"
        except (ValueError, ZeroDivisionError):  # a range that holds no record to measure
            got = "no records to measure there"
        out.append((f, got))
    return out


def report_lines(layout, stream):
    """The facts not met, grouped per kind with counts, and marks gone stale."""
    results = check_layout(layout, stream)
    lines = []
    for kind in dict.fromkeys(f.kind for f, _ in results):
        of_kind = [(f, got) for f, got in results if f.kind == kind]
        failed = [(f, got) for f, got in of_kind if got is not None]
        stale = [f for f, got in of_kind if got is None and f.unmet]
        if failed:
            lines.append(f"- {kind}: {len(failed)} of {len(of_kind)} not met")
            lines += [f"  - `{f.text}`: {got}" + ("" if f.unmet else " (not marked unmet)") for f, got in failed]
        if stale:
            lines.append(f"- {kind}: {len(stale)} marked unmet but met")
            lines += [f"  - `{f.text}`" for f in stale]
    return lines
