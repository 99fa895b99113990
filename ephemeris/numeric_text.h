#pragma once
// The one reader of numbers typed into the fields or stored in the settings
// file: the numeric value of a text's leading number.

#include <cstdint>
#include <string_view>

namespace selvarin {

// Value of the longest leading number of text: leading blanks (space, tab)
// skipped, then an optional sign, digits, an optional decimal point with
// digits, an optional exponent (e or E, optional sign, digits). Reading stops
// at the first character that cannot continue the number, or at a zero
// character. A text without a leading number has the value 0. There are no
// hexadecimal, infinity or NaN forms; a magnitude beyond the double range
// gives +-infinity, never a NaN.
double numeric_value_of_text(std::string_view text);

// v rounded to the nearest integer, ties to the even one, as a 16-bit signed
// integer. False (and out untouched) when the rounded value lies outside
// -32768..32767 or v is not finite.
bool nearest_int16(double v, std::int16_t& out);

}  // namespace selvarin
