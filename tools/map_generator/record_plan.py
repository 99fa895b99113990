"""The record layout of the closed outlines, positions 1 to 19422: the fixed
starts and counts of the layout file, and the free ones chosen to meet its
stretches, distributions, bands and progress gaps (an integer program)."""
import numpy as np
from scipy.optimize import LinearConstraint, milp

OUTLINE_END = 19422
MAX_FREE_COUNT = 100


def plan_records(layout, median=((1, 7998, 7, 195),), first=1, last=OUTLINE_END, kind=99):
    """List of (start, count, closed or None) for every record of the run of
    type code kind that fills first..last (by default the closed outlines)."""
    fixed, gaps = fixed_and_gaps(layout, first, last, kind)
    cols = gap_columns(layout, gaps)
    program = CountRows(cols, gaps)
    program.add_tiling_rows()
    program.add_stretch_rows(layout, fixed, first, last)
    program.add_count_rows(layout, fixed, first, last)
    program.add_median_rows(fixed, median)
    per_gap = program.solve()
    return records_in_order(layout, fixed, gaps, per_gap)


def fixed_and_gaps(layout, first, last, kind):
    """(start, count) of the records the layout fixes, and the gaps (first,
    end) whose positions first..end-1 free records tile."""
    starts = sorted(s for s, r in layout.records.items() if r[0] == kind and first <= s <= last)
    starts.append(last + 1)
    fixed = []   # (start, count)
    gaps = []    # (first, end) positions first..end-1 tiled by free records
    for a, b in zip(starts, starts[1:]):
        c = layout.records[a][1]
        if c is None:
            gaps.append((a, b))
            continue
        fixed.append((a, c))
        e = a + 2 + 2 * c
        assert e <= b, (a, c, b)
        if e < b:
            gaps.append((e, b))
    return fixed, gaps


def gap_columns(layout, gaps):
    """The program's variables: (gap index, count) for every count a free
    record of the gap may have, within the bands of pair counts."""
    band_of = lambda pos: [(lo, hi) for f, l, lo, hi in layout.bands if f <= pos <= l]
    cols = []
    for gi, (f, e) in enumerate(gaps):
        lo, hi = 2, MAX_FREE_COUNT
        for blo, bhi in band_of(f):
            lo, hi = max(lo, blo), min(hi, bhi)
        for c in range(lo, min(hi, (e - f - 2) // 2) + 1):
            cols.append((gi, c))
    return cols


def in_range(pos, f, l):
    return f <= pos <= l


class CountRows:
    """The integer program over the number of free records of each count in
    each gap: one dense row a fact of the layout."""

    def __init__(self, cols, gaps):
        self.cols, self.gaps = cols, gaps
        self.coefficients, self.lb, self.ub = [], [], []

    def row(self, coef, lo, hi):
        self.coefficients.append(coef)
        self.lb.append(lo)
        self.ub.append(hi)

    def add_tiling_rows(self):
        """The records of each gap fill it exactly."""
        for gi, (f, e) in enumerate(self.gaps):
            self.row([2 + 2 * c if g == gi else 0 for g, c in self.cols], e - f, e - f)

    def add_stretch_rows(self, layout, fixed, first, last):
        """The number of records of each stretch."""
        cols, gaps = self.cols, self.gaps
        for f, l, n_records, n_pairs in layout.stretches:
            if n_records is None or not (first <= f and l <= last):
                continue
            nf = sum(1 for s, c in fixed if in_range(s, f, l))
            self.row([1 if in_range(gaps[g][0], f, l) else 0 for g, c in cols],
                     n_records - nf, n_records - nf)

    def add_count_rows(self, layout, fixed, first, last):
        """The distributions of pair counts."""
        cols, gaps = self.cols, self.gaps
        for f, l, bins in layout.counts:
            if not (first <= f and l <= last):
                continue
            for (lo, hi), k in bins:
                nf = sum(1 for s, c in fixed if in_range(s, f, l) and lo <= c <= hi)
                self.row([1 if in_range(gaps[g][0], f, l) and lo <= c <= hi else 0 for g, c in cols],
                         k - nf, k - nf)
                if hi > lo and k >= 10:
                    # spread the free records of a wide bin over its values
                    cap = -(-2 * k // (hi - lo + 1))
                    for v in range(lo, hi + 1):
                        self.row([1 if in_range(gaps[g][0], f, l) and c == v else 0 for g, c in cols],
                                 0, cap)

    def add_median_rows(self, fixed, median):
        cols, gaps = self.cols, self.gaps
        for mf, ml, m, whole in median:
            # the median of the whole records starting in mf..ml is m: fewer than
            # half lie below it, at least half up to it
            below_f = sum(1 for s, c in fixed if mf <= s <= ml and c < m)
            upto_f = sum(1 for s, c in fixed if mf <= s <= ml and c <= m)
            self.row([1 if mf <= gaps[g][0] <= ml and c < m else 0 for g, c in cols], 0,
                     (whole - 1) // 2 - below_f)
            self.row([1 if mf <= gaps[g][0] <= ml and c <= m else 0 for g, c in cols],
                     (whole + 1) // 2 - upto_f, np.inf)

    def solve(self):
        """gap index -> the counts of its free records."""
        cols = self.cols
        cost = np.array([(c - 7) ** 2 * 0.001 for g, c in cols])
        matrix = np.array(self.coefficients, dtype=float)
        res = milp(cost, constraints=LinearConstraint(matrix, self.lb, self.ub),
                   integrality=np.ones(len(cols)), bounds=(0, np.inf))
        if res.status != 0:
            raise RuntimeError("record layout infeasible: " + res.message)
        x = np.round(res.x).astype(int)
        per_gap = {gi: [] for gi in range(len(self.gaps))}
        for (g, c), k in zip(cols, x):
            per_gap[g] += [c] * k
        return per_gap


def records_in_order(layout, fixed, gaps, per_gap):
    """(start, count, closed or None) of every record, the free ones of each
    gap in an order that misses the windows where no record starts."""
    out = [(s, c) for s, c in fixed]
    for gi, (f, e) in enumerate(gaps):
        order = order_gap(f, e, per_gap[gi], layout.no_start)
        p = f
        for c in order:
            out.append((p, c))
            p += 2 + 2 * c
        assert p == e
    out.sort()
    closed = {s: layout.records[s][2] if s in layout.records else None for s, c in out}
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
