// What an area run decided, as the record that its area report is made
// from, and the file of that report put in place with the area table.
#include "app/area_batch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/area_report_writer.h"
#include "app/exit_status.h"
#include "lcd/csv_input_kind.h"
#include "platform/file_system.h"
#include "run/area_run.h"
#include "run/run_place.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd-csv";

// Writes a one-line file named KESTRIN.Area.html from the record it is
// given, and keeps the record; or fails as a device would.
class RecordingCompletion final : public AreaCompletion {
 public:
  bool fail = false;
  AreaOutcome seen;
  int calls = 0;

  Status AreaWritten(const AreaOutcome& outcome, const std::string& out_dir,
                     OutputFile& file) override {
    ++calls;
    seen = outcome;
    if (fail) return Status::IoError(out_dir + "KESTRIN.Area.html", "cannot write", "disk full");
    Status s = file.open_for_replacing(out_dir + "KESTRIN.Area.html", "KESTRIN.Area.html");
    if (s.ok()) s = file.write_line(std::to_string(outcome.counties.size()) + " counties");
    return s;
  }
  std::string FileName() const override { return "KESTRIN.Area.html"; }
};

struct AreaRun {
  test::ScopedTempDir in;
  test::ScopedTempDir out;
  int status = -1;
  std::string err;
  AreaOutcome decided;

  AreaRun() {
    for (const char* name : {"atlanta-2020-v1-partial.csv", "lincoln-2023-v2-partial.csv"}) {
      fs::copy_file(kSamples / name, in.path() / name);
    }
  }
  AreaRun(const std::string& zones, AreaCompletion* completion) : AreaRun() {
    Run({"--zones", zones}, SystemFileSystem(), completion);
  }

  // `area` is "--zones LIST" or "--state XX".
  void Run(const std::vector<std::string>& area, FileSystem& fs,
           AreaCompletion* completion = nullptr) {
    const std::string in_dir = in.text();
    const std::string out_dir = out.text();
    std::vector<std::string_view> args = {"--lcd-csv", in_dir, "--out-dir", out_dir};
    args.insert(args.end(), area.begin(), area.end());
    test::CapturedConsole console;
    test::CapturedStream stream;
    status = RunAreaBatch(ParseCommandLine(args), fs, console.console, stream.get(), &decided,
                          completion);
    err = stream.text();
  }
};

TEST(AreaOutcomeTest, NamesEachCountysStationsMonthsAndOutcome) {
  RecordingCompletion completion;
  const AreaRun run("131210,290950,311090", &completion);
  ASSERT_EQ(run.status, kExitAreaPartial) << run.err;
  const AreaOutcome& a = run.decided;
  EXPECT_EQ(a.max_distance_km, 50);

  // The stations, in the order their files were listed.
  ASSERT_EQ(a.stations.size(), 2u);
  EXPECT_EQ(a.stations[0].id, "72219013874");
  EXPECT_EQ(a.stations[0].name, "HARTSFIELD-JACKSON ATLANTA INTL AP");
  EXPECT_EQ(a.stations[1].id, "USW00014939");
  EXPECT_EQ(a.stations[1].name, "LINCOLN AIRPORT, NE US");
  EXPECT_EQ(a.stations[1].files,
            std::vector<std::string>{run.in.file("lincoln-2023-v2-partial.csv")});
  for (const AreaStationOutcome& s : a.stations) {
    EXPECT_TRUE(s.placed) << s.id;
    EXPECT_TRUE(s.pressure.available) << s.id;
    EXPECT_EQ(s.failure, "") << s.id;
  }
  EXPECT_NEAR(a.stations[1].position.lat, 40.8508, 1e-9);
  EXPECT_NEAR(a.stations[1].position.lon, -96.7475, 1e-9);
  // The single runs' summaries give these figures.
  EXPECT_EQ(PressureText(a.stations[0].pressure.mean_inhg), "29.05 inHg");
  EXPECT_EQ(PressureText(a.stations[1].pressure.mean_inhg), "28.77 inHg");

  struct Want {
    std::string zone;
    int fips;
    int station;
    int nearest;
    std::string distance;
    std::vector<int> months;  // the station of January, February, ...; the rest none
    bool written;
    std::string outcome;
  };
  const Want want[] = {
      {"131210",
       13121,
       0,
       0,
       "1.5 km (0.9 mi)",
       {0},
       true,
       "table written from station 72219013874 (HARTSFIELD-JACKSON ATLANTA INTL AP); months "
       "missing: 02 03 04 05 06 07 08 09 10 11 12"},
      {"290950",
       29095,
       -1,
       1,
       "265.5 km (165.0 mi)",
       {},
       false,
       "no table: no station within 50 km gives a month that meets the coverage rule; the nearest "
       "is station USW00014939 (LINCOLN AIRPORT, NE US), 265.5 km (165.0 mi) away"},
      {"311090",
       31109,
       1,
       1,
       "0.0 km (0.0 mi)",
       {1, 1},
       true,
       "table written from station USW00014939 (LINCOLN AIRPORT, NE US); months missing: 03 04 05 "
       "06 07 08 09 10 11 12"},
  };
  ASSERT_EQ(a.counties.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const AreaCountyOutcome& c = a.counties[i];
    const Want& w = want[i];
    SCOPED_TRACE(w.zone);
    EXPECT_EQ(c.zone_text, w.zone);
    EXPECT_EQ(c.county, FindCounty(w.fips));
    EXPECT_EQ(c.station, w.station);
    EXPECT_EQ(c.nearest, w.nearest);
    EXPECT_EQ(DistanceText(c.distance_km), w.distance);
    for (int m = 1; m <= kMonths; ++m) {
      const std::size_t at = static_cast<std::size_t>(m - 1);
      EXPECT_EQ(c.month_station[at], at < w.months.size() ? w.months[at] : -1) << m;
    }
    EXPECT_EQ(c.written, w.written);
    EXPECT_EQ(c.pressure.available, w.written);
    EXPECT_EQ(c.outcome, w.outcome);
  }

  // The area report gets the same record, and is put in place beside the
  // area table.
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.seen.counties.size(), 3u);
  EXPECT_EQ(test::ReadFileBytes(run.out.path() / "KESTRIN.Area.html"), "3 counties\r\n");
  EXPECT_FALSE(test::ReadFileBytes(run.out.path() / "KESTRIN.Area.CSV").empty());
}

