// Building a table's index (MakeIndex), rebuilding it (Reindex) and opening
// it with the table (production index activation).
//
// A build never writes over the index in place. The tags are built into a
// temporary file beside the index ("<index>.build-XXXXXX"), which is flushed
// to disk and then renamed over the index; a failed or interrupted build
// leaves the previous file (or none). A temporary file that a killed build
// left behind is removed by the next build of that index (the table is open
// exclusively, so no other build can be running).
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"
#include "util/text.h"

namespace tv {

namespace {

bool Yes(const std::string& line, std::size_t at) {
  return at < line.size() && std::toupper(static_cast<unsigned char>(line[at])) == 'T';
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Passes record reads on and reports the reading half of a tag build.
class ProgressKeys : public KeySource {
 public:
  ProgressKeys(KeySource& inner, std::function<void(std::uint32_t)> on_record)
      : inner_(inner), on_record_(std::move(on_record)) {}
  std::unique_ptr<KeyExpr> CompileKey(const std::string& text) override { return inner_.CompileKey(text); }
  std::unique_ptr<ForExpr> CompileFor(const std::string& text) override { return inner_.CompileFor(text); }
  std::uint32_t RecordCount() override { return inner_.RecordCount(); }
  bool GoRecord(std::uint32_t recno) override {
    if (on_record_) on_record_(recno);
    return inner_.GoRecord(recno);
  }

 private:
  KeySource& inner_;
  std::function<void(std::uint32_t)> on_record_;
};

std::string TableName(const WorkArea& area) {
  return std::filesystem::path(area.path).stem().string();
}

// Flushes a finished file to disk through a descriptor of its own.
bool SyncFile(const std::string& path) {
  File f;
  return f.Open(path, File::Mode::kReadWrite) && f.Sync();
}

constexpr char kBuildSuffix[] = ".build-";
// How much of the table a build reads at once.
constexpr std::size_t kBuildReadAhead = 256u << 10;

// Removes "<index>.build-XXXXXX" files left by killed builds.
void RemoveStaleBuilds(const std::string& final_path) {
  std::filesystem::path p(final_path);
  const std::string prefix = p.filename().string() + kBuildSuffix;
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : stale) ::unlink((dir + "/" + name).c_str());
}

// Back on the record the table stood on before the build read every record.
void RestorePosition(WorkArea& area, std::int32_t rec_no, bool eof, bool bof) {
  if (rec_no >= 1 && rec_no <= area.rec_count) {
    int code = Eng().errors.Code();
    std::string detail = Eng().errors.Detail();
    ReadRecord(area, rec_no);
    if (code != 0) RaiseError(code, detail);
  } else if (area.rec_count > 0) {
    SetEofPosition(area);
  } else {
    SetEmptyPosition(area);
  }
  area.eof = eof;
  area.bof = bof;
}

}  // namespace

std::vector<TagDef> ParseIndexList(const std::vector<std::string>& lines) {
  std::vector<TagDef> tags;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    const std::string& line = lines[i];
    TagDef def;
    std::size_t comma = line.find(',');
    def.name = line.substr(0, std::min(comma, mdx::kTagNameMax));
    if (comma != std::string::npos) {
      def.descending = Yes(line, comma + 1);
      def.unique = Yes(line, comma + 3);
      if (comma + 5 <= line.size()) def.key_expr = line.substr(comma + 5, mdx::kExprMax);
    }
    if (i + 1 < lines.size()) def.for_expr = lines[i + 1].substr(0, mdx::kExprMax);
    tags.push_back(std::move(def));
  }
  return tags;
}

std::vector<std::string> DescribeTags(const std::vector<TagDef>& tags) {
  std::vector<std::string> lines;
  for (const TagDef& t : tags) {
    lines.push_back(t.name + (t.descending ? ",T," : ",F,") + (t.unique ? "T," : "F,") + t.key_expr);
    lines.push_back(t.for_expr);
  }
  return lines;
}

bool BuildIndexFile(WorkArea& area, const std::vector<TagDef>& tags, const std::string& final_path,
                    const MakeIndexOptions& options) {
  RemoveStaleBuilds(final_path);
  std::string temp = final_path + kBuildSuffix + "XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    RaiseOsError("Unable to create index: " + temp + " [MakeIndex]");
    return false;
  }
  ::close(fd);

  const std::int32_t rec_no = area.rec_no;
  const bool eof = area.eof, bof = area.bof;
  const std::string title = "Indexing " + final_path + "...";
  WorkAreaKeySource records(area.number);
  records.EnableReadAhead(kBuildReadAhead);
  const std::uint32_t count = records.RecordCount();
  // Reading is the first half of each tag's 100 steps, writing the second.
  const std::uint32_t every = std::max<std::uint32_t>(2, 2 * (count / 100));
  ProgressKeys keys(records, [&](std::uint32_t recno) {
    if (options.progress && recno % every == 0)
      options.progress(title, static_cast<int>(50ull * recno / count));
  });
  BuildOptions build = options.build;
  if (options.progress) {
    build.on_written = [&](std::uint32_t written) {
      if (written % every == 0 && written < count)
        options.progress(title, static_cast<int>(50 + 50ull * written / count));
    };
  }
  MdxIndex index(keys, area.number);
  bool ok = index.Create(temp, TableName(area));
  if (ok) {
    for (const TagDef& def : tags) {
      if (options.progress) options.progress(title, 0);
      // A failed tag gets no entry; the others are still built.
      if (!index.AddTag(def, build)) ok = false;
      if (options.progress) options.progress(title, 100);
    }
  }
  if (!index.Close()) ok = false;
  // Only a complete file, safely on disk, replaces the index.
  if (ok && !SyncFile(temp)) {
    RaiseOsError("Error writing index file: " + temp + " [MakeIndex]");
    ok = false;
  }
  if (ok && !RenameFile(temp, final_path)) {
    RaiseOsError("Unable to rename " + temp + " to " + final_path + " [MakeIndex]");
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  RestorePosition(area, rec_no, eof, bof);
  return ok;
}

