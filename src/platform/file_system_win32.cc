// The file system on the Windows wide-character API. Every path arrives as
// UTF-8 and is converted to UTF-16 at the call; every file is a HANDLE, so
// there is no C runtime text mode anywhere: bytes go through unchanged.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/utf16_win32.h"

namespace kestrin {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (open()) ::CloseHandle(reinterpret_cast<HANDLE>(value_));
    value_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (open()) ::CloseHandle(reinterpret_cast<HANDLE>(value_));
}

namespace {

// FileHandle keeps a HANDLE in its integer; INVALID_HANDLE_VALUE is -1,
// FileHandle::kNone.
static_assert(sizeof(HANDLE) == sizeof(std::intptr_t));

// One ReadFile or WriteFile moves at most this many bytes.
constexpr DWORD kMaxTransfer = DWORD{1} << 30;

// How long a replace waits for another program to let go of the file.
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplacePauseMs = 50;

// Takes the lock of kLockByteOffset on `h` without waiting: exclusive or
// shared. Wine and Samba pass these locks on as POSIX byte-range locks of the
// same byte, which the Linux program takes too.
bool LockByte(HANDLE h, bool exclusive) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(kLockByteOffset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(kLockByteOffset) >> 32);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return ::LockFileEx(h, flags, 0, 1, 0, &at) != FALSE;
}

// Whether a failed LockByte met another holder's lock.
bool HeldElsewhere(DWORD code) {
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ||
         code == ERROR_SHARING_VIOLATION;
}

HANDLE Native(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.value()); }

SystemError Failed(SystemError::Kind kind, DWORD code) {
  return SystemError{kind, static_cast<int>(code)};
}

// Sorts out the failures that the program words itself.
SystemError FromCode(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // a file where a directory was needed
      return Failed(SystemError::Kind::kNotFound, code);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Failed(SystemError::Kind::kHeldByAnotherProgram, code);
    default:
      return Failed(SystemError::Kind::kOther, code);
  }
}

SystemError LastError() { return FromCode(::GetLastError()); }

// `path` as a Windows name; ERROR_INVALID_NAME for an empty one, one that
// holds a NUL, and text that is not UTF-8.
SystemError WidePath(std::string_view path, std::wstring* wide) {
  if (path.empty() || !Utf8ToWide(path, wide)) return FromCode(ERROR_INVALID_NAME);
  return SystemError{};
}

bool EndsWithSeparator(std::wstring_view path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

// The name under which a handle was opened, from GetFinalPathNameByHandleW,
// without the "\\?\" that it puts before a local path or the "\\?\UNC"
// before a network path.
SystemError FinalPath(HANDLE handle, std::wstring* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0) return LastError();
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n);  // n counts the terminating NUL when the buffer is short
  }
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLocal = L"\\\\?\\";
  if (buffer.starts_with(kUnc)) {
    *path = L"\\\\" + buffer.substr(kUnc.size());
  } else if (buffer.starts_with(kLocal)) {
    *path = buffer.substr(kLocal.size());
  } else {
    *path = buffer;
  }
  return SystemError{};
}

// `path`, a full path whose separators are all backslashes, in a form that
// every file function takes once `added` more characters follow it: as it is
// while that stays shorter than MAX_PATH, the limit of the plain form, and
// after "\\?\" (a network path after "\\?\UNC") beyond.
std::wstring WithoutLengthLimit(std::wstring path, std::size_t added) {
  if (path.size() + added < MAX_PATH) return path;
  if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC" + path.substr(1);
  return L"\\\\?\\" + path;
}

