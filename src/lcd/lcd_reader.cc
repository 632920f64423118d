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
  if (r.result != Result::ok || r.stored != 1) return false;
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
      if (n < kFieldCount) fields.entries[static_cast<std::size_t>(n)].store(line.substr(p, s - p + 1));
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

bool ParseHourlyLine(std::string_view line, HourlyRecord& record) {
  using Kind = FreeFormItem::Kind;
  record = HourlyRecord{};
  bool hour = false;
  bool temperature = false;
  bool humidity = false;
  FreeFormScanner scanner(line);
  for (int v = 1; v <= 13; ++v) {
    const FreeFormItem item = scanner.next();
    if (item.kind == Kind::kEnd || item.kind == Kind::kSlash) break;
    if (item.kind == Kind::kEmpty) continue;
    if (v == 1) {
      hour = parse_free_form_int(item.text, &record.hour);
      continue;
    }
    float value = 0;
    if (!parse_free_form_float(item.text, &value)) continue;
    record.reals[static_cast<std::size_t>(v - 2)] = value;
    if (v == 4) temperature = true;
    if (v == 7) humidity = true;
  }
  return hour && temperature && humidity;
}

Status RunHeaderPass(InputFile& file, int index, const FileNameText& entry, LcdReadState& state,
                     RunSinks sinks) {
  // Nothing an earlier file left in the line text may show for this one.
  state.line.clear();
  int counter = 0;
  for (;;) {
    bool empty = false;
    // Header lines 1 to 4 are kept; later values are only checked and passed.
    LineText* target = counter < 4 ? &state.line : nullptr;
    const Result r = file.read_text_value(target, &empty);
    if (r == Result::end) return Status::Ok();
    if (r == Result::error) return file.failure();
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
    if (counter == 1) {
      header.month = FindMonth(f.entries[0].trimmed());
      if (header.month == 0) {
        Status s = WriteReadErrorReport(sinks, entry, 13, state.line.view());
        return s.ok() ? Status::Abandoned() : s;
      }
      if (!ConvertWord(f.entries[1], &header.year)) {
        Status s = WriteReadErrorReport(sinks, entry, header.month, state.line.view());
        return s.ok() ? Status::Abandoned() : s;
      }
      if (index == 1) {
        identity.year = header.year;
      } else if (header.year != identity.year) {
        Status s = WriteYearMismatchRecord(sinks.log, header.year, identity.year);
        return s.ok() ? Status::Abandoned() : s;
      }
      join_into(header.city, {f.entries[2].trimmed(), f.entries[3].trimmed()});
      if (index == 1) {
        identity.city = header.city;
      } else if (texts_differ(header.city.view(), identity.city.view())) {
        Status s = WriteCityMismatchRecord(sinks.log, header.city.view(), identity.city.view());
        return s.ok() ? Status::Abandoned() : s;
      }
    } else {  // header line 4
      if (!ConvertWord(f.entries[5], &header.wban)) {
        Status s = WriteReadErrorReport(sinks, entry, header.month, state.line.view());
        return s.ok() ? Status::Abandoned() : s;
      }
      if (index == 1) {
        identity.wban = header.wban;
      } else if (header.wban != identity.wban) {
        Status s = WriteStationMismatchRecord(sinks.log, header.wban, identity.wban);
        return s.ok() ? Status::Abandoned() : s;
      }
    }
  }
}

Status RunHourlyPass(InputFile& file, const FileNameText& entry, LcdReadState& state,
                     RunSinks sinks) {
  // The first step leaves the end of the file; each of the other 24 moves
  // back over one line.
  for (int step = 0; step <= kHoursPerDay; ++step) {
    if (file.step_back_line() == Result::error) return file.failure();
  }
  for (int k = 1; k <= kHoursPerDay; ++k) {
    const Result r = file.read_whole_line(state.line);
    if (r == Result::error) return file.failure();
    HourlyRecord& record = state.hours[static_cast<std::size_t>(k - 1)];
    if (r == Result::end || !ParseHourlyLine(state.line.view(), record)) {
      Status s = WriteReadErrorReport(sinks, entry, k, state.line.view());
      return s.ok() ? Status::Abandoned() : s;
    }
    Status s = WriteLcdLineEcho(sinks.log, state.line.view());
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kestrin
