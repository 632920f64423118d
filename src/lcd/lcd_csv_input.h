// The LCD CSV input: NCEI LCD CSV files of one station.
#pragma once

#include <string>
#include <vector>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"
#include "lcd/lcd_read_reporter.h"
#include "platform/file_system.h"
#include "text/csv_stream.h"

namespace kestrin {

/// Reads the LCD CSV files of one station as one input: their reports
/// pooled month by month, each report counted once. About 4 MB (the
/// record of the reports read, LcdCsvState, and the read buffer): make it on
/// the heap.
class LcdCsvInput final : public LcdInput {
 public:
  /// `paths` are the files as the user named them, in the order they are
  /// read (at least one); `fs` must outlive the input.
  LcdCsvInput(FileSystem& fs, std::vector<std::string> paths, const LcdCsvOptions& options)
      : fs_(fs), paths_(std::move(paths)), options_(options), stream_(fs) {}
  /// One file, `path`.
  LcdCsvInput(FileSystem& fs, std::string path, const LcdCsvOptions& options)
      : LcdCsvInput(fs, std::vector<std::string>{std::move(path)}, options) {}

  /// For each file in turn: opens it, reports "ReadingFile" with its bare
  /// name and reads it (ReadLcdCsv). Then reports the counts of each month,
  /// judges the months and fills the table (FillTableFromLcdCsv), reporting
  /// each month left out and each value filled. `months` says how each month
  /// came out, with the days behind each hour over every year read
  /// (has_day_counts is set). A check that fails while a file is read names
  /// that file by its bare name; one that fails afterwards names the first
  /// file, and how many more there were ("a.csv and 2 more").
  Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) override;
  /// Fill, with what the reader meets reported as facts (LcdWordingReporter
  /// words them for Fill).
  Status Read(MonthHourTable& table, MonthOutcomes& months, LcdReadReporter& reporter);
  /// The files as the user named them and the units of their temperatures:
  /// "FILE (degrees F)", "FILE, FILE2 (degrees C converted to F)"; the
  /// station and its description of the first row, the years of the
  /// reports, and each file read with the reports taken from it and the
  /// DATE of its first and last row.
  InputDescription Describe() const override;

  /// The units the last Fill used (kUnknown before a first row).
  TemperatureUnits units() const { return state_.units; }

 private:
  FileSystem& fs_;
  std::vector<std::string> paths_;
  LcdCsvOptions options_;
  CsvStream stream_;
  LcdCsvState state_;
  StationPressureSums set_aside_pressure_;  // of the year months the last Fill set aside
  FilledValues filled_;                     // of the last Fill; the run keeps its own copy
  std::vector<InputFileFacts> files_read_;  // of the last Fill
};

}  // namespace kestrin
