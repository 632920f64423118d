#include "app/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// A directory that cannot be listed

// The system's file system, but a listing that names `names` and then fails
// with `code`.
class FailingListing final : public FileSystemWrapper {
 public:
  FailingListing() : FileSystemWrapper(SystemFileSystem()) {}
  SystemError ListNames(std::string_view,
                        const std::function<void(const ListedName&)>& visit) override {
    for (const std::string& name : names) visit(ListedName{name, true, false});
    return SystemError{SystemError::Kind::kOther, code};
  }

  std::vector<std::string> names;
  int code = 0;
};

TEST(RunBatchTest, DirectoryThatCannotBeListedIsAFatalIoErrorAndTouchesNothing) {
  // Also when the listing fails after it has named some files: a run over
  // part of the directory would look like a run over all of it.
  using test::Failure;
  struct Case {
    std::vector<std::string> names;
    test::SystemFailure failure;
  };
  const Case cases[] = {{{}, test::Expected(Failure::kAccessDenied)},
                        {{"a.txt"}, test::Expected(Failure::kDeviceError)},
                        {{"a.txt"}, test::Expected(Failure::kOutOfMemory)}};
  for (const Case& c : cases) {
    test::ScopedTempDir dir;
    test::WriteFileBytes(dir.file("a.txt"), test::MakeLcdText(test::LcdFileShape{}));
    const auto before = test::Snapshot(dir.path());
    FailingListing listing;
    listing.names = c.names;
    listing.code = c.failure.code;
    const std::string path = dir.text();
    const std::vector<std::string_view> args = {"--lcd-dir", path, "--zone", "191530"};
    auto ctx = std::make_unique<RunContext>(listing);
    test::CapturedConsole console;
    test::CapturedStream err;

    EXPECT_EQ(RunBatch(ParseCommandLine(args), *ctx, console.console, err.get()), kExitFatal);
    const std::string line = "kestrin: fatal I/O error: " + path +
                             ": cannot list the directory: " + c.failure.text + "\n";
    EXPECT_EQ(err.text(), line);
    EXPECT_EQ(console.text(), line);
    EXPECT_EQ(test::Snapshot(dir.path()), before);
  }
}

// The system's file system, but the directory `gone` is removed (with all
// it holds) just before it is listed, or while it is listed.
class RemovingListing final : public FileSystemWrapper {
 public:
  RemovingListing() : FileSystemWrapper(SystemFileSystem()) {}
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    if (!while_listed) fs::remove_all(gone);
    return target().ListNames(directory, [&](const ListedName& name) {
      visit(name);
      std::error_code ignored;
      if (while_listed) fs::remove_all(gone, ignored);
    });
  }

  fs::path gone;
  bool while_listed = false;
};

TEST(RunBatchTest, DirectoryRemovedAfterItsCheckIsAFatalIoError) {
  // Gone is not empty: "no LCD file" would send the user looking for files
  // in a directory that is not there.
#ifdef _WIN32
  // Windows keeps a directory that is being listed: only the removal before.
  const bool removals[] = {false};
#else
  const bool removals[] = {false, true};
#endif
  for (const bool while_listed : removals) {
    test::ScopedTempDir dir;
    const fs::path gone = dir.path() / "lcd";
    fs::create_directory(gone);
    test::WriteFileBytes(gone / "notes.doc", "not an LCD file");
    RemovingListing listing;
    listing.gone = gone;
    listing.while_listed = while_listed;
    const std::string path = dir.file("lcd");
    const std::vector<std::string_view> args = {"--lcd-dir", path, "--zone", "191530"};
    auto ctx = std::make_unique<RunContext>(listing);
    test::CapturedConsole console;
    test::CapturedStream err;

    EXPECT_EQ(RunBatch(ParseCommandLine(args), *ctx, console.console, err.get()), kExitFatal)
        << while_listed;
    const std::string line = "kestrin: fatal I/O error: " + path + ": cannot list the directory: " +
                             test::Expected(test::Failure::kNoSuchDirectory).text + "\n";
    EXPECT_EQ(err.text(), line) << while_listed;
    EXPECT_EQ(console.text(), line) << while_listed;
    EXPECT_FALSE(fs::exists(gone));
  }
}

}  // namespace
}  // namespace kestrin
