// The writer: changes the entry table through the table component the way
// the application does, one operation after another. Before each operation it
// logs "B ..." and once the operation (with its FlushDbf) has returned, "D".
// The kill test runs it as a process of its own that dies at a chosen moment;
// its log is written with write(2) straight into the file: a killed process
// loses nothing it wrote, so the log needs no flush of its own. The power-cut
// test runs it in the test's process and keeps the log in memory.
#include "crash_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "common/io_fault.h"
#include "component/tzdbf.h"
#include "crash_model.h"
#include "engine.h"
#include "io/file.h"
#include "util/text.h"

namespace crash {

namespace {

// An operation failed; its "F" line is in the log.
struct Failed {};

class Writer {
 public:
  Writer(const std::string& dir, std::uint64_t seed, const WriterHooks& hooks)
      : dir_(dir), rng_(seed), hooks_(hooks) {
    ConfigureEntryTable(tips_, dir);
  }

  bool Run(int max_ops) {
    try {
      try {
        Do(Op{'S'}, [&] {
          tips_.Open();
          return tips_.Pack();
        });
        Learn();
        for (int i = 0; i < max_ops; ++i) Step();
        tips_.Close();
      } catch (const std::exception& e) {
        Fail(std::string("exception: ") + e.what());
      }
    } catch (const Failed&) {
      return false;
    }
    return true;
  }

 private:
  std::uint64_t Next() { return rng_ = Mix(rng_); }

  void Say(const std::string& line) { hooks_.log(line); }

  [[noreturn]] void Fail(const std::string& why) {
    std::string message = tv::Eng().errors.TakeMessage();
    for (char& c : message)
      if (c == '\r' || c == '\n') c = ' ';
    Say("F " + why + ": " + message + "\n");
    throw Failed();
  }

  template <typename Fn>
  void Do(const Op& op, Fn&& body) {
    if (hooks_.on_start) hooks_.on_start(op);
    Say(op.Line());
    if (!body()) Fail(op.Line().substr(0, op.Line().size() - 1));
    Say("D\n");
  }

  // The live entries and blank records the table starts with.
  void Learn() {
    if (!tips_.SetOrderToTag("NODEID")) Fail("order by NODEID");
    for (tips_.GoTop(); !tips_.Eof();) {
      int id = 0, ver = 0;
      if (tips_.FieldGetInt("nodeid") == 0)
        ++blanks_;
      else if (ParseKeywords(tv::RTrim(tips_.FieldGet("keywords")), id, ver))
        live_[id] = ver;
      if (!tips_.Skip(1)) Fail("skip");
    }
  }

  // Puts the table on entry `id` (0: a blank record) by its node id.
  bool FindEntry(int id) {
    return tips_.SetOrderToTag("NODEID") && tips_.Find(std::to_string(id)) && !tips_.Eof() &&
           tips_.FieldGetInt("nodeid") == id;
  }

  void Append() {
    if (!tips_.SetOrderToTag("NODEID")) Fail("order by NODEID");
    tips_.GoBottom();  // the application's node id rule: the highest id + 1
    const int id = tips_.FieldGetInt("nodeid") + 1;
    const int ver = 1;
    Do(Op{'A', id, ver}, [&] {
      if (!tips_.AppendBlank()) return false;
      tips_.ReplaceInt("parentid", ParentOf(id));
      tips_.ReplaceInt("nodeid", id);
      tips_.ReplaceStr("keywords", Keywords(id, ver));
      tips_.ReplaceBool("is_tip", true);
      tips_.ReplaceStr("favourite", "N");
      tips_.ReplaceStr("ctime", "12/11/2026");
      tips_.ReplaceStr("info", Text(id, ver));
      return tips_.ReplaceRec() && tips_.FlushDbf();
    });
    live_[id] = ver;
  }

