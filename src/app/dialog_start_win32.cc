// The dialog mode on Win32: the options dialog from the program's resources
// (kestrin.rc), the common file-open dialog and message boxes.
#include <memory>

#include "app/dialog_start.h"
#include "options/win32_dialog_platform.h"

namespace kestrin {

int RunDialogProgram(char* /*argv0*/, FileSystem& fs, OutputFile& console,
                     std::string_view start_path) {
  auto ctx = std::make_unique<RunContext>(fs);
  Win32UserPrompts prompts;
  DialogServices services{prompts, console};
  Win32DialogBox box;
  const auto files = std::make_unique<LcdFileTable>();  // what the dialog lists
  return RunDialogMode(box, services, *ctx, *files, start_path);
}

}  // namespace kestrin
