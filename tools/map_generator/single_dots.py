"""The single dots (positions 22841 to 24492): small craters too small for
an outline, each a plain dot on a grid point in the gaps between outlines."""


def build(B, limb_records):
    """List of RunRecord, in stream order; [] while the run is pending.
    limb_records: the limb-zone polylines and limb dots already placed."""
    return []


def check(B, limb_records, records):
    """Facts of the layout the run does not meet, as texts."""
    return []
