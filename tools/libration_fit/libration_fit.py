#!/usr/bin/python3
"""Fits the ten libration series tables to JPL DE405 and writes their C++
source. Run from this folder: /usr/bin/python3 libration_fit.py
(see README.md for the packages)."""

import json
import time

import numpy as np

import fit
import truth
import write_tables
from layout import DELAUNAY_TABLES, FIXED_DELAUNAY, FIXED_FREQUENCY, ZERO_POLE_XY_EARTH_Z

STEP_DAYS = 0.5
# Rounds of choosing the Delaunay terms and the frequency terms beside each other.
ITERATIONS = 2
# Starting turn of the principal-axis frame (arcsec about x, y, z); the fit
# then turns it so that the sums' means over the span are those of the
# fixed rows (the constant terms above all).
START_ROTATION = (0.0, 0.0, 150.9)
OUTPUT = "../../ephemeris/libration_series_data.cpp"
# Bands (rev/day) searched for DE405's free librations, which the tables do
# not carry: the free wobble of the pole (period about 74 years, seen in the
# pole components and in earth_z) and the free libration in longitude
# (about 2.9 years, in earth_y). Their amplitudes and phases are constants
# of the ephemeris's fit to laser ranging, not part of the forced libration.
# Over one century the wobble is not one sinusoid; a second one, searched
# after the first, takes the rest of it.
WOBBLE_BAND = (3.0e-5, 6.0e-5)
WOBBLE_SECOND_BAND = (3.0e-5, 1.0e-4)
FREE_LONGITUDE_BAND = (0.00088, 0.00100)
FREE_MODE_SUMS = {"wobble": ("pole_x", "pole_y", "earth_z"),
                  "wobble_2": ("pole_x", "pole_y", "earth_z"), "longitude": ("earth_y",)}

SUM_TABLES = {s: [t for t in DELAUNAY_TABLES if t[2] == s] for s in fit.SUMS}


def log(*a):
    print(time.strftime("%H:%M:%S"), *a, flush=True)


class Problem:
    def __init__(self, eph, jd):
        self.eph = eph
        self.samples = fit.Samples(jd)
        self.n = jd.size
        self.cands = fit.delaunay_candidates()
        self.fixed_freq = fit.fixed_frequency_contribution(self.samples)
        self.free_freq = {}
        self.free = {s: np.zeros(self.n) for s in fit.SUMS}
        self.nfree = {s: 0 for s in fit.SUMS}
        self.fixed = {}
        for s in fit.SUMS:
            tot = self.fixed_freq[s].copy()
            for table, _, _, trig, _ in SUM_TABLES[s]:
                tot += fit.fixed_delaunay_contribution(self.samples, table, trig)
            self.fixed[s] = tot

    def set_rotation(self, rot):
        self.rot = np.array(rot, dtype=float)
        jd = self.samples.jd
        self.truth = truth.sums(self.eph, jd, self.rot)
        self.partial = {s: np.empty((3, self.n)) for s in fit.SUMS}
        for i in range(3):
            r2 = self.rot.copy()
            r2[i] += 1.0
            t2 = truth.sums(self.eph, jd, r2)
            for s in fit.SUMS:
                self.partial[s][i] = t2[s] - self.truth[s]

    def fit_rotation_to_means(self, rot, iterations=3):
        """The turn of the frame (arcsec about x, y, z) whose sums have, over
        the span, the means of the fixed rows (the constant terms and the
        mean of the fixed periodic rows), free librations set apart; three
        angles for four means, by least squares."""
        self.set_rotation(rot)
        for _ in range(iterations):
            a = np.array([[self.partial[s][i].mean() for i in range(3)] for s in fit.SUMS])
            r = np.array([self.fixed[s].mean() - (self.truth[s] - self.free[s]).mean()
                          for s in fit.SUMS])
            step = np.linalg.lstsq(a, r, rcond=None)[0]
            self.set_rotation(self.rot + step)
        self.mean_mismatch = {s: float((self.truth[s] - self.free[s]).mean() -
                                       self.fixed[s].mean()) for s in fit.SUMS}


