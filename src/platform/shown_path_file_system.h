// A file system that shows one directory under another name, so that the
// README's pictures show an example path ("/home/user/LCD/2012") rather
// than the machine and the temporary directory they were drawn in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace kestrin {

/// Every path that is `shown` or starts with `shown` and a separator reaches
/// the same place under `real` instead; FullPath keeps the shown name, so
/// that whatever the program forms from it and writes shows that name.
/// Other paths pass through unchanged. `shown` and `real` are full paths
/// without a final separator. `target` must outlive this object.
class ShownPathFileSystem final : public FileSystemWrapper {
 public:
  ShownPathFileSystem(FileSystem& target, std::string shown, std::string real)
      : FileSystemWrapper(target), shown_(std::move(shown)), real_(std::move(real)) {}

  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    return target().OpenForReading(Real(path), file);
  }
  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    return target().OpenForWriting(Real(path), file, regular);
  }
  SystemError CreateTemporaryBeside(std::string_view path, std::string* temp_path,
                                    FileHandle* file) override {
    return target().CreateTemporaryBeside(Real(path), temp_path, file);
  }
  SystemError Replace(std::string_view from, std::string_view to) override {
    return target().Replace(Real(from), Real(to));
  }
  SystemError Remove(std::string_view path) override { return target().Remove(Real(path)); }
  SystemError MakeDirectory(std::string_view path) override {
    return target().MakeDirectory(Real(path));
  }
  bool IsDirectory(std::string_view path) override { return target().IsDirectory(Real(path)); }
  bool IsRegularFile(std::string_view path) override { return target().IsRegularFile(Real(path)); }
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    return target().ListNames(Real(directory), visit);
  }
  SystemError FullPath(std::string_view name, std::string* full) override {
    if (Shown(name)) {
      *full = std::string(name);
      return SystemError{};
    }
    return target().FullPath(name, full);
  }
  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    return target().LockDirectory(Real(directory), lock);
  }

 private:
  bool Shown(std::string_view path) const {
    if (!path.starts_with(shown_)) return false;
    return path.size() == shown_.size() || path[shown_.size()] == '/' ||
           path[shown_.size()] == '\\';
  }
  std::string Real(std::string_view path) const {
    if (!Shown(path)) return std::string(path);
    return real_ + std::string(path.substr(shown_.size()));
  }

  std::string shown_;
  std::string real_;
};

}  // namespace kestrin
