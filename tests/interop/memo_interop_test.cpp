// Memo files against other readers and writers: python3-dbfread reads the
// memos we write, and we read the dBASE III memos Perl XBase writes.
//
// dbfread 2.0.7 returns a dBASE IV memo with 8 bytes too many (it takes the
// stored length, block header included, as the text length) and cuts a memo
// at its first 0x1F; the texts here hold no 0x1F, and the checks allow the 8
// extra bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "common/temp_dir.h"
#include "common/tool_run.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "memo/memoarea.h"

namespace tv {
namespace {

using testkit::RunShell;
using testkit::ToolRun;

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

class MemoInterop : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }
  void TearDown() override { CloseAllAreas(); }
  ScopedEngine engine_;
  testkit::TempDir dir_{"tvmemointerop"};
};

TEST_F(MemoInterop, DbfreadReadsTheMemosWeWrite) {
  std::string long_text;
  while (long_text.size() < 40000)
    long_text +=
        "Stra\xDF"
        "e und Caf\xE9 am See. ";
  long_text.resize(40000);
  const std::vector<std::string> texts = {"", std::string(503, 'a') + "\xE9", std::string(504, 'b') + "\xFC",
                                          long_text,
                                          "Gr\xFC\xDF"
                                          "e\r\nzweite Zeile"};
  const std::string table = dir_ / "notes.dbf";
  ASSERT_TRUE(CreateDbf(table, 2, {{"ID", 'N', 4, 0}, {"TEXT", 'M', 10, 0}}));
  UseOptions oem;
  oem.oem = true;
  ASSERT_TRUE(Use(table + " EXCLUSIVE", nullptr, 0, oem)) << Eng().errors.Detail();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(ClearRecord());
    ASSERT_TRUE(SetFieldNumber(1, static_cast<double>(i)));
    ASSERT_TRUE(Append());
    ASSERT_TRUE(WriteMemoText(2, true, texts[i])) << Eng().errors.Detail();
    ASSERT_TRUE(Replace());
  }
  ASSERT_TRUE(FlushDbf());
  CloseAllAreas();

  const std::string script = dir_ / "read.py";
  std::ofstream(script) << "import sys, dbfread\n"
                           "for r in dbfread.DBF(sys.argv[1], encoding='latin1'):\n"
                           "    m = r['TEXT']\n"
                           "    print('None' if m is None else m.encode('latin1').hex())\n";
  const ToolRun read = RunShell("/usr/bin/python3 " + script + " " + table);
  ASSERT_EQ(read.status, 0) << read.out;
  std::istringstream lines(read.out);
  for (const std::string& text : texts) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    if (text.empty()) {
      EXPECT_EQ(line, "None");
      continue;
    }
    // Stored in the OEM code page: the first 32767 bytes when all are text.
    std::string stored =
        text.size() <= 32767 ? AnsiToOem(text) : AnsiToOem(text.substr(0, 32767)) + text.substr(32767);
    std::string want = Hex(stored);
    ASSERT_GE(line.size(), want.size()) << text.size();
    EXPECT_LE(line.size(), want.size() + 16) << text.size();  // dbfread's 8 extra bytes
    EXPECT_EQ(line.substr(0, want.size()), want) << text.size();
  }
}

TEST_F(MemoInterop, ReadsDbase3MemosWrittenByPerlXBase) {
  const std::string long_text(1500, 'x');
  const std::string script = dir_ / "write.pl";
  std::ofstream(script) << "use XBase;\n"
                           "my $t = XBase->create(name => $ARGV[0], field_names => ['ID','TEXT'],\n"
                           "  field_types => ['N','M'], field_lengths => [4,10], field_decimals => [0,0])\n"
                           "  or die XBase->errstr;\n"
                           "$t->set_record(0, 1, 'short text') or die $t->errstr;\n"
                           "$t->set_record(1, 2, 'x' x 1500);\n"
                           "$t->set_record(2, 3, '');\n"
                           "$t->set_record(3, 4, \"caf\\xe9\\r\\nline\");\n"
                           "$t->close;\n";
  const std::string table = dir_ / "perl.dbf";
  const ToolRun write = RunShell("perl " + script + " " + table + " 2>&1");
  ASSERT_EQ(write.status, 0) << write.out;

  ASSERT_TRUE(Use(table + " EXCLUSIVE")) << Eng().errors.Detail();
  EXPECT_EQ(CurrentTable()->info.version, 0x83);
  const std::vector<std::string> want = {"short text", long_text, "", "caf\xE9\r\nline"};
  ASSERT_EQ(RecCount(), 4);
  for (std::int32_t rec = 1; rec <= 4; ++rec) {
    ASSERT_TRUE(Go(rec));
    std::string text;
    ASSERT_TRUE(ReadMemoText(2, false, text)) << Eng().errors.Detail();
    EXPECT_EQ(text, want[rec - 1]) << rec;
  }
  // A pack keeps them in their own layout, so Perl's reader still agrees.
  ASSERT_TRUE(PackMemoFile()) << Eng().errors.Detail();
  CloseAllAreas();
  const std::string check = dir_ / "read.pl";
  std::ofstream(check) << "use XBase;\n"
                          "my $t = new XBase $ARGV[0] or die XBase->errstr;\n"
                          "for my $i (0 .. $t->last_record) { my (undef, $id, $m) = $t->get_record($i);\n"
                          "  print $id, ':', length($m // ''), \"\\n\"; }\n";
  const ToolRun read = RunShell("perl " + check + " " + table + " 2>&1");
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "1:10\n2:1500\n3:0\n4:10\n");
}

}  // namespace
}  // namespace tv
