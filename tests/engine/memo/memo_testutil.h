// Small helpers shared by the memo tests: fixture paths and whole-file byte
// access (scratch directories come from common/temp_dir.h).
#pragma once

#include <string>

namespace tv::memotest {

std::string Fixture(const std::string& relative);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
void CopyTo(const std::string& from, const std::string& to);
// Overwrites bytes at `offset` in the file.
void Patch(const std::string& path, long offset, const std::string& bytes);

}  // namespace tv::memotest
