#include "lcd/month_judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using State = MonthOutcome::State;
constexpr JudgedValue kT = JudgedValue::kTemperature;
constexpr JudgedValue kH = JudgedValue::kHumidity;

TEST(DaysNeededTest, SmallestDayCountThatReachesThePercentageAndAtLeastOne) {
  struct Case {
    std::int32_t days_possible;
    int percent;
    std::int32_t needed;
  };
  const Case cases[] = {
      {31, 75, 24},   // 23.25 rounds up
      {29, 75, 22},   // 21.75
      {28, 75, 21},   // exactly 21
      {30, 50, 15},   // exactly 15
      {31, 0, 1},     // no share still needs a day
      {31, 1, 1},     // 0.31
      {31, 100, 31},  // every day
      {93, 75, 70},   // three Januaries: 69.75
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysNeeded(c.days_possible, c.percent), c.needed)
        << c.days_possible << " days at " << c.percent << "%";
  }
}

// One hour's value that differs from the full default (used on every day,
// with the mean given by the hour).
struct HourChange {
  JudgedValue value;
  int hour;  // 1 to 24
  std::int32_t days;
  double mean;  // of the values used; ignored when days is 0
};

// A month of `days_possible` days, where every hour has both values on
// every day: the temperature mean of hour h is 40 + h, the humidity mean
// 50 + h, each averaged over two values a day. Then the changes.
MonthTally MakeMonth(std::int32_t days_possible, const std::vector<HourChange>& changes) {
  MonthTally m;
  // The report count follows from the days alone; changes that remove values do not lower it, so
  // it stays 1488 for 31 days.
  m.reports = std::int64_t{days_possible} * 2 * kHoursPerDay;
  m.days_possible = days_possible;
  // Two values a day keep count and days different, so dividing the sum by the wrong one would
  // show: 31 days with mean 47 give count 62 and sum 2914, and 2914 / 62 is 47. With 0 days both
  // count and sum become 0, whatever the mean.
  auto set = [](ValueTally& v, std::int32_t days, double mean) {
    v.days = days;
    v.count = days * 2;
    v.sum = mean * v.count;
  };
  for (int h = 1; h <= kHoursPerDay; ++h) {
    set(m.temperature[h - 1], days_possible, 40 + h);
    set(m.humidity[h - 1], days_possible, 50 + h);
  }
  // Applied after the defaults and in list order, so a second change to the same value and hour
  // would replace the first.
  for (const HourChange& c : changes) {
    ValueTally& v = c.value == kT ? m.temperature[c.hour - 1] : m.humidity[c.hour - 1];
    set(v, c.days, c.mean);
  }
  return m;
}

// Neighbours that no change touches have the default means, for example 42 for the temperature of
// hour 2 and 52 for its humidity.
struct ExpectedFill {
  int hour;
  JudgedValue value;
  int before_hour;
  double before_mean;
  int after_hour;
  double after_mean;
  float result;
};

struct JudgeCase {
  std::string name;
  std::vector<HourChange> changes;  // of a 31-day month
  int percent;
  int fill_gaps;
  State state;
  std::int32_t fill_gaps_needed;
  std::vector<ExpectedFill> fills;  // in the order of FilledValues
};

