"""Reads map_layout.txt, the facts of the map stream's layout."""
from collections import defaultdict
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUT_PATH = os.path.join(HERE, "map_layout.txt")


def bad(directive):
    raise ValueError("wrong fields for " + directive)


def parse_counts(tokens):
    """'2-4:13' -> ((2, 4), 13); '5:54' -> ((5, 5), 54)."""
    out = []
    for t in tokens:
        k, n = t.split(":")
        lo, _, hi = k.partition("-")
        out.append(((int(lo), int(hi or lo)), int(n)))
    return out


def within_reach(reach, p):
    """Whether grid point p keeps within an outline_reach entry: its distance
    from the centre, rounded to as many decimals as the entry writes, at most
    the entry's, and p inside its grid box."""
    f, l, d, x0, x1, y0, y1 = reach
    decimals = len(d.split(".")[1]) if "." in d else 0
    return (round(math.hypot(p[0], p[1]) * 10 ** decimals) <= round(float(d) * 10 ** decimals)
            and x0 <= p[0] <= x1 and y0 <= p[1] <= y1)


def decimals_of(text):
    """How many decimals a number is written with: 2 for '117.25', 0 for '116'."""
    return len(text.split(".")[1]) if "." in text else 0


# The shape and order facts, checked by stream_facts.py and not read by the builder.
# Field types: i a whole number, f a whole number or '-', t a number kept as written
# or '-' (None), w a word of the listed ones, b the rest of the line as D:N bins.
FACT_FIELDS = {
    "record_number": "ii",
    "whole_at": "ii",
    "pair_range": "iiii",
    "ring_range": "iiii",
    "pair_stats": "iitt",
    "step_table": "iiwb",
    "straight": "iiii",
    "spurs": "iiif",
    "revisits": "iiff",
    "repeat": "iii",
    "turns": "iiwiiii",
    "closing_gaps": "iiib",
    "gap": "itw",
    "stroke": "iiw",
    "bends": "iib",
    "centre": "ittw",
    "centres": "iittttw",
    "farthest_point": "iiiii",
    "box": "iiiii",
    "degree_box": "itttt",
    "grid_size": "iff",
    "spans": "itt",
    "size_km": "iiw",
    "strokes": "iiwb",
    "ends_earlier": "iii",
    "touching": "iii",
    "ends_toward": "iiiii",
    "apart": "ii",
    "closing_on_grid": "iifb",
    "crossings": "iiwi",
    "triangles": "iib",
    "limb_angles": "iitti",
    "limb_pass": "iiwit",
    "limb_step": "it",
    "traced_along": "iiwii",
    "within": "ii",
    "successive": "iitt",
    "jumps": "iitft",
    "median_centre": "iittw",
    "passes": "iiii",
    "coverage": "ii" + "t" * 10,
}
FACT_WORDS = {
    "step_table": ("all", "axis", "diagonal"),
    "turns": ("closed", "open", "all", "either"),
    "gap": ("grid", "euclid"),
    "stroke": ("row", "column", "diagonal"),
    "centre": ("direction", "mean", "grid"),
    "centres": ("direction", "mean", "grid"),
    "size_km": ("largest", "span"),
    "median_centre": ("direction", "mean", "grid"),
    "strokes": ("all", "axis", "diagonal"),
    "crossings": ("closed", "open"),
    "limb_pass": ("up", "down"),
    "traced_along": ("up", "down"),
}


def parse_bins(tokens):
    """'1-2:29' -> ((1, 2), 29); '3:16' -> ((3, 3), 16); a count '-' is free (None)."""
    out = []
    for t in tokens:
        k, n = t.split(":")
        lo, _, hi = k.partition("-")
        out.append(((int(lo), int(hi or lo)), None if n == "-" else int(n)))
    return out


class Fact:
    """One shape or order fact: its kind, fields, the line as written and
    whether the layout marks it as not met yet ('unmet' before the kind)."""

    def __init__(self, kind, fields, text, unmet):
        self.kind, self.fields, self.text, self.unmet = kind, fields, text, unmet


