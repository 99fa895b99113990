"""Two passes over the closed outlines of positions 8015 to 19417 once they
are placed, each redrawing a record only where every fact it met stays met:
the pairs the facts fix by position (given pairs, grid rows, whole numbers,
the reach of each stretch), the zero coordinates of every range, and each
shape and order fact about the record that held before.

Straight stretches: the exact-count fit spreads a record's pairs evenly
along its chain, so a straight stretch of a border is often stored as
several steps in one direction. Retraced along the same chain from the same
first pair to the same last one, the record takes one long step there and
spends the pairs on the corners.

Turning sense: the border tracer follows every chain one way round, so the outlines it
draws nearly all turn the same way, where the layout's turns facts want a
given mix of clockwise and anticlockwise records. A record traced the other
way round is the same line: its pairs in reverse order (a record that ends
on its first pair keeps that pair first and last). Records are turned round,
one at a time, where that brings the turns counts of their stretches nearer
the layout's."""
import math

import chains
import grid
import limb_zone
import stream_facts

FIRST, LAST = 8015, 19417
# kinds whose first two fields are the first and the last record start of a stretch
RANGE_KINDS = {"pair_range", "ring_range", "pair_stats", "step_table", "straight", "spurs",
               "revisits", "turns", "closing_gaps", "bends", "centres", "strokes", "ends_earlier",
               "touching", "ends_toward", "closing_on_grid", "crossings", "triangles",
               "limb_angles", "limb_pass", "traced_along", "successive", "jumps",
               "median_centre", "farthest_point"}


def about(fact, start):
    """Whether the fact speaks of the record at start."""
    f = fact.fields
    if fact.kind in RANGE_KINDS:
        return f[0] <= start <= f[1] or (fact.kind == "farthest_point" and f[2] == start)
    if fact.kind in ("apart", "within"):
        return start in f[:2]
    return fact.kind != "whole_at" and fact.kind != "record_number" and f[0] == start


def turns_distance(fact, records):
    """How far the stretch's turns counts are from the fact's: 0 when met."""
    first, last, which, min_pairs, cw, acw, none = fact.fields
    chosen = [r for r in stream_facts.in_range(records, first, last) if len(r.pairs) >= min_pairs
              and (which in ("all", "either") or r.closed == (which == "closed"))]
    turns = [stream_facts.turn_of(r) for r in chosen]
    got = (turns.count("cw"), turns.count("acw"), turns.count("none"))
    far = abs(got[0] - cw) + abs(got[1] - acw) + abs(got[2] - none)
    if which == "either":
        far = min(far, abs(got[0] - acw) + abs(got[1] - cw) + abs(got[2] - none))
    return far


def reversed_points(pts):
    """The same line traced the other way round: the pairs in reverse order,
    then, for a record that ends on its first pair, the reversed ring from
    each other first pair (so that a pair a fact fixes may keep its place)."""
    yield pts[::-1]
    if len(pts) >= 3 and pts[-1] == pts[0]:
        ring = pts[-2::-1]
        for c in range(1, len(ring)):
            turned = ring[c:] + ring[:c]
            yield turned + turned[:1]


TURN_TRIES = 3   # reversed rings whose pairs keep their places tried for one record


