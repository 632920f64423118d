/*
 * Splits the bytes of a window into CSV fields, one per read_field call, which hands quoted and
 * plain stretches to two helpers. The calls share the line count and in_record_, which says that a
 * comma promised another field. An error sticks: later reads fail at once until open_existing
 * resets the state.
 */
#include "lcd/csv_stream.h"

namespace kestrin {

Status CsvStream::open_existing(std::string_view path, std::string_view display_name) {
  failure_ = Status::Ok();
  unclosed_quote_ = false;
  in_record_ = false;
  line_ = 1;
  record_line_ = 0;
  Status s = window_.open(path, display_name);
  // A byte-order mark before the first record is passed over.
  pos_ = window_.start();
  return s;
}

ReadResult CsvStream::device_error() {
  failure_ = window_.failure();
  return ReadResult::error;
}

ReadResult CsvStream::read_quoted_part() {
  for (;;) {
    const std::optional<char> c = next();
    if (!c) {
      if (failed()) return device_error();
      unclosed_quote_ = true;
      // The file ended before the closing mark; failure_ stays ok, which tells this from a device
      // failure.
      return ReadResult::error;
    }
    if (*c == '"') {
      // A doubled mark is one mark of the field; a single one closes it.
      const std::optional<char> after = peek();
      if (!after && failed()) return device_error();
      // The character after the closing mark is left untaken, for read_field to pass to
      // read_plain_part.
      if (after != '"') return ReadResult::ok;
      ++pos_;
    } else if (*c == '\n' || (*c == '\r' && peek() != '\n')) {
      // The CR of a CR LF is not counted, as its LF will be; both are kept in the field.
      ++line_;
    }
    keep(*c);
  }
}

ReadResult CsvStream::read_plain_part(std::optional<char> c, bool* ends_record) {
  for (;; c = next()) {
    if (!c) {
      if (failed()) return device_error();
      *ends_record = true;
      return ReadResult::ok;
    }
    switch (*c) {
      case '\n':
        ++line_;
        *ends_record = true;
        return ReadResult::ok;
      case '\r': {
        // CR LF is one line end, and so is a CR alone.
        const std::optional<char> after = peek();
        if (!after && failed()) return device_error();
        if (after == '\n') ++pos_;
        ++line_;
        *ends_record = true;
        return ReadResult::ok;
      }
      case ',':
        // Makes "a," give a second, empty field at the end of the file instead of `end`.
        in_record_ = true;
        return ReadResult::ok;
      default:
        keep(*c);
    }
  }
}

ReadResult CsvStream::read_field(CsvField* field) {
  field_len_ = 0;
  truncated_ = false;
  if (!failure_.ok() || unclosed_quote_) return ReadResult::error;
  std::optional<char> c = next();
  if (!c && failed()) return device_error();
  if (!in_record_) {
    if (!c) return ReadResult::end;
    record_line_ = line_;
  }
  in_record_ = false;
  if (c == '"') {
    const ReadResult quoted = read_quoted_part();
    if (quoted != ReadResult::ok) return quoted;
    // Text after the closing mark joins the same field: "ab"cd gives abcd.
    c = next();
  }
  bool ends_record = false;
  const ReadResult rest = read_plain_part(c, &ends_record);
  if (rest != ReadResult::ok) return rest;
  field->text = std::string_view(field_.data(), field_len_);
  field->truncated = truncated_;
  field->ends_record = ends_record;
  return ReadResult::ok;
}

}  // namespace kestrin
