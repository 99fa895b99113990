#pragma once
// The argument of one term of a trigonometric series, formed in degrees in
// the order its operands are written. Floating-point addition does not
// associate, so M - M' + 2D must be (M - M') + 2 * D and not 2 * D + M - M'
// to reproduce the last digits; the tables therefore carry the written order
// of their operands besides the multipliers.

#include <string_view>

namespace selvarin {

// Sums multiplier_of(c) * value_of(c) for each element letter c of order,
// left to right, starting from the first operand. The result is degrees and
// is never reduced: a combined argument can reach several full turns.
// Adding k * x for a negative k is exactly the subtraction of |k| * x.
template <class MultiplierOf, class ValueOf>
constexpr double series_argument(std::string_view order, MultiplierOf multiplier_of,
                                 ValueOf value_of) {
  double argument = 0;
  for (char element : order) argument = argument + multiplier_of(element) * value_of(element);
  return argument;
}

}  // namespace selvarin
