// Line-by-line writing of a text file or of the console.
//
// A file opened for writing is created when it does not exist and is not
// emptied when it does: its old content stays until the first line is
// written, and from then on it holds exactly the lines written since. A file
// that receives no line keeps its old content.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/status.h"

namespace kestrin {

class OutputFile {
 public:
  /// Whether every line goes to the device as soon as it is written.
  enum class Flush { kEachLine, kWhenFull };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens or creates `path` (lines end in CR LF). `display_name` is the name
  /// failures report. Fails when the file cannot be opened or created, or is
  /// a directory.
  Status open_for_writing(std::string_view path, std::string_view display_name, Flush flush);
  /// Writes to an already open descriptor that this object does not own, such
  /// as standard output; lines end in `line_end`. Nothing is emptied.
  void attach(int fd, std::string_view display_name, std::string_view line_end);

  /// Writes `line` and the line end. On the first line of a file opened by
  /// open_for_writing, the old content is dropped first.
  Status write_line(std::string_view line);
  /// A free-form text line: one blank, then the text, at most 79 characters a
  /// line; a longer text goes on over further lines that each start with one
  /// blank and take the next 78 characters. An empty text gives one blank.
  Status write_free_text(std::string_view text);

  /// Sends buffered lines to the device.
  Status flush();
  /// Flushes and closes. Closing a file that is not open does nothing.
  Status close_file();

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  Status put(std::string_view bytes);
  Status write_all(const char* data, std::size_t size);

  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
  bool written_ = false;
  Flush flush_ = Flush::kEachLine;
  std::string name_;
  std::string line_end_ = "\r\n";
  std::size_t used_ = 0;
  std::array<char, 16 * 1024> buffer_;
};

/// Width of a free-form output line, its leading blank included.
inline constexpr std::size_t kFreeFormLineWidth = 79;

}  // namespace kestrin
