// Field-by-field reading of an RFC 4180 CSV file through one fixed buffer.
//
// Records end at CR LF, a lone LF or a lone CR. A field that starts with a
// quotation mark runs to the matching mark and may hold commas, line ends
// and doubled quotation marks (one mark each); characters between a closing
// mark and the next comma or line end are kept as they are. A quotation mark
// inside an unquoted field is an ordinary character. A UTF-8 byte order mark
// at the very start of the file is passed over.
//
// Memory does not depend on the file: one read buffer of kBufferSize bytes,
// and one field buffer of kFieldCapacity characters. A longer field is read
// to its end but only its first kFieldCapacity characters are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/status.h"

namespace kestrin {

/// One field as read: valid until the next read_field.
struct CsvField {
  std::string_view text;     // the first CsvStream::kFieldCapacity characters, quotes removed
  bool truncated = false;    // the field had more characters than were kept
  bool ends_record = false;  // no further field follows in this record
};

class CsvStream {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  static constexpr std::size_t kFieldCapacity = 256;

  CsvStream() = default;
  ~CsvStream();
  CsvStream(const CsvStream&) = delete;
  CsvStream& operator=(const CsvStream&) = delete;

  /// Opens an existing file for reading from its first byte. `display_name`
  /// is the name failures report. Fails (IoError) when the file does not
  /// exist, cannot be opened, or is a directory.
  Status open_existing(std::string_view path, std::string_view display_name);
  /// Closes the file if one is open. Never fails.
  void close_file();

  /// Reads the next field into `*field`.
  /// Returns `ok`; `end` when the file holds no further record (an empty file,
  /// or after the field that ended the last record); `error` on a device
  /// failure (failure() says what failed) or when the file ends inside a
  /// quoted field (unclosed_quote() is true, failure() is ok).
  /// An empty line is a record of one empty field. A file whose last record
  /// has no line end still ends that record.
  Result read_field(CsvField* field);

  /// 1-based line number on which the record of the last field read starts.
  std::int64_t record_line() const { return record_line_; }
  bool unclosed_quote() const { return unclosed_quote_; }
  const Status& failure() const { return failure_; }

 private:
  // The next byte, -1 at the end of the file, -2 on a device failure.
  int next() {
    if (pos_ == len_ && !refill()) return failure_.ok() ? -1 : -2;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  // The next byte without taking it, with the same results as next().
  int peek() {
    if (pos_ == len_ && !refill()) return failure_.ok() ? -1 : -2;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  bool refill();
  void keep(char c) {
    if (field_len_ < kFieldCapacity) {
      field_[field_len_++] = c;
    } else {
      truncated_ = true;
    }
  }
  // After a CR: takes the LF of a CR LF pair.
  Result end_of_line_after_cr();
  Result device_error();

  int fd_ = -1;
  std::string name_;
  Status failure_;
  bool unclosed_quote_ = false;
  bool at_start_ = true;    // nothing read yet (byte order mark check)
  bool in_record_ = false;  // the last field ended with a comma
  std::int64_t line_ = 1;   // line of the next byte
  std::int64_t record_line_ = 0;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t field_len_ = 0;
  bool truncated_ = false;
  std::array<char, kFieldCapacity> field_;
  std::array<char, kBufferSize> buffer_;
};

}  // namespace kestrin
