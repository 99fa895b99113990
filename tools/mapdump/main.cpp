// selvarin_mapdump
//
// Runs the fourteen map loaders as start-up does and prints positions 1 to
// 27084 of the map stream in order, one value a line, in the shortest form
// that reads back exactly (whole numbers as integers). Exits 1 when the
// output cannot be written, 2 when given any argument.

#include <cstdio>
#include <iostream>

#include "mapdata/map_stream.h"
#include "tools/mapdump/map_dump.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: selvarin_mapdump > map_stream.txt\n");
    return 2;
  }
  selvarin::load_map_stream();
  selvarin::tools::write_map_dump(std::cout);
  std::cout.flush();
  return std::cout ? 0 : 1;
}
