"""The twelve mare borders and islands at the head of the stream."""

import numpy as np
from scipy import ndimage

import chains
import grid
import lunar_sources
import maria

PLATO = 3457
ISLANDS = (2857, 3749)
SEED_ROOM = 4   # grid units about another outline's seed kept on one side of the big border
# cells between the border of the connected maria and a small mare area's (Mare
# Crisium's: CRISIUM_GAP): no seed fills them, so the renderer leaves them white
SMALL_AREA_GAP = 0
CRISIUM_GAP = 2


CORE_CONTACTS = (2, 4, 8, 16, None)  # cells of a small area's core on its box's sides; None: any


def area_mask(dark_in_box, box, seeds, room, avoid, others, off_sides=False):
    """The dark ground about a mare area's seeds (and the room of its dots)
    within its box, holes filled, off the other areas (avoid) and with the
    other outlines' seeds outside it. With off_sides, it keeps off the sides
    of its box (apart from the seeds' surroundings): where the dark ground
    runs on beyond the box, its side would be a straight edge of the border;
    the extents are reached afterwards at one point each."""
    keep = np.zeros_like(dark_in_box)
    for p in seeds:
        c = maria.component_at(dark_in_box, p)
        if not c.any():
            c = grid.points_to_mask(grid.cap_points(*grid.lonlat(p), 1.0)) & box
        keep |= c
    # the room of the dots, and the dark ground within two units of it
    held = grid.points_to_mask({q for p in room for q in maria.disc(p, 1)})
    near = grid.points_to_mask({q for p in room for q in maria.disc(p, 2)})
    keep |= (held | (near & dark_in_box)) & box
    mk = ndimage.binary_fill_holes(keep | (ndimage.binary_dilation(keep) & dark_in_box))
    mk &= ~avoid
    if off_sides:
        sides = box & ~ndimage.binary_erosion(box)
        mk &= ~(sides & ~maria.points_mask_about(seeds) & ~held)
    maria.settle_seeds(mk, seeds, others, inside=False)
    return maria.largest(mk & box)


SMALL_AREAS = [3299, 3353, 3417, 3565, 3479, 3635, 3851]   # in the order their masks are made


class MareSources:
    """What the mare borders are made from: the albedo on the grid, its dark
    mask and the largest dark area, the boxes of the layout's extents and the
    seeds of each outline."""

    def __init__(self, layout):
        self.layout = layout
        self.albedo = lunar_sources.sample_albedo(lunar_sources.load_albedo())
        self.dark = maria.dark_mask(self.albedo)
        self.main = maria.largest(self.dark)
        self.boxes = {s: maria.box_mask(e) for s, e in layout.extents.items()}
        self.seeds_of = {}
        for pos, x, y, o in layout.seeds:
            self.seeds_of.setdefault(o, []).append((x, y))

    def seeds_besides(self, outline):
        return [(x, y) for pos, x, y, o in self.layout.seeds if o != outline]


def mare_records(layout, forbidden, counts=None):
    """dict start -> (border chain, points it must pass, first point) for the
    first twelve records; their masks; and the seeds' discs of room that moved
    the border of the connected maria. counts: the pair count of each record,
    which its border must be long enough to hold."""
    src = MareSources(layout)
    masks, extremes_of = separate_area_masks(src, counts or {})
    crisium_first_steps(masks[1])
    masks[103], islands, rooms = connected_maria(src, masks)
    masks.update(islands)
    out = {s: border_chain(src, s, masks, extremes_of, forbidden)
           for s in [1, 103, 2857, 3299, 3353, 3417, 3479, 3565, 3635, 3749, 3851]}
    return out, masks, rooms


def separate_area_masks(src, counts):
    """The masks of the small mare areas and of Mare Crisium, each one cell
    off those made before it, and the extreme points each reaches."""
    layout = src.layout
    masks, extremes_of = {}, {}
    for s in SMALL_AREAS + [1]:
        avoid = np.zeros_like(src.dark)
        for t, mt in masks.items():
            avoid |= ndimage.binary_dilation(mt, structure=maria.EIGHT, iterations=1)
        box, seeds = src.boxes[s], src.seeds_of[s]
        # a small area keeps to the dark core about its seeds and the ground it
        # holds against the maria outside its box; where that border is too
        # short for the record's pairs, the core may touch the box's sides more
        for contact in (CORE_CONTACTS if s in SMALL_AREAS else (None,)):
            m = src.dark & box
            if contact is not None:
                m &= maria.own_basin(src.albedo, box, maria.dark_core(src.albedo, box, seeds, contact))
            mk = area_mask(m, box, seeds, layout.encloses.get(s, []), avoid, src.seeds_besides(s),
                           off_sides=contact is not None)
            ends = maria.reach_extents(mk, layout.extents[s], box, avoid,
                                       src.albedo if contact is not None else None)
            if len(chains.trace_boundary(grid.mask_to_points(mk))) >= counts.get(s, 0):
                break
        if s in SMALL_AREAS:
            maria.join_lobes(mk, src.seeds_of[s], src.boxes[s] & ~avoid)
        masks[s], extremes_of[s] = mk, ends
    return masks, extremes_of