def select_delaunay(prob, extra=None):
    """Per sum, OLS selection of the free Delaunay terms. extra: per sum,
    a contribution (arcsec) already accounted for (frequency terms)."""
    chosen = {}
    for s in fit.SUMS:
        tabs = SUM_TABLES[s]
        cols = []  # (table, trig, tuple, stretch index in that table)
        groups = []
        slots = []
        for table, _, _, trig, _ in tabs:
            cands, st = prob.cands[table]
            base = len(slots)
            slots += [k for _, _, k in st]
            for t, i in cands:
                cols.append((table, trig, t))
                groups.append(base + i)
        y = prob.truth[s] - prob.fixed[s] - prob.free[s]
        if extra is not None:
            y = y - extra[s]
        by_trig = {}
        for k, (table, trig, t) in enumerate(cols):
            by_trig.setdefault(trig, []).append((k, t))

        def columns(rows):
            a = np.empty((rows.stop - rows.start, len(cols)))
            for trig, items in by_trig.items():
                idx = [k for k, _ in items]
                a[:, idx] = prob.samples.delaunay(
                    [t for _, t in items], trig, rows).T
            return a

        log("gram", s, len(cols))
        g, b = fit.gram(columns, len(cols), y, prob.n)
        picked = fit.ols_select(g, b, [], groups, slots)
        filled = len(picked)
        log("picked", s, filled, "of", sum(slots))
        chosen[s] = [cols[j] for j in picked]
        if filled < sum(slots):
            raise RuntimeError(f"{s}: only {filled} of {sum(slots)} places filled")
    return chosen


def delaunay_columns(prob, chosen_s, rows=slice(None)):
    by = {}
    for k, (table, trig, t) in enumerate(chosen_s):
        by.setdefault(trig, []).append((k, t))
    n = prob.samples.jd[rows].size
    a = np.empty((n, len(chosen_s)))
    for trig, items in by.items():
        a[:, [k for k, _ in items]] = prob.samples.delaunay([t for _, t in items], trig, rows).T
    return a


# --- frequency terms -------------------------------------------------------

def freq_grid(span_days):
    step = 1.0 / (10 * span_days)
    return np.arange(step, 0.0384, step)


def select_earth_y_frequencies(prob, resid):
    fixed = FIXED_FREQUENCY["frequency_terms_earth_y"]
    terms = sorted(fixed)
    span = prob.samples.days[-1] - prob.samples.days[0]
    freqs = freq_grid(span)
    s, c = fit.periodogram(resid, prob.samples.days, freqs)
    score = s ** 2 + c ** 2
    out = []
    for a, b in zip(terms, terms[1:]):
        k = b - a - 1
        if k:
            lo, hi = fixed[a][2], fixed[b][2]
            taken = [v[2] for v in fixed.values()] + [prob.free_freq["longitude"]]
            pk = fit.local_peaks(score, freqs, lo, hi, k, 1.0 / span, taken)
            if len(pk) < k:  # too few peaks: spread the rest evenly
                extra = list(np.linspace(lo, hi, k - len(pk) + 2)[1:-1])
                pk += extra
            out += pk
    return sorted(out)


def pole_phase(v, mask):
    """Phase (rev) maximising the single-phase energy of the sums in mask,
    from v[sum] = (projection coefficient of cos P, of sin P)."""
    m = np.zeros((2, 2))
    for k in mask:
        m += np.outer(v[k], v[k])
    w, e = np.linalg.eigh(m)
    vec = e[:, -1]
    return (np.arctan2(vec[1], vec[0]) / fit.TWO_PI) % 0.5, w[-1]


