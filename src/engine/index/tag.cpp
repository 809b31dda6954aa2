// Anchor nodes: the tag's own block. Layout (first 983 bytes used):
//   OFFSET SIZE CONTENT
//   0      4    root page
//   8      1    flags 0x10 | 0x08 descending | 0x40 unique
//   9      1    key type character
//   12     2    key length
//   14     2    maximum keys per node
//   16     2    1 for date keys
//   18     2    entry length
//   23     1    unique
//   24     221  key expression, 0-terminated
//   245    1    has FOR condition
//   246    1    FOR tag holds keys
//   762    221  FOR condition, 0-terminated
#include "index/tag.h"

#include <cerrno>
#include <cstring>

#include "errors/errors.h"

namespace tv {

using namespace mdx;

void FormatAnchor(Block& anchor, KeyType type, int key_length, bool descending, bool unique,
                  const std::string& key_expr, const std::string& for_expr) {
  anchor.fill(0);
  int entry_length = EntryLength(key_length);
  anchor[kAncFlags] = static_cast<unsigned char>(kFlagAlways | (descending ? kFlagDescending : 0) |
                                                 (unique ? kFlagUnique : 0));
  anchor[kAncKeyType] = static_cast<unsigned char>(type);
  PutLe16(&anchor[kAncKeyLength], static_cast<std::uint16_t>(key_length));
  PutLe16(&anchor[kAncMaxKeys], static_cast<std::uint16_t>(MaxKeysPerNode(entry_length)));
  PutLe16(&anchor[kAncDateFlag], type == KeyType::kDate ? 1 : 0);
  PutLe16(&anchor[kAncEntryLength], static_cast<std::uint16_t>(entry_length));
  anchor[kAncUnique] = unique ? 1 : 0;
  std::memcpy(&anchor[kAncExpr], key_expr.data(), std::min(key_expr.size(), kExprMax));
  anchor[kAncHasFor] = for_expr.empty() ? 0 : 1;
  std::memcpy(&anchor[kAncForExpr], for_expr.data(), std::min(for_expr.size(), kExprMax));
}

bool LoadAnchorLayout(Tag& tag) {
  const unsigned char* a = tag.anchor.data();
  int key_length = GetLe16(a + kAncKeyLength);
  if (key_length < 1 || key_length > kMaxKeyLength) return false;
  int fixed = FixedKeyLength(tag.type);
  if (fixed != 0 && key_length != fixed) return false;
  if (GetLe16(a + kAncEntryLength) != EntryLength(key_length)) return false;
  tag.key_length = key_length;
  tag.entry_length = EntryLength(key_length);
  tag.max_keys = MaxKeysPerNode(tag.entry_length);
  tag.descending = (a[kAncFlags] & kFlagDescending) != 0;
  tag.unique = a[kAncUnique] != 0;
  tag.has_for = tag.for_expr != nullptr;
  return true;
}

bool WriteAnchor(MdxFile& file, Tag& tag) {
  if (!file.WriteBlockPart(tag.anchor_page, tag.anchor.data(), kAnchorUsed)) {
    RaiseOsError("Error writing index file:  " + tag.where + " [WriteAnchor]");
    return false;
  }
  tag.anchor_changed = false;
  return true;
}

}  // namespace tv
