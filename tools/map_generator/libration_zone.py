"""The libration-zone polylines (positions 24493 to 26872): features
beyond the mean limb and in the polar caps, in whole and half degrees."""


def build(L):
    """List of RunRecord, in stream order; [] while the run is pending."""
    return []


def check(L, records):
    """Facts of the layout the run does not meet, as texts."""
    return []
