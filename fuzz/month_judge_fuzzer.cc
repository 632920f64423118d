// Fuzz target: the judging of the months and the filling of short hours
// from their neighbours, over tallies made from the input.
//
// The first three bytes choose --fill-gaps (0 to 3), the coverage (0 to
// 100) and the days each month is judged against (28 to 93, as for up to
// three years of one month); then each month, January first, takes 96
// bytes: for every hour, temperature then humidity, the days with a value
// and their mean (a signed byte). Checked besides crashes, against a count
// made here: a month is written exactly when no run of short hours (round
// the clock) is longer than the setting; a written month has its 24 rows,
// each hour that meets the rule its mean, and each filled value lies between
// the means it was filled from, which are those of the nearest meeting hours
// on each side, and within the range of the month's means; a month left out
// keeps its rows and names the smallest setting that would write it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_check.h"
#include "lcd/month_judge.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"

namespace {

using kestrin::kHoursPerDay;
using kestrin::kMonths;

struct Scratch {
  kestrin::MonthTallies tallies;
  kestrin::MonthHourTable table;
  kestrin::MonthOutcomes outcomes;
  kestrin::FilledValues filled;
};

// Reads the input a byte at a time; 0 once it is used up.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  bool more() const { return at < size; }
};

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The longest run of hours (round the clock) whose value is short; 24 when
// every hour is.
int LongestShortRun(const std::array<bool, kHoursPerDay>& short_hour) {
  int longest = 0;
  for (int start = 0; start < kHoursPerDay; ++start) {
    int length = 0;
    while (length < kHoursPerDay && short_hour[At((start + length) % kHoursPerDay)]) ++length;
    longest = std::max(longest, length);
  }
  return longest;
}

// Checks one value of a written month: the rows of `value_of` hold the mean
// of each meeting hour, and each short hour a value between the nearest
// meeting hours on each side. Returns the short hours.
template <typename ValueOf>
int CheckWrittenValue(const std::array<kestrin::ValueTally, kHoursPerDay>& hours,
                      std::int32_t needed, int month, ValueOf value_of,
                      const kestrin::MonthHourTable& table) {
  double low = 0;
  double high = 0;
  bool any = false;
  for (const kestrin::ValueTally& h : hours) {
    if (h.days < needed) continue;
    const double mean = h.sum / h.count;
    low = any ? std::min(low, mean) : mean;
    high = any ? std::max(high, mean) : mean;
    any = true;
  }
  FUZZ_CHECK(any);
  int short_hours = 0;
  for (int h = 0; h < kHoursPerDay; ++h) {
    const float written = value_of(table.row(month, h + 1));
    if (hours[At(h)].days >= needed) {
      FUZZ_CHECK(written == static_cast<float>(hours[At(h)].sum / hours[At(h)].count));
      continue;
    }
    ++short_hours;
    int before = h;
    while (hours[At(before)].days < needed) before = (before + kHoursPerDay - 1) % kHoursPerDay;
    int after = h;
    while (hours[At(after)].days < needed) after = (after + 1) % kHoursPerDay;
    const double a = hours[At(before)].sum / hours[At(before)].count;
    const double b = hours[At(after)].sum / hours[At(after)].count;
    FUZZ_CHECK(written >= static_cast<float>(std::min(a, b)));
    FUZZ_CHECK(written <= static_cast<float>(std::max(a, b)));
    FUZZ_CHECK(written >= static_cast<float>(low) && written <= static_cast<float>(high));
  }
  return short_hours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  Bytes in{data, size};
  const int fill_gaps = in.next() % (kestrin::kMaxFillGaps + 1);
  const int percent = in.next() % 101;
  const std::int32_t days_possible = 28 + in.next() % 66;
  s.tallies = {};
  for (int m = 0; m < kMonths && in.more(); ++m) {
    kestrin::MonthTally& month = s.tallies[At(m)];
    month.days_possible = days_possible;
    for (int h = 0; h < kHoursPerDay; ++h) {
      for (kestrin::ValueTally* value : {&month.temperature[At(h)], &month.humidity[At(h)]}) {
        value->days = in.next() % (days_possible + 1);
        value->count = value->days * 2;
        value->sum = static_cast<std::int8_t>(in.next()) * 0.25 * value->count;
        month.reports += value->count;
      }
    }
  }
  s.table = kestrin::MonthHourTable{};
  kestrin::JudgeMonths(s.tallies, percent, fill_gaps, s.table, s.outcomes, s.filled);

  const std::int32_t needed = kestrin::DaysNeeded(days_possible, percent);
  FUZZ_CHECK(needed >= 1 && needed <= days_possible);
  int expected_filled = 0;
  for (int m = 1; m <= kMonths; ++m) {
    const kestrin::MonthTally& tally = s.tallies[At(m - 1)];
    const kestrin::MonthOutcome& outcome = s.outcomes.month(m);
    if (tally.reports == 0) {
      FUZZ_CHECK(outcome.state == kestrin::MonthOutcome::State::kNoData);
      FUZZ_CHECK(s.table.row(m, 1).month_id == 0);
      continue;
    }
    FUZZ_CHECK(outcome.days_needed == needed);
    std::array<bool, kHoursPerDay> short_t{};
    std::array<bool, kHoursPerDay> short_rh{};
    for (int h = 0; h < kHoursPerDay; ++h) {
      short_t[At(h)] = tally.temperature[At(h)].days < needed;
      short_rh[At(h)] = tally.humidity[At(h)].days < needed;
      FUZZ_CHECK(outcome.hours[At(h)].temperature_days == tally.temperature[At(h)].days);
    }
    const int longest = std::max(LongestShortRun(short_t), LongestShortRun(short_rh));
    if (longest > fill_gaps) {
      FUZZ_CHECK(outcome.state == kestrin::MonthOutcome::State::kShort);
      FUZZ_CHECK(outcome.fill_gaps_needed == (longest <= kestrin::kMaxFillGaps ? longest : 0));
      for (int h = 1; h <= kHoursPerDay; ++h) {
        FUZZ_CHECK(s.table.row(m, h).month_id == 0);
        FUZZ_CHECK(s.table.row(m, h).temperature == 0);
      }
      continue;
    }
    FUZZ_CHECK(outcome.state == kestrin::MonthOutcome::State::kWritten);
    for (int h = 1; h <= kHoursPerDay; ++h) {
      FUZZ_CHECK(s.table.row(m, h).month_id == m);
      FUZZ_CHECK(s.table.row(m, h).hour_id == h);
      FUZZ_CHECK(std::isfinite(s.table.row(m, h).temperature));
    }
    expected_filled += CheckWrittenValue(
        tally.temperature, needed, m, [](const kestrin::MonthHourRow& r) { return r.temperature; },
        s.table);
    expected_filled += CheckWrittenValue(
        tally.humidity, needed, m, [](const kestrin::MonthHourRow& r) { return r.rel_humidity; },
        s.table);
  }
  FUZZ_CHECK(s.filled.count == expected_filled);
  for (std::int32_t i = 0; i < s.filled.count; ++i) {
    const kestrin::FilledValue& f = s.filled.values[At(i)];
    FUZZ_CHECK(s.outcomes.month(f.month).state == kestrin::MonthOutcome::State::kWritten);
    const kestrin::MonthHourRow& row = s.table.row(f.month, f.hour);
    FUZZ_CHECK(f.result == (f.value == kestrin::JudgedValue::kTemperature ? row.temperature
                                                                          : row.rel_humidity));
    FUZZ_CHECK(f.before_hour != f.hour && f.after_hour != f.hour);
  }
  return 0;
}
