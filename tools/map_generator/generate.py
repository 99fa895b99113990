#!/usr/bin/python3
"""Generates the built-in lunar map: positions 1 to 19422 (the closed
outlines), 19423 to 26872 (the limb-zone polylines, limb dots, single dots
and libration-zone polylines) and 26873 to 27084 (the fill seeds) of the
map stream, as the loader sources mapdata/map_stream_01.cpp .. 14.cpp, and
REPORT.md beside this file. Positions the layout still marks pending stay
zero.

Usage: /usr/bin/python3 tools/map_generator/generate.py
Needs Debian's stellarium-data, python3-numpy, python3-scipy, python3-pil and
python3-mpmath. A rerun writes the same files byte for byte.

While working on the later runs, MAP_GENERATOR_CACHE=FILE keeps the built
closed outlines in FILE (a pickle) and reuses them on the next run; delete
the file whenever the closed outlines or their layout change."""
import os
import pickle
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import build_map  # noqa: E402
import libration_zone  # noqa: E402
import limb_zone  # noqa: E402
import run_record  # noqa: E402
import single_dots  # noqa: E402
import trace_passes  # noqa: E402
import regions  # noqa: E402
import report  # noqa: E402
import write_sources  # noqa: E402
from layout import Layout  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))


def stream_texts(builder):
    """position -> stored text, and record start -> kind."""
    stream, starts = {}, {}
    for s in builder.order:
        rec = builder.records[s]
        starts[s] = 99
        stream[s] = "99"
        stream[s + 1] = str(rec.count)
        for k, p in enumerate(rec.points, start=1):
            lon, lat = builder.enc.pair(*p)
            stream[rec.pos(k)] = lon
            stream[rec.pos(k) + 1] = lat
    for pos, x, y, o in builder.layout.seeds:
        starts[pos] = 33
        stream[pos], stream[pos + 1] = "33", "1"
        stream[pos + 2], stream[pos + 3] = builder.enc.pair(x, y)
    return stream, starts


def built_outlines(layout):
    """The closed outlines and seeds, built or, for development, cached."""
    cache = os.environ.get("MAP_GENERATOR_CACHE")
    if cache and os.path.isfile(cache):
        with open(cache, "rb") as fh:
            builder = pickle.load(fh)
        builder.layout = layout
        return builder
    builder = build_map.MapBuilder(layout)
    builder.build()
    if cache:
        with open(cache, "wb") as fh:
            pickle.dump(builder, fh)
    return builder


def main():
    layout = Layout()
    builder = built_outlines(layout)
    retraced, re_ended, spurred, short, turned = trace_passes.run(builder)
    print(f"closed outlines retraced {retraced}, ended anew {re_ended}, spurs added {spurred}, "
          f"short records redrawn {short}, turned round {turned}", file=sys.stderr)
    stream, starts = stream_texts(builder)
    limb = limb_zone.build(builder)
    dots = single_dots.build(builder, limb)
    libz = libration_zone.build(layout)
    run_record.add_to_stream(limb + dots + libz, stream, starts)
    unmet_runs = (limb_zone.check(builder, limb) + single_dots.check(builder, limb, dots)
                  + libration_zone.check(layout, libz))
    write_sources.write_all(stream, starts, layout.pending, os.path.join(ROOT, "mapdata"))
    unmet = report.write(builder, stream, os.path.join(HERE, "REPORT.md"),
                         extra=libration_zone.figures(layout, libz),
                         runs=(limb, dots, libz), unmet_runs=unmet_runs)
    for u in unmet:
        print("not met:", u, file=sys.stderr)


if __name__ == "__main__":
    main()
