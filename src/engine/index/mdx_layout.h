// The bytes of a multiple-index (.mdx) file, and small accessors over them.
//
// The file is addressed in 512-byte pages; every stored pointer is a page
// number. After the 2048-byte header (pages 0..3) come 1024-byte blocks (two
// pages each), appended at the end and never freed: nodes and anchor nodes.
//
// Header (2048 bytes at offset 0):
//   OFFSET SIZE CONTENT
//   0      1    version: 2
//   1      3    creation date: year - 1900, month, day
//   4      16   table file name without directory and extension, 0-terminated
//               (16 or more characters: the first 16, no terminator)
//   20     2    pages per block: 2
//   22     2    block size: 1024
//   24     1    production-index flag: 1
//   25     1    tag table slots: 48
//   26     2    tag table entry length: 32
//   28     1    tags in use, 0..47
//   29     3    0
//   32     4    last-block marker (written, never read)
//   36     8    0
//   44     3    date of last update (= creation date)
//   47     465  0
//   512    32   tag table slot 0: all 0 but byte 529 (greater thread) = 1
//   544    1504 tag table entries 1..47, entry i at 512 + 32 * i
//
// Tag table entry (32 bytes):
//   0      4    page of the tag's anchor node
//   4      11   tag name, upper case, at most 10 characters, 0-terminated
//   15     1    0
//   16     1    less thread (tag-name tree)
//   17     1    greater thread
//   18     1    parent thread
//   19     1    2
//   20     1    key type: 'C', 'N', 'F' or 'D'
//   21     11   0
//
// Anchor node (1024 bytes; the first 983 are read and written):
//   0      4    page of the root node
//   4      4    0
//   8      1    flags: 0x10 always, 0x08 descending, 0x40 unique
//   9      1    key type character
//   10     2    0
//   12     2    key length, 1..100
//   14     2    maximum keys per node: 1012 / entry length
//   16     2    1 for date keys, else 0
//   18     2    entry length: 4 + key length rounded up to a multiple of 4
//   20     3    0
//   23     1    unique: 1 or 0
//   24     221  key expression, at most 220 characters, 0-terminated
//   245    1    1 when the tag has a FOR condition
//   246    1    FOR tag holds at least one key
//   247    515  0
//   762    221  FOR condition, 0-terminated, empty when none
//   983    41   0
//
// Node (1024 bytes):
//   0      4    n, the number of entries (bytes 2..3 are an in-memory changed
//               mark and always written as 0)
//   4      4    0
//   8      n*L  entries: 4-byte pointer (record number in a leaf, child page
//               in an interior node) then the key; L = entry length
//   8+n*L  4    final pointer: 0 in a leaf, the right-most child's page else
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv::mdx {

constexpr std::size_t kPageSize = 512;
constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kHeaderSize = 2048;
constexpr std::uint32_t kFirstBlockPage = kHeaderSize / kPageSize;  // 4
constexpr std::size_t kMinFileSize = kHeaderSize + kBlockSize;      // 3072
constexpr int kMaxTags = 47;
constexpr int kTagSlots = 48;
constexpr std::size_t kTagEntrySize = 32;
constexpr std::size_t kTagNameMax = 10;
constexpr std::size_t kAnchorUsed = 983;
constexpr std::size_t kExprMax = 220;
constexpr int kMaxKeyLength = 100;
constexpr std::size_t kNodeRoom = 1012;  // block minus the count, the 0 word and the final pointer

// Header fields.
constexpr std::size_t kHdrVersion = 0;
constexpr std::size_t kHdrCreated = 1;
constexpr std::size_t kHdrTableName = 4;
constexpr std::size_t kHdrTableNameSize = 16;
constexpr std::size_t kHdrPagesPerBlock = 20;
constexpr std::size_t kHdrBlockSize = 22;
constexpr std::size_t kHdrProduction = 24;
constexpr std::size_t kHdrSlots = 25;
constexpr std::size_t kHdrEntrySize = 26;
constexpr std::size_t kHdrTagCount = 28;
constexpr std::size_t kHdrLastBlock = 32;
constexpr std::size_t kHdrUpdated = 44;
constexpr std::size_t kHdrTagTable = 512;

// Tag table entry fields.
constexpr std::size_t kTagAnchor = 0;
constexpr std::size_t kTagName = 4;
constexpr std::size_t kTagNameSize = 11;
constexpr std::size_t kTagLess = 16;
constexpr std::size_t kTagGreater = 17;
constexpr std::size_t kTagParent = 18;
constexpr std::size_t kTagMark = 19;
constexpr std::size_t kTagKeyType = 20;

// Anchor node fields.
constexpr std::size_t kAncRoot = 0;
constexpr std::size_t kAncFlags = 8;
constexpr std::size_t kAncKeyType = 9;
constexpr std::size_t kAncKeyLength = 12;
constexpr std::size_t kAncMaxKeys = 14;
constexpr std::size_t kAncDateFlag = 16;
constexpr std::size_t kAncEntryLength = 18;
constexpr std::size_t kAncUnique = 23;
constexpr std::size_t kAncExpr = 24;
constexpr std::size_t kAncHasFor = 245;
constexpr std::size_t kAncForHasKeys = 246;
constexpr std::size_t kAncForExpr = 762;

constexpr unsigned char kFlagAlways = 0x10;
constexpr unsigned char kFlagDescending = 0x08;
constexpr unsigned char kFlagUnique = 0x40;

// Node fields.
constexpr std::size_t kNodeCount = 0;
constexpr std::size_t kNodeEntries = 8;

// Entry length for a key length: 4 + key length rounded up to a multiple of 4.
constexpr int EntryLength(int key_length) {
  return 4 + (key_length + 3) / 4 * 4;
}
constexpr int MaxKeysPerNode(int entry_length) {
  return static_cast<int>(kNodeRoom) / entry_length;
}

// Whether a page can hold a whole block inside a file of `file_size` bytes.
constexpr bool IsBlockPage(std::uint32_t page, std::uint64_t file_size) {
  return page >= kFirstBlockPage && page % 2 == 0 &&
         static_cast<std::uint64_t>(page) * kPageSize + kBlockSize <= file_size;
}

}  // namespace tv::mdx
