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
  enum class Kind {
    kNone,
    kNotFound,
    kIsDirectory,
    kHeldByAnotherProgram,
    kLocked,           // LockDirectory, RemoveUnlessHeld: another holder has the lock
    kCannotLock,       // LockDirectory, RemoveUnlessHeld: the system refused the lock
    kLockNotWritable,  // LockDirectory: the lock file is there, but not to be opened for writing
    kNotRegularFile,   // OpenForWriting: a FIFO without a reader, or another special file
    kOther,
  };
  Kind kind = Kind::kNone;
  int code = 0;
  bool ok() const { return kind == Kind::kNone; }
};

/// The name of the file whose lock is the run lock of a directory
/// (LockDirectory). It stays in the directory once made.
inline constexpr std::string_view kLockFileName = "KESTRIN.Lock";

/// What CreateTemporaryBeside puts between the target's name and six random
/// letters or digits, and after them: "KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp".
/// Nobody names a copy of a file like this.
inline constexpr std::string_view kTemporaryMark = ".~kestrin-";
inline constexpr std::string_view kTemporaryEnd = ".tmp";
inline constexpr std::size_t kTemporaryRandomLength = 6;

/// The one byte that the locks of LockDirectory and CreateTemporaryBeside
/// cover, on both systems alike, so that a Linux and a Windows program that
/// share a directory over the network see each other's locks. It lies far
/// past any content: Windows enforces byte-range locks on reads and writes,
/// and nobody reads or writes there.
inline constexpr std::int64_t kLockByteOffset = std::int64_t{1} << 40;

/// What ErrorText says of a file that another program holds open.
inline constexpr std::string_view kHeldText =
    "another program has the file open; close it there and run again";
/// What ErrorText says of a name to write that is no regular file.
inline constexpr std::string_view kNotRegularText =
    "it is not a regular file but a FIFO or a device; remove it and run again";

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
  /// pipe). A pipe without a reader fails at once (kNotRegularFile) where the
  /// system can say so.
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
  /// `target`, kTemporaryMark, six random letters or digits and
  /// kTemporaryEnd, and opens it for writing. `target` is first resolved to
  /// the file it names (through links). The open file holds the lock of
  /// its kLockByteOffset until it is closed or the process ends (where the
  /// file system takes locks), so RemoveUnlessHeld leaves it alone.
  virtual SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                            FileHandle* file) = 0;
  /// Moves `from` over `to` in one step: `to` then holds `from`'s bytes or
  /// its old bytes, never a mixture. On POSIX the moved file first takes the
  /// permission bits (and, where the system lets it, the owner) of the file
  /// it replaces. A target held open by another program is retried briefly,
  /// then fails with kHeldByAnotherProgram.
  virtual SystemError Replace(std::string_view from, std::string_view to) = 0;
  /// Removes a file.
  virtual SystemError Remove(std::string_view path) = 0;
  /// Removes the regular file `path` only when no open file anywhere holds
  /// the lock of its kLockByteOffset (a file of CreateTemporaryBeside that
  /// its writer still has open, in this process or another, on this
  /// computer or another one that shares the directory). kLocked when one
  /// does; kCannotLock when the file system takes no lock: then nobody can
  /// tell, and the file stays. A link or anything but a regular file stays
  /// too (kOther).
  virtual SystemError RemoveUnlessHeld(std::string_view path) = 0;

  /// Makes the directory `path` (its parent must exist). A directory of that
  /// name already there is no failure.
  virtual SystemError MakeDirectory(std::string_view path) = 0;
  /// Whether `path` names an existing directory that this process may
  /// enter: one whose files it can reach by name.
  virtual bool IsDirectory(std::string_view path) = 0;
  /// Whether `path` names an existing regular file of a directory. A name
  /// that stands for a device or for what a descriptor of a process holds is
  /// not one, even where that is a regular file: "NUL" on Windows,
  /// /dev/stdin, /dev/fd/N and /proc/PID/fd/N on Linux.
  virtual bool IsRegularFile(std::string_view path) = 0;
  /// Whether `path` names anything: a file, a directory, a device, a pipe.
  virtual bool Exists(std::string_view path) = 0;

  struct ListedName {
    std::string_view name;  // bare name, UTF-8
    bool regular_file;      // a regular file, or a link to one
    bool symbolic_link;     // a link (regular_file tells what it leads to)
  };
  /// Calls `visit` for every name in `directory` but "." and "..", in no
  /// particular order. Fails when the directory cannot be opened, when the
  /// listing breaks off, and (kNotFound) when the directory is gone at its
  /// end: one removed while it was read lists as empty.
  virtual SystemError ListNames(std::string_view directory,
                                const std::function<void(const ListedName&)>& visit) = 0;

  /// The full (absolute) path of `name`, relative names taken against the
  /// process's current directory (the only service that reads it). "." and
  /// ".." and doubled separators are taken by the text alone, as Windows
  /// does: nothing needs to exist, and no link is followed. A trailing
  /// separator stays.
  virtual SystemError FullPath(std::string_view name, std::string* full) = 0;

  /// Takes the run lock of `directory`: the lock of kLockByteOffset of the
  /// file kLockFileName in it, made where missing and left in place, the
  /// same file and byte on every system. Held until `*lock` is closed or the
  /// process ends, whichever comes first. A lock held by another holder
  /// (another process, another LockDirectory of this one, a program of the
  /// other system on a shared directory) fails at once with kLocked; a
  /// directory that is not there with kNotFound; a lock file that is there
  /// but that this user may not open for writing (another user's, made
  /// read-only) with kLockNotWritable, `code` the system's reason: no lock
  /// that this user could take instead would keep out the runs that can
  /// write it; a lock file that cannot be made or opened otherwise, or a
  /// file system that takes no lock, with kCannotLock.
  /// On POSIX, a lock file that is a symbolic link, a directory or no
  /// regular file fails with kCannotLock and ELOOP, EISDIR or ESPIPE, whose
  /// ErrorText names the file and says what it is (the Windows ErrorText of
  /// kCannotLock names it always).
  /// A program started by this process does not inherit the lock.
  virtual SystemError LockDirectory(std::string_view directory, FileHandle* lock) = 0;

  /// The system's text for `error` ("Permission denied"), one line, UTF-8;
  /// for kHeldByAnotherProgram the program's own words (kHeldText), which
  /// say what to do: the systems' words for it differ ("Sharing violation.").
  virtual std::string ErrorText(const SystemError& error) = 0;

  /// The process's standard output, as the value of a FileHandle that the
  /// caller does not own (for OutputFile::attach): never to be closed.
  virtual std::intptr_t StandardOutput() = 0;
};

