#include "tools/mapdump/map_dump.h"

#include <charconv>
#include <cmath>

#include "mapdata/map_stream.h"

namespace selvarin::tools {

std::string map_value_text(double value) {
  // 400 characters hold any double in fixed notation; the shortest general
  // form needs at most 24.
  char text[400];
  // Plain shortest form switches to an exponent for whole numbers from 1e5
  // on ("1e+05"); fixed notation keeps every whole number an integer.
  const bool whole = std::isfinite(value) && value == std::trunc(value);
  const std::to_chars_result result =
      whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

void write_map_dump(std::ostream& out) {
  for (std::int32_t position = 1; position <= kMapStreamLength; ++position) {
    out << map_value_text(map_stream[position]) << '\n';
  }
}

}  // namespace selvarin::tools
