// The operating system services the converter uses: files, directories and
// the text of a system error. One interface, one implementation per system
// (file_system_posix.cc, file_system_win32.cc), chosen by the build; tests
// put a scripted or failing implementation in its place.
//
// Texts are UTF-8 everywhere; an implementation that talks to a wide-char
// API converts at the call. Paths are used as given: a relative path is
// resolved by the system against the process's current directory, which
// this program never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrin {

/// An open file of the platform. Movable, not copyable; closes on
/// destruction. `value` is the descriptor (POSIX) or the HANDLE (Windows).
class FileHandle {
 public:
  static constexpr std::intptr_t kNone = -1;
  FileHandle() = default;
  explicit FileHandle(std::intptr_t value) : value_(value) {}
  FileHandle(FileHandle&& other) noexcept : value_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool open() const { return value_ != kNone; }
  std::intptr_t value() const { return value_; }
  std::intptr_t release() {
    const std::intptr_t v = value_;
    value_ = kNone;
    return v;
  }

 private:
  std::intptr_t value_ = kNone;
};

/// A failed system call: the system's own error code (errno on POSIX,
/// GetLastError() on Windows), 0 for success. `kind` sorts out the few
/// failures the program words itself.
struct SystemError {
  enum class Kind { kNone, kNotFound, kIsDirectory, kHeldByAnotherProgram, kLocked, kOther };
  Kind kind = Kind::kNone;
  int code = 0;
  bool ok() const { return kind == Kind::kNone; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens an existing file for reading. A directory is refused
  /// (kIsDirectory) before any read.
  virtual SystemError OpenForReading(std::string_view path, FileHandle* file) = 0;
  /// Reads up to `size` bytes at `offset` (64-bit on every platform);
  /// `*got` is 0 at the end of the file. Retries interrupted calls.
  virtual SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer,
                             std::size_t size, std::size_t* got) = 0;

  /// Opens `path` for writing, creating it when missing, never truncating
  /// it; `*regular` tells whether it is a regular file (not a device or a
  /// pipe). A pipe without a reader fails at once where the system can say so.
  /// Binary mode: the caller writes its own line ends.
  virtual SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) = 0;
  /// Writes all `size` bytes or fails.
  virtual SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) = 0;
  /// Cuts the file to length 0 at position 0.
  virtual SystemError Truncate(const FileHandle& file) = 0;
  /// Makes what was written durable (fsync / FlushFileBuffers).
  virtual SystemError Flush(const FileHandle& file) = 0;
  /// Closes the file, reporting a failure the close itself detected.
  virtual SystemError Close(FileHandle* file) = 0;

  /// Creates a new, empty, private file in the directory of `target`, named
  /// `target` followed by "." and six characters, and opens it for writing.
  /// `target` is first resolved to the file it names (through links).
  virtual SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                            FileHandle* file) = 0;
  /// Moves `from` over `to` in one step: `to` then holds `from`'s bytes or
  /// its old bytes, never a mixture. A target held open by another program
  /// is retried briefly, then fails with kHeldByAnotherProgram.
  virtual SystemError Replace(std::string_view from, std::string_view to) = 0;
  /// Removes a file.
  virtual SystemError Remove(std::string_view path) = 0;

  /// Whether `path` names an existing directory, and an existing file that
  /// is not one.
  virtual bool IsDirectory(std::string_view path) = 0;
  virtual bool IsRegularFile(std::string_view path) = 0;

  struct ListedName {
    std::string_view name;  // bare name, UTF-8
    bool regular_file;      // a regular file, or a link to one
  };
  /// Calls `visit` for every name in `directory` but "." and "..", in no
  /// particular order. Fails when the directory cannot be opened or the
  /// listing breaks off.
  virtual SystemError ListNames(std::string_view directory,
                                const std::function<void(const ListedName&)>& visit) = 0;

  /// The full (absolute) path of `name`, relative names taken against the
  /// process's current directory. The only service that reads it.
  virtual SystemError FullPath(std::string_view name, std::string* full) = 0;

  /// Takes the advisory run lock of `directory`: held until `*lock` is
  /// closed or the process ends, whichever comes first. A lock held by
  /// another process fails at once with kLocked. Adds no file to the
  /// directory that a listing of LCD files could take.
  virtual SystemError LockDirectory(std::string_view directory, FileHandle* lock) = 0;

  /// The system's text for `error` ("Permission denied"), one line, UTF-8.
  virtual std::string ErrorText(const SystemError& error) = 0;
};

/// The file system of the system the program was built for.
FileSystem& SystemFileSystem();

}  // namespace kestrin
