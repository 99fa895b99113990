#pragma once
// The handlers of the five map record kinds. Each is called by the map walk
// with map_cursor just behind the record's header, reads its pairs through
// read_map_point, draws them in grey and leaves map_cursor just behind the
// record's last pair. All drawing is grey (210, 210, 210) with the colour
// given explicitly; grey is also the border of every flood fill.
//
// Arguments of all five: point_count (pairs of a closed_outline or
// clipped_polyline; not used by the one-pair kinds; never changed),
// map_cursor (advanced by 2 per pair read), the disc centre and radius in
// pixels, and the picture.
//
// Broken records stay inside the table: a handler reads only the pairs that
// lie wholly within positions 1..kMapStreamLength and none for a point_count below 1.

#include <cstdint>

#include "render/picture_surface.h"

namespace selvarin {

inline constexpr Rgb kMapGrey = rgb(210, 210, 210);
inline constexpr Rgb kDiscWhite = rgb(255, 255, 255);

// Pixel of the first point, a line to each further point, and a closing line
// back to the first pixel. No visibility test: hidden parts are drawn where
// they project. A record of no pairs draws nothing.
void draw_closed_outline(const std::int32_t& point_count, std::int32_t& map_cursor,
                         std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                         PictureSurface& picture);
// An open polyline broken at hidden points (point_depth < 0): each visible
// stretch starts with a pixel at its first point and joins the later points
// by lines; no line crosses a hidden point.
void draw_clipped_polyline(const std::int32_t& point_count, std::int32_t& map_cursor,
                           std::int16_t centre_x, std::int16_t centre_y,
                           std::int16_t disc_radius, PictureSurface& picture);
// One pixel when point_depth >= 0.
void draw_clipped_dot(const std::int32_t& point_count, std::int32_t& map_cursor,
                      std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                      PictureSurface& picture);
// One pixel, always.
void draw_plain_dot(const std::int32_t& point_count, std::int32_t& map_cursor,
                    std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                    PictureSurface& picture);
// A grey flood fill from the point when its pixel is white; otherwise (grey,
// black background, outside the picture) nothing.
void draw_fill_seed(const std::int32_t& point_count, std::int32_t& map_cursor,
                    std::int16_t centre_x, std::int16_t centre_y, std::int16_t disc_radius,
                    PictureSurface& picture);

// Sets the fill colour to grey and floods from (x, y) through side neighbours
// up to grey pixels.
void flood_fill_grey(PictureSurface& picture, std::int16_t x, std::int16_t y);

// The number of pairs of a record of point_count pairs, whose first pair
// stands at map_cursor, that lie wholly within the stream: 0 for a count
// below 1, at most what is left up to position kMapStreamLength.
std::int32_t pairs_within_stream(std::int32_t point_count, std::int32_t map_cursor);

}  // namespace selvarin
