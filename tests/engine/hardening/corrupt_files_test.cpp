// Damaged table, memo and index files handed to tvdbf: each ends in its error
// code and message, never in a crash, a hang or a huge allocation. The tool
// runs under a time limit and, outside sanitizer builds, a memory limit.
#include <gmock/gmock.h>

#include <functional>

#include "common/le_bytes.h"
#include "common/tool_run.h"
#include "dbf/dbf_test_util.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using ByteVec = std::vector<unsigned char>;
using testkit::Le16;
using testkit::Le32;
using testkit::RunTvdbf;
using testkit::SetLe16;
using testkit::SetLe32;
using testkit::ToolRun;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer no address-space limit is put in front of the command, because the
// sanitizer reserves far more virtual memory than a limit of this size allows and the tool could
// not start.
constexpr const char* kLimits = "";
#else
// ulimit -v counts in kilobytes, so a damaged length that makes the tool try a huge allocation
// fails inside the tool instead of exhausting the machine.
constexpr const char* kLimits = "ulimit -v 1000000; ";  // 1 GB of address space
#endif

// SetUp builds a table, its memo file and its index with the tool itself and keeps their bytes in
// original_; each case starts again from those bytes.
class CorruptFilesTest : public DbfTest {
 protected:
  // tips.dbf (the entry table's first fields and its memo) with 80 records,
  // its memo file and an index of three tags; kept as the originals.
  void SetUp() override {
    DbfTest::SetUp();
    std::string t = Path("tips.dbf");
    // The memo field is 10 characters wide, and the tests below read its block reference as those
    // 10 characters.
    ASSERT_EQ(Tool("create " + t + " parentid,N,10,0 nodeid,N,10,0 keywords,C,60 info,M,10").status, 0);
    std::string rows;
    // parentid runs through 0..4 so PARENTID has duplicate keys, and the memo text grows by 9
    // bytes a record: record 80's is "text " plus 720 x, 725 bytes, so later memos span more than
    // one 512-byte block.
    for (int i = 1; i <= 80; ++i)
      rows += "{\"parentid\":" + std::to_string(i % 5) + ",\"nodeid\":" + std::to_string(i) +
              ",\"keywords\":\"k" + std::to_string(i) + "\",\"info\":\"text " + std::string(i * 9, 'x') +
              "\"}\n";
    ASSERT_EQ(Tool("append " + t, rows).status, 0);
    // Of the three tags, the tests below rely only on NODEID, the first: 80 distinct numeric keys,
    // whose root must turn out to be one interior entry over two leaves.
    ASSERT_EQ(Tool("index " + t + " NODEID,F,F,nodeid PARENTID,F,F,parentid LIST,F,F,keywords").status, 0);
    for (const char* f : {"tips.dbf", "tips.dbt", "tips.mdx"}) original_[f] = Bytes(f);
  }

  // Every run goes through timeout 20 and the memory limit. A hang killed by timeout exits with
  // 124 rather than 1, so the status checks below tell a hang from a reported error.
  static ToolRun Tool(const std::string& args, const std::string& input = "") {
    testkit::ToolOptions limited;
    limited.prefix = std::string(kLimits) + "timeout 20 ";
    return RunTvdbf(args, input, limited);
  }

  // Overwrites bytes in place from offset at without growing b; callers keep at plus the length
  // inside the buffer.
  static void Put(ByteVec& b, std::size_t at, const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
  }

  // File name to bytes as SetUp left them.
  std::map<std::string, ByteVec> original_;
};

struct Damage {
  const char* what;
  const char* file;
  // Changes a copy of the named file's original bytes.
  std::function<void(ByteVec&)> apply;
  const char* command;  // tvdbf command and arguments after the table
  int code;             // the "Error # " code; 0: a problem list from check
  // Text that must appear somewhere in the tool's output.
  std::string message;
};

