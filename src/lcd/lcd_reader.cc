#include "lcd/lcd_reader.h"

#include <string>

#include "text/free_form.h"

namespace kestrin {

namespace {

// A whole number taken from the word itself: a word that is missing, empty,
// or holds no whole number as its first free-form value is refused.
bool ConvertWord(const FieldText& word, std::int32_t* out) {
  std::int32_t value = 0;
  const FreeFormTarget target = &value;
  const ConversionResult r = convert_free_form(word.view(), std::span(&target, 1));
  if (r.result != ReadResult::ok || r.stored != 1) return false;
  *out = value;
  return true;
}

}  // namespace

int SplitFields(std::string_view line, char separator, FieldTable& fields) {
  int n = 0;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t s = line.find(separator, p);
    if (s == std::string_view::npos) break;
    if (s > p) {
      if (n < kFieldCount)
        fields.entries[static_cast<std::size_t>(n)].store(line.substr(p, s - p + 1));
      ++n;
    }
    p = s + 1;
  }
  if (p < line.size() && trimmed_length(line.substr(p)) > 0) {
    if (n < kFieldCount) fields.entries[static_cast<std::size_t>(n)].store(line.substr(p));
    ++n;
  }
  if (n > kFieldCount) n = kFieldCount;
  for (int i = n; i < kFieldCount; ++i) fields.entries[static_cast<std::size_t>(i)].clear();
  return n;
}

int FindMonth(std::string_view word) {
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    if (find_text(word, kMonthNames[m]) > 0) return static_cast<int>(m) + 1;
  }
  return 0;
}

int CountSummaryValues(std::string_view line, bool* slash) {
  constexpr int kMaxCountedValues = 1000;
  using Kind = FreeFormItem::Kind;
  FreeFormScanner scanner(line);
  int values = 0;
  for (;;) {
    const Kind kind = scanner.next().kind;
    if (kind == Kind::kEnd || kind == Kind::kSlash) {
      if (slash != nullptr) *slash = kind == Kind::kSlash;
      return values;
    }
    // A repeat count may stand for billions of values: past a thousand the
    // count says enough.
    if (++values == kMaxCountedValues) {
      if (slash != nullptr) *slash = false;
      return values;
    }
  }
}

bool ParseHourlyLine(std::string_view line, HourlyRecord& record, HourlyLineFault* fault) {
  using Kind = FreeFormItem::Kind;
  record = HourlyRecord{};
  // Values 1, 4 and 7 as written (empty while not reached or empty), and
  // whether each converted.
  std::string_view hour_text, temperature_text, humidity_text;
  bool hour = false;
  bool temperature = false;
  bool humidity = false;
  FreeFormScanner scanner(line);
  for (int v = 1; v <= 13; ++v) {
    const FreeFormItem item = scanner.next();
    if (item.kind == Kind::kEnd || item.kind == Kind::kSlash) break;
    if (item.kind == Kind::kEmpty) continue;
    if (v == 1) {
      hour_text = item.text;
      hour = parse_free_form_int(item.text, &record.hour);
      continue;
    }
    if (v == 4) temperature_text = item.text;
    if (v == 7) humidity_text = item.text;
    float value = 0;
    if (!parse_free_form_float(item.text, &value)) continue;
    record.reals[static_cast<std::size_t>(v - 2)] = value;
    if (v == 4) temperature = true;
    if (v == 7) humidity = true;
  }
  if (fault != nullptr) {
    *fault = !hour          ? HourlyLineFault{1, hour_text}
             : !temperature ? HourlyLineFault{4, temperature_text}
             : !humidity    ? HourlyLineFault{7, humidity_text}
                            : HourlyLineFault{};
  }
  return hour && temperature && humidity;
}

