#include "options/lcd_listing.h"

#include <algorithm>
#include <string>

namespace kestrin {

namespace {

bool EndsInTxt(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 't' && (tail[2] | 0x20) == 'x' &&
         (tail[3] | 0x20) == 't';
}

}  // namespace

bool CheckDirectoryText(DirectoryPlatform& platform, std::string_view directory_text) {
  FileNameText directory(directory_text);
  FileNameText full;
  if (platform.FullPath(directory.trimmed(), full) == 0) return false;
  const std::size_t length = trimmed_length(directory.view());
  if (length < FileNameText::kCapacity && directory.chars[length - 1] != '/') {
    directory.chars[length] = '/';
  }
  return platform.ChangeDirectory(directory.trimmed());
}

Status ListLcdFiles(DirectoryPlatform& platform, LcdFileTable& table, OutputFile& console,
                    std::string_view directory) {
  const int first = table.count < 0 ? 0 : std::min(table.count, kMaxLcdFiles);
  int taken = first;
  long long qualified = 0;
  // Compared without their blank padding: a name that begins with another
  // comes after it, whatever byte follows (a tab sorts below the padding).
  auto less = [](const FileNameText& a, const FileNameText& b) {
    const std::string_view left = a.trimmed();
    const std::string_view right = b.trimmed();
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  };
  const int code = platform.ListNames("*.txt", [&](const DirectoryPlatform::ListedName& item) {
    if (!item.regular_file || item.name.size() > FileNameText::kCapacity) return;
    if (!EndsInTxt(item.name) || find_text(item.name, ".txt") == 0) return;
    ++qualified;
    const FileNameText name(item.name);
    auto begin = table.names.begin() + first;
    auto end = table.names.begin() + taken;
    auto at = std::upper_bound(begin, end, name, less);
    if (taken < kMaxLcdFiles) {
      std::move_backward(at, end, end + 1);
      *at = name;
      ++taken;
    } else if (at != end) {
      // Full: the new name goes in its place and the last one drops out.
      std::move_backward(at, end - 1, end);
      *at = name;
    }
  });
  table.count = taken;

  Status s;
  if (qualified > kMaxLcdFiles - first) {
    const std::string line = "Only the first " + std::to_string(kMaxLcdFiles - first) + " of " +
                             std::to_string(qualified) + " LCD files are read";
    s = console.write_free_text(line);
  }
  if (!s.ok()) return s;
  // A table that misses names the directory holds would convert part of the
  // year as if it were all of it.
  if (code != kListingNoMoreNames) {
    return Status::IoError(directory, ErrnoText("cannot list the directory", code));
  }
  return Status::Ok();
}

}  // namespace kestrin
