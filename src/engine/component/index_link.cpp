// The index link over the index unit's operations (index/index_ops.h).
#include "component/index_link.h"

#include "index/index_ops.h"

namespace tv {

namespace {

// The component's creation mode is mapped to the index unit's mode; ciNotFound, and any value
// outside the listed four, fall through to kNotFound.
IndexOpenMode ModeOf(TCreateIndex mode) {
  switch (mode) {
    case TCreateIndex::ciAlways:
      return IndexOpenMode::kAlways;
    case TCreateIndex::ciVerifyHeader:
      return IndexOpenMode::kVerifyHeader;
    case TCreateIndex::ciNever:
      return IndexOpenMode::kNever;
    case TCreateIndex::ciNotFound:
      break;
  }
  return IndexOpenMode::kNotFound;
}

}  // namespace

bool ActivateIndex(const IndexActivation& activation) {
  IndexActivationOptions options;
  options.index_list = activation.index_list;
  options.mode = ModeOf(activation.mode);
  options.before_make = activation.before_make;
  options.after_make = activation.after_make;
  // Without show_progress the progress callback is never passed on, so it gets no reports during a
  // build.
  if (activation.show_progress) options.progress = activation.progress;
  return ActivateTableIndex(options);
}

// This and the following wrappers forward their arguments unchanged to the index unit and return
// its results as they are.
bool IndexSetOrderToTag(const std::string& name) {
  return SetOrderToTag(name);
}

std::string IndexCurrentTag() {
  return CurrentTag();
}

bool IndexFind(const std::string& key, bool exact, bool& found) {
  return SeekText(key, exact, found);
}

bool IndexReindex() {
  return Reindex();
}

}  // namespace tv
