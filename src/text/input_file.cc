#include "text/input_file.h"

#include <algorithm>
#include <bit>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The steps of reading a free-form text value, each from a position in the
// file that it moves on, and how each ended.
enum class Step {
  kDone,
  kEnd,  // the file ended before a value started
  kDeviceFailure,
  kValueTooLong,
  kQuoteNotClosed,
};

// Where the steps stand: the offset of the next byte and the line it is on.
struct Reading {
  FileWindow& window;
  std::int64_t pos;
  std::int64_t line;
};

bool Failed(const FileWindow& window) { return !window.failure().ok(); }

// The characters of a value as they are taken: the first LineText::kCapacity
// kept in the line text (when there is one), all of them counted.
class ValueText {
 public:
  explicit ValueText(LineText* text) : text_(text) {}

  // False once the value is longer than InputFile::kMaxTextValue.
  bool add(std::string_view run) {
    if (text_ != nullptr && length_ < kCapacity) {
      const std::size_t kept = std::min(run.size(), kCapacity - length_);
      std::copy_n(run.data(), kept, text_->chars.data() + length_);
    }
    length_ += run.size();
    return length_ <= InputFile::kMaxTextValue;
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

// The length of the line end at `at`: 1 for a line feed, 2 for a carriage
// return and a line feed, 0 for anything else (also the end of the file).
Step LineEndAt(FileWindow& window, std::int64_t at, int* length) {
  *length = 0;
  const std::optional<char> c = window.byte_at(at);
  if (!c) return Failed(window) ? Step::kDeviceFailure : Step::kDone;
  if (*c == '\n') {
    *length = 1;
  } else if (*c == '\r') {
    const std::optional<char> next = window.byte_at(at + 1);
    if (!next && Failed(window)) return Step::kDeviceFailure;
    if (next == '\n') *length = 2;
  }
  return Step::kDone;
}

// Passes over blanks, tabs and line ends up to the byte where a value
// starts, `*first`; kEnd when the file ends first.
Step SkipToValue(Reading& r, char* first) {
  for (;;) {
    // Most of the gap lies in the loaded window: pass over it without a
    // call per byte, and leave the window's end to the general step.
    const std::string_view ahead = r.window.loaded_from(r.pos);
    std::size_t gap = 0;
    for (; gap < ahead.size() && IsGap(ahead[gap]); ++gap) {
      if (ahead[gap] == '\n') ++r.line;
    }
    r.pos += static_cast<std::int64_t>(gap);
    if (gap < ahead.size() && ahead[gap] != '\r') {
      *first = ahead[gap];
      return Step::kDone;
    }
    const std::optional<char> c = r.window.byte_at(r.pos);
    if (!c) return Failed(r.window) ? Step::kDeviceFailure : Step::kEnd;
    if (IsGap(*c)) {
      if (*c == '\n') ++r.line;
      ++r.pos;
      continue;
    }
    if (*c == '\r') {
      int line_end = 0;
      if (LineEndAt(r.window, r.pos, &line_end) != Step::kDone) return Step::kDeviceFailure;
      if (line_end == 2) {
        r.pos += 2;
        ++r.line;
        continue;
      }
    }
    *first = *c;
    return Step::kDone;
  }
}

// Whether the byte at `at` ends an unquoted value: a blank, tab, comma,
// slash, line end, or the end of the file. `*byte` is the byte, where there
// is one.
Step EndsPlainValue(FileWindow& window, std::int64_t at, char* byte, bool* ends) {
  *ends = true;
  const std::optional<char> c = window.byte_at(at);
  if (!c) return Failed(window) ? Step::kDeviceFailure : Step::kDone;
  *byte = *c;
  if (*c == '\r') {
    // A carriage return alone is part of the value.
    int line_end = 0;
    if (LineEndAt(window, at, &line_end) != Step::kDone) return Step::kDeviceFailure;
    *ends = line_end == 2;
    return Step::kDone;
  }
  *ends = StopsPlainValue(*c);
  return Step::kDone;
}

// Passes over a repeat count ("3*") that starts at r.pos with the digit
// `*first`: `*first` is then the byte after it, and `*empty` tells whether
// the value ends there. Digits without a "*" begin the value itself:
// nothing moves.
Step SkipRepeatCount(Reading& r, char* first, bool* empty) {
  *empty = false;
  std::int64_t at = r.pos;
  std::optional<char> c = *first;
  while (c && IsDigit(*c)) {
    const std::string_view ahead = r.window.loaded_from(at + 1);
    std::size_t digits = 0;
    while (digits < ahead.size() && IsDigit(ahead[digits])) ++digits;
    at += static_cast<std::int64_t>(digits) + 1;
    c = digits < ahead.size() ? std::optional<char>(ahead[digits]) : r.window.byte_at(at);
  }
  if (!c && Failed(r.window)) return Step::kDeviceFailure;
  if (c != '*') return Step::kDone;
  r.pos = at + 1;
  return EndsPlainValue(r.window, r.pos, first, empty);
}

// Takes a value quoted by `mark` (at r.pos) up to its closing mark.
Step TakeQuotedValue(Reading& r, char mark, ValueText& value) {
  ++r.pos;
  for (;;) {
    const std::optional<char> c = r.window.byte_at(r.pos);
    if (!c) return Failed(r.window) ? Step::kDeviceFailure : Step::kQuoteNotClosed;
    if (*c == mark) {
      // A doubled mark is one mark of the value; a single one closes it.
      const std::optional<char> next = r.window.byte_at(r.pos + 1);
      if (!next && Failed(r.window)) return Step::kDeviceFailure;
      if (next != mark) {
        ++r.pos;
        return Step::kDone;
      }
      if (!value.add(mark)) return Step::kValueTooLong;
      r.pos += 2;
      continue;
    }
    if (*c == '\n' || *c == '\r') {
      // A line end inside the quotes adds nothing to the value.
      int line_end = 0;
      if (LineEndAt(r.window, r.pos, &line_end) != Step::kDone) return Step::kDeviceFailure;
      if (line_end > 0) {
        r.pos += line_end;
        ++r.line;
        continue;
      }
    }
    if (!value.add(*c)) return Step::kValueTooLong;
    ++r.pos;
  }
}

// Takes an unquoted value (from r.pos) up to the byte that ends it.
Step TakePlainValue(Reading& r, ValueText& value) {
  for (;;) {
    // The run of ordinary bytes in the loaded window, in one step.
    const std::string_view ahead = r.window.loaded_from(r.pos);
    std::size_t run = 0;
    while (run < ahead.size() && !StopsPlainValue(ahead[run])) ++run;
    if (run > 0) {
      if (!value.add(ahead.substr(0, run))) return Step::kValueTooLong;
      r.pos += static_cast<std::int64_t>(run);
    }
    // A blank, tab, comma, slash or line feed in the window ends the value.
    if (run < ahead.size() && ahead[run] != '\r') return Step::kDone;
    char c = 0;
    bool ends = false;
    if (EndsPlainValue(r.window, r.pos, &c, &ends) != Step::kDone) return Step::kDeviceFailure;
    if (ends) return Step::kDone;
    // A lone carriage return, or a byte past the window's end.
    if (!value.add(c)) return Step::kValueTooLong;
    ++r.pos;
  }
}

// Moves past the next line feed (or to the end of the file).
Step SkipRestOfLine(Reading& r) {
  for (;;) {
    const std::string_view ahead = r.window.from(r.pos);
    if (ahead.empty()) return Failed(r.window) ? Step::kDeviceFailure : Step::kDone;
    const std::size_t line_feed = ahead.find('\n');
    if (line_feed != std::string_view::npos) {
      r.pos += static_cast<std::int64_t>(line_feed) + 1;
      ++r.line;
      return Step::kDone;
    }
    r.pos += static_cast<std::int64_t>(ahead.size());
  }
}

// The value that starts with `first` at r.pos, as read_text_value takes it,
// and the rest of its line.
Step TakeValue(Reading& r, char first, LineText* text, bool* empty) {
  bool nothing = first == ',' || first == '/';
  if (!nothing && IsDigit(first)) {
    const Step counted = SkipRepeatCount(r, &first, &nothing);
    if (counted != Step::kDone) return counted;
  }
  if (nothing) {
    *empty = true;
    return SkipRestOfLine(r);
  }
  const bool quoted = first == '"' || first == '\'';
  if (text == nullptr && !quoted) {
    // A value that is only checked ends on its line, no longer than the
    // line: when the line end comes within the longest value allowed, the
    // value cannot fail, and the line end is all there is to find.
    const std::string_view ahead = r.window.loaded_from(r.pos);
    const std::size_t line_feed = ahead.substr(0, InputFile::kMaxTextValue + 1).find('\n');
    if (line_feed != std::string_view::npos) {
      r.pos += static_cast<std::int64_t>(line_feed) + 1;
      ++r.line;
      return Step::kDone;
    }
  }
  ValueText value(text);
  const Step taken = quoted ? TakeQuotedValue(r, first, value) : TakePlainValue(r, value);
  if (taken != Step::kDone) return taken;
  value.pad();
  return SkipRestOfLine(r);
}

// Whether a line that starts with `first` may start with a plain value: not
// a gap, an empty line, a quotation, an empty value or the end of the
// values ("/").
bool MayStartPlainValue(char first) {
  return !IsGap(first) && first != '\r' && first != '"' && first != '\'' && first != ',' &&
         first != '/';
}

// The length, line feed included, of the line that starts `ahead` when
// read_text_value, taking its value without keeping it, would do no more
// than move past that line feed: the line starts with a value that is not
// quoted, not empty and has no repeat count, and its line feed comes within
// the longest value allowed. 0 for any other line, and for one that the
// loaded bytes do not hold whole.
std::size_t PlainLineLength(std::string_view ahead) {
  if (ahead.empty()) return 0;
  const char first = ahead[0];
  if (!MayStartPlainValue(first)) return 0;
  if (IsDigit(first)) {
    // Digits and a "*" are a repeat count, which read_text_value drops.
    std::size_t digits = 1;
    while (digits < ahead.size() && IsDigit(ahead[digits])) ++digits;
    if (digits == ahead.size() || ahead[digits] == '*') return 0;
  }
  const std::size_t line_feed = ahead.substr(0, InputFile::kMaxTextValue + 1).find('\n');
  return line_feed == std::string_view::npos ? 0 : line_feed + 1;
}

constexpr std::size_t kBlock = 64;

// Where a block of 64 bytes has its line feeds and its "*": bit i stands
// for byte i.
struct BlockMarks {
  std::uint64_t line_feeds = 0;
  std::uint64_t stars = 0;
};

BlockMarks MarkBlock(const char* bytes) {
  BlockMarks marks;
#if defined(__SSE2__)
  __m128i v[4];
  for (int part = 0; part < 4; ++part) {
    v[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
  }
  auto bits = [](__m128i equal) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(equal))};
  };
  const __m128i line_feed = _mm_set1_epi8('\n');
  marks.line_feeds =
      bits(_mm_cmpeq_epi8(v[0], line_feed)) | bits(_mm_cmpeq_epi8(v[1], line_feed)) << 16 |
      bits(_mm_cmpeq_epi8(v[2], line_feed)) << 32 | bits(_mm_cmpeq_epi8(v[3], line_feed)) << 48;
  // Most blocks hold no "*": one test tells, before the marks are placed.
  const __m128i star = _mm_set1_epi8('*');
  const __m128i stars[4] = {_mm_cmpeq_epi8(v[0], star), _mm_cmpeq_epi8(v[1], star),
                            _mm_cmpeq_epi8(v[2], star), _mm_cmpeq_epi8(v[3], star)};
  if (bits(_mm_or_si128(_mm_or_si128(stars[0], stars[1]), _mm_or_si128(stars[2], stars[3]))) != 0) {
    marks.stars =
        bits(stars[0]) | bits(stars[1]) << 16 | bits(stars[2]) << 32 | bits(stars[3]) << 48;
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    if (bytes[i] == '\n') marks.line_feeds |= std::uint64_t{1} << i;
    if (bytes[i] == '*') marks.stars |= std::uint64_t{1} << i;
  }
#endif
  return marks;
}

