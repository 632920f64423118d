#include "run/area_run.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "geo/geo_distance.h"
#include "lcd/lcd_csv_input.h"
#include "run/month_words.h"

namespace kestrin {

namespace {

// Keeps every report of a station's read, in order, for the counties' logs.
class KeepingReporter final : public LcdInputReporter {
 public:
  explicit KeepingReporter(StationRead& read) : read_(read) {}

  Status Record(std::string_view line) override { return Keep(ReadRecord::Kind::kRecord, line); }
  Status FreeFormRecord(std::string_view text) override {
    return Keep(ReadRecord::Kind::kFreeForm, text);
  }
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override {
    ReadRecord r;
    r.kind = ReadRecord::Kind::kMonthLeftOut;
    r.month = month;
    r.outcome = outcome;
    read_.records.push_back(std::move(r));
    return Status::Ok();
  }
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override {
    ReadRecord r;
    r.kind = ReadRecord::Kind::kValueFilled;
    r.value = value;
    r.outcome = outcome;
    read_.records.push_back(std::move(r));
    return Status::Ok();
  }
  Status Warning(std::string_view text) override { return Keep(ReadRecord::Kind::kWarning, text); }
  Status Failed(const RunFailure& failure) override {
    read_.failure = failure;
    return Status::Ok();
  }

 private:
  Status Keep(ReadRecord::Kind kind, std::string_view text) {
    ReadRecord r;
    r.kind = kind;
    r.text = std::string(text);
    read_.records.push_back(std::move(r));
    return Status::Ok();
  }

  StationRead& read_;
};

Status Replay(const ReadRecord& r, LcdInputReporter& to) {
  switch (r.kind) {
    case ReadRecord::Kind::kRecord:
      return to.Record(r.text);
    case ReadRecord::Kind::kFreeForm:
      return to.FreeFormRecord(r.text);
    case ReadRecord::Kind::kMonthLeftOut:
      return to.MonthLeftOut(r.month, r.outcome);
    case ReadRecord::Kind::kValueFilled:
      return to.ValueFilled(r.value, r.outcome);
    case ReadRecord::Kind::kWarning:
      return to.Warning(r.text);
  }
  return Status::Ok();
}

// Copies the 24 rows of `month` from `from`, keeping the zone of `to`.
void CopyMonth(const MonthHourTable& from, int month, MonthHourTable& to) {
  for (int h = 1; h <= kHoursPerDay; ++h) {
    const std::int32_t zone = to.row(month, h).zone_id;
    to.row(month, h) = from.row(month, h);
    to.row(month, h).zone_id = zone;
  }
}

std::string MonthText(int month) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", month);
  return text;
}

std::string KmText(double km) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f km", km);
  return text;
}

double DistanceToCountyOf(const StationRead& read, const County& county) {
  if (read.place.station_county == &county) return 0;
  return DistanceToCountyKm(read.place.station, county);
}

const StationRead& ReadAt(const std::vector<StationRead>& reads, int i) {
  return reads[static_cast<std::size_t>(i)];
}

}  // namespace

Status ReadStation(FileSystem& fs, std::vector<std::string> paths, const LcdCsvOptions& options,
                   StationRead* read) {
  *read = StationRead{};
  read->paths = paths;
  // The reader's state is large: on the heap, and only while it reads.
  const auto input = std::make_unique<LcdCsvInput>(fs, std::move(paths), options);
  KeepingReporter keep(*read);
  read->status = input->Fill(read->table, read->months, keep);
  // A station abandoned for a check still says who it is and where it stands.
  if (read->status.ok() || read->status.abandoned()) {
    read->description = input->Describe();
    read->place = PlaceRun(0, read->description);
  }
  return read->status;
}

AreaStation AreaStationOf(const StationRead& read) {
  AreaStation s;
  s.id = read.description.station_id;
  s.placed = read.place.station_placed;
  s.position = read.place.station;
  for (int m = 1; m <= kMonths; ++m) {
    s.months_meet[static_cast<std::size_t>(m - 1)] =
        read.status.ok() && read.months.month(m).state == MonthOutcome::State::kWritten;
  }
  return s;
}

