#include "lcd/lcd_csv_reader.h"

#include <bit>
#include <cmath>
#include <limits>

#include "text/free_form.h"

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

// A check that failed, once reported: Abandoned, or the failure to report
// it.
Status AbandonAfter(const Status& reported) {
  return reported.ok() ? Status::Abandoned() : reported;
}

// A failed check of `kind`, on `line` of the file (0 when it does not
// apply), to be completed with its facts and reported.
RunFailure CsvFailure(RunFailure::Kind kind, std::int64_t line = 0) {
  RunFailure failure;
  failure.kind = kind;
  failure.line = line;
  return failure;
}

// Reads the header record and finds the needed columns.
Status ReadHeader(CsvStream& in, ColumnPlaces& places, LcdInputReporter& reporter) {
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
      RunFailure failure = CsvFailure(RunFailure::Kind::kCsvColumnMissing);
      failure.text.store(kColumnNames[c]);
      return AbandonAfter(reporter.Failed(failure));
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

// Checks the station and year of one row (the record on `line_number`)
// against the first row, which fixes them and the units.
Status CheckRow(std::string_view station, const LcdDate& date, std::int64_t line_number,
                const LcdCsvOptions& options, LcdCsvState& state, LcdInputReporter& reporter) {
  if (state.year == 0) {
    state.station.store(station);
    state.year = date.year;
    const bool given = options.units != TemperatureUnits::kUnknown;
    state.units = given ? options.units : UnitsOfStation(station);
    if (state.units == TemperatureUnits::kUnknown) {
      RunFailure failure = CsvFailure(RunFailure::Kind::kCsvStationWithoutUnits);
      failure.text.store(station);
      return AbandonAfter(reporter.Failed(failure));
    }
    return reporter.Units(station, state.units, given);
  }
  if (station != state.station.trimmed()) {
    RunFailure failure = CsvFailure(RunFailure::Kind::kCsvSecondStation, line_number);
    failure.text.store(station);
    failure.other_text.store(state.station.trimmed());
    return AbandonAfter(reporter.Failed(failure));
  }
  if (date.year != state.year) {
    RunFailure failure = CsvFailure(RunFailure::Kind::kCsvSecondYear, line_number);
    failure.number = date.year;
    failure.other_number = state.year;
    return AbandonAfter(reporter.Failed(failure));
  }
  return Status::Ok();
}

// Adds the temperature and the humidity of an FM-15 report to the hour of
// its month.
void AddReport(const RowFields& row, const LcdDate& date, LcdCsvState& state) {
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
}

// Takes one row (the record on `line_number`): checks it against the first
// and adds it to its month when it is an FM-15 report.
Status TakeRow(const RowFields& row, std::int64_t line_number, const LcdCsvOptions& options,
               LcdCsvState& state, LcdInputReporter& reporter) {
  const std::string_view date_text = row.value(kDate);
  LcdDate date;
  if (!ParseLcdDate(date_text, &date)) {
    RunFailure failure = CsvFailure(RunFailure::Kind::kCsvBadDate, line_number);
    failure.text.store(date_text);
    return AbandonAfter(reporter.Failed(failure));
  }
  Status s = CheckRow(row.value(kStation), date, line_number, options, state, reporter);
  if (s.ok() && row.value(kReportType) == kHourlyReport) AddReport(row, date, state);
  return s;
}

// Abandons, after reporting so, when one value of one hour was used on too
// few days of its month or on none.
Status CheckCoverage(int month, int hour, std::string_view value_name, const HourValueSums& sums,
                     int days_in_month, int percent, LcdInputReporter& reporter) {
  const int days = std::popcount(sums.days);
  if (days > 0 && days * 100 >= percent * days_in_month) return Status::Ok();
  RunFailure failure = CsvFailure(RunFailure::Kind::kCsvTooFewDays);
  failure.month = month;
  failure.hour = hour;
  failure.text.store(value_name);
  failure.days = days;
  failure.days_possible = days_in_month;
  failure.percent = percent;
  return AbandonAfter(reporter.Failed(failure));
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
  // NCEI writes the values as plain decimal numbers: unlike a free-form
  // real, one with an exponent ("1e3") is no value here, hence missing.
  if (!is_decimal_number(text)) return ValueKind::kMissing;
  if (suspect) return ValueKind::kSuspect;
  double value = 0;
  // Hundreds of digits can pass the double range: missing too.
  if (!parse_free_form_double(text, &value)) return ValueKind::kMissing;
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
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  if (!parse_digits(text.substr(0, 4), &year) || !parse_digits(text.substr(5, 2), &month) ||
      !parse_digits(text.substr(8, 2), &day) || !parse_digits(text.substr(11, 2), &hour) ||
      !parse_digits(text.substr(14, 2), &minute)) {
    return false;
  }
  if (text.size() == 19 && (text[16] != ':' || !parse_digits(text.substr(17, 2), &second))) {
    return false;
  }
  const LcdDate d{year, month, day, hour};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  *date = d;
  return true;
}

Status ReadLcdCsv(CsvStream& in, const LcdCsvOptions& options, LcdCsvState& state,
                  LcdInputReporter& reporter) {
  ColumnPlaces places;
  Status s = ReadHeader(in, places, reporter);
  if (!s.ok()) return s;
  RowFields row;
  for (;;) {
    bool blank = false;
    const ReadResult r = ReadRow(in, places, row, &blank);
    if (r == ReadResult::end) return Status::Ok();
    if (r == ReadResult::error) {
      if (!in.unclosed_quote()) return in.failure();
      return AbandonAfter(
          reporter.Failed(CsvFailure(RunFailure::Kind::kCsvQuoteNotClosed, in.record_line())));
    }
    if (blank) continue;
    s = TakeRow(row, in.record_line(), options, state, reporter);
    if (!s.ok()) return s;
  }
}

Status ReportLcdCsvMonthCounts(const LcdCsvState& state, LcdInputReporter& reporter) {
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    Status s = reporter.MonthCounts(m, month);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status FillTableFromLcdCsv(const LcdCsvState& state, int min_coverage_percent,
                           MonthHourTable& table, LcdInputReporter& reporter) {
  bool any_reports = false;
  for (const LcdCsvMonth& month : state.months) any_reports = any_reports || month.reports > 0;
  // A table of initial rows only is nothing a user asked for.
  if (!any_reports) {
    return AbandonAfter(reporter.Failed(CsvFailure(RunFailure::Kind::kCsvNoHourlyReport)));
  }
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    const int days_in_month = DaysInMonth(state.year, m);
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const auto at = static_cast<std::size_t>(h - 1);
      Status s = CheckCoverage(m, h, "Temperature", month.temperature_hours[at], days_in_month,
                               min_coverage_percent, reporter);
      if (s.ok()) {
        s = CheckCoverage(m, h, "Humidity", month.humidity_hours[at], days_in_month,
                          min_coverage_percent, reporter);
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

}  // namespace kestrin
