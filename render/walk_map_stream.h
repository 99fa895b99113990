#pragma once
// The walk of the map stream: every record from position 1 to the end of the
// table, each handed to the handler of its type code, with the progress
// reported on the way.

#include <cstdint>

#include "render/picture_surface.h"
#include "render/render_progress.h"

namespace selvarin {

// Walks map_stream from position 1 until map_cursor has passed position
// kMapStreamLength. At a record start more than 1000 positions past the last
// progress update (0 before the first) it reports floor(map_cursor / 1000).
// A type code not among the five reads no pair: the walk goes on right after
// its two header positions. A broken stream never makes the walk read beyond
// position kMapStreamLength: a record whose pairs (or whose header) run past
// it is drawn up to its last whole pair there and ends the walk; a
// point_count below 1 reads no pair.
void walk_map_stream(std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                     PictureSurface& picture, RenderProgress& progress);

}  // namespace selvarin
