#include "lcd/csv_input_kind.h"

#include <string>
#include <utility>
#include <vector>

#include "lcd/lcd_reader.h"

namespace kestrin {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An LCD ASCII file starts with its quoted header line 1, whose first word
// is the month in capitals ("JANUARY 2012 ...").
bool StartsLikeLcdText(std::string_view text) {
  // Takes the run of capitals after the opening mark and looks it up as a month. A quoted CSV
  // header such as "STATION" yields a word that is no month, so it is not mistaken for LCD text.
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at == text.size() || (text[at] != '"' && text[at] != '\'')) return false;
  ++at;
  while (at < text.size() && text[at] == ' ') ++at;
  std::size_t end = at;
  while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
  return FindMonth(text.substr(at, end - at)) != 0;
}

// UTF-16 without its byte-order mark: ASCII text puts a NUL byte beside
// every letter, so the NUL bytes are many (a quarter of the bytes at least)
// and all at even or all at odd offsets. A stray NUL byte of a UTF-8 file is
// neither.
bool LooksLikeUtf16(std::string_view head) {
  std::size_t even = 0;
  std::size_t odd = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\0') ++(i % 2 == 0 ? even : odd);
  }
  return (even == 0) != (odd == 0) && (even + odd) * 4 >= head.size();
}

}  // namespace

CsvInputKind ClassifyCsvInput(std::string_view head) {
  std::string_view text = head;
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  bool blank = true;
  for (char c : text) blank = blank && IsBlank(c);
  if (blank) return CsvInputKind::kEmpty;
  if (head.starts_with("\x1F\x8B")) return CsvInputKind::kGzip;
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") || LooksLikeUtf16(head)) {
    return CsvInputKind::kUtf16;
  }
  if (StartsLikeLcdText(text)) return CsvInputKind::kLcdText;
  const std::string_view first_line = text.substr(0, text.find('\n'));
  if (first_line.find(';') != std::string_view::npos &&
      first_line.find(',') == std::string_view::npos) {
    return CsvInputKind::kSemicolons;
  }
  return CsvInputKind::kCsv;
}

Status ReadFileHead(FileSystem& fs, std::string_view path, std::string_view display_name,
                    std::string* head, std::size_t size_wanted) {
  FileHandle file;
  SystemError e = fs.OpenForReading(path, &file);
  if (!e.ok()) return Status::IoError(display_name, "cannot open", fs.ErrorText(e));
  head->assign(size_wanted, '\0');
  std::size_t size = 0;
  while (size < head->size()) {
    std::size_t got = 0;
    e = fs.ReadAt(file, static_cast<std::int64_t>(size), head->data() + size, head->size() - size,
                  &got);
    if (!e.ok()) break;
    if (got == 0) break;
    size += got;
  }
  head->resize(size);
  if (!e.ok()) return Status::IoError(display_name, "cannot read", fs.ErrorText(e));
  // The handle closes itself; a failed close after a read tells nothing.
  (void)fs.Close(&file);
  return Status::Ok();
}

namespace {

// Splits the first line of `text` into its fields, and moves `text` past
// it. False when the line does not end within `text`.
bool TakeCsvLine(std::string_view& text, std::vector<std::string>* fields) {
  fields->clear();
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields->push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      if (!field.empty() && field.back() == '\r') field.pop_back();
      fields->push_back(std::move(field));
      text.remove_prefix(i + 1);
      return true;
    } else {
      field += c;
    }
  }
  return false;
}

std::string TrimmedField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string CsvHeadStation(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  std::vector<std::string> fields;
  if (!TakeCsvLine(head, &fields)) return {};
  std::size_t column = fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (TrimmedField(fields[i]) == "STATION") {
      column = i;
      break;
    }
  }
  if (column == fields.size()) return {};
  // The first row that is not blank.
  while (TakeCsvLine(head, &fields)) {
    if (fields.size() == 1 && TrimmedField(fields[0]).empty()) continue;
    return column < fields.size() ? TrimmedField(fields[column]) : std::string();
  }
  return {};
}

}  // namespace kestrin