def parse_fact(kind, tokens, unmet):
    """A Fact from the tokens after the kind, by FACT_FIELDS."""
    types, fields = FACT_FIELDS[kind], []
    if len(tokens) < len(types) or (len(tokens) > len(types) and not types.endswith("b")):
        bad(kind)
    for i, t in enumerate(types):
        v = tokens[i]
        if t == "i":
            fields.append(int(v))
        elif t == "f":
            fields.append(None if v == "-" else int(v))
        elif t == "t":
            if v != "-":
                float(v)  # must read as a number; kept as written
            fields.append(None if v == "-" else v)
        elif t == "w":
            if v not in FACT_WORDS[kind]:
                raise ValueError(f"{kind}: '{v}' is none of {FACT_WORDS[kind]}")
            fields.append(v)
        else:
            fields.append(parse_bins(tokens[i:]))
    return Fact(kind, tuple(fields), " ".join(["unmet"] * unmet + [kind] + tokens), unmet)


class Layout:
    def __init__(self, path=LAYOUT_PATH):
        self.records = {}          # start -> (kind, count or None, closed True/False/None)
        self.stretches = []        # (first, last, records or None, pairs or None, note)
        self.counts = []           # (first, last, [((lo, hi), n)])
        self.bands = []            # (first, last, lo, hi)
        self.no_start = []
        self.closed_total = []     # (first, last, n)
        self.extents = {}          # start -> (lon_min, lon_max, lat_min, lat_max)
        self.holds = defaultdict(list)
        self.simple = set()
        self.values = {}           # position -> text
        self.grids = {}            # position -> (x, y)
        self.zeros = []            # (first, last, total, lon or None, lat or None)
        self.whole_listed = []
        self.whole_nonzero_listed = []
        self.canonical_lat = {}
        self.canonical_lon = {}
        self.seeds = []            # (pos, x, y, outline)
        self.relations = []        # (first, last, outline, inside, across, outside)
        self.seedless = []
        self.far_points = []
        self.farthest = []
        self.outline_reach = []    # (first, last, distance text, x_min, x_max, y_min, y_max)
        self.encloses = defaultdict(list)
        self.near_outline = []     # (x, y, lo, hi)
        self.progress = []
        self.progress_pending = []
        self.pending = []
        self.ends_on = {}          # start -> the pair index its last pair repeats
        # The libration-zone facts, in degrees; a value kept as (text as written, float).
        self.degrees = []          # (first, last, whole, half)
        self.sectors = []          # (first, last, lat_min, lat_max, toward)
        self.sector_lons = []      # (first, last, lon_min, lon_max)
        self.sector_polar = []     # (first, last, lon, lat_from, lat_to)
        self.lons = []             # (start, from, to, lon_min, lon_max)
        self.visible = []          # (start, lib_lon, lib_lat, mask)
        self.shapes = {}           # start -> (lon, lat, extent)
        self.turns = {}            # start -> 'cw' or 'ccw'
        self.limb = []             # (first, last, inside, on, beyond)
        self.limb_records = []     # (first, last, inside, straddle, beyond)
        self.reach = []            # (first, last, min, max)
        self.steps = []            # (first, last, min or None, max or None)
        self.polar = []            # (first, last, lat, n)
        self.wide = []             # (first, last, lon, lat, max)
        self.dot_runs = []         # (first, last, kind)
        self.on_grid = []          # (first, last)
        self.spans = []            # (first, last, (lon_min, lon_max, lat_min, lat_max, d_min, d_max) texts)
        self.grid_boxes = []       # (first, last, x_min, x_max, y_min, y_max)
        self.dot_groups = []       # (first, last, outline, 'strip' or 'patch')
        self.dot_pairs = []        # (a, b)
        self.isolated = []         # (first, last, n)
        self.dots_apart = []       # (first, last, n on a closed-outline point)
        self.dot_distances = []    # (first, last, [((lo, hi), n)])
        self.beyond = []           # (first, last, distance, n)
        self.hemispheres = []      # (first, last, north, south, north at positive longitude)
        self.min_depth = []        # (first, last, lon, lat, depth)
        self.facts = []            # the shape and order facts (Fact), in file order
        for raw in open(path, encoding="utf-8"):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            d, a = line[0], line[1:]
            unmet = d == "unmet"
            if unmet:
                d, a = a[0], a[1:]
                if d not in FACT_FIELDS:
                    raise ValueError("unmet before " + d)
            if d in FACT_FIELDS:
                self.facts.append(parse_fact(d, a, unmet))
                continue
            num = lambda t: None if t == "-" else int(t)
            deg = lambda t: (t, float(t))
            free_deg = lambda t: None if t == "-" else deg(t)
            if d == "record":
                closed = {"closed": True, "open": False}.get(a[3]) if len(a) > 3 else None
                self.records[int(a[0])] = (int(a[1]), num(a[2]), closed)
            elif d == "stretch":
                self.stretches.append((int(a[0]), int(a[1]), num(a[2]), num(a[3])))
            elif d == "counts":
                self.counts.append((int(a[0]), int(a[1]), parse_counts(a[2:])))
            elif d == "band":
                self.bands.append(tuple(int(t) for t in a))
            elif d == "no_start":
                self.no_start.append((int(a[0]), int(a[1])))
            elif d == "closed_total":
                self.closed_total.append(tuple(int(t) for t in a))
            elif d == "extent":
                self.extents[int(a[0])] = tuple(float(t) for t in a[1:])
            elif d == "holds":
                self.holds[int(a[0])].append((int(a[1]), int(a[2])))
            elif d == "simple":
                self.simple.add(int(a[0]))
            elif d == "value":
                self.values[int(a[0])] = a[1]
            elif d == "grid":
                self.grids[int(a[0])] = (int(a[1]), int(a[2]))
            elif d == "zeros":
                self.zeros.append((int(a[0]), int(a[1]), int(a[2]),
                                   int(a[3]) if len(a) > 3 else None,
                                   int(a[4]) if len(a) > 4 else None))
            elif d == "whole_listed":
                self.whole_listed.append((int(a[0]), int(a[1])))
            elif d == "whole_nonzero_listed":
                self.whole_nonzero_listed.append((int(a[0]), int(a[1])))
            elif d == "canonical_lat":
                self.canonical_lat[int(a[0])] = a[1]
            elif d == "canonical_lon":
                self.canonical_lon[(int(a[0]), int(a[1]))] = a[2]
            elif d == "seed":
                self.seeds.append(tuple(int(t) for t in a[:4]))
            elif d == "relation":
                self.relations.append(tuple(int(t) for t in a))
            elif d == "seedless":
                self.seedless.append((int(a[0]), int(a[1])))
            elif d == "far_points":
                self.far_points.append(tuple(int(t) for t in a))
            elif d == "farthest":
                self.farthest.append((int(a[0]), int(a[1]), float(a[2])))
            elif d == "outline_reach":
                self.outline_reach.append((int(a[0]), int(a[1]), a[2]) + tuple(int(t) for t in a[3:7]))
            elif d == "encloses":
                self.encloses[int(a[0])].append((int(a[1]), int(a[2])))
            elif d == "near_outline":
                self.near_outline.append(tuple(int(t) for t in a))
            elif d == "progress":
                self.progress.append((int(a[0]), int(a[1])))
            elif d == "progress_pending":
                self.progress_pending.append((int(a[0]), int(a[1])))
            elif d == "ends_on":
                self.ends_on[int(a[0])] = int(a[1])
            elif d == "degrees":
                if len(a) != 4:
                    bad(d)
                self.degrees.append(tuple(int(t) for t in a[:4]))
            elif d == "sector":
                if len(a) != 5:
                    bad(d)
                if a[4] not in ("north", "south", "none"):
                    raise ValueError("sector toward " + a[4])
                self.sectors.append((int(a[0]), int(a[1]), deg(a[2]), deg(a[3]), a[4]))
            elif d == "sector_lons":
                if len(a) != 4:
                    bad(d)
                self.sector_lons.append((int(a[0]), int(a[1]), deg(a[2]), deg(a[3])))
            elif d == "sector_polar":
                if len(a) != 5:
                    bad(d)
                self.sector_polar.append((int(a[0]), int(a[1]), deg(a[2]), deg(a[3]), deg(a[4])))
            elif d == "lons":
                if len(a) != 5:
                    bad(d)
                self.lons.append((int(a[0]), int(a[1]), int(a[2]), deg(a[3]), deg(a[4])))
            elif d == "visible":
                if len(a) != 4:
                    bad(d)
                if set(a[3]) - set("01"):
                    raise ValueError("visible mask " + a[3])
                self.visible.append((int(a[0]), deg(a[1]), deg(a[2]), a[3]))
            elif d == "shape":
                if len(a) != 4:
                    bad(d)
                self.shapes[int(a[0])] = (deg(a[1]), deg(a[2]), deg(a[3]))
            elif d == "turn":
                if len(a) != 2:
                    bad(d)
                if a[1] not in ("cw", "ccw"):
                    raise ValueError("turn " + a[1])
                self.turns[int(a[0])] = a[1]
            elif d == "limb":
                if len(a) != 5:
                    bad(d)
                self.limb.append(tuple(int(t) for t in a[:5]))
            elif d == "limb_records":
                if len(a) != 5:
                    bad(d)
                self.limb_records.append(tuple(int(t) for t in a[:5]))
            elif d == "reach":
                if len(a) != 4:
                    bad(d)
                self.reach.append((int(a[0]), int(a[1]), deg(a[2]), deg(a[3])))
            elif d == "steps":
                if len(a) != 4:
                    bad(d)
                self.steps.append((int(a[0]), int(a[1]), free_deg(a[2]), free_deg(a[3])))
            elif d == "polar":
                if len(a) != 4:
                    bad(d)
                self.polar.append((int(a[0]), int(a[1]), deg(a[2]), int(a[3])))
            elif d == "wide":
                if len(a) != 5:
                    bad(d)
                self.wide.append((int(a[0]), int(a[1]), deg(a[2]), deg(a[3]), deg(a[4])))
            elif d == "dot_run":
                self.dot_runs.append(tuple(int(v) for v in a[:3]) if len(a) == 3 else bad(d))
            elif d == "on_grid":
                self.on_grid.append((int(a[0]), int(a[1])) if len(a) == 2 else bad(d))
            elif d == "span":
                if len(a) != 8:
                    bad(d)
                for v in a[2:]:
                    float(v)  # each bound must read as a number; kept as written
                self.spans.append((int(a[0]), int(a[1]), tuple(a[2:])))
            elif d == "grid_box":
                self.grid_boxes.append(tuple(int(v) for v in a) if len(a) == 6 else bad(d))
            elif d == "dot_group":
                if len(a) != 4 or a[3] not in ("strip", "patch"):
                    bad(d)
                self.dot_groups.append((int(a[0]), int(a[1]), int(a[2]), a[3]))
            elif d == "dot_pair":
                self.dot_pairs.append((int(a[0]), int(a[1])) if len(a) == 2 else bad(d))
            elif d == "isolated":
                self.isolated.append(tuple(int(v) for v in a) if len(a) == 3 else bad(d))
            elif d == "dots_apart":
                self.dots_apart.append(tuple(int(v) for v in a) if len(a) == 3 else bad(d))
            elif d == "dot_distances":
                self.dot_distances.append((int(a[0]), int(a[1]), parse_counts(a[2:])))
            elif d == "beyond":
                self.beyond.append((int(a[0]), int(a[1]), float(a[2]), int(a[3])) if len(a) == 4
                                   else bad(d))
            elif d == "hemispheres":
                self.hemispheres.append(tuple(int(v) for v in a) if len(a) == 5 else bad(d))
            elif d == "min_depth":
                self.min_depth.append((int(a[0]), int(a[1]), float(a[2]), float(a[3]), float(a[4]))
                                      if len(a) == 5 else bad(d))
            elif d == "pending":
                self.pending.append((int(a[0]), int(a[1])))
            else:
                raise ValueError("unknown directive " + d)

    def facts_of(self, kind):
        return [f for f in self.facts if f.kind == kind]

    def whole_at(self):
        """position -> the whole number the layout puts there, by whole_at."""
        return {f.fields[0]: f.fields[1] for f in self.facts_of("whole_at")}
