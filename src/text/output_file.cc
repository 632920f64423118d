#include "text/output_file.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/path_rules.h"

namespace kestrin {

namespace {

// What CreateTemporaryBeside puts after the target's name.
constexpr std::size_t kTemporarySuffixLength =
    kTemporaryMark.size() + kTemporaryRandomLength + kTemporaryEnd.size();

}  // namespace

OutputFile::~OutputFile() { discard(); }

Status OutputFile::open_for_writing(std::string_view path, std::string_view display_name,
                                    Flush flush) {
  (void)close_file();
  name_.assign(display_name);
  FileHandle opened;
  bool regular = false;
  const SystemError e = fs_.OpenForWriting(path, &opened, &regular);
  if (!e.ok()) return failed("cannot open for writing", e);
  file_ = std::move(opened);
  owned_ = true;
  informational_ = false;
  regular_ = regular;
  written_ = false;
  failed_ = false;
  replacing_ = false;
  flush_ = flush;
  line_end_ = "\r\n";
  used_ = 0;
  return Status::Ok();
}

Status OutputFile::open_for_replacing(std::string_view path, std::string_view display_name) {
  Status s = open_for_writing(path, display_name, Flush::kWhenFull);
  if (!s.ok()) return s;
  // A device or a pipe takes each line at once, so that a failure shows
  // before the run goes on.
  if (!regular_) {
    flush_ = Flush::kEachLine;
    return s;
  }
  // The file exists now; what is replaced is the file itself, also when
  // `path` is a link to it, and the temporary file must be on its file
  // system for the move to be one step.
  std::string temp_path;
  FileHandle temp;
  const SystemError e = fs_.CreateTemporaryBeside(path, &temp_path, &temp);
  if (!e.ok()) {
    (void)close_file();
    return failed("cannot create a temporary file beside it", e);
  }
  (void)fs_.Close(&file_);
  file_ = std::move(temp);
  temp_path_ = std::move(temp_path);
  // The temporary file is named after the file that `path` leads to.
  target_path_ = temp_path_.substr(0, temp_path_.size() - kTemporarySuffixLength);
  replacing_ = true;
  regular_ = false;  // the temporary file starts empty: nothing to drop
  return Status::Ok();
}

void OutputFile::attach(std::intptr_t handle, std::string_view display_name,
                        std::string_view line_end) {
  (void)close_file();
  file_ = FileHandle(handle);
  owned_ = false;
  informational_ = true;
  regular_ = false;
  written_ = true;
  failed_ = false;
  replacing_ = false;
  flush_ = Flush::kEachLine;
  name_.assign(display_name);
  line_end_.assign(line_end);
  used_ = 0;
}

Status OutputFile::write_all(const char* data, std::size_t size) {
  if (informational_ && failed_) return Status::Ok();
  const SystemError e = fs_.WriteAll(file_, data, size);
  if (e.ok()) return Status::Ok();
  failed_ = true;
  if (informational_) return Status::Ok();
  return failed("write failed", e);
}

Status OutputFile::flush() {
  if (!file_.open() || used_ == 0) return Status::Ok();
  const std::size_t n = used_;
  used_ = 0;
  return write_all(buffer_.data(), n);
}

Status OutputFile::put(std::string_view bytes) {
  if (used_ + bytes.size() > buffer_.size()) {
    Status s = flush();
    if (!s.ok()) return s;
    if (bytes.size() > buffer_.size()) return write_all(bytes.data(), bytes.size());
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return Status::Ok();
}

Status OutputFile::write_line(std::string_view line) {
  if (!file_.open()) return Status::IoError(name_, "write failed: the file is not open");
  if (!written_) {
    written_ = true;
    if (regular_) {
      const SystemError e = fs_.Truncate(file_);
      if (!e.ok()) return failed("cannot empty the file", e);
    }
  }
  Status s = put(line);
  if (s.ok()) s = put(line_end_);
  if (s.ok() && flush_ == Flush::kEachLine) s = flush();
  return s;
}

Status OutputFile::write_free_text(std::string_view text) {
  constexpr std::size_t kTake = kFreeFormLineWidth - 1;
  char line[kFreeFormLineWidth];
  line[0] = ' ';
  do {
    const std::size_t n = text.size() < kTake ? text.size() : kTake;
    // An empty view may carry no buffer at all: copy nothing then.
    if (n > 0) std::memcpy(line + 1, text.data(), n);
    Status s = write_line(std::string_view(line, n + 1));
    if (!s.ok()) return s;
    text.remove_prefix(n);
  } while (!text.empty());
  return Status::Ok();
}

Status OutputFile::close_file() {
  if (replacing_) {
    Status s = finish();
    if (s.ok() && finished_) {
      OutputFile* const alone[] = {this};
      s = PutInPlaceTogether(alone);
    }
    return s;
  }
  if (!file_.open()) return Status::Ok();
  Status s = flush();
  if (!owned_) {
    (void)file_.release();  // attached: someone else's to close
    return s;
  }
  const SystemError e = fs_.Close(&file_);
  if (!e.ok() && s.ok()) s = failed("close failed", e);
  return s;
}

Status OutputFile::finish() {
  if (!replacing_) return close_file();
  if (finished_) return Status::Ok();
  Status s = flush();
  if (s.ok() && failed_) s = Status::IoError(name_, "not replaced: an earlier write failed");
  if (!s.ok() || !written_) {
    discard();
    return s;
  }
  if (const SystemError e = fs_.Flush(file_); !e.ok()) {
    s = failed("write failed", e);
  } else if (const SystemError closed = fs_.Close(&file_); !closed.ok()) {
    s = failed("close failed", closed);
  }
  if (!s.ok()) {
    discard();
    return s;
  }
  finished_ = true;
  return s;
}

void OutputFile::discard() {
  if (file_.open() && !replacing_) {
    (void)close_file();
    return;
  }
  (void)fs_.Close(&file_);
  if (replacing_) (void)fs_.Remove(temp_path_);
  replacing_ = false;
  finished_ = false;
  used_ = 0;
}

namespace {

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Which files are this run's, which are the previous run's and which are
// missing, after a failure half way: "A and B are this run's, C is
// missing".
std::string WhichFiles(const std::vector<std::string>& fresh, const std::vector<std::string>& old,
                       const std::vector<std::string>& missing) {
  std::string text;
  auto add = [&text](const std::vector<std::string>& names, std::string_view what) {
    if (names.empty()) return;
    if (!text.empty()) text += ", ";
    text += Listed(names) + (names.size() == 1 ? " is " : " are ") + std::string(what);
  };
  add(fresh, "this run's");
  add(old, "the previous run's");
  add(missing, "missing");
  return text;
}

// Moves the file at `path` to a new temporary name beside it, `*aside`,
// keeping its permissions. kNotFound, with `*aside` empty: there is none.
SystemError MoveAside(FileSystem& fs, const std::string& path, std::string* aside) {
  aside->clear();
  if (!fs.Exists(path)) return SystemError{SystemError::Kind::kNotFound, 0};
  std::string name;
  FileHandle placeholder;
  SystemError e = fs.CreateTemporaryBeside(path, &name, &placeholder);
  if (!e.ok()) return e;
  (void)fs.Close(&placeholder);
  // Replace gives the moved file the permissions of a file it replaces:
  // with the name free, the old content keeps its own.
  (void)fs.Remove(name);
  e = fs.Replace(path, name);
  if (e.ok()) *aside = std::move(name);
  return e;
}

}  // namespace

Status PutInPlaceTogether(std::span<OutputFile* const> files) {
  Status s;
  for (OutputFile* file : files) {
    if (s.ok()) s = file->finish();
  }
  auto discard_all = [&files] {
    for (OutputFile* file : files) file->discard();
  };
  if (!s.ok()) {
    discard_all();
    return s;
  }
  FileSystem& fs = files.front()->fs_;
  OutputFile& first = *files.front();
  const std::span<OutputFile* const> others = files.subspan(1);
  std::vector<std::string> asides(others.size());
  // Puts the old contents moved aside back; the names of those that could
  // not be, which are missing now.
  auto put_back = [&] {
    std::vector<std::string> lost;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (asides[i].empty()) continue;
      if (!fs.Replace(asides[i], others[i]->target_path_).ok()) lost.push_back(others[i]->name_);
    }
    return lost;
  };
  // A failure before the first file is in place: every target as it was,
  // unless an old content could not be put back.
  auto fail_before = [&](OutputFile& file, std::string_view action, const SystemError& e) {
    const std::vector<std::string> lost = put_back();
    discard_all();
    if (lost.empty()) return file.failed(action, e);
    std::vector<std::string> old;
    for (OutputFile* f : files) {
      const bool is_lost = std::find(lost.begin(), lost.end(), f->name_) != lost.end();
      if (!f->name_.empty() && !is_lost) old.push_back(f->name_);
    }
    return Status::IoError(file.name_, action, fs.ErrorText(e) + "; " + WhichFiles({}, old, lost));
  };

  // 1. The old contents that describe the old first file go aside.
  for (std::size_t i = 0; i < others.size(); ++i) {
    OutputFile& file = *others[i];
    if (!file.finished_) continue;
    const SystemError e = MoveAside(fs, file.target_path_, &asides[i]);
    if (!e.ok() && e.kind != SystemError::Kind::kNotFound) {
      return fail_before(file, "cannot replace the file", e);
    }
  }
  // 2. The first file: from here on the run's files are the new ones.
  if (first.finished_) {
    const SystemError e = fs.Replace(first.temp_path_, first.target_path_);
    if (!e.ok()) return fail_before(first, "cannot replace the file", e);
    first.replacing_ = false;
    first.finished_ = false;
  }
  // 3. The others, into the places their old contents left.
  Status failure;
  std::vector<std::string> fresh;
  std::vector<std::string> old;
  std::vector<std::string> missing;
  // A file with nothing to put in place was written directly (a device)
  // or received no line and kept its old content.
  // (A file never opened has no name, and no part in the run.)
  if (!first.name_.empty()) (first.written_ ? fresh : old).push_back(first.name_);
  for (std::size_t i = 0; i < others.size(); ++i) {
    OutputFile& file = *others[i];
    if (!file.finished_) {
      if (!file.name_.empty()) (file.written_ ? fresh : old).push_back(file.name_);
      continue;
    }
    SystemError e;
    if (asides[i].empty()) {
      e = fs.Replace(file.temp_path_, file.target_path_);
    } else {
      // Onto the old content first, to take its permissions, then under the
      // file's own name, which is free.
      e = fs.Replace(file.temp_path_, asides[i]);
      if (e.ok()) {
        file.temp_path_ = asides[i];
        e = fs.Replace(asides[i], file.target_path_);
      } else {
        (void)fs.Remove(asides[i]);
      }
    }
    if (e.ok()) {
      file.replacing_ = false;
      file.finished_ = false;
      fresh.push_back(file.name_);
    } else {
      file.discard();
      missing.push_back(file.name_);
      if (failure.ok()) failure = file.failed("cannot replace the file", e);
    }
  }
  if (failure.ok()) return failure;
  return Status::IoError(failure.file(), failure.what() + "; " + WhichFiles(fresh, old, missing));
}

bool IsReplacementTemporaryName(std::string_view name, std::string_view target_name) {
  if (name.size() != target_name.size() + kTemporarySuffixLength) return false;
  if (!name.starts_with(target_name)) return false;
  name.remove_prefix(target_name.size());
  if (!name.starts_with(kTemporaryMark) || !name.ends_with(kTemporaryEnd)) return false;
  for (char c : name.substr(kTemporaryMark.size(), kTemporaryRandomLength)) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

int RemoveReplacementTemporaries(FileSystem& fs, std::string_view directory,
                                 std::span<const std::string_view> target_names) {
  int removed = 0;
  // One listing serves every target: a directory that cannot be read has
  // nothing to remove.
  (void)fs.ListNames(directory, [&](const FileSystem::ListedName& item) {
    const bool temporary = std::any_of(
        target_names.begin(), target_names.end(),
        [&](std::string_view target) { return IsReplacementTemporaryName(item.name, target); });
    if (!temporary) return;
    // Only what CreateTemporaryBeside made: a regular file, not a link that
    // leads to one.
    if (!item.regular_file || item.symbolic_link) return;
    // A file whose writer still holds it open, here or on another computer,
    // is that writer's.
    if (fs.RemoveUnlessHeld(JoinPath(directory, item.name)).ok()) ++removed;
  });
  return removed;
}

int RemoveReplacementTemporaries(FileSystem& fs, std::string_view directory,
                                 std::string_view target_name) {
  const std::string_view alone[] = {target_name};
  return RemoveReplacementTemporaries(fs, directory, alone);
}

}  // namespace kestrin
