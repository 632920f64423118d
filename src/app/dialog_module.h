// The POSIX program's options dialog lives in a shared module of its own,
// kestrin-dialog.so, built from dialog_start_qt.cc with the Qt dialog, the
// conversion library and the dialog mode. The program (dialog_start_posix.cc)
// loads it only when it shows the dialog, so that the batch mode, --help
// and --version never load Qt. Both come from one build and are installed
// together; this is all they share.
#pragma once

#include <cstddef>

#include "platform/file_system.h"
#include "text/output_file.h"

namespace kestrin {

/// The module's file name: beside the program in the build tree, in the
/// program's directory followed by KESTRIN_DIALOG_MODULE_DIR (set by the
/// build: "../lib/kestrin" for an installed program) elsewhere.
inline constexpr char kDialogModuleFile[] = "kestrin-dialog.so";

/// The name of the module's one exported function, of type DialogEntry.
inline constexpr char kDialogEntryName[] = "kestrin_dialog_program";

/// RunDialogProgram over plain pointers, so that nothing but this function
/// needs to be found by name: `argv0` is the program's name, `fs` and
/// `console` are the program's own, and `start_path` (`start_path_size`
/// bytes, not null-terminated) is the path to start from, empty for none.
/// Returns the exit status.
using DialogEntry = int(char* argv0, FileSystem* fs, OutputFile* console, const char* start_path,
                        std::size_t start_path_size);

}  // namespace kestrin
