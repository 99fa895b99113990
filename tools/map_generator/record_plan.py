"""The record layout of the closed outlines, positions 1 to 19422: the fixed
starts and counts of the layout file, and the free ones chosen to meet its
stretches, distributions, bands and progress gaps (an integer program)."""
import itertools

import numpy as np
from scipy.optimize import LinearConstraint, milp

OUTLINE_END = 19422
MAX_FREE_COUNT = 100


def plan_records(L, median=((1, 7998, 7, 195),), first=1, last=OUTLINE_END, kind=99):
    """List of (start, count, closed or None) for every record of the run of
    type code kind that fills first..last (by default the closed outlines)."""
    starts = sorted(s for s, r in L.records.items() if r[0] == kind and first <= s <= last)
    starts.append(last + 1)
    fixed = []   # (start, count)
    gaps = []    # (first, end) positions first..end-1 tiled by free records
    for a, b in zip(starts, starts[1:]):
        c = L.records[a][1]
        if c is None:
            gaps.append((a, b))
            continue
        fixed.append((a, c))
        e = a + 2 + 2 * c
        assert e <= b, (a, c, b)
        if e < b:
            gaps.append((e, b))
    band_of = lambda pos: [(lo, hi) for f, l, lo, hi in L.bands if f <= pos <= l]
    # variables x[g, c]
    cols = []
    for gi, (f, e) in enumerate(gaps):
        lo, hi = 2, MAX_FREE_COUNT
        for blo, bhi in band_of(f):
            lo, hi = max(lo, blo), min(hi, bhi)
        for c in range(lo, min(hi, (e - f - 2) // 2) + 1):
            cols.append((gi, c))
    n = len(cols)
    A, lb, ub = [], [], []

    def row(coef, lo, hi):
        A.append(coef)
        lb.append(lo)
        ub.append(hi)

    for gi, (f, e) in enumerate(gaps):
        row([2 + 2 * c if g == gi else 0 for g, c in cols], e - f, e - f)
    in_range = lambda pos, f, l: f <= pos <= l
    for f, l, R, P in L.stretches:
        if R is None or not (first <= f and l <= last):
            continue
        nf = sum(1 for s, c in fixed if in_range(s, f, l))
        row([1 if in_range(gaps[g][0], f, l) else 0 for g, c in cols], R - nf, R - nf)
    for f, l, bins in L.counts:
        if not (first <= f and l <= last):
            continue
        for (lo, hi), k in bins:
            nf = sum(1 for s, c in fixed if in_range(s, f, l) and lo <= c <= hi)
            row([1 if in_range(gaps[g][0], f, l) and lo <= c <= hi else 0 for g, c in cols],
                k - nf, k - nf)
            if hi > lo and k >= 10:
                # spread the free records of a wide bin over its values
                cap = -(-2 * k // (hi - lo + 1))
                for v in range(lo, hi + 1):
                    row([1 if in_range(gaps[g][0], f, l) and c == v else 0 for g, c in cols],
                        0, cap)
    for mf, ml, m, whole in median:
        # the median of the whole records starting in mf..ml is m: fewer than
        # half lie below it, at least half up to it
        below_f = sum(1 for s, c in fixed if mf <= s <= ml and c < m)
        upto_f = sum(1 for s, c in fixed if mf <= s <= ml and c <= m)
        row([1 if mf <= gaps[g][0] <= ml and c < m else 0 for g, c in cols], 0, (whole - 1) // 2 - below_f)
        row([1 if mf <= gaps[g][0] <= ml and c <= m else 0 for g, c in cols], (whole + 1) // 2 - upto_f,
            np.inf)
    cost = np.array([(c - 7) ** 2 * 0.001 for g, c in cols])
    res = milp(cost, constraints=LinearConstraint(np.array(A, dtype=float), lb, ub),
               integrality=np.ones(n), bounds=(0, np.inf))
    if res.status != 0:
        raise RuntimeError("record layout infeasible: " + res.message)
    x = np.round(res.x).astype(int)
    per_gap = {gi: [] for gi in range(len(gaps))}
    for (g, c), k in zip(cols, x):
        per_gap[g] += [c] * k
    out = [(s, c) for s, c in fixed]
    for gi, (f, e) in enumerate(gaps):
        order = order_gap(f, e, per_gap[gi], L.no_start)
        p = f
        for c in order:
            out.append((p, c))
            p += 2 + 2 * c
        assert p == e
    out.sort()
    closed = {s: L.records[s][2] if s in L.records else None for s, c in out}
    for s, c in out:
        if closed[s] is None and 8015 <= s:
            closed[s] = False
    return [(s, c, closed[s]) for s, c in out]


def order_gap(f, e, counts, no_start):
    """An order of the gap's counts (large first where free) whose record starts
    miss every no_start window."""
    windows = [(a, b) for a, b in no_start if a < e and b >= f]
    counts = sorted(counts, reverse=True)
    if not windows:
        return counts

    def ok_start(p):
        return not any(a <= p <= b for a, b in windows)

    def dfs(p, rest):
        if not rest:
            return []
        seen = set()
        for i, c in enumerate(rest):
            if c in seen:
                continue
            seen.add(c)
            q = p + 2 + 2 * c
            if q < e and not ok_start(q):
                continue
            tail = dfs(q, rest[:i] + rest[i + 1:])
            if tail is not None:
                return [c] + tail
        return None

    got = dfs(f, counts)
    if got is None:
        raise RuntimeError(f"no order of gap {f}..{e} misses the windows")
    return got
