/*
 * Checks the file name that also carries a folder flag, a selection, a type and an owned extra
 * object. The first test covers the sort modes. The second follows the extra object through
 * copies, assignments and clones with the help of a counting class. The third writes the state to
 * a tagged stream and reads it back from memory.
 */
#include "foundation/files/TFileNameEx.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/persistence/TTaggedStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the living objects so that clones and releases can be checked.
struct TCounted : TObject {
  static int living;
  TCounted() { ++living; }
  // The copy constructor must count too, or each copy would lower the count when destroyed without
  // having raised it.
  TCounted(TCounted const&) : TObject() { ++living; }
  ~TCounted() override { --living; }
  TObject* CreateClone(void*) const override { return new TCounted(*this); }
};
int TCounted::living = 0;

TEST(TFileNameEx, FoldersFirstThenByMode) {
  TFileNameEx folder(TFileName("C:\\z\\zz"), true, false, false, 0);
  TFileNameEx file(TFileName("C:\\a\\aa.txt"), false, false, false, 0);
  // The folder's name sorts after the file's, so only the folder flag can bring it to the front in
  // these modes.
  for (int mode : {0, 1, 4, 5}) {
    EXPECT_LT(folder.Compare(file, mode), 0) << mode;
    EXPECT_GT(file.Compare(folder, mode), 0) << mode;
  }

  TFileNameEx t3(TFileName("C:\\1\\b"), false, false, false, 3);
  TFileNameEx t1(TFileName("C:\\2\\c"), false, false, false, 1);
  TFileNameEx tm2(TFileName("C:\\3\\a"), false, false, false, -2);
  TFileNameEx t1b(TFileName("C:\\0\\B"), false, false, false, 1);
  // Mode 5 puts larger types first, so the order is 3, 1, -2. Mode 4 is the reverse, with -2
  // before 3.
  EXPECT_LT(t3.Compare(t1, 5), 0);
  EXPECT_LT(t1.Compare(tm2, 5), 0);
  EXPECT_LT(tm2.Compare(t3, 4), 0);
  // Equal types: titles without case, not the folders of the names.
  EXPECT_LT(t1b.Compare(t1, 5), 0);
  EXPECT_GT(t1.Compare(t1b, 4), 0);
  // By title, "x" comes before "Y" without case. The folders "b" and "a" would decide the other
  // way, and so would a comparison with case.
  EXPECT_LT(TFileNameEx(TFileName("C:\\b\\x"), false, false, false, 0)
                .Compare(TFileNameEx(TFileName("C:\\a\\Y"), false, false, false, 0), 1),
            0);
  // Other modes: the whole name.
  EXPECT_GT(TFileNameEx(TFileName("C:\\b\\x"), false, false, false, 0)
                .Compare(TFileNameEx(TFileName("c:\\A\\Y"), false, false, false, 0), 0),
            0);
  // Mode 0 looks at the name alone: the types 1 and 9 differ and the result is still 0.
  EXPECT_EQ(t1b.Compare(TFileNameEx(TFileName("c:\\0\\b"), false, false, false, 9), 0), 0);
}

TEST(TFileNameEx, CopiesCloneTheExtraAndReleaseIt) {
  TCounted::living = 0;
  {
    TFileNameEx a(TFileName("C:\\x"), false, true, false, 2);
    a.SetExtra(new TCounted);
    TFileNameEx b(a);
    // Two living objects: the copy has cloned the extra and does not share the pointer.
    EXPECT_EQ(TCounted::living, 2);
    EXPECT_NE(b.GetExtra(), a.GetExtra());
    EXPECT_TRUE(b.IsSelected());
    EXPECT_EQ(b.GetType(), 2);
    TFileNameEx c;
    c = a;
    EXPECT_EQ(TCounted::living, 3);
    // Assigning a name without an extra must release the old one, which brings the count from 3
    // down to 2.
    c = TFileNameEx();
    EXPECT_EQ(TCounted::living, 2);
    // Self-assignment must not release the extra before it is cloned; a mistake here would show in
    // the counts that follow.
    c = c;
    TObject* clone = a.CreateClone(nullptr);
    EXPECT_EQ(TCounted::living, 3);
    EXPECT_EQ(A(*static_cast<TFileNameEx*>(clone)), "C:\\x");
    clone->Delete();
  }
  // All names have left their scope and the clone is deleted, so any object still living would be
  // a leak.
  EXPECT_EQ(TCounted::living, 0);
}

TEST(TFileNameEx, StateRoundTripWithoutTheExtra) {
  TCounted::living = 0;
  TFileNameEx written(TFileName("D:\\dir\\f.wav"), true, false, true, -5);
  written.SetValue(42);
  written.SetExtra(new TCounted);
  TTaggedOutputStream out(true, "T");
  written.WriteState(out, 0, "n", 3);
  out.SetValue(7, "after");
  out.CloseWriting();

  // Reads straight from the memory of the output stream, which has been closed for writing
  // beforehand.
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TFileNameEx read;
  ASSERT_TRUE(read.RestoreState(in, 0, "n", 3));
  EXPECT_EQ(A(read), "D:\\dir\\f.wav");
  EXPECT_EQ(read.GetValue(), 42);
  EXPECT_TRUE(read.IsFolder());
  EXPECT_FALSE(read.IsSelected());
  EXPECT_TRUE(read.IsThird());
  EXPECT_EQ(read.GetType(), -5);
  // The extra object is not part of the written state, so the restored name has none.
  EXPECT_EQ(read.GetExtra(), nullptr);
  // Back in the group it started from.
  EXPECT_EQ(in.GetValue(0, "after"), 7);

  TFileNameEx missing(TFileName("E:\\k"), false, true, false, 1);
  // Nothing was written under the number 4. The failed read must leave the name and the selection
  // as they were.
  EXPECT_FALSE(missing.RestoreState(in, 0, "n", 4));
  EXPECT_EQ(A(missing), "E:\\k");
  EXPECT_TRUE(missing.IsSelected());
}

} // namespace