class OutlinePasses:
    """The records of the stream as stored, the facts about each of them, and
    the two passes."""

    def __init__(self, builder):
        self.builder = builder
        self.starts = list(builder.order)
        self.index = {s: i for i, s in enumerate(self.starts)}
        self.records = [self.stored(s, builder.records[s].points) for s in self.starts]
        self.facts = [f for f in builder.layout.facts if f.kind in stream_facts.CHECKS and f.kind != "coverage"]
        self.turn_facts = [f for f in self.facts if f.kind == "turns" and f.fields[0] <= LAST
                           and f.fields[1] >= FIRST]
        self.listed = set(builder.layout.values) | set(builder.layout.whole_at())
        # outlines other records are counted against: redrawn, they would move those counts
        self.counted_against = {o for f, l, o, *counts in builder.layout.relations}

    def stored(self, start, pts):
        return stream_facts.StoredRecord(start, 99, [self.builder.enc.pair(*p) for p in pts])

    def met(self, facts):
        out = []
        for f in facts:
            try:
                out.append(stream_facts.CHECKS[f.kind](self.records, {}, *f.fields) is None)
            except (StopIteration, ValueError, ZeroDivisionError):
                out.append(False)
        return out

    def facts_about(self, starts, but=()):
        return [f for f in self.facts if f.kind not in but and any(about(f, s) for s in starts)]

    def redrawable(self, rec):
        b = self.builder
        return (FIRST <= rec.start <= LAST and rec.start not in b.layout.ends_on
                and rec.start not in b.MARE_LEVEL and rec.start not in self.counted_against
                and rec.count >= 3)

    def positions_kept(self, rec, pts):
        """The pairs the facts fix by position stay where they may be."""
        b = self.builder
        allowed = b.allowed_fn(rec, zero_free=b.zero_policy(rec.start) == "counted")
        return all(allowed(p, k) for k, p in enumerate(pts, start=1))

    def stream_kept(self, rec, old, pts):
        """What the layout fixes by position keeps with pts in place of old: the
        values given, whole numbers only where listed, the zero coordinates of
        every range and the side of every outline a stretch is counted against."""
        b, layout = self.builder, self.builder.layout
        if self.zero_counts(rec, pts) != self.zero_counts(rec, old):
            return False
        for k, p in enumerate(pts, start=1):
            for pos, text in zip((rec.pos(k), rec.pos(k) + 1), b.enc.pair(*p)):
                if pos in layout.values and layout.values[pos] != text:
                    return False
                if "." in text or pos in self.listed:
                    continue
                if any(f <= pos <= l for f, l in layout.whole_listed) or \
                        (text != "0" and any(f <= pos <= l for f, l in layout.whole_nonzero_listed)):
                    return False
        for f, l, o, *counts in layout.relations:
            if f <= rec.start <= l and o != rec.start and \
                    b.relation(pts, o) != b.relation(old, o):
                return False
        return True

    def refit_allowed(self, rec):
        """allowed(p, k) for a record fitted anew along its chain: as the builder
        places it, its zero coordinates kept at their pairs."""
        zeros = {k: ("lon" if p[0] == 0 else "lat", 0) for k, p in enumerate(rec.points, start=1)
                 if (p[0] == 0) != (p[1] == 0)}
        return self.builder.allowed_fn(rec, zeros_at=zeros)

    def zero_counts(self, rec, pts):
        """The zero longitudes and latitudes pts put into each range that counts them."""
        out = []
        for f, l, total, lon, lat in self.builder._zero_ranges():
            out.append((sum(1 for k, p in enumerate(pts, start=1) if p[0] == 0 and f <= rec.pos(k) <= l),
                        sum(1 for k, p in enumerate(pts, start=1) if p[1] == 0 and f <= rec.pos(k) + 1 <= l)))
        return out

    def exchange(self, rec, pts, facts, better):
        """Puts pts in place of rec's pairs where better() holds afterwards and
        every fact of facts that held still holds; else leaves rec as it was."""
        i = self.index[rec.start]
        held = self.met(facts)
        old_pts, old_record = rec.points, self.records[i]
        rec.points = pts
        self.records[i] = self.stored(rec.start, pts)
        if better() and all(n or not h for h, n in zip(held, self.met(facts))):
            return True
        rec.points, self.records[i] = old_pts, old_record
        return False

    # -- straight stretches as one step --------------------------------------------------
    def retrace_candidates(self, rec):
        """Fits along rec's chain from its first pair to its last with as few
        steps going on in one direction as may be, nearest tolerance first."""
        b, chain, pts = self.builder, rec.chain, rec.points
        n = len(chain)
        allowed = self.refit_allowed(rec)
        blocked = frozenset(b.seed_pts) | b.dot_room | b.near_pts
        for tol in RETRACE_TOLERANCES:
            for s in (i for i, p in enumerate(chain) if p == pts[0]):
                ends = [n] if rec.closed else [t for t in range(1, n) if chain[(s + t) % n] == pts[-1]]
                for t_end in ends:
                    fit = chains.fit_turning_at_corners(chain, rec.count, s, t_end, allowed, tol=tol,
                                                        blocked=blocked)
                    if fit is not None:
                        yield fit.vertices

    def retrace(self, rec):
        b, i = self.builder, self.index[rec.start]
        old, old_record = rec.points, self.records[i]
        if getattr(rec, "chain", None) is None or chains.straight_pairs(old) == 0:
            return False
        sharing = {s for s in self.starts if s != rec.start
                   and set(b.records[s].points) & set(old)}
        facts = self.facts_about([rec.start] + sorted(sharing))
        side = b.relation(old)
        for pts in self.retrace_candidates(rec):
            if pts == old or chains.straight_pairs(pts) >= chains.straight_pairs(old):
                continue
            if not self.stream_kept(rec, old, pts) or \
                    _far_count(pts) != _far_count(old) or b.relation(pts) != side \
                    or not limb_kept(old, pts):
                continue
            near, held = b.near_facts_met(), self.met(facts)
            ok = self.redraw(rec, pts, check=True)
            if ok:
                self.records[i] = self.stored(rec.start, pts)
                ok = (all(n or not h for h, n in zip(near, b.near_facts_met()))
                      and all(n or not h for h, n in zip(held, self.met(facts))))
                if not ok:
                    self.redraw(rec, old)
                    self.records[i] = old_record
            if ok:
                return True
        return False

    def redraw(self, rec, pts, check=False):
        """rec drawn with pts in the builder, where (check) they pass its rules."""
        b = self.builder
        old, source, chain, rel = rec.points, rec.source, rec.chain, rec.relation_wanted
        b.unplace(rec)
        ok = not check or b.valid(rec, pts, rel)
        b.accept(rec, pts if ok else old, source)
        rec.chain, rec.relation_wanted = chain, rel
        return ok

    def retrace_all(self):
        """Retraces every record that goes on straight somewhere; the number retraced."""
        return sum(self.retrace(self.builder.records[s]) for s in self.starts
                   if self.redrawable(self.builder.records[s]))

    # -- where the open records end ------------------------------------------------------
    def closing_distance(self, rec, first, last):
        """How far the closing_gaps and gap facts about rec are from met, were
        rec to run from first to last (they see only the two ends)."""
        far = 0
        gaps = {}
        for f in self.closing_facts:
            if not about(f, rec.start):
                continue
            if f.kind == "gap":
                start, d, metric = f.fields
                got = (math.hypot(first[0] - last[0], first[1] - last[1]) if metric == "euclid"
                       else stream_facts.chebyshev(first, last))
                far += GAP_WEIGHT * abs(round(got, stream_facts.decimals_of(d)) - float(f.fields[1]))
                continue
            lo, hi, min_pairs, bins = f.fields
            if (lo, hi, min_pairs) not in gaps:
                gaps[(lo, hi, min_pairs)] = [
                    stream_facts.closing_gap(r) for r in stream_facts.in_range(self.records, lo, hi)
                    if len(r.pairs) >= min_pairs and not r.closed and r.start != rec.start]
            values = gaps[(lo, hi, min_pairs)]
            if rec.count >= min_pairs:
                values = values + [stream_facts.chebyshev(first, last)]
            far += bins_distance(values, bins)
        return far

    def re_end(self, rec):
        """rec fitted along its chain from its first pair to another last one
        that brings the closing facts nearer; True where one was kept."""
        b, i = self.builder, self.index[rec.start]
        old, old_record, chain = rec.points, self.records[i], rec.chain
        if chain is None or rec.closed or old[-1] == old[0]:
            return False
        n = len(chain)
        now = self.closing_distance(rec, old[0], old[-1])
        if not now:
            return False
        starts = [j for j, p in enumerate(chain) if p == old[0]]
        ends = sorted((self.closing_distance(rec, old[0], chain[(j + t) % n]), t, j)
                      for j in starts for t in range(max(rec.count - 1, int(n * OPEN_SPAN_LEAST)), n)
                      if chain[(j + t) % n] != old[0])
        allowed = self.refit_allowed(rec)
        blocked = frozenset(b.seed_pts) | b.dot_room | b.near_pts
        sharing = {s for s in self.starts if s != rec.start and set(b.records[s].points) & set(old)}
        side, fits = b.relation(old), 0
        for far, t, j in ends:
            if far >= now or fits >= RE_END_FITS:
                break
            fit = chains.fit_turning_at_corners(chain, rec.count, j, t, allowed, blocked=blocked)
            if fit is None:
                continue
            fits += 1
            pts = fit.vertices
            if not self.stream_kept(rec, old, pts) or \
                    _far_count(pts) != _far_count(old) or b.relation(pts) != side \
                    or not limb_kept(old, pts):
                continue
            facts = self.facts_about([rec.start] + sorted(sharing | {s for s in self.starts if s != rec.start
                                                                    and set(b.records[s].points) & set(pts)}),
                                     but=("closing_gaps", "gap"))
            near, held = b.near_facts_met(), self.met(facts)
            if not self.redraw(rec, pts, check=True):
                continue
            self.records[i] = self.stored(rec.start, pts)
            if all(m or not h for h, m in zip(near, b.near_facts_met())) and \
                    all(m or not h for h, m in zip(held, self.met(facts))):
                return True
            self.redraw(rec, old)
            self.records[i] = old_record
        return False

    def own_gap_ends(self, rec):
        """Fits of rec along its chain from any first pair to a last one that
        gives the record's own gap fact exactly."""
        own = [f for f in self.facts if f.kind == "gap" and f.fields[0] == rec.start]
        chain = rec.chain
        n = len(chain)
        allowed = self.refit_allowed(rec)
        blocked = frozenset(self.builder.seed_pts) | self.builder.dot_room | self.builder.near_pts
        found = 0
        for j in range(n):
            for t in range(max(rec.count - 1, int(n * OPEN_SPAN_LEAST)), n):
                if chain[(j + t) % n] == chain[j] or \
                        not all(end_gap_met(f, chain[j], chain[(j + t) % n]) for f in own):
                    continue
                fit = chains.fit_turning_at_corners(chain, rec.count, j, t, allowed, blocked=blocked)
                if fit is not None:
                    yield fit.vertices
                    found += 1
                    if found == RE_END_FITS:
                        return

    def meet_own_gaps(self):
        """Last of all: the open records whose own gap fact is not met, started
        elsewhere on their chains where that meets it; the number redrawn."""
        self.aim_facts = [f for f in self.facts if f.kind in AIMS and FIRST <= f.fields[0] <= LAST]
        redrawn = 0
        for f in self.facts:
            if f.kind != "gap" or not FIRST <= f.fields[0] <= LAST:
                continue
            rec = self.builder.records.get(f.fields[0])
            if rec is None or rec.closed or getattr(rec, "chain", None) is None \
                    or not self.redrawable(rec) or not AIMS["gap"](f, self.records):
                continue
            redrawn += self.improve(rec, self.own_gap_ends(rec))
        return redrawn

    def re_end_all(self):
        """Moves the ends of open records toward the closing facts; the number moved."""
        self.closing_facts = [f for f in self.facts if f.kind in ("closing_gaps", "gap")
                              and FIRST <= f.fields[0] <= LAST]
        moved = 0
        for _ in range(RE_END_ROUNDS):
            done = sum(self.re_end(self.builder.records[s]) for s in self.starts
                       if self.redrawable(self.builder.records[s]))
            moved += done
            if not done:
                break
        return moved

    # -- spurs: out and back along the line already traced -------------------------------
    def aim_distance(self, start):
        """How far the spurs, revisits, closing and turns facts about the
        record at start are from met, on the records as they stand."""
        far = 0
        for f in self.aim_facts:
            if about(f, start):
                named = f.kind in RANGE_KINDS and f.fields[0] == f.fields[1]
                far += AIMS[f.kind](f, self.records) * (NAMED_WEIGHT if named else 1)
        return far

    def spur_candidates(self, rec):
        """rec fitted along its chain with one pair (two, for a spur within it)
        fewer, then traced back over its own line: an open record turns back
        on its last step, or any record steps out along one of its steps and
        straight back."""
        b, chain, old = self.builder, rec.chain, rec.points
        n = len(chain)
        allowed = self.refit_allowed(rec)
        blocked = frozenset(b.seed_pts) | b.dot_room | b.near_pts
        starts = [j for j, p in enumerate(chain) if p == old[0]][:1]
        for j in starts:
            if rec.closed:
                bases = [(rec.count - 2, n)]
            else:
                ends = [t for t in range(1, n) if chain[(j + t) % n] == old[-1]]
                bases = [(rec.count - 1, t) for t in range(max(rec.count - 2, int(n * OPEN_SPAN_LEAST)), n)]
                bases = [(rec.count - 2, t) for t in ends] + bases
            for count, t in bases:
                if count < 2:
                    continue
                fit = chains.fit_turning_at_corners(chain, count, j, t, allowed, blocked=blocked)
                if fit is None:
                    continue
                pts = fit.vertices
                if count == rec.count - 1:
                    yield pts + [pts[-2]]
                    continue
                last = len(pts) - 2 if rec.closed else len(pts) - 1
                yield from spurred(pts, rec.closed)
        # on the record as it stands: pairs in the middle of straight runs given up for a spur
        # or for a last step back to an earlier pair over the line already drawn
        middles = straight_middles(old, rec.closed)[:SPUR_MIDDLES]
        for i in middles:
            pts = old[:i] + old[i + 1:]
            if not rec.closed:
                yield pts + [pts[-2]]
                yield from returned(pts)
            for j in (j for j in middles if j > i):
                yield from spurred(pts[:j - 1] + pts[j:], rec.closed)

    def add_spur(self, rec):
        if getattr(rec, "chain", None) is None or rec.count < 4 or (rec.closed and rec.points[-1] != rec.points[0]):
            return False
        return self.improve(rec, self.spur_candidates(rec))

    def improve(self, rec, candidates):
        """Of the candidate pairs for rec that bring the aim facts about it
        nearer, the nearest few tried against the builder's rules and the
        facts that held; True where one was kept."""
        b, i = self.builder, self.index[rec.start]
        old, old_record = rec.points, self.records[i]
        now = self.aim_distance(rec.start)
        if not now:
            return False
        side = b.relation(old)
        allowed = b.allowed_fn(rec, zero_free=b.zero_policy(rec.start) == "counted")
        ranked = []
        for pts in candidates:
            if len(pts) != rec.count or any(p == q for p, q in zip(pts, pts[1:])) \
                    or not all(allowed(p, k) for k, p in enumerate(pts, start=1)):
                continue
            self.records[i] = self.stored(rec.start, pts)
            far = self.aim_distance(rec.start)
            if far < now:
                ranked.append((far, len(ranked), pts))
        self.records[i] = old_record
        sharing = {s for s in self.starts if s != rec.start and set(b.records[s].points) & set(old)}
        facts = self.facts_about([rec.start] + sorted(sharing))
        held = self.met(facts)
        for far, _, pts in sorted(ranked)[:SPUR_TRIES]:
            if not self.stream_kept(rec, old, pts) or \
                    _far_count(pts) != _far_count(old) or b.relation(pts) != side \
                    or not limb_kept(old, pts):
                continue
            near = b.near_facts_met()
            if not self.redraw(rec, pts, check=True):
                continue
            self.records[i] = self.stored(rec.start, pts)
            if all(m or not h for h, m in zip(near, b.near_facts_met())) and \
                    all(m or not h for h, m in zip(held, self.met(facts))):
                return True
            self.redraw(rec, old)
            self.records[i] = old_record
        return False

    # -- strokes and three-pair records ------------------------------------------------
    def short_chains(self, rec):
        """The chain rec was drawn along, then the rim of the same feature at
        the builder's other scales: a stroke or a three-pair record is one
        or two steps of its feature's rim."""
        yield rec.chain
        name = rec.source.split(" (")[0]
        feature = self.features.get(name)
        if feature is None:
            return
        for scale in SHORT_SCALES:
            chain, pts = feature.chain(scale, (0, 0))
            if pts and len(chain) >= 2 and chain != rec.chain:
                yield chain

    def short_candidates(self, rec):
        """Every stretch of those chains rec could be drawn along, one or two steps."""
        allowed = self.refit_allowed(rec)
        blocked = frozenset(self.builder.seed_pts) | self.builder.dot_room | self.builder.near_pts
        for chain in self.short_chains(rec):
            n = len(chain)
            for j in range(n):
                for t in range(rec.count - 1, min(n - 1, SHORT_REACH * (rec.count - 1)) + 1):
                    fit = chains.fit_turning_at_corners(chain, rec.count, j, t, allowed, blocked=blocked)
                    if fit is not None:
                        yield fit.vertices

    def reshape_short(self):
        """Strokes and three-pair records drawn anew along their chains toward
        the stroke, strokes, bends and triangles facts; the number redrawn."""
        self.aim_facts = [f for f in self.facts if f.kind in AIMS and FIRST <= f.fields[0] <= LAST]
        wanted = [f for f in self.aim_facts if f.kind in ("stroke", "strokes", "bends", "triangles")]
        self.features = {f.name: f for f in self.builder.pool.features}
        redrawn = 0
        for s in self.starts:
            rec = self.builder.records[s]
            if FIRST <= s <= LAST and rec.count in (2, 3) and rec.closed is False \
                    and getattr(rec, "chain", None) is not None and s not in self.counted_against \
                    and any(about(f, s) for f in wanted):
                redrawn += self.improve(rec, self.short_candidates(rec))
        return redrawn

    def add_spurs(self):
        """Spurs where the spurs and revisits facts want more; the number added."""
        self.aim_facts = [f for f in self.facts if f.kind in AIMS and FIRST <= f.fields[0] <= LAST]
        wanted = [f for f in self.aim_facts if f.kind in ("spurs", "revisits")]
        named = [f.fields[0] for f in wanted if f.fields[0] == f.fields[1]]
        order = named + [s for s in self.starts if s not in named]
        added = 0
        for _ in range(SPUR_ROUNDS):
            done = 0
            for s in order:
                rec = self.builder.records[s]
                if self.redrawable(rec) and any(about(f, s) for f in wanted):
                    done += self.add_spur(rec)
            added += done
            if not done:
                break
        return added

    # -- a loop that ends on an earlier pair -------------------------------------------
    def loop_candidates(self, rec, k, j):
        """rec with its last step taken back over its own line to another of
        its pairs; then rec run along its chain to pair j and once round the
        whole chain back to that point as pairs j to k (k its last pair)."""
        chain, old = rec.chain, rec.points
        yield from returned(old[:-1])
        n = len(chain)
        allowed = self.refit_allowed(rec)
        blocked = frozenset(self.builder.seed_pts) | self.builder.dot_room | self.builder.near_pts
        ring_allowed = lambda p, i: allowed(p, i + j - 1)
        for s in (i for i, p in enumerate(chain) if p == old[0]):
            for t in range(j - 1, n):
                lead = chains.fit_turning_at_corners(chain, j, s, t, allowed, blocked=blocked)
                if lead is None:
                    continue
                ring = chains.fit_turning_at_corners(chain, k - j + 1, (s + t) % n, n, ring_allowed,
                                                     blocked=blocked)
                if ring is not None:
                    yield lead.vertices + ring.vertices[1:]

    def close_loops(self):
        """The records whose last pair a repeat fact names as an earlier one,
        drawn with that loop; the number drawn."""
        self.aim_facts = [f for f in self.facts if f.kind in AIMS and FIRST <= f.fields[0] <= LAST]
        drawn = 0
        for f in self.facts:
            if f.kind != "repeat" or not FIRST <= f.fields[0] <= LAST:
                continue
            start, k, j = f.fields
            rec = self.builder.records.get(start)
            if rec is None or rec.count != k or rec.closed or getattr(rec, "chain", None) is None \
                    or start in self.counted_against:
                continue
            drawn += self.improve(rec, self.loop_candidates(rec, k, j))
        return drawn

    # -- turning sense --------------------------------------------------------------------
    def turn(self, rec):
        turn_facts = [f for f in self.turn_facts if about(f, rec.start)]
        before = sum(turns_distance(f, self.records) for f in turn_facts)
        facts = self.facts_about([rec.start], but=("turns",))
        tried = 0
        for pts in reversed_points(rec.points):
            if not self.positions_kept(rec, pts) or not self.stream_kept(rec, rec.points, pts):
                continue
            if self.exchange(rec, pts, facts,
                             lambda: sum(turns_distance(f, self.records) for f in turn_facts) < before):
                return True
            tried += 1
            if tried == TURN_TRIES:
                break
        return False

    def orient(self):
        """Turns records round while the turns counts come nearer; the number turned."""
        turned = 0
        for fact in sorted(self.turn_facts, key=lambda f: f.fields[1] - f.fields[0]):
            first, last = fact.fields[:2]
            for s in self.starts:
                rec = self.builder.records[s]
                if first <= s <= last and self.redrawable(rec) and turns_distance(fact, self.records):
                    turned += self.turn(rec)
        return turned


