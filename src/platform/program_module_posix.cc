// Shared modules on POSIX: dlopen and dlsym; the program's own file from
// /proc/self/exe (Linux), so that it does not matter where the program was
// started from or through which link.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/program_module.h"

namespace kestrin {

std::string ProgramDirectory(std::string* error) {
  // readlink does not say how long the name is: grow until it fits.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) {
      *error = std::string("cannot read /proc/self/exe: ") + std::strerror(errno);
      return {};
    }
    if (static_cast<std::size_t>(got) < path.size()) {
      path.resize(static_cast<std::size_t>(got));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *error = "/proc/self/exe names no directory: " + path;
    return {};
  }
  path.resize(slash + 1);
  return path;
}

ModuleFunction LoadModuleFunction(const std::string& path, const char* name) {
  ModuleFunction found;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    found.module_missing = errno == ENOENT || errno == ENOTDIR;
    found.error = path + ": " + std::strerror(errno);
    return found;
  }
  // Every symbol now, so that a library missing underneath shows here and
  // not halfway through the dialog; local, so that the module's copies of
  // names the program has too stay its own.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    found.error = why != nullptr ? why : path + ": cannot be loaded";
    return found;
  }
  ::dlerror();  // dlsym's own failure is told apart from an old one
  found.address = ::dlsym(module, name);
  if (found.address == nullptr) {
    const char* why = ::dlerror();
    found.error = why != nullptr ? why : path + ": " + name + " is null";
  }
  return found;
}

}  // namespace kestrin
