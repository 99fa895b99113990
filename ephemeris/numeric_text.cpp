#include "ephemeris/numeric_text.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace selvarin {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double numeric_value_of_text(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Collect the number's characters into a plain decimal text that strtod
  // reads exactly; the extent is decided here, so strtod never sees a
  // hexadecimal, infinity or NaN form.
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < n && is_digit(text[i])) number += text[i++], ++digits;
  if (i < n && text[i] == '.') {
    number += text[i++];
    while (i < n && is_digit(text[i])) number += text[i++], ++digits;
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) exponent += text[j++];
      number += exponent;
    }
  }
  // strtod in the "C" locale: the full stop is the decimal point whatever the
  // user's regional settings. It gives +-HUGE_VAL (infinity) on overflow and
  // 0 on underflow.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(number.c_str(), nullptr, c_locale);
}

bool nearest_int16(double v, std::int16_t& out) {
  if (!std::isfinite(v)) return false;
  double r = std::nearbyint(v);  // default rounding: to nearest, ties to even
  if (r < -32768 || r > 32767) return false;
  out = static_cast<std::int16_t>(r);
  return true;
}

}  // namespace selvarin