RETRACE_TOLERANCES = (0.0, 0.8)
OPEN_SPAN_LEAST = 0.3   # the least share of its chain an open record runs along
RE_END_FITS = 6         # fits tried for one record's new end
RE_END_ROUNDS = 3
GAP_WEIGHT = 4          # a grid unit off a record's own gap fact against one record off a bin


SPUR_CELLS = 4          # the longest spur, grid units out
SPUR_TRIES = 4          # spurred fits of one record tried against the builder's rules
SPUR_ROUNDS = 3
# a spur in one more record than the spurs fact wants costs more than a revisit gained
SPUR_RECORD_WEIGHT, SPUR_TIME_WEIGHT = 8, 3


SPUR_MIDDLES = 6        # pairs in straight runs looked at for giving up


def spurred(pts, closed):
    """pts with one spur added: out from a pair along one of its steps and
    straight back to it."""
    last = len(pts) - 2 if closed else len(pts) - 1
    for i in range(1, last + 1):
        for near in (pts[i - 1], pts[i + 1] if i + 1 < len(pts) else None):
            if near is None:
                continue
            for m in chains.lattice_between(pts[i], near)[:SPUR_CELLS]:
                yield pts[:i + 1] + [m] + pts[i:]


def straight_middles(pts, closed):
    """The pairs between two steps in the same direction, whose two steps
    joined make one step of at most 12 units: a pair there can go without
    changing the line."""
    out = []
    for i in range(1, len(pts) - 1):
        a, b, c = pts[i - 1], pts[i], pts[i + 1]
        if chains.step_direction(a, b) == chains.step_direction(b, c) and stream_facts.chebyshev(a, c) <= 12:
            out.append(i)
    return out


