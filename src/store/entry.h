// The entry table's record, as the rest of the program sees it, and the rules
// that every operation on entries shares: node kinds and their images, the
// node id held by a tree node, the HTML test and the duplicate rule.
//
// Texts here are in the program's code page (Windows-1252), as the table
// component returns them; nothing in this file needs Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The fields tips.dbf is created with, and its index tags (each a tag line
// and its FOR condition), as the table component takes them. The program,
// its crash tests and its benchmarks all use these.
const std::vector<std::string>& EntryTableFields();
const std::vector<std::string>& EntryTableTags();

// One row of tips.dbf. `keywords` is the stored name as read (RTrim it for
// the node text); `info` is filled only when the caller read it, and
// `html_text` is the HTML test on it when the caller ran that instead.
struct EntryRecord {
  int recno = 0;  // physical record number
  long parentid = 0;
  long nodeid = 0;
  std::string keywords;
  bool is_tip = false;
  bool is_folder = false;
  bool is_html = false;
  std::string favourite;
  std::string ctime;
  std::string info;
  bool html_text = false;
};

// Indexes into the image list shared by the data tree, the search results
// tree and the backups tree.
enum NodeImage : int {
  kImageTop = 0,
  kImageFolder = 1,
  kImageFolderOpen = 2,
  kImageHtmlFolder = 3,
  kImageBookmarks = 6,
  kImageHtmlTip = 9,
  kImageTextTip = 11,
  kImageSearchGroup = 13,
  kImageSearchRoot = 24,
  kImageMarked = 29,
  kImageBackup = 35,
  kImageOrphan = 36,
};

// The node data text of the tree top.
inline constexpr std::string_view kTopNodeData = "0";
// The marker that tells an orphan's node data from an ordinary id.
inline constexpr std::string_view kOrphanMarker = "orphan";

// HTML test: the text is HTML when, lower-cased, it holds both "</html>" and
// "</body>", or "<html>".
bool is_html(std::string_view text);

// The same test on a text read a piece at a time: Feed the pieces in order,
// then Html() tells what is_html would of the whole text. Once Html() is true
// no later piece can change it, and the rest need not be read.
class HtmlTest {
 public:
  void Feed(std::string_view piece);
  bool Html() const { return html_; }

 private:
  void Look(std::string_view text, std::size_t starts);
  std::string tail_;  // the last bytes so far, where a tag cut by a piece's end begins
  bool html_end_ = false, body_end_ = false, html_ = false;
};

// Node id of a node from its node data text: when the text contains "orphan"
// the id is what follows the first ":", otherwise the whole text. None when
// that part is not a decimal integer (a damaged or foreign text).
std::optional<long> NodeIdFromData(std::string_view data);

// The node text and node data of an orphan entry.
std::string OrphanText(std::string_view name, long nodeid);
std::string OrphanData(long nodeid);

// Case folding of Windows-1252 text, as names are compared: ASCII letters and
// the accented letters of the code page fold to lower case.
char FoldChar(char c);
std::string FoldCase(std::string_view text);
// Names compared without regard to letter case.
bool SameText(std::string_view a, std::string_view b);
// Names compared right-trimmed and without regard to letter case.
bool SameName(std::string_view a, std::string_view b);

// Puts records into PARENTID order: by parent id, then record number.
void SortByParentId(std::vector<EntryRecord>& records);

enum class EntryKind { Folder, Tip };

// Duplicate rule: among the children of one parent (as read through the
// PARENTID tag), a record of the same kind whose right-trimmed keywords equal
// the right-trimmed new name, ignoring case, is a duplicate. `self` is the
// node id of the entry being renamed or modified, which never counts.
// With `trim_both`, leading blanks count for nothing either (the modify
// dialog's rule).
bool IsDuplicate(const std::vector<EntryRecord>& siblings, std::string_view name, EntryKind kind,
                 std::optional<long> self = std::nullopt, bool trim_both = false);

// Longest name a folder or tip may have (the width of `keywords`).
inline constexpr int kMaxNameLength = 60;

}  // namespace tv
