#!/usr/bin/python3
"""Checks the generated tables against the truth: the four sums over the
fitted span, and the geocentric libration and axis angle computed by an
exact mirror of libration_and_axis from the tables' sums and from the
truth's sums, with the same Moon, obliquity and nutation."""

import json
import re

import erfa
import numpy as np

import iau
import mirror
import swiss
import truth

DATA = "../../ephemeris/libration_series_data.cpp"
SUMS = ("pole_x", "pole_y", "earth_y", "earth_z")


def read_tables(path=DATA):
    text = open(path).read()
    rot = re.search(r"turned by \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", text)
    tables = {}
    for name, body in re.findall(r"constexpr \w+ k_(\w+)\[\] = \{(.*?)\n\};", text, re.S):
        rows = [tuple(float(v) for v in r.split(","))
                for r in re.findall(r"\{([^{}]*)\}", body)]
        tables[name] = np.array(rows)
    return tables, tuple(float(v) for v in rot.groups())


def free_modes(jd):
    """DE405's free librations as fitted beside the tables (arcsec)."""
    modes = json.load(open("free_modes.json"))
    days = np.atleast_1d(jd) - mirror.FREQUENCY_EPOCH
    out = {k: np.zeros(days.size) for k in SUMS}
    for m in modes.values():
        ph = 2 * np.pi * m["frequency"] * days
        for k, (a, b) in m["sums"].items():
            out[k] += a * np.sin(ph) + b * np.cos(ph)
    return out


def de405_sums(eph, jd, rot, forced):
    s = truth.sums(eph, jd, rot)
    if forced:
        fm = free_modes(jd)
        s = {k: s[k] - fm[k] for k in SUMS}
    return s


def table_sums(tables, jd):
    jd = np.atleast_1d(np.asarray(jd, dtype=float))
    d, f, m, mp = mirror.arguments(jd)
    args = np.vstack([mp, m, f, d])
    out = {}
    for s, stem in (("pole_x", "ecliptic_pole_x"), ("pole_y", "ecliptic_pole_y"),
                    ("earth_y", "earth_dir_y"), ("earth_z", "earth_dir_z")):
        tot = np.zeros(jd.size)
        for trig, fn in (("sin", np.sin), ("cos", np.cos)):
            t = tables[f"{stem}_{trig}"]
            theta = (t[:, 1:5] @ args) * mirror.PI15 / 180
            tot += t[:, 0] @ fn(theta)
        out[s] = tot
    days = jd - mirror.FREQUENCY_EPOCH
    t = tables["pole_xy_earth_z"]
    phi = 360 * (t[:, 3][:, None] + t[:, 4][:, None] * days[None, :]) * mirror.PI15 / 180
    out["pole_x"] += t[:, 0] @ np.sin(phi)
    out["pole_y"] += t[:, 1] @ np.cos(phi)
    out["earth_z"] += t[:, 2] @ np.cos(phi)
    t = tables["earth_y"]
    phi = 360 * (t[:, 1][:, None] + t[:, 2][:, None] * days[None, :]) * mirror.PI15 / 180
    out["earth_y"] += t[:, 0] @ np.sin(phi)
    return out


def moon_inputs(moon_km, jd):
    """mean_obliquity, moon_longitude, moon_latitude (mean ecliptic and
    equinox of date, no nutation), nutation_longitude, degrees."""
    z = np.zeros_like(jd)
    rm = erfa.ecm06(jd, z)
    v = np.einsum("nij,jn->in", rm, moon_km)
    lon = np.degrees(np.arctan2(v[1], v[0])) % 360
    lat = np.degrees(np.arctan2(v[2], np.hypot(v[0], v[1])))
    eps = np.degrees(erfa.obl06(jd, z))
    dpsi = np.degrees(erfa.nut06a(jd, z)[0])
    return eps, lon, lat, dpsi


def results(sums, inputs):
    n = sums["pole_x"].size
    out = np.empty((3, n))
    for i in range(n):
        s = {k: sums[k][i] for k in SUMS}
        out[:, i] = mirror.results_from_sums(s, *(x[i] for x in inputs))
    return out


