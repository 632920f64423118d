// The LCD ASCII input: the monthly .txt files of one directory, read in the
// order of the run's file table.
#pragma once

#include <string>

#include "lcd/lcd_file_table.h"
#include "lcd/lcd_input.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/lcd_read_reporter.h"
#include "lcd/lcd_reader.h"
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
  /// where the run's summary names the directory already).
  LcdAsciiInput(FileSystem& fs, std::string directory, const LcdFileTable& files,
                std::string display_directory = {})
      : directory_(std::move(directory)),
        display_directory_(std::move(display_directory)),
        files_(files),
        file_(fs) {}

  /// For each file in table order: reports "ReadingFile" with its whole
  /// table entry, reads its header and its hourly summary, and fills the
  /// rows of its month (a later file of the same month replaces the earlier
  /// one's rows, a warning that names both), marking the month kWritten.
  /// Summary lines of more than 13 values are warned of, one warning a
  /// file.
  Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) override;
  /// Fill, with what the reader meets reported as facts (LcdWordingReporter
  /// words them for Fill).
  Status Read(MonthHourTable& table, MonthOutcomes& months, LcdReadReporter& reporter);
  /// "N file(s)", N the entries of the file table, and the warnings of the
  /// last Fill; the station as header line 4 of the first file names it
  /// (its WBAN, its name with the WBAN, LAT and LON), the year, and the
  /// units of the hourly summaries (degrees F).
  InputDescription Describe() const override;

 private:
  std::string directory_;
  std::string display_directory_;
  LcdFileTable files_;  // the listing, copied
  LcdReadState state_;
  InputFile file_;
  LcdReadFailure failure_;
  RunWarnings warnings_;
};

}  // namespace kestrin
