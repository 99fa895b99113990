"""Record layout of the libration-zone polylines (positions 24493 to 26872):
the starts and counts the layout fixes, and the counts of the records between
them chosen to meet its stretches and distributions (an integer program).
The order of the counts inside each gap is left to the caller, which knows
where each record's feature lies."""
import numpy as np
from scipy.optimize import LinearConstraint, milp

RUN_FIRST, RUN_LAST = 24493, 26872
KIND = 11
MAX_COUNT = 10
# The unordered tail of the run (sector 5).
TAIL_FIRST = 26729


class Gap:
    """Positions first..end-1 tiled by free records; counts: their pair counts."""

    def __init__(self, first, end):
        self.first = first
        self.end = end
        self.counts = []


def fixed_records(layout):
    """(start, count or None) of the listed records of the run, in order."""
    return sorted((s, r[1]) for s, r in layout.records.items()
                  if r[0] == KIND and RUN_FIRST <= s <= RUN_LAST)


def counted_and_gaps(layout):
    """The listed records that have a count, and the gaps between them."""
    fixed = fixed_records(layout)
    starts = [s for s, c in fixed] + [RUN_LAST + 1]
    counted, gaps = [], []
    for (a, c), b in zip(fixed, starts[1:]):
        if c is None:
            gaps.append(Gap(a, b))
            continue
        counted.append((a, c))
        e = a + 2 + 2 * c
        assert e <= b, (a, c, b)
        if e < b:
            gaps.append(Gap(e, b))
    return counted, gaps


def plan_gaps(layout):
    """The listed records with their counts, and the gaps with the counts of
    their free records."""
    counted, gaps = counted_and_gaps(layout)

    def allowed(g, c):
        return all(lo <= c <= hi for f, l, lo, hi in layout.bands if f <= g.first <= l)

    cols = [(gi, c) for gi, g in enumerate(gaps) for c in range(1, MAX_COUNT + 1)
            if 2 + 2 * c <= g.end - g.first and allowed(g, c)]
    coefficients, lb, ub = [], [], []

    def row(coef, lo, hi):
        coefficients.append(coef)
        lb.append(lo)
        ub.append(hi)

    inside = lambda pos, f, l: f <= pos <= l
    for gi, g in enumerate(gaps):
        row([2 + 2 * c if h == gi else 0 for h, c in cols], g.end - g.first, g.end - g.first)
    for f, l, n_records, n_pairs in layout.stretches:
        if not (RUN_FIRST <= f and l <= RUN_LAST):
            continue
        if n_records is not None:
            nf = sum(1 for s, c in counted if inside(s, f, l))
            row([1 if inside(gaps[h].first, f, l) else 0 for h, c in cols], n_records - nf, n_records - nf)
        if n_pairs is not None:
            pf = sum(c for s, c in counted if inside(s, f, l))
            row([c if inside(gaps[h].first, f, l) else 0 for h, c in cols], n_pairs - pf, n_pairs - pf)
    for f, l, bins in layout.counts:
        if not (RUN_FIRST <= f and l <= RUN_LAST):
            continue
        for (lo, hi), k in bins:
            nf = sum(1 for s, c in counted if inside(s, f, l) and lo <= c <= hi)
            row([1 if inside(gaps[h].first, f, l) and lo <= c <= hi else 0 for h, c in cols],
                k - nf, k - nf)
    # Records of three pairs or more spread over the gaps: at most one for
    # every 60 positions of a gap (and one in any gap).
    for gi, g in enumerate(gaps):
        cap = max(1, (g.end - g.first) // 60)
        row([1 if h == gi and c >= 3 else 0 for h, c in cols], 0, cap)
    # One-pair records mixed with the strokes: at most about half of a gap's
    # positions, except in the unordered tail (whose counts the layout fixes).
    for gi, g in enumerate(gaps):
        if g.first < TAIL_FIRST:
            n = g.end - g.first
            row([4 if h == gi and c == 1 else 0 for h, c in cols], 0, n // 2 + 8)
            row([6 if h == gi and c == 2 else 0 for h, c in cols], 0, (n * 17) // 20 + 12)
    cost = np.array([0.001 * c * (gi % 7) for gi, c in cols])
    res = milp(cost, constraints=LinearConstraint(np.array(coefficients, dtype=float), lb, ub),
               integrality=np.ones(len(cols)), bounds=(0, np.inf))
    if res.status != 0:
        raise RuntimeError("libration-zone layout infeasible: " + res.message)
    x = np.round(res.x).astype(int)
    for (g, c), k in zip(cols, x):
        gaps[g].counts += [c] * k
    for g in gaps:
        g.counts.sort()
        assert sum(2 + 2 * c for c in g.counts) == g.end - g.first
    return counted, gaps


def order_gap(gap, keyed, no_start):
    """keyed: (count, key, item) of the gap's records, in the order wanted;
    returns them in an order as near that as the no_start windows allow."""
    windows = [(a, b) for a, b in no_start if a < gap.end and b >= gap.first]

    def ok(p):
        return p >= gap.end or not any(a <= p <= b for a, b in windows)

    def dfs(p, rest):
        if not rest:
            return []
        for i, it in enumerate(rest):
            q = p + 2 + 2 * it[0]
            if not ok(q):
                continue
            tail = dfs(q, rest[:i] + rest[i + 1:])
            if tail is not None:
                return [it] + tail
        return None

    if not ok(gap.first):
        raise RuntimeError(f"gap {gap.first} starts in a no_start window")
    got = dfs(gap.first, list(keyed))
    if got is None:
        raise RuntimeError(f"no order of gap {gap.first}..{gap.end} misses the windows")
    return got
