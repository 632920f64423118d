// Which months of a table are written, judged month by month from what the
// reports of each hour gave, and which short values are filled from the
// neighbouring hours.
//
// The judging sees only a small tally per month, however the reports were
// gathered: how many there were, the days the month had, and for each hour
// and each value (temperature, humidity) the sum and count of the values
// used and the days on which one was used.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"

namespace kestrin {

/// What one value of one hour of a month had.
struct ValueTally {
  double sum = 0;          // of the values used (temperatures in degrees F)
  std::int32_t count = 0;  // values used
  std::int32_t days = 0;   // days with at least one value used
};

struct MonthTally {
  std::int64_t reports = 0;                            // reports of the month; 0: no data
  std::int32_t days_possible = 0;                      // the days each hour is judged against
  std::array<ValueTally, kHoursPerDay> temperature{};  // hour 1 first
  std::array<ValueTally, kHoursPerDay> humidity{};
};

using MonthTallies = std::array<MonthTally, kMonths>;  // January first

enum class JudgedValue { kTemperature, kHumidity };

/// One value put into the table by interpolation: the hour had too few days
/// with a used value, and the nearest hours on each side that had enough
/// gave their means.
struct FilledValue {
  std::int32_t month = 0;  // 1 to 12
  std::int32_t hour = 0;   // 1 to 24
  JudgedValue value = JudgedValue::kTemperature;
  std::int32_t before_hour = 0;  // the nearest meeting hour before (1 to 24)
  double before_mean = 0;
  std::int32_t after_hour = 0;  // the nearest meeting hour after
  double after_mean = 0;
  float result = 0;  // as written into the table
};

/// The values a run filled, month by month, each month's hours in order,
/// temperature before humidity within an hour. One instance per run.
struct FilledValues {
  static constexpr int kCapacity = kMonths * kHoursPerDay * 2;
  std::array<FilledValue, kCapacity> values{};
  std::int32_t count = 0;
};

/// The largest --fill-gaps setting: runs of up to this many short hours can
/// be filled.
inline constexpr int kMaxFillGaps = 3;

/// The days (of `days_possible`) on which an hour needs a used value: at
/// least `percent` % of them, and at least one.
/// REQUIRES: 0 <= percent <= 100, days_possible >= 0.
std::int32_t DaysNeeded(std::int32_t days_possible, int percent);

/// Judges each month of `tallies` on its own and fills `table`, `outcomes`
/// and `filled` (all three are overwritten for every month; zoneID is kept):
/// - a month without reports is kNoData and its rows are left as they are;
/// - a value of an hour meets the rule when it was used on at least
///   DaysNeeded(days_possible, min_coverage_percent) days; an hour whose
///   value falls short is filled when the run of consecutive short hours it
///   belongs to (hour 24 is next to hour 1) is at most `fill_gaps` long and
///   some hour meets the rule: linearly by hour distance between the means
///   of the nearest meeting hours on each side;
/// - a month whose 24 hours have both values met or filled is kWritten: its
///   rows get monthID, hourID and the means (or filled values) as single
///   precision, and its filled values go into `filled`;
/// - any other month is kShort, its rows left as they are, with the
///   smallest setting (up to kMaxFillGaps) that would have written it in
///   fill_gaps_needed, or 0 when none would.
/// Day counts of every hour, days_possible and days_needed are kept for
/// every month with reports; has_day_counts is set.
/// REQUIRES: 0 <= min_coverage_percent <= 100, 0 <= fill_gaps <= kMaxFillGaps.
void JudgeMonths(const MonthTallies& tallies, int min_coverage_percent, int fill_gaps,
                 MonthHourTable& table, MonthOutcomes& outcomes, FilledValues& filled);

/// What JudgeMonths would make of one month of `tally` on its own:
/// `written` when it would be kWritten; `hours_meeting` the hours whose
/// temperature and humidity both meet the rule (0 to 24, filled hours not
/// counted).
struct TallyJudgement {
  bool written = false;
  int hours_meeting = 0;
};
TallyJudgement JudgeTally(const MonthTally& tally, int min_coverage_percent, int fill_gaps);

/// One month of several years, each year's tally apart (`years`), decides
/// which years are set aside before they are pooled, so that a few days of
/// one year cannot knock out the month that another year has whole: a
/// year's month of which no hour meets the rule on its own days
/// (JudgeTally: hours_meeting 0) is set aside when another year's month
/// would be written on its own. Every other year is pooled as it is, so a
/// pool of years that each have meeting hours is judged as a whole, as
/// before. Sets `set_aside[i]` for each year set aside (the others false)
/// and returns how many there are, with the first year written on its own
/// in `*kept` (its index; -1 when none is set aside).
/// REQUIRES: set_aside.size() == years.size(); the arguments of JudgeMonths.
int SetAsideYears(std::span<const MonthTally> years, int min_coverage_percent, int fill_gaps,
                  std::span<bool> set_aside, int* kept);

/// The months of `outcomes` that are kWritten.
int MonthsWritten(const MonthOutcomes& outcomes);

}  // namespace kestrin
