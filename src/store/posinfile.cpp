/*
 * Scans a file in blocks for a text with a match index and a running sum that both carry across
 * block boundaries.
 */
#include "posinfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tv {

long PosInFile(std::string_view text, const std::string& file_name, const std::function<void()>& pump) {
  std::size_t m = 1;
  long s = 0;
  // An empty text returns 0 without opening the file.
  if (m > text.size()) return s;
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char block[1024];
  long result = -1;
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (pump) pump();
    bool found = false;
    for (ssize_t i = 0; i < got; ++i) {
      // For "ab" in bytes "xab": x adds 1 to s, then a and b advance m to 3, so 1 is returned.
      if (block[i] == text[m - 1]) {
        ++m;
      } else {
        s += static_cast<long>(m);
        m = 1;
      }
      if (m > text.size()) {
        found = true;
        break;
      }
    }
    if (found) {
      result = s;
      break;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace tv
