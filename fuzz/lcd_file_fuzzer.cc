// Fuzz target: whole LCD files through the header and the hourly summary reads.
//
// The input is the content of one LCD file; a form feed splits it into two
// files read one after the other in the same run, so that the second goes
// through the year, city and station checks against the first. The log and
// the console stay in memory. Each file is read through InputFile, as the
// run reads it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/lcd_read_reporter.h"
#include "lcd/lcd_reader.h"
#include "memory_file_system.h"
#include "run/run_log.h"
#include "text/input_file.h"
#include "text/output_file.h"

namespace {

struct Scratch {
  // The LCD file, the log and the console live in memory.
  kestrin::test::MemoryFileSystem fs;
  kestrin::InputFile file{fs};
  kestrin::OutputFile log{fs};
  kestrin::OutputFile console{fs};
  kestrin::LcdReadState state;
  kestrin::LcdReadFailure failure;
  // What the run's reporter is handed: the failure worded, the values
  // filled and the warnings.
  kestrin::RunFailure run_failure;
  kestrin::FilledValues filled;
  std::vector<std::string> warnings;

  Scratch() {
    FUZZ_CHECK(log.open_for_writing("out/log", "log", kestrin::OutputFile::Flush::kEachLine).ok());
    FUZZ_CHECK(
        console.open_for_writing("out/console", "console", kestrin::OutputFile::Flush::kEachLine)
            .ok());
  }
};

// Reads one file as the run does; returns the outcome of the two passes.
kestrin::Status ReadOne(Scratch& s, std::string_view content, int index) {
  s.fs.AddFile("in/lcd.txt", content);
  const kestrin::FileNameText entry(index == 1 ? "first.txt" : "second.txt");
  kestrin::Status status = s.file.open_existing("in/lcd.txt", entry.trimmed());
  FUZZ_CHECK(status.ok());
  kestrin::RunLogReporter run_reporter(s.log, s.console, s.run_failure, s.filled, s.warnings);
  kestrin::LcdWordingReporter reporter(run_reporter);
  s.state.header.month = 0;
  s.failure = kestrin::LcdReadFailure{};
  s.run_failure = kestrin::RunFailure{};
  status = kestrin::ReadLcdHeader(s.file, index, entry, s.state, reporter, s.failure);
  if (status.ok()) {
    FUZZ_CHECK(s.file.at_end_of_file());
    // A file that passed the header pass named its month in header line 1,
    // or had no header value at all.
    FUZZ_CHECK(s.state.header.month >= 0 && s.state.header.month <= 12);
    status = kestrin::ReadHourlySummary(s.file, entry, s.state, reporter, s.failure);
  }
  using Kind = kestrin::LcdReadFailure::Kind;
  if (status.io_error()) {
    // Reading a regular file fails only on an over-long or unclosed text,
    // and the failure says on which line it starts.
    FUZZ_CHECK(status.file() == entry.trimmed());
    FUZZ_CHECK(s.failure.kind == Kind::kValueTooLong || s.failure.kind == Kind::kQuoteNotClosed);
    FUZZ_CHECK(s.failure.line >= 1);
  }
  if (status.abandoned()) {
    // Every abandoned run says why, about this file.
    FUZZ_CHECK(s.failure.kind != Kind::kNone && s.failure.kind < Kind::kCsvColumnMissing);
    FUZZ_CHECK(s.failure.file.trimmed() == entry.trimmed());
    // and the run's reporter has it in words.
    FUZZ_CHECK(!s.run_failure.summary.empty());
  }
  if (status.ok()) {
    FUZZ_CHECK(s.failure.kind == Kind::kNone);
    int hour = 1;
    for (const kestrin::HourlyRecord& record : s.state.hours) {
      FUZZ_CHECK(record.hour == hour++);
      FUZZ_CHECK(std::isfinite(record.temperature()));
      FUZZ_CHECK(std::isfinite(record.rel_humidity()));
    }
  }
  s.file.close_file();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  s.state = kestrin::LcdReadState{};
  // The log and the console of the last input only.
  s.fs.AddFile("out/log", "");
  s.fs.AddFile("out/console", "");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\f');
  const kestrin::Status first = ReadOne(s, input.substr(0, split), 1);
  if (first.ok() && split != std::string_view::npos) {
    (void)ReadOne(s, input.substr(split + 1), 2);
  }
  return 0;
}
