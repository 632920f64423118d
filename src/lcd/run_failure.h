// Why an input stopped a run, in the input's own words: the records the log
// gets, the lines the console gets, and the one line the run's summary says.
// The run writes them as they are; it does not know what failed.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

/// Made by the input that abandons a run (or meets a text value it cannot
/// read) and handed once to its reporter (LcdInputReporter::Failed); left
/// empty by a run that completes or fails on a device.
struct RunFailure {
  /// Lines for the console, written before the log records (each without a
  /// line end).
  std::vector<std::string> console_lines;
  /// The log's records of the failure (each without a line end).
  std::vector<std::string> log_lines;
  /// What failed, in plain words for the user, starting with the file and
  /// the line ("b.txt line 4: station 93823 differs from ..."); empty when
  /// no input said why.
  std::string summary;
  /// The reading ends in an I/O failure of a text value the file cannot
  /// give: the summary tells it by `summary`, which says where it starts.
  bool io_failure = false;
  /// No month of the judged months could be written: the summary adds why
  /// each month was left out.
  bool months_missing = false;
  /// With months_missing: what would write the months that fall short,
  /// said after them ("to write months that fall short, run again with
  /// ..."); empty where nothing would.
  std::string months_missing_advice;
};

}  // namespace kestrin
