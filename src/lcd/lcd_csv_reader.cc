#include "lcd/lcd_csv_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "text/free_form.h"

namespace kestrin {

namespace {

// The columns the reading needs, then those it keeps where the file has
// them: the dew point, which serves only the check of the units (a file
// without it is read all the same), the station pressure, of which the run
// tells the mean, and how the file describes its station. In the order of the names below.
enum Column {
  kStation,
  kDate,
  kReportType,
  kTemperature,
  kHumidity,
  kDewPoint,
  kPressure,
  kName,
  kLatitude,
  kLongitude,
  kElevation,
  kColumnCount
};

using ColumnNames = std::array<std::string_view, kColumnCount>;

constexpr ColumnNames kCurrentColumnNames = {"STATION",
                                             "DATE",
                                             "REPORT_TYPE",
                                             "HourlyDryBulbTemperature",
                                             "HourlyRelativeHumidity",
                                             "HourlyDewPointTemperature",
                                             "HourlyStationPressure",
                                             "NAME",
                                             "LATITUDE",
                                             "LONGITUDE",
                                             "ELEVATION"};
// The older layout spells the report type's column "REPORTTPYE", gives
// the temperature in degrees F and in degrees C side by side, and names the
// station in STATION_NAME.
constexpr ColumnNames kOlderColumnNames = {"STATION",
                                           "DATE",
                                           "REPORTTPYE",
                                           "HOURLYDRYBULBTEMPF",
                                           "HOURLYRelativeHumidity",
                                           "HOURLYDewPointTempF",
                                           "HOURLYStationPressure",
                                           "STATION_NAME",
                                           "LATITUDE",
                                           "LONGITUDE",
                                           "ELEVATION"};

bool IsRequired(int column) { return column < kDewPoint; }

const ColumnNames& ColumnNamesOf(LcdCsvLayout layout) {
  return layout == LcdCsvLayout::kOlder ? kOlderColumnNames : kCurrentColumnNames;
}

constexpr std::string_view kHourlyReport = "FM-15";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the `n` characters of `text` from `at` on, read as digits
// (every DATE has them in fixed places): false unless all are digits.
// REQUIRES: at + n <= text.size(), n <= 9.
bool FixedDigits(std::string_view text, std::size_t at, std::size_t n, std::int32_t* out) {
  std::int32_t value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The needed fields of one record, as views the stream gives: valid until
// its next read.
struct RowFields {
  std::array<std::string_view, kColumnCount> text{};
  CsvRecord record;  // what the stream gave, in the order of the record

  std::string_view value(Column c) const { return trimmed_field(text[c]); }
};

// Where each needed column is in a record (-1 when the header lacks it), and
// which of the columns chosen from the stream, in the order of the record,
// each one is.
struct ColumnPlaces {
  std::array<std::int64_t, kColumnCount> index{};
  std::array<std::size_t, kColumnCount> chosen{};
};

// What the reading of one file carries from row to row, so that a row
// costs little: views into the LcdCsvState being filled, which stay valid
// while the file is read, and the DATE of the last row.
struct RowMemo {
  std::string_view first_station;   // of the run's first row, trimmed; empty before it
  int last_type = -1;               // entry of the report types the last row counted in
  std::string_view last_type_text;  // that entry's type, trimmed
  std::array<char, CsvStream::kFieldCapacity> last_date{};
  std::size_t last_date_size = 0;
};

// A failed check of `kind`, on `line` of the file (0 when it does not
// apply), to be completed with its facts and reported.
LcdReadFailure CsvFailure(LcdReadFailure::Kind kind, std::int64_t line = 0) {
  LcdReadFailure failure;
  failure.kind = kind;
  failure.line = line;
  return failure;
}

// The value of a plain decimal number of at most 15 digits ("-3.3", "72",
// ".5", "5."); false for any other text. The digits as a whole number are
// below 2^53, and ten to the power of the digits after the point is at most
// 1e15: both are exact doubles, so their quotient is rounded once, to the
// nearest double, which is what a full conversion of the text gives.
bool ShortDecimalValue(std::string_view text, double* out) {
  constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  std::int64_t whole = 0;
  std::size_t digits = 0;
  std::size_t after_point = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (++digits > 15) return false;
      whole = whole * 10 + (c - '0');
      if (point) ++after_point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const double value = static_cast<double>(whole) / kPowersOfTen[after_point];
  *out = negative ? -value : value;
  return true;
}

// Reads the header record, tells the layout from it and finds the needed
// columns. The layout is the one of which the header names more of the
// columns that only it has (report type, temperature, humidity): a file of
// neither is taken as today's, whose names the missing-column check gives.
Status ReadHeader(CsvStream& in, ColumnPlaces& places, LcdCsvLayout* layout,
                  LcdReadReporter& reporter) {
  std::array<std::int64_t, kColumnCount> current;
  std::array<std::int64_t, kColumnCount> older;
  current.fill(-1);
  older.fill(-1);
  CsvField field;
  for (std::int64_t column = 0;; ++column) {
    const ReadResult r = in.read_field(&field);
    if (r == ReadResult::end) break;
    if (r == ReadResult::error) {
      if (!in.unclosed_quote()) return in.failure();
      break;  // the header lacks columns; the check below says which
    }
    const std::string_view name = trimmed_field(field.text);
    for (int c = 0; c < kColumnCount; ++c) {
      if (field.truncated) continue;
      if (current[c] < 0 && name == kCurrentColumnNames[c]) current[c] = column;
      if (older[c] < 0 && name == kOlderColumnNames[c]) older[c] = column;
    }
    if (field.ends_record) break;
  }
  int current_only = 0;
  int older_only = 0;
  for (int c = kReportType; c <= kHumidity; ++c) {
    current_only += current[c] >= 0 ? 1 : 0;
    older_only += older[c] >= 0 ? 1 : 0;
  }
  *layout = older_only > current_only ? LcdCsvLayout::kOlder : LcdCsvLayout::kCurrent;
  std::array<std::int64_t, kColumnCount>& index = places.index;
  index = *layout == LcdCsvLayout::kOlder ? older : current;
  for (int c = 0; c < kColumnCount; ++c) {
    if (index[c] < 0 && IsRequired(c)) {
      LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvColumnMissing);
      failure.text.store(ColumnNamesOf(*layout)[c]);
      return AbandonAfter(reporter.Failed(failure));
    }
  }
  // The stream gives the needed fields in the order of the record; each
  // column is found once there, not compared with every field.
  // A column the header lacks (the dew point may) takes the last entry of
  // the record, which no chosen column fills: always empty.
  static_assert(kColumnCount < CsvRecord::kMaxColumns);
  std::array<std::int64_t, kColumnCount> in_order{};
  std::size_t present = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    if (index[c] < 0) continue;
    // Insertion in order: a handful of columns.
    std::size_t at = present++;
    for (; at > 0 && in_order[at - 1] > index[c]; --at) in_order[at] = in_order[at - 1];
    in_order[at] = index[c];
  }
  const auto chosen_end = in_order.begin() + static_cast<std::ptrdiff_t>(present);
  for (int c = 0; c < kColumnCount; ++c) {
    places.chosen[c] =
        index[c] < 0
            ? CsvRecord::kMaxColumns - 1
            : static_cast<std::size_t>(std::lower_bound(in_order.begin(), chosen_end, index[c]) -
                                       in_order.begin());
  }
  in.select_columns(std::span<const std::int64_t>(in_order.data(), present));
  return Status::Ok();
}

// Reads the next record's needed fields. `end` when there is none; `ok`
// with *blank true for an empty line.
ReadResult ReadRow(CsvStream& in, const ColumnPlaces& places, RowFields& row, bool* blank) {
  const ReadResult r = in.read_record(&row.record);
  if (r != ReadResult::ok) return r;
  for (int c = 0; c < kColumnCount; ++c) row.text[c] = row.record.fields[places.chosen[c]];
  *blank = row.record.one_empty_field;
  return ReadResult::ok;
}

void AddValue(ValueKind kind, double value, int day, ValueCounts& counts, HourValueSums& sums,
              HourValueSums& year_sums, std::uint32_t& days) {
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
      year_sums.sum += value;
      ++year_sums.count;
      days |= std::uint32_t{1} << (day - 1);
      break;
    case ValueKind::kSuspect:
      ++counts.suspect;
      break;
    case ValueKind::kMissing:
      ++counts.missing;
      break;
  }
}

