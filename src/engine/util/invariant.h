// TV_INVARIANT(condition, what): something the engine's own code guarantees,
// such as a B-tree split leaving both halves in order, or the block cache
// giving up only blocks the file already holds. A broken invariant is a bug
// here, never a fault of a file: what a file says is checked with errors
// through the error channel, not with invariants.
//
// Checked where TV_CHECK_INVARIANTS is defined (Debug builds, the sanitizer
// and the fuzz builds: src/engine/CMakeLists.txt); the process then stops at
// the first broken one with a message on standard error. Elsewhere the
// condition is not evaluated and costs nothing, so it must have no effects.
#pragma once

namespace tv {

[[noreturn]] void InvariantBroken(const char* condition, const char* what, const char* file, int line);

}  // namespace tv

#ifdef TV_CHECK_INVARIANTS
#define TV_INVARIANT(condition, what) \
  ((condition) ? static_cast<void>(0) : ::tv::InvariantBroken(#condition, what, __FILE__, __LINE__))
#else
// Not evaluated; naming the condition keeps the variables it reads in use.
#define TV_INVARIANT(condition, what) static_cast<void>(sizeof(!(condition)))
#endif
