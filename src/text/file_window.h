// A file opened for reading and seen through one fixed window of its bytes:
// the one way the converter opens and reads a file (the LCD ASCII files
// through InputFile, the LCD CSV files through CsvStream).
//
// The window holds kSize bytes of the file at some offset; asking for a byte
// outside it loads the window that starts (or, stepping back, ends) there.
// Memory does not depend on the size of the file. Offsets are 64-bit on
// every system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/status.h"

namespace kestrin {

class FileWindow {
 public:
  static constexpr std::size_t kSize = 64 * 1024;

  /// Reads through `fs`, which must outlive this object.
  explicit FileWindow(FileSystem& fs) : fs_(fs) {}
  ~FileWindow() { close(); }
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  /// Opens an existing file for reading. `display_name` is the name that
  /// failures report. Fails (IoError "cannot open for reading: ...") when
  /// the file does not exist, cannot be opened, or is a directory.
  /// A UTF-8 byte-order mark (EF BB BF) at the start is no part of the text:
  /// start() is then 3. A file whose start cannot be read here fails at its
  /// first read instead.
  Status open(std::string_view path, std::string_view display_name);
  /// Closes the file if one is open. Never fails.
  void close();
  bool is_open() const { return file_.open(); }
  /// The display name given to open.
  const std::string& name() const { return name_; }
  /// The offset of the first byte of the text: after a byte-order mark.
  std::int64_t start() const { return start_; }

  /// The byte at `offset`; nothing at or past the end of the file, and
  /// after a failed read (failure() then says what failed).
  std::optional<char> byte_at(std::int64_t offset) {
    if (covers(offset)) return buffer_[static_cast<std::size_t>(offset - window_start_)];
    const std::string_view loaded = from(offset);
    if (loaded.empty()) return std::nullopt;
    return loaded.front();
  }
  /// The bytes from `offset` to the end of the window, loading the window
  /// that starts at `offset` when the loaded one does not hold it. Empty at
  /// or past the end of the file, and after a failed read.
  std::string_view from(std::int64_t offset);
  /// The bytes of the window loaded to start at `offset`, even when the
  /// loaded window holds `offset` already: a run of bytes that crosses the
  /// end of the window can then be seen whole. Empty at or past the end of
  /// the file, and after a failed read.
  std::string_view reload_from(std::int64_t offset);
  /// The bytes loaded from `offset` on, without loading anything: empty
  /// when the window does not hold `offset`.
  std::string_view loaded_from(std::int64_t offset) const {
    if (!covers(offset)) return {};
    return {buffer_.data() + (offset - window_start_),
            static_cast<std::size_t>(window_start_ + window_len_ - offset)};
  }
  /// The bytes before `end`, up to kSize of them, that end at `end`: the
  /// loaded window's, or those of a window loaded to end there. Empty after
  /// a failed read, and when the file no longer holds them all (it became
  /// shorter while it was read).
  /// REQUIRES: 0 < end; the bytes before `end` were read before.
  std::string_view before(std::int64_t end);

  /// Ok, or what the last failed read or open failed with.
  const Status& failure() const { return failure_; }

 private:
  bool covers(std::int64_t offset) const {
    return offset >= window_start_ && offset - window_start_ < window_len_;
  }
  // Loads `size` bytes at `offset` into the buffer; the number read, or -1
  // after a failure (failure_ set, the window empty).
  std::int64_t load(std::int64_t offset, std::size_t size);

  FileSystem& fs_;
  FileHandle file_;
  std::string name_;
  Status failure_;
  std::int64_t start_ = 0;
  std::int64_t window_start_ = 0;
  std::int64_t window_len_ = 0;
  std::array<char, kSize> buffer_;
};

}  // namespace kestrin