// Checks the station of one row (the record on `line_number` of
// `file_name`) against the first row of the run, which fixes it and the
// units, and keeps how that row describes the station. memo.first_station
// is the station of that row as kept in `state`, trimmed once there.
Status CheckRow(const RowFields& row, std::string_view file_name, std::int64_t line_number,
                const LcdCsvOptions& options, LcdCsvState& state, RowMemo& memo,
                LcdReadReporter& reporter) {
  const std::string_view station = row.value(kStation);
  if (state.station_line == 0) {
    state.station.store(station);
    memo.first_station = state.station.trimmed();
    state.description.name.store(row.value(kName));
    state.description.latitude.store(row.value(kLatitude));
    state.description.longitude.store(row.value(kLongitude));
    state.description.elevation.store(row.value(kElevation));
    state.station_file.store(file_name);
    state.station_line = line_number;
    const bool given = options.units != TemperatureUnits::kUnknown;
    state.units_given = given;
    // The older layout's temperature column is the one in degrees F.
    state.units = given                                  ? options.units
                  : state.layout == LcdCsvLayout::kOlder ? TemperatureUnits::kFahrenheit
                                                         : UnitsOfStation(station);
    if (state.units == TemperatureUnits::kUnknown) {
      LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvStationWithoutUnits);
      failure.text.store(station);
      return AbandonAfter(reporter.Failed(failure));
    }
    return reporter.Units(station, state.units, given, state.layout);
  }
  if (station != memo.first_station) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvSecondStation, line_number);
    failure.file.store(file_name);
    failure.text.store(station);
    failure.other_file.store(state.station_file.trimmed());
    failure.other_text.store(memo.first_station);
    failure.other_number = state.station_line;
    return AbandonAfter(reporter.Failed(failure));
  }
  return Status::Ok();
}

