// Opening, validating and closing a multiple-index file and its tags
// (full picture: index/mdx_layout.h). Read from each anchor node:
//   OFFSET  SIZE  CONTENT
//   0       4     root page
//   8       1     flags: 0x08 descending, 0x40 unique
//   12      2     key length, 1..100
//   18      2     entry length
//   23      1     unique
//   24      221   key expression, 0-terminated
//   246     1     FOR tag holds keys
//   762     221   FOR condition, 0-terminated
#include "index/mdx_index.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "errors/errors.h"

namespace tv {

using namespace mdx;

namespace {

// A 0-terminated text of at most 220 characters at `p`.
std::string StoredText(const unsigned char* p) {
  // The scan stops after kExprMax (220) bytes even without a 0 terminator, so a full field yields
  // its first 220 characters.
  std::size_t n = 0;
  while (n < kExprMax && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Both ends drop every byte at or below a space, control characters included; the unsigned
// comparison keeps bytes above 127. For example, "  ab\t" gives "ab".
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

bool MdxIndex::Open(const std::string& path_in) {
  // Whatever this object had open is settled, written and closed first, so the old file's pending
  // keys and anchors are not lost.
  Close();
  // FindIndexFile returns `path_in` unchanged when nothing matches, so the access check then
  // raises error 2 under that name.
  std::string path = FindIndexFile(path_in);
  if (::access(path.c_str(), F_OK) != 0) {
    RaiseError(2, "SetIndexTo(" + path + ")");
    return false;
  }
  if (!file_.Open(path)) return false;
  try {
    // Tags open in slot order, so tags_[i] holds tag i + 1, as GetTag expects. On any failure the
    // tags opened so far are dropped and the file is closed, so no half-open index remains.
    for (int number = 1; number <= file_.TagCount(); ++number) {
      if (!OpenTag(number)) {
        tags_.clear();
        file_.Close();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    tags_.clear();
    file_.Close();
    RaiseError(217, "Insufficient memory to open index: " + path + " [OpenIndex/Set_Index_To]");
    return false;
  }
  return true;
}

bool MdxIndex::OpenTag(int number) {
  const std::string corrupted =
      "Invalid dBASE key expression or corrupted index file " + file_.path() + " [OpenIndex/Set_Index_To]";
  auto tag = std::make_unique<Tag>();
  tag->number = number;
  tag->name = file_.TagName(number);
  tag->where = file_.Where(tag->name);
  tag->anchor_page = file_.TagAnchorPage(number);
  // Only the first kAnchorUsed (983) bytes of the anchor are read. A page outside the file counts
  // as a corrupted index.
  if (!file_.ReadBlockPart(tag->anchor_page, tag->anchor.data(), kAnchorUsed)) {
    RaiseError(222, corrupted);
    return false;
  }
  tag->key_expr_text = StoredText(&tag->anchor[kAncExpr]);
  tag->for_expr_text = StoredText(&tag->anchor[kAncForExpr]);
  // A key expression is required. An empty FOR text leaves for_expr unset, and only a non-empty
  // one must compile.
  if (tag->key_expr_text.empty() || !(tag->key_expr = keys_.CompileKey(tag->key_expr_text))) {
    RaiseError(222, corrupted);
    return false;
  }
  if (!tag->for_expr_text.empty() && !(tag->for_expr = keys_.CompileFor(tag->for_expr_text))) {
    RaiseError(222, corrupted);
    return false;
  }
  // The key type comes from the compiled expression, not from the type byte stored in the anchor.
  char type = tag->key_expr->Type();
  if (!IsKeyType(type)) {
    RaiseError(222, corrupted);
    return false;
  }
  tag->type = static_cast<KeyType>(type);
  // Beyond what a stored file is trusted with: the key layout must fit a node
  // and the root must be a block inside the file.
  if (!LoadAnchorLayout(*tag) || !IsBlockPage(tag->Root(), file_.size())) {
    RaiseError(222, corrupted);
    return false;
  }
  // The character key length is checked only when the key source has records, so an empty table
  // accepts a mismatch.
  if (tag->type == KeyType::kChar && keys_.RecordCount() > 0 && tag->key_expr->Length() != tag->key_length) {
    RaiseError(266, "Incorrect key length: Must be 1 to 100. " + file_.path() + " [OpenIndex/Set_Index_To]");
    return false;
  }
  tags_.push_back(std::move(tag));
  return true;
}

bool MdxIndex::Create(const std::string& path, const std::string& table_name) {
  Close();
  // ENOENT just means there was no file to replace. Once the file is gone, CreateMdxHeader writes
  // a fresh header.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    RaiseOsError("Unable to delete index: " + path + " [MakeIndex]");
    return false;
  }
  return file_.CreateMdxHeader(path, table_name);
}

bool MdxIndex::Close() {
  if (!file_.IsOpen()) return true;
  // Each step runs even after an earlier one fails, and tags_ is cleared either way. Pending keys
  // are settled before changed anchors are written, so the final flush carries both.
  bool ok = SettleAll();
  if (!WriteChangedAnchors()) ok = false;
  if (!file_.Close()) ok = false;
  tags_.clear();
  return ok;
}

bool MdxIndex::Flush() {
  if (!file_.IsOpen()) return true;
  bool ok = SettleAll();
  if (!WriteChangedAnchors()) ok = false;
  // The file is flushed even when settling or writing anchors failed.
  return file_.Flush() && ok;
}

bool MdxIndex::Sync() {
  if (!file_.IsOpen()) return true;
  // Unlike Flush, this stops at the first failure and skips the later steps.
  return SettleAll() && WriteChangedAnchors() && file_.Sync();
}

bool MdxIndex::WriteChangedAnchors() {
  bool ok = true;
  for (auto& tag : tags_) {
    if (tag->anchor_changed && !WriteAnchor(*tag)) ok = false;
  }
  return ok;
}

Tag* MdxIndex::GetTag(int number) {
  if (number < 1 || number > TagCount()) return nullptr;
  return tags_[static_cast<std::size_t>(number - 1)].get();
}

Tag* MdxIndex::FindTag(const std::string& name) {
  // For example, " cust_id " becomes "CUST_ID". An empty result matches nothing, and the
  // comparison with stored names is exact.
  std::string wanted = Trim(name).substr(0, kTagNameMax);
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (wanted.empty()) return nullptr;
  for (auto& tag : tags_) {
    if (tag->name == wanted) return tag.get();
  }
  return nullptr;
}

std::vector<TagDef> MdxIndex::TagDefs() {
  std::vector<TagDef> defs;
  for (auto& tag : tags_) {
    defs.push_back(TagDef{tag->name, tag->key_expr_text, tag->for_expr_text,
                          (tag->anchor[kAncFlags] & kFlagDescending) != 0,
                          (tag->anchor[kAncFlags] & kFlagUnique) != 0});
  }
  return defs;
}

std::string MdxIndex::EncodeKey(const Tag& tag, const KeyValue& value) const {
  // For a character key of length 5, "ab" becomes "ab   " and "abcdefg" becomes "abcde".
  switch (tag.type) {
    case KeyType::kNumeric:
    case KeyType::kFloat:
      return NumericKey(value.text, value.decimals);
    case KeyType::kDate:
      return DateKey(value.julian_day);
    case KeyType::kChar:
      break;
  }
  std::string key = value.text.substr(0, static_cast<std::size_t>(tag.key_length));
  key.resize(static_cast<std::size_t>(tag.key_length), ' ');
  return key;
}

bool MdxIndex::ComputeKey(Tag& tag, std::string& key) {
  KeyValue value;
  // On failure `key` is left as it was.
  if (!tag.key_expr || !tag.key_expr->Evaluate(value)) return false;
  key = EncodeKey(tag, value);
  return true;
}

bool MdxIndex::WriteAnchor(Tag& tag) {
  return tv::WriteAnchor(file_, tag);
}

bool MdxIndex::ReadAnchorNodes() {
  for (auto& tag : tags_) {
    if (!file_.ReadBlockPart(tag->anchor_page, tag->anchor.data(), kAnchorUsed)) {
      // errno 0 means the file ended before the block, which is reported as corruption (222). Any
      // other errno is an OS error.
      if (errno == 0)
        RaiseError(222, "Error reading index file:  " + tag->where + " [ReadAnchorNodes]");
      else
        RaiseOsError("Error reading index file:  " + tag->where + " [ReadAnchorNodes]");
      return false;
    }
    tag->anchor_changed = false;
  }
  // After a reload, the shared path stack is cleared so that no tag resumes from nodes read before
  // it.
  file_.path_stack().Clear();
  return true;
}

}  // namespace tv
