// The open mark: byte 14 of the header while a session holds the table.
#include "dbf/open_mark.h"

#include <gmock/gmock.h>

#include "common/io_fault.h"
#include "dbf_test_util.h"

namespace tv::testing {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

class OpenMarkTest : public DbfTest {
 protected:
  // t.dbf with three records, closed.
  void SetUp() override {
    DbfTest::SetUp();
    MakeSmall("t.dbf", {"a", "b", "c"});
    CloseArea();
  }
  bool Open(bool mark, bool read_only = false) {
    UseRequest request;
    request.path = Path("t.dbf");
    request.exclusive = true;
    request.open_mark = mark;
    request.read_only = read_only;
    return UseTable(request);
  }
  unsigned char Mark() const { return Bytes("t.dbf").at(kOpenMarkOffset); }
};

TEST_F(OpenMarkTest, SetWhileOpenKeptByWritesClearedAtCleanClose) {
  ASSERT_TRUE(Open(true)) << Message();
  EXPECT_FALSE(OpenMarkFound(*CurrentTable()));
  EXPECT_EQ(Mark(), 1) << "on disk as soon as the table is open";
  // Header writes (an append, a flush) and a pack, which writes a new file,
  // keep it.
  ClearRecord();
  SetFieldText(1, "d");
  ASSERT_TRUE(Append()) << Message();
  ASSERT_TRUE(FlushDbf()) << Message();
  EXPECT_EQ(Mark(), 1);
  ASSERT_TRUE(Go(1));
  ASSERT_TRUE(DeleteRec());
  ASSERT_TRUE(Pack()) << Message();
  EXPECT_EQ(Mark(), 1);
  ASSERT_TRUE(CloseArea()) << Message();
  const auto bytes = Bytes("t.dbf");
  EXPECT_EQ(bytes.at(kOpenMarkOffset), 0);
  EXPECT_EQ(bytes.at(4), 3) << "the records as the session left them";

  ASSERT_TRUE(Open(true)) << Message();
  EXPECT_FALSE(OpenMarkFound(*CurrentTable())) << "closed cleanly";
}

TEST_F(OpenMarkTest, FoundAfterASessionThatDidNotClose) {
  // What a killed session leaves: the byte set.
  SetByte("t.dbf", kOpenMarkOffset, 1);
  ASSERT_TRUE(Open(true)) << Message();
  EXPECT_TRUE(OpenMarkFound(*CurrentTable()));
  ASSERT_TRUE(CloseArea());
  EXPECT_EQ(Mark(), 0);

  // A caller that does not ask for the mark still learns of it, and leaves
  // the byte as it finds it; so does a read-only open.
  for (const bool read_only : {false, true}) {
    SetByte("t.dbf", kOpenMarkOffset, 1);
    ASSERT_TRUE(Open(false, read_only)) << Message();
    EXPECT_TRUE(OpenMarkFound(*CurrentTable()));
    ASSERT_TRUE(CloseArea());
    EXPECT_EQ(Mark(), 1) << "read_only " << read_only;
  }
  SetByte("t.dbf", kOpenMarkOffset, 0);
  ASSERT_TRUE(Open(true, true)) << Message();
  EXPECT_EQ(Mark(), 0) << "a read-only open never marks";
}

TEST_F(OpenMarkTest, StaysWhenTheCloseCannotWriteEverything) {
  ASSERT_TRUE(Open(true)) << Message();
  ClearRecord();
  SetFieldText(1, "d");
  ASSERT_TRUE(Append()) << Message();
  {
    // Every write fails from here on: the header at close, and the mark.
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite));
    EXPECT_FALSE(CloseArea());
  }
  EXPECT_EQ(Mark(), 1) << "the next session sees an unclean close";
}

TEST_F(OpenMarkTest, AMarkThatCannotBeWrittenFailsTheOpen) {
  ScopedIoFault fault(IoFault::Of(IoOp::kWrite).In("t.dbf").Error(EACCES));
  EXPECT_FALSE(Open(true));
  EXPECT_NE(Code(), 0);
}

}  // namespace
}  // namespace tv::testing