// The report types of `types` with their rows, "FM-12: 2843, SOD: 118", or
// "none".
std::string ReportTypesText(const ReportTypeCounts& types) {
  if (types.count == 0 && types.others == 0) return "none";
  std::string text;
  for (int i = 0; i < types.count; ++i) {
    const ReportTypeCounts::Entry& entry = types.entries[static_cast<std::size_t>(i)];
    if (i > 0) text += ", ";
    text += std::string(entry.type.trimmed()) + ": " + std::to_string(entry.rows);
  }
  if (types.others > 0) text += ", " + std::to_string(types.others) + " of Other Types";
  return text;
}

// Counts one row of `type` (trimmed) among the report types of the run.
// Rows of one type come in long runs: the entry of the last row's type,
// kept in `memo`, is tried first.
void CountReportType(std::string_view type, ReportTypeCounts& types, RowMemo& memo) {
  if (memo.last_type >= 0 && type == memo.last_type_text) {
    ++types.entries[static_cast<std::size_t>(memo.last_type)].rows;
    return;
  }
  if (type.size() > decltype(ReportTypeCounts::Entry::type)::kCapacity) {
    ++types.others;
    return;
  }
  int i = 0;
  while (i < types.count && types.entries[static_cast<std::size_t>(i)].type.trimmed() != type) {
    ++i;
  }
  if (i == types.count) {
    if (types.count == ReportTypeCounts::kCapacity) {
      ++types.others;
      return;
    }
    types.entries[static_cast<std::size_t>(types.count++)] = ReportTypeCounts::Entry{};
    types.entries[static_cast<std::size_t>(i)].type.store(type);
  }
  ReportTypeCounts::Entry& entry = types.entries[static_cast<std::size_t>(i)];
  ++entry.rows;
  memo.last_type = i;
  memo.last_type_text = entry.type.trimmed();
}