namespace {

// Whether the first value of a file shows UTF-16: its byte-order mark, or
// the NUL bytes that UTF-16 puts beside every ASCII letter.
bool IsUtf16Text(std::string_view value) {
  return value.starts_with("\xFF\xFE") || value.starts_with("\xFE\xFF") ||
         value.find('\0') != std::string_view::npos;
}

// A text value the file cannot give: the failure says where it starts.
Status TextValueFailure(const InputFile& file, const FileNameText& entry, LcdReadFailure& failure,
                        LcdReadReporter& reporter) {
  if (file.failure_kind() != InputFile::Failure::kDevice) {
    failure = LcdReadFailure{};
    failure.kind = file.failure_kind() == InputFile::Failure::kValueTooLong
                       ? LcdReadFailure::Kind::kValueTooLong
                       : LcdReadFailure::Kind::kQuoteNotClosed;
    failure.file = entry;
    failure.line = file.value_line();
    Status told = reporter.Failed(failure);
    if (!told.ok()) return told;
  }
  return file.failure();
}

// A read error of the file: `failure` (filled but for where) gets the hour
// and the line as read, and is reported.
Status ReportReadError(LcdReadFailure& failure, std::int32_t hour, std::string_view line_text,
                       LcdReadReporter& reporter) {
  failure.hour = hour;
  failure.record.store(line_text);
  return AbandonAfter(reporter.Failed(failure));
}

// Starts a failure of `kind` on `line` of the file `entry`.
LcdReadFailure& Fail(LcdReadFailure& failure, LcdReadFailure::Kind kind, const FileNameText& entry,
                     std::int64_t line) {
  failure = LcdReadFailure{};
  failure.kind = kind;
  failure.file = entry;
  failure.line = line;
  return failure;
}

// The read of one file's header, and where it reports.
struct HeaderRead {
  const InputFile& file;
  int index;  // of the file in the file table, from 1
  const FileNameText& entry;
  LcdReadState& state;
  LcdReadReporter& reporter;
  LcdReadFailure& failure;