def select_pole_frequencies(prob, resid):
    """Frequencies and phases of the free terms of the three-sum table, with
    the columns held at zero. Returns [(freq, phase, mask)] in frequency order."""
    fixed = FIXED_FREQUENCY["frequency_terms_pole_xy_earth_z"]
    terms = sorted(fixed)
    span = prob.samples.days[-1] - prob.samples.days[0]
    freqs = freq_grid(span)
    days = prob.samples.days
    proj = {k: fit.periodogram(resid[k], days, freqs) for k in ("pole_x", "pole_y", "earth_z")}

    def vecs(i):
        sx, cx = proj["pole_x"][0][i], proj["pole_x"][1][i]
        sy, cy = proj["pole_y"][0][i], proj["pole_y"][1][i]
        sz, cz = proj["earth_z"][0][i], proj["earth_z"][1][i]
        return {"pole_x": np.array([sx, cx]), "pole_y": np.array([cy, -sy]),
                "earth_z": np.array([cz, -sz])}

    masks_all = ("pole_x", "pole_y", "earth_z")

    def score_for(mask):
        sc = np.zeros(freqs.size)
        for i in range(freqs.size):
            sc[i] = pole_phase(vecs(i), mask)[1]
        return sc

    full = score_for(masks_all)
    zero_cols = {t: [c for c, rng in ZERO_POLE_XY_EARTH_Z.items() if t in rng]
                 for t in range(1, 40)}
    name = ("pole_x", "pole_y", "earth_z")
    out = []
    picked = []

    def taken_all(chosen):
        return ([v[4] for v in fixed.values()] + [prob.free_freq["wobble"]] +
                [prob.free_freq["wobble_2"]] + picked +
                [f for (_, fs) in chosen.values() for f in fs])

    for a, b in zip(terms, terms[1:]):
        k = b - a - 1
        if not k:
            continue
        lo, hi = fixed[a][4], fixed[b][4]
        slots = list(range(a + 1, b))
        # Group the places by their mask (consecutive term numbers).
        groups = []
        for t in slots:
            m = tuple(x for i, x in enumerate(name) if i not in zero_cols[t])
            if groups and groups[-1][0] == m:
                groups[-1][1].append(t)
            else:
                groups.append((m, [t]))
        # Fill the general places first, then the restricted ones beside them.
        general = [g for g in groups if len(g[0]) == 3]
        chosen = {}
        for m, ts in general:
            chosen[tuple(ts)] = (m, fit.local_peaks(full, freqs, lo, hi, len(ts), 1.0 / span,
                                                    taken_all(chosen)))
        for m, ts in groups:
            if len(m) == 3:
                continue
            # Restricted places lie below or above the general ones.
            gen_f = [f for (mm, fs) in chosen.values() for f in fs]
            if ts[0] == slots[0]:
                l2, h2 = lo, (min(gen_f) if gen_f else hi)
            else:
                l2, h2 = (max(gen_f) if gen_f else lo), hi
            sc = full if len(m) == 3 else score_for(m)
            chosen[tuple(ts)] = (m, fit.local_peaks(sc, freqs, l2, h2, len(ts), 1.0 / span,
                                                    taken_all(chosen)))
        for ts, (m, fs) in chosen.items():
            if len(fs) < len(ts):
                raise RuntimeError(f"pole table: terms {ts} not filled")
            for f in fs:
                i = int(np.argmin(abs(freqs - f)))
                ph, _ = pole_phase(vecs(i), m)
                out.append([f, ph, m])
                picked.append(f)
    out.sort(key=lambda x: x[0])
    return out


