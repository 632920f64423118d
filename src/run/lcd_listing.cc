#include "run/lcd_listing.h"

#include <algorithm>
#include <string>

#include "platform/path_rules.h"
#include "text/fixed_text.h"

namespace kestrin {

bool CheckLcdDirectory(FileSystem& fs, std::string_view base, std::string_view directory_text,
                       std::string* directory) {
  const FileNameText typed(directory_text);
  const std::string_view name = typed.trimmed();
  if (name.empty()) return false;
  std::string path(name);
  if (IsRelativePath(name)) path.insert(0, base);
  // The system judges the path as typed: every directory on the way must
  // exist. The full path is formed from its text ("lcd/.." is the base).
  std::string full;
  if (!fs.IsDirectory(path) || !fs.FullPath(path, &full).ok()) return false;
  *directory = WithFinalSeparator(full);
  return true;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (lower(tail[i]) != lower(suffix[i])) return false;
  }
  return true;
}

Status ListLcdFiles(FileSystem& fs, std::string_view directory, LcdFileTable& table,
                    OutputFile& console, std::string_view directory_name) {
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
  // The first name in that order that the full table left out.
  FileNameText first_left_out;
  bool left_out = false;
  auto leave_out = [&](const FileNameText& name) {
    if (!left_out || less(name, first_left_out)) first_left_out = name;
    left_out = true;
  };
  const SystemError listed = fs.ListNames(directory, [&](const FileSystem::ListedName& item) {
    if (!item.regular_file || item.name.size() > FileNameText::kCapacity) return;
    if (!EndsWithIgnoringCase(item.name, ".txt") || find_text(item.name, ".txt") == 0) return;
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
      leave_out(*(end - 1));
      std::move_backward(at, end - 1, end);
      *at = name;
    } else {
      leave_out(name);
    }
  });
  table.count = taken;

  Status s;
  if (qualified > kMaxLcdFiles - first) {
    const std::string line = "Only the first " + std::to_string(kMaxLcdFiles - first) + " of " +
                             std::to_string(qualified) + " LCD files are read";
    s = console.write_free_text(line);
    // On a line of its own: a long name would break the line above.
    if (s.ok()) {
      s = console.write_free_text("The first not read is " + std::string(first_left_out.trimmed()));
    }
  }
  if (!s.ok()) return s;
  // A table that misses names the directory holds would convert part of the
  // year as if it were all of it.
  if (!listed.ok()) {
    return Status::IoError(directory_name, "cannot list the directory", fs.ErrorText(listed));
  }
  return Status::Ok();
}

}  // namespace kestrin
