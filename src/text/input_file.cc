#include "text/input_file.h"

#include <algorithm>
#include <optional>

namespace kestrin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What lies between values: blanks, tabs and line feeds (a carriage return
// only as part of a line end).
bool IsGap(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The bytes an unquoted value never holds; a carriage return ends it only
// before a line feed.
bool StopsPlainValue(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n' || c == '\r';
}

constexpr std::string_view kValueTooLongText = "text value longer than 2049 characters";

}  // namespace

// The characters of a value as they are taken: the first LineText::kCapacity
// kept in the line text (when there is one), all of them counted.
class InputFile::ValueText {
 public:
  explicit ValueText(LineText* text) : text_(text) {}

  // False once the value is longer than kMaxTextValue.
  bool add(std::string_view run) {
    if (text_ != nullptr && length_ < kCapacity) {
      const std::size_t kept = std::min(run.size(), kCapacity - length_);
      std::copy_n(run.data(), kept, text_->chars.data() + length_);
    }
    length_ += run.size();
    return length_ <= kMaxTextValue;
  }
  bool add(char c) { return add(std::string_view(&c, 1)); }
  // Blanks after the value, to the end of the line text.
  void pad() {
    if (text_ == nullptr) return;
    std::fill(text_->chars.begin() + static_cast<std::ptrdiff_t>(std::min(length_, kCapacity)),
              text_->chars.end(), ' ');
  }

 private:
  static constexpr std::size_t kCapacity = LineText::kCapacity;
  LineText* text_;
  std::size_t length_ = 0;
};

Status InputFile::open_existing(std::string_view path, std::string_view display_name) {
  failure_ = Status::Ok();
  failure_kind_ = Failure::kDevice;
  pos_ = 0;
  line_ = 1;
  value_line_ = 0;
  eof_ = false;
  Status s = window_.open(path, display_name);
  pos_ = window_.start();
  return s;
}

Result InputFile::end_or_failure() {
  if (!window_.failure().ok()) return device_failure();
  eof_ = true;
  return Result::end;
}

Result InputFile::device_failure() {
  failure_ = window_.failure();
  failure_kind_ = Failure::kDevice;
  return Result::error;
}

Result InputFile::fail(Failure kind, std::string_view what) {
  failure_ = Status::IoError(name(), what);
  failure_kind_ = kind;
  return Result::error;
}

Result InputFile::line_end_at(std::int64_t at, int* length) {
  *length = 0;
  const std::optional<char> c = window_.byte_at(at);
  if (!c) return window_.failure().ok() ? Result::ok : device_failure();
  if (*c == '\n') {
    *length = 1;
  } else if (*c == '\r') {
    const std::optional<char> next = window_.byte_at(at + 1);
    if (!next && !window_.failure().ok()) return device_failure();
    if (next == '\n') *length = 2;
  }
  return Result::ok;
}

Result InputFile::skip_rest_of_line() {
  for (;;) {
    const std::string_view ahead = window_.from(pos_);
    if (ahead.empty()) return window_.failure().ok() ? Result::ok : device_failure();
    const std::size_t line_feed = ahead.find('\n');
    if (line_feed != std::string_view::npos) {
      pos_ += static_cast<std::int64_t>(line_feed) + 1;
      ++line_;
      return Result::ok;
    }
    pos_ += static_cast<std::int64_t>(ahead.size());
  }
}

Result InputFile::read_whole_line(LineText& text) {
  if (window_.from(pos_).empty()) return end_or_failure();
  constexpr std::size_t kCap = LineText::kCapacity;
  std::size_t total = 0;
  std::size_t copied = 0;
  bool line_feed = false;
  for (;;) {
    const std::string_view ahead = window_.from(pos_);
    if (ahead.empty()) {
      if (!window_.failure().ok()) return device_failure();
      break;  // last line without a line end
    }
    const std::size_t hit = ahead.find('\n');
    const std::size_t segment = hit != std::string_view::npos ? hit : ahead.size();
    const std::size_t take = std::min(segment, kCap - copied);
    std::copy_n(ahead.data(), take, text.chars.data() + copied);
    copied += take;
    total += segment;
    pos_ += static_cast<std::int64_t>(segment);
    if (hit != std::string_view::npos) {
      ++pos_;
      ++line_;
      line_feed = true;
      break;
    }
  }
  if (line_feed && total > 0 && total <= kCap && text.chars[total - 1] == '\r') --copied;
  std::fill(text.chars.begin() + static_cast<std::ptrdiff_t>(copied), text.chars.end(), ' ');
  return Result::ok;
}

Result InputFile::skip_to_value(char* first) {
  for (;;) {
    // Most of the gap lies in the loaded window: pass over it without a
    // call per byte, and leave the window's end to the general step.
    const std::string_view ahead = window_.loaded_from(pos_);
    std::size_t gap = 0;
    for (; gap < ahead.size() && IsGap(ahead[gap]); ++gap) {
      if (ahead[gap] == '\n') ++line_;
    }
    pos_ += static_cast<std::int64_t>(gap);
    const std::optional<char> c = window_.byte_at(pos_);
    if (!c) return end_or_failure();
    if (IsGap(*c)) {
      if (*c == '\n') ++line_;
      ++pos_;
      continue;
    }
    if (*c == '\r') {
      int line_end = 0;
      if (line_end_at(pos_, &line_end) == Result::error) return Result::error;
      if (line_end == 2) {
        pos_ += 2;
        ++line_;
        continue;
      }
    }
    *first = *c;
    return Result::ok;
  }
}

Result InputFile::ends_plain_value(std::int64_t at, char* byte, bool* ends) {
  *ends = true;
  const std::optional<char> c = window_.byte_at(at);
  if (!c) return window_.failure().ok() ? Result::ok : device_failure();
  *byte = *c;
  if (*c == '\r') {
    // A carriage return alone is part of the value.
    int line_end = 0;
    if (line_end_at(at, &line_end) == Result::error) return Result::error;
    *ends = line_end == 2;
    return Result::ok;
  }
  *ends = StopsPlainValue(*c);
  return Result::ok;
}

Result InputFile::skip_repeat_count(char* first, bool* empty) {
  *empty = false;
  std::int64_t at = pos_;
  std::optional<char> c = *first;
  while (c && IsDigit(*c)) {
    const std::string_view ahead = window_.loaded_from(at + 1);
    std::size_t digits = 0;
    while (digits < ahead.size() && IsDigit(ahead[digits])) ++digits;
    at += static_cast<std::int64_t>(digits) + 1;
    c = window_.byte_at(at);
  }
  if (!c && !window_.failure().ok()) return device_failure();
  if (c != '*') return Result::ok;  // digits that begin the value itself
  pos_ = at + 1;
  return ends_plain_value(pos_, first, empty);
}

Result InputFile::take_quoted_value(char mark, ValueText& value) {
  ++pos_;
  for (;;) {
    const std::optional<char> c = window_.byte_at(pos_);
    if (!c) {
      if (!window_.failure().ok()) return device_failure();
      return fail(Failure::kQuoteNotClosed, "quoted text not closed before the end of the file");
    }
    if (*c == mark) {
      // A doubled mark is one mark of the value; a single one closes it.
      const std::optional<char> next = window_.byte_at(pos_ + 1);
      if (!next && !window_.failure().ok()) return device_failure();
      if (next != mark) {
        ++pos_;
        return Result::ok;
      }
      if (!value.add(mark)) return fail(Failure::kValueTooLong, kValueTooLongText);
      pos_ += 2;
      continue;
    }
    if (*c == '\n' || *c == '\r') {
      // A line end inside the quotes adds nothing to the value.
      int line_end = 0;
      if (line_end_at(pos_, &line_end) == Result::error) return Result::error;
      if (line_end > 0) {
        pos_ += line_end;
        ++line_;
        continue;
      }
    }
    if (!value.add(*c)) return fail(Failure::kValueTooLong, kValueTooLongText);
    ++pos_;
  }
}

Result InputFile::take_plain_value(ValueText& value) {
  for (;;) {
    // The run of ordinary bytes in the loaded window, in one step.
    const std::string_view ahead = window_.loaded_from(pos_);
    std::size_t run = 0;
    while (run < ahead.size() && !StopsPlainValue(ahead[run])) ++run;
    if (run > 0) {
      if (!value.add(ahead.substr(0, run))) return fail(Failure::kValueTooLong, kValueTooLongText);
      pos_ += static_cast<std::int64_t>(run);
    }
    char c = 0;
    bool ends = false;
    if (ends_plain_value(pos_, &c, &ends) == Result::error) return Result::error;
    if (ends) return Result::ok;
    // A lone carriage return, or a byte past the window's end.
    if (!value.add(c)) return fail(Failure::kValueTooLong, kValueTooLongText);
    ++pos_;
  }
}

Result InputFile::read_text_value(LineText* text, bool* empty) {
  *empty = false;
  char first = 0;
  const Result found = skip_to_value(&first);
  if (found != Result::ok) return found;
  value_line_ = line_;

  bool nothing = first == ',' || first == '/';
  if (!nothing && IsDigit(first) && skip_repeat_count(&first, &nothing) == Result::error) {
    return Result::error;
  }
  if (nothing) {
    *empty = true;
    return skip_rest_of_line();
  }
  ValueText value(text);
  const Result taken =
      first == '"' || first == '\'' ? take_quoted_value(first, value) : take_plain_value(value);
  if (taken != Result::ok) return taken;
  value.pad();
  return skip_rest_of_line();
}

Result InputFile::step_back_line() {
  if (eof_) {
    eof_ = false;
    return Result::ok;
  }
  // The byte-order mark is not part of the first line.
  const std::int64_t start = window_.start();
  if (pos_ <= start) return Result::ok;
  std::string_view behind = window_.before(pos_);
  if (behind.empty()) return device_failure();
  std::int64_t end = pos_;
  if (behind.back() == '\n') {
    --end;
    --line_;
  }
  while (end > start) {
    behind = window_.before(end);
    if (behind.empty()) return device_failure();
    const std::size_t line_feed = behind.rfind('\n');
    const std::int64_t window_start = end - static_cast<std::int64_t>(behind.size());
    if (line_feed != std::string_view::npos) {
      pos_ = window_start + static_cast<std::int64_t>(line_feed) + 1;
      return Result::ok;
    }
    end = window_start;
  }
  pos_ = start;
  return Result::ok;
}

}  // namespace kestrin