// The place of `year` among the years of the run, taken when it is new;
// -1 when all places are taken by other years.
int YearIndex(int year, LcdCsvState& state) {
  // Files hold their rows in time order: the year of the last report is
  // nearly always the one asked for again.
  for (int i = state.year_count - 1; i >= 0; --i) {
    if (state.years[static_cast<std::size_t>(i)].year == year) return i;
  }
  if (state.year_count == kMaxLcdCsvYears) return -1;
  LcdCsvYear& entry = state.years[static_cast<std::size_t>(state.year_count)];
  entry.year = year;
  return state.year_count++;
}

// The minute of its year at which a report of `date` was made.
int MinuteOfYear(const LcdDate& date) {
  // Days before each month of a common year.
  constexpr std::array<int, 12> kDaysBefore = {0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};
  const int leap_day = date.month > 2 && DaysInMonth(date.year, 2) == 29 ? 1 : 0;
  const int day_of_year =
      kDaysBefore[static_cast<std::size_t>(date.month - 1)] + leap_day + date.day - 1;
  return (day_of_year * 24 + date.hour) * 60 + date.minute;
}

// A report of a DATE already taken (`key`, as LcdCsvState::taken has it):
// counted for its pair of files (or its file, twice) when the report taken
// gave other values.
void NoteRepeat(const RowFields& row, std::int64_t key, LcdCsvState& state) {
  const auto taken = state.taken.find(key);
  if (taken == state.taken.end()) return;
  const std::array<std::string_view, 3> values = {row.value(kTemperature), row.value(kDewPoint),
                                                  row.value(kHumidity)};
  const std::array<std::string, 3>& first = taken->second.values;
  if (values[0] == first[0] && values[1] == first[1] && values[2] == first[2]) return;
  const std::string& used_file = state.file_names[static_cast<std::size_t>(taken->second.file)];
  const std::string& other_file = state.file_names.back();
  for (LcdCsvRepeat& repeat : state.repeats) {
    if (repeat.used_file == used_file && repeat.other_file == other_file) {
      ++repeat.count;
      return;
    }
  }
  state.repeats.push_back({used_file,
                           other_file,
                           std::string(row.value(kDate)),
                           first,
                           {std::string(values[0]), std::string(values[1]), std::string(values[2])},
                           1});
}

