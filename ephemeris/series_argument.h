#pragma once
// The argument of one term of a trigonometric series, formed in degrees in
// the order its operands are written (rule 1 of "How the last printed digits
// are kept", ephemeris/README.md): the tables carry that order besides the
// multipliers, since M - M' + 2D must be (M - M') + 2 * D.

#include <array>
#include <cstddef>
#include <string_view>

namespace selvarin {

// For each element letter c of order, left to right, adds multipliers[i] *
// values[i], where i is the place of c in alphabet. The result is degrees
// and is never reduced: a combined argument can reach several full turns.
// Adding k * x for a negative k is exactly the subtraction of |k| * x, and
// 0 + x is x, so the first operand enters unchanged.
template <std::size_t N>
constexpr double series_argument(std::string_view order, std::string_view alphabet,
                                 const std::array<int, N>& multipliers,
                                 const std::array<double, N>& values) {
  double argument = 0;
  for (char c : order) {
    const std::size_t i = alphabet.find(c);
    argument = argument + multipliers[i] * values[i];
  }
  return argument;
}

}  // namespace selvarin
