/*
 * Turns the outcomes of judged months into words in two styles: compact phrases returned as
 * strings for the summary line, and fuller records written to the run log. Both styles pick the
 * hours to name through ShortValues, so they agree on what counts as short. The summary merges
 * neighbouring hours into runs, while the log gives each short hour its own entry.
 * DescribeMonthsMissing reuses DescribeMonthLeftOut for short months but groups the months without
 * reports itself.
 */
#include "run/month_words.h"

#include <cstdio>

#include "text/line_layout.h"

namespace kestrin {

namespace {

// Pads to at least two digits: 5 gives "05", 12 stays "12", and a longer number is kept whole.
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Which values of an hour fall short: bit 1 temperature, bit 2 humidity.
int ShortValues(const MonthOutcome& outcome, int hour) {
  // Hours count from 1 and the array from 0, so hour 24 is element 23 and `hour` must be at least
  // 1.
  const HourCoverage& h = outcome.hours[static_cast<std::size_t>(hour - 1)];
  // A count equal to days_needed is enough: with 22 needed, 21 sets the bit and 22 does not. The
  // result is 0 when neither value is short and 3 when both are.
  return (h.temperature_days < outcome.days_needed ? 1 : 0) |
         (h.humidity_days < outcome.days_needed ? 2 : 0);
}

// The day counts of the short values of `hour`, folded into [low, high].
void FoldDays(const MonthOutcome& outcome, int hour, int short_values, std::int32_t& low,
              std::int32_t& high) {
  const HourCoverage& h = outcome.hours[static_cast<std::size_t>(hour - 1)];
  for (int bit : {1, 2}) {
    // A value that is not short must not widen the range: with temperature on 29 days and humidity
    // on a short 21, only 21 is folded.
    if ((short_values & bit) == 0) continue;
    const std::int32_t days = bit == 1 ? h.temperature_days : h.humidity_days;
    if (days < low) low = days;
    // Not an else branch, because the first count folded may have to set both ends.
    if (days > high) high = days;
  }
}

}  // namespace

std::string DescribeMonthLeftOut(int month, const MonthOutcome& outcome) {
  switch (outcome.state) {
    case MonthOutcome::State::kWritten:
      return {};
    case MonthOutcome::State::kNoData:
      return TwoDigits(month) + ": no reports";
    case MonthOutcome::State::kShort:
      break;
  }
  std::string text = TwoDigits(month) + ": ";
  bool first_run = true;
  // The header has no step: an hour with enough days moves h by one, a short hour moves it past
  // its whole run.
  for (int h = 1; h <= kHoursPerDay;) {
    const int short_values = ShortValues(outcome, h);
    if (short_values == 0) {
      ++h;
      continue;
    }
    // The run of hours from h on that fall short in the same values.
    int last = h;
    // The range starts inverted, at the highest possible count and at 0, so the first fold gives
    // it real ends.
    std::int32_t low = outcome.days_possible;
    std::int32_t high = 0;
    FoldDays(outcome, h, short_values, low, high);
    // The bound is tested first, so hour 25 is never looked up, and a run does not wrap from hour
    // 24 to hour 1. The short values must be the same: temperature alone in hour 1 and both values
    // in hour 2 make two runs.
    while (last < kHoursPerDay && ShortValues(outcome, last + 1) == short_values) {
      ++last;
      FoldDays(outcome, last, short_values, low, high);
    }
    if (!first_run) text += ", ";
    first_run = false;
    // Appended piece by piece: g++ 12 at -O2 warns wrongly (-Wrestrict) on a
    // literal + std::string temporary here.
    text += last == h ? "hour " : "hours ";
    text += TwoDigits(h);
    if (last != h) {
      text += '-';
      text += TwoDigits(last);
    }
    // When both values are short (3) neither is named, and the range covers both: counts of 12 and
    // 5 read "on 5-12".
    if (short_values == 1) text += " temperature";
    if (short_values == 2) text += " humidity";
    text += " on ";
    text += std::to_string(low);
    if (high > low) {
      text += '-';
      text += std::to_string(high);
    }
    h = last + 1;
  }
  text += " of ";
  text += std::to_string(outcome.days_possible);
  text += " days (";
  text += std::to_string(outcome.days_needed);
  text += " needed";
  // Zero means that no setting would write the month, so the hint is left out.
  if (outcome.fill_gaps_needed > 0) {
    text += "; --fill-gaps ";
    text += std::to_string(outcome.fill_gaps_needed);
    text += " would write it";
  }
  return text + ")";
}

std::string DescribeMonthsMissing(const MonthOutcomes& outcomes) {
  std::string text;
  std::string no_reports;
  // One pass fills two strings, so months without reports come last wherever they lie in the year:
  // with 02 and 09 short and 06 without reports, the order is 02, 09, 06.
  for (int m = 1; m <= kMonths; ++m) {
    const MonthOutcome& outcome = outcomes.month(m);
    if (outcome.state == MonthOutcome::State::kShort) {
      if (!text.empty()) text += "; ";
      text += DescribeMonthLeftOut(m, outcome);
    } else if (outcome.state == MonthOutcome::State::kNoData) {
      if (!no_reports.empty()) no_reports += ' ';
      no_reports += TwoDigits(m);
    }
  }
  if (!no_reports.empty()) {
    if (!text.empty()) text += "; ";
    text += no_reports + ": no reports";
  }
  return text.empty() ? "none" : text;
}

std::string DescribeFilledValues(const FilledValues& filled) {
  std::string text;
  // `count` is the limit, not the array's size: a run resets only the count, so later elements may
  // be left from an earlier run.
  for (std::int32_t i = 0; i < filled.count; ++i) {
    const FilledValue& f = filled.values[static_cast<std::size_t>(i)];
    if (!text.empty()) text += ", ";
    text += TwoDigits(f.month) + " h" + TwoDigits(f.hour) +
            (f.value == JudgedValue::kTemperature ? " temperature" : " humidity");
  }
  return text;
}

Status WriteMonthLeftOutRecord(OutputFile& log, int month, const MonthOutcome& outcome) {
  LineLayout line;
  line.text("Month ").integer(month, 2, 2).text(" Left Out: ");
  // Any state but kShort ends here, which is why the caller must keep kWritten out: it would be
  // logged as a month without reports.
  if (outcome.state != MonthOutcome::State::kShort) {
    line.text("No FM-15 Reports");
    return log.write_line(line.view());
  }
  line.text("Hours Short of ")
      .integer(outcome.days_needed, 1)
      .text(" of ")
      .integer(outcome.days_possible, 1)
      .text(" Days: ");
  bool first = true;
  for (int h = 1; h <= kHoursPerDay; ++h) {
    const int short_values = ShortValues(outcome, h);
    if (short_values == 0) continue;
    const HourCoverage& hour = outcome.hours[static_cast<std::size_t>(h - 1)];
    if (!first) line.text(", ");
    first = false;
    line.integer(h, 2, 2).text(" (");
    if ((short_values & 1) != 0) line.text("Temperature ").integer(hour.temperature_days, 1);
    // The comma belongs between two counts, so it needs both bits set.
    if (short_values == 3) line.text(", ");
    if ((short_values & 2) != 0) line.text("Humidity ").integer(hour.humidity_days, 1);
    line.text(")");
  }
  if (outcome.fill_gaps_needed > 0) {
    line.text(". --fill-gaps ").integer(outcome.fill_gaps_needed, 1).text(" Would Write It");
  }
  return log.write_line(line.view());
}

Status WriteFilledValueRecord(OutputFile& log, const FilledValue& filled,
                              const MonthOutcome& month) {
  const bool temperature = filled.value == JudgedValue::kTemperature;
  // The counts are looked up by hour alone, so `month` must be the outcome of filled.month;
  // nothing here compares the two.
  const HourCoverage& hour = month.hours[static_cast<std::size_t>(filled.hour - 1)];
  LineLayout line;
  line.text("Month ")
      .integer(filled.month, 2, 2)
      .text(" Hour ")
      .integer(filled.hour, 2, 2)
      .text(temperature ? " Temperature on " : " Humidity on ")
      .integer(temperature ? hour.temperature_days : hour.humidity_days, 1)
      .text(" of ")
      .integer(month.days_possible, 1)
      .text(" Days (")
      .integer(month.days_needed, 1)
      .text(" Needed): Filled with ")
      .fixed_real(filled.result, 1, 2)
      .text(" from Hour ")
      .integer(filled.before_hour, 2, 2)
      .text(" (")
      .fixed_real(static_cast<float>(filled.before_mean), 1, 2)
      .text(") and Hour ")
      .integer(filled.after_hour, 2, 2)
      .text(" (")
      .fixed_real(static_cast<float>(filled.after_mean), 1, 2)
      .text(")");
  return log.write_line(line.view());
}

}  // namespace kestrin