// Ok when the directory of the search `pattern` ("...\\*") is still there;
// the failure to find it otherwise (a directory removed while, or just
// before, it was listed).
SystemError DirectoryStillThere(std::wstring_view pattern) {
  const std::wstring directory(pattern.substr(0, pattern.size() - 1));
  const DWORD attributes = ::GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // As the search itself says of a directory that is not there.
    const DWORD code = ::GetLastError();
    return FromCode(code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FromCode(ERROR_DIRECTORY);
  return SystemError{};
}

// Whether another handle has `path` open (a spreadsheet, an editor, a virus
// scanner): then no exclusive open succeeds. Any open handle stands in the
// way of replacing a file, even one that shares deleting.
bool HeldByAnotherHandle(const std::wstring& path) {
  const HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  const DWORD code = ::GetLastError();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Six characters for a temporary name, from a counter mixed with the time
// and the process id (splitmix64); CREATE_NEW makes the name unique.
std::wstring TemporarySuffix(std::uint64_t attempt) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^
                    (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                    (attempt * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  constexpr std::wstring_view kChars =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kChars[x % kChars.size()];
    x /= kChars.size();
  }
  return suffix;
}

class Win32FileSystem final : public FileSystem {
 public:
  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    std::wstring wide;
    if (SystemError e = WidePath(path, &wide); !e.ok()) return e;
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      // Without backup semantics a directory cannot be opened at all; the
      // system says only "access denied".
      if (code == ERROR_ACCESS_DENIED && IsDirectory(path)) {
        return Failed(SystemError::Kind::kIsDirectory, code);
      }
      return FromCode(code);
    }
    *file = FileHandle(reinterpret_cast<std::intptr_t>(h));
    return SystemError{};
  }

  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    *got = 0;
    if (offset < 0) return FromCode(ERROR_NEGATIVE_SEEK);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const DWORD wanted = size < kMaxTransfer ? static_cast<DWORD>(size) : kMaxTransfer;
    DWORD n = 0;
    if (!::ReadFile(Native(file), buffer, wanted, &n, &at)) {
      const DWORD code = ::GetLastError();
      // Reading at or past the end of a file opened for synchronous access.
      if (code == ERROR_HANDLE_EOF) return SystemError{};
      return FromCode(code);
    }
    *got = n;
    return SystemError{};
  }

  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    *regular = false;
    std::wstring wide;
    if (SystemError e = WidePath(path, &wide); !e.ok()) return e;
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    // OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS behind for an existing file.
    ::SetLastError(ERROR_SUCCESS);
    *file = FileHandle(reinterpret_cast<std::intptr_t>(h));
    *regular = ::GetFileType(h) == FILE_TYPE_DISK;
    return SystemError{};
  }

  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    while (size > 0) {
      const DWORD wanted = size < kMaxTransfer ? static_cast<DWORD>(size) : kMaxTransfer;
      DWORD n = 0;
      if (!::WriteFile(Native(file), data, wanted, &n, nullptr)) return LastError();
      if (n == 0) return FromCode(ERROR_WRITE_FAULT);
      data += n;
      size -= n;
    }
    return SystemError{};
  }

  SystemError Truncate(const FileHandle& file) override {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(Native(file), start, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(Native(file))) {
      return LastError();
    }
    return SystemError{};
  }

  SystemError Flush(const FileHandle& file) override {
    // A console or a pipe has nothing to make durable.
    if (::GetFileType(Native(file)) != FILE_TYPE_DISK) return SystemError{};
    if (!::FlushFileBuffers(Native(file))) return LastError();
    return SystemError{};
  }

  SystemError Close(FileHandle* file) override {
    if (!file->open()) return SystemError{};
    const HANDLE h = reinterpret_cast<HANDLE>(file->release());
    if (!::CloseHandle(h)) return LastError();
    return SystemError{};
  }

  SystemError CreateTemporaryBeside(std::string_view target, std::string* temp_path,
                                    FileHandle* file) override {
    std::wstring wide;
    if (SystemError e = WidePath(target, &wide); !e.ok()) return e;
    // The file that `target` names, through links, so that the temporary
    // file lies on the same volume and the replace is one step.
    std::wstring resolved;
    {
      const HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (h == INVALID_HANDLE_VALUE) return LastError();
      const SystemError e = FinalPath(h, &resolved);
      ::CloseHandle(h);
      if (!e.ok()) {
        // The file is there, but the system cannot name it (Wine gives no
        // final name longer than MAX_PATH): the full path of the name given
        // stands for it.
        std::string full;
        if (const SystemError f = FullPath(target, &full); !f.ok()) return f;
        if (!Utf8ToWide(full, &resolved)) return FromCode(ERROR_INVALID_NAME);
      }
    }
    // A directory reached by its short (8.3) names may be longer than
    // MAX_PATH in its own names. The temporary name adds a point and six
    // characters.
    resolved = WithoutLengthLimit(resolved, 7);
    for (std::uint64_t attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name =
          resolved + std::wstring(kTemporaryMark.begin(), kTemporaryMark.end()) +
          TemporarySuffix(attempt) + std::wstring(kTemporaryEnd.begin(), kTemporaryEnd.end());
      // No write sharing: nobody else writes into it meanwhile.
      const HANDLE h =
          ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        // Where the file system takes no lock, the file stays unlocked; then
        // RemoveUnlessHeld cannot take the lock either and never removes it.
        (void)LockByte(h, true);
        ::SetLastError(ERROR_SUCCESS);
        *file = FileHandle(reinterpret_cast<std::intptr_t>(h));
        *temp_path = WideToUtf8(name);
        return SystemError{};
      }
      const DWORD code = ::GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return FromCode(code);
    }
    return FromCode(ERROR_FILE_EXISTS);
  }

  SystemError Replace(std::string_view from, std::string_view to) override {
    std::wstring wide_from;
    std::wstring wide_to;
    if (SystemError e = WidePath(from, &wide_from); !e.ok()) return e;
    if (SystemError e = WidePath(to, &wide_to); !e.ok()) return e;
    // The C runtime's rename refuses an existing target; MoveFileExW
    // replaces it in one step and returns once the move is on the disk.
    bool probed_free = false;
    for (int attempt = 1;; ++attempt) {
      if (::MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return SystemError{};
      }
      const DWORD code = ::GetLastError();
      // A target open elsewhere makes the move fail with "access denied" or
      // a sharing violation. Only that is waited for, briefly; a read-only
      // target or a directory without write permission fails at once.
      const bool may_be_held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                               code == ERROR_LOCK_VIOLATION;
      const bool held =
          may_be_held && (HeldByAnotherHandle(wide_to) || HeldByAnotherHandle(wide_from));
      if (!held) {
        // The other program may have let go between the move and the
        // probe: the move itself decides, once more, at once.
        if (may_be_held && !probed_free) {
          probed_free = true;
          continue;
        }
        return FromCode(code);
      }
      if (attempt >= kReplaceAttempts) {
        return Failed(SystemError::Kind::kHeldByAnotherProgram, ERROR_SHARING_VIOLATION);
      }
      ::Sleep(kReplacePauseMs);
    }
  }

  SystemError MakeDirectory(std::string_view path) override {
    std::wstring wide;
    if (SystemError e = WidePath(path, &wide); !e.ok()) return e;
    if (!::CreateDirectoryW(wide.c_str(), nullptr)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_ALREADY_EXISTS && IsDirectory(path)) return SystemError{};
      return FromCode(code);
    }
    return SystemError{};
  }

  SystemError Remove(std::string_view path) override {
    std::wstring wide;
    if (SystemError e = WidePath(path, &wide); !e.ok()) return e;
    if (!::DeleteFileW(wide.c_str())) return LastError();
    return SystemError{};
  }

  SystemError RemoveUnlessHeld(std::string_view path) override {
    std::wstring wide;
    if (SystemError e = WidePath(path, &wide); !e.ok()) return e;
    // Every sharing: the writer of the file may have it open. A link is
    // opened itself, not what it leads to.
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    SystemError result;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      result = Failed(SystemError::Kind::kOther, ERROR_INVALID_PARAMETER);
    } else if (!LockByte(h, false)) {
      // A shared lock is refused while the writer holds its exclusive one.
      const DWORD code = ::GetLastError();
      result = Failed(
          HeldElsewhere(code) ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock, code);
    } else {
      // Deleted when this handle closes: the file that was locked, whatever
      // its name leads to by then.
      FILE_DISPOSITION_INFO dispose{};
      dispose.DeleteFile = TRUE;
      if (!::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose)) {
        result = LastError();
      }
    }
    ::CloseHandle(h);
    return result;
  }

  bool IsDirectory(std::string_view path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool IsRegularFile(std::string_view path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
           !IsDeviceName(path);
  }

  bool Exists(std::string_view path) override {
    return Attributes(path) != INVALID_FILE_ATTRIBUTES || IsDeviceName(path);
  }

  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    std::wstring pattern;
    if (SystemError e = WidePath(directory, &pattern); !e.ok()) return e;
    if (!EndsWithSeparator(pattern) && !(pattern.size() == 2 && pattern[1] == L':')) {
      pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      // The root of an empty drive has not even "." and "..", but a
      // directory that is gone is no empty one.
      if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) return FromCode(code);
      return DirectoryStillThere(pattern);
    }
    DWORD code = ERROR_NO_MORE_FILES;
    for (bool more = true; more;) {
      const std::wstring_view name(found.cFileName);
      if (name != L"." && name != L"..") {
        const std::string utf8 = WideToUtf8(name);
        const bool regular =
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                          found.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
        visit(ListedName{utf8, regular, link});
      }
      more = ::FindNextFileW(search, &found) != FALSE;
      if (!more) code = ::GetLastError();
    }
    ::FindClose(search);
    if (code != ERROR_NO_MORE_FILES) return FromCode(code);
    // A directory removed while it was read may list as empty.
    return DirectoryStillThere(pattern);
  }

  SystemError FullPath(std::string_view name, std::string* full) override {
    std::wstring wide;
    if (SystemError e = WidePath(name, &wide); !e.ok()) return e;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                                         buffer.data(), nullptr);
      if (n == 0) return LastError();
      if (n < buffer.size()) {
        buffer.resize(n);
        break;
      }
      buffer.resize(n);  // n counts the terminating NUL when the buffer is short
    }
    *full = WideToUtf8(buffer);
    return SystemError{};
  }

  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    // A handle to the directory itself opened without sharing would shut
    // out everyone who lists the directory (FindFirstFileExW, Explorer, the
    // file-open dialog), and directories take no byte-range locks. So the
    // lock is a byte-range lock of a hidden file in it, the same file and
    // byte as the Linux program locks: Wine and Samba pass it on as a POSIX
    // lock, so runs of both systems on a shared directory exclude each
    // other. The system lets go of it when the handle closes, also when the
    // process dies. The file is left in place (removing it would let a run
    // that opened it a moment earlier lock a file that is no longer the
    // lock). Its name does not end in ".txt": no listing of LCD files takes
    // it.
    std::wstring path;
    if (SystemError e = WidePath(directory, &path); !e.ok()) return e;
    if (!IsDirectory(directory)) return FromCode(ERROR_PATH_NOT_FOUND);
    if (!EndsWithSeparator(path)) path += L'\\';
    path += std::wstring(kLockFileName.begin(), kLockFileName.end());
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    // The directory is there (see above); its lock file is not to be had.
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      // A lock file that this user may not write (read-only, or another
      // user's): no lock of this user's would keep out the runs that can.
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Failed(SystemError::Kind::kLockNotWritable, code);
      }
      return Failed(SystemError::Kind::kCannotLock, code);
    }
    FileHandle held(reinterpret_cast<std::intptr_t>(h));
    if (::GetFileType(h) != FILE_TYPE_DISK) {
      return Failed(SystemError::Kind::kCannotLock, ERROR_INVALID_PARAMETER);
    }
    // A lock file marked read-only is refused as Windows refuses to open it
    // for writing, also where the open succeeded: Wine keeps the mark as
    // Unix permission bits, which do not stop root. Every user meets the
    // same refusal then, whatever the system lets them write.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Failed(SystemError::Kind::kLockNotWritable, ERROR_ACCESS_DENIED);
    }
    if (!LockByte(h, true)) {
      const DWORD code = ::GetLastError();
      return Failed(
          HeldElsewhere(code) ? SystemError::Kind::kLocked : SystemError::Kind::kCannotLock, code);
    }
    // OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS behind for an existing file.
    ::SetLastError(ERROR_SUCCESS);
    *lock = std::move(held);
    return SystemError{};
  }

  std::string ErrorText(const SystemError& error) override {
    if (error.kind == SystemError::Kind::kHeldByAnotherProgram) return std::string(kHeldText);
    if (error.kind == SystemError::Kind::kNotRegularFile) return std::string(kNotRegularText);
    if (error.kind == SystemError::Kind::kCannotLock) {
      // The lock is a file of the directory, which the user can see to.
      return "its lock file " + std::string(kLockFileName) + " cannot be opened (" +
             SystemText(static_cast<DWORD>(error.code)) +
             "); if a file or directory of that name is there, remove it";
    }
    return SystemText(static_cast<DWORD>(error.code));
  }

  // The system's own text for `code`, on one line.
  static std::string SystemText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text),
        0, nullptr);
    std::wstring message;
    if (n > 0 && text != nullptr) message.assign(text, n);
    if (text != nullptr) ::LocalFree(text);
    // One line: the system's text ends with CR LF, and a few have more.
    for (wchar_t& c : message) {
      if (c == L'\r' || c == L'\n') c = L' ';
    }
    while (!message.empty() && message.back() == L' ') message.pop_back();
    if (message.empty()) return "system error " + std::to_string(code);
    return WideToUtf8(message);
  }

  std::intptr_t StandardOutput() override {
    return reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
  }

 private:
  // Whether `path` names a device ("NUL", "CON", "COM1", "\\.\PIPE\x"):
  // its full path starts with "\\.\".
  bool IsDeviceName(std::string_view path) {
    std::string full;
    return FullPath(path, &full).ok() && full.starts_with("\\\\.\\");
  }

  static DWORD Attributes(std::string_view path) {
    std::wstring wide;
    if (!WidePath(path, &wide).ok()) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(wide.c_str());
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace kestrin
