// A lock on a directory that one holder at a time may take: a run holds the
// lock of the directory it writes into, so that two runs never write the
// same output file and log at once.
//
// The lock is advisory (it keeps out only those who ask for it) and belongs
// to the holder's process: the system gives it up when the process ends, also
// when it is killed. Taking it creates no file.
//
// The interface is the seam between the run and the system; its
// implementations are named by platform (directory_lock_posix.cc). A port to
// Windows needs its own, for example LockFileEx on a handle of the log.
#pragma once

#include <string_view>

#include "text/status.h"

namespace kestrin {

class DirectoryLock {
 public:
  enum class Result {
    kTaken,   // this object holds the lock now
    kBusy,    // another holder has it
    kFailed,  // the lock could not be asked for
  };

  virtual ~DirectoryLock() = default;

  /// Tries to take the lock of `directory` (a path, relative to the current
  /// directory or absolute) without waiting.
  /// kTaken: this object holds it until Release, its destruction, or the end
  /// of the process, whichever comes first. A process started from this one
  /// does not inherit it.
  /// kBusy: another process holds it, or another DirectoryLock object of this
  /// process; nothing has changed.
  /// kFailed: `*failure` is an I/O failure that names `directory` and says
  /// what failed (the directory does not exist, may not be read, or the
  /// system refused the lock); nothing has changed.
  /// REQUIRES: this object holds no lock.
  virtual Result TryLock(std::string_view directory, Status* failure) = 0;

  /// Gives the lock up. Does nothing when this object holds none.
  virtual void Release() = 0;
};

/// The POSIX lock: flock on a read-only descriptor of the directory itself,
/// so that no file is added to it. On a network file system the lock is
/// kept by the computer that takes it: it keeps out the runs of that
/// computer only.
class PosixDirectoryLock final : public DirectoryLock {
 public:
  PosixDirectoryLock() = default;
  ~PosixDirectoryLock() override;
  PosixDirectoryLock(const PosixDirectoryLock&) = delete;
  PosixDirectoryLock& operator=(const PosixDirectoryLock&) = delete;

  Result TryLock(std::string_view directory, Status* failure) override;
  void Release() override;

 private:
  int fd_ = -1;  // the locked directory, or -1
};

}  // namespace kestrin
