#include "text/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrin {

InputFile::~InputFile() { close_file(); }

Status InputFile::open_existing(std::string_view path, std::string_view display_name) {
  close_file();
  // Fixed buffers only: opening a file allocates nothing.
  name_len_ = display_name.size() < kMaxName ? display_name.size() : kMaxName;
  std::memcpy(name_.data(), display_name.data(), name_len_);
  failure_ = Status::Ok();
  failure_kind_ = Failure::kDevice;
  start_ = 0;
  pos_ = 0;
  line_ = 1;
  value_line_ = 0;
  eof_ = false;
  window_start_ = 0;
  window_len_ = 0;
  std::array<char, kMaxName + 1> path_text;
  if (path.size() > kMaxName || path.find('\0') != std::string_view::npos) {
    return Status::IoError(name(), "cannot open for reading: invalid or too long name");
  }
  std::memcpy(path_text.data(), path.data(), path.size());
  // path_text holds kMaxName + 1 characters; cppcheck takes it for kMaxName.
  // cppcheck-suppress containerOutOfBounds
  path_text[path.size()] = '\0';
  int fd;
  do {
    fd = ::open(path_text.data(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::IoError(name(), ErrnoText("cannot open for reading", errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return Status::IoError(name(), ErrnoText("cannot open for reading", err));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::IoError(name(), "cannot open for reading: is a directory");
  }
  fd_ = fd;
  // Editors on Windows start UTF-8 files with a byte-order mark. A file whose
  // start cannot be read here fails at its first read instead.
  std::array<char, 3> head{};
  ssize_t got;
  do {
    got = ::pread(fd_, head.data(), head.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got == 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF') start_ = pos_ = 3;
  return Status::Ok();
}

void InputFile::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result InputFile::fail(Failure kind, std::string_view what) {
  failure_ = Status::IoError(name(), what);
  failure_kind_ = kind;
  return Result::error;
}

bool InputFile::load_forward(off_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd_, buffer_.data(), buffer_.size(), offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failure_ = Status::IoError(name(), ErrnoText("read failed", errno));
    failure_kind_ = Failure::kDevice;
    window_len_ = 0;
    return false;
  }
  window_start_ = offset;
  window_len_ = got;
  return got > 0;
}

bool InputFile::load_backward(off_t end_offset) {
  const off_t size = static_cast<off_t>(buffer_.size());
  const off_t start = end_offset > size ? end_offset - size : 0;
  const std::size_t wanted = static_cast<std::size_t>(end_offset - start);
  ssize_t got;
  do {
    got = ::pread(fd_, buffer_.data(), wanted, start);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failure_ = Status::IoError(name(), ErrnoText("read failed", errno));
    failure_kind_ = Failure::kDevice;
    window_len_ = 0;
    return false;
  }
  if (static_cast<std::size_t>(got) < wanted) {
    // Stepping back only ever covers bytes that were read before.
    failure_ = Status::IoError(name(), "read failed: the file became shorter while it was read");
    failure_kind_ = Failure::kDevice;
    window_len_ = 0;
    return false;
  }
  window_start_ = start;
  window_len_ = got;
  return true;
}

bool InputFile::skip_rest_of_line() {
  for (;;) {
    if (pos_ < window_start_ || pos_ >= window_start_ + window_len_) {
      if (!load_forward(pos_)) return failure_.ok();
    }
    const char* from = buffer_.data() + (pos_ - window_start_);
    const std::size_t avail = static_cast<std::size_t>(window_start_ + window_len_ - pos_);
    const void* hit = std::memchr(from, '\n', avail);
    if (hit != nullptr) {
      pos_ += static_cast<const char*>(hit) - from + 1;
      ++line_;
      return true;
    }
    pos_ += static_cast<off_t>(avail);
  }
}

Result InputFile::read_whole_line(LineText& text) {
  const int first = byte_at(pos_);
  if (first == -2) return Result::error;
  if (first == -1) {
    eof_ = true;
    return Result::end;
  }
  constexpr std::size_t kCap = LineText::kCapacity;
  std::size_t total = 0;
  std::size_t copied = 0;
  bool line_feed = false;
  for (;;) {
    if (pos_ < window_start_ || pos_ >= window_start_ + window_len_) {
      if (!load_forward(pos_)) {
        if (!failure_.ok()) return Result::error;
        break;  // last line without a line end
      }
    }
    const char* from = buffer_.data() + (pos_ - window_start_);
    const std::size_t avail = static_cast<std::size_t>(window_start_ + window_len_ - pos_);
    const void* hit = std::memchr(from, '\n', avail);
    const std::size_t segment =
        hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - from) : avail;
    const std::size_t room = kCap - copied;
    const std::size_t take = segment < room ? segment : room;
    std::memcpy(text.chars.data() + copied, from, take);
    copied += take;
    total += segment;
    pos_ += static_cast<off_t>(segment);
    if (hit != nullptr) {
      ++pos_;
      ++line_;
      line_feed = true;
      break;
    }
  }
  if (line_feed && total > 0 && total <= kCap && text.chars[total - 1] == '\r') --copied;
  for (std::size_t i = copied; i < kCap; ++i) text.chars[i] = ' ';
  return Result::ok;
}

Result InputFile::read_text_value(LineText* text, bool* empty) {
  *empty = false;
  // The bytes from `at` to the end of the loaded window (none when the
  // window does not hold `at`). The scans below run over them without a
  // call per byte and leave the byte where they stop, the window's end and
  // the carriage return to the general steps.
  auto in_window = [this](off_t at) -> std::string_view {
    if (at < window_start_ || at >= window_start_ + window_len_) return {};
    return {buffer_.data() + (at - window_start_),
            static_cast<std::size_t>(window_start_ + window_len_ - at)};
  };

  // Pass over blanks, tabs and line ends.
  int c;
  for (;;) {
    const std::string_view ahead = in_window(pos_);
    std::size_t gap = 0;
    while (gap < ahead.size() && (ahead[gap] == ' ' || ahead[gap] == '\t' || ahead[gap] == '\n')) {
      if (ahead[gap] == '\n') ++line_;
      ++gap;
    }
    pos_ += static_cast<off_t>(gap);
    c = byte_at(pos_);
    if (c == -2) return Result::error;
    if (c == -1) {
      eof_ = true;
      return Result::end;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      if (c == '\n') ++line_;
      ++pos_;
      continue;
    }
    if (c == '\r') {
      const int next = byte_at(pos_ + 1);
      if (next == -2) return Result::error;
      if (next == '\n') {
        pos_ += 2;
        ++line_;
        continue;
      }
    }
    break;
  }
  value_line_ = line_;

  auto ends_value = [this](off_t at, int ch, bool* failed) {
    if (ch == -1 || ch == ' ' || ch == '\t' || ch == ',' || ch == '/' || ch == '\n') return true;
    if (ch == -2) {
      *failed = true;
      return true;
    }
    if (ch == '\r') {
      const int next = byte_at(at + 1);
      if (next == -2) *failed = true;
      return next == '\n' || next == -2;
    }
    return false;
  };
  auto finish_empty = [&]() {
    *empty = true;
    return skip_rest_of_line() ? Result::ok : Result::error;
  };

  if (c == ',' || c == '/') return finish_empty();

  // A repeat count ("3*") before the value is dropped.
  if (c >= '0' && c <= '9') {
    off_t q = pos_;
    int d = c;
    while (d >= '0' && d <= '9') {
      const std::string_view ahead = in_window(q + 1);
      std::size_t digits = 0;
      while (digits < ahead.size() && ahead[digits] >= '0' && ahead[digits] <= '9') ++digits;
      q += static_cast<off_t>(digits);
      d = byte_at(++q);
    }
    if (d == -2) return Result::error;
    if (d == '*') {
      pos_ = q + 1;
      c = byte_at(pos_);
      bool failed = false;
      if (ends_value(pos_, c, &failed)) {
        if (failed) return Result::error;
        return finish_empty();
      }
    }
  }

  constexpr std::size_t kCap = LineText::kCapacity;
  std::size_t len = 0;
  auto append = [&](int ch) {
    if (text != nullptr && len < kCap) text->chars[len] = static_cast<char>(ch);
    ++len;
    return len <= kMaxTextValue;
  };
  const char* too_long = "text value longer than 2049 characters";

  if (c == '"' || c == '\'') {
    const int mark = c;
    ++pos_;
    for (;;) {
      c = byte_at(pos_);
      if (c == -2) return Result::error;
      if (c == -1) {
        return fail(Failure::kQuoteNotClosed, "quoted text not closed before the end of the file");
      }
      if (c == mark) {
        const int next = byte_at(pos_ + 1);
        if (next == -2) return Result::error;
        if (next == mark) {
          if (!append(mark)) return fail(Failure::kValueTooLong, too_long);
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      if (c == '\n') {
        ++pos_;
        ++line_;
        continue;
      }
      if (c == '\r') {
        const int next = byte_at(pos_ + 1);
        if (next == -2) return Result::error;
        if (next == '\n') {
          pos_ += 2;
          ++line_;
          continue;
        }
      }
      if (!append(c)) return fail(Failure::kValueTooLong, too_long);
      ++pos_;
    }
  } else {
    for (;;) {
      const std::string_view ahead = in_window(pos_);
      std::size_t run = 0;
      while (run < ahead.size()) {
        const char ch = ahead[run];
        if (ch == ' ' || ch == '\t' || ch == ',' || ch == '/' || ch == '\n' || ch == '\r') break;
        ++run;
      }
      if (run > 0) {
        if (text != nullptr && len < kCap) {
          std::memcpy(text->chars.data() + len, ahead.data(), run < kCap - len ? run : kCap - len);
        }
        len += run;
        if (len > kMaxTextValue) return fail(Failure::kValueTooLong, too_long);
        pos_ += static_cast<off_t>(run);
      }
      c = byte_at(pos_);
      bool failed = false;
      if (ends_value(pos_, c, &failed)) {
        if (failed) return Result::error;
        break;
      }
      if (!append(c)) return fail(Failure::kValueTooLong, too_long);
      ++pos_;
    }
  }
  if (text != nullptr) {
    for (std::size_t i = len < kCap ? len : kCap; i < kCap; ++i) text->chars[i] = ' ';
  }
  return skip_rest_of_line() ? Result::ok : Result::error;
}

Result InputFile::step_back_line() {
  if (eof_) {
    eof_ = false;
    return Result::ok;
  }
  // The byte-order mark is not part of the first line.
  if (pos_ <= start_) return Result::ok;
  auto covers = [this](off_t offset) {
    return offset >= window_start_ && offset < window_start_ + window_len_;
  };
  off_t end = pos_;
  if (!covers(end - 1) && !load_backward(end)) return Result::error;
  if (buffer_[static_cast<std::size_t>(end - 1 - window_start_)] == '\n') {
    --end;
    --line_;
  }
  while (end > start_) {
    if (!covers(end - 1) && !load_backward(end)) return Result::error;
    const char* base = buffer_.data();
    const std::size_t n = static_cast<std::size_t>(end - window_start_);
    const void* hit = ::memrchr(base, '\n', n);
    if (hit != nullptr) {
      pos_ = window_start_ + (static_cast<const char*>(hit) - base) + 1;
      return Result::ok;
    }
    end = window_start_;
  }
  pos_ = start_;
  return Result::ok;
}

}  // namespace kestrin
