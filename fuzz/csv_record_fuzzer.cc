// Fuzz target: the two ways of reading records of a CSV file, straight from
// the read window (CsvStream::read_record) and field by field
// (read_record_field_by_field), must give the same records.
//
// The input: a byte n, then n % 9 bytes that each choose a column by its
// index (repeats count once), one byte limiting each read from the file (0:
// no limit; n: at most 8n bytes, so that records cross the window's end),
// then the CSV file. Checked: every read gives the same
// result, fields, "one empty field", record line and end of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "memory_file_system.h"
#include "platform/file_system.h"
#include "text/csv_stream.h"

namespace {

class LimitedReads final : public kestrin::FileSystemWrapper {
 public:
  explicit LimitedReads(kestrin::FileSystem& target) : FileSystemWrapper(target) {}
  std::size_t limit = 0;
  kestrin::SystemError ReadAt(const kestrin::FileHandle& file, std::int64_t offset, char* buffer,
                              std::size_t size, std::size_t* got) override {
    return target().ReadAt(file, offset, buffer, limit == 0 ? size : std::min(size, limit), got);
  }
};

struct Scratch {
  kestrin::test::MemoryFileSystem memory;  // the CSV file lives in memory
  LimitedReads fs{memory};
  kestrin::CsvStream fast{fs};
  kestrin::CsvStream careful{fs};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  if (size < 1) return 0;
  const std::size_t chosen = data[0] % (kestrin::CsvRecord::kMaxColumns + 1);
  if (size < chosen + 2) return 0;
  std::vector<std::int64_t> columns(data + 1, data + 1 + chosen);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  s.fs.limit = std::size_t{data[chosen + 1]} * 8;
  const std::size_t head = chosen + 2;
  s.memory.AddFile("in/fuzz.csv",
                   std::string_view(reinterpret_cast<const char*>(data + head), size - head));
  FUZZ_CHECK(s.fast.open_existing("in/fuzz.csv", "fuzz.csv").ok());
  FUZZ_CHECK(s.careful.open_existing("in/fuzz.csv", "fuzz.csv").ok());
  s.fast.select_columns(columns);
  s.careful.select_columns(columns);
  for (std::size_t records = 0;; ++records) {
    // No record is made of nothing: at most one per byte, and one more.
    FUZZ_CHECK(records <= size);
    kestrin::CsvRecord a;
    kestrin::CsvRecord b;
    const kestrin::ReadResult ra = s.fast.read_record(&a);
    const kestrin::ReadResult rb = s.careful.read_record_field_by_field(&b);
    FUZZ_CHECK(ra == rb);
    FUZZ_CHECK(s.fast.unclosed_quote() == s.careful.unclosed_quote());
    FUZZ_CHECK(s.fast.failure().ok() && s.careful.failure().ok());
    if (ra != kestrin::ReadResult::ok) break;
    FUZZ_CHECK(s.fast.record_line() == s.careful.record_line());
    FUZZ_CHECK(a.one_empty_field == b.one_empty_field);
    for (std::size_t k = 0; k < kestrin::CsvRecord::kMaxColumns; ++k) {
      FUZZ_CHECK(a.fields[k] == b.fields[k]);
      FUZZ_CHECK(a.fields[k].data() != nullptr && b.fields[k].data() != nullptr);
      FUZZ_CHECK(a.fields[k].size() <= kestrin::CsvStream::kFieldCapacity);
    }
  }
  s.fast.close_file();
  s.careful.close_file();
  return 0;
}