def crisium_first_steps(m1):
    """The first steps of the Crisium border: the western edge x = -112 from
    y = 30 to 34, then (-111, 35)."""
    for y in range(30, 35):
        maria.set_pt(m1, (-112, y))
        maria.set_pt(m1, (-113, y), False)
    maria.set_pt(m1, (-111, 35))
    maria.set_pt(m1, (-112, 35), False)
    maria.set_pt(m1, (-113, 35), False)


def island_mask(src, m2, s, anchors):
    """The bright area of an island about its anchors, inside the border of
    the connected maria, with the seeds of the maria kept outside it."""
    box = src.boxes[s]
    bright = ~m2 & box
    keep = np.zeros_like(bright)
    for p in anchors:
        keep |= maria.component_at(bright, p, structure=None)
    if s == 2857:
        keep |= grid.points_to_mask({(x, y) for x in range(8, 18) for y in range(96, 102)})  # Plato
        keep |= grid.points_to_mask(set(maria.line_points((12, 99), (-24, 81))))
        keep = ndimage.binary_dilation(keep, iterations=1) & box | keep
    keep = maria.largest(ndimage.binary_fill_holes(keep))
    maria.settle_seeds(keep, [], src.seeds_of[103], radius=2, inside=False)
    # a seed of the connected maria in the island's reach opens a channel
    # northward, to Mare Frigoris, so the island's border passes south of it
    held = ndimage.binary_fill_holes(keep)
    for sx, sy in src.seeds_of[103]:
        if not held[sy + grid.R, sx + grid.R]:
            continue
        for x in range(sx - 2, sx + 3):
            for y in range(sy - 2, grid.R):
                keep[y + grid.R, x + grid.R] = False
    return maria.largest(keep)


def connected_maria(src, masks):
    """connected_maria_mask with each small area against the connected
    maria, yet outside their border: where the border would ring ground
    that the wider gaps about the areas leave open (an area and the
    highland beyond it), a channel over the brightest ground between that
    ground and the ground outside leaves the maria; where no channel can,
    the gaps widen."""
    gaps = {s: SMALL_AREA_GAP for s in SMALL_AREAS}
    gaps[1] = CRISIUM_GAP
    m2, islands, rooms = connected_maria_mask(src, masks, gaps)
    kept = maria.points_mask_about(src.seeds_of[103])
    kept |= ndimage.binary_dilation(kept, structure=maria.EIGHT)
    kept |= grid.points_to_mask(set(src.layout.holds[103]) | {src.layout.grids[105]})
    for t in ISLANDS:
        kept |= ndimage.binary_dilation(islands[t], structure=maria.EIGHT, iterations=2)
    wide = beside_separate_areas(masks, {s: CRISIUM_GAP for s in gaps})
    for _ in range(4 * len(SMALL_AREAS)):
        lab, n = ndimage.label(newly_ringed(m2, wide))
        if n == 0:
            return m2, islands, rooms
        if not open_channel(src.albedo, m2, lab == 1, kept):
            break
    return connected_maria_mask(src, masks, {s: CRISIUM_GAP for s in gaps})


def fill_holes_apart(mask, wide):
    """The mask with the holes filled that it has with the wide gaps about
    the separate areas: ground it rings only with the narrow ones (an area
    and the highland beyond it) stays open, for a channel to join it to the
    ground outside."""
    return ndimage.binary_fill_holes(mask & ~wide) | mask


def newly_ringed(m2, wide):
    """The ground the mask rings that it would not ring with the wide gaps
    about the separate areas."""
    return ndimage.binary_fill_holes(m2) & ~m2 & ~ndimage.binary_fill_holes(m2 & ~wide)


