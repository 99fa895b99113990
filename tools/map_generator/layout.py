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


def _num(t):
    return None if t == "-" else int(t)


def _deg(t):
    """A degree value as (text as written, float)."""
    return (t, float(t))


def _free_deg(t):
    return None if t == "-" else _deg(t)


def _written(t):
    float(t)  # must read as a number; kept as written
    return t


# Field types of the plain directives: i a whole number, n a whole number or
# '-', d degrees kept as (text, float), D degrees or '-', r a real number,
# s a word kept as written; '*' after a type takes every remaining field.
FIELD_TYPES = {"i": int, "n": _num, "d": _deg, "D": _free_deg, "r": float, "s": str}


def _typed(directive, types, a):
    """The fields of a directive line by their types; a type list without '*'
    wants exactly that many fields."""
    if types.endswith("*"):
        head, rest = types[:-2], types[-2]
        return tuple(FIELD_TYPES[t](v) for t, v in zip(head, a)) + tuple(
            FIELD_TYPES[rest](v) for v in a[len(head):])
    if len(a) != len(types):
        bad(directive)
    return tuple(FIELD_TYPES[t](v) for t, v in zip(types, a))


def _prefix(types):
    """Fields read by type from the start of the line, the rest ignored."""
    return lambda d, a: _typed(d, types, a[:len(types)])


def _exact(types):
    return lambda d, a: _typed(d, types, a)


def _one_of(types, index, words):
    """Fields by type, the one at index one of the given words."""
    def parse(d, a):
        fields = _typed(d, types, a)
        if fields[index] not in words:
            raise ValueError(f"{d}: '{fields[index]}' is none of {words}")
        return fields
    return parse


def _record(d, a):
    closed = {"closed": True, "open": False}.get(a[3]) if len(a) > 3 else None
    return (int(a[0]), int(a[1]), _num(a[2]), closed)


def _zeros(d, a):
    return (int(a[0]), int(a[1]), int(a[2]), int(a[3]) if len(a) > 3 else None,
            int(a[4]) if len(a) > 4 else None)


def _with_counts(d, a):
    return (int(a[0]), int(a[1]), parse_counts(a[2:]))


def _outline_reach(d, a):
    return (int(a[0]), int(a[1]), a[2]) + tuple(int(t) for t in a[3:7])


def _visible(d, a):
    fields = _typed(d, "idds", a)
    if set(a[3]) - set("01"):
        raise ValueError("visible mask " + a[3])
    return fields


def _span(d, a):
    if len(a) != 8:
        bad(d)
    return (int(a[0]), int(a[1]), tuple(_written(v) for v in a[2:]))


