// Errors as values.
//
// A `Status` is either ok, an abandoned run (the reason is already in the
// log), or an I/O failure that names the file and what failed. The library
// never ends the process: the program's top level turns an I/O failure into
// the fatal I/O error diagnostic and its exit status.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kestrin {

// [[nodiscard]]: a failure that is ignored does not compile; where one is
// dropped on purpose, `(void)` says so.
class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kAbandoned, kIoError };

  Status() = default;
  static Status Ok() { return {}; }
  /// The run was abandoned; the record that says why has been written.
  static Status Abandoned() { return Status(Code::kAbandoned, {}, {}); }
  /// `file` is the name the user knows the file by; `what` says what failed.
  static Status IoError(std::string_view file, std::string_view what) {
    return Status(Code::kIoError, std::string(file), std::string(what));
  }
  /// A failure that the system explained: `what` is "ACTION: REASON", with
  /// `reason` the system's own text (FileSystem::ErrorText).
  static Status IoError(std::string_view file, std::string_view action, std::string_view reason) {
    std::string what(action);
    what += ": ";
    what += reason;
    return Status(Code::kIoError, std::string(file), std::move(what));
  }

  bool ok() const { return code_ == Code::kOk; }
  bool abandoned() const { return code_ == Code::kAbandoned; }
  bool io_error() const { return code_ == Code::kIoError; }
  Code code() const { return code_; }
  const std::string& file() const { return file_; }
  const std::string& what() const { return what_; }

  /// "FILE: WHAT" for an I/O failure, "abandoned" or "ok" otherwise.
  std::string ToString() const;

 private:
  Status(Code code, std::string file, std::string what)
      : code_(code), file_(std::move(file)), what_(std::move(what)) {}

  Code code_ = Code::kOk;
  std::string file_;
  std::string what_;
};

/// The outcome of a read or a conversion: `ok`, `end` (nothing more to
/// read), `error` (what failed is kept by the reader). Kept apart from
/// Status, which says how a run goes on.
enum class [[nodiscard]] ReadResult{ok, end, error};

}  // namespace kestrin
