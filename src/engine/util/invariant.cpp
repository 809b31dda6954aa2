/*
 * Prints a broken invariant's place, description and condition on standard error, then aborts the
 * process.
 */
#include "util/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace tv {

void InvariantBroken(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", file, line, what, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tv
