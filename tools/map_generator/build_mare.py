"""The twelve mare borders and islands at the head of the stream."""
import math

import numpy as np
from scipy import ndimage

import chains
import grid
import lunar_sources
import maria

PLATO = 3457
SEED_ROOM = 4   # grid units about another outline's seed kept on one side of the big border


def mare_records(L, forbidden):
    """dict start -> (border chain, points it must pass, first point) for the
    first twelve records; their masks; and the seeds' discs of room that moved
    the border of the connected maria."""
    alb = lunar_sources.sample_albedo(lunar_sources.load_albedo())
    dark = maria.dark_mask(alb)
    main = maria.largest(dark)
    boxes = {s: maria.box_mask(e) for s, e in L.extents.items()}
    seeds_of = {}
    for pos, x, y, o in L.seeds:
        seeds_of.setdefault(o, []).append((x, y))
    masks = {}
    extremes_of = {}
    small = [3299, 3353, 3417, 3565, 3479, 3635, 3851]
    for s in small + [1]:
        m = dark & boxes[s]
        keep = np.zeros_like(m)
        for p in seeds_of[s]:
            c = maria.component_at(m, p)
            if not c.any():
                c = grid.points_to_mask(grid.cap_points(*grid.lonlat(p), 1.0)) & boxes[s]
            keep |= c
        for p in L.encloses.get(s, []):
            keep |= grid.points_to_mask({(p[0] + dx, p[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}) & boxes[s]
        mk = ndimage.binary_fill_holes(keep | (ndimage.binary_dilation(keep) & m))
        avoid = np.zeros_like(mk)
        for t, mt in masks.items():
            avoid |= ndimage.binary_dilation(mt, structure=maria.EIGHT, iterations=1)
        mk &= ~avoid
        maria.settle_seeds(mk, seeds_of[s], [(x, y) for pos, x, y, o in L.seeds if o != s], inside=False)
        masks[s] = maria.largest(mk & boxes[s])
        extremes_of[s] = maria.reach_extents(masks[s], L.extents[s], boxes[s], avoid)
    # the first steps of the Crisium border: the western edge x = -112 from y = 30 to 34
    m1 = masks[1]
    for y in range(30, 35):
        maria.set_pt(m1, (-112, y))
        maria.set_pt(m1, (-113, y), False)
    maria.set_pt(m1, (-111, 35))
    maria.set_pt(m1, (-112, 35), False)
    maria.set_pt(m1, (-113, 35), False)
    # the border of the connected maria: the main dark area without the separate ones
    m2 = main.copy()
    for s in small + [1]:
        m2 &= ~ndimage.binary_dilation(masks[s], structure=maria.EIGHT, iterations=2)
    m2 &= boxes[103]
    m2 = maria.largest(m2)
    # islands: bright areas inside the border
    isl = {}
    for s, anchors in ((2857, [(12, 99), (-24, 81)]), (3749, [(76, 17)])):
        bright = ~m2 & boxes[s]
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
        m2 |= ring & boxes[103]
    masks[2857], masks[3749] = isl[2857], isl[3749]
    m2 = ndimage.binary_fill_holes(m2) & (grid.XS ** 2 + grid.YS ** 2 <= maria.OUTER ** 2)
    maria.settle_seeds(m2, seeds_of[103], [(x, y) for pos, x, y, o in L.seeds if o != 103])
    extremes = list(zip(L.holds[103], (0, 0, 1, 1), (-1, 1, -1, 1)))
    bounds = boxes[103].copy()
    for p, key, sign in extremes:
        bounds &= ~maria.beyond_extreme(p, key, sign)
    rooms = maria.keep_room(m2, [(x, y) for pos, x, y, o in L.seeds if o >= 8015], SEED_ROOM, bounds)
    m2 = maria.largest(ndimage.binary_fill_holes(m2))
    for p in seeds_of[103]:
        maria.attach(m2, p)
        maria.settle_seeds(m2, [p], [])
    for p, key, sign in extremes:
        maria.force_extreme(m2, p, key, sign)
    maria.attach(m2, L.grids[105])
    masks[103] = m2
    out = {}
    for s in [1, 103, 2857, 3299, 3353, 3417, 3479, 3565, 3635, 3749, 3851]:
        m = masks[s]
        if not m.any():
            raise RuntimeError(f'empty mask for {s}')
        extremes = extremes_of.get(s) or maria.reach_extents(m, L.extents[s], boxes[s])
        must = set(extremes) | set(L.holds.get(s, []))
        trace = lambda mm: chains.trace_boundary(grid.mask_to_points(mm))
        chain = maria.clear_points(m, forbidden - must - {L.grids.get(s + 2)}, trace)
        first = L.grids.get(s + 2)
        out[s] = (chain, must, first)
    return out, masks, rooms
