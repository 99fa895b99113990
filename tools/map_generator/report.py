"""REPORT.md: what the generator chose, and how the map meets its facts."""
from collections import Counter

import build_mare
import fill_check
import grid
import holes
import maria
import stream_facts
import verify


def _rooms(builder):
    pos_of = {(x, y): pos for pos, x, y, o in builder.layout.seeds}
    return ", ".join(f"{pos_of[p]} ({'taken in' if inside else 'left out'}, {n} cells)"
                     for p, inside, n in builder.mare_rooms)


def longest_run(builder):
    """Grid units of the longest stretch of the mare borders and islands
    (records 1 to 12) along one grid row or column."""
    best = 0
    for s in builder.order:
        if s >= holes.FIRST_SMALL:
            break
        pts = builder.records[s].points
        ring = pts[:-1] if len(pts) > 1 and pts[-1] == pts[0] else pts
        for run in maria.straight_runs(ring, longest=0):
            best = max(best, abs(run[-1][0] - run[0][0]) + abs(run[-1][1] - run[0][1]))
    return best


def _rules(builder):
    """The report's section on how each part of the map was chosen."""
    return ["## Rules of choice", "",
            "- The mare borders (positions 1 to 3912) are the traced borders of the mare mask, cut",
            "  to the extents the layout gives and reaching each extreme point it names; the islands",
            "  are the bright areas inside the connected maria, ringed by mare cells where the mask",
            "  leaves them open.",
            "- A small mare area is the dark ground its seeds hold against the ground outside its",
            "  extents: from the darkest core about the seeds that keeps off the sides of its box",
            "  and from all around the box at once, flooded by rising albedo, the two meeting along",
            "  the brightest ridge between them (a watershed). It keeps off the box's sides, reaches",
            "  each bound over the darkest ground, and stays one cell apart from the other small areas",
            "  and lies against the border of the connected maria, a grid unit from it, so that no",
            "  white frame parts the two fills; the connected maria take the dark ground it leaves.",
            "  Where the two together would ring ground the maria do not hold (the area and the",
            "  highland beyond it), a channel over the brightest ground between it and the highland",
            "  outside leaves the maria.",
            f"- Where a mare border keeps to one grid row or column for more than {maria.LONGEST_RUN} units, the",
            "  brightest border cell in the middle third of that stretch leaves the area (or, where",
            "  those must stay, the darkest cell beside it joins).",
            f"- The border of the connected maria keeps a disc of {build_mare.SEED_ROOM} grid units about each seed",
            "  of an outline from 8015 on wholly on one side, so that outline need not cross it: the",
            "  side where most of the disc lies, or outside where the disc passes the border's",
            "  extreme points; a disc that would cut the maria or close off a bay stays as the",
            "  albedo map has it. It moved the border about the seeds at:",
            "  " + _rooms(builder) + ".",
            "- A seed's outline is the named feature that holds the seed (the nearest crater, lacus",
            "  or mare whose extent covers it), or, where none does, the dark patch of the albedo",
            "  map about the seed.",
            "- Other outlines: craters of the region the stretch describes, of a size that suits the",
            "  pair count; where none fits, a patch of the albedo map (darker or brighter than a",
            "  threshold) in that region; where the region holds none, anywhere on the near side.",
            "- The centres, the step tables of a single record and the stroke tables of the layout",
            "  (those not marked unmet) hold for every outline as it is placed: its centre in each",
            "  box, its steps in the table's bins, each two-pair stroke in a bin with room left. A",
            "  record whose region holds no feature with such steps goes on the nearest that has them.",
            "- A seedless outline inside a filled mare stays white inside, so there it is a feature",
            f"  that leaves at most {holes.HOLE_AREA} dark grid points white off its line ({holes.HOLE_ALLOWANCE} away from",
            f"  it) and at most {holes.HOLE_PIXELS} pixels of dark ground white in the 600 x 600 picture at zero",
            f"  libration, and never a dark patch about more than {holes.HOLE_ALLOWANCE} points of the mare: a bright crater or",
            "  patch, or a wrinkle ridge of the nomenclature drawn as a band two grid points wide",
            "  along the grid direction in which it is brightest; inside Mare Crisium, too small for",
            "  a whole ridge, the part of a ridge inside the mare.",
            f"- Such an outline never comes next to another record's line more than {holes.LIMB_PINCH_LINES} grid units",
            f"  from the centre, nor next to the line of a filled mare's border more than {holes.LIMB_PINCH}: a",
            "  libration toward that limb draws the lines together and the ground the outline closes",
            "  off with them stays white.",
            "- Pairs along a feature's border: an exact-count search over the border chain; a step",
            "  may cut across border cells within 1 grid unit of it (2.5 for the outlines that hold",
            "  the rooms of the dot strips).", ""]


