// Code that the program loads while it runs: a shared module, found from
// the directory of the program's own file, and one function of it. The
// POSIX program keeps its options dialog (and the toolkit under it) in such
// a module, so that a run without the dialog never loads it. Built on POSIX
// only (program_module_posix.cc); the Windows program is one file.
#pragma once

#include <string>

namespace kestrin {

/// The directory of the file the running program was started from, with
/// every symbolic link resolved, ending in "/"; empty when the system does
/// not say (`*error` then holds its words). Never the current directory.
std::string ProgramDirectory(std::string* error);

/// A function of a shared module (LoadModuleFunction).
struct ModuleFunction {
  void* address = nullptr;      // the function; null when it was not found
  bool module_missing = false;  // no file at the path: nothing was loaded
  std::string error;            // why not, in the system loader's words
};

/// Loads the shared module at `path`, with every library it needs, and
/// finds the function `name` in it. The module stays loaded for the rest of
/// the process (a function of it may be running anywhere below). The
/// module's names do not become visible to other modules.
ModuleFunction LoadModuleFunction(const std::string& path, const char* name);

}  // namespace kestrin
