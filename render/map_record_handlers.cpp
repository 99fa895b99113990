/*
 * Turns map records into grey pixels, lines and fills. Each handler first limits its pair count to
 * what the table still holds, then lets read_map_point project a pair and move the shared cursor
 * on. The cursor is the link between records, so a pair is read even when it turns out to be
 * hidden. Fills rely on grey borders drawn by earlier records.
 */
#include "render/map_record_handlers.h"

#include <algorithm>

#include "mapdata/map_stream.h"
#include "render/view_rotation.h"

namespace selvarin {

std::int32_t pairs_within_stream(std::int32_t point_count, std::int32_t map_cursor) {
  if (point_count < 1 || map_cursor < 1) return 0;
  // Whole pairs only: a cursor at 27083 leaves 2 positions and so 1 pair, while 27084 leaves 1
  // position and so none.
  const std::int32_t left = std::max<std::int32_t>(kMapStreamLength - map_cursor + 1, 0) / 2;
  return std::min(point_count, left);
}

void draw_closed_outline(const std::int32_t& point_count, std::int32_t& map_cursor,
                         std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                         PictureSurface& picture) {
  const std::int32_t pairs = pairs_within_stream(point_count, map_cursor);
  if (pairs < 1) return;  // no first pixel to close on
  double depth = 0;
  std::int16_t x = 0, y = 0;
  read_map_point(depth, map_cursor, centre_x, centre_y, disc_radius, x, y);
  // x and y are overwritten by each further read, so the start is kept for the closing line.
  const std::int16_t first_x = x, first_y = y;
  // PSet also sets the surface's current point, from which the first LineTo starts.
  picture.PSet(x, y, kMapGrey);
  for (std::int32_t i = 2; i <= pairs; ++i) {
    read_map_point(depth, map_cursor, centre_x, centre_y, disc_radius, x, y);
    picture.LineTo(x, y, kMapGrey);
  }
  picture.LineTo(first_x, first_y, kMapGrey);
}

void draw_clipped_polyline(const std::int32_t& point_count, std::int32_t& map_cursor,
                           std::int16_t centre_x, std::int16_t centre_y,
                           std::int16_t disc_radius, PictureSurface& picture) {
  const std::int32_t pairs = pairs_within_stream(point_count, map_cursor);
  // True while the previous point was visible, which means the surface's current point can be
  // joined to the next one.
  bool pen_down = false;
  for (std::int32_t i = 1; i <= pairs; ++i) {
    double depth = 0;
    std::int16_t x = 0, y = 0;
    read_map_point(depth, map_cursor, centre_x, centre_y, disc_radius, x, y);
    if (depth >= 0) {
      if (pen_down) {
        picture.LineTo(x, y, kMapGrey);
      } else {
        // Moves the current point without a line, so a new visible stretch is not tied to the end
        // of the last one. Visible, hidden, visible thus gives two separate pixels.
        picture.PSet(x, y, kMapGrey);
      }
      pen_down = true;
    } else {
      pen_down = false;
    }
  }
}

namespace {

// Reads the one pair of a one-pair record; false when it does not lie within
// the stream (a broken record at the very end), in which case nothing is read.
bool read_single_point(std::int32_t& map_cursor, std::int16_t centre_x, std::int16_t centre_y,
                       std::int16_t disc_radius, std::int16_t& x, std::int16_t& y,
                       double& depth) {
  // On false the cursor stays where it is and x, y and depth keep the caller's values.
  if (pairs_within_stream(1, map_cursor) < 1) return false;
  read_map_point(depth, map_cursor, centre_x, centre_y, disc_radius, x, y);
  return true;
}

}  // namespace

void draw_clipped_dot(const std::int32_t&, std::int32_t& map_cursor, std::int16_t centre_x,
                      std::int16_t centre_y, std::int16_t disc_radius, PictureSurface& picture) {
  double depth = 0;
  std::int16_t x = 0, y = 0;
  // The read must stand first: it sets depth and advances the cursor past the pair, even for a
  // hidden dot.
  if (read_single_point(map_cursor, centre_x, centre_y, disc_radius, x, y, depth) && depth >= 0) {
    picture.PSet(x, y, kMapGrey);
  }
}

void draw_plain_dot(const std::int32_t&, std::int32_t& map_cursor, std::int16_t centre_x,
                    std::int16_t centre_y, std::int16_t disc_radius, PictureSurface& picture) {
  double depth = 0;
  std::int16_t x = 0, y = 0;
  if (read_single_point(map_cursor, centre_x, centre_y, disc_radius, x, y, depth)) {
    picture.PSet(x, y, kMapGrey);
  }
}

void draw_fill_seed(const std::int32_t&, std::int32_t& map_cursor, std::int16_t centre_x,
                    std::int16_t centre_y, std::int16_t disc_radius, PictureSurface& picture) {
  double depth = 0;
  std::int16_t x = 0, y = 0;
  // The pixel test follows the read, so the cursor advances whatever the colour. Requiring white
  // keeps a seed on a line, in a region already filled or on the black background from starting a
  // fill.
  if (read_single_point(map_cursor, centre_x, centre_y, disc_radius, x, y, depth) &&
      picture.Point(x, y) == kDiscWhite) {
    flood_fill_grey(picture, x, y);
  }
}

void flood_fill_grey(PictureSurface& picture, std::int16_t x, std::int16_t y) {
  // The same grey serves as fill and border, so painted pixels stop the fill by themselves. The
  // surface's fill colour remains grey afterwards.
  picture.set_fill_color(kMapGrey);
  picture.FloodFill(x, y, kMapGrey);
}

}  // namespace selvarin
