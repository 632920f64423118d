#include "run/run_summary.h"

#include <cstdio>
#include <string>

#include "lcd/month_judge.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "moves/moves_checks.h"
#include "platform/path_rules.h"
#include "run/month_words.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "run/run_place.h"

namespace kestrin {

namespace {

// "01 02 03" for the months whose rows a run filled, and for the others.
void ListMonths(const MonthHourTable& table, std::string* filled, std::string* missing) {
  for (int m = 1; m <= kMonths; ++m) {
    // Hour 1 stands for the whole month: the month counts as filled when that row carries the
    // month's own number. Rows never filled have another number there.
    std::string& list = table.row(m, 1).month_id == m ? *filled : *missing;
    char text[4];
    std::snprintf(text, sizeof text, "%02d", m);
    if (!list.empty()) list += ' ';
    list += text;
  }
  // The lists are appended to, so both strings must come in empty; an empty one left at the end
  // becomes "none", so the caller can always print it.
  if (filled->empty()) *filled = "none";
  if (missing->empty()) *missing = "none";
}

// RunSummaryMessage takes this same constant off again, so both must keep using kProgramTag.
std::string Tagged(std::string_view text) {
  std::string line(kProgramTag);
  line.append(text);
  return line;
}

}  // namespace

std::vector<std::string> RunSummaryLines(const RunOutcome& outcome, const RunFailure& failure,
                                         const MonthHourTable& table, const MonthOutcomes& months,
                                         const FilledValues& filled, std::string_view dir,
                                         std::string_view source,
                                         const std::vector<std::string>* warnings,
                                         const RunPlace* place) {
  using Ending = RunOutcome::Ending;
  const Status& s = outcome.status;
  switch (outcome.ending) {
    case Ending::kLocked:
      return {RunLockRefusalText(dir)};
    case Ending::kFatalError: {
      // A text value the file cannot give is best shown where it starts.
      const std::string what = failure.io_failure ? failure.summary : s.ToString();
      if (s.file() == dir) return {Tagged("fatal I/O error: " + what)};  // the directory itself
      return {Tagged("fatal I/O error in " + std::string(dir) + ": " + what)};
    }
    case Ending::kAbandoned: {
      std::string why = failure.summary;
      if (why.empty()) why = "the reason is in " + JoinPath(dir, kLogFileName);
      // The months were judged, and none could be written.
      if (failure.months_missing) {
        why += "; months missing: " + DescribeMonthsMissing(months);
        if (!failure.months_missing_advice.empty()) why += "; " + failure.months_missing_advice;
      }
      return {Tagged("run abandoned: " + why)};
    }
    case Ending::kCompleted:
      break;
  }
  std::string written;
  std::string missing;
  ListMonths(table, &written, &missing);
  if (months.has_day_counts) missing = DescribeMonthsMissing(months);
  std::string first = "wrote " + JoinPath(dir, kOutputFileName) + " from " + std::string(source) +
                      "; months filled: " + written + "; months missing: " + missing;
  if (filled.count > 0) first += "; filled: " + DescribeFilledValues(filled);
  if (place != nullptr) first += PlaceSummaryText(*place);
  std::vector<std::string> lines = {Tagged(first)};
  if (warnings != nullptr) {
    for (const std::string& text : *warnings) lines.push_back(Tagged("warning: " + text));
  }
  if (place != nullptr) {
    for (const std::string& warning : PlaceWarnings(*place)) {
      lines.push_back(Tagged("warning: " + warning));
    }
  }
  // One warning a line, each ending in a line end.
  const std::string moves = FormatMovesWarnings(CheckMovesImport(table));
  for (std::size_t at = 0; at < moves.size();) {
    std::size_t end = moves.find('\n', at);
    if (end == std::string::npos) end = moves.size();
    lines.push_back(moves.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

RunSummary RunSummaryMessage(const RunOutcome& outcome, const RunFailure& failure,
                             const MonthHourTable& table, const MonthOutcomes& months,
                             const FilledValues& filled, std::string_view dir,
                             std::string_view source, const std::vector<std::string>* warnings,
                             const RunPlace* place) {
  RunSummary summary;
  summary.caption = std::string(kRunSummaryCaption);
  summary.failed = outcome.ending != RunOutcome::Ending::kCompleted;
  for (const std::string& line :
       RunSummaryLines(outcome, failure, table, months, filled, dir, source, warnings, place)) {
    std::string_view words = line;
    if (words.starts_with(kProgramTag)) words.remove_prefix(kProgramTag.size());
    if (!summary.text.empty()) summary.text += '\n';
    summary.text.append(words);
  }
  return summary;
}

}  // namespace kestrin
