// The run lock: one run at a time in a directory.
//
// A run writes the output file and the log of one directory. Two runs in the
// same directory at the same time would mix their log lines, so every run
// (both batch inputs and the dialog) takes the lock of its directory before
// it opens either file and holds it to its end. A run that finds the lock
// taken does nothing and says so.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/directory_lock.h"
#include "text/status.h"

namespace kestrin {

/// Takes the run lock of the directory at `path` through `lock`, without
/// waiting; the files of the directory are those of `fs`. `dir_name` is the
/// name the user knows the directory by.
/// kTaken: `lock` holds it (until it is released or destroyed, or the
/// process ends); then the temporary output files that killed runs left in
/// the directory have been removed (RemoveReplacementTemporaries).
/// kBusy: another run holds it; nothing has been touched.
/// kFailed: `*failure` is an I/O failure that names `dir_name`; nothing has
/// been touched.
DirectoryLock::Result TakeRunLock(DirectoryLock& lock, FileSystem& fs, std::string_view path,
                                  std::string_view dir_name, Status* failure);

/// The one line, without its line end, of a run that found the lock of
/// `dir_name` taken.
std::string RunLockRefusalText(std::string_view dir_name);

}  // namespace kestrin
