"""Truth of the four libration sums from JPL DE405 (the casacore copy of it):
the geocentric Moon and the Euler angles of the Moon's principal-axis frame,
with the north pole of the mean ecliptic of date from ERFA (eraEcm06)."""

import numpy as np
import erfa
from numpy.polynomial import chebyshev
from casacore.tables import table

DE405_PATH = "/usr/share/casacore/data/ephemerides/DE405"
ARCSEC_PER_RADIAN = 648000 / np.pi

# Offsets (0-based) of the Moon and libration blocks in a 32-day record of
# the casacore table, which drops the two time words of the JPL record.
_MOON = (438, 13, 8)        # start, coefficients, subintervals
_LIBRATION = (896, 10, 4)
_RECORD_DAYS = 32.0


class De405:
    def __init__(self, path=DE405_PATH):
        t = table(path, ack=False)
        self.coef = t.getcol("x")
        self.start_mjd = t.getcol("MJD")  # start of each record (TDB)
        t.close()
        self.first_jd = self.start_mjd[0] + 2400000.5
        self.last_jd = self.start_mjd[-1] + _RECORD_DAYS + 2400000.5

    def _block(self, jd, block):
        start, ncf, nsub = block
        mjd = np.asarray(jd, dtype=float) - 2400000.5
        row = np.searchsorted(self.start_mjd, mjd, side="right") - 1
        s = (mjd - self.start_mjd[row]) / _RECORD_DAYS
        sub = np.minimum((s * nsub).astype(int), nsub - 1)
        tau = 2 * (s * nsub - sub) - 1
        # Chebyshev polynomials T_k(tau) for every sample.
        tk = np.empty((ncf, tau.size))
        tk[0] = 1
        tk[1] = tau
        for k in range(2, ncf):
            tk[k] = 2 * tau * tk[k - 1] - tk[k - 2]
        out = np.empty((3, tau.size))
        for c in range(3):
            idx = start + (sub * 3 + c)[:, None] * ncf + np.arange(ncf)[None, :]
            out[c] = np.einsum("ij,ji->i", self.coef[row[:, None], idx], tk)
        return out

    def moon_geocentric_km(self, jd):
        return self._block(jd, _MOON)

    def libration_angles(self, jd):
        """phi, theta, psi (radians) of the principal-axis frame from ICRF."""
        return self._block(jd, _LIBRATION)


def _r3(a):
    c, s = np.cos(a), np.sin(a)
    z, o = np.zeros_like(a), np.ones_like(a)
    return np.array([[c, s, z], [-s, c, z], [z, z, o]]).transpose(2, 0, 1)


def _r1(a):
    c, s = np.cos(a), np.sin(a)
    z, o = np.zeros_like(a), np.ones_like(a)
    return np.array([[o, z, z], [z, c, s], [z, -s, c]]).transpose(2, 0, 1)


def ecliptic_pole_of_date(jd):
    """Unit vectors (3, n) in the ICRS toward the mean ecliptic pole of date."""
    jd = np.atleast_1d(jd)
    rm = erfa.ecm06(jd, np.zeros_like(jd))
    return rm[:, 2, :].T


def frame_rotation(angles_arcsec):
    """Matrix turning the principal-axis frame by small angles about x, y, z
    (arcsec), applied as Rz Ry Rx of the frame."""
    ax, ay, az = (np.radians(a / 3600.0) for a in angles_arcsec)
    rx = np.array([[1, 0, 0], [0, np.cos(ax), np.sin(ax)], [0, -np.sin(ax), np.cos(ax)]])
    ry = np.array([[np.cos(ay), 0, -np.sin(ay)], [0, 1, 0], [np.sin(ay), 0, np.cos(ay)]])
    rz = np.array([[np.cos(az), np.sin(az), 0], [-np.sin(az), np.cos(az), 0], [0, 0, 1]])
    return rz @ ry @ rx


def principal_axis_vectors(ephem, jd):
    """Earth direction and ecliptic pole, unit vectors (3, n), in the DE405
    principal-axis frame at TT (~TDB) Julian days jd."""
    jd = np.atleast_1d(np.asarray(jd, dtype=float))
    r = ephem.moon_geocentric_km(jd)
    earth = -r / np.linalg.norm(r, axis=0)
    phi, theta, psi = ephem.libration_angles(jd)
    m = _r3(psi) @ _r1(theta) @ _r3(phi)  # ICRF -> principal axes
    pole = ecliptic_pole_of_date(jd)
    e = np.einsum("nij,jn->in", m, earth)
    p = np.einsum("nij,jn->in", m, pole)
    return e, p


def body_vectors(moon_km, body_matrices, jd):
    """Earth direction and ecliptic pole (3, n) in a body frame given by its
    ICRF -> body matrices (n, 3, 3), from the geocentric Moon (3, n)."""
    earth = -moon_km / np.linalg.norm(moon_km, axis=0)
    pole = ecliptic_pole_of_date(jd)
    return (np.einsum("nij,jn->in", body_matrices, earth),
            np.einsum("nij,jn->in", body_matrices, pole))


def sums(ephem, jd, rotation_arcsec=(0.0, 0.0, 0.0), vectors=None):
    """The four sums (arcsec): pole_x, pole_y, earth_y, earth_z. vectors: the
    (earth, pole) pair of another body frame instead of DE405's."""
    e, p = vectors if vectors is not None else principal_axis_vectors(ephem, jd)
    rot = frame_rotation(rotation_arcsec)
    e = rot @ e
    p = rot @ p
    return {"pole_x": p[0] * ARCSEC_PER_RADIAN, "pole_y": p[1] * ARCSEC_PER_RADIAN,
            "earth_y": e[1] * ARCSEC_PER_RADIAN, "earth_z": e[2] * ARCSEC_PER_RADIAN}
