/*
 * Makes a private folder for each TemporaryFolder with mkdtemp under temporary_root, writes files
 * into it with exclusive creation, and removes the whole tree when the object goes. An empty path
 * means no folder could be made, and write then returns empty too.
 */
#include "tests/temporary.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

std::string temporary_root() {
  const char* root = getenv("TMPDIR");
  // An unset or relative TMPDIR falls back to /tmp.
  return root != nullptr && root[0] == '/' ? root : "/tmp";
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = temporary_root() + "/zenotar-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr)
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::error_code ignored;
  if (!path.empty())
    std::filesystem::remove_all(path, ignored);
}

std::string TemporaryFolder::file(const std::string& name) const {
  return path + "/" + name;
}

std::string TemporaryFolder::write(const std::string& name, const std::string& text) const {
  if (path.empty())
    return "";
  std::string at = file(name);
  // O_EXCL: a name in this folder is new, or the write is refused.
  int fd = open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return "";
  bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // A short write or a failing close both give an empty path.
  return close(fd) == 0 && whole ? at : "";
}