def compare(name, tables, truth_sums, moon_km, jd, lines):
    got = table_sums(tables, jd)
    inp = moon_inputs(moon_km, jd)
    a = results(got, inp)
    b = results(truth_sums, inp)
    diff = a - b
    diff[2] = (diff[2] + 180) % 360 - 180
    lines.append(f"| {name} | " + " | ".join(
        f"{np.max(np.abs(diff[k])):.4f}" for k in range(3)) + " |")
    return diff


def sum_stats(tables, truth_sums, jd, lines, label):
    got = table_sums(tables, jd)
    for s in SUMS:
        r = got[s] - truth_sums[s]
        lines.append(f"| {label} | {s} | {np.sqrt(np.mean(r ** 2)):.3f} | "
                     f"{np.max(np.abs(r)):.3f} | {np.mean(r):+.3f} |")


def main():
    tables, rot = read_tables()
    eph = truth.De405()
    lines = []
    # The four sums over the fitted span, against the truth they were fitted to.
    jd = np.arange(eph.first_jd + 0.5, eph.last_jd - 0.5, 0.5)
    lines.append("| truth | sum | RMS (arcsec) | max (arcsec) | mean (arcsec) |")
    lines.append("|---|---|---|---|---|")
    sum_stats(tables, de405_sums(eph, jd, rot, True), jd, lines,
              "DE405 less free librations (fitted), 1960-2059")
    sum_stats(tables, de405_sums(eph, jd, rot, False), jd, lines, "DE405 in full, 1960-2059")
    lines.append("")

    lines.append("Free librations set apart (period; amplitude per sum, arcsec):")
    for name, m in json.load(open("free_modes.json")).items():
        amps = ", ".join(f"{k} {np.hypot(*v):.3f}" for k, v in m["sums"].items())
        lines.append(f"- {name}: {1 / m['frequency'] / 365.25:.2f} years; {amps}")
    lines.append("")

    # Worked example, 1992 April 12 0 h TT.
    ex = (23.440285, 133.161388, -3.229313, 0.0046206)
    s = {k: v[0] for k, v in table_sums(tables, [2448724.5]).items()}
    r1 = mirror.results_from_sums(s, *ex)
    r0 = mirror.results_from_sums(s, ex[0], ex[1], ex[2], 0.0)
    st = {k: v[0] for k, v in de405_sums(eph, [2448724.5], rot, False).items()}
    rt = mirror.results_from_sums(st, *ex)
    sf = {k: v[0] for k, v in de405_sums(eph, [2448724.5], rot, True).items()}
    rf = mirror.results_from_sums(sf, *ex)
    lines.append("Worked example 1992-04-12 0h TT (lib_lon, lib_lat, axis_pa, degrees):")
    lines.append(f"- tables: {r1[0]:.5f}, {r1[1]:.5f}, {r1[2]:.5f}; "
                 f"axis_pa without nutation {r0[2]:.5f} (difference {r0[2] - r1[2]:.5f})")
    lines.append(f"- DE405 in the tables' frame: {rt[0]:.5f}, {rt[1]:.5f}, {rt[2]:.5f}; "
                 f"less its free librations: {rf[0]:.5f}, {rf[1]:.5f}, {rf[2]:.5f}")
    lines.append("")

    lines.append("| comparison | max lib_lon (deg) | max lib_lat (deg) | max axis_pa (deg) |")
    lines.append("|---|---|---|---|")
    # 50 instants 1960-2059 against DE405 in the tables' frame.
    jd50 = np.linspace(eph.first_jd + 30.3, eph.last_jd - 30.7, 50)
    jd_dense = np.arange(eph.first_jd + 1.1, eph.last_jd - 1, 2.3)
    for forced, label in ((True, "DE405 less free librations"), (False, "DE405 in full")):
        compare(f"{label}, 50 instants 1960-2059", tables, de405_sums(eph, jd50, rot, forced),
                eph.moon_geocentric_km(jd50), jd50, lines)
        compare(f"{label}, every 2.3 d 1960-2059", tables,
                de405_sums(eph, jd_dense, rot, forced), eph.moon_geocentric_km(jd_dense),
                jd_dense, lines)

    # The IAU model in the tables' frame: the mean-Earth frame turned so that
    # its sums over 1960-2059 have the tables' means there.
    def iau_sums(jdx, turn):
        moon = swiss.moon_geocentric_km(jdx)
        vec = truth.body_vectors(moon, iau.matrices(jdx), jdx)
        return truth.sums(None, jdx, turn, vectors=vec), moon

    jdm = np.arange(eph.first_jd + 0.5, eph.last_jd - 0.5, 1.7)
    want = table_sums(tables, jdm)
    turn = np.zeros(3)
    for _ in range(3):
        base, _ = iau_sums(jdm, turn)
        a = np.empty((4, 3))
        for i in range(3):
            t2 = turn.copy()
            t2[i] += 1
            s2, _ = iau_sums(jdm, t2)
            a[:, i] = [np.mean(s2[k] - base[k]) for k in SUMS]
        r = [np.mean(want[k] - base[k]) for k in SUMS]
        turn = turn + np.linalg.lstsq(a, r, rcond=None)[0]
    jd_iau = np.linspace(2415020.5, 2488069.5, 200)
    ts, moon = iau_sums(jd_iau, turn)
    compare("IAU model, 200 instants 1900-2100", tables, ts, moon, jd_iau, lines)
    outside = (jd_iau < eph.first_jd) | (jd_iau > eph.last_jd)
    ts, moon = iau_sums(jd_iau[outside], turn)
    compare("IAU model, those of the 200 outside 1960-2059", tables, ts, moon,
            jd_iau[outside], lines)
    ts, moon = iau_sums(jd50, turn)
    compare("IAU model, 50 instants 1960-2059", tables, ts, moon, jd50, lines)
    lines.append("")
    lines.append("IAU mean-Earth frame turned by (" + ", ".join(f"{v:.2f}" for v in turn) +
                 ") arcsec about x, y, z for the IAU rows.")
    jdi = np.arange(2415020.5, 2488069.5, 1.3)
    ti, _ = iau_sums(jdi, turn)
    lines.append("")
    lines.append("| truth | sum | RMS (arcsec) | max (arcsec) | mean (arcsec) |")
    lines.append("|---|---|---|---|---|")
    sum_stats(tables, ti, jdi, lines, "IAU model 1900-2100")
    with open("REPORT.md", "w") as f:
        f.write(REPORT_HEAD + "\n".join(lines) + "\n" + REPORT_TAIL)
    print("\n".join(lines))


REPORT_HEAD = """# Fit of the libration series tables: report

Written by `evaluate.py` from the committed `ephemeris/libration_series_data.cpp`.
Sums in arcseconds; table sums minus truth. "DE405 less free librations" is
the truth the tables were fitted to: DE405 (geocentric Moon, physical
libration of the principal-axis frame) with the mean ecliptic of date of
eraEcm06, in the principal-axis frame turned as the data file's header says,
less DE405's free wobble and free libration in longitude as fitted beside the
tables (`free_modes.json`). "DE405 in full" keeps the free librations.

"""

REPORT_TAIL = """
The libration and axis angle are computed by `mirror.py`, an exact copy of
the last steps of `libration_and_axis`, from the tables' sums and from the
truth's sums with the same Moon (DE405 or the Swiss Ephemeris, mean ecliptic
and equinox of date), mean obliquity (eraObl06) and nutation in longitude
(eraNut06a); the C++ routine gives the mirror's worked example to 1e-6
degree. The IAU rows use the IAU WGCCRE 2009 rotation model with the Swiss
Ephemeris Moon; that model itself is good to about 5 arcseconds against
DE405, which dominates those rows.
"""


if __name__ == "__main__":
    main()