bool MakeIndex(const std::vector<TagDef>& tags, const std::string& path, const MakeIndexOptions& options) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("MakeIndex");
  if (!area) return false;
  std::string final_path = ResolveIndexPath(*area, path);
  if (IndexArea* ix = IndexOf(*area); ix && FindIndexFile(ix->path) == final_path) CloseIndexOn(*area);
  return BuildIndexFile(*area, tags, final_path, options);
}

namespace {

// Rebuilds the area's open index with these tags and reopens it in the same
// order; a failed build reopens the old file.
bool RebuildOpenIndex(WorkArea& area, const std::vector<TagDef>& tags, const MakeIndexOptions& options) {
  IndexArea* ix = IndexOf(area);
  Tag* current = CurrentTagOf(*ix);
  const std::string order = current ? current->name : std::string();
  const std::string path = ix->path;
  CloseIndexOn(area);
  bool built = BuildIndexFile(area, tags, path, options);
  const int code = Eng().errors.Code();
  const std::string detail = Eng().errors.Detail();
  if (!OpenIndexOn(area, path)) return false;
  // The order is restored by name; natural order stays natural (the reopen
  // made tag 1 current).
  ix = IndexOf(area);
  Tag* tag = order.empty() ? nullptr : ix->index.FindTag(order);
  if (order.empty() || tag) SetOrderOn(area, tag ? tag->number : 0);
  if (!built) {
    RaiseError(code ? code : 254, detail);
    return false;
  }
  return true;
}

}  // namespace

bool ReindexArea(WorkArea& area) {
  IndexArea* ix = IndexOf(area);
  if (!ix) {
    RaiseNotOpen(&area, "Reindex");
    return false;
  }
  return RebuildOpenIndex(area, ix->index.TagDefs(), {});
}

bool AddIndexTag(const TagDef& def, const MakeIndexOptions& options) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("AddIndexTag");
  if (!area) return false;
  IndexArea* ix = IndexOf(*area);
  if (!ix) {
    RaiseNotOpen(area, "AddIndexTag()");
    return false;
  }
  std::vector<TagDef> tags = ix->index.TagDefs();
  TagDef added = def;
  added.name = added.name.substr(0, mdx::kTagNameMax);
  for (char& c : added.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::erase_if(tags, [&](const TagDef& t) { return t.name == added.name; });
  tags.push_back(added);
  return RebuildOpenIndex(*area, tags, options);
}

bool Reindex() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Reindex");
  return area && ReindexArea(*area);
}

bool ActivateTableIndex(const IndexActivationOptions& options) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("OpenIndex");
  if (!area) return false;
  CloseIndexOn(*area);
  if (options.index_list.empty()) {
    if (area->info.dbase2 || area->info.header[28] == 0) return true;
    // A missing file is recorded (code 2) and the table stays without index.
    return SetIndexTo("") || Eng().errors.Code() == 2;
  }
  if (!SetProductionIndexFlag(true)) return false;
  const std::string path = TableIndexPath(area->path);
  bool build = !FileExist(path) || options.mode == IndexOpenMode::kAlways;
  if (!build) {
    if (OpenIndexOn(*area, path)) {
      if (options.mode != IndexOpenMode::kVerifyHeader) return true;
      std::vector<std::string> stored = DescribeTags(IndexOf(*area)->index.TagDefs());
      bool same = stored.size() == options.index_list.size() + options.index_list.size() % 2;
      for (std::size_t i = 0; same && i < options.index_list.size(); ++i)
        same = Lower(stored[i]) == Lower(options.index_list[i]);
      if (same) return true;
      CloseIndexOn(*area);
    } else if (Eng().errors.Code() != 2) {
      return false;  // a damaged file is refused, not rebuilt
    }
    Eng().errors.ResetCode();
  }
  bool cancel = false;
  if (options.before_make) options.before_make(path, cancel);
  if (cancel) return SetProductionIndexFlag(false);
  MakeIndexOptions make;
  make.build = options.build;
  make.progress = options.progress;
  CloseIndexOn(*area);
  if (!BuildIndexFile(*area, ParseIndexList(options.index_list), path, make)) return false;
  if (options.after_make) options.after_make(path);
  return OpenIndexOn(*area, path);
}

}  // namespace tv