def returned(pts):
    """pts with one more last step back to an earlier pair, over grid points
    the record already passes: a line traced out and back."""
    own = set()
    for a, b in zip(pts, pts[1:]):
        own.add(a)
        own.update(chains.lattice_between(a, b))
    end = pts[-1]
    for q in pts[-4::-1]:
        if q != end and chains.octilinear(end, q) and stream_facts.chebyshev(end, q) <= 12 \
                and all(m in own for m in chains.lattice_between(end, q)):
            yield pts + [q]


NAMED_WEIGHT = 3        # a fact about one record against one about a stretch it lies in
SHORT_REACH = 6         # chain points a step of a stroke may span
SHORT_SCALES = (1.0, 1.35, 1.7, 2.0, 2.3, 2.6, 3.0)   # sizes of a feature whose rims a stroke may take


def stroke_distance(fact, records):
    start, length, along = fact.fields
    r = next(r for r in records if r.start == start)
    if len(r.pairs) != 2:
        return 10
    (ax, ay), (bx, by) = r.points[0], r.points[-1]
    dx, dy = abs(bx - ax), abs(by - ay)
    got = "row" if dy == 0 else "column" if dx == 0 else "diagonal" if dx == dy else "other"
    return abs(max(dx, dy) - length) + (got != along)