def refine_phases(prob, resid, pole_terms, ey_freqs):
    """Phases of the selected frequencies from a direct least-squares fit of
    sin and cos at each (frequencies rounded first)."""
    days = prob.samples.days
    ey = []
    fr = np.array([round(f, 10) for f in ey_freqs])
    a = np.hstack([np.sin(fit.TWO_PI * np.outer(days, fr)), np.cos(fit.TWO_PI * np.outer(days, fr))])
    coef = np.linalg.lstsq(a, resid["earth_y"], rcond=None)[0]
    for i, f in enumerate(fr):
        # A sin(x) + B cos(x) = R sin(x + P)
        p = (np.arctan2(coef[fr.size + i], coef[i]) / fit.TWO_PI) % 0.5
        ey.append((f, round(p, 5) % 0.5))
    pf = np.array([round(t[0], 10) for t in pole_terms])
    a = np.hstack([np.sin(fit.TWO_PI * np.outer(days, pf)), np.cos(fit.TWO_PI * np.outer(days, pf))])
    v = {}
    for k in ("pole_x", "pole_y", "earth_z"):
        cf = np.linalg.lstsq(a, resid[k], rcond=None)[0]
        v[k] = cf
    pole = []
    for i, f in enumerate(pf):
        sx, cx = v["pole_x"][i], v["pole_x"][pf.size + i]
        sy, cy = v["pole_y"][i], v["pole_y"][pf.size + i]
        sz, cz = v["earth_z"][i], v["earth_z"][pf.size + i]
        vec = {"pole_x": np.array([sx, cx]), "pole_y": np.array([cy, -sy]),
               "earth_z": np.array([cz, -sz])}
        ph, _ = pole_phase(vec, pole_terms[i][2])
        pole.append((f, round(ph, 5) % 0.5, pole_terms[i][2]))
    return pole, ey


# --- joint fit ---------------------------------------------------------------

def joint_fit(prob, chosen, pole, ey):
    """All free amplitudes and the frame turn together. Returns amplitudes
    per sum (Delaunay then frequency columns), the rotation step, residuals."""
    days = prob.samples.days
    cols = {}
    for s in fit.SUMS:
        parts = [delaunay_columns(prob, chosen[s])]
        if s == "earth_y":
            parts.append(np.sin(fit.TWO_PI * (np.array([p for _, p in ey])[None, :] +
                                              np.outer(days, [f for f, _ in ey]))))
        else:
            idx = {"pole_x": 0, "pole_y": 1, "earth_z": 2}[s]
            trig = np.sin if s == "pole_x" else np.cos
            use = [s in m for _, _, m in pole]
            ph = np.array([p for _, p, _ in pole])
            fr = np.array([f for f, _, _ in pole])
            a = trig(fit.TWO_PI * (ph[None, :] + np.outer(days, fr)))
            a[:, ~np.array(use, dtype=bool)] = 0
            parts.append(a)
        nfree = 0
        for mode, f in prob.free_freq.items():
            if s in FREE_MODE_SUMS[mode]:
                ph = fit.TWO_PI * f * days
                parts.append(np.column_stack([np.sin(ph), np.cos(ph)]))
                nfree += 2
        cols[s] = np.hstack(parts)
        prob.nfree[s] = nfree
    amps = {}
    for s in fit.SUMS:
        a = cols[s]
        y = prob.truth[s] - prob.fixed[s]
        g = a.T @ a
        # Columns held at zero: keep the system regular.
        dg = np.diag(g).copy()
        g[dg == 0, dg == 0] = 1
        x = np.linalg.solve(g, a.T @ y)
        k = prob.nfree[s]
        # The free modes are fitted beside the tables but not kept in them.
        prob.free[s] = a[:, a.shape[1] - k:] @ x[x.size - k:] if k else np.zeros(prob.n)
        amps[s] = x[:x.size - k]
        cols[s] = a[:, :a.shape[1] - k]
    return cols, amps, np.zeros(3)


def residuals(prob, cols, amps, rot_step=np.zeros(3)):
    out = {}
    for s in fit.SUMS:
        out[s] = (prob.truth[s] - prob.fixed[s] - prob.free[s] - cols[s] @ amps[s]
                  - rot_step @ prob.partial[s])
    return out


