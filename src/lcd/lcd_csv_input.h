// The LCD CSV input: one NCEI LCD CSV file.
#pragma once

#include <string>

#include "lcd/csv_stream.h"
#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"
#include "platform/file_system.h"

namespace kestrin {

/// Reads one LCD CSV file. About 70 KB (the read buffer): make it on the
/// heap.
class LcdCsvInput final : public LcdInput {
 public:
  /// `path` is the file as the user named it; `fs` must outlive the input.
  LcdCsvInput(FileSystem& fs, std::string path, const LcdCsvOptions& options)
      : path_(std::move(path)), options_(options), stream_(fs) {}

  /// Opens the file, reports "ReadingFile" with its bare name, reads it
  /// (ReadLcdCsv), reports the counts of each month, checks the coverage and
  /// fills the table (FillTableFromLcdCsv). The months filled are kWritten,
  /// with their reports and the days behind each hour. A failed check is
  /// reported naming the file by its bare name.
  Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) override;
  /// The file as the user named it and the units of its temperatures:
  /// "FILE (degrees F)" or "FILE (degrees C converted to F)".
  InputDescription Describe() const override;

  /// The units the last Fill used (kUnknown before a first row).
  TemperatureUnits units() const { return state_.units; }

 private:
  std::string path_;
  LcdCsvOptions options_;
  CsvStream stream_;
  LcdCsvState state_;
};

}  // namespace kestrin
