// Building the data tree from the entry records, without a window.
//
// The tree is built in two passes over the records in PARENTID order:
//   pass 1 creates one node per record directly under the top node (a record
//          with parent id 0 or a folder gets the folder images, a tip the HTML
//          or text tip image, anything else no node);
//   pass 2 moves every node with a parent under its parent's node, looked up
//          by name and id, and marks the nodes whose parent record is missing
//          as orphans.
// Lookups go through a table of the nodes by id, comparing names ignoring
// case; when several nodes have the name and id (only possible with duplicate
// node ids) the first of them in display order wins, as a walk over the tree
// would find it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "nodetree.h"
#include "store/entry.h"

namespace tv {

// `records` in PARENTID order (ascending parent id, then record number), as
// the table gives them; a tip's `html_text` must be set when its parent id is
// not 0. `pump` runs before every record of each pass. The result holds the
// top node (text `top_name`, images 0/0, data "0") and everything below it,
// sorted alphabetically at every level.
NodeTree BuildTree(const std::vector<EntryRecord>& records, std::string_view top_name,
                   const std::function<void()>& pump = {});

}  // namespace tv
