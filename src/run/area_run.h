// An area run's pieces below the program: each station's files read once,
// and a county's input made of what the stations read, so that every
// county's table is written by the run driver as a single run writes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "platform/file_system.h"
#include "run/area_plan.h"
#include "run/run_place.h"
#include "text/status.h"

namespace kestrin {

/// One report of a station's read, kept to be given again to each county's
/// log in the same order.
struct ReadRecord {
  enum class Kind { kRecord, kFreeForm, kMonthLeftOut, kValueFilled, kWarning };
  Kind kind = Kind::kRecord;
  std::string text;      // kRecord, kFreeForm, kWarning
  int month = 0;         // kMonthLeftOut
  MonthOutcome outcome;  // kMonthLeftOut, kValueFilled
  FilledValue value;     // kValueFilled
};

/// The files of one station, read once: what a single run of those files
/// would fill and log. Small (its table, months and records); the reader's
/// own state is dropped once the files are read.
struct StationRead {
  std::vector<std::string> paths;  // as the user named them, in the order read
  /// Ok, or Abandoned (a check failed: `failure` says why); an I/O failure
  /// ends the area run.
  Status status;
  MonthHourTable table;  // zoneID 0
  MonthOutcomes months;
  InputDescription description;
  RunFailure failure;
  /// Where the station stands (PlaceRun without a zone).
  RunPlace place;
  std::vector<ReadRecord> records;
};

/// Reads the LCD CSV files `paths` of one station with `options` (an
/// LcdCsvInput, as a single run does) into `*read`. Returns read->status
/// unless it is an I/O failure, which it returns too: the caller ends the
/// run on any failure but Abandoned.
Status ReadStation(FileSystem& fs, std::vector<std::string> paths, const LcdCsvOptions& options,
                   StationRead* read);

/// What the choice sees of a station read.
AreaStation AreaStationOf(const StationRead& read);

/// The input of one county of an area run: its months taken from the
/// stations that `plan` chose among `reads`. Fill gives the reports of the
/// county's station as its read made them (so a county served by one
/// station gets the table and the records of a single run of its files),
/// then the rows, outcomes and filled values of each month taken from
/// another station, then the records of the choice (ChoiceRecords), then
/// a warning for each month taken from another station (ChoiceWarnings),
/// which the run's summary and the county's report show too.
/// Describe is the county's station's. REQUIRES: plan.has_table(); `reads`
/// outlives the input.
class AreaCountyInput final : public LcdInput {
 public:
  AreaCountyInput(const CountyPlan& plan, const std::vector<StationRead>& reads, double max_km)
      : plan_(plan), reads_(reads), max_km_(max_km) {}

  Status Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) override;
  InputDescription Describe() const override;

 private:
  CountyPlan plan_;
  const std::vector<StationRead>& reads_;
  double max_km_;
};

/// The log records of the choice for a county: the station that serves it
/// and how far it lies, and the months that no station within `max_km`
/// gives (one record).
std::vector<std::string> ChoiceRecords(const CountyPlan& plan,
                                       const std::vector<StationRead>& reads, double max_km);

/// The warning of each month taken from another station than the county's:
/// "month 02 is taken from station ..., 23.1 km (14.4 mi) from Fulton
/// County, GA: station ... does not write it".
std::vector<std::string> ChoiceWarnings(const CountyPlan& plan,
                                        const std::vector<StationRead>& reads);

/// "station 72219013874 (ATLANTA HARTSFIELD INTL AP)".
std::string StationOfReadText(const StationRead& read);

/// The one line that names a county that got no table: why, with its
/// nearest station and the distance ("290950 = Jackson County, MO: no
/// station within 50 km; the nearest is station ..., 245.3 km (152.4 mi)
/// away").
std::string NoTableText(const CountyPlan& plan, const std::vector<StationRead>& reads,
                        double max_km);

}  // namespace kestrin
