#include "lcd/lcd_csv_reader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "run/run_driver.h"
#include "run/run_log.h"
#include "text/line_layout.h"

namespace kestrin {

namespace {

// The columns the reading needs, in the order of kColumnNames.
enum Column { kStation, kDate, kReportType, kTemperature, kHumidity, kColumnCount };

constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "STATION", "DATE", "REPORT_TYPE", "HourlyDryBulbTemperature", "HourlyRelativeHumidity"};

constexpr std::string_view kHourlyReport = "FM-15";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Digits only, all of them; false for an empty text.
bool ReadDigits(std::string_view text, int* value) {
  if (text.empty()) return false;
  int v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The kept start of each needed field of one record.
struct RowFields {
  std::array<std::array<char, CsvStream::kFieldCapacity>, kColumnCount> chars;
  std::array<std::size_t, kColumnCount> length{};

  std::string_view value(Column c) const {
    return TrimBlanks(std::string_view(chars[c].data(), length[c]));
  }
};

// Where each needed column is in a record; -1 when the header lacks it.
using ColumnPlaces = std::array<std::int64_t, kColumnCount>;

Status WriteLine(OutputFile& log, const LineLayout& line) { return log.write_line(line.view()); }

// Writes the record that says why the run stops, and keeps it for the
// run's summary.
Status Abandon(OutputFile& log, RunFailure& failure, const LineLayout& line) {
  failure = RunFailure{};
  failure.kind = RunFailure::Kind::kCsvCheck;
  failure.text.store(line.view());
  Status s = WriteLine(log, line);
  return s.ok() ? Status::Abandoned() : s;
}

// Reads the header record and finds the needed columns.
Status ReadHeader(CsvStream& in, ColumnPlaces& places, OutputFile& log, RunFailure& failure) {
  places.fill(-1);
  CsvField field;
  for (std::int64_t index = 0;; ++index) {
    const ReadResult r = in.read_field(&field);
    if (r == ReadResult::end) break;
    if (r == ReadResult::error) {
      if (!in.unclosed_quote()) return in.failure();
      break;  // the header lacks columns; the check below says which
    }
    const std::string_view name = TrimBlanks(field.text);
    for (int c = 0; c < kColumnCount; ++c) {
      if (places[c] < 0 && !field.truncated && name == kColumnNames[c]) places[c] = index;
    }
    if (field.ends_record) break;
  }
  for (int c = 0; c < kColumnCount; ++c) {
    if (places[c] < 0) {
      LineLayout line;
      line.text("Error: Column ").text(kColumnNames[c]).text(" Not in File Header");
      return Abandon(log, failure, line);
    }
  }
  return Status::Ok();
}

// Reads the next record's needed fields. `end` when there is none; `ok`
// with *blank true for an empty line.
ReadResult ReadRow(CsvStream& in, const ColumnPlaces& places, RowFields& row, bool* blank) {
  row.length.fill(0);
  CsvField field;
  std::int64_t index = 0;
  for (;; ++index) {
    const ReadResult r = in.read_field(&field);
    if (r != ReadResult::ok) return r;
    for (int c = 0; c < kColumnCount; ++c) {
      if (places[c] == index) {
        field.text.copy(row.chars[c].data(), field.text.size());
        row.length[c] = field.text.size();
      }
    }
    if (field.ends_record) break;
  }
  *blank = index == 0 && field.text.empty();
  return ReadResult::ok;
}

Status WriteUnitsRecord(OutputFile& log, std::string_view station, TemperatureUnits units,
                        bool given) {
  LineLayout line;
  line.text(units == TemperatureUnits::kCelsius ? "Units: degrees C converted to degrees F"
                                                : "Units: degrees F")
      .text(" (station ")
      .text(station);
  if (given) {
    line.text(", as given by --units ").text(units == TemperatureUnits::kCelsius ? "C" : "F");
  } else {
    line.text(units == TemperatureUnits::kCelsius ? ", version 2" : ", first CSV version");
  }
  line.text(")");
  return WriteLine(log, line);
}

void AddValue(ValueKind kind, double value, int day, ValueCounts& counts, HourValueSums& sums) {
  // The table holds single-precision numbers: a value beyond the largest of
  // them (in degrees F) could only reach the output as "inf", so it counts
  // as missing.
  if (kind == ValueKind::kUsed && !(std::fabs(value) <= std::numeric_limits<float>::max())) {
    kind = ValueKind::kMissing;
  }
  switch (kind) {
    case ValueKind::kUsed:
      ++counts.used;
      sums.sum += value;
      ++sums.count;
      sums.days |= std::uint32_t{1} << (day - 1);
      break;
    case ValueKind::kSuspect:
      ++counts.suspect;
      break;
    case ValueKind::kMissing:
      ++counts.missing;
      break;
  }
}

// Checks one row against the first and adds an FM-15 row to its month.
Status TakeRow(const RowFields& row, std::int64_t line_number, const LcdCsvOptions& options,
               LcdCsvState& state, OutputFile& log, RunFailure& failure) {
  const std::string_view station = row.value(kStation);
  const std::string_view date_text = row.value(kDate);
  LcdDate date;
  if (!ParseLcdDate(date_text, &date)) {
    LineLayout line;
    line.text("Error: Bad DATE '")
        .text(date_text)
        .text("' at Line ")
        .integer(line_number, 1)
        .text(". Expected YYYY-MM-DDTHH:MM:SS");
    return Abandon(log, failure, line);
  }
  if (state.year == 0) {
    state.station.store(station);
    state.year = date.year;
    const bool given = options.units != TemperatureUnits::kUnknown;
    state.units = given ? options.units : UnitsOfStation(station);
    if (state.units == TemperatureUnits::kUnknown) {
      LineLayout line;
      line.text("Error: Station '")
          .text(station)
          .text("' Is Neither 11 Digits Nor a GHCN Identifier. Give --units F or C");
      return Abandon(log, failure, line);
    }
    Status s = WriteUnitsRecord(log, station, state.units, given);
    if (!s.ok()) return s;
  } else if (station != state.station.trimmed()) {
    LineLayout line;
    line.text("Error: >1 Stations in File ")
        .text(station)
        .skip()
        .text(state.station.trimmed())
        .text(" at Line ")
        .integer(line_number, 1)
        .text(". Only One Station Allowed");
    return Abandon(log, failure, line);
  } else if (date.year != state.year) {
    LineLayout line;
    line.text("Error: Multiple Years in File ")
        .integer(date.year, 4)
        .skip()
        .integer(state.year, 4)
        .text(" at Line ")
        .integer(line_number, 1)
        .text(". Only One Year Allowed");
    return Abandon(log, failure, line);
  }
  if (row.value(kReportType) != kHourlyReport) return Status::Ok();

  LcdCsvMonth& month = state.months[static_cast<std::size_t>(date.month - 1)];
  const auto hour = static_cast<std::size_t>(date.hour);
  ++month.reports;
  double temperature = 0;
  const ValueKind t_kind = ClassifyLcdValue(row.value(kTemperature), &temperature);
  if (state.units == TemperatureUnits::kCelsius) temperature = temperature * 9.0 / 5.0 + 32.0;
  AddValue(t_kind, temperature, date.day, month.temperature, month.temperature_hours[hour]);
  double humidity = 0;
  const ValueKind h_kind = ClassifyLcdValue(row.value(kHumidity), &humidity);
  AddValue(h_kind, humidity, date.day, month.humidity, month.humidity_hours[hour]);
  return Status::Ok();
}

// Abandons, after writing the record that says so, when one value of one
// hour was used on too few days of its month or on none.
Status CheckCoverage(int month, int hour, std::string_view value_name, const HourValueSums& sums,
                     int days_in_month, int percent, OutputFile& log, RunFailure& failure) {
  const int days = std::popcount(sums.days);
  if (days > 0 && days * 100 >= percent * days_in_month) return Status::Ok();
  LineLayout line;
  line.text("Error: Month ")
      .integer(month, 2, 2)
      .text(" Hour ")
      .integer(hour, 2, 2)
      .skip()
      .text(value_name)
      .text(" on ")
      .integer(days, 1)
      .text(" of ")
      .integer(days_in_month, 1)
      .text(" Days. ");
  if (days == 0) {
    line.text("No Value to Average");
  } else {
    line.text("At Least ").integer(percent, 1).text("% Required");
  }
  return Abandon(log, failure, line);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

TemperatureUnits UnitsOfStation(std::string_view station) {
  if (station.size() != 11) return TemperatureUnits::kUnknown;
  bool all_digits = true;
  bool alphanumeric = true;
  for (char c : station) {
    all_digits = all_digits && IsDigit(c);
    alphanumeric = alphanumeric && (IsDigit(c) || IsCapital(c));
  }
  if (all_digits) return TemperatureUnits::kFahrenheit;
  if (alphanumeric && IsCapital(station[0]) && IsCapital(station[1])) {
    return TemperatureUnits::kCelsius;
  }
  return TemperatureUnits::kUnknown;
}

ValueKind ClassifyLcdValue(std::string_view text, double* number) {
  text = TrimBlanks(text);
  bool suspect = false;
  if (!text.empty() && text.back() == 's') {
    suspect = true;
    text.remove_suffix(1);
  }
  // A decimal number: optional sign, digits with at most one point, at
  // least one digit.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return ValueKind::kMissing;
    }
  }
  if (digits == 0) return ValueKind::kMissing;
  if (suspect) return ValueKind::kSuspect;
  // from_chars takes no leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return ValueKind::kMissing;
  *number = value;
  return ValueKind::kUsed;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool ParseLcdDate(std::string_view text, LcdDate* date) {
  // YYYY-MM-DDTHH:MM, then optionally :SS.
  if (text.size() != 16 && text.size() != 19) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return false;
  int minute = 0;
  int second = 0;
  LcdDate d;
  if (!ReadDigits(text.substr(0, 4), &d.year) || !ReadDigits(text.substr(5, 2), &d.month) ||
      !ReadDigits(text.substr(8, 2), &d.day) || !ReadDigits(text.substr(11, 2), &d.hour) ||
      !ReadDigits(text.substr(14, 2), &minute)) {
    return false;
  }
  if (text.size() == 19 && (text[16] != ':' || !ReadDigits(text.substr(17, 2), &second))) {
    return false;
  }
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  *date = d;
  return true;
}

Status ReadLcdCsv(CsvStream& in, const LcdCsvOptions& options, LcdCsvState& state, OutputFile& log,
                  RunFailure& failure) {
  ColumnPlaces places;
  Status s = ReadHeader(in, places, log, failure);
  if (!s.ok()) return s;
  RowFields row;
  for (;;) {
    bool blank = false;
    const ReadResult r = ReadRow(in, places, row, &blank);
    if (r == ReadResult::end) return Status::Ok();
    if (r == ReadResult::error) {
      if (!in.unclosed_quote()) return in.failure();
      LineLayout line;
      line.text("Error: Quoted Field Not Closed at End of File. Its Record Starts at Line ")
          .integer(in.record_line(), 1);
      return Abandon(log, failure, line);
    }
    if (blank) continue;
    s = TakeRow(row, in.record_line(), options, state, log, failure);
    if (!s.ok()) return s;
  }
}

Status WriteLcdCsvMonthCounts(const LcdCsvState& state, OutputFile& log) {
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    LineLayout line;
    line.text("Month ")
        .integer(m, 2, 2)
        .text(": ")
        .integer(month.reports, 1)
        .text(" FM-15 Reports; Temperature ")
        .integer(month.temperature.used, 1)
        .text(" Used, ")
        .integer(month.temperature.suspect, 1)
        .text(" Suspect, ")
        .integer(month.temperature.missing, 1)
        .text(" Missing; Humidity ")
        .integer(month.humidity.used, 1)
        .text(" Used, ")
        .integer(month.humidity.suspect, 1)
        .text(" Suspect, ")
        .integer(month.humidity.missing, 1)
        .text(" Missing");
    Status s = WriteLine(log, line);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status FillTableFromLcdCsv(const LcdCsvState& state, int min_coverage_percent,
                           MonthHourTable& table, OutputFile& log, RunFailure& failure) {
  bool any_reports = false;
  for (const LcdCsvMonth& month : state.months) any_reports = any_reports || month.reports > 0;
  if (!any_reports) {
    // A table of initial rows only is nothing a user asked for.
    LineLayout line;
    line.text("Error: No FM-15 Report in File. Only Routine Hourly Reports Are Used");
    return Abandon(log, failure, line);
  }
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    const int days_in_month = DaysInMonth(state.year, m);
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const auto at = static_cast<std::size_t>(h - 1);
      Status s = CheckCoverage(m, h, "Temperature", month.temperature_hours[at], days_in_month,
                               min_coverage_percent, log, failure);
      if (s.ok()) {
        s = CheckCoverage(m, h, "Humidity", month.humidity_hours[at], days_in_month,
                          min_coverage_percent, log, failure);
      }
      if (!s.ok()) return s;
    }
  }
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    MonthValues means;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const auto at = static_cast<std::size_t>(h - 1);
      const HourValueSums& t = month.temperature_hours[at];
      const HourValueSums& rh = month.humidity_hours[at];
      means[at] = {h, static_cast<float>(t.sum / t.count), static_cast<float>(rh.sum / rh.count)};
    }
    FillMonth(table, m, means);
  }
  return Status::Ok();
}