  bool first_file() const { return index == 1; }
  // The line the header value just read starts on.
  std::int64_t line() const { return file.value_line(); }
  // A later file that differs from the first in `kind`: the failure names
  // both files; the caller adds what differs.
  LcdReadFailure& Mismatch(LcdReadFailure::Kind kind) {
    LcdReadFailure& why = Fail(failure, kind, entry, line());
    why.other_file = state.identity.file;
    return why;
  }
  // The header value just read cannot be taken: word `word` failed.
  Status ReadError(LcdReadFailure::Kind kind, const FieldText& word, std::int32_t hour) {
    Fail(failure, kind, entry, line()).text.store(word.trimmed());
    return ReportReadError(failure, hour, state.line.view(), reporter);
  }
};

// The year of header line 1 (word 2), the same as the first file's.
Status TakeYear(HeaderRead& r) {
  FileHeader& header = r.state.header;
  RunIdentity& identity = r.state.identity;
  const FieldText& word = r.state.fields.entries[1];
  if (!ConvertWord(word, &header.year)) {
    return r.ReadError(LcdReadFailure::Kind::kBadYear, word, header.month);
  }
  if (r.first_file()) {
    identity.year = header.year;
  } else if (header.year != identity.year) {
    LcdReadFailure& why = r.Mismatch(LcdReadFailure::Kind::kYearMismatch);
    why.number = header.year;
    why.other_number = identity.year;
    return AbandonAfter(r.reporter.Failed(why));
  }
  return Status::Ok();
}

// The city of header line 1 (words 3 and 4 joined), the same as the first
// file's.
Status TakeCity(HeaderRead& r) {
  FileHeader& header = r.state.header;
  RunIdentity& identity = r.state.identity;
  const FieldTable& f = r.state.fields;
  join_into(header.city, {f.entries[2].trimmed(), f.entries[3].trimmed()});
  if (r.first_file()) {
    identity.city = header.city;
  } else if (texts_differ(header.city.view(), identity.city.view())) {
    LcdReadFailure& why = r.Mismatch(LcdReadFailure::Kind::kCityMismatch);
    why.text.store(header.city.trimmed());
    why.other_text.store(identity.city.trimmed());
    return AbandonAfter(r.reporter.Failed(why));
  }
  return Status::Ok();
}

// Header line 1: the month (word 1), then the year and the city.
Status TakeHeaderLine1(HeaderRead& r) {
  const FieldText& word = r.state.fields.entries[0];
  r.state.header.month = FindMonth(word.trimmed());
  // Without a month, the report stands for hour 13: no month has it.
  if (r.state.header.month == 0) return r.ReadError(LcdReadFailure::Kind::kNoMonth, word, 13);
  Status s = TakeYear(r);
  if (s.ok()) s = TakeCity(r);
  return s;
}

// Header line 4: the station (word 6), the same as the first file's.
Status TakeHeaderLine4(HeaderRead& r) {
  FileHeader& header = r.state.header;
  RunIdentity& identity = r.state.identity;
  const FieldText& word = r.state.fields.entries[5];
  if (!ConvertWord(word, &header.wban)) {
    return r.ReadError(LcdReadFailure::Kind::kBadStation, word, header.month);
  }
  if (r.first_file()) {
    identity.wban = header.wban;
    const auto& e = r.state.fields.entries;
    join_into(identity.station, {e[1].trimmed(), " ", e[2].trimmed(), " ", e[3].trimmed(), " ",
                                 e[4].trimmed(), " ", e[5].trimmed()});
    identity.latitude.store(e[6].trimmed() == "LAT" ? e[7].trimmed() : std::string_view());
    identity.longitude.store(e[8].trimmed() == "LON" ? e[9].trimmed() : std::string_view());
  } else if (header.wban != identity.wban) {
    LcdReadFailure& why = r.Mismatch(LcdReadFailure::Kind::kStationMismatch);
    why.number = header.wban;
    why.other_number = identity.wban;
    return AbandonAfter(r.reporter.Failed(why));
  }
  return Status::Ok();
}

// Whether `text`, a quoted value of the body of the file, is a header line 1
// of its own: a month name in its first word and a whole number, the year,
// in its second. Such a line starts another month's file.
bool IsHeaderLine1(std::string_view text, FieldTable& fields) {
  SplitFields(text, ' ', fields);
  std::int32_t year = 0;
  return FindMonth(fields.entries[0].trimmed()) > 0 && ConvertWord(fields.entries[1], &year);
}

// Header line `number` (1 to 4), whose text is in state.line.
Status TakeHeaderLine(HeaderRead& r, int number) {
  if (number == 2 || number == 3) return r.reporter.HeaderLineEcho(r.state.line.view());
  SplitFields(r.state.line.view(), ' ', r.state.fields);
  return number == 1 ? TakeHeaderLine1(r) : TakeHeaderLine4(r);
}

}  // namespace

Status ReadLcdHeader(InputFile& file, int index, const FileNameText& entry, LcdReadState& state,
                     LcdReadReporter& reporter, LcdReadFailure& failure) {
  // Nothing an earlier file left in the line text may show for this one.
  state.line.clear();
  if (index == 1) state.identity.file = entry;
  HeaderRead read{file, index, entry, state, reporter, failure};
  int taken = 0;  // header values read, up to 4
  for (;;) {
    bool empty = false;
    // Header lines 1 to 4 are kept; later values are only checked and
    // passed, but for a quoted one, which may be another header line 1.
    const ReadResult r = taken < 4 ? file.read_text_value(&state.line, &empty)
                                   : file.next_quoted_value(state.line, &empty);
    if (r == ReadResult::end) {
      state.header.values = taken;
      return Status::Ok();
    }
    if (r == ReadResult::error) return TextValueFailure(file, entry, failure, reporter);
    if (taken == 4) {
      if (IsHeaderLine1(state.line.view(), state.fields)) {
        Fail(failure, LcdReadFailure::Kind::kSecondHeader, entry, file.value_line())
            .text.store(state.line.trimmed());
        return ReportReadError(failure, state.header.month, state.line.view(), reporter);
      }
      continue;
    }
    if (taken == 0 && IsUtf16Text(state.line.view())) {
      // Neither the log nor the console may get its NUL bytes: the report
      // shows the value without them.
      Fail(failure, LcdReadFailure::Kind::kUtf16, entry, 0);
      std::string shown(state.line.view());
      std::erase(shown, '\0');
      return ReportReadError(failure, 13, shown, reporter);
    }
    ++taken;
    if (empty) state.line.clear();
    Status s = TakeHeaderLine(read, taken);
    if (!s.ok()) return s;
  }
}

