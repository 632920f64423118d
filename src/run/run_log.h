// The records of the run log "KESTRIN.Logging.CSV" and the console lines of
// a read error, and the reporter through which the readers have them
// written. Each operation writes its whole record; a failed write is
// returned as an I/O failure of that file.
#pragma once

#include <array>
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
///   YYYY-MM-DDTHH:MM:SS" ("YYYY-MM-DD HH:MM" for the older layout).
/// - kCsvStationWithoutUnits: "Error: Station 'ID' Is Neither 11 Digits Nor
///   a GHCN Identifier. Give --units F or C".
/// - kCsvSecondStation: "Error: >1 Stations in File THIS FIRST at Line N.
///   Only One Station Allowed" within one file; "Error: >1 Stations in Run
///   THIS at b.csv Line N, FIRST at a.csv Line M. Only One Station Allowed"
///   across files.
/// - kCsvTooManyYears: "Error: Reports of More Than 50 Years: 2051 at Line
///   N. At Most 50 Years Allowed".
/// - kCsvNoHourlyReport: "Error: No FM-15 Report in File. Report Types
///   Found: FM-12: 2843, SOD: 118. KESTRIN Averages Only the Routine Hourly
///   Reports (FM-15) That US Stations Send".
/// - kCsvNoMonthWritten: "Error: No Month Written. Every Hour of a Month
///   Needs a Temperature and a Humidity on At Least 75% of Its Days", then
///   " (Runs of Up to 2 Short Hours Filled)" where gaps were filled.
/// - kCsvWrongUnits: "Error: Temperatures Are in Degrees F, Not C as
///   Given by --units C: Median Humidity Difference 8.3 Points as Degrees
///   C, 0.3 as Degrees F. Give --units F" ("as Station ID Implies" where
///   the station chose the units).
LineLayout CsvCheckRecord(const RunFailure& failure);

/// Writes the records of `failure` (one report of LcdInputReporter::Failed):
/// a read error on the console and into the log (WriteReadErrorReport), a
/// mismatch or a CSV check as its log record; a text value that cannot be
/// read writes nothing (the run's summary says where it starts).
Status WriteFailureRecords(OutputFile& log, OutputFile& console, const RunFailure& failure);

/// The counts a reader reported as it read, kept for the run's QA report:
/// the FM-15 reports of each month and their values (reports 0: none
/// reported), and the units check.
struct ReportedCounts {
  struct Month {
    std::int64_t reports = 0;
    ValueCounts temperature;
    ValueCounts humidity;
  };
  std::array<Month, kMonths> months{};  // January first
  bool units_checked = false;
  UnitsCheckFigures units_check;
};

/// What the LCD readers report, written as the records of the run: the
/// "Reading File: " record, the echoes, the units and month counts of a CSV
/// file, its months left out and its values filled into the log, and the
/// failure (WriteFailureRecords), which is also kept in the run's failure
/// for the run's summary. The values filled are also kept, in `filled`.
class RunLogReporter final : public LcdInputReporter {
 public:
  /// `log`, `console`, `failure` and `filled` must outlive the reporter;
  /// `filled` is added to. `counts`, when given, must too: the month counts
  /// and the units check are also kept there.
  RunLogReporter(OutputFile& log, OutputFile& console, RunFailure& failure, FilledValues& filled,
                 ReportedCounts* counts = nullptr)
      : log_(log), console_(console), failure_(failure), filled_(filled), counts_(counts) {}

  /// WriteReadingFileRecord.
  Status ReadingFile(const FileNameText& entry) override;
  Status HeaderLineEcho(std::string_view line_text) override;
  Status SummaryLineEcho(std::string_view line_text) override;
  /// "Units: degrees F (station 72219013874, first CSV version)"; the
  /// older layout: "Units: degrees F (station WBAN:26442, older CSV
  /// layout, HOURLYDRYBULBTEMPF)".
  Status Units(std::string_view station, TemperatureUnits units, bool given,
               LcdCsvLayout layout) override;
  /// "File a.csv: 1999 Rows from 2020-01-01T00:52:00 to
  /// 2020-02-22T23:59:00; 1300 FM-15 Reports Used, 24 Already Read" ("0
  /// Rows; ..." for a file without any).
  Status CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) override;
  /// "Units Check: 1265 FM-15 Reports with Temperature, Dew Point and
  /// Humidity; Median Humidity Difference 0.3 Points as Degrees F, 8.3 as
  /// Degrees C: Degrees F" (": Units Not Clear"; or "; Too Few to Tell the
  /// Units, 100 Needed" and no medians where no report had all three).
  Status UnitsChecked(const UnitsCheckFigures& figures) override;
  /// "Month 01: 744 FM-15 Reports; Temperature 744 Used, 0 Suspect, 0
  /// Missing; Humidity 744 Used, 0 Suspect, 0 Missing".
  Status MonthCounts(int month, const LcdCsvMonth& counts) override;
  /// WriteMonthLeftOutRecord.
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override;
  /// WriteFilledValueRecord, and keeps the value.
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override;
  Status Failed(const RunFailure& failure) override;

 private:
  OutputFile& log_;
  OutputFile& console_;
  RunFailure& failure_;
  FilledValues& filled_;
  ReportedCounts* counts_;
};

}  // namespace kestrin
