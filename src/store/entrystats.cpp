/*
 * Counts the entry table in one SurveyStorage pass. Its visitor sees each record and reads a tip's
 * memo as stored for the HTML test. Node ids and parent ids are gathered during the pass and
 * matched only after it, because a parent's record may come after its child's.
 */
#include "store/entrystats.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "component/tzdbf.h"
#include "scan/record_scan.h"
#include "store/entry.h"
#include "store/fields.h"

namespace tv {

namespace {

// The whole memo as stored: the HTML test looks only for ASCII tags.
bool ReadMemo(RecordScan& scan, int field, std::string& text) {
  text.clear();
  if (!scan.OpenMemo(field, true)) return false;
  std::string piece(kMemoChunk, '\0');
  std::int64_t got = 0;
  while ((got = scan.ReadMemo(piece.data(), piece.size())) > 0)
    text.append(piece.data(), static_cast<std::size_t>(got));
  scan.CloseMemo();
  // A negative read also ends the loop; only a clean end at zero counts as success.
  return got == 0;
}

}  // namespace

bool CountEntries(TTzDbf& table, EntryStatistics& stats) {
  stats = EntryStatistics{};
  std::unordered_set<long> node_ids;
  std::vector<long> parents;  // of the shown records
  std::string info;
  int f_nodeid = 0, f_parentid = 0, f_tip = 0, f_folder = 0, f_info = 0;
  const auto visit = [&](RecordScan& scan) {
    // Field numbers are looked up on the first visited record and kept for the rest.
    if (f_nodeid == 0) {
      f_nodeid = scan.FieldNo(entry_field::kNodeId);
      f_parentid = scan.FieldNo(entry_field::kParentId);
      f_tip = scan.FieldNo(entry_field::kIsTip);
      f_folder = scan.FieldNo(entry_field::kIsFolder);
      f_info = scan.FieldNo(entry_field::kInfo);
    }
    // A hidden deleted record adds no node id, so its children count as orphans.
    if (scan.HidesDeleted() && scan.Deleted()) return true;
    node_ids.insert(static_cast<long>(scan.Integer(f_nodeid)));
    parents.push_back(static_cast<long>(scan.Integer(f_parentid)));
    if (scan.Logical(f_tip)) {
      if (!ReadMemo(scan, f_info, info)) return false;
      ++stats.tips;
      ++(is_html(info) ? stats.html_tips : stats.text_tips);
    }
    if (scan.Logical(f_folder)) ++stats.folders;
    return true;
  };
  if (!SurveyStorage(table.Area(), table.TableLanguage == TTableLanguage::tlOem, stats.health, visit))
    return false;
  stats.rows = stats.health.records;
  for (long parent : parents)
    if (parent != 0 && !node_ids.count(parent)) ++stats.orphans;
  return true;
}

}  // namespace tv