def strokes_distance(fact, records):
    first, last, which, bins = fact.fields
    return bins_distance([stream_facts.chebyshev(*r.points) for r in stream_facts.in_range(records, first, last)
                          if len(r.pairs) == 2 and (which == "all" or stream_facts.step_kind(*r.points) == which)],
                         bins)


def bends_distance(fact, records):
    first, last, bins = fact.fields
    return bins_distance([stream_facts.bend_angle(r) for r in stream_facts.in_range(records, first, last)
                          if len(r.pairs) == 3], bins)


def triangles_distance(fact, records):
    first, last, bins = fact.fields
    return bins_distance([abs(stream_facts.twice_signed_area(r.points))
                          for r in stream_facts.in_range(records, first, last) if len(r.pairs) == 3], bins)


def spurs_distance(fact, records):
    first, last, n_records, times = fact.fields
    counts = [stream_facts.spur_count(r) for r in stream_facts.in_range(records, first, last)]
    return (SPUR_RECORD_WEIGHT * abs(sum(1 for c in counts if c) - n_records)
            + (SPUR_TIME_WEIGHT * abs(sum(counts) - times) if times is not None else 0))


def revisits_distance(fact, records):
    first, last, n_records, times = fact.fields
    counts = [stream_facts.revisit_count(r) for r in stream_facts.in_range(records, first, last)]
    return ((abs(sum(1 for c in counts if c) - n_records) if n_records is not None else 0)
            + (abs(sum(counts) - times) if times is not None else 0))


