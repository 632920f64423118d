#include "lcd/lcd_ascii_input.h"

namespace kestrin {

namespace {

// What the summary lines of an LCD file give the table: hour,
// temperature and relative humidity of each.
MonthValues SummaryValues(const HourlyRecords& records) {
  MonthValues values;
  for (std::size_t h = 0; h < values.size(); ++h) {
    values[h] = {records[h].hour, records[h].temperature(), records[h].rel_humidity()};
  }
  return values;
}

}  // namespace

Status LcdAsciiInput::Fill(MonthHourTable& table, MonthOutcomes& months,
                           LcdInputReporter& reporter) {
  months = MonthOutcomes{};
  failure_ = RunFailure{};
  state_.header.month = 0;
  state_.identity.year = 0;
  state_.identity.wban = 0;
  const int count = files_.count < kMaxLcdFiles ? files_.count : kMaxLcdFiles;
  for (int i = 1; i <= count; ++i) {
    const FileNameText& entry = files_.entry(i);
    const std::string_view name = entry.trimmed();
    Status s =
        file_.open_existing(directory_ + std::string(name), display_directory_ + std::string(name));
    if (!s.ok()) return s;
    state_.header.month = 0;
    s = reporter.ReadingFile(entry);
    if (s.ok()) s = ReadLcdHeader(file_, i, entry, state_, reporter, failure_);
    if (s.ok()) s = ReadHourlySummary(file_, entry, state_, reporter, failure_);
    file_.close_file();
    if (!s.ok()) return s;
    // A file that passed both reads has named its month in header line 1.
    const int month = state_.header.month;
    if (month >= 1 && month <= kMonths) {
      FillMonth(table, month, SummaryValues(state_.hours));
      months.month(month).state = MonthOutcome::State::kWritten;
    }
  }
  return Status::Ok();
}

InputDescription LcdAsciiInput::Describe() const {
  InputDescription d;
  d.source = std::to_string(files_.count) + " file(s)";
  // The first file's header line 1 names the station and the year.
  if (state_.identity.wban != 0) d.station_id = std::to_string(state_.identity.wban);
  d.station_name = std::string(state_.identity.city.trimmed());
  if (state_.identity.year != 0) d.years.push_back(state_.identity.year);
  for (int i = 1; i <= files_.count && i <= kMaxLcdFiles; ++i) {
    d.files.push_back({std::string(files_.entry(i).trimmed()), -1, {}, {}});
  }
  return d;
}

}  // namespace kestrin