TEST(AreaOutcomeTest, AReportThatCannotBeWrittenKeepsTheAreaFilesOut) {
  RecordingCompletion completion;
  completion.fail = true;
  const AreaRun run("131210", &completion);
  EXPECT_EQ(run.status, kExitFatal);
  EXPECT_NE(run.err.find("kestrin: fatal I/O error: " + run.out.text()), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("KESTRIN.Area.html: cannot write: disk full"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(run.out.path() / "KESTRIN.Area.html"));
  // Neither the area table's rows nor the area log are put in place.
  for (const char* name : {"KESTRIN.Area.CSV", "KESTRIN.Area.Logging.CSV"}) {
    const fs::path path = run.out.path() / name;
    EXPECT_EQ(fs::exists(path) ? test::ReadFileBytes(path) : std::string(), "") << name;
  }
}

// Counts, for each file read (by its name), how often it is opened and how
// many bytes are read from it.
class CountingReads final : public FileSystemWrapper {
 public:
  CountingReads() : FileSystemWrapper(SystemFileSystem()) {}

  struct Reads {
    int opens = 0;
    std::int64_t bytes = 0;
    bool operator==(const Reads&) const = default;
  };
  std::map<std::string, Reads> reads;

  // By the file's name, however its directory was written.
  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    const SystemError e = target().OpenForReading(path, file);
    if (e.ok()) {
      const std::string name(path.substr(path.find_last_of("/\\") + 1));
      paths_[file->value()] = name;
      ++reads[name].opens;
    }
    return e;
  }
  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    const SystemError e = target().ReadAt(file, offset, buffer, size, got);
    if (e.ok()) reads[paths_[file.value()]].bytes += static_cast<std::int64_t>(*got);
    return e;
  }

 private:
  std::map<std::intptr_t, std::string> paths_;
};

TEST(AreaInputTest, EachFileIsReadOnceWhateverTheNumberOfCounties) {
  const char* const names[] = {"atlanta-2020-v1-partial.csv", "lincoln-2023-v2-partial.csv"};
  std::map<std::string, CountingReads::Reads> one_county;
  for (const std::vector<std::string>& area :
       {std::vector<std::string>{"--zones", "131210"}, std::vector<std::string>{"--state", "GA"}}) {
    SCOPED_TRACE(area[1]);
    AreaRun run;
    CountingReads counting;
    run.Run(area, counting);
    ASSERT_EQ(run.status, area[0] == "--zones" ? kExitCompleted : kExitAreaPartial) << run.err;
    ASSERT_EQ(run.decided.counties.size(), area[0] == "--zones" ? 1u : 159u);
    std::map<std::string, CountingReads::Reads> inputs;
    for (const char* name : names) {
      // What reading the station's file takes, as a single run reads it.
      CountingReads alone;
      StationRead read;
      ASSERT_TRUE(ReadStation(alone, {run.in.file(name)}, LcdCsvOptions{}, &read).ok()) << name;
      const CountingReads::Reads& station = alone.reads[name];
      // The area run reads it so once, and its head once more before, to
      // tell its station.
      const CountingReads::Reads& r = counting.reads[name];
      const auto size = static_cast<std::int64_t>(fs::file_size(run.in.path() / name));
      EXPECT_EQ(r.opens, station.opens + 1) << name;
      EXPECT_EQ(r.bytes, station.bytes + std::min<std::int64_t>(size, kCsvStationHeadSize)) << name;
      inputs[name] = r;
    }
    if (one_county.empty()) {
      one_county = inputs;
    } else {
      EXPECT_EQ(inputs, one_county);
    }
  }
}

