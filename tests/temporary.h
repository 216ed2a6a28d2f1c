// Temporary files and folders of a test's or a benchmark's own: made with
// mkdtemp under $TMPDIR (or /tmp), never under a name another user could
// guess and make first.
#ifndef ZENOTAR_TESTS_TEMPORARY_H_
#define ZENOTAR_TESTS_TEMPORARY_H_

#include <string>

/// The folder temporary folders are made in: $TMPDIR, or /tmp.
std::string temporary_root();

/// A new folder, mode 0700, that only this user can add to; removed with
/// all it holds when it goes. Its path is empty when none could be made.
struct TemporaryFolder {
  std::string path;

  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  /// The path of name inside the folder.
  std::string file(const std::string& name) const;
  /// Writes text to the file name inside the folder; its path, or empty.
  std::string write(const std::string& name, const std::string& text) const;
};

#endif  // ZENOTAR_TESTS_TEMPORARY_H_