def closing_gaps_distance(fact, records):
    first, last, min_pairs, bins = fact.fields
    return bins_distance([stream_facts.closing_gap(r) for r in stream_facts.in_range(records, first, last)
                          if len(r.pairs) >= min_pairs and not r.closed], bins)


def gap_distance(fact, records):
    start, d, metric = fact.fields
    r = next(r for r in records if r.start == start)
    a, b = r.points[-1], r.points[0]
    got = math.hypot(a[0] - b[0], a[1] - b[1]) if metric == "euclid" else stream_facts.chebyshev(a, b)
    return GAP_WEIGHT * abs(round(got, stream_facts.decimals_of(d)) - float(d))


def end_gap_met(fact, first, last):
    """Whether a record from first to last meets its gap fact."""
    start, d, metric = fact.fields
    got = (math.hypot(first[0] - last[0], first[1] - last[1]) if metric == "euclid"
           else stream_facts.chebyshev(first, last))
    return stream_facts.same_as_written(got, d)


def bins_distance(values, bins):
    """How many values stand off the counted bins: 0 where they match them."""
    far, left = 0, list(values)
    for (lo, hi), n in bins:
        inside = sum(1 for v in left if lo <= v <= hi)
        if n is not None:
            far += abs(inside - n)
        left = [v for v in left if not lo <= v <= hi]
    return far + len(left)


