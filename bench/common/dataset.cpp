/*
 * Writes and reads back the two files of a benchmark data set: dataset.rec, a header line of
 * tab-separated fields followed by the memo text, and ops.txt, one workload operation per line.
 * The readers check every field and throw through Malformed with the file name and a line number
 * that counts the memo lines too, so the message points at the real line of the file. WorkOut then
 * derives the answers each engine must reproduce from the entries and the workload alone, without
 * any table.
 */
#include "dataset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

namespace tvbench {

namespace {

[[noreturn]] void Malformed(const std::string& file, std::size_t line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Always returns at least one part: an empty line gives one empty string and a trailing tab an
// empty last part, so "a\t\tb" yields "a", "", "b".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t tab = line.find('\t', from);
    parts.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return parts;
    from = tab + 1;
  }
}

// The whole text must be digits after strtol's optional sign; "12x" and "" are rejected because
// end must reach the terminating NUL.
std::int32_t Number(const std::string& text, const std::string& file, std::size_t line) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') Malformed(file, line, "not a number: \"" + text + "\"");
  return static_cast<std::int32_t>(v);
}

// Only the exact strings T and F are accepted. Malformed never returns, so no value is needed
// after it.
bool Logical(const std::string& text, const std::string& file, std::size_t line) {
  if (text == "T") return true;
  if (text == "F") return false;
  Malformed(file, line, "not a logical: \"" + text + "\"");
}

const char* Flag(bool b) {
  return b ? "T" : "F";
}

}  // namespace

// The header carries info's byte length, so the memo text may hold tabs and newlines; the reader
// takes exactly that many bytes instead of scanning for a delimiter.
void WriteDataset(const std::string& dir, const std::vector<Entry>& entries) {
  const std::string path = dir + "/dataset.rec";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  for (const Entry& e : entries) {
    std::fprintf(f, "%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%zu\n", e.parentid, e.nodeid, e.keywords.c_str(),
                 Flag(e.is_tip), Flag(e.is_folder), Flag(e.is_html), e.favourite.c_str(), e.ctime.c_str(),
                 e.faccess.c_str(), e.info.size());
    std::fwrite(e.info.data(), 1, e.info.size(), f);
    std::fputc('\n', f);
  }
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

// Operations are written grouped by kind in a fixed order, which ReadWorkload splits back into the
// same vectors with the same contents and order.
void WriteWorkload(const std::string& dir, const Workload& work) {
  const std::string path = dir + "/ops.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  for (std::int32_t id : work.seeks) std::fprintf(f, "seek %d\n", id);
  for (std::int32_t id : work.seek_memos) std::fprintf(f, "seek_memo %d\n", id);
  for (const std::string& k : work.kwseeks) std::fprintf(f, "kwseek %s\n", k.c_str());
  for (const Update& u : work.updates) std::fprintf(f, "update %d %d\n", u.nodeid, u.parentid);
  for (std::int32_t id : work.deletes) std::fprintf(f, "delete %d\n", id);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

std::vector<Entry> ReadDataset(const std::string& dir) {
  const std::string path = dir + "/dataset.rec";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Entry> entries;
  std::string header;
  std::size_t line = 0;
  // Each pass reads one header line and then the memo bytes named by its last field. The memo
  // bytes are taken with read(), not getline, so newlines inside the text do not end the record.
  while (std::getline(in, header)) {
    ++line;
    std::vector<std::string> p = SplitTabs(header);
    if (p.size() != 10) Malformed(path, line, "expected 10 fields, found " + std::to_string(p.size()));
    Entry e;
    e.parentid = Number(p[0], path, line);
    e.nodeid = Number(p[1], path, line);
    e.keywords = p[2];
    e.is_tip = Logical(p[3], path, line);
    e.is_folder = Logical(p[4], path, line);
    e.is_html = Logical(p[5], path, line);
    e.favourite = p[6];
    e.ctime = p[7];
    e.faccess = p[8];
    const std::int32_t length = Number(p[9], path, line);
    if (length < 0) Malformed(path, line, "negative info_len");
    e.info.resize(static_cast<std::size_t>(length));
    in.read(e.info.data(), length);
    // Besides a short read, the byte after the memo must be the LF that WriteDataset appends;
    // anything else means the length field and the text disagree.
    if (in.gcount() != length || in.get() != '\n') Malformed(path, line, "memo text cut short");
    line += static_cast<std::size_t>(std::count(e.info.begin(), e.info.end(), '\n')) + 1;
    entries.push_back(std::move(e));
  }
  return entries;
}

Workload ReadWorkload(const std::string& dir) {
  const std::string path = dir + "/ops.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Workload work;
  std::string text;
  std::size_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    // Splits only at the first space, so a kwseek keeps the rest of the line verbatim, spaces
    // included.
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) Malformed(path, line, "no operand");
    const std::string op = text.substr(0, space), rest = text.substr(space + 1);
    if (op == "seek") {
      work.seeks.push_back(Number(rest, path, line));
    } else if (op == "seek_memo") {
      work.seek_memos.push_back(Number(rest, path, line));
    } else if (op == "kwseek") {
      work.kwseeks.push_back(rest);
    } else if (op == "update") {
      const std::size_t second = rest.find(' ');
      if (second == std::string::npos) Malformed(path, line, "update needs two numbers");
      // Anything after the second number makes Number fail with "not a number".
      work.updates.push_back(
          {Number(rest.substr(0, second), path, line), Number(rest.substr(second + 1), path, line)});
    } else if (op == "delete") {
      work.deletes.push_back(Number(rest, path, line));
    } else {
      Malformed(path, line, "unknown operation \"" + op + "\"");
    }
  }
  return work;
}

bool HoldsNeedle(const std::string& text) {
  return ::memmem(text.data(), text.size(), kNeedle, std::strlen(kNeedle)) != nullptr;
}

// Duplicate node ids map to their last index.
Expected WorkOut(const std::vector<Entry>& entries, const Workload& work) {
  Expected x;
  std::unordered_map<std::int32_t, std::size_t> by_id;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    by_id[e.nodeid] = i;
    if (e.is_folder) x.folders.push_back(e.nodeid);
    if (e.is_tip && HoldsNeedle(e.info)) ++x.needle_tips;
    x.memo_bytes += static_cast<std::int64_t>(e.info.size());
  }
  // Sorted so that the second pass can test each parent with binary_search; children counts every
  // entry, folder or tip, whose parentid equals some folder's node id.
  std::sort(x.folders.begin(), x.folders.end());
  for (const Entry& e : entries) {
    if (std::binary_search(x.folders.begin(), x.folders.end(), e.parentid)) ++x.children;
  }
  for (std::int32_t id : work.seek_memos) {
    auto it = by_id.find(id);
    // A seek_memo id missing from the entries throws instead of being skipped, so seek_memo keeps
    // one index per workload line.
    if (it == by_id.end()) throw std::runtime_error("ops.txt: seek_memo of a node id not in the data set");
    x.seek_memo.push_back(it->second);
  }
  return x;
}

}  // namespace tvbench
