#include "lcd/month_judge.h"

#include <cstddef>

namespace kestrin {

namespace {

using HourTallies = std::array<ValueTally, kHoursPerDay>;

// One value of one month, hour by hour: met, or filled, or still short.
struct ValueJudgement {
  std::array<bool, kHoursPerDay> meets{};
  std::array<bool, kHoursPerDay> filled{};
  std::array<double, kHoursPerDay> value{};         // the mean, or the filled value
  // Meaningful only where `filled` is true; elsewhere it stays 0, which is also the index of hour
  // 1.
  std::array<std::int32_t, kHoursPerDay> before{};  // for a filled hour: its neighbours (index)
  std::array<std::int32_t, kHoursPerDay> after{};
  int longest_run = 0;  // of consecutive short hours, round the clock; 24: none meets
};

std::size_t At(int index) { return static_cast<std::size_t>(index); }

ValueJudgement JudgeValue(const HourTallies& hours, std::int32_t days_needed, int fill_gaps) {
  ValueJudgement j;
  int first_meeting = -1;
  for (int h = 0; h < kHoursPerDay; ++h) {
    const ValueTally& t = hours[At(h)];
    // The test on count protects the division below.
    j.meets[At(h)] = t.days >= days_needed && t.count > 0;
    if (j.meets[At(h)]) {
      j.value[At(h)] = t.sum / t.count;
      if (first_meeting < 0) first_meeting = h;
    }
  }
  // 24 is above any permitted fill_gaps, so the caller leaves the month out.
  if (first_meeting < 0) {
    j.longest_run = kHoursPerDay;
    return j;
  }
  // Walk once round the clock from a meeting hour, so that every run of
  // short hours has a meeting hour before it and after it.
  int run_start = -1;
  // The last step, 24, lands on first_meeting again and so closes a run that passes midnight. With
  // hours 24 and 1 short and hour 2 the first to meet (index 1), the run starts at step 22 and
  // closes at step 24: length 2, `before` index 22, filled indices 23 and 0.
  for (int step = 1; step <= kHoursPerDay; ++step) {
    const int h = (first_meeting + step) % kHoursPerDay;
    if (!j.meets[At(h)]) {
      if (run_start < 0) run_start = step;
      continue;
    }
    if (run_start < 0) continue;
    const int length = step - run_start;
    // Runs too long to fill are measured too; JudgeMonths derives the setting it reports from this
    // length.
    if (length > j.longest_run) j.longest_run = length;
    if (length <= fill_gaps) {
      const int before = (first_meeting + run_start - 1) % kHoursPerDay;
      const double from = j.value[At(before)];
      const double to = j.value[At(h)];
      for (int k = 1; k <= length; ++k) {
        const int filled = (before + k) % kHoursPerDay;
        j.filled[At(filled)] = true;
        // A run of n hours leaves n + 1 equal steps between its ends: from 10 to 16 over two hours
        // gives 12 and 14. Both ends are meeting hours, so no filled value feeds another.
        j.value[At(filled)] = from + (to - from) * k / (length + 1);
        j.before[At(filled)] = before;
        j.after[At(filled)] = h;
      }
    }
    run_start = -1;
  }
  return j;
}

void KeepFilled(const ValueJudgement& j, int month, int h, JudgedValue value,
                FilledValues& filled) {
  // The capacity equals 12 months of 24 hours with two values, so one run of JudgeMonths, starting
  // from count 0, cannot exceed it.
  if (!j.filled[At(h)] || filled.count >= FilledValues::kCapacity) return;
  FilledValue& f = filled.values[At(filled.count++)];
  f.month = month;
  f.hour = h + 1;
  f.value = value;
  f.before_hour = j.before[At(h)] + 1;
  f.before_mean = j.value[At(j.before[At(h)])];
  f.after_hour = j.after[At(h)] + 1;
  f.after_mean = j.value[At(j.after[At(h)])];
  f.result = static_cast<float>(j.value[At(h)]);
}

}  // namespace

std::int32_t DaysNeeded(std::int32_t days_possible, int percent) {
  // The smallest d with d * 100 >= percent * days_possible.
  const std::int64_t product = std::int64_t{percent} * days_possible;
  // Adding 99 makes the integer division round up: 31 days at 75 % give 2325, then 2424 / 100 =
  // 24.
  const auto needed = static_cast<std::int32_t>((product + 99) / 100);
  return needed > 0 ? needed : 1;
}

void JudgeMonths(const MonthTallies& tallies, int min_coverage_percent, int fill_gaps,
                 MonthHourTable& table, MonthOutcomes& outcomes, FilledValues& filled) {
  outcomes = MonthOutcomes{};
  outcomes.has_day_counts = true;
  filled.count = 0;
  for (int m = 1; m <= kMonths; ++m) {
    const MonthTally& tally = tallies[At(m - 1)];
    MonthOutcome& outcome = outcomes.month(m);
    if (tally.reports == 0) continue;
    outcome.reports = tally.reports;
    outcome.days_possible = tally.days_possible;
    outcome.days_needed = DaysNeeded(tally.days_possible, min_coverage_percent);
    // Copied before the verdict, so that a month left out still shows its day counts.
    for (int h = 0; h < kHoursPerDay; ++h) {
      outcome.hours[At(h)].temperature_days = tally.temperature[At(h)].days;
      outcome.hours[At(h)].humidity_days = tally.humidity[At(h)].days;
    }
    const ValueJudgement t = JudgeValue(tally.temperature, outcome.days_needed, fill_gaps);
    const ValueJudgement rh = JudgeValue(tally.humidity, outcome.days_needed, fill_gaps);
    const int longest = t.longest_run > rh.longest_run ? t.longest_run : rh.longest_run;
    if (longest > fill_gaps) {
      outcome.state = MonthOutcome::State::kShort;
      // With fill_gaps 1 and a longest run of 2 this reports 2; a run of 4 or more reports 0.
      outcome.fill_gaps_needed = longest <= kMaxFillGaps ? longest : 0;
      continue;
    }
    outcome.state = MonthOutcome::State::kWritten;
    MonthValues values;
    for (int h = 0; h < kHoursPerDay; ++h) {
      values[At(h)] = {h + 1, static_cast<float>(t.value[At(h)]),
                       static_cast<float>(rh.value[At(h)])};
      outcome.hours[At(h)].temperature_filled = t.filled[At(h)];
      outcome.hours[At(h)].humidity_filled = rh.filled[At(h)];
      // The order of these two calls inside the hour loop is what gives FilledValues its
      // documented order.
      KeepFilled(t, m, h, JudgedValue::kTemperature, filled);
      KeepFilled(rh, m, h, JudgedValue::kHumidity, filled);
    }
    FillMonth(table, m, values);
  }
}

TallyJudgement JudgeTally(const MonthTally& tally, int min_coverage_percent, int fill_gaps) {
  TallyJudgement judgement;
  if (tally.reports == 0) return judgement;
  const std::int32_t needed = DaysNeeded(tally.days_possible, min_coverage_percent);
  const ValueJudgement t = JudgeValue(tally.temperature, needed, fill_gaps);
  const ValueJudgement rh = JudgeValue(tally.humidity, needed, fill_gaps);
  judgement.written = t.longest_run <= fill_gaps && rh.longest_run <= fill_gaps;
  for (int h = 0; h < kHoursPerDay; ++h) {
    if (t.meets[At(h)] && rh.meets[At(h)]) ++judgement.hours_meeting;
  }
  return judgement;
}

int SetAsideYears(std::span<const MonthTally> years, int min_coverage_percent, int fill_gaps,
                  std::span<bool> set_aside, int* kept) {
  *kept = -1;
  for (bool& aside : set_aside) aside = false;
  int written = -1;
  for (std::size_t i = 0; i < years.size() && written < 0; ++i) {
    if (JudgeTally(years[i], min_coverage_percent, fill_gaps).written) {
      written = static_cast<int>(i);
    }
  }
  if (written < 0) return 0;
  int count = 0;
  for (std::size_t i = 0; i < years.size(); ++i) {
    if (years[i].reports == 0) continue;
    if (JudgeTally(years[i], min_coverage_percent, fill_gaps).hours_meeting > 0) continue;
    set_aside[i] = true;
    ++count;
  }
  if (count > 0) *kept = written;
  return count;
}

int MonthsWritten(const MonthOutcomes& outcomes) {
  int written = 0;
  for (const MonthOutcome& month : outcomes.months) {
    if (month.state == MonthOutcome::State::kWritten) ++written;
  }
  return written;
}

}  // namespace kestrin
