/*
 * Checks the exact wording of the summary phrases and log records against outcomes built by hand,
 * without judging any reports. Month makes an outcome whose hours are complete except for those
 * listed, and ThinMonth and GappyFebruary are ready-made ones used by more than one test. The
 * summary functions are compared as strings. The log writers go through a real file that LogBytes
 * reads back, so their line endings are checked too.
 */
#include "run/month_words.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ReadFileBytes;
using test::ScopedTempDir;
using State = MonthOutcome::State;

// The day counts of one hour that differ from "every day of the month".
struct HourDays {
  int hour;
  std::int32_t temperature_days;
  std::int32_t humidity_days;
};

// Takes the state and the numbers as given and does not check that they fit together, so each
// caller has to choose counts that suit the state it asks for.
MonthOutcome Month(State state, std::int32_t days_possible, std::int32_t days_needed,
                   std::int32_t fill_gaps_needed, const std::vector<HourDays>& hours) {
  MonthOutcome m;
  m.state = state;
  m.days_possible = days_possible;
  m.days_needed = days_needed;
  m.fill_gaps_needed = fill_gaps_needed;
  // Full counts go in first, so an hour that is not listed is not short as long as days_needed
  // does not exceed days_possible. The listed hours then overwrite both of their counts.
  for (HourCoverage& h : m.hours) h = {days_possible, days_possible, false, false};
  for (const HourDays& h : hours) {
    m.hours[static_cast<std::size_t>(h.hour - 1)].temperature_days = h.temperature_days;
    m.hours[static_cast<std::size_t>(h.hour - 1)].humidity_days = h.humidity_days;
  }
  return m;
}

// Every hour of a 31-day month on 13 or 14 days, both values.
MonthOutcome ThinMonth() {
  std::vector<HourDays> hours;
  // Odd hours get temperature 14 and humidity 13, even hours the reverse. All counts are below the
  // 24 needed, so the day forms a single run whose range is 13-14.
  for (int h = 1; h <= kHoursPerDay; ++h) hours.push_back({h, 13 + h % 2, 14 - h % 2});
  return Month(State::kShort, 31, 24, 0, hours);
}

// February 2020: hours 5 and 6 without any value, hour 18 short of humidity.
MonthOutcome GappyFebruary() {
  // In hour 18 temperature has all 29 days and humidity is one below the 22 needed, so only
  // humidity is named there.
  return Month(State::kShort, 29, 22, 2, {{5, 0, 0}, {6, 0, 0}, {18, 29, 21}});
}

