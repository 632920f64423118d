/*
 * Cuts a path into drive, directory, base name and extension by POSIX or Windows rules. Both
 * SplitPath methods have the platform form the full path first and then share one splitter; they
 * differ only in the flag that admits a drive prefix and the backslash as separator. The native
 * rules are picked at compile time.
 */
#include <string_view>

#include "options/dialog_platform.h"

namespace kestrin {

// The directory runs through the last separator, and the returned length leaves out the drive: by
// Windows rules "C:\data\a.txt" gives "C:", "\data\", "a" and ".txt", and the result is 6.
std::size_t SplitFullPath(std::string_view full, bool windows, PathParts& parts) {
  parts = PathParts();
  if (full.empty()) return 0;
  auto is_separator = [windows](char c) { return c == '/' || (windows && c == '\\'); };
  std::string_view rest = full;
  if (windows && rest.size() >= 2 && rest[1] == ':') {
    parts.drive.store(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (is_separator(rest[i])) last = i;
  }
  const std::size_t directory_length = last == std::string_view::npos ? 0 : last + 1;
  parts.directory.store(rest.substr(0, directory_length));
  const std::string_view name = rest.substr(directory_length);
  // The last dot starts the extension: "a.b.txt" gives "a.b" and ".txt".
  const std::size_t dot = name.rfind('.');
  parts.base_name.store(name.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension.store(name.substr(dot));
  return directory_length;
}

namespace {

std::size_t SplitWithFullPath(DirectoryPlatform& directories, std::string_view path, bool windows,
                              PathParts& parts) {
  FileNameText full;
  const std::size_t length = directories.FullPath(trimmed(path), full);
  if (length == 0) {
    // Cleared so that no pieces of an earlier split remain.
    parts = PathParts();
    return 0;
  }
  return SplitFullPath(full.trimmed(), windows, parts);
}

}  // namespace

std::size_t PosixPathRules::SplitPath(DirectoryPlatform& directories, std::string_view path,
                                      PathParts& parts) const {
  return SplitWithFullPath(directories, path, false, parts);
}

std::size_t WindowsPathRules::SplitPath(DirectoryPlatform& directories, std::string_view path,
                                        PathParts& parts) const {
  return SplitWithFullPath(directories, path, true, parts);
}

const PathRules& NativePathRules() {
#ifdef _WIN32
  static const WindowsPathRules rules;
#else
  static const PosixPathRules rules;
#endif
  return rules;
}

}  // namespace kestrin
