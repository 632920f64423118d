/*
 * Splits and joins path text under either system's rules. The two helpers that find the drive and
 * the last separator carry the style, so the splitting functions run the same steps for both
 * systems. A drive is measured first and kept out of the separator search. Functions that return a
 * view point into the caller's text, which must outlive the result.
 */
#include "platform/path_rules.h"

namespace kestrin {

namespace {

// The length of a drive at the start of `path` ("C:"), 0 where there is none.
std::size_t DriveLength(std::string_view path, PathStyle style) {
  return style == PathStyle::kWindows && path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// The position of the last separator of `path` at or after `from`, or npos.
std::size_t LastSeparator(std::string_view path, std::size_t from, PathStyle style) {
  // `i` stays one past the character tested, so the unsigned count stops at `from` without
  // wrapping below zero.
  for (std::size_t i = path.size(); i > from; --i) {
    if (IsPathSeparator(path[i - 1], style)) return i - 1;
  }
  return std::string_view::npos;
}

char Separator(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }

}  // namespace

bool IsPathSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

bool IsRelativePath(std::string_view path, PathStyle style) {
  if (!path.empty() && IsPathSeparator(path.front(), style)) return false;
  return DriveLength(path, style) == 0;
}

std::string JoinPath(std::string_view directory, std::string_view name, PathStyle style) {
  std::string path(directory);
  // "C:" joined with "x.csv" must stay "C:x.csv"; a separator would move the file to the drive's
  // root.
  const bool bare_drive = !directory.empty() && DriveLength(directory, style) == directory.size();
  if (!directory.empty() && !IsPathSeparator(directory.back(), style) && !bare_drive) {
    path += Separator(style);
  }
  path += name;
  return path;
}

std::string WithFinalSeparator(std::string_view directory, PathStyle style) {
  std::string path(directory);
  if (path.empty() || !IsPathSeparator(path.back(), style)) path += Separator(style);
  return path;
}

std::string_view WithoutFinalSeparator(std::string_view directory, PathStyle style) {
  // For "C:\" this is 3, the whole length, so nothing is cut; "C:\lcd\" loses one separator.
  const std::size_t root = DriveLength(directory, style) + 1;
  if (directory.size() > root && IsPathSeparator(directory.back(), style)) {
    directory.remove_suffix(1);
  }
  return directory;
}

std::string_view DirectoryOf(std::string_view path, PathStyle style) {
  const std::size_t drive = DriveLength(path, style);
  const std::size_t last = LastSeparator(path, drive, style);
  if (last == std::string_view::npos) return drive > 0 ? path.substr(0, drive) : ".";
  // A file in the root keeps the root's separator.
  return path.substr(0, last == drive ? last + 1 : last);
}

std::size_t SplitFullPath(std::string_view full, PathParts* parts, PathStyle style) {
  *parts = PathParts();
  const std::size_t drive = DriveLength(full, style);
  parts->drive = full.substr(0, drive);
  const std::string_view rest = full.substr(drive);
  const std::size_t last = LastSeparator(rest, 0, style);
  const std::size_t directory_length = last == std::string_view::npos ? 0 : last + 1;
  parts->directory = rest.substr(0, directory_length);
  const std::string_view name = rest.substr(directory_length);
  const std::size_t dot = name.rfind('.');
  // Without a dot, `npos` takes the whole name. "a.tar.gz" gives "a.tar" and ".gz"; ".profile" is
  // all extension.
  parts->base_name = name.substr(0, dot);
  if (dot != std::string_view::npos) parts->extension = name.substr(dot);
  // The drive is not counted: "C:\lcd\jan.txt" returns 5, for "\lcd\".
  return directory_length;
}

}  // namespace kestrin
