// The LCD ASCII input: the monthly .txt files of one directory, read in the
// order of the run's file table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lcd/lcd_file_table.h"
#include "lcd/lcd_input.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/lcd_read_reporter.h"
#include "lcd/lcd_reader.h"
#include "lcd/run_warnings.h"
#include "platform/file_system.h"
#include "text/input_file.h"

namespace kestrin {

/// Reads the files named in a file table. About 120 KB (the field table and
/// the read buffer): make it on the heap.
class LcdAsciiInput final : public LcdInput {
 public:
  /// The files are `directory` (full path with its final separator) joined
  /// with each entry of `files`, of which the input keeps a copy; `fs` must
  /// outlive the input. The failures of a file name it
  /// `display_directory` joined with its entry (the bare entry by default,
  /// where the run's summary names the directory already). The warning of
  /// two files of one month names the directory `directory_name`, as the
  /// user named it (by default `directory` without its final separator).
  LcdAsciiInput(FileSystem& fs, std::string directory, const LcdFileTable& files,
                std::string display_directory = {}, std::string directory_name = {})
      : directory_(std::move(directory)),
        display_directory_(std::move(display_directory)),
        directory_name_(std::move(directory_name)),
        files_(files),
        file_(fs) {}

  /// A warning of the listing of the directory (a file it passed over), in
  /// its words: each Fill reports it (Warning) before the first file.
  void WarnBeforeReading(std::string text) { listing_warnings_.push_back(std::move(text)); }

  /// For each file in table order: reports "ReadingFile" with its whole
  /// table entry, reads its header and its hourly summary, and fills the
  /// rows of its month (a later file of the same month replaces the earlier
  /// one's rows, a warning that names both), marking the month kWritten.
  /// Summary lines of more than 13 values are warned of, one warning a
  /// file. The warnings of the listing come first; those of the files
  /// (LcdAsciiWarnings, through Warning) once every file is read.
  Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) override;
  /// Fill, with what the reader meets reported as facts (LcdWordingReporter
  /// words them for Fill).
  Status Read(MonthHourTable& table, MonthOutcomes& months, LcdReadReporter& reporter);
  /// "N file(s)", N the entries of the file table; the station as header
  /// line 4 of the first file names it (its WBAN, its name with the WBAN,
  /// LAT and LON), the year, and the units of the hourly summaries
  /// (degrees F).
  InputDescription Describe() const override;

 private:
  std::string directory_;
  std::string display_directory_;
  std::string directory_name_;
  std::vector<std::string> listing_warnings_;
  LcdFileTable files_;  // the listing, copied
  LcdReadState state_;
  InputFile file_;
  LcdReadFailure failure_;
  RunWarnings warnings_;
};

}  // namespace kestrin
