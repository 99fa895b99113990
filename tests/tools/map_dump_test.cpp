#include "tools/mapdump/map_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mapdata/map_stream.h"

namespace selvarin::tools {
namespace {

// Source: the decimal forms of these doubles written out by hand; every text
// but "-0" also reads back as the value through strtod.
TEST(MapValueText, PrintsTheShortestExactForm) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"type code", 99, "99"},
      {"point count", 1376, "1376"},
      {"zero", 0, "0"},
      {"negative zero", -0.0, "-0"},
      {"whole longitude", -30, "-30"},
      {"whole number from 1e5 on stays an integer", 100000, "100000"},
      {"largest 16-bit integer", 32767, "32767"},
      {"thirteen digits", -67.36509355585, "-67.36509355585"},
      {"twelve digits after the point", 6.772769952081, "6.772769952081"},
      {"one digit", 0.5, "0.5"},
      {"tenth, not its binary expansion", 0.1, "0.1"},
      {"small value", 1e-05, "1e-05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_value_text(c.value), c.text) << c.name;
    if (c.value != 0) {
      EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.name;
    }
  }
}

std::vector<std::string> dump_lines() {
  std::ostringstream out;
  write_map_dump(out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(out.str().back(), '\n');
  return lines;
}

// Source: a stream written here, one value a position.
TEST(WriteMapDump, WritesEveryPositionInOrder) {
  map_stream.fill(0.0);
  map_stream[0] = 5;  // not a position: never printed
  map_stream[1] = 99;
  map_stream[2] = 3;
  map_stream[3] = -1.25;
  map_stream[kMapStreamLength] = 33;
  const std::vector<std::string> lines = dump_lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMapStreamLength));
  EXPECT_EQ(lines[0], "99");
  EXPECT_EQ(lines[1], "3");
  EXPECT_EQ(lines[2], "-1.25");
  EXPECT_EQ(lines[3], "0");
  EXPECT_EQ(lines.back(), "33");
  map_stream.fill(0.0);
}

// Source: tools/map_generator/map_layout.txt, the values stored at the first
// positions (the header and first pair of Mare Crisium's border) and at the
// first fill seed.
TEST(WriteMapDump, PrintsTheBuiltInMap) {
  load_map_stream();
  const std::vector<std::string> lines = dump_lines();
  map_stream.fill(0.0);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMapStreamLength));
  struct Case {
    std::int32_t position;
    const char* text;
  };
  const Case cases[] = {
      {1, "99"}, {2, "50"}, {3, "-67.36509355585"}, {4, "13.88654036263"},
      {103, "99"}, {104, "1376"}, {26873, "33"}, {26874, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines[c.position - 1], c.text) << "line " << c.position;
}

}  // namespace
}  // namespace selvarin::tools
