#include "lcd/lcd_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::CaseName;
using Kind = LcdReadFailure::Kind;

// ---------------------------------------------------------------------------
// Field splitting and the month search

struct SplitCase {
  std::string name;
  std::string line;
  char separator;
  std::vector<std::string> pieces;
};

class SplitFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, PiecesKeepTheirSeparatorAndLaterEntriesAreBlank) {
  const SplitCase& c = GetParam();
  // The table holds 200 texts of 256 characters, over 50,000 characters in all, so it is put on
  // the heap and not on the stack.
  auto fields = std::make_unique<FieldTable>();
  for (FieldText& entry : fields->entries) entry.store("left over from an earlier line");
  const LineText line(c.line);
  EXPECT_EQ(SplitFields(line.view(), c.separator, *fields), static_cast<int>(c.pieces.size()));
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    // trimmed() takes off trailing blanks but not leading ones. A blank separator kept at the end
    // of a piece therefore does not show here, while a kept comma does, and the piece " ," must
    // match with its blank.
    EXPECT_EQ(fields->entries[i].trimmed(), c.pieces[i]) << "entry " << i + 1;
  }
  for (std::size_t i = c.pieces.size(); i < fields->entries.size(); ++i) {
    // ASSERT ends the test at the first entry with leftover text, instead of reporting up to 200
    // of them.
    ASSERT_EQ(fields->entries[i].trimmed(), "") << "entry " << i + 1;
  }
}

// In ",,a,,b" the first comma is in column one and the second follows a comma, so neither makes a
// piece; "a," ends at the third, the fourth again follows a comma, and "b" is the rest. In "1, ,3"
// a blank stands between the commas, which is enough to make " ," a piece of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFieldsTest,
    ::testing::Values(
        SplitCase{
            "Words", "JANUARY 2012 SAINT PAUL MN", ' ', {"JANUARY", "2012", "SAINT", "PAUL", "MN"}},
        SplitCase{"RunsOfBlanks", "  A   B ", ' ', {"A", "B"}},
        SplitCase{"TabIsNoSeparator", "A\tB C", ' ', {"A\tB", "C"}},
        SplitCase{"Empty", "", ' ', {}},
        SplitCase{"Commas", "13,1,1,xx,1,1,80", ',', {"13,", "1,", "1,", "xx,", "1,", "1,", "80"}},
        SplitCase{"CommaAfterComma", ",,a,,b", ',', {"a,", "b"}},
        SplitCase{"BlankPiecesBetweenCommas", "1, ,3", ',', {"1,", " ,", "3"}},
        SplitCase{"TrailingSeparator", "a,b,", ',', {"a,", "b,"}}),
    CaseName());

// Both limits cut silently: 300 letters without a separator still count as one piece, and of 250
// numbered words the last 50 are dropped without changing the returned 200. The numbering shows
// that the first 200 are the ones kept.
TEST(SplitFieldsTest, PiecesAreCutTo256AndTheTableTo200) {
  auto fields = std::make_unique<FieldTable>();
  std::string line(300, 'w');
  EXPECT_EQ(SplitFields(line, ' ', *fields), 1);
  EXPECT_EQ(fields->entries[0].view(), std::string(256, 'w'));
  line.clear();
  for (int i = 1; i <= 250; ++i) line += std::to_string(i) + " ";
  EXPECT_EQ(SplitFields(line, ' ', *fields), 200);
  EXPECT_EQ(fields->entries[199].trimmed(), "200");
}

struct MonthCase {
  std::string word;
  int month;
};

class FindMonthTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(FindMonthTest, FirstNameInCalendarOrder) {
  EXPECT_EQ(FindMonth(GetParam().word), GetParam().month) << GetParam().word;
}

// "JUNEMAY" gives 5 although JUNE stands first in it, because the names are tried in calendar
// order. "JUNEAU" gives 6, since a name counts even as part of a longer word.
INSTANTIATE_TEST_SUITE_P(Cases, FindMonthTest,
                         ::testing::Values(MonthCase{"JANUARY", 1}, MonthCase{"FEBRUARY", 2},
                                           MonthCase{"MAY", 5}, MonthCase{"JUNEAU", 6},
                                           MonthCase{"SEPTEMBER,", 9}, MonthCase{"DECEMBER", 12},
                                           MonthCase{"XMARCHX", 3}, MonthCase{"JUNEMAY", 5},
                                           MonthCase{"January", 0}, MonthCase{"JAN", 0},
                                           MonthCase{"", 0}));

// ---------------------------------------------------------------------------
// Hourly summary lines

struct HourlyCase {
  std::string line;
  bool ok;
  std::int32_t hour = 0;
  float temperature = 0;
  float humidity = 0;
};

class ParseHourlyLineTest : public ::testing::TestWithParam<HourlyCase> {};

TEST_P(ParseHourlyLineTest, HourTemperatureAndHumidityComeFromTheLineItself) {
  const HourlyCase& c = GetParam();
  HourlyRecord record;
  // What an earlier line or file left must never show through.
  record.hour = 99;
  record.reals.fill(99.0f);
  const LineText line(c.line);
  // A successful parse has to reset the fault too, so it starts with a value that no outcome uses.
  HourlyLineFault fault{-1, "left over"};
  EXPECT_EQ(ParseHourlyLine(line.view(), record, &fault), c.ok) << c.line;
  if (!c.ok) return;
  EXPECT_EQ(fault.value, 0) << c.line;
  EXPECT_EQ(record.hour, c.hour) << c.line;
  // The floats are compared exactly: the parsed text must give the same single-precision number as
  // the literal in the case.
  EXPECT_EQ(record.temperature(), c.temperature) << c.line;
  EXPECT_EQ(record.rel_humidity(), c.humidity) << c.line;
  // The marker also covers the case whose value 14 is 99: it would fail here if values past the
  // 13th were stored. A new case must not use 99 among its first 13 values.
  for (float v : record.reals) EXPECT_NE(v, 99.0f) << c.line;
}

