// The walk of a search over the entry table, without Qt: which records are
// looked at and in what order, each tip's text put to the match rule
// (matchrule.h), and the hits handed to the caller as they are found.
//
//   global  every record in NODEID order (record order when the table has no
//           index); deleted records are not seen
//   group   the entries of the given node ids (a folder's subtree in tree
//           order), each found through the NODEID tag; only tips are looked at
//
// Only the text is searched, never a name. Each record is read for the few
// fields the walk needs and its memo a piece at a time (scan/record_scan.h),
// so memory does not grow with the table or the memo file, and a memo stops
// being read once its verdict is settled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/record_scan.h"
#include "search/matchrule.h"

namespace tv {

class TTzDbf;

struct SearchHit {
  long nodeid = 0;
  std::string name;   // right-trimmed keywords, program code page
  bool html = false;  // the HTML test on the tip's text
};

class SearchWalk {
 public:
  // The caller's side: asked before each candidate (false stops the walk,
  // which then ends like a finished one), told of each hit and of the end of
  // each candidate.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual bool BeforeCandidate(int hits) = 0;
    virtual void Hit(const SearchHit& hit, int hits) = 0;
    virtual void AfterCandidate(int hits) = 0;
  };

  // `term` in the program's code page, right-trimmed and not empty.
  SearchWalk(TTzDbf& table, const std::string& term, SearchOptions options);

  // False when a record, a memo or the index could not be read; the engine's
  // error channel says why, and the hits found before stay found.
  bool Global(Observer& observer);
  bool Group(const std::vector<long>& nodeids, Observer& observer);

  int Hits() const { return hits_; }
  // The search pattern: the term, lowered unless the case must match.
  const std::string& Pattern() const { return matcher_.Pattern(); }
  // The options of the last examined match.
  const LastMatchFlags& Flags() const { return flags_; }

 private:
  bool Start();
  // The record the scan read last, a candidate; false on a read error.
  bool Examine(Observer& observer);
  bool TextIsHtml(bool& html);

  TTzDbf& table_;
  SearchOptions options_;
  TermMatcher matcher_;
  bool as_stored_;  // an ASCII pattern is looked for in the memo bytes as stored
  RecordScan scan_;
  int f_nodeid_ = 0, f_keywords_ = 0, f_is_tip_ = 0, f_info_ = 0;
  std::vector<char> buffer_;
  LastMatchFlags flags_;
  int hits_ = 0;
};

}  // namespace tv
