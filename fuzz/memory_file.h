// A file held in memory (memfd) that the code under test opens by name, as
// it opens any file: disk writes would slow the fuzz targets down tenfold.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fuzz_check.h"

class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("kestrin-fuzz", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  /// A name under which open() reaches this file.
  const std::string& path() const { return path_; }

  /// Makes `content` the whole file.
  void Store(std::string_view content) {
    FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
    FUZZ_CHECK(::pwrite(fd_, content.data(), content.size(), 0) ==
               static_cast<ssize_t>(content.size()));
  }

  /// The whole file.
  std::string Load() const {
    std::string content;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::pread(fd_, chunk, sizeof chunk, static_cast<off_t>(content.size()));
      FUZZ_CHECK(n >= 0);
      if (n == 0) return content;
      content.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string path_;
};