def find_free_modes(prob, res):
    span = prob.samples.days[-1] - prob.samples.days[0]
    step = 1.0 / (40 * span)
    days = prob.samples.days
    res = dict(res)
    for mode, band in (("wobble", WOBBLE_BAND), ("wobble_2", WOBBLE_SECOND_BAND),
                       ("longitude", FREE_LONGITUDE_BAND)):
        freqs = np.arange(band[0], band[1], step)
        for f in prob.free_freq.values():
            freqs = freqs[np.abs(freqs - f) >= 0.5 / span]
        score = np.zeros(freqs.size)
        for s in FREE_MODE_SUMS[mode]:
            a, b = fit.periodogram(res[s], days, freqs)
            score += a ** 2 + b ** 2
        i = int(np.argmax(score))
        f = float(freqs[i])
        prob.free_freq[mode] = f
        ph = fit.TWO_PI * f * days
        a = np.column_stack([np.sin(ph), np.cos(ph)])
        for s in FREE_MODE_SUMS[mode]:
            res[s] = res[s] - a @ np.linalg.lstsq(a, res[s], rcond=None)[0]
        log("free mode", mode, f, "period (years)", 1 / f / 365.25)


def main():
    eph = truth.De405()
    jd = np.arange(eph.first_jd + 0.5, eph.last_jd - 0.5, STEP_DAYS)
    log("samples", jd.size, jd[0], jd[-1])
    prob = Problem(eph, jd)
    prob.fit_rotation_to_means(START_ROTATION)
    log("rotation", prob.rot, "mean mismatch", prob.mean_mismatch)

    chosen = select_delaunay(prob)
    # Residual of the Delaunay fit, for the frequency search.
    cols, amps, rs = joint_fit(prob, chosen, [], [])
    res = residuals(prob, cols, amps, rs)
    for s in fit.SUMS:
        log("delaunay only", s, "rms", np.sqrt(np.mean(res[s] ** 2)))
    find_free_modes(prob, res)
    cols, amps, rs = joint_fit(prob, chosen, [], [])
    # The frame's turn again, now with the free modes set apart.
    prob.fit_rotation_to_means(prob.rot)
    log("rotation", prob.rot, "mean mismatch", prob.mean_mismatch)
    cols, amps, rs = joint_fit(prob, chosen, [], [])
    res = residuals(prob, cols, amps, rs)
    for s in fit.SUMS:
        log("delaunay and free modes", s, "rms", np.sqrt(np.mean(res[s] ** 2)))
    ey_f = select_earth_y_frequencies(prob, res["earth_y"])
    pole_t = select_pole_frequencies(prob, res)
    pole, ey = refine_phases(prob, res, pole_t, ey_f)

    best = None
    for it in range(ITERATIONS + 1):
        cols, amps, rs = joint_fit(prob, chosen, pole, ey)
        res = residuals(prob, cols, amps, rs)
        rms = {s: float(np.sqrt(np.mean(res[s] ** 2))) for s in fit.SUMS}
        log("iteration", it, "rotation", prob.rot + rs, {s: round(v, 3) for s, v in rms.items()})
        # Keep the round whose residual is smallest over the four sums.
        score = sum(v ** 2 for v in rms.values())
        if best is None or score < best[0]:
            best = (score, chosen, pole, ey, amps, {s: prob.free[s].copy() for s in fit.SUMS})
        if it == ITERATIONS:
            break
        # Choose the Delaunay terms again, beside the frequency terms ...
        extra = {}
        for s in fit.SUMS:
            nd = len(chosen[s])
            extra[s] = cols[s][:, nd:] @ amps[s][nd:]
        chosen = select_delaunay(prob, extra)
        cols, amps, rs = joint_fit(prob, chosen, pole, ey)
        # ... then the frequency terms beside the new Delaunay terms.
        res = residuals(prob, cols, amps, rs)
        for s in fit.SUMS:
            nd = len(chosen[s])
            res[s] = res[s] + cols[s][:, nd:] @ amps[s][nd:]
        ey_f = select_earth_y_frequencies(prob, res["earth_y"])
        pole_t = select_pole_frequencies(prob, res)
        pole, ey = refine_phases(prob, res, pole_t, ey_f)

    _, chosen, pole, ey, amps, prob.free = best
    log("kept the round with residual", best[0])
    write_free_modes(prob)
    build_and_write(prob, chosen, pole, ey, amps, prob.rot)


