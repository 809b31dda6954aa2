// The benchmark data set, shared by every engine's runner so that each loads
// identical entries and runs the identical workload.
//
// DATASET_DIR/dataset.rec, one entry per record in append order:
//   header line  parentid TAB nodeid TAB keywords TAB is_tip TAB is_folder TAB
//                is_html TAB favourite TAB ctime TAB faccess TAB info_len LF
//                (logicals T/F, faccess YYYYMMDD or empty)
//   info_len bytes of memo text, then one LF.
// DATASET_DIR/ops.txt, one operation per line:
//   seek <nodeid> | seek_memo <nodeid> | kwseek <keywords> |
//   update <nodeid> <new parentid> | delete <nodeid>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvbench {

struct Entry {
  std::int32_t parentid = 0;
  std::int32_t nodeid = 0;
  std::string keywords;
  bool is_tip = false;
  bool is_folder = false;
  bool is_html = false;
  std::string favourite;
  std::string ctime;
  std::string faccess;  // YYYYMMDD or empty
  std::string info;
};

struct Update {
  std::int32_t nodeid = 0;
  std::int32_t parentid = 0;
};

struct Workload {
  std::vector<std::int32_t> seeks;
  std::vector<std::int32_t> seek_memos;
  std::vector<std::string> kwseeks;
  std::vector<Update> updates;
  std::vector<std::int32_t> deletes;
};

// The word the search operation looks for.
inline constexpr const char* kNeedle = "qzxneedle";

// Writing and reading the two files. Readers throw std::runtime_error naming
// the file and line of anything malformed.
void WriteDataset(const std::string& dir, const std::vector<Entry>& entries);
void WriteWorkload(const std::string& dir, const Workload& work);
std::vector<Entry> ReadDataset(const std::string& dir);
Workload ReadWorkload(const std::string& dir);

// The answers every engine must give, worked out from the data alone.
struct Expected {
  std::vector<std::int32_t> folders;   // folder node ids, ascending
  std::int64_t children = 0;           // entries whose parent is a folder
  std::int64_t needle_tips = 0;        // tips whose text holds kNeedle
  std::int64_t memo_bytes = 0;         // all memo texts together
  std::vector<std::size_t> seek_memo;  // per seek_memo line: its entry's index
};
Expected WorkOut(const std::vector<Entry>& entries, const Workload& work);

// Whether `text` holds the needle (a plain byte search).
bool HoldsNeedle(const std::string& text);

}  // namespace tvbench