namespace {

// Why summary line k (on line `line` of the file, which the summary read
// began to read at line `first_line`) failed, in the terms a user can act
// on. Reads the rest of the file to find its length and its last line.
void ExplainHourlyFailure(InputFile& file, const FileNameText& entry, const LcdReadState& state,
                          int k, bool ended, std::int64_t first_line, std::int64_t line,
                          const HourlyLineFault& fault, LcdReadFailure& failure) {
  using Kind = LcdReadFailure::Kind;
  if (state.header.values == 0) {
    Fail(failure, Kind::kEmptyFile, entry, 0);
    return;
  }
  // The line counts of the file: those before the summary, those read, the
  // rest.
  std::int64_t lines = first_line - 1 + (ended ? k - 1 : k);
  bool last_blank = !ended && trimmed_length(state.line.view()) == 0;
  if (!ended) {
    LineText rest;
    while (file.read_whole_line(rest) == ReadResult::ok) {
      ++lines;
      last_blank = trimmed_length(rest.view()) == 0;
    }
  }
  if (lines == 1 && state.line.view().find('\r') != std::string_view::npos) {
    // Carriage returns alone end no line: the whole file is one line.
    Fail(failure, Kind::kNoLineEnds, entry, 0);
    return;
  }
  if (first_line == 1 || ended) {
    // The summary would start at the first line: there is no room for the
    // header in front of it.
    Fail(failure, Kind::kTooShort, entry, 0).number = lines;
    return;
  }
  if (last_blank) {
    Fail(failure, Kind::kTrailingEmptyLine, entry, lines);
    return;
  }
  LcdReadFailure& why =
      Fail(failure, fault.value == 0 ? Kind::kHourOutOfPlace : Kind::kBadValue, entry, line);
  why.position = k;
  why.number = state.hours[static_cast<std::size_t>(k - 1)].hour;
  why.value = fault.value;
  why.text.store(fault.text);
}

}  // namespace

Status ReadHourlySummary(InputFile& file, const FileNameText& entry, LcdReadState& state,
                         LcdReadReporter& reporter, LcdReadFailure& failure) {
  // The first step leaves the end of the file; each of the other 24 moves
  // back over one line.
  for (int step = 0; step <= kHoursPerDay; ++step) {
    if (file.step_back_line() == ReadResult::error) return file.failure();
  }
  const std::int64_t first_line = file.line_number();
  state.long_lines = LongSummaryLines{};
  for (int k = 1; k <= kHoursPerDay; ++k) {
    const std::int64_t line = file.line_number();
    const ReadResult r = file.read_whole_line(state.line);
    if (r == ReadResult::error) return file.failure();
    HourlyRecord& record = state.hours[static_cast<std::size_t>(k - 1)];
    HourlyLineFault fault;
    // Summary line k is hour k: a line that gives another hour is not where
    // the summary belongs (a line after it, a file cut short) or the summary
    // itself is not in order.
    if (r == ReadResult::end || !ParseHourlyLine(state.line.view(), record, &fault) ||
        record.hour != k) {
      ExplainHourlyFailure(file, entry, state, k, r == ReadResult::end, first_line, line, fault,
                           failure);
      return ReportReadError(failure, k, state.line.view(), reporter);
    }
    bool slash = false;
    const int values = CountSummaryValues(state.line.view(), &slash);
    if (!slash && values > 7 && values < 13) {
      LcdReadFailure& why = Fail(failure, LcdReadFailure::Kind::kTooFewValues, entry, line);
      why.position = k;
      why.number = values;
      return ReportReadError(failure, k, state.line.view(), reporter);
    }
    if (values > 13 && state.long_lines.count++ == 0) {
      state.long_lines.first_line = line;
      state.long_lines.first_position = k;
      state.long_lines.first_values = values;
    }
    Status s = reporter.SummaryLineEcho(state.line.view());
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kestrin
