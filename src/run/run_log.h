// The records of the run log "KESTRIN.Logging.CSV" and the console lines of
// a read error, and the reporter through which the readers have them
// written. Each operation writes its whole record; a failed write is
// returned as an I/O failure of that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"
#include "lcd/run_failure.h"
#include "text/fixed_text.h"
#include "text/line_layout.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// "Reading File: " and the table entry with all its 255 characters.
Status WriteReadingFileRecord(OutputFile& log, const FileNameText& entry);
/// A free-form line holding the line text without its trailing blanks.
Status WriteLcdLineEcho(OutputFile& log, std::string_view line_text);
/// "Error: Multiple Years in Run 2013 2012. Only One Year Allowed".
Status WriteYearMismatchRecord(OutputFile& log, std::int32_t this_year, std::int32_t first_year);
/// "Error: Multiple Cities in Run A B. Only One City Expected".
Status WriteCityMismatchRecord(OutputFile& log, std::string_view this_city,
                               std::string_view first_city);
/// "Error: >1 WBAN Stations in Run 1234 1235. Only One Station Allowed".
Status WriteStationMismatchRecord(OutputFile& log, std::int32_t this_wban, std::int32_t first_wban);
/// Four lines on `console` ("File: " and the whole entry, the hour, the
/// file name, the line text), then the last three of them in `log`.
Status WriteReadErrorReport(OutputFile& log, OutputFile& console, const FileNameText& entry,
                            std::int32_t hour, std::string_view line_text);

/// The log record of a failed check of an LCD CSV file ("Error: Column
/// NAME Not in File Header", ...); empty for any other kind.
/// - kCsvColumnMissing: "Error: Column NAME Not in File Header".
/// - kCsvQuoteNotClosed: "Error: Quoted Field Not Closed at End of File. Its
///   Record Starts at Line N".
/// - kCsvBadDate: "Error: Bad DATE 'TEXT' at Line N. Expected
///   YYYY-MM-DDTHH:MM:SS".
/// - kCsvStationWithoutUnits: "Error: Station 'ID' Is Neither 11 Digits Nor
///   a GHCN Identifier. Give --units F or C".
/// - kCsvSecondStation: "Error: >1 Stations in File THIS FIRST at Line N.
///   Only One Station Allowed".
/// - kCsvSecondYear: "Error: Multiple Years in File 2021 2020 at Line N.
///   Only One Year Allowed".
/// - kCsvNoHourlyReport: "Error: No FM-15 Report in File. Only Routine
///   Hourly Reports Are Used".
/// - kCsvTooFewDays: "Error: Month 02 Hour 18 Temperature on 21 of 29 Days.
///   At Least 75% Required" ("No Value to Average" in place of the last
///   sentence when there was none).
LineLayout CsvCheckRecord(const RunFailure& failure);

/// Writes the records of `failure` (one report of LcdInputReporter::Failed):
/// a read error on the console and into the log (WriteReadErrorReport), a
/// mismatch or a CSV check as its log record; a text value that cannot be
/// read writes nothing (the run's summary says where it starts).
Status WriteFailureRecords(OutputFile& log, OutputFile& console, const RunFailure& failure);

/// What the LCD readers report, written as the records of the run: the
/// "Reading File: " record, the echoes, the units and month counts of a CSV
/// file into the log, and the failure (WriteFailureRecords), which is also
/// kept in the run's failure for the run's summary.
class RunLogReporter final : public LcdInputReporter {
 public:
  /// `log`, `console` and `failure` must outlive the reporter.
  RunLogReporter(OutputFile& log, OutputFile& console, RunFailure& failure)
      : log_(log), console_(console), failure_(failure) {}

  /// WriteReadingFileRecord.
  Status ReadingFile(const FileNameText& entry) override;
  Status HeaderLineEcho(std::string_view line_text) override;
  Status SummaryLineEcho(std::string_view line_text) override;
  /// "Units: degrees F (station 72219013874, first CSV version)".
  Status Units(std::string_view station, TemperatureUnits units, bool given) override;
  /// "Month 01: 744 FM-15 Reports; Temperature 744 Used, 0 Suspect, 0
  /// Missing; Humidity 744 Used, 0 Suspect, 0 Missing".
  Status MonthCounts(int month, const LcdCsvMonth& counts) override;
  Status Failed(const RunFailure& failure) override;

 private:
  OutputFile& log_;
  OutputFile& console_;
  RunFailure& failure_;
};

}  // namespace kestrin
