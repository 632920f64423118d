#include "text/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kestrin {

namespace {

// mkostemp replaces these six letters with six letters or digits.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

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

OutputFile::~OutputFile() { discard(); }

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
  failed_ = false;
  replacing_ = false;
  flush_ = flush;
  line_end_ = "\r\n";
  used_ = 0;
  return Status::Ok();
}

Status OutputFile::open_for_replacing(std::string_view path, std::string_view display_name) {
  Status s = open_for_writing(path, display_name, Flush::kWhenFull);
  if (!s.ok() || !regular_) return s;
  // The file exists now; what is replaced is the file itself, also when
  // `path` is a link to it, and the temporary file must be on its file
  // system for the move to be one step.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(std::string(path).c_str(), nullptr),
                                                   &std::free);
  if (real == nullptr) {
    const int err = errno;
    (void)close_file();
    return Status::IoError(name_, ErrnoText("cannot open for writing", err));
  }
  target_path_ = real.get();
  temp_path_ = target_path_ + std::string(kTemporarySuffix);
  const int temp = ::mkostemp(temp_path_.data(), O_CLOEXEC);
  if (temp < 0) {
    const int err = errno;
    (void)close_file();
    return Status::IoError(name_, ErrnoText("cannot create a temporary file beside it", err));
  }
  ::close(fd_);
  fd_ = temp;
  replacing_ = true;
  regular_ = false;  // the temporary file starts empty: nothing to drop
  return Status::Ok();
}

void OutputFile::attach(int fd, std::string_view display_name, std::string_view line_end) {
  (void)close_file();
  fd_ = fd;
  owned_ = false;
  regular_ = false;
  written_ = true;
  failed_ = false;
  replacing_ = false;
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
      failed_ = true;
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
  if (replacing_) return commit();
  Status s = flush();
  if (owned_ && ::close(fd_) != 0 && s.ok()) {
    s = Status::IoError(name_, ErrnoText("close failed", errno));
  }
  fd_ = -1;
  return s;
}

Status OutputFile::commit() {
  Status s = flush();
  if (s.ok() && failed_) s = Status::IoError(name_, "not replaced: an earlier write failed");
  if (!s.ok() || !written_) {
    discard();
    return s;
  }
  // The new file gets the permissions (and, where allowed, the owner) of
  // the one it replaces; mkostemp made it private to us.
  struct stat info {};
  if (::stat(target_path_.c_str(), &info) == 0) {
    (void)::fchmod(fd_, info.st_mode & 07777);
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      (void)::fchown(fd_, info.st_uid, info.st_gid);
    }
  }
  if (::fsync(fd_) != 0) {
    s = Status::IoError(name_, ErrnoText("write failed", errno));
  } else if (::close(fd_) != 0) {
    s = Status::IoError(name_, ErrnoText("close failed", errno));
    fd_ = -1;
  } else {
    fd_ = -1;
    if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
      s = Status::IoError(name_, ErrnoText("cannot replace the file", errno));
    }
  }
  if (!s.ok()) {
    discard();
    return s;
  }
  replacing_ = false;
  return s;
}

void OutputFile::discard() {
  if (fd_ >= 0 && !replacing_) {
    (void)close_file();
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (replacing_) (void)::unlink(temp_path_.c_str());
  replacing_ = false;
  used_ = 0;
}

bool IsReplacementTemporaryName(std::string_view name, std::string_view target_name) {
  if (name.size() != target_name.size() + kTemporarySuffix.size()) return false;
  if (!name.starts_with(target_name) || name[target_name.size()] != '.') return false;
  for (char c : name.substr(target_name.size() + 1)) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

int RemoveReplacementTemporaries(std::string_view directory, std::string_view target_name) {
  const std::string path(directory);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return 0;
  const int dir_fd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* item = ::readdir(dir)) {
    if (!IsReplacementTemporaryName(item->d_name, target_name)) continue;
    // Only what mkostemp made: a regular file, not a link that points at one.
    struct stat info {};
    if (::fstatat(dir_fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    if (::unlinkat(dir_fd, item->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace kestrin
