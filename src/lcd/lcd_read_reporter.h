// What the LCD readers meet, as facts: the readers of this folder report
// through LcdReadReporter, and LcdWordingReporter words each report for the
// run (LcdInputReporter). A new record or check of an LCD file is a fact
// here and its words in lcd_ascii_words or lcd_csv_words.
#pragma once

#include <string_view>

#include "lcd/lcd_input.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/month_judge.h"
#include "lcd/units_check.h"
#include "moves/month_outcome.h"
#include "text/fixed_text.h"
#include "text/status.h"

namespace kestrin {

struct LcdCsvMonth;
struct LcdCsvFileCounts;
struct LcdCsvSetAside;
struct LcdCsvRepeat;
struct LcdCsvUnitsUnchecked;

/// What an LCD reader reports while it reads. Each call returns Ok once it
/// has been recorded, or the failure to record it (an I/O failure), with
/// which the reading ends.
class LcdReadReporter {
 public:
  virtual ~LcdReadReporter() = default;
  /// The reader starts on the file `entry` (as the run names it).
  virtual Status ReadingFile(const FileNameText& entry) = 0;
  /// An LCD ASCII header line 2 or 3 (`line_text`, padded with blanks), to
  /// be copied.
  virtual Status HeaderLineEcho(std::string_view line_text) = 0;
  /// An LCD ASCII summary line that was taken, to be copied.
  virtual Status SummaryLineEcho(std::string_view line_text) = 0;
  /// The first row of the LCD CSV files fixed the station and the units:
  /// `given` when the options chose them, not the station identifier or the
  /// layout.
  virtual Status Units(std::string_view station, TemperatureUnits units, bool given,
                       LcdCsvLayout layout) = 0;
  /// The LCD CSV file `file_name` has been read to its end, and gave
  /// `counts`.
  virtual Status CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) = 0;
  /// What the dew points and humidities of the LCD CSV files, read to their
  /// end, say of their temperature units (UnitsCheck), before a check that
  /// fails on them.
  virtual Status UnitsChecked(const UnitsCheckFigures& figures) = 0;
  /// The check could not tell the units of the LCD CSV files: the units
  /// used stand unchecked, for the reason `unchecked` gives.
  virtual Status UnitsUnchecked(const LcdCsvUnitsUnchecked& unchecked) = 0;
  /// The FM-15 reports of `month` (1 to 12) of an LCD CSV file and what
  /// their values were.
  virtual Status MonthCounts(int month, const LcdCsvMonth& counts) = 0;
  /// A month of one year of the LCD CSV files was set aside before the
  /// years were pooled: too few of its days had values, while another
  /// year's month is complete on its own.
  virtual Status YearMonthSetAside(const LcdCsvSetAside& set_aside) = 0;
  /// Reports of one DATE in two LCD CSV files (or twice in one) with
  /// different values, once every file is read: one report per pair of
  /// files.
  virtual Status RepeatedReports(const LcdCsvRepeat& repeat) = 0;
  /// As LcdInputReporter::MonthLeftOut.
  virtual Status MonthLeftOut(int month, const MonthOutcome& outcome) = 0;
  /// As LcdInputReporter::ValueFilled.
  virtual Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) = 0;
  /// Why the reading stops: the one report of a failure, made once. After a
  /// failed check the run is abandoned; after a text value that cannot be
  /// read (kValueTooLong, kQuoteNotClosed) the read returns its I/O failure.
  virtual Status Failed(const LcdReadFailure& failure) = 0;
};

/// Words each report of an LCD reader (lcd_ascii_words, lcd_csv_words) and
/// hands it to the run's reporter.
class LcdWordingReporter final : public LcdReadReporter {
 public:
  /// `to` must outlive the reporter.
  explicit LcdWordingReporter(LcdInputReporter& to) : to_(to) {}

  Status ReadingFile(const FileNameText& entry) override;
  Status HeaderLineEcho(std::string_view line_text) override;
  Status SummaryLineEcho(std::string_view line_text) override;
  Status Units(std::string_view station, TemperatureUnits units, bool given,
               LcdCsvLayout layout) override;
  Status CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) override;
  Status UnitsChecked(const UnitsCheckFigures& figures) override;
  Status UnitsUnchecked(const LcdCsvUnitsUnchecked& unchecked) override;
  Status MonthCounts(int month, const LcdCsvMonth& counts) override;
  Status YearMonthSetAside(const LcdCsvSetAside& set_aside) override;
  Status RepeatedReports(const LcdCsvRepeat& repeat) override;
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override;
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override;
  Status Failed(const LcdReadFailure& failure) override;

 private:
  LcdInputReporter& to_;
};

}  // namespace kestrin
