// How a run ended, in plain words: the lines the batch mode writes on
// standard error, and the message box that ends a run started from the
// dialog, built from the same lines so that both say the same thing.
//
// This header names the run's types without including them, so that the
// dialog platforms can use RunSummary without the run's headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct RunFailure;
struct RunOutcome;
struct MonthHourTable;
struct MonthOutcomes;
struct FilledValues;
struct RunPlace;

/// The message box that ends a run started from the dialog, for someone who
/// never sees the console: what the batch mode prints, in its words.
struct RunSummary {
  std::string caption;
  std::string text;     // "\n" starts a new line
  bool failed = false;  // an error icon in place of the information icon
  /// A file written with the table that the box offers to open (the QA
  /// report); empty: the box has OK alone.
  std::string report_path;
};

/// The caption of the summary box.
inline constexpr std::string_view kRunSummaryCaption = "Kestrin";

/// The tag that starts every summary line on the console.
inline constexpr std::string_view kProgramTag = "kestrin: ";

/// The lines, each starting with kProgramTag and without a line end, that
/// tell how a run in the directory `dir` (as the user knows it) ended:
/// - kFatalError: one line, "fatal I/O error in DIR: FILE: WHAT" ("fatal
///   I/O error: DIR: WHAT" when the directory itself failed); where
///   `failure` tells of a text value the file cannot give (io_failure), its
///   summary in place of WHAT;
/// - kAbandoned: one line, "run abandoned: " and the summary of `failure`,
///   or where the log is when it has none; where no month could be written
///   (months_missing), then "; months missing: " and why each month was
///   left out (DescribeMonthsMissing);
/// - kCompleted: "wrote DIR/KESTRIN.Output.CSV from SOURCE; months filled:
///   ...; months missing: ..." (two-digit months, or "none"), then
///   "warning: TEXT" for each of `warnings` (what the input warned of,
///   LcdInputReporter::Warning: data of the LCD files that the table does
///   not show), then one line per MOVES import warning of `table`
///   (FormatMovesWarnings); where the months were judged, each month missing
///   says why (DescribeMonthsMissing), and "; filled: " lists the values
///   filled, if any (DescribeFilledValues);
/// - kLocked: the refusal (RunLockRefusalText of `dir`).
/// `source` says what was read ("12 file(s)", or the CSV file and its units).
/// Where `place` is given and known, a completed run's first line goes on
/// with PlaceSummaryText and each of its PlaceWarnings follows the read
/// warnings as a line "warning: ...".
std::vector<std::string> RunSummaryLines(const RunOutcome& outcome, const RunFailure& failure,
                                         const MonthHourTable& table, const MonthOutcomes& months,
                                         const FilledValues& filled, std::string_view dir,
                                         std::string_view source,
                                         const std::vector<std::string>* warnings = nullptr,
                                         const RunPlace* place = nullptr);

/// The summary box of the same run: caption kRunSummaryCaption, the lines of
/// RunSummaryLines without their kProgramTag (the caption names the
/// program), one per line of the text; failed unless the run completed.
RunSummary RunSummaryMessage(const RunOutcome& outcome, const RunFailure& failure,
                             const MonthHourTable& table, const MonthOutcomes& months,
                             const FilledValues& filled, std::string_view dir,
                             std::string_view source,
                             const std::vector<std::string>* warnings = nullptr,
                             const RunPlace* place = nullptr);

}  // namespace kestrin
