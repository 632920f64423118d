// Fuzz target: sequences of reads and steps back on one file, checked
// against a plain in-memory model of the line rules.
//
// Input layout: byte 0 is the number of operations n (at most 63), bytes 1
// to n the operations (low three bits: 0 and 4 read a whole line, 1 and 5
// read a text value, 2 and 6 step back, 3 read a text value without keeping
// it, 7 pass such values up to a quoted one, as the header pass reads the
// lines after the fourth), the rest the file content. In the content, the
// byte 0xFE followed by a count c and a byte b stands for (c + 1) * 256
// copies of b, so that small inputs make files whose lines cross the 64 KB
// buffer window, and lines longer than the line text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "memory_file_system.h"
#include "text/fixed_text.h"
#include "text/input_file.h"

namespace {

using kestrin::InputFile;
using kestrin::LineText;
using kestrin::ReadResult;

// The file as a list of lines: a UTF-8 byte-order mark at its start is no
// part of the first line, a line ends at a line feed, one carriage return
// before it is not part of the line, and a last line without a line end is
// a line when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t p = 0;
  while (p < content.size()) {
    const std::size_t lf = content.find('\n', p);
    if (lf == std::string_view::npos) {
      lines.push_back(content.substr(p));
      break;
    }
    std::size_t end = lf;
    if (end > p && content[end - 1] == '\r') --end;
    lines.push_back(content.substr(p, end - p));
    p = lf + 1;
  }
  return lines;
}

struct Model {
  std::vector<std::string_view> lines;
  std::size_t at = 0;  // index of the next line
  bool eof = false;

  // read_whole_line: the line cut or padded to 1024.
  ReadResult ReadWholeLine(std::string* text) {
    if (at == lines.size()) {
      eof = true;
      return ReadResult::end;
    }
    *text = std::string(lines[at].substr(0, LineText::kCapacity));
    text->resize(LineText::kCapacity, ' ');
    ++at;
    return ReadResult::ok;
  }

  void StepBack() {
    if (eof) {
      eof = false;
    } else if (at > 0) {
      --at;
    }
  }

  // read_text_value. `empty` as InputFile reports it; `text` unchanged for
  // an empty value; `quoted` whether the value starts with a mark (before
  // any repeat count), `value_line` the line it starts on. Returns error
  // only for the cases InputFile names.
  ReadResult ReadTextValue(std::string* text, bool* empty, bool* quoted = nullptr,
                           std::size_t* value_line = nullptr) {
    *empty = false;
    if (quoted != nullptr) *quoted = false;
    // Skip lines of blanks and tabs, then blanks and tabs.
    std::size_t col = 0;
    for (;;) {
      if (at == lines.size()) {
        eof = true;
        return ReadResult::end;
      }
      const std::string_view line = lines[at];
      col = line.find_first_not_of(" \t");
      if (col != std::string_view::npos) break;
      ++at;
    }
    std::string_view line = lines[at];
    char c = line[col];
    if (quoted != nullptr) *quoted = c == '"' || c == '\'';
    if (value_line != nullptr) *value_line = at + 1;
    auto ends = [](std::string_view l, std::size_t i) {
      return i == l.size() || l[i] == ' ' || l[i] == '\t' || l[i] == ',' || l[i] == '/';
    };
    if (c == ',' || c == '/') {
      *empty = true;
      ++at;
      return ReadResult::ok;
    }
    if (c >= '0' && c <= '9') {
      std::size_t q = col;
      while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
      if (q < line.size() && line[q] == '*') {
        col = q + 1;
        if (ends(line, col)) {
          *empty = true;
          ++at;
          return ReadResult::ok;
        }
        c = line[col];
      }
    }
    std::string value;
    if (c == '"' || c == '\'') {
      ++col;
      for (;;) {
        if (col == line.size()) {
          ++at;  // the line end adds nothing
          if (at == lines.size()) return ReadResult::error;
          line = lines[at];
          col = 0;
          continue;
        }
        if (line[col] == c) {
          if (col + 1 < line.size() && line[col + 1] == c) {
            value.push_back(c);
            col += 2;
            continue;
          }
          break;
        }
        value.push_back(line[col++]);
      }
    } else {
      while (!ends(line, col)) value.push_back(line[col++]);
    }
    if (value.size() > InputFile::kMaxTextValue) return ReadResult::error;
    ++at;
    value.resize(LineText::kCapacity, ' ');
    *text = value;
    return ReadResult::ok;
  }
};

