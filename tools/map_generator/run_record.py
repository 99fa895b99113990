"""Records of the runs that follow the closed outlines: limb-zone polylines,
limb dots, single dots and libration-zone polylines (positions 19423 to
26872), as stored texts ready for the loaders."""


def degree_text(v):
    """Stored text of a whole or half degree: whole numbers as integers
    (the stream's 16-bit integers), halves as one decimal."""
    twice = round(2 * v)
    assert abs(2 * v - twice) < 1e-9, v
    if twice % 2 == 0:
        return str(twice // 2)
    return f"{twice / 2:.1f}"


class RunRecord:
    """One record: its start position, type code, stored pairs (lon, lat
    texts), the grid point of each pair where it lies on the grid, and the
    real feature it comes from."""

    def __init__(self, start, kind, pairs, points=None, source=""):
        self.start = start
        self.kind = kind
        self.pairs = list(pairs)
        self.points = list(points) if points is not None else None
        self.source = source

    @property
    def count(self):
        return len(self.pairs)

    def end(self):
        """The position after the record."""
        return self.start + 2 + 2 * len(self.pairs)


def add_to_stream(records, stream, starts):
    """Writes the records' stored texts into stream (position -> text) and
    their kinds into starts."""
    for r in records:
        starts[r.start] = r.kind
        stream[r.start] = str(r.kind)
        stream[r.start + 1] = str(r.count)
        for k, (lon, lat) in enumerate(r.pairs):
            stream[r.start + 2 + 2 * k] = lon
            stream[r.start + 3 + 2 * k] = lat
