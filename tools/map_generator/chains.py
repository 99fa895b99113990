"""Grid chains: the boundary of a set of grid points traced as an 8-connected
chain, and the choice of a record's pairs along such a chain: every step
along a grid row, column or diagonal, exactly the record's pair count, with
given points at given pair indices (an exact-count search over the chain)."""
import math

GRID_RADIUS = 125
N8 = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]


def in_disc(x, y):
    return x * x + y * y < GRID_RADIUS * GRID_RADIUS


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
              starts=None, open_span=(0.55, 0.95), min_open_gap=1.0, must=frozenset(),
              step_rule=None):
    """Chooses `count` pairs along the cyclic chain.

    closed: the last pair is the first again, after one full turn.
    open: the pairs run along part of the turn, the last differing from the first.
    allowed(point, k) -> bool says whether the point may be pair k (1-based).
    A step may cut across chain points that lie within tol of it; its grid
    points (between its ends) may not be in `blocked`. With step_rule (see
    shape_rules.StepRule) the steps keep to its bins, each counted bin
    reached exactly. Returns a Fit or None."""
    n_points = len(chain)
    if n_points < 2:
        return None
    if step_rule is None:
        fitter = ChainFitter(chain, count, allowed, tol, max_step, blocked, must)
    else:
        fitter = CountedChainFitter(chain, count, allowed, tol, max_step, blocked, must, step_rule)
    if starts is None:
        starts = range(n_points)
    for s in starts:
        if not (fitter.amask(chain[s]) & 2):
            continue
        span = n_points if closed else int(n_points * open_span[1])
        span = min(span, n_points if closed else n_points - 1)
        reach = fitter.reachable(s, span)
        if closed:
            ends = [n_points] if fitter.done(reach, n_points) >> count & 1 else []
        else:
            ends = fitter.open_end(s, reach, span, open_span, min_open_gap)
        for t_end in ends:
            fit = fitter.trace_back(s, reach, t_end)
            if fit is not None:
                return fit
    return None


class ChainFitter:
    """The exact-count search of fit_chain over one chain: which pair
    indices each chain point may take, which steps are allowed, and the
    pair counts that reach each point along the chain from a start."""

    def __init__(self, chain, count, allowed, tol, max_step, blocked, must):
        self.n_points = len(chain)
        self.count, self.allowed = count, allowed
        self.tol, self.max_step, self.blocked, self.must = tol, max_step, blocked, must
        self.ext = chain + chain + chain[:1]
        self.full = (1 << (count + 1)) - 2  # bits 1..count
        self.allow_cache = {}
        self.seg_cache = {}
        self.wmax = min(self.n_points, 3 * max_step + 2)

    def amask(self, p):
        """Bit k set where p may be pair k."""
        if p not in self.allow_cache:
            m = 0
            for k in range(1, self.count + 1):
                if self.allowed(p, k):
                    m |= 1 << k
            self.allow_cache[p] = m
        return self.allow_cache[p]

    def seg_ok(self, i, d):
        """The step from chain point i to point i + d is allowed."""
        key = (i % self.n_points, d)
        if key in self.seg_cache:
            return self.seg_cache[key]
        ext = self.ext
        a, b = ext[i], ext[i + d]
        ok = bool(octilinear(a, b)) and max(abs(a[0] - b[0]), abs(a[1] - b[1])) <= self.max_step
        if ok:
            for m in range(1, d):
                if seg_dev(a, b, ext[i + m]) > self.tol + 1e-9:
                    ok = False
                    break
        if ok and self.must:
            ok = not any(ext[i + m] in self.must for m in range(1, d))
        if ok and self.blocked:
            ok = not any(q in self.blocked for q in lattice_between(a, b))
        self.seg_cache[key] = ok
        return ok

    def reachable(self, s, span):
        """reach[t]: bit k set where chain point s + t may be pair k of a
        path of allowed steps from s."""
        f = [0] * (span + 1)
        f[0] = 2
        for t in range(1, span + 1):
            acc = 0
            for d in range(1, min(t, self.wmax) + 1):
                if f[t - d] and self.seg_ok(s + t - d, d):
                    acc |= f[t - d] << 1
            if acc:
                acc &= self.amask(self.ext[s + t]) & self.full
            f[t] = acc
        return f

    def done(self, reach, t):
        """The pair indices chain point s + t may end the record on."""
        return reach[t]

    def open_end(self, s, reach, span, open_span, min_open_gap):
        """The farthest end of an open record within its span, as a list."""
        ext, n_points = self.ext, self.n_points
        lo = max(1, int(n_points * open_span[0]))
        for t in range(span, lo - 1, -1):
            if self.done(reach, t) >> self.count & 1 and ext[s + t] != ext[s]:
                a, b = ext[s], ext[s + t]
                if math.hypot(a[0] - b[0], a[1] - b[1]) >= min_open_gap:
                    return [t]
        return []

    def trace_back(self, s, reach, t_end):
        """The pairs from s to s + t_end, each step as near the mean step
        still left as it can be, or None."""
        ext = self.ext
        verts = [ext[s + t_end]]
        t, k = t_end, self.count
        while k > 1:
            best = None
            target = t / (k - 1)
            for d in range(1, min(t, self.wmax) + 1):
                if reach[t - d] >> (k - 1) & 1 and self.seg_ok(s + t - d, d):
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


