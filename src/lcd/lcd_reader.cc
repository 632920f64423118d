#include "lcd/lcd_reader.h"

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

// The report, then Abandoned (or the failure to write the report).
Status ReportReadError(RunSinks sinks, const FileNameText& entry, std::int32_t hour,
                       const LineText& line) {
  Status s = WriteReadErrorReport(sinks, entry, hour, line.view());
  return s.ok() ? Status::Abandoned() : s;
}

// A text value the file cannot give: the failure says where it starts.
Status TextValueFailure(const InputFile& file, const FileNameText& entry, RunFailure& failure) {
  if (file.failure_kind() != InputFile::Failure::kDevice) {
    failure = RunFailure{};
    failure.kind = file.failure_kind() == InputFile::Failure::kValueTooLong
                       ? RunFailure::Kind::kValueTooLong
                       : RunFailure::Kind::kQuoteNotClosed;
    failure.file = entry;
    failure.line = file.value_line();
  }
  return file.failure();
}

// Starts a failure of `kind` on `line` of the file `entry`.
RunFailure& Fail(RunFailure& failure, RunFailure::Kind kind, const FileNameText& entry,
                 std::int64_t line) {
  failure = RunFailure{};
  failure.kind = kind;
  failure.file = entry;
  failure.line = line;
  return failure;
}

}  // namespace

Status RunHeaderPass(InputFile& file, int index, const FileNameText& entry, LcdReadState& state,
                     RunSinks sinks, RunFailure& failure) {
  using Kind = RunFailure::Kind;
  // Nothing an earlier file left in the line text may show for this one.
  state.line.clear();
  if (index == 1) state.identity.file = entry;
  int counter = 0;
  for (;;) {
    bool empty = false;
    // Header lines 1 to 4 are kept; later values are only checked and passed.
    LineText* target = counter < 4 ? &state.line : nullptr;
    const ReadResult r = file.read_text_value(target, &empty);
    if (r == ReadResult::end) {
      state.header.values = counter;
      return Status::Ok();
    }
    if (r == ReadResult::error) return TextValueFailure(file, entry, failure);
    if (counter >= 4) continue;
    ++counter;
    if (empty) state.line.clear();

    if (counter == 2 || counter == 3) {
      Status s = WriteLcdLineEcho(sinks.log, state.line.view());
      if (!s.ok()) return s;
      continue;
    }

    SplitFields(state.line.view(), ' ', state.fields);
    const FieldTable& f = state.fields;
    FileHeader& header = state.header;
    RunIdentity& identity = state.identity;
    const std::int64_t line = file.value_line();
    if (counter == 1) {
      header.month = FindMonth(f.entries[0].trimmed());
      if (header.month == 0) {
        Fail(failure, Kind::kNoMonth, entry, line).text.store(f.entries[0].trimmed());
        return ReportReadError(sinks, entry, 13, state.line);
      }
      if (!ConvertWord(f.entries[1], &header.year)) {
        Fail(failure, Kind::kBadYear, entry, line).text.store(f.entries[1].trimmed());
        return ReportReadError(sinks, entry, header.month, state.line);
      }
      if (index == 1) {
        identity.year = header.year;
      } else if (header.year != identity.year) {
        RunFailure& why = Fail(failure, Kind::kYearMismatch, entry, line);
        why.other_file = identity.file;
        why.number = header.year;
        why.other_number = identity.year;
        Status s = WriteYearMismatchRecord(sinks.log, header.year, identity.year);
        return s.ok() ? Status::Abandoned() : s;
      }
      join_into(header.city, {f.entries[2].trimmed(), f.entries[3].trimmed()});
      if (index == 1) {
        identity.city = header.city;
      } else if (texts_differ(header.city.view(), identity.city.view())) {
        RunFailure& why = Fail(failure, Kind::kCityMismatch, entry, line);
        why.other_file = identity.file;
        why.text.store(header.city.trimmed());
        why.other_text.store(identity.city.trimmed());
        Status s = WriteCityMismatchRecord(sinks.log, header.city.view(), identity.city.view());
        return s.ok() ? Status::Abandoned() : s;
      }
    } else {  // header line 4
      if (!ConvertWord(f.entries[5], &header.wban)) {
        Fail(failure, Kind::kBadStation, entry, line).text.store(f.entries[5].trimmed());
        return ReportReadError(sinks, entry, header.month, state.line);
      }
      if (index == 1) {
        identity.wban = header.wban;
      } else if (header.wban != identity.wban) {
        RunFailure& why = Fail(failure, Kind::kStationMismatch, entry, line);
        why.other_file = identity.file;
        why.number = header.wban;
        why.other_number = identity.wban;
        Status s = WriteStationMismatchRecord(sinks.log, header.wban, identity.wban);
        return s.ok() ? Status::Abandoned() : s;
      }
    }
  }
}

namespace {

// Why summary line k (on line `line` of the file, which the hourly pass
// began to read at line `first_line`) failed, in the terms a user can act
// on. Reads the rest of the file to find its length and its last line.
void ExplainHourlyFailure(InputFile& file, const FileNameText& entry, const LcdReadState& state,
                          int k, bool ended, std::int64_t first_line, std::int64_t line,
                          const HourlyLineFault& fault, RunFailure& failure) {
  using Kind = RunFailure::Kind;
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
  RunFailure& why =
      Fail(failure, fault.value == 0 ? Kind::kHourOutOfPlace : Kind::kBadValue, entry, line);
  why.position = k;
  why.number = state.hours[static_cast<std::size_t>(k - 1)].hour;
  why.value = fault.value;
  why.text.store(fault.text);
}

}  // namespace

Status RunHourlyPass(InputFile& file, const FileNameText& entry, LcdReadState& state,
                     RunSinks sinks, RunFailure& failure) {
  // The first step leaves the end of the file; each of the other 24 moves
  // back over one line.
  for (int step = 0; step <= kHoursPerDay; ++step) {
    if (file.step_back_line() == ReadResult::error) return file.failure();
  }
  const std::int64_t first_line = file.line_number();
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
      Status s = ReportReadError(sinks, entry, k, state.line);
      if (s.abandoned()) {
        ExplainHourlyFailure(file, entry, state, k, r == ReadResult::end, first_line, line, fault,
                             failure);
      }
      return s;
    }
    Status s = WriteLcdLineEcho(sinks.log, state.line.view());
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kestrin
