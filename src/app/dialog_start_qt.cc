// The dialog mode on Qt: built only where Qt 6 Widgets was found.
#include <memory>

#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "options/qt_dialog_platform.h"

namespace kestrin {

// NOLINTNEXTLINE(readability-non-const-parameter): QApplication takes a char**
int RunDialogProgram(char* argv0, FileSystem& fs, OutputFile& console,
                     std::string_view start_path) {
  const std::unique_ptr<QtDialogApplication> qt = QtDialogApplication::Start(argv0);
  if (!qt) {
    (void)console.write_line(kNoDisplayText);
    (void)console.write_line(kBatchHintText);
    return DialogExitStatus(DialogEnding::kCancelled);
  }
  auto ctx = std::make_unique<RunContext>(fs);
  QtUserPrompts prompts;
  DialogServices services{prompts, console};
  QtDialogBox box;
  const auto files = std::make_unique<LcdFileTable>();  // what the dialog lists
  return RunDialogMode(box, services, *ctx, *files, start_path);
}

}  // namespace kestrin
