// libFuzzer target: arbitrary bytes as a settings file and as a number text.
// Besides crashes and sanitizer reports it checks the properties the window
// relies on: the number reader never gives a NaN, an update of one key reads
// back and leaves another section's key alone, and a restored value's text
// reads back as the same number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ephemeris/numeric_text.h"
#include "ui/profile_file.h"
#include "ui/settings_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  double number = selvarin::numeric_value_of_text(bytes);
  check(!std::isnan(number));
  // What start-up does with a stored value: 4 characters, number, text.
  double restored = selvarin::numeric_value_of_text(bytes.substr(0, 4));
  check(std::isfinite(restored));
  check(selvarin::numeric_value_of_text(selvarin::text_of_setting_value(restored)) == restored);

  // The first byte tells how many of the next bytes (0 to 7) form a value to
  // write; the rest is the file.
  std::size_t value_length = size > 0 ? std::min<std::size_t>(data[0] % 8, size - 1) : 0;
  std::string_view value = bytes.substr(size > 0 ? 1 : 0, value_length);
  std::string_view file = bytes.substr(size > 0 ? 1 + value_length : 0);
  // What reads back: the value up to a zero, CR or LF, without outer blanks.
  std::string_view expected = value.substr(0, value.find_first_of(std::string_view("\0\r\n", 3)));
  while (!expected.empty() && (expected.front() == ' ' || expected.front() == '\t')) expected.remove_prefix(1);
  while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t')) expected.remove_suffix(1);

  auto other_before = selvarin::profile_value(file, "settings", "north_up");
  selvarin::profile_value(file, "position", "lon_deg");
  std::string updated = selvarin::profile_with_value(file, "position", "lon_deg", value);
  check(selvarin::profile_value(updated, "position", "lon_deg") == std::string(expected));
  check(selvarin::profile_value(updated, "settings", "north_up") == other_before);
  return 0;
}
