#include "search/searchwalk.h"

#include "component/tzdbf.h"
#include "engine.h"
#include "errors/errors.h"
#include "memo/memofile.h"
#include "store/entry.h"
#include "store/fields.h"
#include "util/text.h"

namespace tv {

namespace {

// A read of at least a memo chunk settles its code page at once.
constexpr std::size_t kPiece = 2 * kMemoChunk + 2;

// Puts the table on the entry of node id `id`.
bool FindNodeId(TTzDbf& table, long id, bool indexed) {
  if (indexed) return table.Find(std::to_string(id)) && table.FieldGetInt(entry_field::kNodeId) == id;
  for (table.GoTop(); !table.Eof();) {
    if (table.FieldGetInt(entry_field::kNodeId) == id) return true;
    if (!table.Skip(1)) break;
  }
  return false;
}

}  // namespace

SearchWalk::SearchWalk(TTzDbf& table, const std::string& term, SearchOptions options)
    : table_(table),
      options_(options),
      matcher_(SearchPattern(term, options.match_case), options),
      as_stored_(IsAscii(term)) {}

bool SearchWalk::Start() {
  hits_ = 0;
  buffer_.resize(kPiece);
  if (!scan_.Open(table_.Area(), table_.TableLanguage == TTableLanguage::tlOem)) return false;
  f_nodeid_ = scan_.FieldNo(entry_field::kNodeId);
  f_keywords_ = scan_.FieldNo(entry_field::kKeywords);
  f_is_tip_ = scan_.FieldNo(entry_field::kIsTip);
  f_info_ = scan_.FieldNo(entry_field::kInfo);
  if (!f_nodeid_ || !f_keywords_ || !f_is_tip_ || !f_info_) {
    RaiseError(220, "Not the entry table: " + table_.DbfFileName() + " [SearchWalk]");
    return false;
  }
  return true;
}

bool SearchWalk::Global(Observer& observer) {
  if (!Start()) return false;
  std::vector<std::int32_t> order;
  if (!scan_.TagOrder("NODEID", order)) {
    if (Eng().errors.Code() != 221) return false;
    // No index open: the records in the order they are stored.
    Eng().errors.ResetCode();
    if (!scan_.TagOrder("", order)) return false;
  }
  for (std::int32_t recno : order) {
    if (!scan_.Read(recno)) return false;
    if (scan_.HidesDeleted() && scan_.Deleted()) continue;
    if (!observer.BeforeCandidate(hits_)) break;
    if (!Examine(observer)) return false;
    observer.AfterCandidate(hits_);
  }
  return true;
}

bool SearchWalk::Group(const std::vector<long>& nodeids, Observer& observer) {
  if (!Start()) return false;
  const bool indexed = table_.SetOrderToTag("NODEID");
  if (!indexed) Eng().errors.ResetCode();
  for (long id : nodeids) {
    if (!observer.BeforeCandidate(hits_)) break;
    const bool found = FindNodeId(table_, id, indexed);
    if (found && table_.FieldGetBool(entry_field::kIsTip)) {
      if (!scan_.Read(table_.RecNo())) return false;
      if (!Examine(observer)) return false;
    }
    Eng().errors.ResetCode();  // an id not found is no error of the search
    observer.AfterCandidate(hits_);
  }
  return true;
}

bool SearchWalk::Examine(Observer& observer) {
  if (!scan_.OpenMemo(f_info_, as_stored_)) return false;
  matcher_.Reset();
  // A memo that fits one piece is all in the buffer when it is a hit.
  std::size_t first_piece = 0;
  bool whole = false;
  for (int piece = 0;; ++piece) {
    const std::int64_t got = scan_.ReadMemo(buffer_.data(), buffer_.size());
    if (got < 0) {
      scan_.CloseMemo();
      return false;
    }
    if (piece == 0) {
      first_piece = static_cast<std::size_t>(got);
      whole = first_piece < buffer_.size();
    }
    if (got == 0 || matcher_.Feed(buffer_.data(), static_cast<std::size_t>(got))) break;
  }
  scan_.CloseMemo();
  const MatchVerdict verdict = matcher_.Finish();
  flags_.Note(verdict, options_);
  if (verdict != MatchVerdict::kHit) return true;
  SearchHit hit;
  hit.nodeid = static_cast<long>(scan_.Integer(f_nodeid_));
  hit.name = RTrim(scan_.Text(f_keywords_));
  // The tags the HTML test looks for are ASCII: the bytes as stored give the
  // same answer as the translated text.
  if (whole)
    hit.html = is_html(std::string_view(buffer_.data(), first_piece));
  else if (!TextIsHtml(hit.html))
    return false;
  ++hits_;
  observer.Hit(hit, hits_);
  return true;
}

// A hit longer than a piece is read again, whole, for the HTML test.
bool SearchWalk::TextIsHtml(bool& html) {
  if (!scan_.OpenMemo(f_info_, false)) return false;
  std::string text;
  for (;;) {
    const std::int64_t got = scan_.ReadMemo(buffer_.data(), buffer_.size());
    if (got < 0) {
      scan_.CloseMemo();
      return false;
    }
    if (got == 0) break;
    text.append(buffer_.data(), static_cast<std::size_t>(got));
  }
  scan_.CloseMemo();
  html = is_html(text);
  return true;
}

}  // namespace tv