std::string StationOfReadText(const StationRead& read) {
  std::string text = "station " + read.description.station_id;
  if (!read.place.station_name.empty()) text += " (" + read.place.station_name + ")";
  return text;
}

std::vector<std::string> ChoiceRecords(const CountyPlan& plan,
                                       const std::vector<StationRead>& reads, double max_km) {
  std::vector<std::string> records;
  const StationRead& own = ReadAt(reads, plan.station);
  const std::string county = CountyDisplayName(*plan.county);
  records.push_back("Area Run: " + county + " Served by " + StationOfReadText(own) + ", " +
                    DistanceText(plan.station_km) + " from the County, the Nearest Within " +
                    KmText(max_km) + " Whose Months Meet the Coverage Rule");
  std::string missing;
  int missing_count = 0;
  for (int m = 1; m <= kMonths; ++m) {
    const int from = plan.month_station[static_cast<std::size_t>(m - 1)];
    if (from == plan.station) continue;
    if (from < 0) {
      if (!missing.empty()) missing += ' ';
      missing += MonthText(m);
      ++missing_count;
    }
  }
  if (missing_count > 0) {
    records.push_back("Area Run: Month" + std::string(missing_count > 1 ? "s " : " ") + missing +
                      " Left Out: No Station Within " + KmText(max_km) + " Gives " +
                      (missing_count > 1 ? "Them" : "It"));
  }
  return records;
}

std::vector<std::string> ChoiceWarnings(const CountyPlan& plan,
                                        const std::vector<StationRead>& reads) {
  std::vector<std::string> warnings;
  const StationRead& own = ReadAt(reads, plan.station);
  for (int m = 1; m <= kMonths; ++m) {
    if (!plan.month_from_other(m)) continue;
    const StationRead& other = ReadAt(reads, plan.month_station[static_cast<std::size_t>(m - 1)]);
    warnings.push_back("month " + MonthText(m) + " is taken from " + StationOfReadText(other) +
                       ", " + DistanceText(DistanceToCountyOf(other, *plan.county)) + " from " +
                       CountyDisplayName(*plan.county) + ": " + StationOfReadText(own) +
                       " does not write it");
  }
  return warnings;
}

std::string NoTableText(const CountyPlan& plan, const std::vector<StationRead>& reads,
                        double max_km) {
  char zone_text[16];
  std::snprintf(zone_text, sizeof zone_text, "%05d0", static_cast<int>(plan.county->fips));
  std::string text = std::string(zone_text) + " = " + CountyDisplayName(*plan.county) +
                     ": no station within " + KmText(max_km) +
                     " gives a month that meets the coverage rule";
  if (plan.nearest < 0) return text + "; no station of the run could be placed";
  return text + "; the nearest is " + StationOfReadText(ReadAt(reads, plan.nearest)) + ", " +
         DistanceText(plan.nearest_km) + " away";
}

Status AreaCountyInput::Fill(MonthHourTable& table, MonthOutcomes& months,
                             LcdInputReporter& reporter) {
  const StationRead& own = ReadAt(reads_, plan_.station);
  for (const ReadRecord& r : own.records) {
    Status s = Replay(r, reporter);
    if (!s.ok()) return s;
  }
  months = own.months;
  for (int m = 1; m <= kMonths; ++m) {
    const int from = plan_.month_station[static_cast<std::size_t>(m - 1)];
    if (from < 0) continue;
    const StationRead& read = ReadAt(reads_, from);
    CopyMonth(read.table, m, table);
    if (from == plan_.station) continue;
    months.month(m) = read.months.month(m);
    for (const ReadRecord& r : read.records) {
      if (r.kind != ReadRecord::Kind::kValueFilled || r.value.month != m) continue;
      Status s = Replay(r, reporter);
      if (!s.ok()) return s;
    }
  }
  for (const std::string& record : ChoiceRecords(plan_, reads_, max_km_)) {
    Status s = reporter.Record(record);
    if (!s.ok()) return s;
  }
  for (const std::string& warning : ChoiceWarnings(plan_, reads_)) {
    Status s = reporter.Warning(warning);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

InputDescription AreaCountyInput::Describe() const {
  return ReadAt(reads_, plan_.station).description;
}

}  // namespace kestrin
