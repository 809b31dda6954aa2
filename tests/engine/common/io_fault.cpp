/*
 * Installs a fault injector on the current engine's io seam while the object lives. The injector
 * it replaced is kept and put back by the destructor.
 */
#include "common/io_fault.h"

#include <utility>

#include "engine.h"

namespace tv::testkit {

ScopedIoFault::ScopedIoFault(IoFault fault) : fault_(std::move(fault)), seam_(Eng().io) {
  previous_ = std::exchange(seam_.faults.before, [this](IoOp op, const std::string& path) {
    // A call of another kind or path returns 0 without being counted, so nth counts only the calls
    // that match.
    if ((fault_.op && op != *fault_.op) || path.find(fault_.in_path) == std::string::npos) return 0;
    ++matched_;
    // With nth 2, the first matching call passes, the second fails with the error, and later ones
    // pass again.
    return fault_.nth == 0 || matched_ == fault_.nth ? fault_.error : 0;
  });
}

ScopedIoFault::ScopedIoFault(Rule rule) : seam_(Eng().io) {
  previous_ =
      std::exchange(seam_.faults.before, [this, rule = std::move(rule)](IoOp op, const std::string& path) {
        ++matched_;
        return rule(op, path);
      });
}

ScopedIoFault::~ScopedIoFault() {
  seam_.faults.before = std::move(previous_);
}

}  // namespace tv::testkit
