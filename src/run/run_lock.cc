#include "run/run_lock.h"

#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

DirectoryLock::Result TakeRunLock(DirectoryLock& lock, FileSystem& fs, std::string_view path,
                                  std::string_view dir_name, Status* failure) {
  Status why;
  const DirectoryLock::Result result = lock.TryLock(path, &why);
  if (result == DirectoryLock::Result::kFailed) {
    *failure = Status::IoError(dir_name, why.what());
  }
  if (result != DirectoryLock::Result::kTaken) return result;
  // Runs make their temporary output file here only while they hold this
  // lock, so one found now was left by a run that was killed before it
  // closed the output. (An output that is a link into another directory
  // makes its temporary file there, where this lock does not reach.)
  (void)RemoveReplacementTemporaries(fs, path, kOutputFileName);
  return result;
}

std::string RunLockRefusalText(std::string_view dir_name) {
  return "kestrin: another run holds " + std::string(dir_name) +
         "; nothing was touched, run again once it has ended";
}

}  // namespace kestrin