AIMS = {"spurs": spurs_distance, "revisits": revisits_distance, "closing_gaps": closing_gaps_distance,
        "gap": gap_distance, "turns": lambda f, records: turns_distance(f, records),
        "stroke": stroke_distance, "strokes": strokes_distance, "bends": bends_distance,
        "triangles": triangles_distance,
        "repeat": lambda f, records: stream_facts.check_repeat(records, {}, *f.fields) is not None,
        "ends_earlier": lambda f, records: abs(sum(
            1 for r in stream_facts.in_range(records, f.fields[0], f.fields[1])
            if not r.closed and r.points[-1] in r.points[1:-1]) - f.fields[2])}


LIMB_NEAR = 100     # grid units from the centre beyond which the limb-zone run sees an outline's centre
CENTRE_SHIFT = 3.0  # grid units such an outline's centre may move


def limb_kept(old, pts):
    """The limb-zone run places its polylines off the closed outlines' points
    in its ring by the limb and their centres off those of the outlines reaching past
    LIMB_NEAR: an outline keeps its points there, and nearly its centre."""
    ring = lambda q: {p for p in q if limb_zone.in_ring(p)}
    if ring(old) != ring(pts):
        return False
    if max(grid.dist(p) for p in old + pts) > LIMB_NEAR:
        a, b = limb_zone.centre(old), limb_zone.centre(pts)
        return math.hypot(a[0] - b[0], a[1] - b[1]) < CENTRE_SHIFT
    return True


def _far_count(pts):
    import build_map
    return sum(1 for p in pts if grid.dist(p) >= build_map.FAR)


def run(builder):
    """Both passes, straight stretches first; what each changed, for the log."""
    passes = OutlinePasses(builder)
    retraced = passes.retrace_all()
    moved = passes.re_end_all()
    loops = passes.close_loops()
    spurs = passes.add_spurs()
    short = passes.reshape_short() + loops
    turned = passes.orient()
    moved += passes.meet_own_gaps()
    return retraced, moved, spurs, short, turned
