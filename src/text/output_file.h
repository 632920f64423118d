// Line-by-line writing of a text file or of the console.
//
// A file opened for writing is created when it does not exist and is not
// emptied when it does: its old content stays until the first line is
// written, and from then on it holds exactly the lines written since. A file
// that receives no line keeps its old content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/status.h"

namespace kestrin {

class OutputFile {
 public:
  /// Whether every line goes to the device as soon as it is written.
  enum class Flush { kEachLine, kWhenFull };

  /// Writes through `fs`, which must outlive this object.
  explicit OutputFile(FileSystem& fs) : fs_(fs) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens or creates `path` (lines end in CR LF). `display_name` is the name
  /// failures report. Fails when the file cannot be opened or created, or is
  /// a directory.
  Status open_for_writing(std::string_view path, std::string_view display_name, Flush flush);
  /// Opens `path` to be replaced as a whole when it is closed (lines end in
  /// CR LF, buffered): `path` is created, empty, when it does not exist, and
  /// otherwise keeps its content while lines are written. The lines go to a
  /// temporary file beside it (beside the file a link points to), which
  /// close_file moves over it in one step with the permissions it had; so
  /// `path` holds either its old content or every line written, never part
  /// of them. A file that receives no line keeps its old content. When
  /// `path` is not a regular file (a device, a pipe) there is nothing to
  /// replace: lines go to it directly, each at once, as with
  /// open_for_writing and Flush::kEachLine.
  /// Fails when `path` cannot be opened or created, is a directory, or no
  /// temporary file can be created beside it.
  Status open_for_replacing(std::string_view path, std::string_view display_name);
  /// Writes to a file already open that this object does not own, such as
  /// standard output: `handle` is its FileHandle value (a descriptor on
  /// POSIX, a HANDLE on Windows). Lines end in `line_end`. Nothing is
  /// emptied, and closing only lets the file go. Such a file is for
  /// information only: a write that fails (a closed pipe, a full disk) is
  /// dropped, and so is every later one; the calls still return Ok.
  void attach(std::intptr_t handle, std::string_view display_name, std::string_view line_end);

  /// Writes `line` and the line end. On the first line of a file opened by
  /// open_for_writing, the old content is dropped first.
  Status write_line(std::string_view line);
  /// A free-form text line: one blank, then the text, at most 79 characters a
  /// line; a longer text goes on over further lines that each start with one
  /// blank and take the next 78 characters. An empty text gives one blank.
  Status write_free_text(std::string_view text);

  /// Sends buffered lines to the device.
  Status flush();
  /// Makes a file opened by open_for_replacing ready to be put in place
  /// without putting it there: flushes its lines to the temporary file,
  /// makes them durable and closes it. The target keeps its old content
  /// until close_file or PutInPlaceTogether moves the temporary file over
  /// it. A file that received no line, or whose write failed, is discarded
  /// (its target keeps its old content; after a failed write, the failure
  /// is returned); so is the file after any failure here. Other files are
  /// closed as by close_file.
  Status finish();
  /// Flushes and closes. Closing a file that is not open does nothing.
  /// A file opened by open_for_replacing that received lines is moved over
  /// its target now (finish, then the move), also one already finished;
  /// after a failed write (or a failure here) the temporary file is removed
  /// and the target keeps its old content.
  Status close_file();
  /// Closes without keeping what was written to a file opened by
  /// open_for_replacing, finished or not: its temporary file is removed and
  /// the target keeps its old content. Other files are closed as by close_file, failures
  /// ignored. The destructor discards.
  void discard();

  bool is_open() const { return file_.open(); }
  /// Whether a finished file waits to be put in place.
  bool finished() const { return finished_; }
  const std::string& name() const { return name_; }

 private:
  friend Status PutInPlaceTogether(std::span<OutputFile* const> files);

  Status put(std::string_view bytes);
  Status write_all(const char* data, std::size_t size);
  // The failure of `action` that the system reported as `error`.
  Status failed(std::string_view action, const SystemError& error) {
    return Status::IoError(name_, action, fs_.ErrorText(error));
  }

  FileSystem& fs_;
  FileHandle file_;
  bool replacing_ = false;   // lines go to temp_path_ until close_file
  bool finished_ = false;    // temp_path_ is complete and closed (finish)
  bool failed_ = false;      // a write failed: the lines written are not whole
  std::string target_path_;  // the file replaced, links followed
  std::string temp_path_;
  bool owned_ = false;
  bool informational_ = false;  // attached: failed writes are dropped
  bool regular_ = false;
  bool written_ = false;
  Flush flush_ = Flush::kEachLine;
  std::string name_;
  std::string line_end_ = "\r\n";
  std::size_t used_ = 0;
  std::array<char, 16 * 1024> buffer_;
};

/// Puts the finished files of one run in place together, so that the files
/// in place never mix two runs (a run killed at any instant included):
/// `files[0]` is the file the others describe (the table), the others (the
/// log, the report) describe it. Each is finished first (finish); files
/// that are not open, or hold nothing to put in place (no line, or not a
/// regular file, which was written directly), are passed over. Then:
///  1. each other file's old content is moved aside to a temporary name
///     beside it (kTemporaryMark), so that no old log or report stands
///     beside a new table;
///  2. the first file is moved over its target;
///  3. each other file is moved into place (taking the permissions of the
///     old content it replaces), which drops the old content for good.
/// A failure before step 2 has completed (of finish, of a move aside, of
/// the move of the first file) puts the old contents back and discards
/// every new file: the targets hold what they held, and the failure is
/// returned as it is. A failure in step 3 leaves the first file new and
/// that file missing (neither old nor new), goes on with the rest, and
/// returns the first such failure with a sentence that says which files are
/// this run's and which are missing; a failure to put an old content back
/// says the same. What a killed process leaves under temporary names, the
/// next RemoveReplacementTemporaries removes.
/// REQUIRES: every open file was opened by open_for_replacing, through one
/// FileSystem, and `files` is not empty.
Status PutInPlaceTogether(std::span<OutputFile* const> files);

/// Width of a free-form output line, its leading blank included.
inline constexpr std::size_t kFreeFormLineWidth = 79;

/// Whether `name` is the name of a temporary file that open_for_replacing
/// makes beside a file named `target_name`: the target's name,
/// kTemporaryMark, six letters or digits and kTemporaryEnd
/// ("KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp"), letter case as given.
bool IsReplacementTemporaryName(std::string_view name, std::string_view target_name);

/// Removes from `directory` the temporary files that open_for_replacing made
/// beside `target_name` and that no close_file or discard removed, because
/// the process that wrote them was killed: the regular files whose names
/// IsReplacementTemporaryName takes and whose lock no open file holds
/// (FileSystem::RemoveUnlessHeld): a live writer's file stays, whoever
/// writes it. Every other name is kept, also a link or a directory of such
/// a name. Returns how many were removed; one that cannot be removed, or a
/// directory that cannot be read, is left as it is.
int RemoveReplacementTemporaries(FileSystem& fs, std::string_view directory,
                                 std::string_view target_name);
/// The same for the temporary files of every name of `target_names`, from
/// one listing of `directory`; returns how many were removed in all.
int RemoveReplacementTemporaries(FileSystem& fs, std::string_view directory,
                                 std::span<const std::string_view> target_names);

}  // namespace kestrin