/// The file system of the system the program was built for. Reached only
/// where the program starts (and in tests): everything else is handed the
/// FileSystem it uses.
FileSystem& SystemFileSystem();

/// A file system that passes every call on to another one: the base of one
/// that changes a few services and keeps the rest (a test's listing that
/// fails, say).
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    return target_.OpenForReading(path, file);
  }
  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    return target_.ReadAt(file, offset, buffer, size, got);
  }
  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    return target_.OpenForWriting(path, file, regular);
  }
  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    return target_.WriteAll(file, data, size);
  }
  SystemError Truncate(const FileHandle& file) override { return target_.Truncate(file); }
  SystemError Flush(const FileHandle& file) override { return target_.Flush(file); }
  SystemError Close(FileHandle* file) override { return target_.Close(file); }
  SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                    FileHandle* file) override {
    return target_.CreateTemporaryBeside(target, temp_path, file);
  }
  SystemError Replace(std::string_view from, std::string_view to) override {
    return target_.Replace(from, to);
  }
  SystemError Remove(std::string_view path) override { return target_.Remove(path); }
  SystemError RemoveUnlessHeld(std::string_view path) override {
    return target_.RemoveUnlessHeld(path);
  }
  SystemError MakeDirectory(std::string_view path) override { return target_.MakeDirectory(path); }
  bool IsDirectory(std::string_view path) override { return target_.IsDirectory(path); }
  bool IsRegularFile(std::string_view path) override { return target_.IsRegularFile(path); }
  bool Exists(std::string_view path) override { return target_.Exists(path); }
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    return target_.ListNames(directory, visit);
  }
  SystemError FullPath(std::string_view name, std::string* full) override {
    return target_.FullPath(name, full);
  }
  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    return target_.LockDirectory(directory, lock);
  }
  std::string ErrorText(const SystemError& error) override { return target_.ErrorText(error); }
  std::intptr_t StandardOutput() override { return target_.StandardOutput(); }

 protected:
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace kestrin
