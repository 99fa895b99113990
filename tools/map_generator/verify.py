"""Checks a built map against the layout facts; returns the facts not met."""
from collections import Counter

import grid
import stream_facts
from layout import within_reach


def polygon_area(pts):
    a = 0.0
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        a += x1 * y2 - x2 * y1
    return abs(a) / 2


OUTLINE_END = 19422


def verify(builder, stream):
    """The layout facts the built outlines and the stream miss, as report lines."""
    recs = [builder.records[s] for s in builder.order]
    out = []
    for step in (starts_and_counts, values_and_steps, whole_numbers, seeds, relations,
                 seedless, enclosed_and_near, reach_and_extents, progress_updates):
        out += step(builder, builder.layout, recs, stream)
    return out


def starts_and_counts(builder, layout, recs, stream):
    out = []
    for s, (kind, count, closed) in sorted(layout.records.items()):
        if s > OUTLINE_END:
            continue
        r = builder.records.get(s)
        if r is None:
            out.append(f"no record starts at {s}")
            continue
        if count is not None and r.count != count:
            out.append(f"record {s} has {r.count} pairs, not {count}")
        if closed is not None and (r.points[-1] == r.points[0]) != closed:
            out.append(f"record {s} {'does not end' if closed else 'ends'} on its first pair")
    for a, b in layout.no_start:
        for s in builder.order:
            if a <= s <= b:
                out.append(f"record starts at {s}, in {a}..{b}")
    for f, l, n in layout.closed_total:
        if f > OUTLINE_END:
            continue
        got = sum(1 for r in recs if f <= r.start <= l and r.points[-1] == r.points[0])
        if got != n:
            out.append(f"{got} records of {f}..{l} end on their first pair, not {n}")
    for s, k in layout.ends_on.items():
        r = builder.records[s]
        if r.points[-1] != r.points[k - 1]:
            out.append(f"record {s} does not end on its pair {k}")
    return out


def values_and_steps(builder, layout, recs, stream):
    """The values written at given positions, and every step along a grid
    direction with no pair repeated (but the one repeat of 12091)."""
    out = [f"position {p}: {stream[p]} for {t}"
           for p, t in layout.values.items() if p in stream and stream[p] != t]
    for r in recs:
        for i, (a, b) in enumerate(zip(r.points, r.points[1:])):
            if a == b and not (r.start == 12091 and i == 18):
                out.append(f"record {r.start}: pairs {i + 1} and {i + 2} equal")
            elif a != b and not ((a[0] == b[0]) or (a[1] == b[1]) or abs(a[0] - b[0]) == abs(a[1] - b[1])):
                out.append(f"record {r.start}: step {i + 1} off the grid directions")
    return out


def whole_positions(builder, stream, f, l):
    """The positions of f..l holding a whole number, other than a record's kind and count."""
    return [p for p in range(f, l + 1) if p in stream and "." not in stream[p]
            and not any(r.start == p or r.start + 1 == p for r in [builder.record_at(p)])]


def whole_numbers(builder, layout, recs, stream):
    out = []
    for f, l, total, lon, lat in layout.zeros:
        if f > OUTLINE_END:
            continue
        ws = [p for p in whole_positions(builder, stream, f, l) if stream[p] == "0"]
        nlon = sum(1 for p in ws if (p - builder.record_at(p).start) % 2 == 0)
        if len(ws) != total or (lon is not None and (nlon, len(ws) - nlon) != (lon, lat)):
            out.append(f"zeros in {f}..{l}: {len(ws)} ({nlon} longitudes), not {total}"
                       + (f" ({lon}, {lat})" if lon is not None else ""))
    listed = set(layout.values) | set(layout.whole_at())
    for f, l in layout.whole_listed:
        if f > OUTLINE_END:
            continue
        for p in whole_positions(builder, stream, f, l):
            if p not in listed:
                out.append(f"whole number at {p} not listed")
    for f, l in layout.whole_nonzero_listed:
        for p in whole_positions(builder, stream, f, min(l, OUTLINE_END)):
            if stream[p] != "0" and p not in listed:
                out.append(f"whole number {stream[p]} at {p} not listed")
    return out


def seeds(builder, layout, recs, stream):
    """Each seed off every line and held first by its own outline."""
    out = []
    for pos, x, y, o in layout.seeds:
        holders = []
        for r in recs:
            v = grid.point_in_polygon((x, y), r.points)
            if v is None:
                out.append(f"seed {pos} on the line of {r.start}")
            elif v:
                holders.append((polygon_area(r.points), r.start))
            if (x, y) in r.points:
                out.append(f"seed {pos} shares its point with {r.start}")
        if not holders or min(holders)[1] != o:
            out.append(f"seed {pos}: smallest outline {min(holders)[1] if holders else None}, not {o}")
    return out


