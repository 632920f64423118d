// The dialog mode of a build without a dialog (no Qt 6 found): there is
// nothing to show, so the program prints its usage, which names the batch
// modes.
#include <cstdio>

#include "app/command_line.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"

namespace kestrin {

int RunDialogProgram(char* /*argv0*/, FileSystem& /*fs*/, OutputFile& /*console*/,
                     std::string_view /*start_path*/) {
  const std::string_view usage = UsageText();
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return kExitUsage;
}

}  // namespace kestrin