#ifndef _WIN32
// What the files of a directory hold: its name and the bytes of each file.
using Contents = std::map<std::string, std::string>;

// The three files of each county directory and the area's three files, of
// a previous run.
const std::vector<std::string> kCountyFiles = {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV",
                                               "KESTRIN.Report.html"};
const std::vector<std::string> kAreaFiles = {"KESTRIN.Area.CSV", "KESTRIN.Area.Logging.CSV",
                                             "KESTRIN.Area.html"};

std::string Previous(const std::string& dir, const std::string& file) {
  return "the previous run's " + dir + "/" + file + "\r\n";
}

// Kills the process at its call numbered `at` (from 1) that writes, closes,
// moves or removes a file; 0 counts them and kills at none.
class KillAtCall final : public FileSystemWrapper {
 public:
  explicit KillAtCall(int at) : FileSystemWrapper(SystemFileSystem()), at_(at) {}
  int calls = 0;

  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    Count();
    return target().OpenForWriting(path, file, regular);
  }
  SystemError CreateTemporaryBeside(std::string_view path, std::string* temp_path,
                                    FileHandle* file) override {
    Count();
    return target().CreateTemporaryBeside(path, temp_path, file);
  }
  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    Count();
    return target().WriteAll(file, data, size);
  }
  SystemError Flush(const FileHandle& file) override {
    Count();
    return target().Flush(file);
  }
  SystemError Replace(std::string_view from, std::string_view to) override {
    Count();
    return target().Replace(from, to);
  }
  SystemError Remove(std::string_view path) override {
    Count();
    return target().Remove(path);
  }

 private:
  void Count() {
    if (++calls == at_) ::kill(::getpid(), SIGKILL);
  }
  int at_;
};

TEST(AreaFilesTest, RunKilledAtAnyCallLeavesEachDirectorysPreviousFilesOrItsNewOnes) {
  const std::vector<std::string> area = {"--zones", "131210,311090,130630"};
  const std::vector<std::string> dirs = {"131210", "311090", "130630", "."};
  // The files of a run that completes, but for the times in its logs and
  // reports.
  AreaReportWriter report("");
  AreaRun complete;
  KillAtCall counting(0);
  complete.Run(area, counting, &report);
  ASSERT_EQ(complete.status, kExitCompleted) << complete.err;
  ASSERT_GT(counting.calls, 30);

  for (int at = 1; at <= counting.calls; ++at) {
    SCOPED_TRACE(at);
    AreaRun run;
    for (const std::string& dir : dirs) {
      fs::create_directories(run.out.path() / dir);
      for (const std::string& file : dir == "." ? kAreaFiles : kCountyFiles) {
        test::WriteFileBytes(run.out.path() / dir / file, Previous(dir, file));
      }
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KillAtCall killing(at);
      run.Run(area, killing, &report);
      ::_exit(0);
    }
    ASSERT_EQ(test::WaitForExit(pid, std::chrono::seconds(60)), -1);
    // Each directory holds the previous run's table or this run's whole,
    // and beside it only files of the same run. A log or report may be
    // missing where the kill came between the moves that put them in place
    // together (the old one moved aside, or the new one not yet moved in).
    for (const std::string& dir : dirs) {
      const std::vector<std::string>& files = dir == "." ? kAreaFiles : kCountyFiles;
      const fs::path path = run.out.path() / dir;
      const std::string table = test::ReadFileBytes(path / files[0]);
      const bool is_new = table != Previous(dir, files[0]);
      if (is_new) {
        EXPECT_EQ(table, test::ReadFileBytes(complete.out.path() / dir / files[0])) << dir;
      }
      for (std::size_t i = 1; i < files.size(); ++i) {
        if (!fs::exists(path / files[i])) continue;
        const std::string bytes = test::ReadFileBytes(path / files[i]);
        EXPECT_EQ(bytes == Previous(dir, files[i]), !is_new) << dir << "/" << files[i];
        if (is_new && i == 2) {
          EXPECT_TRUE(bytes.ends_with("</html>\r\n")) << dir << "/" << files[i];
        }
      }
    }
    // The next run finds nothing in its way, and leaves no temporary file.
    run.Run(area, SystemFileSystem(), &report);
    EXPECT_EQ(run.status, kExitCompleted) << run.err;
    for (const std::string& dir : dirs) {
      const std::vector<std::string>& files = dir == "." ? kAreaFiles : kCountyFiles;
      for (const fs::directory_entry& e : fs::directory_iterator(run.out.path() / dir)) {
        const std::string name = test::Utf8(e.path().filename());
        for (const std::string& file : files) {
          EXPECT_FALSE(IsReplacementTemporaryName(name, file)) << dir << "/" << name;
        }
      }
      EXPECT_EQ(test::ReadFileBytes(run.out.path() / dir / files[0]),
                test::ReadFileBytes(complete.out.path() / dir / files[0]))
          << dir;
    }
  }
}
#endif

}  // namespace
}  // namespace kestrin
