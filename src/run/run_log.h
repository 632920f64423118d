// The records of the run log "KESTRIN.Logging.CSV" and the console lines of
// a read error, and the reporter through which the readers have them
// written. Each operation writes its whole record; a failed write is
// returned as an I/O failure of that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_reader.h"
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

/// What the LCD readers report, written as the records of the run: the
/// records above for the ASCII files (echoes and mismatches into the log, a
/// read error on the console and into the log), and one log line for each
/// report of the CSV reader. The line of a CSV check that failed is also
/// kept in the run's failure (a kCsvCheck), for the run's summary.
class RunLogReporter final : public LcdReporter, public LcdCsvReporter {
 public:
  /// `log`, `console` and `failure` must outlive the reporter.
  RunLogReporter(OutputFile& log, OutputFile& console, RunFailure& failure)
      : log_(log), console_(console), failure_(failure) {}

  Status HeaderLineEcho(std::string_view line_text) override;
  Status SummaryLineEcho(std::string_view line_text) override;
  Status YearMismatch(std::int32_t this_year, std::int32_t first_year) override;
  Status CityMismatch(std::string_view this_city, std::string_view first_city) override;
  Status StationMismatch(std::int32_t this_wban, std::int32_t first_wban) override;
  Status ReadError(const FileNameText& entry, std::int32_t hour,
                   std::string_view line_text) override;

  /// "Units: degrees F (station 72219013874, first CSV version)"; the
  /// older layout: "Units: degrees F (station WBAN:26442, older CSV
  /// layout, HOURLYDRYBULBTEMPF)".
  Status Units(std::string_view station, TemperatureUnits units, bool given,
               LcdCsvLayout layout) override;
  /// "File a.csv: 1999 Rows from 2020-01-01T00:52:00 to
  /// 2020-02-22T23:59:00; 1300 FM-15 Reports Used, 24 Already Read" ("0
  /// Rows; ..." for a file without any).
  Status FileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) override;
  /// "Month 01: 744 FM-15 Reports; Temperature 744 Used, 0 Suspect, 0
  /// Missing; Humidity 744 Used, 0 Suspect, 0 Missing".
  Status MonthCounts(int month, const LcdCsvMonth& counts) override;
  /// "Error: Column NAME Not in File Header".
  Status ColumnMissing(std::string_view name) override;
  /// "Error: Quoted Field Not Closed at End of File. Its Record Starts at
  /// Line N".
  Status QuoteNotClosed(std::int64_t line) override;
  /// "Error: Bad DATE 'TEXT' at Line N. Expected YYYY-MM-DDTHH:MM:SS"
  /// ("YYYY-MM-DD HH:MM" for the older layout).
  Status BadDate(std::string_view date_text, std::int64_t line, LcdCsvLayout layout) override;
  /// "Error: Station 'ID' Is Neither 11 Digits Nor a GHCN Identifier. Give
  /// --units F or C".
  Status StationWithoutUnits(std::string_view station) override;
  /// "Error: >1 Stations in File THIS FIRST at Line N. Only One Station
  /// Allowed" within one file; "Error: >1 Stations in Run THIS at b.csv
  /// Line N, FIRST at a.csv Line M. Only One Station Allowed" across files.
  Status SecondStation(std::string_view station, std::string_view file, std::int64_t line,
                       std::string_view first_station, std::string_view first_file,
                       std::int64_t first_line) override;
  /// "Error: Reports of More Than 50 Years: 2051 at Line N. At Most 50
  /// Years Allowed".
  Status TooManyYears(int year, std::int64_t line) override;
  /// "Error: No FM-15 Report in File. Report Types Found: FM-12: 2843,
  /// SOD: 365. KESTRIN Averages Only the Routine Hourly Reports (FM-15)
  /// That US Stations Send" ("Report Types Found: none" for a file
  /// without rows; ", 3 of Other Types" after the last where the table of
  /// types was full).
  Status NoHourlyReport(const ReportTypeCounts& types) override;
  /// "Error: Month 02 Hour 18 Temperature on 21 of 29 Days. At Least 75%
  /// Required" ("No Value to Average" in place of the last sentence when
  /// there was none).
  Status TooFewDays(int month, int hour, std::string_view value_name, int days, int days_in_month,
                    int percent) override;

 private:
  // Writes the line of a CSV check that failed, and keeps it in the failure.
  Status CsvCheckFailed(const LineLayout& line);

  OutputFile& log_;
  OutputFile& console_;
  RunFailure& failure_;
};

}  // namespace kestrin
