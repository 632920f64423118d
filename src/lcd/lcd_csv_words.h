// The words of the LCD CSV input: its log records and its failed checks, as
// the log and the run's summary have them.
#pragma once

#include <string>
#include <string_view>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/run_failure.h"
#include "lcd/units_check.h"

namespace kestrin {

/// "Units: degrees F (station 72219013874, first CSV version)"; the older
/// layout: "Units: degrees F (station WBAN:26442, older CSV layout,
/// HOURLYDRYBULBTEMPF)".
std::string UnitsRecord(std::string_view station, TemperatureUnits units, bool given,
                        LcdCsvLayout layout);
/// "File a.csv: 1999 Rows from 2020-01-01T00:52:00 to 2020-02-22T23:59:00;
/// 1300 FM-15 Reports Used, 24 Already Read" ("0 Rows; ..." for a file
/// without any).
std::string CsvFileCountsRecord(std::string_view file_name, const LcdCsvFileCounts& counts);
/// "Units Check: 1265 FM-15 Reports with Temperature, Dew Point and
/// Humidity; Median Humidity Difference 0.3 Points as Degrees F, 8.3 as
/// Degrees C: Degrees F" (": Units Not Clear"; or "; Too Few to Tell the
/// Units, 100 Needed" and no medians where no report had all three).
std::string UnitsCheckRecord(const UnitsCheckFigures& figures);
/// "the temperature units could not be checked: no file has the column
/// HourlyDewPointTemperature; the temperatures were read in degrees C, as
/// --units C gives; if the station reports degrees F, run again with --units
/// F" (or "only 12 FM-15 reports have a temperature, a dew point and a
/// humidity, 100 needed"; "the dew points fit neither units clearly"; "as
/// station ID implies"; "as the older layout's column HOURLYDRYBULBTEMPF is").
std::string UnitsUncheckedWarning(const LcdCsvUnitsUnchecked& unchecked);
/// "Month 01: 744 FM-15 Reports; Temperature 744 Used, 0 Suspect, 0
/// Missing; Humidity 744 Used, 0 Suspect, 0 Missing".
std::string MonthCountsRecord(int month, const LcdCsvMonth& counts);
/// "month 01 of 2022 (24 FM-15 reports, values on 1 of its 31 days) was set
/// aside: no hour had values on the 24 days needed, and month 01 of 2021 is
/// complete on its own; month 01 was judged without it".
std::string YearMonthSetAsideWarning(const LcdCsvSetAside& a);

/// "the report of 2020-01-07T13:52:00 is in a.csv (temperature 45, dew
/// point 30, humidity 56) and in b.csv (temperature 46, dew point 30,
/// humidity 54); the values of a.csv, read first, were used", then "; 3
/// more reports differ between the two files" where there are more. A
/// value the file leaves empty is "none". A report twice in one file: "the
/// report of DATE is twice in a.csv, first (...), then (...); the values
/// read first were used", then "; 3 more report(s) of the file are repeated
/// with other values" where there are more.
std::string RepeatedReportsWarning(const LcdCsvRepeat& repeat);

/// Whether `kind` is a failed check of an LCD CSV file.
bool IsLcdCsvCheck(LcdReadFailure::Kind kind);

/// The log record of a failed check of an LCD CSV file; empty for any other
/// kind.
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
std::string CsvCheckRecord(const LcdReadFailure& failure);

/// A failed check of an LCD CSV file, worded: its log record
/// (CsvCheckRecord), and for the summary the bare file name and the record
/// ("x.csv: Error: ..."), cut to 400 characters. Where no month could be
/// written, the summary adds why each month was left out.
RunFailure WordLcdCsvFailure(const LcdReadFailure& failure);

}  // namespace kestrin