def write_free_modes(prob):
    """The free librations fitted beside the tables, for evaluate.py."""
    days = prob.samples.days
    out = {m: {"frequency": f, "sums": {}} for m, f in prob.free_freq.items()}
    for s in fit.SUMS:
        modes = [m for m in prob.free_freq if s in FREE_MODE_SUMS[m]]
        if not modes:
            continue
        a = np.column_stack([fn(fit.TWO_PI * prob.free_freq[m] * days)
                             for m in modes for fn in (np.sin, np.cos)])
        x = np.linalg.lstsq(a, prob.free[s], rcond=None)[0]
        for i, m in enumerate(modes):
            # Rounded to 1e-6 arcsec: the last digits of the least squares
            # differ from run to run (about 1e-11 arcsec), and a rerun is to
            # leave the committed file as it is.
            out[m]["sums"][s] = [round(float(x[2 * i]), 6), round(float(x[2 * i + 1]), 6)]
    with open("free_modes.json", "w") as fh:
        json.dump(out, fh, indent=1)


def build_and_write(prob, chosen, pole, ey, amps, rotation):
    delaunay = {}
    for table, _, s, trig, count in DELAUNAY_TABLES:
        rows = dict(FIXED_DELAUNAY[table])
        free = [(c, t) for c, (tb, tr, t) in zip(amps[s], chosen[s]) if tb == table]
        allrows = sorted([(t, round(c, 3)) for c, t in free] +
                         [(v[1], v[0]) for v in rows.values()])
        assert len(allrows) == count, (table, len(allrows))
        delaunay[table] = [(c, t) for t, c in allrows]
    frequency = {}
    fx = FIXED_FREQUENCY["frequency_terms_pole_xy_earth_z"]
    rows = [tuple(v) for v in fx.values()]
    off = {s: len(chosen[s]) for s in fit.SUMS}
    for i, (f, p, m) in enumerate(pole):
        a = [round(float(amps[s][off[s] + i]), 3) if s in m else 0.0
             for s in ("pole_x", "pole_y", "earth_z")]
        rows.append((a[0], a[1], a[2], p, f))
    rows.sort(key=lambda r: r[4])
    frequency["frequency_terms_pole_xy_earth_z"] = rows
    fy = FIXED_FREQUENCY["frequency_terms_earth_y"]
    rows = [tuple(v) for v in fy.values()]
    for i, (f, p) in enumerate(ey):
        rows.append((round(float(amps["earth_y"][off["earth_y"] + i]), 3), p, f))
    rows.sort(key=lambda r: r[2])
    frequency["frequency_terms_earth_y"] = rows
    j0, j1 = prob.samples.jd[0], prob.samples.jd[-1]
    rot = ", ".join(f"{r:.2f}" for r in rotation)
    write_tables.write(OUTPUT, delaunay, frequency, [
        "Fitted by least squares to JPL DE405 (geocentric Moon and lunar physical",
        "libration, the casacore-data-jpl-de405 copy) with the mean ecliptic of date",
        f"of ERFA eraEcm06, every {STEP_DAYS} day from JD {j0:.1f} to {j1:.1f}, in the",
        f"principal-axis frame turned by ({rot}) arcsec about x, y, z. DE405's",
        "free librations (free wobble, free libration in longitude) are fitted",
        "beside the tables and left out of them (free_modes.json of the tool).",
    ])
    log("written", OUTPUT)


if __name__ == "__main__":
    main()
