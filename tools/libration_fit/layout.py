"""Layout of the ten libration series tables: names, sizes, kinds and the
fixed rows that every generated table must hold at their term numbers."""

# (table name, data name, sum it feeds, trig, term count)
DELAUNAY_TABLES = [
    ("ecliptic_pole_x_sin_terms", "ecliptic_pole_x_sin", "pole_x", "sin", 39),
    ("ecliptic_pole_x_cos_terms", "ecliptic_pole_x_cos", "pole_x", "cos", 13),
    ("ecliptic_pole_y_sin_terms", "ecliptic_pole_y_sin", "pole_y", "sin", 13),
    ("ecliptic_pole_y_cos_terms", "ecliptic_pole_y_cos", "pole_y", "cos", 34),
    ("earth_dir_y_sin_terms", "earth_dir_y_sin", "earth_y", "sin", 235),
    ("earth_dir_y_cos_terms", "earth_dir_y_cos", "earth_y", "cos", 55),
    ("earth_dir_z_sin_terms", "earth_dir_z_sin", "earth_z", "sin", 205),
    ("earth_dir_z_cos_terms", "earth_dir_z_cos", "earth_z", "cos", 26),
]
FREQUENCY_TABLES = [
    ("frequency_terms_pole_xy_earth_z", "pole_xy_earth_z", 39),
    ("frequency_terms_earth_y", "earth_y", 66),
]

# Fixed rows: term number -> (coefficient arcsec, (M', M, F, D)).
FIXED_DELAUNAY = {
    "ecliptic_pole_x_sin_terms": {
        1: (2.91, (0, 0, 1, -2)), 3: (5562.462, (0, 0, 1, 0)),
        22: (124.492, (1, 0, -1, 0)), 26: (-2.677, (1, 0, 1, -2)),
        39: (0.073, (2, 0, 1, 0))},
    "ecliptic_pole_x_cos_terms": {
        1: (-80.724, (0, 0, 0, 0)), 3: (5.746, (0, 0, 1, 0)),
        9: (-0.824, (1, 0, 0, 0)), 13: (0.014, (2, 0, -1, 0))},
    "ecliptic_pole_y_sin_terms": {
        1: (-0.001, (0, 0, 1, -2)), 2: (-5.769, (0, 0, 1, 0)),
        9: (0.836, (1, 0, 0, 0)), 13: (-0.014, (2, 0, -1, 0))},
    "ecliptic_pole_y_cos_terms": {
        1: (0.392, (0, 0, 0, 0)), 2: (-3.198, (0, 0, 1, -2)),
        4: (5540.334, (0, 0, 1, 0)), 20: (-75.458, (1, 0, -1, 0)),
        34: (0.192, (2, 0, 1, -2))},
    "earth_dir_y_sin_terms": {
        1: (-124.202, (0, 0, 0, 1)), 2: (2347.535, (0, 0, 0, 2)),
        11: (-699.3, (0, 0, 2, 0)), 25: (-752.86, (0, 1, 0, 0)),
        89: (-4560.228, (1, 0, 0, -2)), 91: (22544.791, (1, 0, 0, 0)),
        160: (762.516, (2, 0, 0, 0)), 235: (0.014, (6, 0, 0, 0))},
    "earth_dir_y_cos_terms": {
        1: (-212.762, (0, 0, 0, 0)), 19: (6.503, (1, 0, -1, 0)),
        55: (-0.003, (4, 0, 0, 0))},
    "earth_dir_z_sin_terms": {
        1: (0.004, (0, 0, 0, 2)), 5: (646.992, (0, 0, 1, -2)),
        7: (-23954.429, (0, 0, 1, 0)), 82: (-1426.756, (1, 0, -1, 0)),
        96: (-1311.863, (1, 0, 1, 0)), 205: (-0.023, (5, 0, 1, 0))},
    "earth_dir_z_cos_terms": {
        1: (80.183, (0, 0, 0, 0)), 15: (0.703, (1, 0, 0, 0)),
        26: (0.019, (3, 0, 0, 0))},
}

# Fixed rows: term number -> (amplitudes..., phase rev, frequency rev/day).
FIXED_FREQUENCY = {
    "frequency_terms_pole_xy_earth_z": {
        1: (0.019, -0.048, -0.019, 0.45432, 0.0000285785),
        2: (-0.008, 0.015, 0.004, 0.38932, 0.0000285785),
        9: (0.0, 0.0, -0.021, 0.26768, 0.0344033074),
        18: (-0.166, -0.166, 0.0, 0.0551, 0.0366009953),
        19: (-7.346, -7.34, 5.965, 0.01801, 0.036601032),
        20: (-8.126, -8.126, 0.074, 0.2512, 0.0366011015),
        39: (0.001, 0.001, -0.028, 0.21613, 0.0383135546)},
    "frequency_terms_earth_y": {
        1: (0.019, 0.46267, 0.000010105),
        6: (1.035, 0.28005, 0.0001470942),
        35: (1.184, 0.1752, 0.0017125594),
        65: (-1.138, 0.35823, 0.036448727),
        66: (-0.662, 0.15162, 0.0365724168)},
}

# Columns held at 0 in frequency_terms_pole_xy_earth_z: column -> term numbers.
ZERO_POLE_XY_EARTH_Z = {0: range(8, 12), 1: range(9, 12), 2: range(18, 19)}

MULT_RANGES = ((0, 6), (-3, 4), (-3, 4), (-6, 6))  # M', M, F, D
