// How each month of a run's table came out: written, left out for short
// hours, or without data. The reader that fills the table fills these too;
// the run's summary, its log and the QA report read them. Plain values of a
// fixed size, one instance per run, beside the table.
#pragma once

#include <array>
#include <cstdint>

#include "moves/month_hour_table.h"

namespace kestrin {

/// What stood behind one hour of one month.
struct HourCoverage {
  /// Days on which the hour had a used value. Only meaningful where the
  /// input counts days (MonthOutcomes::has_day_counts).
  std::int32_t temperature_days = 0;
  std::int32_t humidity_days = 0;
  /// The value was interpolated from the neighbouring hours (gap filling),
  /// not averaged from reports of this hour.
  bool temperature_filled = false;
  bool humidity_filled = false;
};

struct MonthOutcome {
  enum class State {
    kNoData,   // no file or no report for the month: its rows stay zero
    kWritten,  // its 24 rows are in the table
    kShort,    // it had reports, but some hour fell short: its rows stay zero
  };
  State state = State::kNoData;
  /// Reports of the month that were averaged (0 where the input does not
  /// count them).
  std::int64_t reports = 0;
  /// The days each hour is judged against: the days of the month, summed
  /// over every year that has reports in it; and how many of them an hour
  /// needs (the coverage rule). 0 where the input counts no days.
  std::int32_t days_possible = 0;
  std::int32_t days_needed = 0;
  /// For kShort: the smallest gap-filling setting (1 to 3) that would have
  /// written the month, or 0 when none would.
  std::int32_t fill_gaps_needed = 0;
  std::array<HourCoverage, kHoursPerDay> hours{};
};

struct MonthOutcomes {
  /// True where the input counts the days behind each hour (the CSV input);
  /// false where it only knows which months had a file (the ASCII input).
  bool has_day_counts = false;
  std::array<MonthOutcome, kMonths> months{};  // January first

  /// REQUIRES: 1 <= month <= 12.
  MonthOutcome& month(int m) { return months[m - 1]; }
  const MonthOutcome& month(int m) const { return months[m - 1]; }
};

}  // namespace kestrin
