// Faults injected at the current engine's file seam (io/file.h) for as long
// as a ScopedIoFault lives; they reach the files that engine opens. The
// injector it replaced (normally none) comes back when it goes, also when a
// failed ASSERT leaves the test early, so that no fault reaches the next test.
//
//   ScopedIoFault fault(IoFault::Of(IoOp::kSync));                 every flush fails with EIO
//   ScopedIoFault fault(IoFault::Of(IoOp::kWrite).In(".dbt").Nth(2).Error(ENOSPC));
//   ScopedIoFault writes(IoFault::Of(IoOp::kWrite).CountOnly());     writes counted, none fails
#pragma once

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "io/file.h"

namespace tv::testkit {

// Which file calls fail, and how.
struct IoFault {
  std::optional<IoOp> op;  // one kind of call; none: every write, flush, truncate and rename
  std::string in_path;     // only calls on a path that contains this ("": every file)
  int nth = 0;             // only the nth of those calls (1-based); 0: every one
  int error = EIO;         // the errno the call fails with; 0 lets it through

  // Every call, or every call of one kind; the rest narrows it down.
  static IoFault Any() { return IoFault(); }
  static IoFault Of(IoOp kind) {
    IoFault fault;
    fault.op = kind;
    return fault;
  }
  IoFault In(const std::string& path_part) const {
    IoFault fault = *this;
    fault.in_path = path_part;
    return fault;
  }
  IoFault Nth(int n) const {
    IoFault fault = *this;
    fault.nth = n;
    return fault;
  }
  IoFault Error(int errno_value) const {
    IoFault fault = *this;
    fault.error = errno_value;
    return fault;
  }
  IoFault CountOnly() const { return Error(0); }
};

class ScopedIoFault {
 public:
  using Rule = std::function<int(IoOp op, const std::string& path)>;

  explicit ScopedIoFault(IoFault fault);
  // Any rule: asked before each call; a non-zero errno it returns fails the call.
  explicit ScopedIoFault(Rule rule);
  ~ScopedIoFault();
  ScopedIoFault(const ScopedIoFault&) = delete;
  ScopedIoFault& operator=(const ScopedIoFault&) = delete;

  // The calls that matched the fault's kind and path so far, failed or not
  // (with a rule: every call it was asked about).
  int matched() const { return matched_; }
  // Whether the call the fault aims at came (for nth 0: any matching call).
  bool hit() const { return matched_ >= (fault_.nth > 0 ? fault_.nth : 1); }

 private:
  IoFault fault_;
  int matched_ = 0;
  IoSeam& seam_;
  Rule previous_;
};

}  // namespace tv::testkit