  // A batch of appends, as an import loads entries: the log's "D" follows
  // the commit.
  void Load() {
    if (!tips_.SetOrderToTag("NODEID")) Fail("order by NODEID");
    tips_.GoBottom();
    const int first = tips_.FieldGetInt("nodeid") + 1;
    const int count = 1 + static_cast<int>(Next() % 5);
    Do(Op{'L', first, count}, [&] {
      if (!tips_.BeginBatch()) return false;
      for (int id = first; id < first + count; ++id) {
        tips_.Insert();
        tips_.ReplaceInt("parentid", ParentOf(id));
        tips_.ReplaceInt("nodeid", id);
        tips_.ReplaceStr("keywords", Keywords(id, 1));
        tips_.ReplaceBool("is_tip", true);
        tips_.ReplaceStr("info", Text(id, 1));
        if (!tips_.AppendRec()) return false;
      }
      return tips_.CommitBatch();
    });
    for (int id = first; id < first + count; ++id) live_[id] = 1;
  }

  int PickLive() {
    auto it = live_.begin();
    std::advance(it, static_cast<long>(Next() % live_.size()));
    return it->first;
  }

  void Replace() {
    const int id = PickLive();
    const int ver = live_[id] + 1;
    Do(Op{'R', id, ver}, [&] {
      if (!FindEntry(id)) return false;
      tips_.ReplaceStr("keywords", Keywords(id, ver));
      tips_.ReplaceStr("info", Text(id, ver));
      return tips_.ReplaceRec() && tips_.FlushDbf();
    });
    live_[id] = ver;
  }

  void Delete() {
    const int id = blanks_ > 0 && Next() % 2 ? 0 : PickLive();
    Do(Op{'X', id}, [&] { return FindEntry(id) && tips_.DeleteRec() && tips_.FlushDbf(); });
    if (id == 0)
      --blanks_;
    else
      live_.erase(id);
  }

  // Closes the table, removes its index (as the close after a maintenance
  // run does) and opens it again, which builds the index anew.
  void ReopenWithoutIndex() {
    Do(Op{'O'}, [&] {
      tips_.Close();
      ::unlink((dir_ + "/tips.mdx").c_str());
      ::unlink((dir_ + "/tips.MDX").c_str());
      tips_.Open();
      return true;
    });
  }

  void Step() {
    int r = static_cast<int>(Next() % 100);
    if (live_.size() < 5) r = 0;
    if (r < 30 && live_.size() > 90) r = 50;
    if (r < 24)
      Append();
    else if (r < 30)
      Load();
    else if (r < 56)
      Replace();
    else if (r < 72)
      Delete();
    else if (r < 80)
      Do(Op{'P'}, [&] { return tips_.Pack(); });
    else if (r < 88)
      Do(Op{'M'}, [&] { return tips_.PackMemoFile(); });
    else if (r < 94)
      Do(Op{'I'}, [&] { return tips_.Reindex(); });
    else
      ReopenWithoutIndex();
  }

  std::string dir_;
  std::uint64_t rng_;
  const WriterHooks& hooks_;
  tv::TTzDbf tips_{"tips"};
  std::map<int, int> live_;
  int blanks_ = 0;
};

}  // namespace

bool RunWriterHere(const std::string& dir, std::uint64_t seed, int max_ops, const WriterHooks& hooks) {
  return Writer(dir, seed, hooks).Run(max_ops);
}

void RunWriter(const std::string& dir, std::uint64_t seed, char kill_kind, int kill_skip, long kill_nth,
               const std::string& log_path, int max_ops) {
  int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) ::_exit(6);
  tv::Eng().errors.SetReportAtOnce(false);
  // The kill point is armed as the (kill_skip + 1)-th operation of its kind
  // starts; from then on the I/O calls are counted.
  bool armed = false;
  long seen = 0;
  std::optional<tv::testkit::ScopedIoFault> kill;
  if (kill_kind) {
    kill.emplace([&](tv::IoOp, const std::string&) {
      if (armed && ++seen == kill_nth) ::raise(SIGKILL);
      return 0;
    });
  }
  WriterHooks hooks;
  hooks.log = [fd](const std::string& line) {
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(5);
  };
  hooks.on_start = [&](const Op& op) {
    if (!armed && op.kind == kill_kind && kill_skip-- == 0) armed = true;
  };
  ::_exit(RunWriterHere(dir, seed, max_ops, hooks) ? 0 : 3);
}

}  // namespace crash
