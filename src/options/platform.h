// The directory services the converter needs from the operating system,
// behind an interface so that tests can put a scripted platform in its place.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "text/fixed_text.h"

namespace kestrin {

/// Last-error codes a listing ends with.
inline constexpr int kListingNoMoreNames = 2;  // ENOENT: the normal end
inline constexpr int kListingOutOfMemory = 12;  // ENOMEM

class DirectoryPlatform {
 public:
  virtual ~DirectoryPlatform() = default;

  /// The full (absolute) path of `name` (trailing blanks already removed),
  /// stored into `full`. Returns its length, 0 when none can be formed (an
  /// empty name gives 0). A path longer than `full` returns its real length
  /// and stores its first 255 characters.
  virtual std::size_t FullPath(std::string_view name, FileNameText& full) = 0;

  /// Makes `directory` the process's current directory. False, with the
  /// current directory unchanged, when it does not exist or cannot be entered.
  virtual bool ChangeDirectory(std::string_view directory) = 0;

  struct ListedName {
    std::string_view name;  // bare name
    bool regular_file;      // a regular file, or a link to one
  };
  /// Calls `visit` for every name in the current directory that matches
  /// `pattern` ("*.txt"; letter case is ignored), in no particular order.
  /// Returns the last-error code: kListingNoMoreNames after a complete
  /// listing (also when nothing matched), kListingOutOfMemory or another
  /// code when the listing failed part of the way.
  virtual int ListNames(std::string_view pattern,
                        const std::function<void(const ListedName&)>& visit) = 0;
};

/// The real platform: POSIX directories.
class PosixDirectoryPlatform final : public DirectoryPlatform {
 public:
  std::size_t FullPath(std::string_view name, FileNameText& full) override;
  bool ChangeDirectory(std::string_view directory) override;
  int ListNames(std::string_view pattern,
                const std::function<void(const ListedName&)>& visit) override;
};

}  // namespace kestrin
