"""Real features of the libration zone and the polar caps, on the lattice of
whole and half degrees: crater rims and centres of the IAU nomenclature and
the edges of dark and bright areas of the albedo map, and the strokes cut
from them (pieces).

A piece is a candidate record: its pairs in order, the feature it comes from
and the stretch of that feature's outline it covers, so that two pieces
overlapping on one outline are never both chosen."""
import math

import numpy as np

import libration_geometry as geo
import lunar_sources

MOON_RADIUS_KM = 1737.4
# A crater's rim is sampled every RIM_STEP degrees of arc before it is put on the lattice.
RIM_STEP = 0.1
# Craters up to this diameter (km) are one point of the zone: their centre.
DOT_DIAMETER_KM = 30.0
# Dark and bright areas of the albedo map (0 to 255): below DARK and above BRIGHT.
DARK, BRIGHT = 84.0, 140.0
# The longest stroke cut from a feature (what rounds to 7.0 degrees) and the longest
# meridian stroke, degrees.
MAX_STROKE, MAX_MERIDIAN = 7.04, 4.5


def snap(v, whole_reach):
    """v (degrees) on the lattice: the nearest whole degree when it lies within
    whole_reach of it (0.25 to 0.5), else the nearest half."""
    r = round(v)
    if abs(v - r) <= whole_reach:
        return float(r)
    return math.floor(v) + 0.5


def lattice(p, whole_reach):
    lon = snap(p[0], whole_reach)
    if lon <= -180.0:
        lon += 360.0
    return (lon, snap(p[1], whole_reach))


def radius_deg(diam_km):
    return diam_km / 2.0 / MOON_RADIUS_KM * 180.0 / math.pi


class Feature:
    """A named feature or an albedo edge: name for the report, centre pair,
    rim radius in degrees (0 for an edge)."""

    def __init__(self, fid, name, code, centre, diam_km):
        self.fid = fid
        self.name = name
        self.code = code
        self.centre = centre
        self.diam = diam_km
        self.radius = radius_deg(diam_km)

    def label(self, scale=1.0):
        s = f"{self.name} ({self.code}, {self.diam:.0f} km)"
        if abs(scale - 1.0) > 1e-9:
            s += f", drawn at {scale:g} of its size"
        return s


def nomenclature_features():
    out = []
    for f in lunar_sources.load_nomenclature():
        if f["code"] not in ("AA", "SF", "ME", "LC", "MO"):
            continue
        out.append(Feature(f["id"], f["name"], f["code"], (f["lon"], f["lat"]), f["diam"]))
    out.sort(key=lambda f: f.fid)
    return out


def rim_points(feature, scale=1.0, step=RIM_STEP, start=0.0):
    """The rim drawn at scale of its size, sampled by bearing, counter-clockwise
    on the south-up screen (bearing rising from north toward increasing map
    longitude)."""
    r = feature.radius * scale
    n = max(12, int(math.ceil(2 * math.pi * r / step)))
    return [geo.destination(feature.centre, (start + 360.0 * i / n) % 360.0, r) for i in range(n)]


def rim_chain(feature, whole_reach, scale=1.0):
    """The rim on the lattice: distinct lattice points in order, cyclic (a
    point the sampled rim comes back to closes off the small loop between);
    None when fewer than four remain."""
    chain = []
    where = {}
    pts = rim_points(feature, scale)
    for i, p in enumerate(pts):
        q = lattice(p, whole_reach)
        if chain and q == chain[0] and i > len(pts) // 2:
            break
        if q in where:
            for r in chain[where[q] + 1:]:
                del where[r]
            del chain[where[q] + 1:]
            continue
        where[q] = len(chain)
        chain.append(q)
    if len(chain) < 4:
        return None
    return chain


class Piece:
    """A candidate record: pairs, kind ('dot', 'meridian', 'oblique', 'arc',
    'loop'), source text, and the covered stretch (chain id, chain indices)."""

    def __init__(self, pairs, kind, source, chain_id=None, covers=()):
        self.pairs = list(pairs)
        self.kind = kind
        self.source = source
        self.chain_id = chain_id
        self.covers = tuple(covers)

    @property
    def count(self):
        return len(self.pairs)

    def mean_lat(self):
        return sum(p[1] for p in self.pairs) / len(self.pairs)


def steps_ok(pairs, lo=0.5, hi=MAX_STROKE):
    return all(lo - 1e-9 <= geo.angle(a, b) <= hi + 1e-9 for a, b in zip(pairs, pairs[1:]))


