/*
 * Makes a unique temporary directory on construction and removes it with its contents on
 * destruction, unless Keep was called.
 */
#include "common/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tv::testkit {

TempDir::TempDir(const std::string& prefix, const std::string& parent) {
  const std::filesystem::path in =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (in / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in place and makes the directory with mode 0700.
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  if (keep_) return;
  std::error_code ignored;
  // Errors are ignored, as a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tv::testkit