// The lines at the start of `ahead` that PlainLineLength would pass one
// after the other, found a block of 64 bytes at a time from the marks of its
// line feeds and its "*": a line costs a few steps, not a scan of its own.
// A line that starts with a digit holds no repeat count when no "*" comes
// before its line feed; only one that has a "*" is looked at byte by byte.
// Returns the bytes passed and adds the lines passed to `*lines`; stops
// before the first line it refuses or that no whole block ends.
std::size_t PassPlainLines(std::string_view ahead, std::int64_t* lines) {
  std::size_t start = 0;  // of the line whose line feed is looked for
  // One past the last "*" of the blocks before the one looked at; 0 for none.
  std::size_t after_star = 0;
  for (std::size_t block = 0; block + kBlock <= ahead.size(); block += kBlock) {
    const BlockMarks marks = MarkBlock(ahead.data() + block);
    std::uint64_t feeds = marks.line_feeds;
    const std::uint64_t stars = marks.stars;
    for (; feeds != 0; feeds &= feeds - 1) {
      const int bit = std::countr_zero(feeds);
      const std::size_t line_feed = block + static_cast<std::size_t>(bit);
      if (line_feed - start > InputFile::kMaxTextValue) return start;
      const char first = ahead[start];
      if (!MayStartPlainValue(first)) return start;
      if (IsDigit(first)) {
        const std::uint64_t stars_before = stars & ((std::uint64_t{1} << bit) - 1);
        const std::size_t star_end =
            stars_before != 0
                ? block + static_cast<std::size_t>(kBlock - std::countl_zero(stars_before))
                : after_star;
        if (star_end > start && PlainLineLength(ahead.substr(start)) != line_feed + 1 - start) {
          return start;
        }
      }
      ++*lines;
      start = line_feed + 1;
    }
    if (stars != 0) after_star = block + static_cast<std::size_t>(kBlock - std::countl_zero(stars));
  }
  return start;
}

}  // namespace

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

