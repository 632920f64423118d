/*
 * Keeps one buffer of file bytes and moves it to whatever offset a caller asks for. The reading
 * methods serve what the window covers and otherwise go through load, the one place that fills the
 * buffer. Each load overwrites it, so a view returned earlier must not be used after a later call
 * that may load.
 */
#include "text/file_window.h"

#include <utility>

namespace kestrin {

Status FileWindow::open(std::string_view path, std::string_view display_name) {
  close();
  name_.assign(display_name);
  failure_ = Status::Ok();
  start_ = 0;
  window_start_ = 0;
  window_len_ = 0;
  FileHandle opened;
  const SystemError e = fs_.OpenForReading(path, &opened);
  if (e.kind == SystemError::Kind::kIsDirectory) {
    return Status::IoError(name_, "cannot open for reading: is a directory");
  }
  if (!e.ok()) return Status::IoError(name_, "cannot open for reading", fs_.ErrorText(e));
  file_ = std::move(opened);
  // Editors on Windows start UTF-8 files with a byte-order mark. A file
  // whose start cannot be read here fails at its first read instead.
  char head[3] = {};
  // These bytes go to a separate array, so the window stays empty. A file shorter than three bytes
  // keeps start 0.
  std::size_t got = 0;
  if (fs_.ReadAt(file_, 0, head, sizeof head, &got).ok() && got == sizeof head &&
      std::string_view(head, got) == "\xEF\xBB\xBF") {
    start_ = 3;
  }
  return Status::Ok();
}

void FileWindow::close() {
  (void)fs_.Close(&file_);
  // Without this, bytes of the closed file would still count as covered.
  window_start_ = 0;
  window_len_ = 0;
}

std::int64_t FileWindow::load(std::int64_t offset, std::size_t size) {
  // Emptied first, so that a failed read leaves no bytes to serve.
  window_len_ = 0;
  if (!file_.open()) {
    failure_ = Status::IoError(name_, "read failed: file not open");
    return -1;
  }
  std::size_t got = 0;
  const SystemError e = fs_.ReadAt(file_, offset, buffer_.data(), size, &got);
  if (!e.ok()) {
    failure_ = Status::IoError(name_, "read failed", fs_.ErrorText(e));
    return -1;
  }
  failure_ = Status::Ok();
  window_start_ = offset;
  window_len_ = static_cast<std::int64_t>(got);
  return window_len_;
}

std::string_view FileWindow::from(std::int64_t offset) {
  // Zero means the end of the file and -1 a failure; both give an empty view, and failure() tells
  // them apart.
  if (!covers(offset) && load(offset, buffer_.size()) <= 0) return {};
  return loaded_from(offset);
}

std::string_view FileWindow::reload_from(std::int64_t offset) {
  if (load(offset, buffer_.size()) <= 0) return {};
  return loaded_from(offset);
}

std::string_view FileWindow::before(std::int64_t end) {
  if (!covers(end - 1)) {
    const auto size = static_cast<std::int64_t>(buffer_.size());
    // With a window of 65536 bytes, end = 70000 loads from 4464, while end = 100 loads the 100
    // bytes from 0.
    const std::int64_t first = end > size ? end - size : 0;
    const std::int64_t got = load(first, static_cast<std::size_t>(end - first));
    if (got < 0) return {};
    if (got < end - first) {
      // Stepping back only ever covers bytes that were read before.
      failure_ = Status::IoError(name_, "read failed: the file became shorter while it was read");
      window_len_ = 0;
      return {};
    }
  }
  return {buffer_.data(), static_cast<std::size_t>(end - window_start_)};
}

}  // namespace kestrin
