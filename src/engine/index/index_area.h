// The index unit's state on a work area, the table's index (IndexArea, the
// TableIndex of dbf/table_index.h), and the helpers its sources share (not
// part of the public interface; see index/index_ops.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/table_index.h"
#include "dbf/workarea.h"
#include "index/index_ops.h"
#include "index/mdx_index.h"
#include "index/workarea_keys.h"

namespace tv {

// The open index of one table; the moves and the key upkeep are in
// index/index_area.cpp.
struct IndexArea final : TableIndex {
  explicit IndexArea(WorkArea& area) : table(area), keys(area.number), index(keys, area.number) {}

  bool Active() override;
  [[nodiscard]] std::int32_t First() override;
  [[nodiscard]] std::int32_t Last() override;
  [[nodiscard]] std::int32_t Next() override;
  [[nodiscard]] std::int32_t Prior() override;
  bool AtEnd() override;
  bool AtBegin() override;
  [[nodiscard]] bool OldKeys() override;
  [[nodiscard]] bool NewKeys(bool appended) override;
  [[nodiscard]] bool Flush() override;
  [[nodiscard]] bool Sync() override;
  void SetBatch(bool on) override;
  [[nodiscard]] bool Close() override;
  [[nodiscard]] bool Rebuild() override;

  WorkArea& table;
  WorkAreaKeySource keys;  // declared before the index: the index uses it until it closes
  MdxIndex index;
  std::string path;
  int order = 0;  // 0: natural order
  bool found = false;
  // Replace upkeep: every tag's key of the stored record, and whether the
  // record passed the tag's FOR condition (then it has an entry).
  std::vector<std::string> old_keys;
  std::vector<bool> old_in;
  // Batch upkeep: every tag's key of the new record, kept between appends.
  std::vector<std::string> new_keys;
  std::vector<bool> new_in;
};

// The area's open index, or nullptr. Every index of a work area is an
// IndexArea: only this unit attaches them (OpenIndexOn).
IndexArea* IndexOf(WorkArea& area);
// The current tag, or nullptr in natural order.
Tag* CurrentTagOf(IndexArea& ix);

// "Index not open. (DBF=<table>) [<operation>]", code 221.
void RaiseNotOpen(const WorkArea* area, const std::string& operation);

// The key of the area's current record buffer for a tag, and whether the
// record passes the tag's FOR condition (no FOR: always).
bool RecordKey(IndexArea& ix, Tag& tag, std::string& key, bool& in);

// SyncIndex: puts the tag on the current record's entry. A record that fails
// the tag's FOR condition has none and is left alone. Missing entries record
// code 212 and give false.
bool SyncIndex(WorkArea& area, IndexArea& ix, Tag& tag);

// A path for SetIndexTo and MakeIndex: "" is the table's own index; a
// relative path is taken from the table's directory; a name without
// extension gets "MDX".
std::string ResolveIndexPath(const WorkArea& area, const std::string& given);

// Builds into a temporary file and renames it over `final_path`.
bool BuildIndexFile(WorkArea& area, const std::vector<TagDef>& tags, const std::string& final_path,
                    const MakeIndexOptions& options);
bool OpenIndexOn(WorkArea& area, const std::string& resolved_path);
void CloseIndexOn(WorkArea& area);
bool ReindexArea(WorkArea& area);
// Set_Order_To on a given area.
bool SetOrderOn(WorkArea& area, int number);

}  // namespace tv
