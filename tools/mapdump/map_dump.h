#pragma once
// The map stream as text: positions 1 to kMapStreamLength, one value a line,
// each in the shortest decimal form that reads back as exactly that double.

#include <ostream>
#include <string>

namespace selvarin::tools {

// A whole number as an integer ("99", "0", "-30"; "-0" for a negative zero,
// which only a broken loader writes); any other value in the shortest form of
// std::to_chars that reads back exactly ("-67.36509355585", "1e-05").
std::string map_value_text(double value);

// Writes map_value_text of map_stream[1] .. map_stream[kMapStreamLength],
// each followed by a newline. The stream is written as it stands: the caller
// loads it first.
void write_map_dump(std::ostream& out);

}  // namespace selvarin::tools