TEST_F(CorruptFilesTest, DamagedFilesEndInTheirErrors) {
  const ByteVec& dbf = original_["tips.dbf"];
  const ByteVec& mdx = original_["tips.mdx"];
  // In the dBASE header the 16-bit little-endian word at byte 8 is the header length and the one
  // at byte 10 is the record length.
  const std::size_t hl = Le16(dbf, 8), rl = Le16(dbf, 10);
  // Byte 0 of a record is the deletion flag, then parentid 10, nodeid 10 and keywords 60: 1 + 10 +
  // 10 + 60 = 81.
  const std::size_t info = hl + 81;  // record 1's memo field
  // The memo field holds the block number as 10 characters; stoul skips leading blanks. The memo
  // case below changes the word 4 bytes into this block, at block1 * 512 + 4.
  const std::size_t block1 = std::stoul(
      std::string(dbf.begin() + static_cast<long>(info), dbf.begin() + static_cast<long>(info) + 10));
  // NODEID's root: one interior entry over two leaves.
  const std::size_t root = Le32(mdx, Le32(mdx, 512 + 32) * 512) * 512;
  // The word at byte 544 is the page of NODEID's tag header, and that header's first word is the
  // root page; pages are 512 bytes. The root must hold one entry, so root + 8 is its only child
  // pointer and root + 24 its final pointer.
  ASSERT_EQ(Le32(mdx, root), 1u);
  // Child pointers are stored as page numbers, so the self-loop cases write this value rather than
  // the byte offset.
  const std::uint32_t root_page = static_cast<std::uint32_t>(root / 512);
  // cut(n) yields a damage that truncates the file to n bytes; cut(0) leaves it empty.
  auto cut = [](std::size_t n) { return [n](ByteVec& b) { b.resize(n); }; };

  // Each case names the file to damage, the change, the command, the expected error code and a
  // message fragment. Cases with code 0 run check, which reports a list of problems instead of an
  // error line.
  const Damage cases[] = {
      {"empty table file", "tips.dbf", cut(0), "info", 210, "(Prolog is less than 32 bytes)"},
      {"prolog cut short", "tips.dbf", cut(31), "info", 210, "(Prolog is less than 32 bytes)"},
      {"no field descriptors", "tips.dbf", cut(32), "info", 100, "Error reading"},
      {"descriptors cut", "tips.dbf", cut(32 + 2 * 32 + 5), "info", 100, "Error reading"},
      {"terminator cut", "tips.dbf", cut(hl - 1), "info", 100, "Error reading"},
      {"records cut", "tips.dbf", cut(hl), "dump", 213, "[GetDbfRecord]"},
      {"last record cut", "tips.dbf", cut(hl + 79 * rl + rl / 2), "dump", 213, "[GetDbfRecord]"},
      {"unknown version", "tips.dbf", [](ByteVec& b) { b[0] = 0x05; }, "info", 210, "(Invalid version byte)"},
      {"header length without fields", "tips.dbf", [](ByteVec& b) { SetLe16(b, 8, 32); }, "info", 210,
       "(Number of fields is out of range)"},
      {"header length past the file", "tips.dbf", [](ByteVec& b) { SetLe16(b, 8, 0xFFFF); }, "info", 210,
       "(Number of fields is out of range)"},
      {"field type X", "tips.dbf", [](ByteVec& b) { b[32 + 11] = 'X'; }, "info", 211,
       "Field: PARENTID [X] in " + Path("tips.dbf") + " is not a valid field type"},
      {"record shorter than its fields", "tips.dbf", [](ByteVec& b) { SetLe16(b, 10, 16); }, "info", 210,
       "(Record length is out of range)"},
      {"record count far past the file", "tips.dbf", [](ByteVec& b) { SetLe32(b, 4, 0x7FFFFFFF); }, "dump",
       213, "[GetDbfRecord]"},
      {"memo block past the memo file", "tips.dbf", [&](ByteVec& b) { Put(b, info, "    999999"); },
       "memo 1 INFO", 1003, "999999 " + Path("tips.dbt") + " Record # 1 [CreateBlobDescriptor]"},
      {"memo reference not a number", "tips.dbf", [&](ByteVec& b) { Put(b, info, "     12ab "); },
       "memo 1 INFO", 1003, "Record # 1 [CreateBlobDescriptor]"},
      {"memo pack over a block past the file", "tips.dbf", [&](ByteVec& b) { Put(b, info, "    999999"); },
       "packmemo", 1003, "Memo block # 999999 Record # 1 [PackMemo]"},
      {"memo length past the file", "tips.dbt", [&](ByteVec& b) { SetLe32(b, block1 * 512 + 4, 0x00FFFFFF); },
       "memo 1 INFO", 1003, "Record # 1 [CreateBlobDescriptor]"},
      {"memo header cut", "tips.dbt", cut(10), "dump", 30, "Problem opening memo file"},
      {"index cut below a header and a block", "tips.mdx", cut(3071), "check", 222, "Unable to open index"},
      {"index cut inside a node", "tips.mdx", cut(mdx.size() - 700), "check", 222, "corrupted index file"},
      {"root past the file", "tips.mdx", [&](ByteVec& b) { SetLe32(b, Le32(b, 512 + 32) * 512, 4000); },
       "keys NODEID", 222, "corrupted index file"},
      {"child past the file (check)", "tips.mdx", [&](ByteVec& b) { SetLe32(b, root + 8, 9999); }, "check", 0,
       "NODEID: node at page 9999: not a block inside the file"},
      {"child past the file (keys)", "tips.mdx", [&](ByteVec& b) { SetLe32(b, root + 8, 9999); },
       "keys NODEID", 222, "[tag: NODEID]"},
      {"child inside the header", "tips.mdx", [&](ByteVec& b) { SetLe32(b, root + 8, 1); }, "keys NODEID",
       222, "[tag: NODEID]"},
      {"node pointing at its own page (check)", "tips.mdx",
       [&](ByteVec& b) { SetLe32(b, root + 8, root_page); }, "check", 0, "reached twice"},
      {"node pointing at its own page (keys)", "tips.mdx",
       [&](ByteVec& b) { SetLe32(b, root + 8, root_page); }, "keys NODEID", 222, "[GetNode]"},
      {"final pointer back to the root", "tips.mdx",
       [&](ByteVec& b) { SetLe32(b, root + 8 + 16, root_page); }, "find NODEID 80", 222, "[tag: NODEID]"},
      {"entry count past the node", "tips.mdx", [&](ByteVec& b) { SetLe32(b, root, 5000); }, "keys NODEID",
       222, "[GetNode]"},
  };
  // Every file is restored before each case, so a damage never carries over into the next case and
  // only c.file differs from the originals.
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : original_) WriteBytes(name, bytes);
    ByteVec b = original_[c.file];
    c.apply(b);
    WriteBytes(c.file, b);
    std::string cmd = c.command;
    // The table path goes after the command's first word: "memo 1 INFO" becomes "memo <table> 1
    // INFO", and "check" becomes "check <table>".
    std::size_t blank = cmd.find(' ');
    std::string args = blank == std::string::npos
                           ? cmd + " " + Path("tips.dbf")
                           : cmd.substr(0, blank) + " " + Path("tips.dbf") + cmd.substr(blank);
    ToolRun r = Tool(args);
    // 1 is the tool's error exit; a crash, a sanitizer report or a timeout gives another status,
    // and the output is printed to explain it.
    EXPECT_EQ(r.status, 1) << r.out;
    // For check cases only the problem text is matched, because they have no "Error # " line.
    if (c.code != 0) {
      EXPECT_THAT(r.out, HasSubstr("Error # " + std::to_string(c.code) + " (")) << r.out;
    }
    EXPECT_THAT(r.out, HasSubstr(c.message));
  }
}

