"""The shape facts of the layout the builder honours while it places the
closed outlines, so that a record the facts describe is drawn to meet them
rather than checked afterwards only:

- centres: the centre of each record of the range lies in the box;
- step_table over a single record: the steps of its chain fit fall into the
  table's bins, each counted bin reached exactly;
- strokes: the two-pair records of the range take the lengths of the table,
  each bin filled no further than its count.

Facts marked unmet are known gaps and are left to the report. A record is
judged on its pairs as they will be stored (the degrees written back to grid
points), as the checks of the committed map judge it."""
import stream_facts

OUTLINE_END = 19422


class StepRule:
    """The bins of a step table for the steps of one record's fit:
    bin_of(a, b) is None for a step the table leaves free, -1 for one it
    does not allow, or the index of the counted bin it falls into;
    quotas[j] is the number of steps bin j must hold."""

    def __init__(self, which, bins):
        self.which = which
        self.bins = []       # ((lo, hi), counted bin index or None)
        quotas = []
        for (lo, hi), n in bins:
            if n is None:
                self.bins.append(((lo, hi), None))
            else:
                self.bins.append(((lo, hi), len(quotas)))
                quotas.append(n)
        self.quotas = tuple(quotas)

    def bin_of(self, a, b):
        if self.which != "all" and stream_facts.step_kind(a, b) != self.which:
            return None
        length = stream_facts.chebyshev(a, b)
        for (lo, hi), j in self.bins:
            if lo <= length <= hi:
                return j
        return -1


class ShapeRules:
    """The met centres, single-record step_table and strokes facts of the
    closed outlines, by record."""

    def __init__(self, layout, starts):
        self.starts = sorted(starts)
        self.centres = []    # (first, last, lon_min, lon_max, lat_min, lat_max, how)
        self.step_rules = {}  # record start -> [StepRule]
        self.strokes = []    # (first, last, which, bins)
        for f in layout.facts:
            if f.unmet:
                continue
            if f.kind == "centres" and f.fields[0] <= OUTLINE_END:
                self.centres.append(f.fields)
            elif f.kind == "step_table":
                first, last, which, bins = f.fields
                inside = [s for s in self.starts if first <= s <= last]
                if len(inside) == 1 and inside[0] <= OUTLINE_END:
                    self.step_rules.setdefault(inside[0], []).append(StepRule(which, bins))
            elif f.kind == "strokes" and f.fields[0] <= OUTLINE_END:
                self.strokes.append(f.fields)

    def step_rule(self, start):
        """The one step rule of the record at start, or None; where several
        tables name the record, the fit honours the first and the check all."""
        rules = self.step_rules.get(start)
        return rules[0] if rules else None

    def in_centre_boxes(self, start, lon, lat):
        """Whether a feature centred at (lon, lat) lies in every centres box
        of the record at start: the candidates worth drawing it on."""
        return all(stream_facts.within_written(lon, c[2], c[3])
                   and stream_facts.within_written(lat, c[4], c[5])
                   for c in self.centres if c[0] <= start <= c[1])

    def ok(self, builder, rec, pts):
        """Whether pts, as the record at rec.start, keeps the facts."""
        start = rec.start
        centres = [c for c in self.centres if c[0] <= start <= c[1]]
        steps = self.step_rules.get(start, [])
        strokes = [t for t in self.strokes if t[0] <= start <= t[1]] if len(pts) == 2 else []
        if not (centres or steps or strokes):
            return True
        stored = stored_record(builder, start, pts)
        for first, last, lon_min, lon_max, lat_min, lat_max, how in centres:
            lon, lat = stream_facts.centre_of(stored, how)
            if not (stream_facts.within_written(lon, lon_min, lon_max)
                    and stream_facts.within_written(lat, lat_min, lat_max)):
                return False
        for rule in steps:
            counts = [0] * len(rule.quotas)
            for a, b in stream_facts.steps_of(stored):
                j = rule.bin_of(a, b)
                if j == -1:
                    return False
                if j is not None:
                    counts[j] += 1
            if tuple(counts) != rule.quotas:
                return False
        for first, last, which, bins in strokes:
            if not self._stroke_fits(builder, start, stored.points, first, last, which, bins):
                return False
        return True

    def _stroke_fits(self, builder, start, points, first, last, which, bins):
        """The stroke's length has room left in its bin of the table, counting
        the other two-pair records of the range already placed."""
        def counted(p):
            return which == "all" or stream_facts.step_kind(*p) == which

        if not counted(points):
            return True
        length = stream_facts.chebyshev(*points)
        for (lo, hi), n in bins:
            if lo <= length <= hi:
                break
        else:
            return False
        if n is None:
            return True
        used = 0
        for s in self.starts:
            if not first <= s <= last or s == start:
                continue
            other = builder.records[s]
            if other.points is None or len(other.points) != 2:
                continue
            q = stored_record(builder, s, other.points).points
            if counted(q) and lo <= stream_facts.chebyshev(*q) <= hi:
                used += 1
        return used < n


def stored_record(builder, start, pts):
    """The record as the stream will hold it: the encoded degrees of its pairs."""
    return stream_facts.StoredRecord(start, 99, [builder.enc.pair(*p) for p in pts])