// Adds the temperature and the humidity of an FM-15 report (the record on
// `line_number`) to the hour of its month, unless a report of the same
// DATE was read before.
Status AddReport(const RowFields& row, const LcdDate& date, std::int64_t line_number,
                 LcdCsvState& state, LcdReadReporter& reporter) {
  const int year_index = YearIndex(date.year, state);
  if (year_index < 0) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvTooManyYears, line_number);
    failure.number = date.year;
    return AbandonAfter(reporter.Failed(failure));
  }
  LcdCsvYear& year = state.years[static_cast<std::size_t>(year_index)];
  const auto minute = static_cast<std::size_t>(MinuteOfYear(date));
  std::uint64_t& word = year.minutes_read[minute / 64];
  const std::uint64_t bit = std::uint64_t{1} << (minute % 64);
  const std::int64_t key = std::int64_t{date.year} * 1000000 + static_cast<std::int64_t>(minute);
  if ((word & bit) != 0) {
    ++state.file.already_read;
    NoteRepeat(row, key, state);
    return Status::Ok();
  }
  word |= bit;
  state.taken[key] = {static_cast<int>(state.file_names.size()) - 1,
                      {std::string(row.value(kTemperature)), std::string(row.value(kDewPoint)),
                       std::string(row.value(kHumidity))}};
  ++state.file.reports;
  const auto m = static_cast<std::size_t>(date.month - 1);
  LcdCsvMonth& month = state.months[m];
  LcdCsvYearMonth& days = year.months[m];
  days.has_reports = true;
  ++days.reports;
  const auto hour = static_cast<std::size_t>(date.hour);
  ++month.reports;
  double temperature = 0;
  const ValueKind t_kind = ClassifyLcdValue(row.value(kTemperature), &temperature);
  double humidity = 0;
  const ValueKind h_kind = ClassifyLcdValue(row.value(kHumidity), &humidity);
  double dew_point = 0;
  if (t_kind == ValueKind::kUsed && h_kind == ValueKind::kUsed &&
      ClassifyLcdValue(row.value(kDewPoint), &dew_point) == ValueKind::kUsed) {
    state.units_check.Add(temperature, dew_point, humidity);
  }
  if (state.units == TemperatureUnits::kCelsius) temperature = temperature * 9.0 / 5.0 + 32.0;
  double pressure = 0;
  switch (ClassifyLcdValue(row.value(kPressure), &pressure)) {
    case ValueKind::kUsed:
      state.pressure.sum += pressure;
      ++state.pressure.used;
      days.pressure.sum += pressure;
      ++days.pressure.used;
      break;
    case ValueKind::kSuspect:
      ++state.pressure.suspect;
      ++days.pressure.suspect;
      break;
    case ValueKind::kMissing:
      break;
  }
  AddValue(t_kind, temperature, date.day, month.temperature, month.temperature_hours[hour],
           days.temperature_hours[hour], days.temperature_days[hour]);
  AddValue(h_kind, humidity, date.day, month.humidity, month.humidity_hours[hour],
           days.humidity_hours[hour], days.humidity_days[hour]);
  return Status::Ok();
}

// Takes one row (the record on `line_number` of `file_name`): checks it
// against the first row of the run, counts it, and adds it to its month
// when it is an FM-15 report.
Status TakeRow(const RowFields& row, std::string_view file_name, std::int64_t line_number,
               const LcdCsvOptions& options, LcdCsvState& state, RowMemo& memo,
               LcdReadReporter& reporter) {
  const std::string_view date_text = row.value(kDate);
  LcdDate date;
  if (!ParseLcdDate(date_text, &date, state.layout)) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvBadDate, line_number);
    failure.text.store(date_text);
    failure.value = state.layout == LcdCsvLayout::kOlder ? 1 : 0;
    return AbandonAfter(reporter.Failed(failure));
  }
  Status s = CheckRow(row, file_name, line_number, options, state, memo, reporter);
  if (!s.ok()) return s;
  LcdCsvFileCounts& file = state.file;
  if (file.rows++ == 0) file.first_date.store(date_text);
  // A parsed DATE is at most 19 characters: a short copy, not a padded store.
  memo.last_date_size = date_text.size();
  std::memcpy(memo.last_date.data(), date_text.data(), date_text.size());
  const std::string_view type = row.value(kReportType);
  CountReportType(type, state.types, memo);
  if (type == kHourlyReport) return AddReport(row, date, line_number, state, reporter);
  return Status::Ok();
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
  text = trimmed_field(text);
  bool suspect = false;
  if (!text.empty() && text.back() == 's') {
    suspect = true;
    text.remove_suffix(1);
  }
  // The values as NCEI writes them, a few digits, take the short way.
  double short_value = 0;
  if (ShortDecimalValue(text, &short_value)) {
    if (suspect) return ValueKind::kSuspect;
    *number = short_value;
    return ValueKind::kUsed;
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

bool ParseLcdDate(std::string_view text, LcdDate* date, LcdCsvLayout layout) {
  // YYYY-MM-DD, the separator of the layout, HH:MM, then optionally :SS.
  const char separator = layout == LcdCsvLayout::kOlder ? ' ' : 'T';
  if (text.size() != 16 && text.size() != 19) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != separator || text[13] != ':') return false;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  if (!FixedDigits(text, 0, 4, &year) || !FixedDigits(text, 5, 2, &month) ||
      !FixedDigits(text, 8, 2, &day) || !FixedDigits(text, 11, 2, &hour) ||
      !FixedDigits(text, 14, 2, &minute)) {
    return false;
  }
  if (text.size() == 19 && (text[16] != ':' || !FixedDigits(text, 17, 2, &second))) {
    return false;
  }
  const LcdDate d{year, month, day, hour, minute};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || d.minute > 59 || second > 59) {
    return false;
  }
  *date = d;
  return true;
}

