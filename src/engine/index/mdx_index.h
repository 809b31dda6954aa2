// A table's multiple-index file with its open tags: opening and validating a
// stored file, building tags bottom-up, and the B-tree operations that the
// index commands use (seek, step, insert, remove).
//
// Every operation reports failures through the error channel and returns
// false (or Step::kError); nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "index/key_source.h"
#include "index/mdx_file.h"
#include "index/tag.h"

namespace tv {

struct TagDef {
  std::string name;      // up to 10 characters, stored upper case
  std::string key_expr;  // at most 220 characters
  std::string for_expr;  // empty when none
  bool descending = false;
  bool unique = false;
};

struct BuildOptions {
  // Bytes of (key, record) pairs sorted in memory before runs are spilled to a
  // temporary file and merged.
  std::size_t sort_memory = 16u << 20;
  // Checks the free disk space before a build.
  bool check_disk_space = true;
  // Called with the number of entries written so far, as the sorted keys go
  // into the tag's nodes.
  std::function<void(std::uint32_t written)> on_written;
};

// The outcome of a move in a tag.
enum class Step { kEntry, kEnd, kError };

// The outcome of removing an entry.
enum class RemoveResult { kRemoved, kNotFound, kError };

class MdxIndex {
 public:
  // `keys` must outlive the index; `area` is the work-area number for messages.
  explicit MdxIndex(KeySource& keys, int area = 0) : keys_(keys), area_(area) {}
  ~MdxIndex() { Close(); }
  MdxIndex(const MdxIndex&) = delete;
  MdxIndex& operator=(const MdxIndex&) = delete;

  // Opens a stored index (the name is also tried with the extension in the
  // other letter case), validates it and opens every tag.
  bool Open(const std::string& path);
  // Creates a new, empty index, replacing any file of that name.
  bool Create(const std::string& path, const std::string& table_name);
  // AddIndexTag: builds one tag from every record into the open index.
  bool AddTag(const TagDef& def, const BuildOptions& options = {});
  // Writes changed anchor nodes and the header, and closes the file.
  bool Close();
  // Writes changed anchors and every unwritten block to the file.
  bool Flush();
  // Flush, then the file's data to disk.
  bool Sync();
  bool IsOpen() const { return file_.IsOpen(); }

  int TagCount() const { return static_cast<int>(tags_.size()); }
  Tag* GetTag(int number);  // 1..TagCount(), else nullptr
  // The tag of that name (trimmed, cut to 10 characters, any letter case).
  Tag* FindTag(const std::string& name);
  // The definitions of the open tags, read back from their anchor nodes.
  std::vector<TagDef> TagDefs();
  MdxFile& file() { return file_; }

  // The key of the key source's current record for a tag (key-length bytes).
  bool ComputeKey(Tag& tag, std::string& key);
  // Turns a key value into key bytes of the tag's type and length.
  std::string EncodeKey(const Tag& tag, const KeyValue& value) const;

  // Seeks the first entry whose key is >= `key`. Kept on it, or moved to the
  // next leaf's first entry, or after-last. `found`: the entry's key equals
  // `key` over the whole key length.
  Step Seek(Tag& tag, const std::string& key, bool& found);
  // Seeks `key`, then moves forward among equal keys to `recno`'s entry.
  Step SeekRecord(Tag& tag, const std::string& key, std::uint32_t recno, bool& found);
  Step First(Tag& tag);
  Step Last(Tag& tag);
  Step Next(Tag& tag);
  Step Prior(Tag& tag);

  // AppendIndex: inserts the key source's current record `recno` into a tag
  // (FOR condition and uniqueness applied), splitting full nodes.
  bool AppendIndex(Tag& tag, std::uint32_t recno);
  // Inserts a given key (no FOR test); a unique tag ignores an existing key.
  bool InsertKey(Tag& tag, const std::string& key, std::uint32_t recno);
  // Removes the entry of `recno` under `key`. An emptied leaf is unlinked and
  // left as dead space.
  RemoveResult RemoveKey(Tag& tag, const std::string& key, std::uint32_t recno);

  // A batch of appends: the key of a new record `recno` waits with the
  // tag's pending keys, sorted (spilled to a temporary file past
  // kPendingMemory), instead of going into the tree at once. Every other
  // operation on the tag, and Flush, Sync and Close, first settles them:
  // into an empty tree they are written bottom-up, into any other tree
  // inserted in key order. Each key goes into the tree once, either way, and
  // the tag holds the entries in the order that inserting each key as its
  // record was appended (InsertKey) would have left.
  bool AddPending(Tag& tag, const std::string& key, std::uint32_t recno);
  bool Settle(Tag& tag);
  bool SettleAll();
  static constexpr std::size_t kPendingMemory = 16u << 20;

  // GetNode: makes the node at `page` the tag's next level on the path.
  bool GetNode(Tag& tag, std::uint32_t page);
  bool WriteAnchor(Tag& tag);
  bool ReadAnchorNodes();

  // Walks a whole tag once: every node inside the file, reached once, entry
  // counts in range, keys in order. Counts the leaf entries.
  bool CheckTag(Tag& tag, std::uint64_t& entries);

 private:
  bool WriteChangedAnchors();
  bool OpenTag(int number);
  bool Descend(Tag& tag, const std::string& key);
  bool DescendEdge(Tag& tag, std::uint32_t page, bool left);
  Step StepFrom(Tag& tag, bool forward);
  Step Reposition(Tag& tag, const char* operation);
  Step SettleOnLeaf(Tag& tag, bool forward);
  Step TakeEntry(Tag& tag);
  void SetEnds(Tag& tag, bool before_first, bool after_last);
  bool Corrupted(Tag& tag, const char* operation);
  bool PathConsistent(Tag& tag);
  bool PropagateLargest(Tag& tag, int level, const std::string& key);
  bool InsertAt(Tag& tag, const std::string& key, std::uint32_t recno);
  // The sorted pending keys of a tag whose tree is empty, as its new tree.
  bool BuildPending(Tag& tag, KeySorter& pending);
  bool UnlinkChild(Tag& tag, int level);

  KeySource& keys_;
  int area_;
  MdxFile file_;
  std::vector<std::unique_ptr<Tag>> tags_;
};

}  // namespace tv
