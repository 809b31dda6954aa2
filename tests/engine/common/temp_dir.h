// A fresh directory under the system's temporary directory (TMPDIR, else
// /tmp), removed with everything in it when the object goes.
#pragma once

#include <string>

namespace tv::testkit {

class TempDir {
 public:
  // The directory's name starts with `prefix`; it is made in `parent` when
  // given. Throws std::system_error when it cannot be made.
  explicit TempDir(const std::string& prefix = "tvtest", const std::string& parent = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Leaves the directory on disk when the object goes (files kept to look at).
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

}  // namespace tv::testkit