void ResetLcdCsvState(LcdCsvState& state) {
  state.station.clear();
  state.station_file.clear();
  state.station_line = 0;
  state.description = LcdCsvStationDescription{};
  state.units = TemperatureUnits::kUnknown;
  state.units_given = false;
  state.units_check = UnitsCheck{};
  state.pressure = StationPressureSums{};
  state.dew_point_column = false;
  state.layout = LcdCsvLayout::kCurrent;
  state.months.fill(LcdCsvMonth{});
  // Only the years in use hold anything.
  for (int i = 0; i < state.year_count; ++i) {
    LcdCsvYear& year = state.years[static_cast<std::size_t>(i)];
    year.year = 0;
    year.months.fill(LcdCsvYearMonth{});
    year.minutes_read.fill(0);
  }
  state.year_count = 0;
  state.types = ReportTypeCounts{};
  state.file = LcdCsvFileCounts{};
  state.file_names.clear();
  state.taken.clear();
  state.repeats.clear();
}

MonthTally TallyLcdCsvMonth(const LcdCsvState& state, int month) {
  const auto m = static_cast<std::size_t>(month - 1);
  const LcdCsvMonth& counts = state.months[m];
  MonthTally tally;
  tally.reports = counts.reports;
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    tally.temperature[h].sum = counts.temperature_hours[h].sum;
    tally.temperature[h].count = counts.temperature_hours[h].count;
    tally.humidity[h].sum = counts.humidity_hours[h].sum;
    tally.humidity[h].count = counts.humidity_hours[h].count;
  }
  for (int i = 0; i < state.year_count; ++i) {
    const LcdCsvYear& year = state.years[static_cast<std::size_t>(i)];
    const LcdCsvYearMonth& days = year.months[m];
    if (!days.has_reports) continue;
    tally.days_possible += DaysInMonth(year.year, month);
    for (std::size_t h = 0; h < kHoursPerDay; ++h) {
      tally.temperature[h].days += std::popcount(days.temperature_days[h]);
      tally.humidity[h].days += std::popcount(days.humidity_days[h]);
    }
  }
  return tally;
}

Status ReadLcdCsv(CsvStream& in, std::string_view file_name, const LcdCsvOptions& options,
                  LcdCsvState& state, LcdReadReporter& reporter) {
  state.file = LcdCsvFileCounts{};
  state.file_names.emplace_back(file_name);
  ColumnPlaces places;
  Status s = ReadHeader(in, places, &state.layout, reporter);
  if (places.index[kPressure] >= 0) state.pressure.column = true;
  if (!s.ok()) return s;
  if (places.index[kDewPoint] >= 0) state.dew_point_column = true;
  RowFields row;
  RowMemo memo;
  memo.first_station = state.station.trimmed();
  for (;;) {
    bool blank = false;
    const ReadResult r = ReadRow(in, places, row, &blank);
    if (r == ReadResult::end) {
      state.file.last_date.store(std::string_view(memo.last_date.data(), memo.last_date_size));
      return reporter.CsvFileCounts(file_name, state.file);
    }
    if (r == ReadResult::error) {
      if (!in.unclosed_quote()) return in.failure();
      return AbandonAfter(
          reporter.Failed(CsvFailure(LcdReadFailure::Kind::kCsvQuoteNotClosed, in.record_line())));
    }
    if (blank) continue;
    s = TakeRow(row, file_name, in.record_line(), options, state, memo, reporter);
    if (!s.ok()) return s;
  }
}

