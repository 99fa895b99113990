#include "ephemeris/libration.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "ephemeris/angles.h"
#include "ephemeris/libration_tables.h"

namespace selvarin {
namespace {

// 1992 April 12, 0 h ephemeris time, and the Moon, obliquity and nutation
// that the position and nutation routines give for that instant.
constexpr double kExampleJulianDay = 2448724.5;
constexpr double kExampleObliquity = 23.440285;
constexpr double kExampleMoonLongitude = 133.161388;
constexpr double kExampleMoonLatitude = -3.229313;
constexpr double kExampleNutationLongitude = 0.0046206;

constexpr double kSixDecimalsDeg = 5e-7;      // degrees, half a unit of the sixth decimal
constexpr double kSixDecimalsCenturies = 5e-10;  // centuries, T printed to nine decimals
constexpr double kSumToleranceArcsec = 1e-9;  // arcseconds, rounding of a short sum

// The tables are module state: the fixture loads them and loads them again
// afterwards, so a test may sum tables of its own.
class LibrationSumsWithTables : public ::testing::Test {
 protected:
  void SetUp() override { load_libration_tables(); }
  void TearDown() override { load_libration_tables(); }
  static void empty_all_tables() {
    for (delaunay_series_table* t : delaunay_tables()) t->clear();
    frequency_terms_pole_xy_earth_z.clear();
    frequency_terms_earth_y.clear();
  }
  static std::vector<delaunay_series_table*> delaunay_tables() {
    return {&ecliptic_pole_x_sin_terms, &ecliptic_pole_x_cos_terms,
            &ecliptic_pole_y_sin_terms, &ecliptic_pole_y_cos_terms,
            &earth_dir_y_sin_terms,     &earth_dir_y_cos_terms,
            &earth_dir_z_sin_terms,     &earth_dir_z_cos_terms};
  }
};

// Source: the worked example of the libration routine (1992 April 12, 0 h TT).
TEST(LibrationArguments, WorkedExample) {
  const LibrationArguments a = libration_arguments(kExampleJulianDay);
  EXPECT_NEAR(a.centuries_since_j2000, -0.077221081, kSixDecimalsCenturies);
  EXPECT_NEAR(a.libration_elongation, 113.842309, kSixDecimalsDeg);
  EXPECT_NEAR(a.libration_argument_of_latitude, 219.889726, kSixDecimalsDeg);
  EXPECT_NEAR(a.libration_sun_anomaly, 97.643514, kSixDecimalsDeg);
  EXPECT_NEAR(a.libration_moon_anomaly, 5.150839, kSixDecimalsDeg);
}

// A negative T: each linear part comes into [0, 360) through the floor, and
// the small T^2, T^3 parts are added afterwards. Expected values: the
// polynomials evaluated by hand at T = -1 (1900 January 0.5 TT).
TEST(LibrationArguments, NegativeCenturiesReduceTheLinearPart) {
  const LibrationArguments a = libration_arguments(2451545 - 36525);
  EXPECT_DOUBLE_EQ(a.centuries_since_j2000, -1);
  struct Case {
    const char* name;
    double value, linear, quadratic, cubic;
  };
  const Case cases[] = {
      {"D", a.libration_elongation, 297.8502042 - 445267.1115168, -0.0016335, -1 / 546300.0},
      {"F", a.libration_argument_of_latitude, 93.2720993 - 483202.0175273, -0.0034064,
       1 / 6550000.0},
      {"M", a.libration_sun_anomaly, 357.5291092 - 35999.0502909, -0.000156, 1 / 2280000.0},
      {"M'", a.libration_moon_anomaly, 134.9634114 - 477198.8676313, 0.0089937, -1 / 73725.0},
  };
  constexpr double kReductionToleranceDeg = 1e-9;  // degrees, rounding of a 1e5 product
  for (const Case& c : cases) {
    const double reduced = c.linear - 360 * std::floor(c.linear / 360);
    EXPECT_GE(reduced, 0) << c.name;
    EXPECT_NEAR(c.value, reduced + c.quadratic + c.cubic, kReductionToleranceDeg) << c.name;
  }
}

// Source: the worked example; the second row is the same instant without
// nutation in longitude (the Moon's right ascension of the apparent-place step).
TEST(AxisMoonRa, WorkedExample) {
  struct Case {
    const char* name;
    double nutation_longitude, expected;
  };
  const Case cases[] = {
      {"with nutation", kExampleNutationLongitude, 134.677996},
      {"nutation 0", 0, 134.682556},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(axis_moon_ra(kExampleObliquity, kExampleMoonLongitude, kExampleMoonLatitude,
                             c.nutation_longitude),
                c.expected, kSixDecimalsDeg)
        << c.name;
  }
}

// Source: the worked example of the libration routine, results with the
// built-in tables (lib_lon -1.2310, lib_lat +4.1959, axis_pa 15.0810 degrees;
// 15.0823 without nutation in longitude, a difference of 0.0013 degrees).
// The tables are our own fit to a modern ephemeris, so the results agree to
// the fit's accuracy, not to the last digit.
constexpr double kWorkedExampleToleranceDeg = 0.002;
constexpr double kNutationDifferenceToleranceDeg = 0.0002;

TEST(LibrationAndAxis, WorkedExample) {
  load_libration_tables();
  double lib_lon = 0, lib_lat = 0, axis_pa = 0;
  EXPECT_TRUE(libration_and_axis(kExampleJulianDay, kExampleObliquity, kExampleMoonLongitude,
                                 kExampleMoonLatitude, kExampleNutationLongitude, lib_lon,
                                 lib_lat, axis_pa));
  EXPECT_NEAR(lib_lon, -1.2310, kWorkedExampleToleranceDeg);
  EXPECT_NEAR(lib_lat, 4.1959, kWorkedExampleToleranceDeg);
  EXPECT_NEAR(axis_pa, 15.0810, kWorkedExampleToleranceDeg);

  // Nutation in longitude enters only through axis_moon_ra.
  double lon0 = 0, lat0 = 0, pa0 = 0;
  libration_and_axis(kExampleJulianDay, kExampleObliquity, kExampleMoonLongitude,
                     kExampleMoonLatitude, 0, lon0, lat0, pa0);
  EXPECT_EQ(lon0, lib_lon);
  EXPECT_EQ(lat0, lib_lat);
  EXPECT_NEAR(pa0 - axis_pa, 0.0013, kNutationDifferenceToleranceDeg);
}

// A constant term (all multipliers 0) adds its coefficient whatever the time,
// including far outside the fitted span. Source: the definition of the term.
TEST_F(LibrationSumsWithTables, ConstantTermAddsItsCoefficientAtAnyInstant) {
  empty_all_tables();
  earth_dir_y_cos_terms = {{-212.762, 0, 0, 0, 0}};
  const double instants[] = {kExampleJulianDay, 2415020.313, 2451545, 1e6, 3e6};
  for (double jd : instants) {
    EXPECT_NEAR(libration_sums(jd).earth_dir_y, -212.762, kSumToleranceArcsec) << jd;
  }
}

// Every loaded constant term together, at a few instants: the sums minus the
// non-constant terms give the four constants.
TEST_F(LibrationSumsWithTables, LoadedConstantTermsContributeExactly) {
  struct Case {
    const char* name;
    delaunay_series_table* table;
    double expected;  // source: the constant terms of the four cosine tables
  };
  const Case cases[] = {
      {"ecliptic_pole_x", &ecliptic_pole_x_cos_terms, -80.724},
      {"ecliptic_pole_y", &ecliptic_pole_y_cos_terms, 0.392},
      {"earth_dir_y", &earth_dir_y_cos_terms, -212.762},
      {"earth_dir_z", &earth_dir_z_cos_terms, 80.183},
  };
  for (const Case& c : cases) {
    const DelaunaySeriesTerm constant = c.table->front();
    empty_all_tables();
    *c.table = {constant};
    for (double jd : {2436934.5, kExampleJulianDay, 2488069.5}) {
      const LibrationSums s = libration_sums(jd);
      const double sums[] = {s.ecliptic_pole_x, s.ecliptic_pole_y, s.earth_dir_y, s.earth_dir_z};
      EXPECT_NEAR(sums[&c - cases], c.expected, kSumToleranceArcsec) << c.name;
    }
    load_libration_tables();
  }
}

// At frequency_days = 0 a frequency term's argument is 360 * phase. Source:
// term 20 of frequency_terms_pole_xy_earth_z (phase 0.2512, amplitudes -8.126,
// -8.126, 0.074), which then adds -8.126 sin 90.432 deg to ecliptic_pole_x.
TEST_F(LibrationSumsWithTables, FrequencyTermArgumentIsThePhaseAtItsEpoch) {
  const FrequencyTermPoleXyEarthZ term{-8.126, -8.126, 0.074, 0.2512, 0.0366011015};
  empty_all_tables();
  frequency_terms_pole_xy_earth_z = {term};
  const LibrationSums s = libration_sums(2415020.313);
  const double phi = deg_to_rad(90.432);
  EXPECT_NEAR(s.ecliptic_pole_x, -8.126 * std::sin(phi), kSumToleranceArcsec);
  EXPECT_NEAR(s.ecliptic_pole_y, -8.126 * std::cos(phi), kSumToleranceArcsec);
  EXPECT_NEAR(s.earth_dir_z, 0.074 * std::cos(phi), kSumToleranceArcsec);
}

// Two terms of one frequency stay two terms, each with its own phase.
// Source: terms 1 and 2 of frequency_terms_pole_xy_earth_z.
TEST_F(LibrationSumsWithTables, TermsSharingAFrequencyAreBothSummed) {
  const FrequencyTermPoleXyEarthZ first{0.019, -0.048, -0.019, 0.45432, 0.0000285785};
  const FrequencyTermPoleXyEarthZ second{-0.008, 0.015, 0.004, 0.38932, 0.0000285785};
  empty_all_tables();
  frequency_terms_pole_xy_earth_z = {first, second};
  const double days = 10000;
  const LibrationSums s = libration_sums(2415020.313 + days);
  double expected = 0;
  for (const FrequencyTermPoleXyEarthZ& t : {first, second}) {
    expected += t.amp_pole_y * std::cos(deg_to_rad(360 * (t.phase + t.frequency * days)));
  }
  EXPECT_NEAR(s.ecliptic_pole_y, expected, kSumToleranceArcsec);
}

// With every table empty the Earth lies on the x axis, and the libration in
// longitude is the fixed 214.17 arcseconds alone; the flag is true.
TEST_F(LibrationSumsWithTables, LongitudeOffsetIsAddedWhenEarthDirYIsZero) {
  empty_all_tables();
  double lib_lon = 1, lib_lat = 1, axis_pa = 1;
  EXPECT_TRUE(libration_and_axis(kExampleJulianDay, kExampleObliquity, kExampleMoonLongitude,
                                 kExampleMoonLatitude, kExampleNutationLongitude, lib_lon,
                                 lib_lat, axis_pa));
  EXPECT_NEAR(lib_lon, 214.17 / 3600, 1e-15);
  EXPECT_EQ(lib_lat, 0);
}

// The tables are module state filled at start-up. A death test runs its
// statement in a fresh run of the test program ("threadsafe" style), where no
// loader has run yet.
TEST(LibrationTablesDeathTest, LoadedOnlyWhenEveryLoaderHasRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = libration_tables_loaded();
        fill_ecliptic_pole_x_sin_terms();
        fill_ecliptic_pole_x_cos_terms();
        fill_ecliptic_pole_y_sin_terms();
        fill_ecliptic_pole_y_cos_terms();
        fill_earth_dir_y_sin_terms();
        fill_earth_dir_y_cos_terms();
        fill_earth_dir_z_sin_terms();
        fill_earth_dir_z_cos_terms();
        fill_frequency_terms_pole_xy_earth_z();
        const bool after_nine = libration_tables_loaded();
        fill_frequency_terms_earth_y();
        std::exit(!before && !after_nine && libration_tables_loaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Summing before the loaders ran is a programming error that debug builds
// stop at (with NDEBUG the statement just runs and sums nothing).
TEST(LibrationTablesDeathTest, SummingBeforeLoadingStopsDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEBUG_DEATH(libration_sums(kExampleJulianDay), "before their loaders ran");
}

}  // namespace
}  // namespace selvarin