def write(builder, stream, path, extra=(), runs=((), (), ()), unmet_runs=()):
    layout = builder.layout
    recs = [builder.records[s] for s in builder.order]
    lines = ["# The built-in lunar map: generator report", "",
             "Written by `generate.py`; a rerun writes it again byte for byte.", ""]
    lines += ["## Sources", "",
              "- Albedo: `/usr/share/stellarium/textures/moon.png` (1024 x 512, equirectangular),",
              "  box-averaged over each cell of the 251 x 251 near-side grid (5 x 5 samples a cell).",
              f"- Mare mask: albedo below {84} of 255, the valley of the histogram; dark specks and",
              "  bright holes under 8 cells dropped.",
              "- Named features: `/usr/share/stellarium/data/nomenclature.dat` (IAU), craters (AA),",
              "  satellite craters (SF), lacus, maria, sinus, paludes; a crater's rim is the border of",
              "  the grid points within its radius of its centre.", ""]
    lines += _rules(builder)
    lines += ["## Seeds", "", "| seed | outline | feature |", "|---|---|---|"]
    for pos, x, y, o in layout.seeds:
        lines.append(f"| {pos} | {o} | {builder.records[o].source} |")
    lines.append("")
    zeros = Counter()
    for p, t in stream.items():
        if t == "0" and p <= 19422:
            zeros[(p - 1) // 2000 + 1] += 1
    far = sum(1 for r in recs for p in r.points if grid.dist(p) >= 112.1)
    far6 = sum(1 for r in recs if r.start >= 18001 for p in r.points if grid.dist(p) >= 112.1)
    farthest = max(grid.dist(p) for r in recs for p in r.points)
    closed = sum(1 for r in recs if r.points[-1] == r.points[0])
    exceptions = len(layout.canonical_lat) + len(layout.canonical_lon)
    lines += ["## Figures reached", "",
              f"- Closed outlines: {len(recs)} records, {sum(r.count for r in recs)} pairs, "
              f"{closed} ending on their first pair.",
              f"- Outline points 112.1 grid units or more from the centre: {far} ({far6} in 18001 to "
              f"19422); the farthest {farthest:.2f}.",
              f"- Coordinates one unit off the correctly rounded 13th digit: only the {exceptions} rows"
              " and points the layout names; every other value is correctly rounded.",
              f"- Longest stretch of a mare border (records 1 to 12) along one grid row or column: "
              f"{longest_run(builder)} grid units.", ""]
    fills, unmet_fills = fill_check.section(builder.albedo)
    hole_rows = holes.survey(builder)
    unmet = verify.verify(builder, stream) + list(unmet_runs) + unmet_fills + holes.unmet(hole_rows)
    if longest_run(builder) > maria.LONGEST_RUN:
        unmet.append(f"a mare border keeps to one grid row or column for {longest_run(builder)} units")
    shape_unmet = verify.shape_facts_not_met(layout, stream)
    lines += ["## Facts not met", ""]
    lines += [f"- {u}" for u in unmet] or ["None."]
    lines += ["", "### Shape and order facts not met", ""]
    lines += shape_unmet or ["None."]
    lines += ["", "## Coverage of the original digitising (not binding)", "",
              "Longitude, latitude, grid x, grid y and distance from the centre of the closed-outline",
              "pairs stored in each range: the layout's aim beside what the map reaches.", ""]
    lines += stream_facts.coverage_lines(layout, stream)
    lines.append("")
    lines += fills
    white, n_white = fill_check.holes_section(holes.filled_area(builder))
    lines += white
    lines += holes.section(hole_rows)
    lines += list(extra)
    lines += ["## Records", "", "| start | pairs | ends on first | feature |", "|---|---|---|---|"]
    for r in recs:
        lines.append(f"| {r.start} | {r.count} | {'yes' if r.points[-1] == r.points[0] else 'no'} "
                     f"| {r.source} |")
    lines.append("")
    titles = ("Limb-zone polylines and limb dots", "Single dots", "Libration-zone polylines")
    for title, recs_of_run in zip(titles, runs):
        if not recs_of_run:
            continue
        lines += [f"## {title}", "", "| start | kind | pairs | feature |", "|---|---|---|---|"]
        for r in recs_of_run:
            lines.append(f"| {r.start} | {r.kind} | {r.count} | {r.source} |")
        lines.append("")
    with open(path, "w", encoding="utf-8") as fh:
        fh.write("\n".join(lines))
    return unmet