def open_channel(albedo, m2, ringed, kept):
    """Takes out of the mask the brightest 4-connected path from the ground
    it rings to the open ground outside it; False where none runs clear of
    the kept cells."""
    inside = ndimage.binary_dilation(ringed) & m2
    outside = ndimage.binary_dilation(~ndimage.binary_fill_holes(m2)) & m2
    path = maria.brightest_path(albedo, grid.mask_to_points(m2 & ~kept),
                                grid.mask_to_points(inside & ~kept), grid.mask_to_points(outside & ~kept))
    if path is None:
        return False
    for p in path:
        maria.set_pt(m2, p, False)
    m2 &= maria.largest(m2)
    return True


def connected_maria_mask(src, masks, gaps):
    """The border of the connected maria: the main dark area without the
    separate ones (and the gaps about them), ringing its islands, with room
    about the later seeds and its extreme points where the layout puts them.
    Also the islands' masks and the discs of room that moved it."""
    layout = src.layout
    apart = beside_separate_areas(masks, gaps)
    wide = beside_separate_areas(masks, {s: CRISIUM_GAP for s in gaps})
    m2 = src.main.copy()
    m2 &= ~apart
    m2 &= src.boxes[103]
    m2 = maria.largest(m2)
    islands = {}
    for s, anchors in ((2857, [(12, 99), (-24, 81)]), (3749, [(76, 17)])):
        islands[s] = island_mask(src, m2, s, anchors)
        ring = ndimage.binary_dilation(islands[s], structure=maria.EIGHT, iterations=2) & ~islands[s]
        m2 |= ring & src.boxes[103]
    m2 = fill_holes_apart(m2, wide) & (grid.XS ** 2 + grid.YS ** 2 <= maria.OUTER ** 2)
    maria.settle_seeds(m2, src.seeds_of[103], src.seeds_besides(103))
    extremes = list(zip(layout.holds[103], (0, 0, 1, 1), (-1, 1, -1, 1)))
    bounds = src.boxes[103].copy()
    for p, key, sign in extremes:
        bounds &= ~maria.beyond_extreme(p, key, sign)
    rooms = maria.keep_room(m2, [(x, y) for pos, x, y, o in layout.seeds if o >= 8015], SEED_ROOM, bounds)
    m2 = maria.largest(fill_holes_apart(m2, wide))
    for p in src.seeds_of[103]:
        maria.attach(m2, p)
        maria.settle_seeds(m2, [p], [])
    for p, key, sign in extremes:
        maria.force_extreme(m2, p, key, sign)
    maria.attach(m2, layout.grids[105])
    return m2, islands, rooms


def beside_separate_areas(masks, gaps):
    """The cells the border of the connected maria leaves to the small mare
    areas and Mare Crisium: each area and the gap of cells about it. A small
    area lies against the connected maria where it can, their borders a grid
    unit apart, so the white between the two fills is no wider than a line."""
    out = np.zeros_like(masks[1])
    for s, gap in gaps.items():
        out |= ndimage.binary_dilation(masks[s], structure=maria.EIGHT, iterations=gap) if gap else masks[s]
    return out


def border_chain(src, s, masks, extremes_of, forbidden):
    """(border chain, points it must pass, first point) of record s: the
    traced border of its mask, its long straight stretches notched, off the
    forbidden points."""
    layout = src.layout
    m = masks[s]
    if not m.any():
        raise RuntimeError(f'empty mask for {s}')
    extremes = extremes_of.get(s) or maria.reach_extents(m, layout.extents[s], src.boxes[s])
    must = set(extremes) | set(layout.holds.get(s, []))
    trace = lambda mm: chains.trace_boundary(grid.mask_to_points(mm))
    if s not in ISLANDS:
        keep = grid.points_to_mask(must | ({layout.grids[s + 2]} if s + 2 in layout.grids else set()))
        keep |= maria.points_mask_about(src.seeds_of.get(s, []))
        keep |= ndimage.binary_dilation(maria.points_mask_about(layout.encloses.get(s, [])))
        for t in ISLANDS:
            keep |= ndimage.binary_dilation(masks[t], structure=maria.EIGHT, iterations=3)
        free = None
        if s in SMALL_AREAS:
            free = src.boxes[s].copy()
            for t, mt in masks.items():
                if t != s:
                    free &= ~ndimage.binary_dilation(mt, structure=maria.EIGHT, iterations=2)
            for p in src.seeds_besides(s):
                free &= ~maria.points_mask_about([p])
        maria.break_straight_runs(m, src.albedo, keep, trace, free)
    chain = maria.clear_points(m, forbidden - must - {layout.grids.get(s + 2)}, trace)
    return chain, must, layout.grids.get(s + 2)
