"""Least-squares fit of the ten libration series tables to a truth of the
four sums, keeping the fixed rows, the term counts and the order rules.

Delaunay terms are chosen by orthogonal least squares in the Gram matrix of
every admissible term (the one that removes most residual next), stretch by
stretch between the fixed rows; frequency terms by the peaks of the residual
spectrum, refined and fitted; then every free amplitude of a sum is fitted
together (the frame's small turn is set beforehand, from the sums' means)."""

import itertools
import numpy as np

import mirror
from layout import (DELAUNAY_TABLES, FIXED_DELAUNAY, FIXED_FREQUENCY,
                    MULT_RANGES)

SUMS = ("pole_x", "pole_y", "earth_y", "earth_z")
TWO_PI = 2 * np.pi


def canonical_tuples():
    out = []
    for t in itertools.product(*(range(lo, hi + 1) for lo, hi in MULT_RANGES)):
        nz = [v for v in t if v != 0]
        if nz and nz[0] > 0:
            out.append(t)
    return sorted(out)


class Samples:
    def __init__(self, jd):
        self.jd = jd
        d, f, m, mp = mirror.arguments(jd)
        # Order of the multipliers: M', M, F, D.
        # deg_to_rad of the routine, with its fifteen-digit pi.
        self.args = np.vstack([mp, m, f, d]) * mirror.PI15 / 180
        self.days = jd - mirror.FREQUENCY_EPOCH

    def delaunay(self, tuples, trig, rows=slice(None)):
        theta = np.asarray(tuples, dtype=float) @ self.args[:, rows]
        return np.sin(theta) if trig == "sin" else np.cos(theta)

    def frequency(self, phase, freq, rows=slice(None)):
        return TWO_PI * (phase + freq * self.days[rows])


def delaunay_candidates():
    """Per table: list of (tuple, stretch index) and the stretches."""
    all_t = canonical_tuples()
    out = {}
    for table, _, _, _, count in DELAUNAY_TABLES:
        fixed = {k: v[1] for k, v in FIXED_DELAUNAY[table].items()}
        st = []
        terms = sorted(fixed)
        for a, b in zip(terms, terms[1:]):
            if b - a > 1:
                st.append((fixed[a], fixed[b], b - a - 1))
        cands = []
        for t in all_t:
            for i, (lo, hi, _) in enumerate(st):
                if lo < t < hi:
                    cands.append((t, i))
                    break
        out[table] = (cands, st)
    return out


def fixed_delaunay_contribution(samples, table, trig):
    rows = FIXED_DELAUNAY[table]
    tuples = [v[1] for v in rows.values()]
    coef = np.array([v[0] for v in rows.values()])
    return coef @ samples.delaunay(tuples, trig)


def fixed_frequency_contribution(samples):
    out = {s: np.zeros(samples.jd.size) for s in SUMS}
    for ampx, ampy, ampz, ph, fr in FIXED_FREQUENCY["frequency_terms_pole_xy_earth_z"].values():
        phi = samples.frequency(ph, fr)
        out["pole_x"] += ampx * np.sin(phi)
        out["pole_y"] += ampy * np.cos(phi)
        out["earth_z"] += ampz * np.cos(phi)
    for amp, ph, fr in FIXED_FREQUENCY["frequency_terms_earth_y"].values():
        out["earth_y"] += amp * np.sin(samples.frequency(ph, fr))
    return out


def gram(columns_fn, ncols, y, n, chunk=4000):
    g = np.zeros((ncols, ncols))
    b = np.zeros(ncols)
    for s in range(0, n, chunk):
        rows = slice(s, min(n, s + chunk))
        a = columns_fn(rows)
        g += a.T @ a
        b += a.T @ y[rows]
    return g, b


def ols_select(g, b, forced, groups, slots):
    """Orthogonal least squares in Gram space. forced: column indices always
    in; groups[j]: the stretch of candidate j (or -1); slots: free places per
    stretch. Returns the selected candidate indices in selection order."""
    n = g.shape[0]
    diag = np.diag(g).copy()
    q_rows = []
    u = []
    c = b.copy()
    d = diag.copy()
    chosen = np.zeros(n, dtype=bool)
    left = dict(enumerate(slots))
    groups = np.asarray(groups)

    def add(j):
        l = np.array([q[j] for q in q_rows]) if q_rows else np.zeros(0)
        piv = np.sqrt(max(d[j], 1e-300))
        qn = (g[j] - (np.array(q_rows).T @ l if q_rows else 0)) / piv
        un = (b[j] - (l @ np.array(u) if u else 0)) / piv
        q_rows.append(qn)
        u.append(un)
        c[:] = c - qn * un
        d[:] = d - qn ** 2
        chosen[j] = True

    for j in forced:
        add(j)
    picked = []
    while any(v > 0 for v in left.values()):
        open_mask = np.array([left.get(gr, 0) > 0 for gr in range(len(slots))])
        ok = (~chosen) & (groups >= 0)
        ok &= open_mask[np.clip(groups, 0, None)]
        ok &= d > 1e-8 * diag
        if not ok.any():
            break
        gain = np.where(ok, c ** 2 / np.where(ok, d, 1), -1)
        j = int(np.argmax(gain))
        add(j)
        left[groups[j]] -= 1
        picked.append(j)
    return picked


def periodogram(r, days, freqs, chunk=500):
    """Power-like score and sin/cos projections of r at each frequency."""
    s_out = np.empty(freqs.size)
    c_out = np.empty(freqs.size)
    for i in range(0, freqs.size, chunk):
        f = freqs[i:i + chunk]
        ph = TWO_PI * np.outer(f, days)
        s_out[i:i + chunk] = np.sin(ph) @ r
        c_out[i:i + chunk] = np.cos(ph) @ r
    return s_out, c_out


def local_peaks(score, freqs, lo, hi, count, min_sep, taken=()):
    """The count largest local maxima of score strictly inside (lo, hi),
    at least min_sep apart and from the frequencies taken, refined by a
    parabola through three grid points."""
    idx = np.where((freqs > lo) & (freqs < hi))[0]
    idx = idx[(idx > 0) & (idx < freqs.size - 1)]
    peaks = idx[(score[idx] >= score[idx - 1]) & (score[idx] >= score[idx + 1])]
    peaks = peaks[np.argsort(-score[peaks])]
    out = []
    step = freqs[1] - freqs[0]
    for p in peaks:
        y0, y1, y2 = score[p - 1], score[p], score[p + 1]
        den = y0 - 2 * y1 + y2
        off = 0.5 * (y0 - y2) / den if den != 0 else 0
        f = freqs[p] + off * step
        if not (lo < f < hi):
            continue
        if all(abs(f - g) >= min_sep for g in list(out) + list(taken)):
            out.append(f)
        if len(out) == count:
            break
    return out