def pieces_of_chain(chain, source, chain_id, counts=(2, 3, 4, 5)):
    """Strokes cut from a cyclic chain of lattice points: meridian strokes (the
    ends of each run of one longitude), oblique strokes and arcs of 3 to 5
    pairs spaced along it."""
    n = len(chain)
    out = []
    # runs of one longitude
    i0 = next((i for i in range(n) if chain[i][0] != chain[i - 1][0]), None)
    if i0 is not None:
        i = i0
        done = 0
        while done < n:
            j = i
            while chain[(j + 1) % n][0] == chain[i % n][0] and j - i < n - 1:
                j += 1
            a, b = chain[i % n], chain[j % n]
            if j > i and 0.5 <= abs(a[1] - b[1]) <= MAX_MERIDIAN:
                out.append(Piece([a, b], "meridian", source, chain_id,
                                 [k % n for k in range(i, j + 1)]))
            done += j - i + 1
            i = j + 1
    # oblique strokes and arcs, a few spacings each
    for k in counts:
        spacings = (1, 2, 3, 4, 6, 8) + ((n // 6, n // 4, n // 3, n // 2) if k == 2 else ())
        for spacing in sorted(set(t for t in spacings if t >= 1)):
            span = spacing * (k - 1)
            if span >= n:
                continue
            for i in range(0, n, max(1, span)):
                idx = [(i + spacing * t) % n for t in range(k)]
                pairs = [chain[t] for t in idx]
                if len(set(pairs)) != k or not steps_ok(pairs):
                    continue
                if k == 2:
                    a, b = pairs
                    if a[0] == b[0] or a[1] == b[1]:
                        continue
                    if geo.angle(a, b) > MAX_STROKE:
                        continue
                covers = [(i + t) % n for t in range(span + 1)]
                out.append(Piece(pairs, "oblique" if k == 2 else "arc", source, chain_id, covers))
    return out


def albedo_lattice(img):
    """Albedo (0 to 255) at every lattice point: lon -180..180, lat -89..89
    in half degrees; bilinear in the equirectangular map."""
    h, w = img.shape
    lons = np.arange(-180.0, 180.01, 0.5)
    lats = np.arange(-89.0, 89.01, 0.5)
    lon_grid, lat_grid = np.meshgrid(lons, lats)
    col = (-lon_grid + 180.0) / 360.0 * w - 0.5
    row = (90.0 - lat_grid) / 180.0 * h - 0.5
    c0 = np.floor(col).astype(int)
    r0 = np.floor(row).astype(int)
    fc, fr = col - c0, row - r0
    c1 = (c0 + 1) % w
    c0 %= w
    r1 = np.clip(r0 + 1, 0, h - 1)
    r0 = np.clip(r0, 0, h - 1)
    v = (img[r0, c0] * (1 - fc) * (1 - fr) + img[r0, c1] * fc * (1 - fr)
         + img[r1, c0] * (1 - fc) * fr + img[r1, c1] * fc * fr)
    return lons, lats, v


def albedo_edge_strokes(img, keep):
    """Meridian strokes along the north-south edges of dark and bright areas:
    where a lattice point and its neighbour half a degree east or west fall in
    different classes (dark, middle, bright), a run of such points along one
    meridian. keep(p) says whether a lattice point is wanted. Returns
    (pairs, side, class) a stroke."""
    lons, lats, v = albedo_lattice(img)
    cls = np.where(v < DARK, 0, np.where(v > BRIGHT, 2, 1))
    out = []
    for j in range(len(lons) - 1):
        edge = cls[:, j] != cls[:, j + 1]
        i = 0
        while i < len(lats):
            if not edge[i]:
                i += 1
                continue
            k = i
            while k + 1 < len(lats) and edge[k + 1] and cls[k + 1, j] == cls[i, j]:
                k += 1
            # the run i..k, cut into strokes of at most MAX_MERIDIAN degrees
            a = i
            while k - a >= 1:
                b = min(k, a + int(MAX_MERIDIAN * 2))
                pairs = [(float(lons[j]), float(lats[a])), (float(lons[j]), float(lats[b]))]
                if pairs[0][0] <= -180.0:
                    pairs = [(180.0, p[1]) for p in pairs]
                if all(keep(p) for p in pairs):
                    dark_side = "dark" if min(cls[i, j], cls[i, j + 1]) == 0 else "bright"
                    out.append((pairs, dark_side, (j, a, b)))
                a = b + 1
            i = k + 1
    return out


def dark_border(lattice_albedo, near, window=8.0, level=DARK):
    """The border of the dark area of the albedo map nearest the pair near:
    its cells (lattice points darker than level with a lighter neighbour)
    in order around it (Moore-neighbour tracing), as pairs; [] when none."""
    lons, lats, v = lattice_albedo
    ci = int(np.argmin(np.abs(lons - near[0])))
    ri = int(np.argmin(np.abs(lats - near[1])))
    w = int(window * 2)
    r0, r1 = max(0, ri - w), min(len(lats), ri + w + 1)
    c0, c1 = max(0, ci - w), min(len(lons), ci + w + 1)
    dark = v[r0:r1, c0:c1] < level
    from scipy import ndimage
    lab, n = ndimage.label(dark)
    if n == 0:
        return []
    rr, cc = np.nonzero(lab)
    k = int(np.argmin((rr - (ri - r0)) ** 2 + (cc - (ci - c0)) ** 2))
    comp = lab == lab[rr[k], cc[k]]
    h, wd = comp.shape

    def inside(r, c):
        return 0 <= r < h and 0 <= c < wd and comp[r, c]

    # the first cell of the component in raster order, entered from the west
    rs, cs = np.nonzero(comp)
    start = (int(rs[0]), int(cs[0]))
    nbrs = [(0, -1), (-1, -1), (-1, 0), (-1, 1), (0, 1), (1, 1), (1, 0), (1, -1)]
    out = [start]
    cur, back = start, 0
    for _ in range(4 * comp.size):
        for t in range(8):
            d = (back + 1 + t) % 8
            nr, nc = cur[0] + nbrs[d][0], cur[1] + nbrs[d][1]
            if inside(nr, nc):
                back = (d + 4) % 8
                cur = (nr, nc)
                break
        else:
            break
        if cur == start:
            break
        out.append(cur)
    pairs = [(float(lons[c0 + c]), float(lats[r0 + r])) for r, c in out]
    seen, chain = set(), []
    for p in pairs:
        if p not in seen:
            seen.add(p)
            chain.append(p)
    return chain
