/*
 * Implements the rules every entry operation shares: the table's field and tag lists, Windows-1252
 * case folding for names, the HTML test in one-shot and piecewise forms, reading node ids from
 * node data, orphan texts, PARENTID ordering and the duplicate check. Name comparison builds up
 * from FoldChar through SameText and SameName to IsDuplicate. Both HTML tests use FoldedAt, so
 * they give the same verdict. Nothing here touches the table; callers pass records or text in.
 */
#include "entry.h"

#include <algorithm>
#include <charconv>

#include "util/text.h"

namespace tv {

const std::vector<std::string>& EntryTableFields() {
  static const std::vector<std::string> fields = {
      "parentid,N,10,0", "nodeid,N,10,0",   "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
      "is_html,L,1,0",   "favourite,C,1,0", "ctime,C,25,0",    "info,M,10,0",  "faccess,D,8,0",
  };
  return fields;
}

const std::vector<std::string>& EntryTableTags() {
  // Each tag line is followed by its FOR condition, here always empty, so three tags take six
  // strings.
  static const std::vector<std::string> tags = {
      "NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", "",
  };
  return tags;
}

char FoldChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // Accented capitals of Windows-1252 sit 32 below their small letters,
  // except the multiplication sign.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  // These four capitals are not a fixed distance from their small letters, so each is mapped on
  // its own. Any other byte comes back unchanged, so folding an already folded text changes
  // nothing.
  switch (u) {
    case 0x8A:
      return static_cast<char>(0x9A);  // S caron
    case 0x8C:
      return static_cast<char>(0x9C);  // OE
    case 0x8E:
      return static_cast<char>(0x9E);  // Z caron
    case 0x9F:
      return static_cast<char>(0xFF);  // Y diaeresis
    default:
      return c;
  }
}

std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Nothing is trimmed here, so "Tip " and "tip" differ; SameName adds the trimming.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

bool SameName(std::string_view a, std::string_view b) {
  return SameText(RTrim(a), RTrim(b));
}

namespace {

// Whether `text` holds `lower` (lower-case ASCII) at `at`, ignoring case.
bool FoldedAt(std::string_view text, std::size_t at, std::string_view lower) {
  // at always comes from a find of '<', so it is below text.size() and the subtraction cannot
  // wrap; the check stops a tag cut off by the end of the text from being read past it.
  if (text.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (FoldChar(text[at + i]) != lower[i]) return false;
  return true;
}

}  // namespace

bool is_html(std::string_view text) {
  // One pass over the tags, without a lower-cased copy: tree building tests
  // the text of every tip.
  bool html_end = false, body_end = false;
  // Example: in "x</BODY>y</Html>" the first '<' sets body_end and the second sets html_end, so
  // the pair returns true. The two end tags may come in either order, and an opening "<html>"
  // alone returns at once.
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (FoldedAt(text, at, "<html>")) return true;
    html_end = html_end || FoldedAt(text, at, "</html>");
    body_end = body_end || FoldedAt(text, at, "</body>");
    if (html_end && body_end) return true;
  }
  return false;
}

void HtmlTest::Look(std::string_view text, std::size_t starts) {
  // Only tags that begin before starts are looked at. Feed passes the joint with starts set to the
  // tail's length, so tags that begin in the new piece are left to the piece's own pass.
  for (std::size_t at = text.find('<'); at < starts && at != std::string_view::npos;
       at = text.find('<', at + 1)) {
    if (FoldedAt(text, at, "<html>")) html_ = true;
    html_end_ = html_end_ || FoldedAt(text, at, "</html>");
    body_end_ = body_end_ || FoldedAt(text, at, "</body>");
    if (html_end_ && body_end_) html_ = true;
    if (html_) return;
  }
}

void HtmlTest::Feed(std::string_view piece) {
  // The longest tag is 7 bytes: one cut by the end of the text so far begins
  // in its last 6.
  constexpr std::size_t kKeep = 6;
  // A true verdict cannot change, so later pieces are skipped; an empty piece leaves the tail as
  // it is.
  if (html_ || piece.empty()) return;
  if (!tail_.empty()) {
    // Example: a piece ending in "</htm" followed by one starting with "l>" gives a joint whose
    // tail part holds the whole "</html>". Six bytes of the new piece complete any tag that starts
    // in the six-byte tail.
    const std::string joint = tail_ + std::string(piece.substr(0, kKeep));
    Look(joint, tail_.size());
  }
  Look(piece, piece.size());
  if (piece.size() >= kKeep) {
    tail_.assign(piece.substr(piece.size() - kKeep));
  } else {
    // A short piece is appended and the tail is cut back to its last six bytes, so several tiny
    // pieces still form the window together.
    tail_.append(piece);
    if (tail_.size() > kKeep) tail_.erase(0, tail_.size() - kKeep);
  }
}

std::optional<long> NodeIdFromData(std::string_view data) {
  std::string_view digits = data;
  // Example: "orphan:42" gives 42, "17" gives 17 and "+5" gives 5. "12a", "" and "orphan" with no
  // colon give none, because from_chars must use every remaining character.
  if (data.find(kOrphanMarker) != std::string_view::npos) {
    const auto colon = data.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    digits = data.substr(colon + 1);
  }
  long id = 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, id);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return id;
}

std::string OrphanText(std::string_view name, long nodeid) {
  return std::string(name) + " - (" + std::to_string(nodeid) + ") - Orphan";
}

std::string OrphanData(long nodeid) {
  // The marker and colon here are what NodeIdFromData looks for, so it reads the id back from this
  // text.
  return std::string(kOrphanMarker) + ":" + std::to_string(nodeid);
}

void SortByParentId(std::vector<EntryRecord>& records) {
  // The record number breaks ties, so the order is total. The sort runs only when the linear
  // is_sorted check fails.
  const auto before = [](const EntryRecord& a, const EntryRecord& b) {
    return a.parentid != b.parentid ? a.parentid < b.parentid : a.recno < b.recno;
  };
  // The PARENTID tag gives this order already.
  if (!std::is_sorted(records.begin(), records.end(), before))
    std::stable_sort(records.begin(), records.end(), before);
}

bool IsDuplicate(const std::vector<EntryRecord>& siblings, std::string_view name, EntryKind kind,
                 std::optional<long> self, bool trim_both) {
  // With trim_both, leading blanks are dropped from both names; SameName then ignores trailing
  // blanks and case on each side.
  const std::string wanted = trim_both ? LTrim(name) : std::string(name);
  for (const EntryRecord& r : siblings) {
    const bool same_kind = kind == EntryKind::Folder ? r.is_folder : r.is_tip;
    if (!same_kind) continue;
    // The entry itself is skipped by node id, so renaming a tip to its own name, or to a case
    // variant of it, is no duplicate.
    if (self && r.nodeid == *self) continue;
    if (SameName(trim_both ? LTrim(r.keywords) : r.keywords, wanted)) return true;
  }
  return false;
}

}  // namespace tv