ReadResult InputFile::end_or_failure() {
  if (!window_.failure().ok()) return device_failure();
  eof_ = true;
  return ReadResult::end;
}

ReadResult InputFile::device_failure() {
  failure_ = window_.failure();
  failure_kind_ = Failure::kDevice;
  return ReadResult::error;
}

ReadResult InputFile::fail(Failure kind, std::string_view what) {
  failure_ = Status::IoError(name(), what);
  failure_kind_ = kind;
  return ReadResult::error;
}

ReadResult InputFile::read_whole_line(LineText& text) {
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
  return ReadResult::ok;
}

ReadResult InputFile::read_text_value(LineText* text, bool* empty, LineText* quoted) {
  *empty = false;
  value_quoted_ = false;
  Reading reading{window_, pos_, line_};
  char first = 0;
  Step step = SkipToValue(reading, &first);
  if (step == Step::kDone) {
    value_line_ = reading.line;
    value_quoted_ = first == '"' || first == '\'';
    step = TakeValue(reading, first, text != nullptr || !value_quoted_ ? text : quoted, empty);
  }
  pos_ = reading.pos;
  line_ = reading.line;
  switch (step) {
    case Step::kDone:
      return ReadResult::ok;
    case Step::kEnd:
      eof_ = true;
      return ReadResult::end;
    case Step::kDeviceFailure:
      return device_failure();
    case Step::kValueTooLong:
      return fail(Failure::kValueTooLong, "text value longer than 2049 characters");
    case Step::kQuoteNotClosed:
      break;
  }
  return fail(Failure::kQuoteNotClosed, "quoted text not closed before the end of the file");
}

