/*
 * Small byte-by-byte helpers for single-byte strings: trimming control codes and blanks, repeating
 * a character, choosing between two texts, and testing for a file through stat.
 */
#include "util/text.h"

#include <sys/stat.h>

#include <new>
#include <stdexcept>

#include "errors/errors.h"

namespace tv {

namespace {

bool IsBlankCode(char c) {
  // The cast keeps bytes 128 and above from turning negative, so accented letters are never taken
  // as blanks.
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string RTrim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlankCode(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string LTrim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankCode(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string Replicate(char c, int count) {
  if (count <= 0) return {};
  try {
    return std::string(static_cast<std::size_t>(count), c);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Reached only when the allocation threw; the error is recorded and the caller gets an empty
  // text.
  RaiseError(8, "[Replicate(" + std::to_string(count) + ")]");
  return {};
}

std::string Space(int count) {
  return Replicate(' ', count);
}

std::string Iif(bool flag, std::string_view a, std::string_view b) {
  return std::string(flag ? a : b);
}

bool FileExist(std::string_view name) {
  // A name with an embedded NUL names no file.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  struct stat st;
  // stat follows symbolic links, so a link to a file counts and a link to a directory does not.
  return ::stat(std::string(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace tv