Status CheckLcdCsvUnits(const LcdCsvState& state, LcdReadReporter& reporter) {
  if (state.units == TemperatureUnits::kUnknown) return Status::Ok();  // no row
  const UnitsCheckFigures figures = state.units_check.Figures();
  Status s = reporter.UnitsChecked(figures);
  if (!s.ok()) return s;
  using Verdict = UnitsCheckFigures::Verdict;
  const Verdict verdict = figures.verdict();
  const bool celsius = state.units == TemperatureUnits::kCelsius;
  if ((verdict == Verdict::kFahrenheit && celsius) || (verdict == Verdict::kCelsius && !celsius)) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvWrongUnits);
    failure.text.store(state.station.trimmed());
    failure.units_celsius = celsius;
    failure.units_given = state.units_given;
    failure.units_check = figures;
    failure.value = state.layout == LcdCsvLayout::kOlder ? 1 : 0;
    return AbandonAfter(reporter.Failed(failure));
  }
  if (verdict == Verdict::kTooFew || verdict == Verdict::kUnclear) {
    LcdCsvUnitsUnchecked unchecked;
    unchecked.figures = figures;
    unchecked.units = state.units;
    unchecked.given = state.units_given;
    unchecked.layout = state.layout;
    unchecked.dew_point_column = state.dew_point_column;
    unchecked.station = state.station.trimmed();
    return reporter.UnitsUnchecked(unchecked);
  }
  return Status::Ok();
}

Status ReportLcdCsvMonthCounts(const LcdCsvState& state, LcdReadReporter& reporter) {
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    Status s = reporter.MonthCounts(m, month);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

MonthTally TallyLcdCsvYearMonth(const LcdCsvState& state, int year_index, int month) {
  const LcdCsvYear& year = state.years[static_cast<std::size_t>(year_index)];
  const LcdCsvYearMonth& days = year.months[static_cast<std::size_t>(month - 1)];
  MonthTally tally;
  if (!days.has_reports) return tally;
  tally.reports = days.reports;
  tally.days_possible = DaysInMonth(year.year, month);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    tally.temperature[h] = {days.temperature_hours[h].sum, days.temperature_hours[h].count,
                            std::popcount(days.temperature_days[h])};
    tally.humidity[h] = {days.humidity_hours[h].sum, days.humidity_hours[h].count,
                         std::popcount(days.humidity_days[h])};
  }
  return tally;
}

void TallyLcdCsvMonths(const LcdCsvState& state, MonthTallies& tallies) {
  for (int m = 1; m <= kMonths; ++m) {
    tallies[static_cast<std::size_t>(m - 1)] = TallyLcdCsvMonth(state, m);
  }
}

namespace {

// Adds the tally of one year's month to a pool of years.
void AddToPool(const MonthTally& year, MonthTally& pool) {
  pool.reports += year.reports;
  pool.days_possible += year.days_possible;
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    pool.temperature[h].sum += year.temperature[h].sum;
    pool.temperature[h].count += year.temperature[h].count;
    pool.temperature[h].days += year.temperature[h].days;
    pool.humidity[h].sum += year.humidity[h].sum;
    pool.humidity[h].count += year.humidity[h].count;
    pool.humidity[h].days += year.humidity[h].days;
  }
}