ReadResult InputFile::next_quoted_value(LineText& quoted, bool* empty) {
  for (;;) {
    // The plain lines in the loaded window, each as read_text_value would
    // pass it: the value starts the line, and the line feed ends the read.
    // Whole blocks first; a line that ends past them, one at a time.
    const std::string_view ahead = window_.loaded_from(pos_);
    std::int64_t lines = 0;
    std::size_t passed = PassPlainLines(ahead, &lines);
    if (lines == 0) {
      passed = PlainLineLength(ahead);
      lines = passed > 0 ? 1 : 0;
    }
    if (lines > 0) {
      pos_ += static_cast<std::int64_t>(passed);
      line_ += lines;
      value_line_ = line_ - 1;
      value_quoted_ = false;
      *empty = false;
      continue;
    }
    // Any other line, or one that crosses the window's end: one value.
    const ReadResult r = read_text_value(nullptr, empty, &quoted);
    if (r != ReadResult::ok || value_quoted_) return r;
  }
}

ReadResult InputFile::step_back_line() {
  if (eof_) {
    eof_ = false;
    return ReadResult::ok;
  }
  // The byte-order mark is not part of the first line.
  const std::int64_t start = window_.start();
  if (pos_ <= start) return ReadResult::ok;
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
      return ReadResult::ok;
    }
    end = window_start;
  }
  pos_ = start;
  return ReadResult::ok;
}

}  // namespace kestrin
