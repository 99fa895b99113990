#pragma once
// Comparison of a computed value with a value printed to a given number of
// decimals: they agree when the computed value rounds to the printed one,
// that is, when they differ by at most half a unit of the last decimal.

#include <cmath>

#include <gtest/gtest.h>

namespace selvarin::testing {

struct PrintedValue {
  const char* name;
  double computed;
  double printed;
  int decimals;  // decimals of the printed value
};

// Half a unit of the last printed decimal: the tolerance of every row.
inline double half_unit_of_last_decimal(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

template <std::size_t N>
void expect_printed_values(const PrintedValue (&rows)[N]) {
  for (const PrintedValue& row : rows)
    EXPECT_NEAR(row.computed, row.printed, half_unit_of_last_decimal(row.decimals)) << row.name;
}

}  // namespace selvarin::testing
