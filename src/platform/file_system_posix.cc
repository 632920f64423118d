// The file system on POSIX: descriptors, pread, mkostemp, rename, flock.
// getcwd appears here only: FullPath is the one service that reads the
// process's current directory, and nothing in the program changes it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestrin {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (open()) ::close(static_cast<int>(value_));
    value_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (open()) ::close(static_cast<int>(value_));
}

namespace {

// Offsets past 2 GiB need a 64-bit off_t (_FILE_OFFSET_BITS=64 where it is
// not the default).
static_assert(sizeof(off_t) >= sizeof(std::int64_t), "off_t must hold 64-bit offsets");

// One read or write moves at most this many bytes.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

SystemError FromErrno(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return SystemError{SystemError::Kind::kNotFound, code};
    case EISDIR:
      return SystemError{SystemError::Kind::kIsDirectory, code};
    default:
      return SystemError{SystemError::Kind::kOther, code};
  }
}

SystemError LastError() { return FromErrno(errno); }

int Descriptor(const FileHandle& file) { return static_cast<int>(file.value()); }

// `path` as a C string; false for a path holding a NUL.
bool CPath(std::string_view path, std::string* c_path) {
  if (path.find('\0') != std::string_view::npos) return false;
  c_path->assign(path);
  return true;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class PosixFileSystem final : public FileSystem {
 public:
  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    std::string c_path;
    if (!CPath(path, &c_path)) return FromErrno(EINVAL);
    const int fd = OpenRetrying(c_path.c_str(), O_RDONLY);
    if (fd < 0) return LastError();
    FileHandle opened(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return LastError();
    if (S_ISDIR(info.st_mode)) return FromErrno(EISDIR);
    *file = std::move(opened);
    return SystemError{};
  }

  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    *got = 0;
    if (offset < 0) return FromErrno(EINVAL);
    const std::size_t wanted = size < kMaxTransfer ? size : kMaxTransfer;
    ssize_t n;
    do {
      n = ::pread(Descriptor(file), buffer, wanted, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    *got = static_cast<std::size_t>(n);
    return SystemError{};
  }

  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    *regular = false;
    std::string c_path;
    if (!CPath(path, &c_path)) return FromErrno(EINVAL);
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting for one. Writes then block as usual.
    const int fd = OpenRetrying(c_path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
    if (fd < 0 && errno == ENXIO) return SystemError{SystemError::Kind::kNotRegularFile, ENXIO};
    if (fd < 0) return LastError();
    FileHandle opened(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return LastError();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return LastError();
    *regular = S_ISREG(info.st_mode);
    *file = std::move(opened);
    return SystemError{};
  }

  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(Descriptor(file), data, size < kMaxTransfer ? size : kMaxTransfer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return SystemError{};
  }

  SystemError Truncate(const FileHandle& file) override {
    if (::ftruncate(Descriptor(file), 0) != 0) return LastError();
    if (::lseek(Descriptor(file), 0, SEEK_SET) < 0) return LastError();
    return SystemError{};
  }

  SystemError Flush(const FileHandle& file) override {
    // A terminal or a pipe has nothing to make durable.
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0) return LastError();
    if (!S_ISREG(info.st_mode)) return SystemError{};
    if (::fsync(Descriptor(file)) != 0) return LastError();
    return SystemError{};
  }

  SystemError Close(FileHandle* file) override {
    if (!file->open()) return SystemError{};
    // On Linux the descriptor is gone even when close reports EINTR: never
    // close it twice.
    if (::close(static_cast<int>(file->release())) != 0 && errno != EINTR) return LastError();
    return SystemError{};
  }

  SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                    FileHandle* file) override {
    std::string c_path;
    if (!CPath(target, &c_path)) return FromErrno(EINVAL);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(c_path.c_str(), nullptr),
                                                           &std::free);
    if (real == nullptr) return LastError();
    std::string name = std::string(real.get()) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return LastError();
    *file = FileHandle(fd);
    *temp_path = std::move(name);
    return SystemError{};
  }

  SystemError Replace(std::string_view from, std::string_view to) override {
    // rename replaces an existing target in one step, and no other
    // program's open descriptors stand in its way.
    std::string c_from;
    std::string c_to;
    if (!CPath(from, &c_from) || !CPath(to, &c_to)) return FromErrno(EINVAL);
    // The new file gets the permissions (and, where allowed, the owner) of
    // the one it replaces; mkostemp made it private to us.
    struct stat info {};
    if (::stat(c_to.c_str(), &info) == 0) {
      (void)::chmod(c_from.c_str(), info.st_mode & 07777);
      if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        (void)::chown(c_from.c_str(), info.st_uid, info.st_gid);
      }
    }
    if (::rename(c_from.c_str(), c_to.c_str()) != 0) return LastError();
    return SystemError{};
  }

  SystemError Remove(std::string_view path) override {
    std::string c_path;
    if (!CPath(path, &c_path)) return FromErrno(EINVAL);
    if (::unlink(c_path.c_str()) != 0) return LastError();
    return SystemError{};
  }

  bool IsDirectory(std::string_view path) override {
    // Entering a directory takes search permission.
    struct stat info {};
    std::string c_path;
    return Stat(path, &info, &c_path) && S_ISDIR(info.st_mode) &&
           ::faccessat(AT_FDCWD, c_path.c_str(), X_OK, AT_EACCESS) == 0;
  }

  bool IsRegularFile(std::string_view path) override {
    struct stat info {};
    std::string c_path;
    return Stat(path, &info, &c_path) && S_ISREG(info.st_mode);
  }

  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    std::string c_path;
    if (directory.empty() || !CPath(directory, &c_path)) return FromErrno(EINVAL);
    DIR* dir = ::opendir(c_path.c_str());
    if (dir == nullptr) return LastError();
    struct CloseDir {
      void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, CloseDir> closer(dir);
    for (;;) {
      errno = 0;
      const dirent* item = ::readdir(dir);
      if (item == nullptr) {
        if (errno != 0) return LastError();
        return SystemError{};
      }
      const std::string_view name(item->d_name);
      if (name == "." || name == "..") continue;
      // A link is told by itself, a regular file by what the name leads to.
      struct stat info {};
      bool link = false;
      bool regular = false;
      if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        link = S_ISLNK(info.st_mode);
        regular =
            link ? ::fstatat(::dirfd(dir), item->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)
                 : S_ISREG(info.st_mode);
      }
      visit(ListedName{name, regular, link});
    }
  }

  SystemError FullPath(std::string_view name, std::string* full) override {
    if (name.empty() || name.find('\0') != std::string_view::npos) return FromErrno(EINVAL);
    std::string path;
    if (name.front() != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd) == nullptr) return LastError();
      path = cwd;
      path += '/';
    }
    path += name;
    // "." and ".." and repeated separators are collapsed by the text alone,
    // as a full-path request on Windows does: nothing needs to exist.
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
      while (i < path.size() && path[i] == '/') ++i;
      std::size_t j = i;
      while (j < path.size() && path[j] != '/') ++j;
      const std::string_view part(path.data() + i, j - i);
      if (part == "..") {
        out.erase(out.empty() ? 0 : out.rfind('/'));
      } else if (!part.empty() && part != ".") {
        out += '/';
        out += part;
      }
      i = j;
    }
    if (out.empty() || name.back() == '/') out += '/';
    *full = std::move(out);
    return SystemError{};
  }

  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    // flock on a descriptor of the directory itself: no file is added, and
    // the lock ends with the descriptor, also when the process dies. A lock
    // of flock belongs to the open file description, so each call opens the
    // directory anew: two holders in one process exclude each other as two
    // processes do. O_CLOEXEC keeps the descriptor, and with it the lock,
    // out of programs this process starts. On a network file system the
    // lock is kept by the computer that takes it.
    std::string c_path;
    if (directory.empty() || !CPath(directory, &c_path)) return FromErrno(EINVAL);
    const int fd = OpenRetrying(c_path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return LastError();
    FileHandle held(fd);
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const SystemError::Kind kind =
          errno == EWOULDBLOCK ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock;
      return SystemError{kind, errno};
    }
    *lock = std::move(held);
    return SystemError{};
  }

  std::string ErrorText(const SystemError& error) override {
    if (error.kind == SystemError::Kind::kHeldByAnotherProgram) return std::string(kHeldText);
    if (error.kind == SystemError::Kind::kNotRegularFile) return std::string(kNotRegularText);
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in `buffer`.
    const char* text = ::strerror_r(error.code, buffer, sizeof buffer);
    return text != nullptr && *text != '\0' ? std::string(text)
                                            : "system error " + std::to_string(error.code);
  }

  std::intptr_t StandardOutput() override { return STDOUT_FILENO; }

 private:
  static bool Stat(std::string_view path, struct stat* info, std::string* c_path) {
    return !path.empty() && CPath(path, c_path) && ::stat(c_path->c_str(), info) == 0;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace kestrin
