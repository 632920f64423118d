// The run lock: one run at a time in a directory.
//
// A run writes the output file and the log of one directory. Two runs in the
// same directory at the same time would mix their log lines, so every run
// (both batch inputs and the dialog) takes the lock of its directory before
// it opens either file and holds it to its end. A run that finds the lock
// taken does nothing and says so. The lock itself is the file system's
// (FileSystem::LockDirectory): advisory, and given up by the system when
// the process ends, also when it is killed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/status.h"

namespace kestrin {

enum class RunLockResult {
  kTaken,   // the caller holds the lock now
  kBusy,    // another run holds it
  kFailed,  // the lock could not be asked for
};

/// Takes the run lock of the directory at `path` without waiting.
/// `dir_name` is the name the user knows the directory by.
/// kTaken: `*lock` holds it until it is closed (fs.Close) or destroyed, or
/// the process ends; then the temporary files that killed runs left in the
/// directory beside the output, the log and each of `more_targets` have
/// been removed (RemoveReplacementTemporaries, one listing for all).
/// kBusy: another run holds it; nothing has been touched.
/// kFailed: `*failure` is an I/O failure that names `dir_name` and says what
/// failed (the directory cannot be opened, or the system refused the lock;
/// for a lock file that this user may not write, it names the lock file and
/// says what to do): nothing has been touched. No weaker lock is taken in
/// place of one that would not keep the other runs out.
RunLockResult TakeRunLock(FileSystem& fs, std::string_view path, std::string_view dir_name,
                          FileHandle* lock, Status* failure,
                          std::span<const std::string_view> more_targets = {});

/// The one line, without its line end, of a run that found the lock of
/// `dir_name` taken.
std::string RunLockRefusalText(std::string_view dir_name);

}  // namespace kestrin