// For each month with reports of several years: sets aside the years whose
// month has no hour with values on enough days while another year's month
// would be written on its own, reports each, and makes the month's tally of
// the other years alone. The months without a year set aside keep the
// tally of every year, as gathered.
Status SetAsideYearMonths(const LcdCsvState& state, const LcdCsvOptions& options,
                          MonthTallies& tallies, LcdReadReporter& reporter) {
  std::array<MonthTally, kMaxLcdCsvYears> years{};
  std::array<int, kMaxLcdCsvYears> year_index{};
  std::array<bool, kMaxLcdCsvYears> set_aside{};
  for (int m = 1; m <= kMonths; ++m) {
    std::size_t count = 0;
    for (int i = 0; i < state.year_count; ++i) {
      if (!state.years[static_cast<std::size_t>(i)]
               .months[static_cast<std::size_t>(m - 1)]
               .has_reports) {
        continue;
      }
      years[count] = TallyLcdCsvYearMonth(state, i, m);
      year_index[count++] = i;
    }
    if (count < 2) continue;
    int kept = -1;
    const int aside = SetAsideYears(std::span<const MonthTally>(years.data(), count),
                                    options.min_coverage_percent, options.fill_gaps,
                                    std::span<bool>(set_aside.data(), count), &kept);
    if (aside == 0) continue;
    MonthTally pool;
    for (std::size_t k = 0; k < count; ++k) {
      if (!set_aside[k]) {
        AddToPool(years[k], pool);
        continue;
      }
      const LcdCsvYear& year = state.years[static_cast<std::size_t>(year_index[k])];
      const LcdCsvYearMonth& days = year.months[static_cast<std::size_t>(m - 1)];
      std::uint32_t any = 0;
      for (std::size_t h = 0; h < kHoursPerDay; ++h) {
        any |= days.temperature_days[h] | days.humidity_days[h];
      }
      LcdCsvSetAside fact;
      fact.year = year.year;
      fact.month = m;
      fact.reports = days.reports;
      fact.pressure = days.pressure;
      fact.days_with_values = std::popcount(any);
      fact.days = DaysInMonth(year.year, m);
      fact.days_needed = DaysNeeded(fact.days, options.min_coverage_percent);
      fact.kept_year =
          state.years[static_cast<std::size_t>(year_index[static_cast<std::size_t>(kept)])].year;
      Status s = reporter.YearMonthSetAside(fact);
      if (!s.ok()) return s;
    }
    tallies[static_cast<std::size_t>(m - 1)] = pool;
  }
  return Status::Ok();
}

}  // namespace

Status FillTableFromLcdCsv(const LcdCsvState& state, const LcdCsvOptions& options,
                           MonthHourTable& table, MonthOutcomes& outcomes, FilledValues& filled,
                           LcdReadReporter& reporter) {
  outcomes = MonthOutcomes{};
  filled.count = 0;
  bool any_reports = false;
  for (const LcdCsvMonth& month : state.months) any_reports = any_reports || month.reports > 0;
  // A table of initial rows only is nothing a user asked for.
  if (!any_reports) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvNoHourlyReport);
    failure.text.store(ReportTypesText(state.types));
    return AbandonAfter(reporter.Failed(failure));
  }
  MonthTallies tallies;
  TallyLcdCsvMonths(state, tallies);
  Status aside = SetAsideYearMonths(state, options, tallies, reporter);
  if (!aside.ok()) return aside;
  JudgeMonths(tallies, options.min_coverage_percent, options.fill_gaps, table, outcomes, filled);
  const bool none_written = MonthsWritten(outcomes) == 0;
  std::int32_t next_filled = 0;
  for (int m = 1; m <= kMonths; ++m) {
    const MonthOutcome& outcome = outcomes.month(m);
    Status s;
    switch (outcome.state) {
      case MonthOutcome::State::kShort:
        s = reporter.MonthLeftOut(m, outcome);
        break;
      case MonthOutcome::State::kNoData:
        if (none_written) s = reporter.MonthLeftOut(m, outcome);
        break;
      case MonthOutcome::State::kWritten:
        for (; s.ok() && next_filled < filled.count &&
               filled.values[static_cast<std::size_t>(next_filled)].month == m;
             ++next_filled) {
          s = reporter.ValueFilled(filled.values[static_cast<std::size_t>(next_filled)], outcome);
        }
        break;
    }
    if (!s.ok()) return s;
  }
  if (none_written) {
    LcdReadFailure failure = CsvFailure(LcdReadFailure::Kind::kCsvNoMonthWritten);
    failure.percent = options.min_coverage_percent;
    failure.number = options.fill_gaps;
    return AbandonAfter(reporter.Failed(failure));
  }
  return Status::Ok();
}

}  // namespace kestrin