TEST(JudgeMonthsTest, OneMonthWrittenFilledOrLeftOut) {
  // At 75 % of 31 days an hour needs 24 days. The means 99 and 80 given to hours with 3 and 10
  // days are decoys: those hours fall short, so their own means must not reach the result. In the
  // round-the-clock case the walk meets hour 24 (22) before hour 1 (24), yet hour 1 is listed
  // first, because filled values are kept in hour order. Where humidity hours 1, 13 and 14 are
  // filled, hour 1 lies between hour 24 (74) and hour 2 (52), which gives 63.
  const JudgeCase cases[] = {
      {"every hour meets the rule", {}, 75, 0, State::kWritten, 0, {}},
      {"24 of 31 days is 75 % rounded up: enough",
       {{kT, 7, 24, 47}, {kH, 8, 24, 58}},
       75,
       0,
       State::kWritten,
       0,
       {}},
      {"23 of 31 days falls short; one short hour needs --fill-gaps 1",
       {{kT, 7, 23, 47}},
       75,
       0,
       State::kShort,
       1,
       {}},
      {"a gap of two hours between means 10 and 16 gives 12 and 14",
       {{kT, 4, 31, 10}, {kT, 5, 3, 99}, {kT, 6, 0, 0}, {kT, 7, 31, 16}},
       75,
       2,
       State::kWritten,
       0,
       {{5, kT, 4, 10, 7, 16, 12}, {6, kT, 4, 10, 7, 16, 14}}},
      {"the same gap with --fill-gaps 1 leaves the month out, naming 2",
       {{kT, 4, 31, 10}, {kT, 5, 3, 99}, {kT, 6, 0, 0}, {kT, 7, 31, 16}},
       75,
       1,
       State::kShort,
       2,
       {}},
      {"round the clock: hours 24 and 1 between hour 23 (20) and hour 2 (26)",
       {{kH, 23, 31, 20}, {kH, 24, 0, 0}, {kH, 1, 10, 80}, {kH, 2, 31, 26}},
       75,
       3,
       State::kWritten,
       0,
       {{1, kH, 23, 20, 2, 26, 24}, {24, kH, 23, 20, 2, 26, 22}}},
      {"three hours: quarters of the way from 8 to 0",
       {{kT, 11, 31, 8}, {kT, 12, 0, 0}, {kT, 13, 0, 0}, {kT, 14, 0, 0}, {kT, 15, 31, 0}},
       75,
       3,
       State::kWritten,
       0,
       {{12, kT, 11, 8, 15, 0, 6}, {13, kT, 11, 8, 15, 0, 4}, {14, kT, 11, 8, 15, 0, 2}}},
      {"four short hours: no setting would write the month",
       {{kT, 11, 0, 0}, {kT, 12, 0, 0}, {kT, 13, 0, 0}, {kT, 14, 0, 0}},
       75,
       3,
       State::kShort,
       0,
       {}},
      {"an hour with no value is never averaged, even at 0 %",
       {{kT, 9, 0, 0}},
       0,
       0,
       State::kShort,
       1,
       {}},
      {"at 0 % one day is enough", {{kT, 9, 1, -7.5}}, 0, 0, State::kWritten, 0, {}},
      {"temperature and humidity are judged apart; the longer run decides",
       {{kT, 3, 0, 0}, {kH, 10, 0, 0}, {kH, 11, 0, 0}, {kH, 12, 0, 0}},
       75,
       2,
       State::kShort,
       3,
       {}},
      {"both filled: hour order, temperature before humidity",
       {{kH, 3, 0, 0}, {kT, 3, 0, 0}, {kT, 20, 5, 0}},
       75,
       1,
       State::kWritten,
       0,
       {{3, kT, 2, 42, 4, 44, 43}, {3, kH, 2, 52, 4, 54, 53}, {20, kT, 19, 59, 21, 61, 60}}},
      {"separate runs, each short enough, are each filled",
       {{kH, 1, 0, 0}, {kH, 13, 0, 0}, {kH, 14, 0, 0}},
       75,
       2,
       State::kWritten,
       0,
       {{1, kH, 24, 74, 2, 52, 63}, {13, kH, 12, 62, 15, 65, 63}, {14, kH, 12, 62, 15, 65, 64}}},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonthTallies tallies{};
    // Index 2 is March. The other months keep 0 reports and must come out as kNoData.
    tallies[2] = MakeMonth(31, c.changes);  // March
    MonthHourTable table;
    // Set before the judging, so that the row checks below can tell whether JudgeMonths leaves the
    // zone alone.
    SetZone(table, 131210);
    MonthOutcomes outcomes;
    FilledValues filled;
    filled.count = 99;  // overwritten
    JudgeMonths(tallies, c.percent, c.fill_gaps, table, outcomes, filled);

    EXPECT_TRUE(outcomes.has_day_counts);
    const MonthOutcome& march = outcomes.month(3);
    EXPECT_EQ(march.state, c.state);
    EXPECT_EQ(march.fill_gaps_needed, c.fill_gaps_needed);
    EXPECT_EQ(march.reports, 31 * 2 * 24);
    EXPECT_EQ(march.days_possible, 31);
    // The expectation uses the function itself, since its numbers have their own test above; it
    // gives 24 at 75 % and 1 at 0 %.
    EXPECT_EQ(march.days_needed, DaysNeeded(31, c.percent));
    for (const HourChange& change : c.changes) {
      const HourCoverage& hour = march.hours[static_cast<std::size_t>(change.hour - 1)];
      // The days must come back exactly as given, for short hours and for a month left out as
      // well.
      EXPECT_EQ(change.value == kT ? hour.temperature_days : hour.humidity_days, change.days)
          << "hour " << change.hour;
    }
    for (int m = 1; m <= kMonths; ++m) {
      if (m != 3) {
        EXPECT_EQ(outcomes.month(m).state, State::kNoData) << m;
      }
    }

    // ASSERT, because the loop below compares entry by entry and would report misleading
    // differences if the counts disagreed.
    ASSERT_EQ(filled.count, static_cast<std::int32_t>(c.fills.size()));
    for (std::size_t i = 0; i < c.fills.size(); ++i) {
      const ExpectedFill& want = c.fills[i];
      const FilledValue& got = filled.values[i];
      EXPECT_EQ(got.month, 3);
      EXPECT_EQ(got.hour, want.hour) << i;
      EXPECT_EQ(got.value, want.value) << i;
      EXPECT_EQ(got.before_hour, want.before_hour) << i;
      // The means are kept in double precision, while the result is the float written into the
      // table; hence the two kinds of comparison.
      EXPECT_DOUBLE_EQ(got.before_mean, want.before_mean) << i;
      EXPECT_EQ(got.after_hour, want.after_hour) << i;
      EXPECT_DOUBLE_EQ(got.after_mean, want.after_mean) << i;
      EXPECT_FLOAT_EQ(got.result, want.result) << i;
      const HourCoverage& hour = march.hours[static_cast<std::size_t>(want.hour - 1)];
      EXPECT_TRUE(want.value == kT ? hour.temperature_filled : hour.humidity_filled) << i;
    }

    // The rows: untouched for a month left out; otherwise the means of the
    // meeting hours and the filled values.
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const MonthHourRow& row = table.row(3, h);
      EXPECT_EQ(row.zone_id, 131210);
      // The table is new for every case, so a month left out must still show the zeros it started
      // with.
      if (c.state == State::kShort) {
        EXPECT_EQ(row.month_id, 0) << h;
        EXPECT_EQ(row.hour_id, 0) << h;
        EXPECT_EQ(row.temperature, 0.0F) << h;
        continue;
      }
      EXPECT_EQ(row.month_id, 3) << h;
      EXPECT_EQ(row.hour_id, h) << h;
      // The expected row is rebuilt in layers: the default mean, then a change if its hour has
      // enough days, then a filled value. A short hour gets its value from `fills` alone, so a
      // case for a written month has to list every hour it expects to be filled, or the default
      // mean would be expected there.
      float t = static_cast<float>(40 + h);
      float rh = static_cast<float>(50 + h);
      for (const HourChange& change : c.changes) {
        // For hour 5 with 3 days and mean 99 this is false, and the fill of 12 is expected
        // instead.
        if (change.hour == h && change.days >= DaysNeeded(31, c.percent)) {
          (change.value == kT ? t : rh) = static_cast<float>(change.mean);
        }
      }
      for (const ExpectedFill& fill : c.fills) {
        if (fill.hour == h) (fill.value == kT ? t : rh) = fill.result;
      }
      EXPECT_FLOAT_EQ(row.temperature, t) << h;
      EXPECT_FLOAT_EQ(row.rel_humidity, rh) << h;
    }
  }
}

