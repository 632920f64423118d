// The rules of file names: which characters separate directories, which
// paths stand on their own and which are taken against a directory, and how
// a path is joined and split. Pure functions of the text: nothing here asks
// the system whether a file exists. Each takes the rules of POSIX or of
// Windows, by default those of the system the program was built for, so
// that either can be tested anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

enum class PathStyle {
  kPosix,    // "/" separates; there are no drives
  kWindows,  // "\" or "/" separates; "C:" names a drive; "\\server\share\" a network share
};

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

/// Whether `c` separates the names of a path.
bool IsPathSeparator(char c, PathStyle style = kNativePathStyle);

/// Whether `path` is taken against a directory: it starts with no separator
/// and (on Windows) names no drive.
bool IsRelativePath(std::string_view path, PathStyle style = kNativePathStyle);

/// `name` in `directory`: the two with a separator between them, unless
/// `directory` is empty, already ends in a separator, or (on Windows) is a
/// bare drive "C:". The separator added is "/" on POSIX and "\" on Windows.
std::string JoinPath(std::string_view directory, std::string_view name,
                     PathStyle style = kNativePathStyle);

/// `directory` ending in a separator: one is added when it has none.
/// REQUIRES: `directory` is not empty.
std::string WithFinalSeparator(std::string_view directory, PathStyle style = kNativePathStyle);

/// `directory` without its final separator, unless that separator is all
/// of its root ("/", "C:\"), which stays.
std::string_view WithoutFinalSeparator(std::string_view directory,
                                       PathStyle style = kNativePathStyle);

/// The directory that holds the file `path` names, as a path: the text
/// before the last separator; the root itself for a file in the root ("/"
/// for "/x.csv", "C:\" for "C:\x.csv"); the drive for "C:x.csv"; and "."
/// for a bare name.
std::string_view DirectoryOf(std::string_view path, PathStyle style = kNativePathStyle);

/// The parts of a full path. The directory part runs from its leading to
/// its trailing separator; the extension keeps its dot.
struct PathParts {
  std::string drive;  // a letter and a colon, empty where there is none
  std::string directory;
  std::string base_name;
  std::string extension;
};

/// Splits the full path `full` into `*parts`. Returns the length of the
/// directory part; 0 (with `*parts` empty) for an empty path.
std::size_t SplitFullPath(std::string_view full, PathParts* parts,
                          PathStyle style = kNativePathStyle);

}  // namespace kestrin
