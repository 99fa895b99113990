// libFuzzer target: arbitrary bytes as a settings file and as a number text.
// Besides crashes and sanitizer reports it checks the properties the window
// relies on: the number reader never gives a NaN, an update of one key reads
// back and leaves another section's key alone, and a restored value's text
// reads back as the same number.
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

  double value = selvarin::numeric_value_of_text(bytes);
  check(!std::isnan(value));
  // What start-up does with a stored value: 4 characters, number, text.
  double restored = selvarin::numeric_value_of_text(bytes.substr(0, 4));
  check(std::isfinite(restored));
  check(selvarin::numeric_value_of_text(selvarin::text_of_setting_value(restored)) == restored);

  auto other_before = selvarin::profile_value(bytes, "settings", "north_up");
  selvarin::profile_value(bytes, "position", "lon_deg");
  std::string updated = selvarin::profile_with_value(bytes, "position", "lon_deg", "12");
  check(selvarin::profile_value(updated, "position", "lon_deg") == "12");
  check(selvarin::profile_value(updated, "settings", "north_up") == other_before);
  return 0;
}