// Repeat counts shift positions: in "8,2*1,35,2*,80" the 2*1 supplies values 2 and 3, 35 is value
// 4, 2* leaves values 5 and 6 empty, and 80 is value 7. Hours 0 and -3 are accepted because the
// range of the hour is not judged at this level; ReadHourlySummary compares it with the line's
// position.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseHourlyLineTest,
    ::testing::Values(
        HourlyCase{"1, 29.01, 14.3, 23.3, 19.5, 10.8, 68, 6.5, 320, 11.5, 29.0, 290, 0.00", true, 1,
                   23.3f, 68.0f},
        // A value other than 1, 4 and 7 that is no number does not stop the rest.
        HourlyCase{"7, M, 31, 28.4, 11, 9, 65, 1, 1, 1, 1, 1, 1", true, 7, 28.4f, 65.0f},
        HourlyCase{"13,xx,xx,45.0,xx,xx,80,1,1,1,1,1,1", true, 13, 45.0f, 80.0f},
        HourlyCase{"4,,,35,,,70,,,,,,", true, 4, 35.0f, 70.0f},
        // Fewer than 13 values are enough when 1, 4 and 7 are there.
        HourlyCase{"5 1 1 35 1 1 80", true, 5, 35.0f, 80.0f},
        HourlyCase{"6,1,1,35.2,1,1,80/ 9 9", true, 6, 35.2f, 80.0f},
        HourlyCase{"\t6\t1\t1\t35\t1\t1\t80", true, 6, 35.0f, 80.0f},
        HourlyCase{"8,2*1,35,2*,80", true, 8, 35.0f, 80.0f},
        HourlyCase{"0, 29.5, 15.1, 35.2, 1, 1, 100, 1, 1, 1, 1, 1, 1", true, 0, 35.2f, 100.0f},
        HourlyCase{"-3, 1, 1, -15.2, 1, 1, 8", true, -3, -15.2f, 8.0f},
        HourlyCase{"9,1,1,104.3,1,1,55,1,1,1,1,1,1,99,extra", true, 9, 104.3f, 55.0f},
        HourlyCase{"0010, 1, 1, 1.5E1, 1, 1, 5D1", true, 10, 15.0f, 50.0f}));

struct FaultCase {
  std::string name;
  std::string line;
  int value;         // the first of values 1, 4 and 7 that is not as it must be
  std::string text;  // that value as written; empty when it is missing
};

class HourlyLineFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HourlyLineFaultTest, NamesTheFirstOfValues1To7ThatFailsAndItsText) {
  const FaultCase& c = GetParam();
  HourlyRecord record;
  // This must outlive the checks below, because fault.text points into it.
  const LineText line(c.line);
  HourlyLineFault fault;
  EXPECT_FALSE(ParseHourlyLine(line.view(), record, &fault)) << c.line;
  EXPECT_EQ(fault.value, c.value) << c.line;
  EXPECT_EQ(fault.text, c.text) << c.line;
  // The text is a part of the line, not a copy.
  if (!fault.text.empty()) {
    EXPECT_GE(fault.text.data(), line.view().data());
    EXPECT_LE(fault.text.data() + fault.text.size(), line.view().data() + line.view().size());
  }
  // Without a place for the fault, the answer is the same.
  EXPECT_FALSE(ParseHourlyLine(line.view(), record)) << c.line;
}

// 2147483648 is one more than a 32-bit integer holds, and 1E39 is beyond the largest float, about
// 3.4E38. In "5,1,1,35/,1,1,80" value 4 is still good, but the slash ends the line, so value 7 is
// the one reported as missing.
INSTANTIATE_TEST_SUITE_P(
    Refused, HourlyLineFaultTest,
    ::testing::Values(FaultCase{"XxTemperature", "13,1,1,xx,1,1,80,1,1,1,1,1,1", 4, "xx"},
                      FaultCase{"HourEmpty", ",1,1,35,1,1,80", 1, ""},
                      FaultCase{"HourNotWhole", "5.0,1,1,35,1,1,80", 1, "5.0"},
                      FaultCase{"HourNotANumber", "M,1,1,35,1,1,80", 1, "M"},
                      FaultCase{"HourBeyondInt32", "2147483648,1,1,35,1,1,80", 1, "2147483648"},
                      FaultCase{"HourBeforeTemperature", "x,1,1,y,1,1,z", 1, "x"},
                      FaultCase{"TemperatureEmpty", "5,1,1,,1,1,80", 4, ""},
                      FaultCase{"HumidityMissing", "5,1,1,35,1,1,", 7, ""},
                      FaultCase{"SixValues", "5,1,1,35,1,1", 7, ""},
                      FaultCase{"SlashBeforeValue7", "5,1,1,35/,1,1,80", 7, ""},
                      FaultCase{"TemperatureInfinite", "5,1,1,inf,1,1,80", 4, "inf"},
                      FaultCase{"HumidityNaN", "5,1,1,35,1,1,NaN", 7, "NaN"},
                      FaultCase{"BeyondAFloat", "5,1,1,1E39,1,1,80", 4, "1E39"},
                      FaultCase{"PercentSign", "5,1,1,35,1,1,80%", 7, "80%"},
                      FaultCase{"EmptyLine", "", 1, ""}),
    CaseName());

}  // namespace
}  // namespace kestrin
