#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/directory_lock.h"

namespace kestrin {

PosixDirectoryLock::~PosixDirectoryLock() { Release(); }

DirectoryLock::Result PosixDirectoryLock::TryLock(std::string_view directory, Status* failure) {
  const std::string path(directory);
  // A lock of flock belongs to the open file description, so each object
  // opens the directory anew: two objects of one process exclude each other
  // as two processes do. O_CLOEXEC keeps the descriptor, and with it the
  // lock, out of programs this process starts.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *failure = Status::IoError(directory, ErrnoText("cannot open the directory to lock it", errno));
    return Result::kFailed;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::kBusy;
    *failure = Status::IoError(directory, ErrnoText("cannot lock the directory", err));
    return Result::kFailed;
  }
  fd_ = fd;
  return Result::kTaken;
}

void PosixDirectoryLock::Release() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file description drops the lock.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kestrin
