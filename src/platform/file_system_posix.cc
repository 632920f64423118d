// The file system on POSIX: descriptors, pread, mkostemps, rename, and the
// byte-range locks of open file descriptions (F_OFD_SETLK).
// getcwd appears here only: FullPath and CreateTemporaryBeside (which names
// its file by the target's full path) are the services that read the
// process's current directory, and nothing in the program changes it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Takes (F_WRLCK, F_RDLCK) the lock of kLockByteOffset on `fd` without
// waiting. The lock belongs to the open file description: another open of
// the same file, in this process or another, conflicts with it as a process
// would, and it ends when the last descriptor of it is closed. It conflicts
// with the classic fcntl locks too, which Wine and Samba take for the
// byte-range locks of Windows programs. 0, or -1 with errno.
int LockByte(int fd, short type) {
  struct flock byte {};
  byte.l_type = type;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockByteOffset);
  byte.l_len = 1;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLK, &byte);
  } while (r != 0 && errno == EINTR);
  return r;
}

// Whether a failed LockByte met another holder's lock.
bool HeldElsewhere(int code) { return code == EAGAIN || code == EACCES; }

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
    std::string name;
    if (!ResolvedFile(c_path, &name)) return LastError();
    name += std::string(kTemporaryMark) + std::string(kTemporaryRandomLength, 'X') +
            std::string(kTemporaryEnd);
    const int fd = ::mkostemps(name.data(), static_cast<int>(kTemporaryEnd.size()), O_CLOEXEC);
    if (fd < 0) return LastError();
    *file = FileHandle(fd);
    // Where the file system takes no lock, the file stays unlocked; then
    // RemoveUnlessHeld cannot take the lock either and never removes it.
    (void)LockByte(fd, F_WRLCK);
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

  SystemError RemoveUnlessHeld(std::string_view path) override {
    std::string c_path;
    if (!CPath(path, &c_path)) return FromErrno(EINVAL);
    // O_NONBLOCK: a FIFO of that name must not wait for a writer.
    const int fd = OpenRetrying(c_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return LastError();
    const FileHandle held(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return LastError();
    if (!S_ISREG(opened.st_mode)) return FromErrno(EINVAL);
    // A read lock is refused while the writer holds its write lock.
    if (LockByte(fd, F_RDLCK) != 0) {
      return SystemError{
          HeldElsewhere(errno) ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock,
          errno};
    }
    // The name must still lead to the file that was locked.
    struct stat named {};
    if (::lstat(c_path.c_str(), &named) != 0) return LastError();
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return FromErrno(ESTALE);
    if (::unlink(c_path.c_str()) != 0) return LastError();
    return SystemError{};
  }

  SystemError MakeDirectory(std::string_view path) override {
    std::string c_path;
    if (!CPath(path, &c_path)) return FromErrno(EINVAL);
    if (::mkdir(c_path.c_str(), 0777) != 0) {
      const SystemError e = LastError();
      if (errno == EEXIST && IsDirectory(path)) return SystemError{};
      return e;
    }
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
    return Stat(path, &info, &c_path) && S_ISREG(info.st_mode) && !ThroughDescriptors(c_path);
  }

  bool Exists(std::string_view path) override {
    struct stat info {};
    std::string c_path;
    return Stat(path, &info, &c_path);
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
        // A directory removed while it was read lists as empty: the
        // listing of a directory that is gone is no listing.
        struct stat self {};
        if (::fstat(::dirfd(dir), &self) != 0) return LastError();
        if (self.st_nlink == 0) return FromErrno(ENOENT);
        return SystemError{};
      }
      const std::string_view name(item->d_name);
      if (name == "." || name == "..") continue;
      // A link is told by itself, a regular file by what the name leads to.
      // Where the listing tells the type of a name that is no link, it is
      // taken as it is; a link is followed, and a name of unknown type asked
      // about.
      struct stat info {};
      bool link = false;
      bool regular = false;
      if (item->d_type != DT_UNKNOWN && item->d_type != DT_LNK) {
        regular = item->d_type == DT_REG;
      } else if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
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
    // The lock is a byte-range lock of the file KESTRIN.Lock in the
    // directory, the same as the Windows program takes, so that runs of both
    // systems on a shared directory exclude each other: Samba and the Linux
    // clients of CIFS and NFS pass these locks on to the server, and Wine
    // maps the Windows program's locks onto them. The file is left in place:
    // removing it would let a run that opened it a moment earlier lock a
    // file that is no longer the lock. Its name does not end in ".txt".
    std::string c_path;
    if (directory.empty() || !CPath(directory, &c_path)) return FromErrno(EINVAL);
    const int dir = OpenRetrying(c_path.c_str(), O_PATH | O_DIRECTORY);
    if (dir < 0) return LastError();
    const FileHandle dir_held(dir);
    const std::string name(kLockFileName);
    // Made readable and writable for all, so that every user who runs in
    // the directory can take the lock.
    int fd;
    do {
      fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    bool existed = false;
    if (fd >= 0) {
      (void)::fchmod(fd, 0666);
    } else if (errno == EEXIST) {
      existed = true;
      do {
        fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
    }
    // A lock file that is there but that this user may not write: the runs
    // that can write it lock its byte, which no lock of this user's (a read
    // lock of the byte, flock) would keep out. No run goes ahead then.
    if (fd < 0 && (errno == EACCES || errno == EPERM) && existed) {
      return SystemError{SystemError::Kind::kLockNotWritable, errno};
    }
    // No lock file, and none can be made: the directory does not let this
    // user make files (or the file system is read-only), so no run of
    // this user can write its own files there either.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) return LockDirectoryItself(c_path, lock);
    // A link of that name fails with ELOOP (O_NOFOLLOW), a directory with
    // EISDIR, a socket with ENXIO; a FIFO or a device opens. ESPIPE (what a
    // FIFO answers to a positioned write) stands for every file of that
    // name that is no regular file, so that ErrorText names it.
    if (fd < 0) return SystemError{SystemError::Kind::kCannotLock, errno == ENXIO ? ESPIPE : errno};
    FileHandle held(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return SystemError{SystemError::Kind::kCannotLock, errno};
    if (!S_ISREG(info.st_mode)) return SystemError{SystemError::Kind::kCannotLock, ESPIPE};
    if (LockByte(fd, F_WRLCK) != 0) {
      return SystemError{
          HeldElsewhere(errno) ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock,
          errno};
    }
    *lock = std::move(held);
    return SystemError{};
  }

  // Where no lock file is there and none can be made (a directory this
  // user may not write into, where the run cannot make its files either):
  // flock on the directory itself, which keeps out the runs of this
  // computer, so that the run goes on to say which of its files it cannot
  // write.
  static SystemError LockDirectoryItself(const std::string& c_path, FileHandle* lock) {
    const int fd = OpenRetrying(c_path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return SystemError{SystemError::Kind::kCannotLock, errno};
    FileHandle held(fd);
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      return SystemError{
          errno == EWOULDBLOCK ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock,
          errno};
    }
    *lock = std::move(held);
    return SystemError{};
  }

  std::string ErrorText(const SystemError& error) override {
    if (error.kind == SystemError::Kind::kHeldByAnotherProgram) return std::string(kHeldText);
    if (error.kind == SystemError::Kind::kNotRegularFile) return std::string(kNotRegularText);
    if (error.kind == SystemError::Kind::kCannotLock) {
      // Something else under the lock file's name, which the user can remove.
      const std::string_view what = error.code == ELOOP    ? "a symbolic link"
                                    : error.code == EISDIR ? "a directory"
                                    : error.code == ESPIPE
                                        ? "not a regular file but a FIFO, a socket or a device"
                                        : "";
      if (!what.empty()) {
        return "its lock file " + std::string(kLockFileName) + " is " + std::string(what) +
               "; remove it and run again";
      }
    }
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in `buffer`.
    const char* text = ::strerror_r(error.code, buffer, sizeof buffer);
    return text != nullptr && *text != '\0' ? std::string(text)
                                            : "system error " + std::to_string(error.code);
  }

  std::intptr_t StandardOutput() override { return STDOUT_FILENO; }

 private:
  // The full path of the file `path` names, through links, into `*full`;
  // false with errno when there is none. A name that is no link and that
  // holds no "." or ".." and no doubled separator is its own file: its full
  // path is the text, after the current directory when it is relative, and
  // one lstat tells (a link among its directories leads to the directory
  // where the file's name is, which is where the temporary file goes too).
  // Anything else is resolved component by component (realpath).
  static bool ResolvedFile(const std::string& path, std::string* full) {
    bool plain = !path.empty() && path.back() != '/';
    for (std::size_t i = 0; plain && i < path.size();) {
      const std::size_t end = std::min(path.find('/', i), path.size());
      const std::string_view part(path.data() + i, end - i);
      plain = part != "." && part != ".." && (!part.empty() || i == 0);
      i = end + 1;
    }
    struct stat info {};
    if (plain) {
      if (::lstat(path.c_str(), &info) != 0) return false;
      plain = !S_ISLNK(info.st_mode);
    }
    if (plain) {
      if (path.front() == '/') {
        *full = path;
        return true;
      }
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
      *full = cwd;
      if (full->back() != '/') *full += '/';
      *full += path;
      return true;
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (real == nullptr) return false;
    *full = real.get();
    return true;
  }

  // Whether `path` leads into the descriptor table of a process: through a
  // directory under /proc (/dev/fd is a link to /proc/self/fd), or through
  // a link into /proc (/dev/stdin). Such a name stands for whatever the
  // descriptor holds, and its directory is not where that file lies.
  static bool ThroughDescriptors(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
      const std::size_t slash = current.rfind('/');
      const std::string dir = slash == std::string::npos ? "." : current.substr(0, slash + 1);
      const std::unique_ptr<char, decltype(&std::free)> real(::realpath(dir.c_str(), nullptr),
                                                             &std::free);
      if (real == nullptr) return false;
      if (std::string_view(real.get()).starts_with("/proc/")) return true;
      struct stat info {};
      if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
      char target[PATH_MAX];
      const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
      if (n <= 0) return false;
      const std::string_view link(target, static_cast<std::size_t>(n));
      if (link.starts_with("/proc/")) return true;
      current = link.starts_with('/') ? std::string(link) : dir + std::string(link);
    }
    return false;
  }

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
