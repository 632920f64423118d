// Running a check as the unprivileged user "nobody": permission bits do not
// hold for root, and CI runs the tests as root. POSIX only.
#pragma once

#ifndef _WIN32
#include <functional>
#include <optional>
#include <string>

namespace kestrin::test {

/// Runs `body` as the user "nobody" and returns the text it returns: in a
/// child process that drops to "nobody" when this process is root, in this
/// process otherwise. Returns nothing when the child could not become
/// "nobody". `body` reports through its result only (a failed expectation
/// in a child would be lost); what it reaches must be open to every user
/// (a ScopedTempDir under kDirectoryForAllUsers, given mode 755 or 777).
std::optional<std::string> AsNobody(const std::function<std::string()>& body);

}  // namespace kestrin::test
#endif  // _WIN32
