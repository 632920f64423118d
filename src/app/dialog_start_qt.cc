// The dialog mode on Qt: the one function of the dialog module
// (dialog_module.h), built only where Qt 6 Widgets was found.
#include <memory>
#include <string_view>
#include <type_traits>

#include "app/dialog_module.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "options/qt_dialog_platform.h"

namespace kestrin {
namespace {

// NOLINTNEXTLINE(readability-non-const-parameter): QApplication takes a char**
int RunQtDialogProgram(char* argv0, FileSystem& fs, OutputFile& console,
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

}  // namespace
}  // namespace kestrin

// The module is built with hidden names: this one alone is exported.
// NOLINTNEXTLINE(readability-non-const-parameter): QApplication takes a char**
extern "C" __attribute__((visibility("default"))) int kestrin_dialog_program(
    char* argv0, kestrin::FileSystem* fs, kestrin::OutputFile* console, const char* start_path,
    std::size_t start_path_size) {
  return kestrin::RunQtDialogProgram(argv0, *fs, *console,
                                     std::string_view(start_path, start_path_size));
}
static_assert(std::is_same_v<decltype(kestrin_dialog_program), kestrin::DialogEntry>,
              "the module's function has the type the program calls it with");
