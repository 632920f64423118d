// A file system in memory for tests: files are byte strings, directories a
// set of paths, nothing touches the disk, and the same on every system.
// Paths are taken as given: "dir/a.txt" is in directory "dir" (the text
// before its last '/' or '\\'). A path can be made to fail to open.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestrin::test {

class MemoryFileSystem final : public FileSystem {
 public:
  /// Adds (or replaces) the file at `path` with `bytes`, and its directory.
  void AddFile(std::string_view path, std::string_view bytes) {
    files_[std::string(path)] = std::string(bytes);
    directories_.insert(std::string(DirectoryOf(path)));
  }
  void AddDirectory(std::string_view path) { directories_.insert(std::string(path)); }
  /// The bytes of the file at `path`; empty when there is none.
  std::string Bytes(std::string_view path) const {
    const auto found = files_.find(std::string(path));
    return found == files_.end() ? std::string() : found->second;
  }
  bool Has(std::string_view path) const { return files_.count(std::string(path)) > 0; }
  /// Opening `path` (to read or to write) fails with a system error.
  void FailOpen(std::string_view path) { failing_.insert(std::string(path)); }

  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    if (failing_.count(std::string(path)) > 0) return Error(SystemError::Kind::kOther);
    if (directories_.count(std::string(path)) > 0) return Error(SystemError::Kind::kIsDirectory);
    if (!Has(path)) return Error(SystemError::Kind::kNotFound);
    *file = Open(path);
    return {};
  }
  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    const std::string& bytes = files_[open_[file.value()]];
    const auto at = static_cast<std::size_t>(offset);
    *got = at >= bytes.size() ? 0 : bytes.copy(buffer, size, at);
    return {};
  }
  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    if (failing_.count(std::string(path)) > 0) return Error(SystemError::Kind::kOther);
    if (directories_.count(std::string(path)) > 0) return Error(SystemError::Kind::kIsDirectory);
    files_[std::string(path)];  // created when missing, never truncated
    *file = Open(path);
    *regular = true;
    return {};
  }
  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    files_[open_[file.value()]].append(data, size);
    return {};
  }
  SystemError Truncate(const FileHandle& file) override {
    files_[open_[file.value()]].clear();
    return {};
  }
  SystemError Flush(const FileHandle&) override { return {}; }
  SystemError Close(FileHandle* file) override {
    open_.erase(file->value());
    locks_.erase(file->value());
    file->release();  // no system handle behind it
    return {};
  }
  SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                    FileHandle* file) override {
    std::string number = std::to_string(next_handle_ % 1000000);
    number.insert(0, kTemporaryRandomLength - number.size(), '0');
    *temp_path =
        std::string(target) + std::string(kTemporaryMark) + number + std::string(kTemporaryEnd);
    bool regular = false;
    return OpenForWriting(*temp_path, file, &regular);
  }
  SystemError Replace(std::string_view from, std::string_view to) override {
    if (!Has(from)) return Error(SystemError::Kind::kNotFound);
    files_[std::string(to)] = files_[std::string(from)];
    files_.erase(std::string(from));
    return {};
  }
  SystemError Remove(std::string_view path) override {
    return files_.erase(std::string(path)) > 0 ? SystemError{}
                                               : Error(SystemError::Kind::kNotFound);
  }
  SystemError MakeDirectory(std::string_view path) override {
    if (Has(path)) return Error(SystemError::Kind::kOther);
    directories_.insert(std::string(path));
    return {};
  }
  bool IsDirectory(std::string_view path) override {
    return directories_.count(std::string(path)) > 0;
  }
  bool IsRegularFile(std::string_view path) override { return Has(path); }
  bool Exists(std::string_view path) override { return Has(path) || IsDirectory(path); }
  // No writer here holds a file open across runs: every file is free.
  SystemError RemoveUnlessHeld(std::string_view path) override { return Remove(path); }
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    if (!IsDirectory(directory)) return Error(SystemError::Kind::kNotFound);
    for (const auto& [path, bytes] : files_) {
      if (DirectoryOf(path) != directory) continue;
      visit(ListedName{std::string_view(path).substr(path.size() - NameOf(path).size()), true,
                       false});
    }
    return {};
  }
  SystemError FullPath(std::string_view name, std::string* full) override {
    *full = std::string(name);
    return {};
  }
  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    for (const auto& [handle, locked] : locks_) {
      if (locked == directory) return Error(SystemError::Kind::kLocked);
    }
    *lock = FileHandle(next_handle_);
    locks_[next_handle_++] = std::string(directory);
    return {};
  }
  std::string ErrorText(const SystemError& error) override {
    return "memory file system error " + std::to_string(static_cast<int>(error.kind));
  }
  std::intptr_t StandardOutput() override { return FileHandle::kNone; }

 private:
  static SystemError Error(SystemError::Kind kind) { return SystemError{kind, 1}; }
  static std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }
  static std::string_view DirectoryOf(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::string_view::npos ? std::string_view() : path.substr(0, at);
  }
  static std::string_view NameOf(std::string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::string_view::npos ? path : path.substr(at + 1);
  }
  FileHandle Open(std::string_view path) {
    open_[next_handle_] = std::string(path);
    return FileHandle(next_handle_++);
  }

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> failing_;
  std::map<std::intptr_t, std::string> open_;
  std::map<std::intptr_t, std::string> locks_;
  // Far above any descriptor the process has: a handle that leaks is closed
  // by FileHandle's destructor as a bad descriptor, harmlessly.
  std::intptr_t next_handle_ = std::intptr_t{1} << 24;
};

}  // namespace kestrin::test
