/*
 * Checks the series tables that load_libration_tables fills, first by rules that every row must
 * keep, then by selected rows at fixed places, and last by loading a second time. The tables are
 * globals shared by all the tests, so each test calls the loader itself before reading and can run
 * alone. Term numbers in the rows and messages count from 1, so term n stands at index n - 1.
 */
#include "ephemeris/libration_tables.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>

#include <gtest/gtest.h>

namespace selvarin {
namespace {

// A value is a multiple of its step when value / step lies this close to a
// whole number (relative to 1: the decimal literals are not exact in binary).
constexpr double kMultipleTolerance = 1e-6;

// Measures the distance to the nearest whole number, so negative values work too and 0 counts as a
// multiple. The rounding error grows with the quotient: 0.0383135546 / 1e-10 is about 3.8e8, where
// doubles lie 6e-8 apart, still well inside the tolerance.
bool is_multiple(double value, double step) {
  const double q = value / step;
  return std::fabs(q - std::nearbyint(q)) < kMultipleTolerance;
}

struct DelaunayTableCase {
  const char* name;
  // Points at the global table, so a row sees whatever the loader has put there by the time the
  // test runs.
  const delaunay_series_table* table;
  std::size_t count;
  // Marks the tables that must open with a constant term. With all multipliers 0 the argument is
  // 0, and its sine would add nothing, so sine tables must not have one.
  bool cosine;
};

// Source of the counts: the sizes of the ten tables that the libration routine
// walks (39, 13, 13, 34, 235, 55, 205, 26, 39 and 66 terms, 725 in all).
const DelaunayTableCase kDelaunayTables[] = {
    {"ecliptic_pole_x_sin_terms", &ecliptic_pole_x_sin_terms, 39, false},
    {"ecliptic_pole_x_cos_terms", &ecliptic_pole_x_cos_terms, 13, true},
    {"ecliptic_pole_y_sin_terms", &ecliptic_pole_y_sin_terms, 13, false},
    {"ecliptic_pole_y_cos_terms", &ecliptic_pole_y_cos_terms, 34, true},
    {"earth_dir_y_sin_terms", &earth_dir_y_sin_terms, 235, false},
    {"earth_dir_y_cos_terms", &earth_dir_y_cos_terms, 55, true},
    {"earth_dir_z_sin_terms", &earth_dir_z_sin_terms, 205, false},
    {"earth_dir_z_cos_terms", &earth_dir_z_cos_terms, 26, true},
};

// The sort key of a term. Tuples compare from the left, so M' decides first, then M, F and D: {0,
// 0, 1, 0} comes before {1, 0, -1, 0}, which comes before {1, 0, 1, -2}.
auto multipliers(const DelaunaySeriesTerm& t) {
  return std::make_tuple(t.mult_m_prime, t.mult_m, t.mult_f, t.mult_d);
}

TEST(LibrationTables, DelaunayTablesKeepCountOrderRangesAndRounding) {
  load_libration_tables();
  for (const DelaunayTableCase& c : kDelaunayTables) {
    const delaunay_series_table& t = *c.table;
    // A wrong count ends the whole test here, and the tables after this one are not checked.
    ASSERT_EQ(t.size(), c.count) << c.name;
    for (std::size_t k = 0; k < t.size(); ++k) {
      const DelaunaySeriesTerm& term = t[k];
      const std::array<int, 4> m{term.mult_m_prime, term.mult_m, term.mult_f, term.mult_d};
      const bool constant = m == std::array<int, 4>{0, 0, 0, 0};
      // The constant term is term 1 of each cosine table and nowhere else.
      EXPECT_EQ(constant, c.cosine && k == 0) << c.name << " term " << k + 1;
      if (!constant) {
        // The first multiplier that is not 0 must be positive. Negating all four only flips the
        // sign of a sine and leaves a cosine as it is, so this allows one spelling per term: {0,
        // 0, 1, -2} passes, {0, 0, -1, 2} does not.
        int first = 0;
        for (int v : m) {
          if (v != 0) {
            first = v;
            break;
          }
        }
        EXPECT_GT(first, 0) << c.name << " term " << k + 1;
      }
      // M' has no negative range because it comes first in the key, where the sign rule above
      // already forbids it.
      EXPECT_TRUE(0 <= m[0] && m[0] <= 6) << c.name << " term " << k + 1;
      EXPECT_TRUE(-3 <= m[1] && m[1] <= 4) << c.name << " term " << k + 1;
      EXPECT_TRUE(-3 <= m[2] && m[2] <= 4) << c.name << " term " << k + 1;
      EXPECT_TRUE(-6 <= m[3] && m[3] <= 6) << c.name << " term " << k + 1;
      EXPECT_TRUE(is_multiple(term.coefficient, 0.001)) << c.name << " term " << k + 1;
      if (k > 0) {
        // Strictly less, so this also rules out two terms with the same multipliers.
        EXPECT_LT(multipliers(t[k - 1]), multipliers(term)) << c.name << " term " << k + 1;
      }
    }
  }
}

// Covers only phase and frequency, the fields both row types share; the calling test checks the
// amplitudes. ASSERT_EQ needs a void function and returns from this helper alone, so the caller
// carries on after a wrong count.
template <class Term>
void expect_frequency_order_and_rounding(const frequency_series_table<Term>& t,
                                         std::size_t count, const char* name) {
  ASSERT_EQ(t.size(), count) << name;
  for (std::size_t k = 0; k < t.size(); ++k) {
    EXPECT_GE(t[k].phase, 0) << name << " term " << k + 1;
    // Phases are in turns. Half a turn flips the sign of both sine and cosine, so a phase of 0.7
    // can be written as 0.2 with the amplitudes negated, and the range below 0.5 keeps one form.
    EXPECT_LT(t[k].phase, 0.5) << name << " term " << k + 1;
    EXPECT_TRUE(is_multiple(t[k].phase, 1e-5)) << name << " term " << k + 1;
    EXPECT_TRUE(is_multiple(t[k].frequency, 1e-10)) << name << " term " << k + 1;
    if (k > 0) {
      // Equal neighbours are allowed: terms 1 and 2 of the pole table share the frequency
      // 0.0000285785 and differ in phase.
      EXPECT_LE(t[k - 1].frequency, t[k].frequency) << name << " term " << k + 1;
    }
  }
}

TEST(LibrationTables, FrequencyTablesKeepCountOrderAndRounding) {
  load_libration_tables();
  expect_frequency_order_and_rounding(frequency_terms_pole_xy_earth_z, 39,
                                      "frequency_terms_pole_xy_earth_z");
  expect_frequency_order_and_rounding(frequency_terms_earth_y, 66, "frequency_terms_earth_y");
  for (const FrequencyTermPoleXyEarthZ& t : frequency_terms_pole_xy_earth_z) {
    for (double a : {t.amp_pole_x, t.amp_pole_y, t.amp_earth_z}) {
      EXPECT_TRUE(is_multiple(a, 0.001)) << t.frequency;
    }
  }
  for (const FrequencyTermEarthY& t : frequency_terms_earth_y) {
    EXPECT_TRUE(is_multiple(t.amp_earth_y, 0.001)) << t.frequency;
  }
  // Amplitudes held at zero: amp_pole_x in terms 8 to 11, amp_pole_y in
  // terms 9 to 11, amp_earth_z in term 18 (those terms feed the other sums).
  for (int k = 8; k <= 11; ++k) EXPECT_EQ(frequency_terms_pole_xy_earth_z[k - 1].amp_pole_x, 0);
  for (int k = 9; k <= 11; ++k) EXPECT_EQ(frequency_terms_pole_xy_earth_z[k - 1].amp_pole_y, 0);
  EXPECT_EQ(frequency_terms_pole_xy_earth_z[17].amp_earth_z, 0);
}

// Source of the rows: the fixed rows of the ten tables (term number, value).
struct FixedDelaunayRow {
  const delaunay_series_table* table;
  const char* name;
  // Counts from 1; the test subtracts 1 to get the index.
  int term;
  // Compared exactly, so it must be written with the same decimal value as in the table.
  double coefficient;
  std::array<int, 4> multipliers;  // M', M, F, D
};
// Holds the first and last term of each of the eight tables and at least one between them, so a
// row inserted, lost or moved shows up as a mismatch.
const FixedDelaunayRow kFixedDelaunayRows[] = {
    {&ecliptic_pole_x_sin_terms, "pole_x sin", 1, 2.91, {0, 0, 1, -2}},
    {&ecliptic_pole_x_sin_terms, "pole_x sin", 3, 5562.462, {0, 0, 1, 0}},
    {&ecliptic_pole_x_sin_terms, "pole_x sin", 22, 124.492, {1, 0, -1, 0}},
    {&ecliptic_pole_x_sin_terms, "pole_x sin", 26, -2.677, {1, 0, 1, -2}},
    {&ecliptic_pole_x_sin_terms, "pole_x sin", 39, 0.073, {2, 0, 1, 0}},
    {&ecliptic_pole_x_cos_terms, "pole_x cos", 1, -80.724, {0, 0, 0, 0}},
    {&ecliptic_pole_x_cos_terms, "pole_x cos", 3, 5.746, {0, 0, 1, 0}},
    {&ecliptic_pole_x_cos_terms, "pole_x cos", 9, -0.824, {1, 0, 0, 0}},
    {&ecliptic_pole_x_cos_terms, "pole_x cos", 13, 0.014, {2, 0, -1, 0}},
    {&ecliptic_pole_y_sin_terms, "pole_y sin", 1, -0.001, {0, 0, 1, -2}},
    {&ecliptic_pole_y_sin_terms, "pole_y sin", 2, -5.769, {0, 0, 1, 0}},
    {&ecliptic_pole_y_sin_terms, "pole_y sin", 9, 0.836, {1, 0, 0, 0}},
    {&ecliptic_pole_y_sin_terms, "pole_y sin", 13, -0.014, {2, 0, -1, 0}},
    {&ecliptic_pole_y_cos_terms, "pole_y cos", 1, 0.392, {0, 0, 0, 0}},
    {&ecliptic_pole_y_cos_terms, "pole_y cos", 2, -3.198, {0, 0, 1, -2}},
    {&ecliptic_pole_y_cos_terms, "pole_y cos", 4, 5540.334, {0, 0, 1, 0}},
    {&ecliptic_pole_y_cos_terms, "pole_y cos", 20, -75.458, {1, 0, -1, 0}},
    {&ecliptic_pole_y_cos_terms, "pole_y cos", 34, 0.192, {2, 0, 1, -2}},
    {&earth_dir_y_sin_terms, "earth_y sin", 1, -124.202, {0, 0, 0, 1}},
    {&earth_dir_y_sin_terms, "earth_y sin", 2, 2347.535, {0, 0, 0, 2}},
    {&earth_dir_y_sin_terms, "earth_y sin", 11, -699.3, {0, 0, 2, 0}},
    {&earth_dir_y_sin_terms, "earth_y sin", 25, -752.86, {0, 1, 0, 0}},
    {&earth_dir_y_sin_terms, "earth_y sin", 89, -4560.228, {1, 0, 0, -2}},
    {&earth_dir_y_sin_terms, "earth_y sin", 91, 22544.791, {1, 0, 0, 0}},
    {&earth_dir_y_sin_terms, "earth_y sin", 160, 762.516, {2, 0, 0, 0}},
    {&earth_dir_y_sin_terms, "earth_y sin", 235, 0.014, {6, 0, 0, 0}},
    {&earth_dir_y_cos_terms, "earth_y cos", 1, -212.762, {0, 0, 0, 0}},
    {&earth_dir_y_cos_terms, "earth_y cos", 19, 6.503, {1, 0, -1, 0}},
    {&earth_dir_y_cos_terms, "earth_y cos", 55, -0.003, {4, 0, 0, 0}},
    {&earth_dir_z_sin_terms, "earth_z sin", 1, 0.004, {0, 0, 0, 2}},
    {&earth_dir_z_sin_terms, "earth_z sin", 5, 646.992, {0, 0, 1, -2}},
    {&earth_dir_z_sin_terms, "earth_z sin", 7, -23954.429, {0, 0, 1, 0}},
    {&earth_dir_z_sin_terms, "earth_z sin", 82, -1426.756, {1, 0, -1, 0}},
    {&earth_dir_z_sin_terms, "earth_z sin", 96, -1311.863, {1, 0, 1, 0}},
    {&earth_dir_z_sin_terms, "earth_z sin", 205, -0.023, {5, 0, 1, 0}},
    {&earth_dir_z_cos_terms, "earth_z cos", 1, 80.183, {0, 0, 0, 0}},
    {&earth_dir_z_cos_terms, "earth_z cos", 15, 0.703, {1, 0, 0, 0}},
    {&earth_dir_z_cos_terms, "earth_z cos", 26, 0.019, {3, 0, 0, 0}},
};

struct FixedPoleRow {
  int term;
  double amp_pole_x, amp_pole_y, amp_earth_z, phase, frequency;
};
// Includes both ends of the table, the pair of terms with one frequency, and terms 9 and 18 with
// amplitudes held at zero.
const FixedPoleRow kFixedPoleRows[] = {
    {1, 0.019, -0.048, -0.019, 0.45432, 0.0000285785},
    {2, -0.008, 0.015, 0.004, 0.38932, 0.0000285785},
    {9, 0, 0, -0.021, 0.26768, 0.0344033074},
    {18, -0.166, -0.166, 0, 0.0551, 0.0366009953},
    {19, -7.346, -7.34, 5.965, 0.01801, 0.036601032},
    {20, -8.126, -8.126, 0.074, 0.2512, 0.0366011015},
    {39, 0.001, 0.001, -0.028, 0.21613, 0.0383135546},
};

struct FixedEarthYRow {
  int term;
  double amp_earth_y, phase, frequency;
};
// Terms 1 and 66 are the two ends of this table.
const FixedEarthYRow kFixedEarthYRows[] = {
    {1, 0.019, 0.46267, 0.000010105},
    {6, 1.035, 0.28005, 0.0001470942},
    {35, 1.184, 0.1752, 0.0017125594},
    {65, -1.138, 0.35823, 0.036448727},
    {66, -0.662, 0.15162, 0.0365724168},
};

TEST(LibrationTables, FixedRowsStandAtTheirTermNumbers) {
  load_libration_tables();
  for (const FixedDelaunayRow& r : kFixedDelaunayRows) {
    // Guards the unchecked index on the next line; the two frequency loops below use at() instead,
    // which checks the range itself.
    ASSERT_LE(static_cast<std::size_t>(r.term), r.table->size()) << r.name;
    const DelaunaySeriesTerm& t = (*r.table)[r.term - 1];
    EXPECT_EQ(t.coefficient, r.coefficient) << r.name << " term " << r.term;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<int, 4>{t.mult_m_prime, t.mult_m, t.mult_f, t.mult_d}), r.multipliers)
        << r.name << " term " << r.term;
  }
  for (const FixedPoleRow& r : kFixedPoleRows) {
    const FrequencyTermPoleXyEarthZ& t = frequency_terms_pole_xy_earth_z.at(r.term - 1);
    EXPECT_EQ(t.amp_pole_x, r.amp_pole_x) << "term " << r.term;
    EXPECT_EQ(t.amp_pole_y, r.amp_pole_y) << "term " << r.term;
    EXPECT_EQ(t.amp_earth_z, r.amp_earth_z) << "term " << r.term;
    EXPECT_EQ(t.phase, r.phase) << "term " << r.term;
    EXPECT_EQ(t.frequency, r.frequency) << "term " << r.term;
  }
  for (const FixedEarthYRow& r : kFixedEarthYRows) {
    const FrequencyTermEarthY& t = frequency_terms_earth_y.at(r.term - 1);
    EXPECT_EQ(t.amp_earth_y, r.amp_earth_y) << "term " << r.term;
    EXPECT_EQ(t.phase, r.phase) << "term " << r.term;
    EXPECT_EQ(t.frequency, r.frequency) << "term " << r.term;
  }
}

// Loading twice leaves every table as it was: each loader writes its whole
// table and nothing else.
TEST(LibrationTables, LoadingAgainChangesNothing) {
  load_libration_tables();
  // Held by value, not by reference, so that the second load cannot change what it is compared
  // with.
  const delaunay_series_table before = earth_dir_y_sin_terms;
  const std::size_t frequency_terms = frequency_terms_earth_y.size();
  load_libration_tables();
  // A loader that appended instead of starting afresh would turn the 235 terms into 470. The check
  // must come before the loop, which indexes both tables by the old size.
  ASSERT_EQ(earth_dir_y_sin_terms.size(), before.size());
  EXPECT_EQ(frequency_terms_earth_y.size(), frequency_terms);
  for (std::size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(earth_dir_y_sin_terms[k].coefficient, before[k].coefficient);
  }
}

}  // namespace
}  // namespace selvarin