# Each plain directive: the attribute it fills, how (a list it appends to; a
# dict, a dict of lists or a set keyed by the first field, or by the first
# two for 'dict2'), and how its fields are read.
DIRECTIVES = {
    "record": ("records", "dict", _record),
    "stretch": ("stretches", "list", _prefix("iinn")),
    "counts": ("counts", "list", _with_counts),
    "band": ("bands", "list", _exact("i*")),
    "no_start": ("no_start", "list", _prefix("ii")),
    "closed_total": ("closed_total", "list", _exact("i*")),
    "extent": ("extents", "dict", _exact("ir*")),
    "holds": ("holds", "multi", _prefix("iii")),
    "simple": ("simple", "set", _prefix("i")),
    "value": ("values", "dict", _prefix("is")),
    "grid": ("grids", "dict", _prefix("iii")),
    "zeros": ("zeros", "list", _zeros),
    "whole_listed": ("whole_listed", "list", _prefix("ii")),
    "whole_nonzero_listed": ("whole_nonzero_listed", "list", _prefix("ii")),
    "canonical_lat": ("canonical_lat", "dict", _prefix("is")),
    "canonical_lon": ("canonical_lon", "dict2", _prefix("iis")),
    "seed": ("seeds", "list", _prefix("iiii")),
    "relation": ("relations", "list", _exact("i*")),
    "seedless": ("seedless", "list", _prefix("ii")),
    "far_points": ("far_points", "list", _exact("i*")),
    "farthest": ("farthest", "list", _prefix("iir")),
    "outline_reach": ("outline_reach", "list", _outline_reach),
    "encloses": ("encloses", "multi", _prefix("iii")),
    "near_outline": ("near_outline", "list", _exact("i*")),
    "progress": ("progress", "list", _prefix("ii")),
    "progress_pending": ("progress_pending", "list", _prefix("ii")),
    "ends_on": ("ends_on", "dict", _prefix("ii")),
    "degrees": ("degrees", "list", _exact("iiii")),
    "sector": ("sectors", "list", _one_of("iidds", 4, ("north", "south", "none"))),
    "sector_lons": ("sector_lons", "list", _exact("iidd")),
    "sector_polar": ("sector_polar", "list", _exact("iiddd")),
    "lons": ("lons", "list", _exact("iiidd")),
    "visible": ("visible", "list", _visible),
    "shape": ("shapes", "dict", _exact("iddd")),
    "turn": ("turns", "dict", _one_of("is", 1, ("cw", "ccw"))),
    "limb": ("limb", "list", _exact("iiiii")),
    "limb_records": ("limb_records", "list", _exact("iiiii")),
    "reach": ("reach", "list", _exact("iidd")),
    "steps": ("steps", "list", _exact("iiDD")),
    "polar": ("polar", "list", _exact("iidi")),
    "wide": ("wide", "list", _exact("iiddd")),
    "dot_run": ("dot_runs", "list", _exact("iii")),
    "on_grid": ("on_grid", "list", _exact("ii")),
    "span": ("spans", "list", _span),
    "grid_box": ("grid_boxes", "list", _exact("iiiiii")),
    "dot_group": ("dot_groups", "list", _one_of("iiis", 3, ("strip", "patch"))),
    "dot_pair": ("dot_pairs", "list", _exact("ii")),
    "isolated": ("isolated", "list", _exact("iii")),
    "dots_apart": ("dots_apart", "list", _exact("iii")),
    "dot_distances": ("dot_distances", "list", _with_counts),
    "beyond": ("beyond", "list", _exact("iiri")),
    "hemispheres": ("hemispheres", "list", _exact("iiiii")),
    "min_depth": ("min_depth", "list", _exact("iirrr")),
    "pending": ("pending", "list", _prefix("ii")),
}

EMPTY = {"list": list, "dict": dict, "dict2": dict, "multi": lambda: defaultdict(list), "set": set}


class Layout:
    """The facts of map_layout.txt: one attribute for each plain directive
    (named in DIRECTIVES, with the shape of its entries at the directive's
    line in the file's header), and `facts`, the shape and order facts in
    file order."""

    def __init__(self, path=LAYOUT_PATH):
        for attribute, store, _ in DIRECTIVES.values():
            setattr(self, attribute, EMPTY[store]())
        self.facts = []
        with open(path, encoding="utf-8") as fh:
            for raw in fh:
                line = raw.split("#", 1)[0].split()
                if line:
                    self.read_line(line[0], line[1:])

    def read_line(self, directive, fields):
        unmet = directive == "unmet"
        if unmet:
            directive, fields = fields[0], fields[1:]
            if directive not in FACT_FIELDS:
                raise ValueError("unmet before " + directive)
        if directive in FACT_FIELDS:
            self.facts.append(parse_fact(directive, fields, unmet))
            return
        if directive not in DIRECTIVES:
            raise ValueError("unknown directive " + directive)
        attribute, store, parse = DIRECTIVES[directive]
        entry, target = parse(directive, fields), getattr(self, attribute)
        if store == "list":
            target.append(entry)
        elif store == "set":
            target.add(entry[0])
        elif store == "multi":
            target[entry[0]].append(entry[1:])
        elif store == "dict2":
            target[entry[:2]] = entry[2] if len(entry) == 3 else entry[2:]
        else:
            target[entry[0]] = entry[1] if len(entry) == 2 else entry[1:]

    def facts_of(self, kind):
        return [f for f in self.facts if f.kind == kind]

    def whole_at(self):
        """position -> the whole number the layout puts there, by whole_at."""
        return {f.fields[0]: f.fields[1] for f in self.facts_of("whole_at")}