class CountedChainFitter(ChainFitter):
    """The search of ChainFitter with the steps held to a step rule: each
    chain point keeps, per count of steps in the rule's counted bins so far,
    the pair indices it may take; a step the rule does not allow, or one
    that would overfill its bin, is never taken."""

    def __init__(self, chain, count, allowed, tol, max_step, blocked, must, rule):
        super().__init__(chain, count, allowed, tol, max_step, blocked, must)
        self.rule = rule
        self.bin_cache = {}

    def step_bin(self, i, d):
        key = (i % self.n_points, d)
        if key not in self.bin_cache:
            self.bin_cache[key] = self.rule.bin_of(self.ext[i], self.ext[i + d])
        return self.bin_cache[key]

    def counted(self, counts, j):
        """counts after one more step in bin j, or None where it overflows."""
        if j is None:
            return counts
        if j == -1 or counts[j] >= self.rule.quotas[j]:
            return None
        return counts[:j] + (counts[j] + 1,) + counts[j + 1:]

    def reachable(self, s, span):
        """reach[t]: counts of the counted bins -> the bit mask of ChainFitter."""
        zero = (0,) * len(self.rule.quotas)
        f = [dict() for _ in range(span + 1)]
        f[0] = {zero: 2}
        for t in range(1, span + 1):
            acc = {}
            for d in range(1, min(t, self.wmax) + 1):
                if not f[t - d] or not self.seg_ok(s + t - d, d):
                    continue
                j = self.step_bin(s + t - d, d)
                for counts, m in f[t - d].items():
                    c = self.counted(counts, j)
                    if c is not None:
                        acc[c] = acc.get(c, 0) | m << 1
            if acc:
                mask = self.amask(self.ext[s + t]) & self.full
                acc = {c: m & mask for c, m in acc.items() if m & mask}
            f[t] = acc
        return f

    def done(self, reach, t):
        return reach[t].get(self.rule.quotas, 0)

    def trace_back(self, s, reach, t_end):
        ext = self.ext
        verts = [ext[s + t_end]]
        t, k, counts = t_end, self.count, self.rule.quotas
        while k > 1:
            best = None
            target = t / (k - 1)
            for d in range(1, min(t, self.wmax) + 1):
                if (t - d) == 0 and k - 1 != 1:
                    continue
                if not self.seg_ok(s + t - d, d):
                    continue
                j = self.step_bin(s + t - d, d)
                if j == -1:
                    continue
                before = counts
                if j is not None:
                    if counts[j] == 0:
                        continue
                    before = counts[:j] + (counts[j] - 1,) + counts[j + 1:]
                if reach[t - d].get(before, 0) >> (k - 1) & 1:
                    score = abs(d - target)
                    if best is None or score < best[0]:
                        best = (score, d, before)
            if best is None:
                break
            t -= best[1]
            counts = best[2]
            k -= 1
            verts.append(ext[s + t])
        if k == 1 and t == 0:
            verts.reverse()
            return Fit(verts, s, s + t_end)
        return None


def step_direction(a, b):
    """The grid direction of an octilinear step, as (sign dx, sign dy)."""
    return ((b[0] > a[0]) - (b[0] < a[0]), (b[1] > a[1]) - (b[1] < a[1]))


def fit_turning_at_corners(chain, count, s, t_end, allowed, tol=0.0, max_step=12,
                           blocked=frozenset(), must=frozenset()):
    """The pairs from chain point s to s + t_end (t_end = len(chain) closes the
    ring) under the rules of fit_chain, with as few consecutive steps going on
    in the same direction as the chain allows: a straight stretch of the
    border is one long step, and the pairs go to the corners. Of the fits
    with the fewest such steps, the one whose steps keep nearest the mean
    step. Returns a Fit or None."""
    fitter = ChainFitter(chain, count, allowed, tol, max_step, blocked, must)
    if count < 2 or t_end < 1 or t_end > 2 * len(chain) or not fitter.amask(chain[s]) & 2:
        return None
    ext = fitter.ext
    mean = t_end / (count - 1)
    # best[t]: (pair index, direction of the step into it) -> (straight, deviation, back)
    best = [dict() for _ in range(t_end + 1)]
    best[0][(1, None)] = (0, 0.0, None)
    for t in range(1, t_end + 1):
        mask = fitter.amask(ext[s + t]) & fitter.full
        if not mask:
            continue
        here = best[t]
        for d in range(1, min(t, fitter.wmax) + 1):
            before = best[t - d]
            if not before or not fitter.seg_ok(s + t - d, d):
                continue
            heading = step_direction(ext[s + t - d], ext[s + t])
            for (k, came), (straight, dev, _) in before.items():
                if k >= count or not mask >> (k + 1) & 1:
                    continue
                cost = (straight + (came == heading), dev + abs(d - mean))
                key = (k + 1, heading)
                if key not in here or cost < here[key][:2]:
                    here[key] = cost + ((t - d, k, came),)
    ends = [(v[:2], key) for key, v in best[t_end].items() if key[0] == count]
    if not ends:
        return None
    t, key = t_end, min(ends)[1]
    verts = []
    while key is not None:
        verts.append(ext[s + t])
        back = best[t][key][2]
        if back is None:
            break
        t, key = back[0], back[1:]
    verts.reverse()
    return Fit(verts, s, s + t_end)


def straight_pairs(pts):
    """Consecutive steps of pts that go on in the same direction."""
    steps = [step_direction(a, b) for a, b in zip(pts, pts[1:])]
    return sum(1 for u, v in zip(steps, steps[1:]) if u == v)
