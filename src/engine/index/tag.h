// An open tag: its anchor node, key layout, compiled expressions and the
// place it stands on. Node and anchor bytes: index/mdx_layout.h.
//
// Positions of a tag:
//
//   before-first <--Prior-- [on an entry] --Next--> after-last
//        \_____________ First / Last / Seek ____________/
//
// An empty tag (or a FOR tag whose byte 246 is 0) is at both ends at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "index/key_sorter.h"
#include "index/key_source.h"
#include "index/keys.h"
#include "index/mdx_file.h"

namespace tv {

// Read access to a node's entries for a given entry length.
class NodeView {
 public:
  NodeView(Block& node, int entry_length) : b_(node.data()), len_(entry_length) {}
  int Count() const { return static_cast<int>(GetLe32(b_) & 0xFFFF); }
  void SetCount(int n) { PutLe32(b_, static_cast<std::uint32_t>(n)); }
  unsigned char* EntryAt(int i) { return b_ + mdx::kNodeEntries + static_cast<std::size_t>(i) * len_; }
  std::uint32_t Pointer(int i) { return GetLe32(EntryAt(i)); }
  unsigned char* Key(int i) { return EntryAt(i) + 4; }
  // The final pointer of a node holding `Count()` entries.
  std::uint32_t Final() { return GetLe32(EntryAt(Count())); }
  bool IsLeaf() { return Final() == 0; }

 private:
  unsigned char* b_;
  int len_;
};

struct Tag {
  int number = 0;  // slot in the tag table, 1..47
  std::string name;
  std::string where;  // "path [tag: NAME]" for messages

  std::uint32_t anchor_page = 0;
  Block anchor{};
  bool anchor_changed = false;

  KeyType type = KeyType::kChar;
  int key_length = 0;
  int entry_length = 0;
  int max_keys = 0;
  bool descending = false;
  bool unique = false;
  bool has_for = false;
  std::string key_expr_text, for_expr_text;
  std::unique_ptr<KeyExpr> key_expr;
  std::unique_ptr<ForExpr> for_expr;

  // Where the tag stands: the key and record of its current entry.
  std::string current_key;
  std::uint32_t current_recno = 0;
  bool before_first = true;
  bool after_last = true;

  // A batch's keys not yet in the tree (MdxIndex::AddPending), or none.
  std::unique_ptr<KeySorter> pending;

  std::uint32_t Root() const { return GetLe32(anchor.data() + mdx::kAncRoot); }
  void SetRoot(std::uint32_t page) {
    PutLe32(anchor.data() + mdx::kAncRoot, page);
    anchor_changed = true;
  }
  bool ForHasKeys() const { return anchor[mdx::kAncForHasKeys] != 0; }
  void SetForHasKeys(bool on) {
    if (ForHasKeys() == on) return;
    anchor[mdx::kAncForHasKeys] = on ? 1 : 0;
    anchor_changed = true;
  }
  // A FOR tag whose byte 246 is 0 counts as empty for every search and move.
  bool HiddenEmpty() const { return has_for && !ForHasKeys(); }

  int Compare(const unsigned char* a, const unsigned char* b) const {
    return CompareKeys(type, descending, a, b, key_length);
  }
  NodeView View(Block& node) const { return NodeView(node, entry_length); }
};

// Fills an anchor node for a new tag (root page 0 until the build sets it).
void FormatAnchor(Block& anchor, KeyType type, int key_length, bool descending, bool unique,
                  const std::string& key_expr, const std::string& for_expr);

// Reads the key layout and flags of a stored anchor into `tag` (type stays as
// set from the parsed expression). False when the layout is impossible.
bool LoadAnchorLayout(Tag& tag);

// WriteAnchor: the first 983 bytes of the tag's anchor node at its page.
bool WriteAnchor(MdxFile& file, Tag& tag);

}  // namespace tv
