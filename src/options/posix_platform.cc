#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "options/platform.h"

namespace kestrin {

std::size_t PosixDirectoryPlatform::FullPath(std::string_view name, FileNameText& full) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return 0;
  std::string path;
  if (name.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return 0;
    path = cwd;
    if (path.back() != '/') path += '/';
  }
  path += name;
  // Collapse "." and ".." and repeated separators without touching the disk,
  // as a full-path request does.
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    const std::string_view part(path.data() + i, j - i);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      const std::size_t cut = out.rfind('/');
      out.erase(cut == std::string::npos ? 0 : cut);
    } else {
      out += '/';
      out += part;
    }
    i = j;
  }
  // Appending rather than assigning "/": g++ 12 at -O2 reports a false
  // -Wrestrict overlap inside std::string::assign for the assignment.
  if (out.empty()) out += '/';
  if (name.back() == '/' && out.back() != '/') out += '/';
  full.store(out);
  return out.size();
}

bool PosixDirectoryPlatform::ChangeDirectory(std::string_view directory) {
  if (directory.empty() || directory.find('\0') != std::string_view::npos) return false;
  return ::chdir(std::string(directory).c_str()) == 0;
}

int PosixDirectoryPlatform::ListNames(std::string_view pattern,
                                      const std::function<void(const ListedName&)>& visit) {
  const std::string pattern_text(pattern);
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return errno == ENOMEM ? kListingOutOfMemory : errno;
  int result = kListingNoMoreNames;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(dir);
    if (item == nullptr) {
      if (errno != 0) result = errno;
      break;
    }
    // A leading dot is matched like any other character, as the listing of
    // the Windows file system does: ".notes.txt" matches "*.txt".
    if (::fnmatch(pattern_text.c_str(), item->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat info {};
    const bool regular = ::stat(item->d_name, &info) == 0 && S_ISREG(info.st_mode);
    visit(ListedName{item->d_name, regular});
  }
  ::closedir(dir);
  return result;
}

}  // namespace kestrin
