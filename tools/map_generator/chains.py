"""Grid chains: the boundary of a set of grid points traced as an 8-connected
chain, and the choice of a record's pairs along such a chain: every step
along a grid row, column or diagonal, exactly the record's pair count, with
given points at given pair indices (an exact-count search over the chain)."""
import math

import numpy as np

R = 125
N8 = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]


def in_disc(x, y):
    return x * x + y * y < R * R


def trace_boundary(points):
    """Outer boundary of the 8-connected set holding min(points), as a cyclic
    list of grid points, each an 8-neighbour of the next (Moore tracing)."""
    pts = set(points)
    if not pts:
        return []
    start = min(pts, key=lambda p: (p[0], p[1]))
    if len(pts) == 1:
        return [start]
    # entered from the west (start is the leftmost, lowest-y point of its column)
    chain = [start]
    cur = start
    back = 4  # direction index pointing from cur to the pixel we came from (west)
    first_move = None
    for _ in range(8 * len(pts) + 16):
        found = None
        for k in range(1, 9):
            d = (back + k) % 8
            nx, ny = cur[0] + N8[d][0], cur[1] + N8[d][1]
            if (nx, ny) in pts:
                found = d
                break
        if found is None:
            return [start]
        nxt = (cur[0] + N8[found][0], cur[1] + N8[found][1])
        move = (cur, nxt)
        if first_move is None:
            first_move = move
        elif move == first_move:
            break
        cur = nxt
        chain.append(cur)
        back = (found + 4) % 8
        # step back one so the search starts from the neighbour before the one we came from
        back = (back + 0) % 8
    if chain[-1] == chain[0]:
        chain.pop()
    return chain


def octilinear(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    return (dx or dy) and (dx == 0 or dy == 0 or abs(dx) == abs(dy))


def lattice_between(a, b):
    """Grid points strictly between a and b on an octilinear segment."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = max(abs(dx), abs(dy))
    sx, sy = (dx > 0) - (dx < 0), (dy > 0) - (dy < 0)
    return [(a[0] + sx * i, a[1] + sy * i) for i in range(1, n)]


def seg_dev(a, b, p):
    ax, ay = a
    bx, by = b
    vx, vy = bx - ax, by - ay
    ll = vx * vx + vy * vy
    t = ((p[0] - ax) * vx + (p[1] - ay) * vy) / ll
    t = min(1.0, max(0.0, t))
    return math.hypot(ax + t * vx - p[0], ay + t * vy - p[1])


class Fit:
    """Pairs chosen along a chain: vertices[k] for pair k + 1."""

    def __init__(self, vertices, start, end):
        self.vertices = vertices
        self.start = start
        self.end = end


def fit_chain(chain, count, closed, allowed, tol=0.0, max_step=12, blocked=frozenset(),
              starts=None, open_span=(0.55, 0.95), min_open_gap=1.0, must=frozenset()):
    """Chooses `count` pairs along the cyclic chain.

    closed: the last pair is the first again, after one full turn.
    open: the pairs run along part of the turn, the last differing from the first.
    allowed(point, k) -> bool says whether the point may be pair k (1-based).
    A step may cut across chain points that lie within tol of it; its grid
    points (between its ends) may not be in `blocked`. Returns a Fit or None."""
    L = len(chain)
    if L < 2:
        return None
    ext = chain + chain + chain[:1]
    full = (1 << (count + 1)) - 2  # bits 1..count

    allow_cache = {}

    def amask(p):
        if p not in allow_cache:
            m = 0
            for k in range(1, count + 1):
                if allowed(p, k):
                    m |= 1 << k
            allow_cache[p] = m
        return allow_cache[p]

    seg_cache = {}

    def seg_ok(i, d):
        key = (i % L, d)
        if key in seg_cache:
            return seg_cache[key]
        a, b = ext[i], ext[i + d]
        ok = bool(octilinear(a, b)) and max(abs(a[0] - b[0]), abs(a[1] - b[1])) <= max_step
        if ok:
            for m in range(1, d):
                if seg_dev(a, b, ext[i + m]) > tol + 1e-9:
                    ok = False
                    break
        if ok and must:
            ok = not any(ext[i + m] in must for m in range(1, d))
        if ok and blocked:
            ok = not any(q in blocked for q in lattice_between(a, b))
        seg_cache[key] = ok
        return ok

    wmax = min(L, 3 * max_step + 2)
    if starts is None:
        starts = range(L)
    for s in starts:
        if not (amask(chain[s]) & 2):
            continue
        span = L if closed else int(L * open_span[1])
        span = min(span, L if closed else L - 1)
        f = [0] * (span + 1)
        f[0] = 2
        for t in range(1, span + 1):
            acc = 0
            for d in range(1, min(t, wmax) + 1):
                if f[t - d] and seg_ok(s + t - d, d):
                    acc |= f[t - d] << 1
            if acc:
                acc &= amask(ext[s + t]) & full
            f[t] = acc
        ends = []
        if closed:
            if f[L] >> count & 1:
                ends = [L]
        else:
            lo = max(1, int(L * open_span[0]))
            for t in range(span, lo - 1, -1):
                if f[t] >> count & 1 and ext[s + t] != ext[s]:
                    a, b = ext[s], ext[s + t]
                    if math.hypot(a[0] - b[0], a[1] - b[1]) >= min_open_gap:
                        ends.append(t)
                        break
        for t_end in ends:
            verts = [ext[s + t_end]]
            t, k = t_end, count
            while k > 1:
                best = None
                target = t / (k - 1)
                for d in range(1, min(t, wmax) + 1):
                    if f[t - d] >> (k - 1) & 1 and seg_ok(s + t - d, d):
                        if (t - d) == 0 and k - 1 != 1:
                            continue
                        score = abs(d - target)
                        if best is None or score < best[0]:
                            best = (score, d)
                if best is None:
                    break
                t -= best[1]
                k -= 1
                verts.append(ext[s + t])
            if k == 1 and t == 0:
                verts.reverse()
                return Fit(verts, s, s + t_end)
    return None