def relations(builder, layout, recs, stream):
    out = []
    for f, l, o, ni, na, no in layout.relations:
        c = Counter()
        for r in recs:
            if f <= r.start <= l and r.start != o:
                v = [grid.point_in_polygon(p, builder.records[o].points) for p in r.points]
                v = [t for t in v if t is not None]
                c["inside" if v and all(v) else ("outside" if not any(v) else "across")] += 1
        if (c["inside"], c["across"], c["outside"]) != (ni, na, no):
            out.append(f"relation to {o} of {f}..{l}: {c['inside']}, {c['across']}, {c['outside']}"
                       f" for {ni}, {na}, {no}")
    return out


def seedless(builder, layout, recs, stream):
    """No seed inside a seedless outline, and no such outline reaching into a seeded one."""
    out = []
    seed_outlines = {o for pos, x, y, o in layout.seeds}
    for f, l in layout.seedless:
        for r in recs:
            if not f <= r.start <= l:
                continue
            for pos, x, y, o in layout.seeds:
                if grid.point_in_polygon((x, y), r.points):
                    out.append(f"seed {pos} inside the seedless outline {r.start}")
            for o in seed_outlines:
                if any(grid.point_in_polygon(p, builder.records[o].points) for p in r.points):
                    out.append(f"outline {r.start} reaches inside the seed outline {o}")
                    break
    return out


def enclosed_and_near(builder, layout, recs, stream):
    out = []
    for o, pts in layout.encloses.items():
        for p in pts:
            if not grid.point_in_polygon(p, builder.records[o].points):
                out.append(f"outline {o} does not hold {p}")
    allpts = [p for r in recs for p in r.points]
    for x, y, lo, hi in layout.near_outline:
        d = min(max(abs(x - p[0]), abs(y - p[1])) for p in allpts)
        if not lo <= d <= hi:
            out.append(f"nearest outline point to {(x, y)} is {d} away, not {lo} to {hi}")
    return out


def reach_and_extents(builder, layout, recs, stream):
    """The far points, the reach and farthest point of each stretch, the
    extents of the mare borders and the pairs records must hold."""
    out = []
    for f, l, n in layout.far_points:
        got = sum(1 for r in recs if f <= r.start <= l for p in r.points if grid.dist(p) >= 112.1)
        if got != n:
            out.append(f"{got} far points in {f}..{l}, not {n}")
    for reach in layout.outline_reach:
        f, l, d, x0, x1, y0, y1 = reach
        beyond = [p for r in recs for k, p in enumerate(r.points, start=1) if f <= r.pos(k) <= l
                  and not within_reach(reach, p)]
        if beyond:
            out.append(f"{len(beyond)} closed-outline pairs stored in {f}..{l} lie beyond {d} grid units "
                       f"or outside x {x0}..{x1}, y {y0}..{y1}")
    for f, l, d in layout.farthest:
        got = max(grid.dist(p) for r in recs if f <= r.start <= l for p in r.points)
        if round(got, 1) != d:
            out.append(f"farthest point of {f}..{l} at {got:.2f}, not {d}")
    for s, ext in layout.extents.items():
        pts = builder.records[s].points
        lons = [grid.lonlat(p)[0] for p in pts]
        lats = [grid.lonlat(p)[1] for p in pts]
        got = tuple(grid.round2(v) for v in (min(lons), max(lons), min(lats), max(lats)))
        if got != ext:
            out.append(f"extent of {s}: {got} for {ext}")
    for s, pts in layout.holds.items():
        if s > OUTLINE_END:
            continue
        for p in pts:
            if p not in builder.records[s].points:
                out.append(f"record {s} lacks {p}")
    return out


def progress_updates(builder, layout, recs, stream):
    """The walk's progress updates as the renderer makes them, over the stream as written."""
    last, got, cursor = 0, [], 1
    first_pending = min([f for f, l in layout.pending], default=None)
    while cursor <= 27084:
        kind = int(stream.get(cursor, "0"))
        if kind in (99, 11, 55, 88, 33):
            if cursor > last + 1000:
                got.append((cursor, cursor // 1000))
                last = cursor
            cursor += 2 + 2 * (int(stream[cursor + 1]) if kind in (99, 11) else 1)
        else:
            cursor += 2
    want = sorted(layout.progress)
    if first_pending is not None:
        got = [g for g in got if g[0] < first_pending]
        want = [w for w in want if w[0] < first_pending]
    if got != want:
        return [f"progress updates {got} for {want}"]
    return []


def shape_facts_not_met(layout, stream):
    """REPORT.md lines: the shape and order facts the map misses, per kind with counts."""
    return stream_facts.report_lines(layout, stream)