// All three months with reports are judged with the largest gap setting. February needs 22 days
// (29 * 75 = 2175, rounded up to 22), so hour 5 with 21 is filled from its neighbours 44 and 46.
// April has complete temperatures but no humidity in any hour, so there is no mean to start from
// and no setting can help.
TEST(JudgeMonthsTest, MonthsAreJudgedApartAndNoMeetingHourCannotBeFilled) {
  MonthTallies tallies{};
  tallies[0] = MakeMonth(31, {});                // January: complete
  tallies[1] = MakeMonth(29, {{kT, 5, 21, 0}});  // February 2020: 21 < 22 needed
  std::vector<HourChange> nothing;
  for (int h = 1; h <= kHoursPerDay; ++h) nothing.push_back({kH, h, 0, 0});
  tallies[3] = MakeMonth(30, nothing);  // April: no humidity at all
  MonthHourTable table;
  MonthOutcomes outcomes;
  FilledValues filled;
  JudgeMonths(tallies, 75, 3, table, outcomes, filled);

  EXPECT_EQ(outcomes.month(1).state, State::kWritten);
  EXPECT_EQ(outcomes.month(2).state, State::kWritten);  // hour 5 filled
  EXPECT_EQ(outcomes.month(2).days_needed, 22);
  EXPECT_EQ(outcomes.month(3).state, State::kNoData);
  // A month without reports is passed over before its days are copied.
  EXPECT_EQ(outcomes.month(3).days_possible, 0);
  EXPECT_EQ(outcomes.month(4).state, State::kShort);
  // The humidity run counts as 24 hours, beyond the largest setting, and so 0 is reported.
  EXPECT_EQ(outcomes.month(4).fill_gaps_needed, 0);
  EXPECT_EQ(MonthsWritten(outcomes), 2);
  // The list is shared by all months, so this also shows that January and April added nothing to
  // it.
  ASSERT_EQ(filled.count, 1);
  EXPECT_EQ(filled.values[0].month, 2);
  EXPECT_FLOAT_EQ(filled.values[0].result, 45);  // between 44 and 46
  EXPECT_EQ(table.row(1, 24).month_id, 1);
  EXPECT_EQ(table.row(2, 5).month_id, 2);
  // April's complete temperatures do not put it into the table: a row is written with both values
  // or not at all.
  EXPECT_EQ(table.row(4, 1).month_id, 0);
}