Status RunLcdCsvConversion(LcdCsvRunContext& ctx, std::string_view csv_path,
                           std::string_view out_dir, const LcdCsvOptions& options) {
  const std::string output_path = JoinPath(out_dir, kOutputFileName);
  const std::string log_path = JoinPath(out_dir, kLogFileName);
  // Closes whatever is still open; the first failure is the one reported.
  ctx.failure = RunFailure{};
  const std::size_t slash = csv_path.rfind('/');
  const std::string_view bare_name =
      slash == std::string_view::npos ? csv_path : csv_path.substr(slash + 1);
  auto finish = [&ctx, bare_name](Status s) {
    ctx.csv.close_file();
    if (ctx.failure.kind != RunFailure::Kind::kNone) ctx.failure.file.store(bare_name);
    return CloseRunFiles(ctx.output, ctx.log, std::move(s));
  };
  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is closed.
  Status s = ctx.output.open_for_replacing(output_path, output_path);
  if (!s.ok()) return finish(s);
  // The log is the record of what happened: every line goes out at once.
  s = ctx.log.open_for_writing(log_path, log_path, OutputFile::Flush::kEachLine);
  if (!s.ok()) return finish(s);
  s = ctx.csv.open_existing(csv_path, csv_path);
  if (!s.ok()) return finish(s);

  s = WriteReadingFileRecord(ctx.log, FileNameText(bare_name));
  if (s.ok()) s = ReadLcdCsv(ctx.csv, options, ctx.state, ctx.log, ctx.failure);
  ctx.csv.close_file();
  if (s.ok()) s = WriteLcdCsvMonthCounts(ctx.state, ctx.log);
  if (s.ok()) {
    s = FillTableFromLcdCsv(ctx.state, options.min_coverage_percent, ctx.table, ctx.log,
                            ctx.failure);
  }
  if (s.ok()) s = WriteCsv(ctx.table, ctx.output);
  if (s.ok()) s = ctx.output.close_file();
  if (s.ok()) s = ctx.log.close_file();
  return finish(s);
}

}  // namespace kestrin
