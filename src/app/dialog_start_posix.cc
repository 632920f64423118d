// The dialog mode of the POSIX program: the dialog and Qt live in the
// dialog module (dialog_module.h), loaded here only when the dialog is to
// be shown. Without the module the program says why and does what a build
// without the dialog does: it prints its usage, which names the batch modes.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/dialog_module.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "platform/program_module.h"

#ifndef KESTRIN_DIALOG_MODULE_DIR
#error "the build names the installed module's directory, relative to the program's"
#endif

namespace kestrin {

int RunDialogProgram(char* argv0, FileSystem& fs, OutputFile& console,
                     std::string_view start_path) {
  std::string error;
  const std::string program_dir = ProgramDirectory(&error);
  ModuleFunction entry;
  if (program_dir.empty()) {
    entry.error = error;
  } else {
    // Beside the program in the build tree; where the install puts it.
    const std::string beside = program_dir + kDialogModuleFile;
    const std::string installed = program_dir + KESTRIN_DIALOG_MODULE_DIR + "/" + kDialogModuleFile;
    entry = LoadModuleFunction(beside, kDialogEntryName);
    if (entry.module_missing) entry = LoadModuleFunction(installed, kDialogEntryName);
    if (entry.module_missing) {
      entry.error = std::string(kDialogModuleFile) + " is in neither " + program_dir + " nor " +
                    program_dir + KESTRIN_DIALOG_MODULE_DIR + "/";
    }
  }
  if (entry.address == nullptr) {
    std::fprintf(stderr, "kestrin: the options dialog cannot be shown: %s\n", entry.error.c_str());
    const std::string_view usage = UsageText();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kExitUsage;
  }
  // dlsym gives a function as a void*.
  auto* const run = reinterpret_cast<DialogEntry*>(entry.address);
  return run(argv0, &fs, &console, start_path.data(), start_path.size());
}

}  // namespace kestrin
