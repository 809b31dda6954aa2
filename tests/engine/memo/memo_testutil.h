// Small helpers shared by the memo tests: a scratch directory and whole-file
// byte access.
#pragma once

#include <string>

namespace tv::memotest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string Fixture(const std::string& relative);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
void CopyTo(const std::string& from, const std::string& to);
// Overwrites bytes at `offset` in the file.
void Patch(const std::string& path, long offset, const std::string& bytes);

}  // namespace tv::memotest
