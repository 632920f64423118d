#include "run/run_lock.h"

#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

DirectoryLock::Result TakeRunLock(DirectoryLock& lock, std::string_view path,
                                  std::string_view dir_name, Status* failure) {
  Status why;
  const DirectoryLock::Result result = lock.TryLock(path, &why);
  if (result == DirectoryLock::Result::kFailed) {
    *failure = Status::IoError(dir_name, why.what());
  }
  if (result != DirectoryLock::Result::kTaken) return result;
  // A run killed before it closed the output left its temporary file; no
  // run that lives can own one now, as none can write here without the lock.
  (void)RemoveReplacementTemporaries(path, kOutputFileName);
  return result;
}

std::string RunLockRefusalText(std::string_view dir_name) {
  return "kestrin: another run holds " + std::string(dir_name) +
         "; nothing was touched, run again once it has ended";
}

}  // namespace kestrin