struct Scratch {
  kestrin::test::MemoryFileSystem fs;  // the file read lives in memory
  InputFile file{fs};
};

std::string Expand(std::string_view raw) {
  std::string content;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    if (byte == 0xFE && i + 2 < raw.size()) {
      const std::size_t count = (static_cast<unsigned char>(raw[i + 1]) + 1u) * 256u;
      content.append(count, raw[i + 2]);
      i += 2;
    } else {
      content.push_back(raw[i]);
    }
  }
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  const std::size_t ops = data[0] & 63u;
  if (size < 1 + ops) return 0;
  const std::string_view raw(reinterpret_cast<const char*>(data) + 1 + ops, size - 1 - ops);
  const std::string content = Expand(raw);
  s.fs.AddFile("in/fuzz.txt", content);
  FUZZ_CHECK(s.file.open_existing("in/fuzz.txt", "fuzz.txt").ok());
  Model model{SplitLines(content)};
  static const auto text = std::make_unique<LineText>();
  std::string model_text(LineText::kCapacity, '#');
  text->store(model_text);

  for (std::size_t i = 0; i < ops; ++i) {
    const unsigned op = data[1 + i] & 7u;
    switch (op == 7 ? 7 : op & 3u) {
      case 0: {
        const ReadResult got = s.file.read_whole_line(*text);
        const ReadResult want = model.ReadWholeLine(&model_text);
        FUZZ_CHECK(got == want);
        break;
      }
      case 1: {
        bool got_empty = false;
        bool want_empty = false;
        const ReadResult got = s.file.read_text_value(text.get(), &got_empty);
        const ReadResult want = model.ReadTextValue(&model_text, &want_empty);
        FUZZ_CHECK(got == want);
        if (got == ReadResult::error) {
          s.file.close_file();
          return 0;  // the run stops at an error; nothing after it counts
        }
        if (got == ReadResult::ok) FUZZ_CHECK(got_empty == want_empty);
        break;
      }
      case 2:
        FUZZ_CHECK(s.file.step_back_line() == ReadResult::ok);
        model.StepBack();
        break;
      case 7: {
        bool empty = false;
        bool quoted = false;
        std::size_t value_line = 0;
        const ReadResult got = s.file.next_quoted_value(*text, &empty);
        ReadResult want;
        std::string taken = model_text;
        do {
          want = model.ReadTextValue(&taken, &empty, &quoted, &value_line);
        } while (want == ReadResult::ok && !quoted);
        FUZZ_CHECK(got == want);
        if (got == ReadResult::error) {
          FUZZ_CHECK(static_cast<std::size_t>(s.file.value_line()) == value_line);
          s.file.close_file();
          return 0;
        }
        if (got == ReadResult::ok) {
          FUZZ_CHECK(s.file.value_quoted());
          FUZZ_CHECK(static_cast<std::size_t>(s.file.value_line()) == value_line);
          model_text = taken;
        }
        break;
      }
      default: {
        bool got_empty = false;
        bool want_empty = false;
        std::string dropped = model_text;
        const ReadResult got = s.file.read_text_value(nullptr, &got_empty);
        const ReadResult want = model.ReadTextValue(&dropped, &want_empty);
        FUZZ_CHECK(got == want);
        if (got == ReadResult::error) {
          s.file.close_file();
          return 0;
        }
        if (got == ReadResult::ok) FUZZ_CHECK(got_empty == want_empty);
        break;
      }
    }
    FUZZ_CHECK(text->view() == model_text);
    FUZZ_CHECK(s.file.at_end_of_file() == model.eof);
  }
  s.file.close_file();
  return 0;
}