// A month of `days_possible` days with both values of every hour on its
// first `days` days only (a download that starts or ends within it).
MonthTally FirstDays(std::int32_t days_possible, std::int32_t days) {
  std::vector<HourChange> changes;
  for (int h = 1; h <= kHoursPerDay; ++h) {
    changes.push_back({kT, h, days, 40 + h});
    changes.push_back({kH, h, days, 50 + h});
  }
  return MakeMonth(days_possible, changes);
}

TEST(SetAsideYearsTest, AFewDaysOfOneYearAreSetAsideOnlyBesideAYearWrittenOnItsOwn) {
  struct Case {
    std::string name;
    std::vector<MonthTally> years;
    int percent;
    int fill_gaps;
    std::vector<bool> set_aside;
    int kept;
  };
  std::vector<HourChange> humidity_gone;
  for (int h = 1; h <= kHoursPerDay; ++h) humidity_gone.push_back({kH, h, 0, 0});
  const Case cases[] = {
      {"full year and 1 January of the next",
       {MakeMonth(31, {}), FirstDays(31, 1)},
       75,
       0,
       {false, true},
       0},
      {"the sliver first", {FirstDays(31, 1), MakeMonth(31, {})}, 75, 0, {true, false}, 1},
      {"23 days: one short of the 24 needed",
       {MakeMonth(31, {}), FirstDays(31, 23)},
       75,
       0,
       {false, true},
       0},
      {"24 days meet: pooled", {MakeMonth(31, {}), FirstDays(31, 24)}, 75, 0, {false, false}, -1},
      // A year short at one hour still has meeting hours: pooled, as before.
      {"a year short at one hour",
       {MakeMonth(31, {}), MakeMonth(31, {{kT, 6, 7, 0}})},
       75,
       0,
       {false, false},
       -1},
      {"no humidity at all",
       {MakeMonth(31, {}), MakeMonth(31, humidity_gone)},
       75,
       0,
       {false, true},
       0},
      // Without a year written on its own nothing is set aside.
      {"two halves", {FirstDays(30, 16), FirstDays(30, 14)}, 75, 0, {false, false}, -1},
      {"the only full year is short at an hour",
       {MakeMonth(31, {{kT, 6, 20, 0}}), FirstDays(31, 2)},
       75,
       0,
       {false, false},
       -1},
      // ... unless --fill-gaps writes it.
      {"the full year written with a filled hour",
       {MakeMonth(31, {{kT, 6, 20, 0}}), FirstDays(31, 2)},
       75,
       1,
       {false, true},
       0},
      {"at 0 % one day meets", {MakeMonth(31, {}), FirstDays(31, 1)}, 0, 0, {false, false}, -1},
      {"two slivers beside two full years",
       {FirstDays(31, 2), MakeMonth(31, {}), MakeMonth(31, {}), FirstDays(31, 1)},
       75,
       0,
       {true, false, false, true},
       1},
      {"a year without reports is no year",
       {MakeMonth(31, {}), MonthTally{}},
       75,
       0,
       {false, false},
       -1},
  };
  for (const Case& c : cases) {
    bool aside[4] = {true, true, true, true};  // all overwritten
    int kept = 99;
    const int count = SetAsideYears(c.years, c.percent, c.fill_gaps,
                                    std::span<bool>(aside, c.years.size()), &kept);
    int want_count = 0;
    for (std::size_t i = 0; i < c.years.size(); ++i) {
      EXPECT_EQ(aside[i], c.set_aside[i]) << c.name << " year " << i;
      want_count += c.set_aside[i] ? 1 : 0;
    }
    EXPECT_EQ(count, want_count) << c.name;
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(SetAsideYearsTest, JudgeTallyCountsTheHoursThatMeetWithBothValues) {
  struct Case {
    std::string name;
    MonthTally tally;
    int fill_gaps;
    bool written;
    int hours_meeting;
  };
  const Case cases[] = {
      {"complete", MakeMonth(31, {}), 0, true, 24},
      {"one hour short", MakeMonth(31, {{kH, 3, 23, 0}}), 0, false, 23},
      {"one hour short, filled", MakeMonth(31, {{kH, 3, 23, 0}}), 1, true, 23},
      {"a few days", FirstDays(31, 5), 3, false, 0},
      {"no reports", MonthTally{}, 0, false, 0},
  };
  for (const Case& c : cases) {
    const TallyJudgement j = JudgeTally(c.tally, 75, c.fill_gaps);
    EXPECT_EQ(j.written, c.written) << c.name;
    EXPECT_EQ(j.hours_meeting, c.hours_meeting) << c.name;
  }
}

}  // namespace
}  // namespace kestrin
