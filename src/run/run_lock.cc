#include "run/run_lock.h"

#include <vector>

#include "platform/path_rules.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

RunLockResult TakeRunLock(FileSystem& fs, std::string_view path, std::string_view dir_name,
                          FileHandle* lock, Status* failure,
                          std::span<const std::string_view> more_targets) {
  const SystemError e = fs.LockDirectory(path, lock);
  if (e.kind == SystemError::Kind::kLocked) return RunLockResult::kBusy;
  if (e.kind == SystemError::Kind::kLockNotWritable) {
    // Another user's lock file: a weaker lock would let both runs write.
    *failure = Status::IoError(
        dir_name, "cannot lock the directory",
        "its lock file " + JoinPath(dir_name, kLockFileName) + " cannot be opened for writing (" +
            fs.ErrorText(e) +
            "); another user's run may have made it: remove it, or ask its owner to let every "
            "user write it, and run again");
    return RunLockResult::kFailed;
  }
  if (!e.ok()) {
    const std::string_view action = e.kind == SystemError::Kind::kCannotLock
                                        ? "cannot lock the directory"
                                        : "cannot open the directory to lock it";
    *failure = Status::IoError(dir_name, action, fs.ErrorText(e));
    return RunLockResult::kFailed;
  }
  // The temporary files that runs killed before they closed the output and
  // the log left behind. One whose writer still has it open (a run of this
  // program that took no lock, or of another computer whose lock this one
  // cannot see) stays. (An output that is a link into another directory
  // makes its temporary file there, where this lock does not reach.)
  std::vector<std::string_view> targets = {kOutputFileName, kLogFileName};
  targets.insert(targets.end(), more_targets.begin(), more_targets.end());
  (void)RemoveReplacementTemporaries(fs, path, targets);
  return RunLockResult::kTaken;
}

std::string RunLockRefusalText(std::string_view dir_name) {
  return "kestrin: another run holds " + std::string(dir_name) +
         "; nothing was touched, run again once it has ended";
}

}  // namespace kestrin
