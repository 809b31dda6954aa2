// Stub of the index link: no index operations are linked in yet. Replace the
// bodies with calls into the index unit once its operations exist.
#include "component/index_link.h"

#include "dbf/workarea.h"
#include "errors/errors.h"

namespace tv {

namespace {

bool NotOpen(const std::string& call) {
  const WorkArea* area = CurrentTable();
  RaiseError(221, "Index not open. (DBF=" + std::string(area ? area->path : "") + ") [" + call + "]");
  return false;
}

}  // namespace

bool ActivateIndex(const IndexActivation&) {
  return true;
}

bool OpenProductionIndex() {
  return true;
}

bool IndexSetOrderToTag(const std::string& name) {
  return NotOpen("SetOrderToTag(" + name + ")");
}

std::string IndexCurrentTag() {
  NotOpen("CurrentTag");
  return std::string();
}

bool IndexFind(const std::string& key, bool exact, bool& found) {
  found = false;
  return NotOpen(std::string(exact ? "FindExact(" : "Find(") + key + ")");
}

bool IndexReindex() {
  return NotOpen("Reindex");
}

}  // namespace tv
