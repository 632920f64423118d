#include "lcd/lcd_ascii_input.h"

#include <array>

#include "lcd/lcd_ascii_words.h"
#include "platform/path_rules.h"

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
  for (const std::string& text : listing_warnings_) {
    Status s = reporter.Warning(text);
    if (!s.ok()) return s;
  }
  LcdWordingReporter words(reporter);
  Status s = Read(table, months, words);
  if (!s.ok()) return s;
  const std::string directory_name =
      directory_name_.empty() ? std::string(WithoutFinalSeparator(directory_)) : directory_name_;
  for (const std::string& text : LcdAsciiWarnings(warnings_, directory_name)) {
    s = reporter.Warning(text);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status LcdAsciiInput::Read(MonthHourTable& table, MonthOutcomes& months,
                           LcdReadReporter& reporter) {
  months = MonthOutcomes{};
  failure_ = LcdReadFailure{};
  warnings_ = RunWarnings{};
  // The table entry of the file that filled each month, 0 for none yet.
  std::array<int, kMonths> filled_by{};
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
    const LongSummaryLines& long_lines = state_.long_lines;
    if (long_lines.count > 0) {
      warnings_.AddLongLines(entry, long_lines.first_line, long_lines.first_position,
                             long_lines.first_values, long_lines.count);
    }
    // A file that passed both reads has named its month in header line 1.
    const int month = state_.header.month;
    if (month >= 1 && month <= kMonths) {
      FillMonth(table, month, SummaryValues(state_.hours));
      months.month(month).state = MonthOutcome::State::kWritten;
      int& by = filled_by[static_cast<std::size_t>(month - 1)];
      if (by != 0) warnings_.AddReplaced(month, files_.entry(by), entry);
      by = i;
    }
  }
  return Status::Ok();
}

InputDescription LcdAsciiInput::Describe() const {
  InputDescription d;
  d.source = std::to_string(files_.count) + " file(s)";
  // The first file's header lines 1 and 4 name the year and the station.
  if (state_.identity.wban != 0) d.station_id = std::to_string(state_.identity.wban);
  d.station_name = std::string(state_.identity.station.trimmed());
  d.latitude = std::string(state_.identity.latitude.trimmed());
  d.longitude = std::string(state_.identity.longitude.trimmed());
  d.position_from = "the station line";
  d.pressure.not_available =
      "not available from LCD ASCII files: the reader takes only the temperature and the humidity "
      "of their summary lines";
  if (state_.identity.year != 0) d.years.push_back(state_.identity.year);
  // The hourly summaries give degrees F.
  d.units = "degrees F";
  for (int i = 1; i <= files_.count && i <= kMaxLcdFiles; ++i) {
    d.files.push_back({std::string(files_.entry(i).trimmed()), -1, {}, {}});
  }
  d.repeat_input = {"--lcd-dir", std::string(WithoutFinalSeparator(directory_))};
  return d;
}

}  // namespace kestrin
