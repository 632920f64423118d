// One way in for every kind of LCD input: a reader that owns what it keeps
// while reading, fills the month-hour table, and says what it read. The run
// writes its two files around any of them; a new input is a new LcdInput.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/month_judge.h"
#include "lcd/run_failure.h"
#include "lcd/units_check.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "text/status.h"

namespace kestrin {

enum class TemperatureUnits { kUnknown, kFahrenheit, kCelsius };

/// Which columns and which DATE form an LCD CSV file has, as its header
/// tells.
enum class LcdCsvLayout {
  kCurrent,  // REPORT_TYPE, HourlyDryBulbTemperature, "2020-01-07T13:52:00"
  kOlder,    // REPORTTPYE, HOURLYDRYBULBTEMPF (degrees F), "2007-03-06 16:53"
};

/// What an input reports while it reads, already worded by the input: the
/// run writes each report as it is given, in its own layout, and knows no
/// input's records. Each call returns Ok once it has been recorded, or the
/// failure to record it (an I/O failure), with which the reading ends.
class LcdInputReporter {
 public:
  virtual ~LcdInputReporter() = default;
  /// One record of the log, `line` as the log has it (without its line end).
  virtual Status Record(std::string_view line) = 0;
  /// A line of the input copied into the log as free-form text (`text`
  /// without its trailing blanks).
  virtual Status FreeFormRecord(std::string_view text) = 0;
  /// `month` (1 to 12) is left out of the table: `outcome` says why (kShort:
  /// which hours fell short; kNoData: no report, reported only when no month
  /// is written).
  virtual Status MonthLeftOut(int month, const MonthOutcome& outcome) = 0;
  /// `value` was put into the table in place of the mean of a short hour of
  /// the month that `outcome` describes.
  virtual Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) = 0;
  /// Something the table does not show that the user must hear of, in the
  /// input's words (`text` is what follows "warning: ", without a line end).
  /// The run reads on; it writes the warning in the log, on standard error
  /// among its summary lines, and among the outcome lines of its report.
  virtual Status Warning(std::string_view text) = 0;
  /// Why the reading stops, in the input's words: the one report of a
  /// failure, made once. After a failed check the run is abandoned; after a
  /// failure.io_failure the read returns its I/O failure.
  virtual Status Failed(const RunFailure& failure) = 0;
};

/// What a reader returns once it has reported a failed check (`reported`,
/// the result of LcdInputReporter::Failed): Abandoned when the report was
/// made, the failure to make it otherwise.
inline Status AbandonAfter(const Status& reported) {
  return reported.ok() ? Status::Abandoned() : reported;
}

/// One file that a Fill read, as a description of the run lists it.
struct InputFileFacts {
  std::string name;           // as the "Reading File: " record names it
  std::int64_t reports = -1;  // reports taken from it; -1 where the input does not count them
  std::string first_date;     // DATE of its first and last row, as written; empty where unknown
  std::string last_date;
};

/// The mean station pressure of what a Fill read, for the run's record of
/// its place.
struct StationPressureFacts {
  /// False where the input gives none: `not_available` says why.
  bool available = false;
  double mean_inhg = 0;      // inches of mercury
  std::int64_t reports = 0;  // the reports it is the mean of
  std::int64_t suspect = 0;  // reports whose value was marked suspect, left out
  std::string not_available;
};

/// How many values of one kind a month's reports gave.
struct InputValueCounts {
  std::int64_t used = 0;
  std::int64_t suspect = 0;
  std::int64_t missing = 0;
};

/// The FM-15 reports of one month (1 to 12), over every year read.
struct InputMonthReports {
  int month = 0;
  std::int64_t reports = 0;
  InputValueCounts temperature;
  InputValueCounts humidity;
};

/// What the last Fill read: for the summary line and for a description of
/// the run. Texts the input does not know are empty.
struct InputDescription {
  /// What the summary line says was read ("12 file(s)", or the CSV file and
  /// its units).
  std::string source;
  /// The station: the STATION of LCD CSV files with their NAME, LATITUDE,
  /// LONGITUDE and ELEVATION; the WBAN of an LCD ASCII header, the station
  /// as its line 4 names it, and its LAT and LON.
  std::string station_id;
  std::string station_name;
  std::string latitude;
  std::string longitude;
  std::string elevation;
  std::vector<int> years;             // the years read, in the order first met
  std::string units;                  // the units the temperatures were read in
  std::vector<InputFileFacts> files;  // in the order read
  /// LCD CSV input: the FM-15 reports of each month that had any, in month
  /// order, and what the dew points said of the temperature units; empty
  /// where the input does not count them.
  std::vector<InputMonthReports> month_reports;
  std::optional<UnitsCheckFigures> units_check;
  /// Where the input found `latitude` and `longitude`: "the file", "the
  /// station line".
  std::string position_from;
  /// The mean station pressure of the reports read, or why there is none.
  StationPressureFacts pressure;
  /// The arguments of a command line that repeats the run: those that name
  /// the input again (`{"--lcd-dir", DIR}`, or `"--lcd-csv", FILE` for each
  /// file as a full path), said before the output directory and the zone,
  /// and those of the input's options, said after them (`{"--units", "F",
  /// "--min-coverage", "75"}`). Each is one word, not yet quoted.
  std::vector<std::string> repeat_input;
  std::vector<std::string> repeat_options;
  /// The rules the months were judged by, where the input has them: the
  /// coverage in percent and the longest run of short hours filled; -1
  /// where it has none.
  int min_coverage_percent = -1;
  int fill_gaps = -1;
};

/// One kind of LCD input. It owns its read state, its open files and the
/// facts of its failure; the run owns the table and the two output files.
class LcdInput {
 public:
  virtual ~LcdInput() = default;
  /// Reads the input(s) into `table` (the rows of the months read; zoneID
  /// and the rows of other months are kept) and `months` (how each month
  /// came out), reporting through `reporter`. Starts afresh on every call.
  /// Returns Ok once the table is filled; Abandoned after exactly one
  /// Failed report of a check; an I/O failure otherwise (after a Failed
  /// report of a text value that cannot be read, or none).
  virtual Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) = 0;
  /// What the last Fill read, for the summary line.
  virtual InputDescription Describe() const = 0;
};

}  // namespace kestrin