// Gives record 41's memo block a length far past the memo file, so packmemo fails only after
// working through 40 good records.
TEST_F(CorruptFilesTest, FailedMemoPackLeavesTheFilesAsTheyWere) {
  ByteVec dbt = original_["tips.dbt"];
  const ByteVec& dbf = original_["tips.dbf"];
  // Record 41 is index 40: header length + 40 × record length + 81 reaches its memo field.
  const std::size_t info = Le16(dbf, 8) + 40 * Le16(dbf, 10) + 81;  // record 41's memo field
  // The length word sits 4 bytes into the memo block that record 41 references.
  SetLe32(dbt,
          std::stoul(std::string(dbf.begin() + static_cast<long>(info),
                                 dbf.begin() + static_cast<long>(info) + 10)) *
                  512 +
              4,
          0x00FFFFFF);
  WriteBytes("tips.dbt", dbt);
  ToolRun r = Tool("packmemo " + Path("tips.dbf"));
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("Record # 41 [PackMemo]"));
  // The table must match its original and the memo file must match the damaged copy written above,
  // so the failed pack wrote neither file.
  EXPECT_EQ(Bytes("tips.dbf"), dbf);
  EXPECT_EQ(Bytes("tips.dbt"), dbt);
  EXPECT_FALSE(std::filesystem::exists(Path("tips.$$$")));
}

}  // namespace
}  // namespace tv::testing
