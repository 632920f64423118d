#include "text/csv_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrin {

namespace {

// Where, in a block of up to 64 bytes, the commas are and the bytes that
// stop a plain record (quotation marks, carriage returns, line feeds): bit i
// stands for byte i.
struct BlockMarks {
  std::uint64_t commas = 0;
  std::uint64_t stops = 0;
};

constexpr std::size_t kBlock = 64;

BlockMarks MarkBytes(const char* bytes, std::size_t size) {
  BlockMarks marks;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == ',') marks.commas |= std::uint64_t{1} << i;
    if (c == '"' || c == '\r' || c == '\n') marks.stops |= std::uint64_t{1} << i;
  }
  return marks;
}

BlockMarks MarkBlock(const char* bytes) {
#if defined(__SSE2__)
  BlockMarks marks;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const auto commas =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    marks.commas |= std::uint64_t{commas} << (16 * part);
    marks.stops |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(stops))}
                   << (16 * part);
  }
  return marks;
#else
  return MarkBytes(bytes, kBlock);
#endif
}

// The set bits of `x`, without the library call that std::popcount becomes
// for CPUs without a population count instruction.
int CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

}  // namespace

Status CsvStream::open_existing(std::string_view path, std::string_view display_name) {
  failure_ = Status::Ok();
  unclosed_quote_ = false;
  in_record_ = false;
  line_ = 1;
  record_line_ = 0;
  Status s = window_.open(path, display_name);
  // A byte-order mark before the first record is passed over.
  pos_ = window_.start();
  return s;
}

ReadResult CsvStream::device_error() {
  failure_ = window_.failure();
  return ReadResult::error;
}

ReadResult CsvStream::read_quoted_part() {
  for (;;) {
    const std::optional<char> c = next();
    if (!c) {
      if (failed()) return device_error();
      unclosed_quote_ = true;
      return ReadResult::error;
    }
    if (*c == '"') {
      // A doubled mark is one mark of the field; a single one closes it.
      const std::optional<char> after = peek();
      if (!after && failed()) return device_error();
      if (after != '"') return ReadResult::ok;
      ++pos_;
    } else if (*c == '\n' || (*c == '\r' && peek() != '\n')) {
      ++line_;
    }
    keep(*c);
  }
}

ReadResult CsvStream::read_plain_part(std::optional<char> c, bool* ends_record) {
  for (;; c = next()) {
    if (!c) {
      if (failed()) return device_error();
      *ends_record = true;
      return ReadResult::ok;
    }
    switch (*c) {
      case '\n':
        ++line_;
        *ends_record = true;
        return ReadResult::ok;
      case '\r': {
        // CR LF is one line end, and so is a CR alone.
        const std::optional<char> after = peek();
        if (!after && failed()) return device_error();
        if (after == '\n') ++pos_;
        ++line_;
        *ends_record = true;
        return ReadResult::ok;
      }
      case ',':
        in_record_ = true;
        return ReadResult::ok;
      default:
        keep(*c);
    }
  }
}

ReadResult CsvStream::read_field(CsvField* field) {
  field_len_ = 0;
  truncated_ = false;
  if (!failure_.ok() || unclosed_quote_) return ReadResult::error;
  std::optional<char> c = next();
  if (!c && failed()) return device_error();
  if (!in_record_) {
    if (!c) return ReadResult::end;
    record_line_ = line_;
  }
  in_record_ = false;
  if (c == '"') {
    const ReadResult quoted = read_quoted_part();
    if (quoted != ReadResult::ok) return quoted;
    c = next();
  }
  bool ends_record = false;
  const ReadResult rest = read_plain_part(c, &ends_record);
  if (rest != ReadResult::ok) return rest;
  field->text = std::string_view(field_.data(), field_len_);
  field->truncated = truncated_;
  field->ends_record = ends_record;
  return ReadResult::ok;
}

void CsvStream::select_columns(std::span<const std::int64_t> columns) {
  column_count_ = std::min(columns.size(), kMaxColumns);
  std::copy_n(columns.begin(), column_count_, columns_.begin());
}

