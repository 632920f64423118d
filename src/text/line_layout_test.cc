#include "text/line_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

struct IntegerCase {
  std::int64_t value;
  int width;
  int min_digits;
  std::string expected;
};

class IntegerFieldTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFieldTest, RightAlignedWithMinimumDigits) {
  const IntegerCase& c = GetParam();
  LineLayout line;
  line.integer(c.value, c.width, c.min_digits);
  EXPECT_EQ(line.view(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerFieldTest,
                         ::testing::Values(
                             // Width 2, at least 2 digits (month and hour of an output row).
                             IntegerCase{5, 2, 2, "05"}, IntegerCase{12, 2, 2, "12"},
                             IntegerCase{0, 2, 2, "00"},
                             // Numbers that do not fit are written in full, never as asterisks.
                             IntegerCase{-5, 2, 2, "-05"}, IntegerCase{123, 2, 2, "123"},
                             // Width 6, at least 6 digits (zone).
                             IntegerCase{261620, 6, 6, "261620"},
                             IntegerCase{12345, 6, 6, "012345"}, IntegerCase{0, 6, 6, "000000"},
                             // Width 4 (years and station numbers of the log).
                             IntegerCase{2014, 4, 0, "2014"}, IntegerCase{12345, 4, 0, "12345"},
                             IntegerCase{5, 4, 0, "   5"}, IntegerCase{-5, 4, 0, "  -5"},
                             IntegerCase{-999, 4, 0, "-999"}, IntegerCase{-1000, 4, 0, "-1000"},
                             IntegerCase{0, 4, 0, "   0"},
                             // Width 2 without a minimum (hour of a read-error report).
                             IntegerCase{3, 2, 0, " 3"}, IntegerCase{13, 2, 0, "13"},
                             IntegerCase{-2147483648LL, 2, 2, "-2147483648"}));

struct RealCase {
  float value;
  int width;
  int decimals;
  std::string expected;
};

class FixedRealFieldTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FixedRealFieldTest, RoundsTiesToEvenOnTheStoredValue) {
  const RealCase& c = GetParam();
  LineLayout line;
  line.fixed_real(c.value, c.width, c.decimals);
  EXPECT_EQ(line.view(), c.expected) << "value " << c.value << " decimals " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    OneDecimal, FixedRealFieldTest,
    ::testing::Values(RealCase{52.34f, 4, 1, "52.3"}, RealCase{5.0f, 4, 1, " 5.0"},
                      RealCase{-5.3f, 4, 1, "-5.3"}, RealCase{0.5f, 4, 1, " 0.5"},
                      RealCase{-0.5f, 4, 1, "-0.5"}, RealCase{0.0f, 4, 1, " 0.0"},
                      // Rounds to zero: no minus sign.
                      RealCase{-0.04f, 4, 1, " 0.0"}, RealCase{-0.0f, 4, 1, " 0.0"},
                      // Exact halves go to the even digit.
                      RealCase{0.25f, 4, 1, " 0.2"}, RealCase{0.75f, 4, 1, " 0.8"},
                      // 52.35 is stored a little below 52.35, 0.15 a little above.
                      RealCase{52.35f, 4, 1, "52.3"}, RealCase{0.15f, 4, 1, " 0.2"},
                      RealCase{99.9f, 4, 1, "99.9"}, RealCase{-9.9f, 4, 1, "-9.9"},
                      RealCase{99.96f, 4, 1, "100.0"}, RealCase{-9.96f, 4, 1, "-10.0"},
                      // Too wide for the field: written in full and the line grows.
                      RealCase{100.0f, 4, 1, "100.0"}, RealCase{-10.0f, 4, 1, "-10.0"},
                      RealCase{-12.5f, 4, 1, "-12.5"}, RealCase{104.3f, 4, 1, "104.3"},
                      RealCase{-15.2f, 4, 1, "-15.2"}));

INSTANTIATE_TEST_SUITE_P(
    NoDecimals, FixedRealFieldTest,
    ::testing::Values(RealCase{67.4f, 4, 0, " 67."}, RealCase{66.5f, 4, 0, " 66."},
                      RealCase{67.5f, 4, 0, " 68."}, RealCase{0.3f, 4, 0, "  0."},
                      RealCase{8.0f, 4, 0, "  8."}, RealCase{-0.4f, 4, 0, "  0."},
                      RealCase{-3.0f, 4, 0, " -3."}, RealCase{99.5f, 4, 0, "100."},
                      RealCase{100.0f, 4, 0, "100."}, RealCase{1000.0f, 4, 0, "1000."}));

// The leading zero is dropped only where nothing else makes the number fit.
INSTANTIATE_TEST_SUITE_P(NarrowFields, FixedRealFieldTest,
                         ::testing::Values(RealCase{0.5f, 3, 1, "0.5"},
                                           RealCase{-0.5f, 3, 1, "-.5"},
                                           RealCase{-0.5f, 2, 1, "-0.5"}));

TEST(LineLayoutTest, PartsFollowEachOtherWithNothingBetween) {
  LineLayout line;
  line.text("Error:").skip().integer(7, 4).skip().text("").text("x").fixed_real(1.25f, 5, 1);
  EXPECT_EQ(line.view(), "Error:    7 x  1.2");
  line.clear();
  EXPECT_EQ(line.view(), "");
}

}  // namespace
}  // namespace kestrin
