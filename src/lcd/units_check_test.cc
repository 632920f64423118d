#include "lcd/units_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin {
namespace {

TEST(UnitsCheckTest, MagnusFormula) {
  struct Case {
    double t;
    double td;
    double rh;
  };
  // Worked out by hand from 100 exp(17.625 td / (243.04 + td) - 17.625 t /
  // (243.04 + t)).
  const std::vector<Case> cases = {
      {20.0, 20.0, 100.0}, {20.0, 10.0, 52.54}, {0.0, -10.0, 46.94}, {30.0, 25.0, 74.63}};
  for (const Case& c : cases) {
    EXPECT_NEAR(MagnusRelativeHumidity(c.t, c.td), c.rh, 0.01) << c.t << " " << c.td;
  }
}

TEST(UnitsCheckTest, MediansOfTheRoundedDifferences) {
  // With the dew point at the temperature both readings give 100 %: each
  // difference is 100 less the reported humidity, in both medians.
  struct Case {
    const char* name;
    std::vector<double> humidities;
    std::int64_t reports;
    std::int32_t median_tenths;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, -1},
      {"0.04 rounds down, 0.06 up", {99.96}, 1, 0},
      {"0.06 rounds up", {99.94}, 1, 1},
      {"odd count: the middle", {90.0, 99.0, 50.0}, 3, 100},
      {"even count: the lower middle", {99.0, 98.0, 97.0, 96.0}, 4, 20},
      {"a humidity outside 0 to 100 is not counted", {99.0, 101.0, -1.0}, 1, 10},
      {"100 points at most", {0.0}, 1, 1000},
  };
  for (const Case& c : cases) {
    UnitsCheck check;
    for (double rh : c.humidities) check.Add(20.0, 20.0, rh);
    const UnitsCheckFigures f = check.Figures();
    EXPECT_EQ(f.reports, c.reports) << c.name;
    EXPECT_EQ(f.fahrenheit_median_tenths, c.median_tenths) << c.name;
    EXPECT_EQ(f.celsius_median_tenths, c.median_tenths) << c.name;
  }
  // A number beyond 150 degrees is no temperature or dew point of either
  // reading; a dew point far above the temperature counts as 100 points
  // off.
  UnitsCheck check;
  check.Add(151.0, 20.0, 50.0);
  check.Add(20.0, -151.0, 50.0);
  check.Add(-150.0, 150.0, 50.0);
  const UnitsCheckFigures f = check.Figures();
  EXPECT_EQ(f.reports, 1);
  EXPECT_EQ(f.celsius_median_tenths, 1000);
}

TEST(UnitsCheckTest, VerdictNeedsEnoughReportsAndAClearGap) {
  using Verdict = UnitsCheckFigures::Verdict;
  struct Case {
    std::int64_t reports;
    std::int32_t f;
    std::int32_t c;
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      {1265, 3, 83, Verdict::kFahrenheit},  // the Atlanta sample
      {1357, 84, 3, Verdict::kCelsius},     // the Lincoln sample
      {99, 3, 83, Verdict::kTooFew},
      {100, 3, 83, Verdict::kFahrenheit},
      {100, 10, 30, Verdict::kUnclear},  // 3.0 points off is not clearly wrong
      {100, 10, 31, Verdict::kFahrenheit},
      {100, 11, 33, Verdict::kUnclear},  // not more than 3 times the other
      {100, 11, 34, Verdict::kFahrenheit},
      {100, 120, 101, Verdict::kUnclear},  // both far off
      {100, 0, 0, Verdict::kUnclear},
  };
  for (const Case& c : cases) {
    UnitsCheckFigures f;
    f.reports = c.reports;
    f.fahrenheit_median_tenths = c.f;
    f.celsius_median_tenths = c.c;
    EXPECT_EQ(f.verdict(), c.verdict) << c.reports << " " << c.f << " " << c.c;
  }
}

}  // namespace
}  // namespace kestrin
