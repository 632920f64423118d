// Field-by-field reading of an RFC 4180 CSV file through one fixed buffer.
//
// Records end at CR LF, a lone LF or a lone CR. A field that starts with a
// quotation mark runs to the matching mark and may hold commas, line ends
// and doubled quotation marks (one mark each); characters between a closing
// mark and the next comma or line end are kept as they are. A quotation mark
// inside an unquoted field is an ordinary character. A UTF-8 byte order mark
// at the very start of the file is passed over.
//
// Two ways to read: field by field (read_field), or record by record,
// giving only the fields of the columns chosen once with select_columns
// (read_record). A record is taken straight from the read window when it
// lies whole in it and its quotation marks, if any, enclose whole one-line
// fields before the last chosen column, without doubled marks: its fields
// are then views into the window, found a block of bytes at a time, and the
// bytes after the last chosen column are only searched for the line end.
// Any other record is read field by field, with the same results.
//
// Memory does not depend on the file: one read window of kBufferSize bytes
// (FileWindow), one field buffer of kFieldCapacity characters, and one more
// for each chosen column. A longer field is read to its end but only its
// first kFieldCapacity characters are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/file_system.h"
#include "text/file_window.h"
#include "text/status.h"

namespace kestrin {

/// One field as read: valid until the next read_field.
struct CsvField {
  std::string_view text;     // the first CsvStream::kFieldCapacity characters, quotes removed
  bool truncated = false;    // the field had more characters than were kept
  bool ends_record = false;  // no further field follows in this record
};

/// `field` without the spaces and tabs before and after it: how a header
/// name or a value of a field is compared. (Fixed texts trim only trailing
/// spaces: see trimmed.)
inline std::string_view trimmed_field(std::string_view field) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  return field;
}

/// The fields of one record in the columns chosen with
/// CsvStream::select_columns: valid until the next read.
struct CsvRecord {
  /// An empty field that points at a character, never at null.
  static constexpr std::string_view kNoField = "";
  static constexpr std::size_t kMaxColumns = 12;
  CsvRecord() { fields.fill(kNoField); }

  /// fields[k]: the field of the k-th chosen column, as read_field gives its
  /// text; empty when the record has no such column. Unused entries are
  /// empty. Never a null view: each may be copied from with memcpy.
  std::array<std::string_view, kMaxColumns> fields;
  /// The record is one empty field: an empty line, or "" alone.
  bool one_empty_field = false;
};

class CsvStream {
 public:
  static constexpr std::size_t kBufferSize = FileWindow::kSize;
  static constexpr std::size_t kFieldCapacity = 256;
  static constexpr std::size_t kMaxColumns = CsvRecord::kMaxColumns;

  /// Reads through `fs`, which must outlive this object.
  explicit CsvStream(FileSystem& fs) : window_(fs) {}
  CsvStream(const CsvStream&) = delete;
  CsvStream& operator=(const CsvStream&) = delete;

  /// Opens an existing file for reading from its first byte. `display_name`
  /// is the name failures report. Fails (IoError) when the file does not
  /// exist, cannot be opened, or is a directory.
  Status open_existing(std::string_view path, std::string_view display_name);
  /// Closes the file if one is open. Never fails.
  void close_file() { window_.close(); }

  /// Reads the next field into `*field`.
  /// Returns `ok`; `end` when the file holds no further record (an empty file,
  /// or after the field that ended the last record); `error` on a device
  /// failure (failure() says what failed) or when the file ends inside a
  /// quoted field (unclosed_quote() is true, failure() is ok).
  /// An empty line is a record of one empty field. A file whose last record
  /// has no line end still ends that record.
  ReadResult read_field(CsvField* field);

  /// Chooses the columns that read_record gives: 0-based field indices in a
  /// record. Replaces the columns chosen before; none are chosen at first.
  /// REQUIRES: `columns` ascending without repeats, each >= 0, at most
  /// kMaxColumns of them.
  void select_columns(std::span<const std::int64_t> columns);
  /// Reads the next whole record into `*record`: the fields of the chosen
  /// columns. Returns what read_field would return over the fields of that
  /// record (`end`, `error` and failure() alike). Where a read ended in
  /// the middle of a record, the record goes on from there.
  ReadResult read_record(CsvRecord* record);
  /// read_record by way of read_field for every field: the same results,
  /// slower; for records that the window cannot give whole, and to check
  /// read_record against.
  ReadResult read_record_field_by_field(CsvRecord* record);

  /// 1-based line number on which the record of the last field read starts.
  std::int64_t record_line() const { return record_line_; }
  bool unclosed_quote() const { return unclosed_quote_; }
  const Status& failure() const { return failure_; }

 private:
  // The next byte, taken; nothing at the end of the file or after a failed
  // read (failed() then tells).
  std::optional<char> next() {
    const std::optional<char> c = window_.byte_at(pos_);
    if (c) ++pos_;
    return c;
  }
  // The next byte without taking it.
  std::optional<char> peek() { return window_.byte_at(pos_); }
  bool failed() const { return !window_.failure().ok(); }
  void keep(char c) {
    if (field_len_ < kFieldCapacity) {
      field_[field_len_++] = c;
    } else {
      truncated_ = true;
    }
  }
  // The quoted part of a field, after its opening quotation mark, up to and
  // with its closing one.
  ReadResult read_quoted_part();
  // The rest of a field from `c` on: unquoted characters, or those after a
  // closing quotation mark, up to the comma or line end that ends it.
  ReadResult read_plain_part(std::optional<char> c, bool* ends_record);
  ReadResult device_error();
  // How taking a record straight from the window ended: taken, left to
  // the careful path (a quotation mark it cannot take), or cut by the end
  // of `ahead`.
  enum class Take { kDone, kCareful, kCut };
  // Takes the record that starts at ahead[0] when its line end lies in
  // `ahead` and its quotation marks, if any, only enclose whole fields of
  // one line without doubled marks: sets every chosen field and `*one_empty`,
  // and the bytes it spans with its line end in `*used`. Leaves the fields
  // half set when it does not take the record.
  Take take_from_window(std::string_view ahead, CsvRecord* record, bool* one_empty,
                        std::size_t* used) const;

  FileWindow window_;
  Status failure_;
  bool unclosed_quote_ = false;
  bool in_record_ = false;  // the last field ended with a comma
  std::int64_t line_ = 1;   // line of the next byte
  std::int64_t record_line_ = 0;
  std::int64_t pos_ = 0;  // offset of the next byte
  std::size_t field_len_ = 0;
  bool truncated_ = false;
  std::array<char, kFieldCapacity> field_;
  std::size_t column_count_ = 0;
  std::array<std::int64_t, kMaxColumns> columns_{};
  // The kept fields of the chosen columns of a record read field by field.
  std::array<std::array<char, kFieldCapacity>, kMaxColumns> kept_;
};

}  // namespace kestrin
