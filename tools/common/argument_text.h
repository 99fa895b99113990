#pragma once
// The developer tools' numeric arguments, read strictly: a text that is not
// wholly the number asked for is refused, never read as 0, cut short or
// wrapped around.

#include <charconv>
#include <string_view>

namespace selvarin::tools {

// Whether text is a decimal number in the form a field of the window holds:
// an optional minus sign, one or more digits 0 to 9, optionally a full stop
// and one or more digits (5, 05, -5, 2.5). No blank, plus sign, exponent or
// trailing text; the picture command then reads the value as the window does.
inline bool is_decimal_argument(std::string_view text) {
  auto digits = [&text] {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    text.remove_prefix(n);
    return n > 0;
  };
  if (text.starts_with('-')) text.remove_prefix(1);
  if (!digits()) return false;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    if (!digits()) return false;
  }
  return text.empty();
}

// A picture size "WIDTHxHEIGHT" in pixels, each side plain digits and 1 to
// max_side; false for anything else (a sign, a blank, trailing text, a
// number beyond any int), and then width and height are unchanged.
inline bool parse_size_argument(std::string_view text, int max_side, int& width, int& height) {
  auto side = [max_side](std::string_view digits, int& value) {
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() && value >= 1 &&
           value <= max_side;
  };
  std::size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !side(text.substr(0, x), w) || !side(text.substr(x + 1), h))
    return false;
  width = w;
  height = h;
  return true;
}

}  // namespace selvarin::tools