TEST(MonthWordsTest, MonthLeftOutNamesEveryShortHourCompactly) {
  struct Case {
    std::string name;
    int month;
    MonthOutcome outcome;
    std::string text;
  };
  // In the case of split runs, hours 1 to 3 adjoin but are short in temperature, in both values
  // and in temperature again, which gives three entries; its hour 24 checks the end of the day.
  // The last case, 23 days against 24 needed, is the smallest possible shortfall.
  const Case cases[] = {
      {"no reports", 3, Month(State::kNoData, 0, 0, 0, {}), "03: no reports"},
      {"written", 1, Month(State::kWritten, 31, 24, 0, {}), ""},
      {"every hour short", 5, ThinMonth(), "05: hours 01-24 on 13-14 of 31 days (24 needed)"},
      {"two runs and the setting that would write the month", 2, GappyFebruary(),
       "02: hours 05-06 on 0, hour 18 humidity on 21 of 29 days (22 needed; --fill-gaps 2 would "
       "write it)"},
      {"runs split where the short values change", 7,
       Month(State::kShort, 31, 24, 3, {{1, 10, 31}, {2, 12, 5}, {3, 23, 31}, {24, 31, 23}}),
       "07: hour 01 temperature on 10, hour 02 on 5-12, hour 03 temperature on 23, hour 24 "
       "humidity on 23 of 31 days (24 needed; --fill-gaps 3 would write it)"},
      {"one day short of the rule", 12, Month(State::kShort, 31, 24, 1, {{12, 23, 31}}),
       "12: hour 12 temperature on 23 of 31 days (24 needed; --fill-gaps 1 would write it)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeMonthLeftOut(c.month, c.outcome), c.text) << c.name;
  }
}

TEST(MonthWordsTest, MonthsMissingListShortMonthsThenThoseWithoutReports) {
  MonthOutcomes all_written;
  for (MonthOutcome& m : all_written.months) m.state = State::kWritten;
  EXPECT_EQ(DescribeMonthsMissing(all_written), "none");

  MonthOutcomes partial_year;  // January to May of a download that ends in mid-May
  for (int m = 1; m <= 4; ++m) partial_year.month(m).state = State::kWritten;
  // Replaces a month just marked as written, so a short month stands between written ones and
  // those must leave no trace in the text.
  partial_year.month(2) = GappyFebruary();
  partial_year.month(5) = ThinMonth();
  EXPECT_EQ(DescribeMonthsMissing(partial_year),
            "02: hours 05-06 on 0, hour 18 humidity on 21 of 29 days (22 needed; --fill-gaps 2 "
            "would write it); 05: hours 01-24 on 13-14 of 31 days (24 needed); 06 07 08 09 10 11 "
            "12: no reports");

  // Months left as constructed count as having no reports, which is also why June to December
  // needed no setup above.
  MonthOutcomes nothing;
  EXPECT_EQ(DescribeMonthsMissing(nothing), "01 02 03 04 05 06 07 08 09 10 11 12: no reports");
}

TEST(MonthWordsTest, FilledValuesNameMonthHourAndValue) {
  FilledValues filled;
  EXPECT_EQ(DescribeFilledValues(filled), "");
  // The fields are month, hour, value, the hour before with its mean, the hour after with its
  // mean, and the result: halfway between 30.5 and 31.5 is 31.
  filled.values[0] = {1, 5, JudgedValue::kTemperature, 4, 30.5, 6, 31.5, 31.0F};
  filled.values[1] = {1, 5, JudgedValue::kHumidity, 4, 70, 6, 72, 71};
  // The gap crosses midnight: from hour 23 to hour 2 is three steps and hour 24 is the first, so
  // the result is 60 + 10 / 3, about 63.33.
  filled.values[2] = {12, 24, JudgedValue::kHumidity, 23, 60, 2, 70, 63.333336F};
  filled.count = 3;
  EXPECT_EQ(DescribeFilledValues(filled), "01 h05 temperature, 01 h05 humidity, 12 h24 humidity");
}

// The bytes one record writes to a fresh log.
std::string LogBytes(const std::function<Status(OutputFile&)>& write) {
  // Declared before the log, so it is destroyed after it.
  ScopedTempDir dir;
  OutputFile log(SystemFileSystem());
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns a string.
  EXPECT_TRUE(log.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  EXPECT_TRUE(write(log).ok());
  EXPECT_TRUE(log.close_file().ok());
  return ReadFileBytes(dir.file("log"));
}

TEST(MonthWordsTest, LogRecordsOfMonthsLeftOutAndValuesFilled) {
  struct Case {
    std::string name;
    std::function<Status(OutputFile&)> write;
    std::string line;
  };
  // Hours 5 and 24 are each short in the one value that a record below fills. Hour 13 has full
  // counts, so its record reads 31 of 31 days; that case is about the sign and rounding of the
  // numbers.
  const MonthOutcome january =
      Month(State::kWritten, 31, 24, 0, {{5, 0, 31}, {24, 31, 3}, {13, 31, 31}});
  const Case cases[] = {
      {"month without reports",
       [](OutputFile& log) {
         return WriteMonthLeftOutRecord(log, 3, Month(State::kNoData, 0, 0, 0, {}));
       },
       "Month 03 Left Out: No FM-15 Reports"},
      {"short month, with the setting that would write it",
       [](OutputFile& log) { return WriteMonthLeftOutRecord(log, 2, GappyFebruary()); },
       "Month 02 Left Out: Hours Short of 22 of 29 Days: 05 (Temperature 0, Humidity 0), 06 "
       "(Temperature 0, Humidity 0), 18 (Humidity 21). --fill-gaps 2 Would Write It"},
      {"short month that no setting would write",
       [](OutputFile& log) {
         // A setting of 0 must leave out the closing --fill-gaps sentence. Hours 1 to 4 are short
         // in the same value yet stay separate entries, where the summary line would join them.
         return WriteMonthLeftOutRecord(
             log, 11,
             Month(State::kShort, 30, 23, 0, {{1, 0, 30}, {2, 0, 30}, {3, 0, 30}, {4, 22, 30}}));
       },
       "Month 11 Left Out: Hours Short of 23 of 30 Days: 01 (Temperature 0), 02 (Temperature 0), "
       "03 (Temperature 0), 04 (Temperature 22)"},
      {"filled temperature",
       [&](OutputFile& log) {
         return WriteFilledValueRecord(
             log, {1, 5, JudgedValue::kTemperature, 4, 30.5, 6, 31.5, 31.0F}, january);
       },
       "Month 01 Hour 05 Temperature on 0 of 31 Days (24 Needed): Filled with 31.00 from Hour 04 "
       "(30.50) and Hour 06 (31.50)"},
      {"filled humidity, round the clock, a third of the way",
       [&](OutputFile& log) {
         return WriteFilledValueRecord(
             log, {1, 24, JudgedValue::kHumidity, 23, 60, 2, 70, 63.333336F}, january);
       },
       "Month 01 Hour 24 Humidity on 3 of 31 Days (24 Needed): Filled with 63.33 from Hour 23 "
       "(60.00) and Hour 02 (70.00)"},
      {"filled with a negative temperature",
       [&](OutputFile& log) {
         // -12.125 is exact in binary and lies halfway between two decimals; the expected text is
         // -12.12, not -12.13.
         return WriteFilledValueRecord(
             log, {1, 13, JudgedValue::kTemperature, 12, -12.125, 14, -4.5, -8.3125F}, january);
       },
       "Month 01 Hour 13 Temperature on 31 of 31 Days (24 Needed): Filled with -8.31 from Hour "
       "12 (-12.12) and Hour 14 (-4.50)"},
  };
  for (const Case& c : cases) {
    // Comparing all the bytes also shows that a record is one line with nothing after it.
    EXPECT_EQ(LogBytes(c.write), c.line + "\r\n") << c.name;
  }
}

}  // namespace
}  // namespace kestrin
