#include "text/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrin {

namespace {

std::string ErrnoText(std::string_view action, int err) {
  std::string text(action);
  text += ": ";
  text += std::strerror(err);
  return text;
}

// Opens or creates `path` for writing without emptying it; -1 with errno
// set on failure. A pipe without a reader fails at once instead of waiting
// for one.
int OpenForWriting(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

OutputFile::~OutputFile() { (void)close_file(); }

Status OutputFile::open_for_writing(std::string_view path, std::string_view display_name,
                                    Flush flush) {
  (void)close_file();
  name_.assign(display_name);
  const std::string path_text(path);
  int fd = OpenForWriting(path_text);
  if (fd < 0) return Status::IoError(name_, ErrnoText("cannot open for writing", errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return Status::IoError(name_, ErrnoText("cannot open for writing", err));
  }
  fd_ = fd;
  owned_ = true;
  regular_ = S_ISREG(info.st_mode);
  written_ = false;
  flush_ = flush;
  line_end_ = "\r\n";
  used_ = 0;
  return Status::Ok();
}

void OutputFile::attach(int fd, std::string_view display_name, std::string_view line_end) {
  (void)close_file();
  fd_ = fd;
  owned_ = false;
  regular_ = false;
  written_ = true;
  flush_ = Flush::kEachLine;
  name_.assign(display_name);
  line_end_.assign(line_end);
  used_ = 0;
}

Status OutputFile::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(name_, ErrnoText("write failed", errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

Status OutputFile::flush() {
  if (fd_ < 0 || used_ == 0) return Status::Ok();
  const std::size_t n = used_;
  used_ = 0;
  return write_all(buffer_.data(), n);
}

Status OutputFile::put(std::string_view bytes) {
  if (used_ + bytes.size() > buffer_.size()) {
    Status s = flush();
    if (!s.ok()) return s;
    if (bytes.size() > buffer_.size()) return write_all(bytes.data(), bytes.size());
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return Status::Ok();
}

Status OutputFile::write_line(std::string_view line) {
  if (fd_ < 0) return Status::IoError(name_, "write failed: the file is not open");
  if (!written_) {
    written_ = true;
    if (regular_ && ::ftruncate(fd_, 0) != 0) {
      return Status::IoError(name_, ErrnoText("cannot empty the file", errno));
    }
  }
  Status s = put(line);
  if (s.ok()) s = put(line_end_);
  if (s.ok() && flush_ == Flush::kEachLine) s = flush();
  return s;
}

Status OutputFile::write_free_text(std::string_view text) {
  constexpr std::size_t kTake = kFreeFormLineWidth - 1;
  char line[kFreeFormLineWidth];
  line[0] = ' ';
  do {
    const std::size_t n = text.size() < kTake ? text.size() : kTake;
    // An empty view may carry no buffer at all: copy nothing then.
    if (n > 0) std::memcpy(line + 1, text.data(), n);
    Status s = write_line(std::string_view(line, n + 1));
    if (!s.ok()) return s;
    text.remove_prefix(n);
  } while (!text.empty());
  return Status::Ok();
}

Status OutputFile::close_file() {
  if (fd_ < 0) return Status::Ok();
  Status s = flush();
  if (owned_ && ::close(fd_) != 0 && s.ok()) {
    s = Status::IoError(name_, ErrnoText("close failed", errno));
  }
  fd_ = -1;
  return s;
}

}  // namespace kestrin
