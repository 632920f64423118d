// Sequential reading of a text file through one fixed buffer, with stepping
// back over lines.
//
// A line ends at a line feed; one carriage return directly before the line
// feed is not part of the line. A last line without a line end is still a
// line. A UTF-8 byte-order mark (EF BB BF) at the start of the file is not
// part of its first line: the file is read as if it began after it. The file
// is never read into memory whole: one window of `kBufferSize` bytes
// (FileWindow) serves every read and every step back, so memory use is the
// same for a file of one kilobyte and one of a gigabyte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "text/file_window.h"
#include "text/fixed_text.h"
#include "text/status.h"

namespace kestrin {

class InputFile {
 public:
  static constexpr std::size_t kBufferSize = FileWindow::kSize;
  /// A free-form text value longer than this is an error.
  static constexpr std::size_t kMaxTextValue = 2049;

  /// Reads through `fs`, which must outlive this object.
  explicit InputFile(FileSystem& fs) : window_(fs) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// What made a read return `error`.
  enum class Failure {
    kDevice,          // the system failed to read the file
    kValueTooLong,    // a text value longer than kMaxTextValue
    kQuoteNotClosed,  // a quoted text value still open at the end of the file
  };

  /// Opens an existing file for reading from its first line (after a
  /// byte-order mark). `display_name` is the name that failures report.
  /// Fails (IoError) when the file does not exist, cannot be opened, or is a
  /// directory.
  Status open_existing(std::string_view path, std::string_view display_name);
  /// Closes the file if one is open. Never fails.
  void close_file() { window_.close(); }
  bool is_open() const { return window_.is_open(); }
  /// The display name given to open_existing.
  std::string_view name() const { return window_.name(); }

  /// Reads the next line into `text`: its first 1024 characters, padded with
  /// blanks; the rest of a longer line is passed over.
  /// Returns `ok`; `end` when there is no further line (the end-of-file flag
  /// is set and `text` is unchanged); `error` on a device failure (see
  /// failure()).
  ReadResult read_whole_line(LineText& text);

  /// Takes the first free-form text value that starts on or after the
  /// current line and moves to the line after the one the value ends on.
  /// Blank lines (blanks, tabs) are passed over. A value starting with a
  /// quotation mark or apostrophe runs to the matching mark (a doubled mark
  /// is one mark) and may continue over line ends; any other value ends at a
  /// blank, tab, comma, slash or the line end. A leading repeat count
  /// ("3*ABC") is dropped.
  /// With `text` null the value is checked the same way but not stored,
  /// unless it is quoted and `quoted` is given: then it goes to `*quoted`
  /// (value_quoted() tells), so that a caller that passes over values can
  /// still look at the rare quoted one.
  /// Returns `ok` with the value in `*text`; `ok` with `*empty` true and `text`
  /// unchanged when the line starts with a comma or slash (or is a bare
  /// repeat count); `end` when the file ends before a value starts; `error`
  /// for a value longer than kMaxTextValue, a quoted value still open at the
  /// end of the file, or a device failure (see failure()).
  ReadResult read_text_value(LineText* text, bool* empty, LineText* quoted = nullptr);

  /// Passes over values as read_text_value(nullptr, empty, &quoted) would,
  /// one after the other, up to the first that starts with a quotation mark
  /// or an apostrophe, and takes that one into `quoted`. Returns what that
  /// last call would: `ok` with the quoted value, `end` when the file ends
  /// before one, `error` when a value fails on the way (value_line() says
  /// where). Lines whose value is plain and ends on the line are passed over
  /// a window at a time, without a call each: the header pass's way over
  /// the body of an LCD file.
  ReadResult next_quoted_value(LineText& quoted, bool* empty);

  /// After a read has met the end of the file: only clears the end-of-file
  /// flag. Otherwise moves back to the start of the previous line; at the
  /// first line it does nothing. Returns `error` on a device failure.
  ReadResult step_back_line();

  bool at_end_of_file() const { return eof_; }
  /// What failed, after a read or step returned `error`.
  const Status& failure() const { return failure_; }
  /// Which kind of failure that was.
  Failure failure_kind() const { return failure_kind_; }

  /// The number (from 1) of the line the next read starts on: one more than
  /// the line feeds before the read position. After the last line of a file
  /// that ends in a line end, one more than the number of its lines.
  std::int64_t line_number() const { return line_; }
  /// The line on which the value of the last read_text_value call began
  /// (also for a value that failed); 0 before the first value.
  std::int64_t value_line() const { return value_line_; }
  /// Whether the value of the last read_text_value call that returned `ok`
  /// starts with a quotation mark or an apostrophe.
  bool value_quoted() const { return value_quoted_; }

 private:
  // The steps of the value grammar lie in input_file.cc, as functions that
  // move a position through the window; read_text_value turns how they
  // ended into a ReadResult.

  // `end` (the end-of-file flag set) where the window found the end of the
  // file, `error` where a read failed.
  ReadResult end_or_failure();
  // `error`, with the window's failure.
  ReadResult device_failure();
  // `error`, with a failure of the text that the file holds.
  ReadResult fail(Failure kind, std::string_view what);

  FileWindow window_;
  std::int64_t pos_ = 0;
  std::int64_t line_ = 1;
  std::int64_t value_line_ = 0;
  bool value_quoted_ = false;
  bool eof_ = false;
  Status failure_;
  Failure failure_kind_ = Failure::kDevice;
};

}  // namespace kestrin
