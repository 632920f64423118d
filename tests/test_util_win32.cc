// The system part of the tests' helpers on Windows: temporary directories
// with random names, and the built program started with CreateProcessW.
#include <windows.h>

#include <random>

#include "platform/utf16_win32.h"
#include "test_util.h"

namespace kestrin::test {

namespace {

std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  if (!Utf8ToWide(utf8, &wide))
    throw std::runtime_error("not a Windows text: " + std::string(utf8));
  return wide;
}

// `arg` quoted so that the C runtime's parser of the command line gives it
// back unchanged: blanks and quotation marks inside quotes, a quotation mark
// escaped by a backslash, and backslashes doubled only where a quotation mark
// follows them.
void AppendQuoted(std::wstring_view arg, std::wstring* line) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line->append(arg);
    return;
  }
  line->push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line->append(2 * backslashes + 1, L'\\');
    } else {
      line->append(backslashes, L'\\');
    }
    backslashes = 0;
    line->push_back(c);
  }
  line->append(2 * backslashes, L'\\');
  line->push_back(L'"');
}

// A file for the child's standard input or output, which the child inherits.
HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a file for the program");
  return h;
}

class Handles {
 public:
  ~Handles() { close_all(); }
  HANDLE add(HANDLE h) {
    handles_.push_back(h);
    return h;
  }
  void close_all() {
    for (HANDLE h : handles_) ::CloseHandle(h);
    handles_.clear();
  }

 private:
  std::vector<HANDLE> handles_;
};

}  // namespace

SystemFailure Expected(Failure failure) {
  DWORD code = 0;
  switch (failure) {
    case Failure::kAccessDenied:
    case Failure::kDirectoryWritten:  // a directory cannot be opened for writing at all
      code = ERROR_ACCESS_DENIED;
      break;
    case Failure::kOutOfMemory:
      code = ERROR_NOT_ENOUGH_MEMORY;
      break;
    case Failure::kDeviceError:
      code = ERROR_IO_DEVICE;
      break;
    case Failure::kNoSuchFile:
      code = ERROR_FILE_NOT_FOUND;
      break;
    case Failure::kNoSuchDirectory:
    case Failure::kNotADirectory:  // a path through a file is a path not found
      code = ERROR_PATH_NOT_FOUND;
      break;
    case Failure::kNoLocks:
      code = ERROR_LOCK_FAILED;
      break;
  }
  const int value = static_cast<int>(code);
  return {value, SystemFileSystem().ErrorText(SystemError{SystemError::Kind::kOther, value})};
}

ScopedTempDir::ScopedTempDir(const fs::path& parent) {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = parent / ("kestrin-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      // The long form: the temporary directory may be named in 8.3 form.
      path_ = fs::canonical(candidate);
      return;
    }
    if (attempt == 100) throw std::runtime_error("cannot make a temporary directory");
  }
}

ScopedTempDir::~ScopedTempDir() {
  // Under Wine a program that has just ended may hold a file a moment longer
  // (see RunKestrin).
  for (int attempt = 0; attempt < 150; ++attempt) {
    std::error_code error;
    fs::remove_all(path_, error);
    if (!error || !fs::exists(path_, error)) return;
    ::Sleep(20);
  }
}

ProgramRun RunKestrin(const std::vector<std::string>& args, const fs::path& work_dir) {
  // Under Wine a program that has just ended keeps its standard error open
  // a moment longer (up to a second): the files of each run are removed
  // once read where they can be, and with their directory, which serves
  // every run of this process, when the tests end.
  static const ScopedTempDir capture;
  // A new pair of names (CREATE_NEW: never one that an earlier run still
  // holds).
  const std::string number = std::to_string(std::random_device()());
  const std::wstring out_path = Wide(capture.file("stdout-" + number));
  const std::wstring err_path = Wide(capture.file("stderr-" + number));
  Handles handles;
  const HANDLE in = handles.add(InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING));
  const HANDLE out = handles.add(InheritableFile(out_path, GENERIC_WRITE, CREATE_NEW));
  const HANDLE err = handles.add(InheritableFile(err_path, GENERIC_WRITE, CREATE_NEW));

  const std::wstring program = Wide(KESTRIN_BINARY);
  std::wstring line;
  AppendQuoted(program, &line);
  for (const std::string& arg : args) {
    line.push_back(L' ');
    AppendQuoted(Wide(arg), &line);
  }
  const std::wstring directory = work_dir.empty() ? std::wstring() : work_dir.wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // The child inherits the three handles above; the tests' other handles
  // (a held output, a run lock) are not inheritable.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, directory.empty() ? nullptr : directory.c_str(), &startup,
                        &process)) {
    throw std::runtime_error("cannot start " KESTRIN_BINARY ": error " +
                             std::to_string(::GetLastError()));
  }
  handles.add(process.hThread);
  handles.add(process.hProcess);

  ProgramRun run;
  if (::WaitForSingleObject(process.hProcess, 2 * 60 * 1000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    run.exit_status = -2;
  } else {
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) run.exit_status = static_cast<int>(code);
  }
  run.out = ReadFileBytes(fs::path(out_path));
  run.err = ReadFileBytes(fs::path(err_path));
  handles.close_all();
  ::DeleteFileW(out_path.c_str());
  ::DeleteFileW(err_path.c_str());
  return run;
}

}  // namespace kestrin::test
