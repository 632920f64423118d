#include "lcd/csv_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kestrin {

CsvStream::~CsvStream() { close_file(); }

Status CsvStream::open_existing(std::string_view path, std::string_view display_name) {
  close_file();
  name_.assign(display_name);
  failure_ = Status::Ok();
  unclosed_quote_ = false;
  at_start_ = true;
  in_record_ = false;
  line_ = 1;
  record_line_ = 0;
  pos_ = 0;
  len_ = 0;
  if (path.find('\0') != std::string_view::npos) {
    return Status::IoError(name_, "cannot open for reading: invalid name");
  }
  const std::string path_text(path);
  int fd;
  do {
    fd = ::open(path_text.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::IoError(name_, ErrnoText("cannot open for reading", errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return Status::IoError(name_, ErrnoText("cannot open for reading", err));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::IoError(name_, "cannot open for reading: is a directory");
  }
  fd_ = fd;
  return Status::Ok();
}

void CsvStream::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CsvStream::refill() {
  if (fd_ < 0) {
    failure_ = Status::IoError(name_, "read failed: file not open");
    return false;
  }
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failure_ = Status::IoError(name_, ErrnoText("read failed", errno));
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return got > 0;
}

Result CsvStream::device_error() { return Result::error; }

Result CsvStream::end_of_line_after_cr() {
  const int c = peek();
  if (c == -2) return device_error();
  if (c == '\n') ++pos_;
  ++line_;
  return Result::ok;
}

Result CsvStream::read_field(CsvField* field) {
  field_len_ = 0;
  truncated_ = false;
  if (!failure_.ok() || unclosed_quote_) return Result::error;
  if (at_start_) {
    at_start_ = false;
    if (peek() == 0xEF && len_ - pos_ >= 3 && buffer_[pos_ + 1] == '\xBB' &&
        buffer_[pos_ + 2] == '\xBF') {
      pos_ += 3;
    }
  }
  int c = next();
  if (c == -2) return device_error();
  if (!in_record_) {
    if (c == -1) return Result::end;
    record_line_ = line_;
  }
  in_record_ = false;
  bool ends_record = false;

  if (c == '"') {
    for (;;) {
      c = next();
      if (c == -2) return device_error();
      if (c == -1) {
        unclosed_quote_ = true;
        return Result::error;
      }
      if (c == '"') {
        const int after = peek();
        if (after == -2) return device_error();
        if (after != '"') break;
        ++pos_;
      } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
        ++line_;
      }
      keep(static_cast<char>(c));
    }
    c = next();
  }
  // Unquoted characters, and whatever follows a closing quotation mark.
  for (;; c = next()) {
    if (c == -2) return device_error();
    if (c == -1) {
      ends_record = true;
      break;
    }
    if (c == '\n') {
      ++line_;
      ends_record = true;
      break;
    }
    if (c == '\r') {
      if (end_of_line_after_cr() == Result::error) return Result::error;
      ends_record = true;
      break;
    }
    if (c == ',') {
      in_record_ = true;
      break;
    }
    keep(static_cast<char>(c));
  }
  field->text = std::string_view(field_.data(), field_len_);
  field->truncated = truncated_;
  field->ends_record = ends_record;
  return Result::ok;
}

}  // namespace kestrin
