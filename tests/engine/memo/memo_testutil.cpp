/*
 * Builds paths under the fixtures directory and reads, writes or patches whole files in binary
 * mode, so table and memo bytes pass through unchanged. CopyTo gives the copy owner read and write
 * permission whatever the source had.
 */
#include "memo_testutil.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tv::memotest {

std::string Fixture(const std::string& relative) {
  return std::string(TV_FIXTURES_DIR) + "/" + relative;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CopyTo(const std::string& from, const std::string& to) {
  WriteAll(to, ReadAll(from));
  std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void Patch(const std::string& path, long offset, const std::string& bytes) {
  // Opening for input as well as output keeps the file's length; output alone would truncate it
  // before the write.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tv::memotest
