// The loading of shared modules and the program's own directory, on POSIX.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/program_module.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ScopedTempDir;
using test::WriteFileBytes;

TEST(ProgramDirectory, IsTheResolvedDirectoryOfTheRunningFileWithItsSeparator) {
  std::string error = "untouched";
  const std::string dir = ProgramDirectory(&error);
  ASSERT_FALSE(dir.empty()) << error;
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::equivalent(dir, KESTRIN_TESTS_DIR)) << dir;
  // Links resolved: the path is its own canonical form.
  EXPECT_EQ(dir, fs::canonical(dir).string() + "/");
}

using Answer = int(int);

TEST(LoadModuleFunction, FindsTheFunctionOrSaysWhyNot) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("text.so"), "not a shared object\n");
  WriteFileBytes(dir.file("file"), "x");
  const std::string module = KESTRIN_MODULE_FOR_TESTS;
  struct Case {
    const char* name;
    std::string path;
    const char* function;
    bool found;
    bool missing;
    std::string error_start;  // what the error begins with
    std::string error_part;   // and holds
  };
  const Case cases[] = {
      {"no file", dir.file("absent.so"), "f", false, true, dir.file("absent.so") + ": ",
       "No such file or directory"},
      {"below a file", dir.file("file/m.so"), "f", false, true, dir.file("file/m.so") + ": ",
       "Not a directory"},
      {"not a shared object", dir.file("text.so"), "f", false, false, dir.file("text.so") + ": ",
       ""},
      {"no such function", module, "kestrin_no_such_function", false, false, module + ": ",
       "kestrin_no_such_function"},
      {"the function", module, "kestrin_module_for_tests", true, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModuleFunction got = LoadModuleFunction(c.path, c.function);
    EXPECT_EQ(got.module_missing, c.missing);
    if (!c.found) {
      EXPECT_EQ(got.address, nullptr);
      EXPECT_EQ(got.error.substr(0, c.error_start.size()), c.error_start) << got.error;
      EXPECT_NE(got.error.find(c.error_part), std::string::npos) << got.error;
      continue;
    }
    ASSERT_NE(got.address, nullptr) << got.error;
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(reinterpret_cast<Answer*>(got.address)(4), 13);
  }
}

}  // namespace
}  // namespace kestrin
