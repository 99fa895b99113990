"""The limb-zone polylines (positions 19423 to 22740) and the limb dots
(22741 to 22840): chains of grid points in the ring 112.1 to 124.3 grid
units from the centre, from the crater rims and mare edges there."""


def build(B):
    """List of RunRecord, in stream order; [] while the run is pending."""
    return []


def check(B, records):
    """Facts of the layout the run does not meet, as texts."""
    return []
