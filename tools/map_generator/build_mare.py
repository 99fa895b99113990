"""The twelve mare borders and islands at the head of the stream."""
import numpy as np
from scipy import ndimage

import chains
import grid
import lunar_sources
import maria

PLATO = 3457
SEED_ROOM = 4   # grid units about another outline's seed kept on one side of the big border
# The records of the maria apart from the connected ones, in the order their masks are taken.
SMALL_MARIA = [3299, 3353, 3417, 3565, 3479, 3635, 3851]


def mare_records(layout, forbidden):
    """dict start -> (border chain, points it must pass, first point) for the
    first twelve records; their masks; and the seeds' discs of room that moved
    the border of the connected maria."""
    albedo = lunar_sources.sample_albedo(lunar_sources.load_albedo())
    dark = maria.dark_mask(albedo)
    main = maria.largest(dark)
    boxes = {s: maria.box_mask(e) for s, e in layout.extents.items()}
    seeds_of = {}
    for pos, x, y, o in layout.seeds:
        seeds_of.setdefault(o, []).append((x, y))
    masks, extremes_of = separate_maria(layout, dark, boxes, seeds_of)
    crisium_start(masks[1])
    connected = connected_maria_area(main, masks, boxes)
    isl = islands(connected, boxes, seeds_of)
    masks[2857], masks[3749] = isl[2857], isl[3749]
    masks[103], rooms = connected_maria_border(layout, connected, boxes, seeds_of)
    return border_chains(layout, masks, extremes_of, boxes, forbidden), masks, rooms


def separate_maria(layout, dark, boxes, seeds_of):
    """The masks of the separate maria and of Crisium, each the dark area
    about its seeds kept apart from those before it, and their extremes."""
    masks = {}
    extremes_of = {}
    for s in SMALL_MARIA + [1]:
        m = dark & boxes[s]
        keep = np.zeros_like(m)
        for p in seeds_of[s]:
            c = maria.component_at(m, p)
            if not c.any():
                c = grid.points_to_mask(grid.cap_points(*grid.lonlat(p), 1.0)) & boxes[s]
            keep |= c
        for p in layout.encloses.get(s, []):
            keep |= grid.points_to_mask({(p[0] + dx, p[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}) & boxes[s]
        mk = ndimage.binary_fill_holes(keep | (ndimage.binary_dilation(keep) & m))
        avoid = np.zeros_like(mk)
        for t, mt in masks.items():
            avoid |= ndimage.binary_dilation(mt, structure=maria.EIGHT, iterations=1)
        mk &= ~avoid
        maria.settle_seeds(mk, seeds_of[s], [(x, y) for pos, x, y, o in layout.seeds if o != s], inside=False)
        masks[s] = maria.largest(mk & boxes[s])
        extremes_of[s] = maria.reach_extents(masks[s], layout.extents[s], boxes[s], avoid)
    return masks, extremes_of


def crisium_start(m1):
    """The first steps of the Crisium border: the western edge x = -112 from y = 30 to 34."""
    for y in range(30, 35):
        maria.set_pt(m1, (-112, y))
        maria.set_pt(m1, (-113, y), False)
    maria.set_pt(m1, (-111, 35))
    maria.set_pt(m1, (-112, 35), False)
    maria.set_pt(m1, (-113, 35), False)


def connected_maria_area(main, masks, boxes):
    """The main dark area without the separate ones."""
    m2 = main.copy()
    for s in SMALL_MARIA + [1]:
        m2 &= ~ndimage.binary_dilation(masks[s], structure=maria.EIGHT, iterations=2)
    m2 &= boxes[103]
    return maria.largest(m2)


def islands(connected, boxes, seeds_of):
    """The bright areas inside the border of the connected maria; each one's
    ring is added to that area (in place)."""
    isl = {}
    for s, anchors in ((2857, [(12, 99), (-24, 81)]), (3749, [(76, 17)])):
        bright = ~connected & boxes[s]
        keep = np.zeros_like(bright)
        for p in anchors:
            keep |= maria.component_at(bright, p, structure=None)
        if s == 2857:
            plato = grid.points_to_mask({(x + dx, y + dy) for x in range(8, 18) for y in range(96, 102)
                                         for dx in (0,) for dy in (0,)})
            keep |= plato
            keep |= grid.points_to_mask(set(maria.line_points((12, 99), (-24, 81))))
            keep = ndimage.binary_dilation(keep, iterations=1) & boxes[s] | keep
        keep = maria.largest(ndimage.binary_fill_holes(keep))
        maria.settle_seeds(keep, [], seeds_of[103], radius=2, inside=False)
        # a seed of the connected maria in the island's reach opens a channel
        # northward, to Mare Frigoris, so the island's border passes south of it
        held = ndimage.binary_fill_holes(keep)
        for sx, sy in seeds_of[103]:
            if not held[sy + grid.R, sx + grid.R]:
                continue
            for x in range(sx - 2, sx + 3):
                for y in range(sy - 2, grid.R):
                    keep[y + grid.R, x + grid.R] = False
        keep = maria.largest(keep)
        isl[s] = keep
        ring = ndimage.binary_dilation(keep, structure=maria.EIGHT, iterations=2) & ~keep
        connected |= ring & boxes[103]
    return isl


def connected_maria_border(layout, m2, boxes, seeds_of):
    """The mask of the connected maria, holding its seeds and reaching its
    extremes, and the room kept about the seeds of the later outlines."""
    m2 = ndimage.binary_fill_holes(m2) & (grid.XS ** 2 + grid.YS ** 2 <= maria.OUTER ** 2)
    maria.settle_seeds(m2, seeds_of[103], [(x, y) for pos, x, y, o in layout.seeds if o != 103])
    extremes = list(zip(layout.holds[103], (0, 0, 1, 1), (-1, 1, -1, 1)))
    bounds = boxes[103].copy()
    for p, key, sign in extremes:
        bounds &= ~maria.beyond_extreme(p, key, sign)
    rooms = maria.keep_room(m2, [(x, y) for pos, x, y, o in layout.seeds if o >= 8015], SEED_ROOM, bounds)
    m2 = maria.largest(ndimage.binary_fill_holes(m2))
    for p in seeds_of[103]:
        maria.attach(m2, p)
        maria.settle_seeds(m2, [p], [])
    for p, key, sign in extremes:
        maria.force_extreme(m2, p, key, sign)
    maria.attach(m2, layout.grids[105])
    return m2, rooms


def border_chains(layout, masks, extremes_of, boxes, forbidden):
    """start -> (border chain, points it must pass, first point)."""
    out = {}
    for s in [1, 103, 2857, 3299, 3353, 3417, 3479, 3565, 3635, 3749, 3851]:
        m = masks[s]
        if not m.any():
            raise RuntimeError(f'empty mask for {s}')
        extremes = extremes_of.get(s) or maria.reach_extents(m, layout.extents[s], boxes[s])
        must = set(extremes) | set(layout.holds.get(s, []))
        trace = lambda mm: chains.trace_boundary(grid.mask_to_points(mm))
        chain = maria.clear_points(m, forbidden - must - {layout.grids.get(s + 2)}, trace)
        first = layout.grids.get(s + 2)
        out[s] = (chain, must, first)
    return out