CsvStream::Take CsvStream::take_from_window(std::string_view ahead, CsvRecord* record,
                                            bool* one_empty, std::size_t* used) const {
  const char* const bytes = ahead.data();
  const std::size_t size = ahead.size();
  std::size_t next = 0;  // the chosen column looked for
  // The record ends at the line end at `at`; `lone_empty`: its one field is
  // empty.
  const auto finish = [&](std::size_t at, bool lone_empty) {
    // CR LF, or LF or CR alone. A CR at the end of `ahead` may be the first
    // half of a CR LF that lies beyond.
    std::size_t line_end = 1;
    if (bytes[at] == '\r') {
      if (at + 1 == size) return Take::kCut;
      if (bytes[at + 1] == '\n') line_end = 2;
    }
    // The chosen columns past the end of a short record are empty.
    for (; next < column_count_; ++next) record->fields[next] = CsvRecord::kNoField;
    *one_empty = lone_empty;
    *used = at + line_end;
    return Take::kDone;
  };
  std::int64_t column = 0;  // the column of the field that starts at field_start
  std::size_t field_start = 0;
  std::size_t block = 0;
  while (block < size) {
    const std::size_t length = std::min(kBlock, size - block);
    const BlockMarks marks =
        length == kBlock ? MarkBlock(bytes + block) : MarkBytes(bytes + block, length);
    std::uint64_t stops = marks.stops;
    if (next < column_count_) {
      // A block without a stop in which the next chosen field does not end
      // is passed whole.
      const int commas = CountBits(marks.commas);
      if (stops == 0 && column + commas <= columns_[next]) {
        if (commas > 0) {
          column += commas;
          field_start = block + static_cast<std::size_t>(std::bit_width(marks.commas));
        }
        block += length;
        continue;
      }
      // Each comma and stop in turn, up to the end of the last chosen field.
      std::uint64_t ends = marks.commas | stops;
      std::size_t resume = block + length;
      while (ends != 0) {
        // The commas before the next chosen field, up to the first stop, are
        // passed at once.
        if (columns_[next] > column) {
          const std::uint64_t stops_left = ends & stops;
          const std::uint64_t before_stop =
              stops_left == 0 ? ~std::uint64_t{0} : (stops_left & (~stops_left + 1)) - 1;
          std::uint64_t passed = ends & marks.commas & before_stop;
          if (passed != 0) {
            const std::int64_t count =
                std::min<std::int64_t>(columns_[next] - column, CountBits(passed));
            int last = 0;
            for (std::int64_t i = 0; i < count; ++i) {
              last = std::countr_zero(passed);
              passed &= passed - 1;
            }
            column += count;
            field_start = block + static_cast<std::size_t>(last) + 1;
            ends &= ~((std::uint64_t{2} << last) - 1);
            continue;
          }
        }
        const int bit = std::countr_zero(ends);
        ends &= ends - 1;
        std::size_t at = block + static_cast<std::size_t>(bit);
        std::string_view text = ahead.substr(field_start, at - field_start);
        if (bytes[at] == '"') {
          // A quoted field is taken here when it holds no line end and no
          // doubled mark and a comma or line end follows its closing mark:
          // its text is then what lies between the marks. Any other use of
          // a quotation mark is for the careful path.
          if (at != field_start) return Take::kCareful;
          const std::size_t close = ahead.find('"', at + 1);
          if (close == std::string_view::npos || close + 1 == size) return Take::kCut;
          text = ahead.substr(at + 1, close - at - 1);
          if (text.find_first_of("\r\n") != std::string_view::npos) return Take::kCareful;
          at = close + 1;
          if (bytes[at] != ',' && bytes[at] != '\r' && bytes[at] != '\n') return Take::kCareful;
          // Blocks go on after the field.
          ends = 0;
          resume = at + 1;
        }
        if (column == columns_[next]) {
          record->fields[next] = text.substr(0, std::min(text.size(), kFieldCapacity));
          ++next;
        }
        if (bytes[at] != ',') return finish(at, column == 0 && text.empty());
        ++column;
        field_start = at + 1;
        if (next == column_count_) {
          if (ends == 0 && resume != block + length) {
            stops = 0;  // the block is done with; the next starts at `resume`
          } else {
            // Past the last chosen field only the stops after this comma
            // count.
            stops &= ~((std::uint64_t{2} << bit) - 1);
          }
          break;
        }
      }
      if (next < column_count_ || stops == 0) {
        block = resume;
        continue;
      }
    }
    if (stops != 0) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(stops));
      // A quotation mark past the chosen fields may hold a line end: the
      // careful path finds where the record ends.
      if (bytes[at] == '"') return Take::kCareful;
      // No quoted field came before: the record is one empty field only
      // when it is an empty line.
      return finish(at, at == 0);
    }
    block += length;
  }
  return Take::kCut;
}

ReadResult CsvStream::read_record_field_by_field(CsvRecord* record) {
  *record = CsvRecord{};
  CsvField field;
  std::size_t next = 0;
  for (std::int64_t column = 0;; ++column) {
    const ReadResult r = read_field(&field);
    if (r != ReadResult::ok) return r;
    if (next < column_count_ && columns_[next] == column) {
      std::copy(field.text.begin(), field.text.end(), kept_[next].begin());
      record->fields[next] = std::string_view(kept_[next].data(), field.text.size());
      ++next;
    }
    if (field.ends_record) {
      record->one_empty_field = column == 0 && field.text.empty();
      return ReadResult::ok;
    }
  }
}

ReadResult CsvStream::read_record(CsvRecord* record) {
  if (!failure_.ok() || unclosed_quote_ || in_record_) return read_record_field_by_field(record);
  std::string_view ahead = window_.loaded_from(pos_);
  bool one_empty = false;
  std::size_t used = 0;
  Take take = take_from_window(ahead, record, &one_empty, &used);
  if (take == Take::kCut && ahead.size() < kBufferSize) {
    // The record runs past the loaded window: load the one that starts
    // with it.
    ahead = window_.reload_from(pos_);
    take = take_from_window(ahead, record, &one_empty, &used);
  }
  if (take != Take::kDone) return read_record_field_by_field(record);
  record->one_empty_field = one_empty;
  record_line_ = line_;
  ++line_;
  pos_ += static_cast<std::int64_t>(used);
  return ReadResult::ok;
}

}  // namespace kestrin
