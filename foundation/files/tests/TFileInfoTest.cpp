/*
 * Checks the file record that pairs a name with the data of a directory entry. Most tests pass a
 * hand-made entry through a small helper, so sizes, attributes and times are chosen exactly and
 * nothing is read from the disk. They cover the joined size, the sort modes, copies and clones,
 * and the text of a listing line. Only the last test writes a real file and lets the record read
 * its own entry.
 */
#include "foundation/files/TFileInfo.h"

#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The entry starts as all zeros, so its times are zero unless a test sets one afterwards.
WIN32_FIND_DATAA Entry(unsigned long attributes, unsigned long high, unsigned long low) {
  WIN32_FIND_DATAA data = {};
  data.dwFileAttributes = attributes;
  data.nFileSizeHigh = high;
  data.nFileSizeLow = low;
  return data;
}

} // namespace

TEST(TFileInfoTest, TheSizeJoinsBothHalvesUnsigned) {
  // 0xC0000000 is 3 * 2^30. Taken as a signed 32-bit number it would be negative, so the low half
  // must be widened without its sign.
  TFileInfo info(TFileName("c:\\big.bin"), Entry(0, 0, 0xC0000000ul));
  EXPECT_EQ(info.GetSize(), 3LL << 30);
  TFileInfo huge(TFileName("c:\\huge.bin"), Entry(0, 2, 0x80000000ul));
  EXPECT_EQ(huge.GetSize(), (2LL << 32) + 0x80000000LL);
}

TEST(TFileInfoTest, FoldersComeFirstThenTheModeThenTheNamesWithoutCase) {
  TFileInfo folder(TFileName("c:\\zz"), Entry(FILE_ATTRIBUTE_DIRECTORY, 0, 0));
  TFileInfo large(TFileName("c:\\aa"), Entry(0, 0, 5000));
  TFileInfo smallB(TFileName("c:\\B.txt"), Entry(0, 0, 10));
  TFileInfo smallA(TFileName("c:\\a.txt"), Entry(FILE_ATTRIBUTE_ARCHIVE, 0, 10));
  // The folder has the later name and size 0, yet it must come first in all four modes, with
  // exactly -1 or 1.
  for (int mode : {0, 1, 2, 3}) {
    EXPECT_EQ(folder.Compare(large, mode), -1) << mode;
    EXPECT_EQ(large.Compare(folder, mode), 1) << mode;
  }
  EXPECT_EQ(large.Compare(smallB, 1), 1);
  EXPECT_EQ(smallB.Compare(large, 1), -1);
  EXPECT_GT(smallB.Compare(smallA, 1), 0); // equal sizes: "b" after "a"
  EXPECT_LT(smallA.Compare(smallB, 0), 0);
  EXPECT_LT(large.Compare(smallB, 0), 0);  // names only: "aa" before "b.txt"
  EXPECT_LT(smallB.Compare(smallA, 3), 0); // attributes 0 before 0x20

  TFileInfo earlier(TFileName("c:\\z"), Entry(0, 0, 1));
  TFileInfo later(TFileName("c:\\a"), Entry(0, 0, 1));
  earlier = TFileInfo(TFileName("c:\\z"), Entry(0, 0, 1));
  WIN32_FIND_DATAA data = Entry(0, 0, 1);
  data.ftLastWriteTime.dwHighDateTime = 5;
  later = TFileInfo(TFileName("c:\\a"), data);
  // Mode 2 goes by the write time: a high half of 0 comes before 5, although the names "z" and "a"
  // would give the opposite order.
  EXPECT_EQ(earlier.Compare(later, 2), -1);
  EXPECT_EQ(later.Compare(earlier, 2), 1);
}

TEST(TFileInfoTest, ARecordCopiesClonesAndHashesAsItsName) {
  TFileInfo info(TFileName("c:\\dir"), "file.txt", Entry(FILE_ATTRIBUTE_HIDDEN, 0, 42));
  EXPECT_EQ(std::string(TString<char>(info.GetName().GetName().c_str()).c_str()),
            "c:\\dir\\file.txt");
  // The hash is that of the joined name alone; size 42 and the hidden attribute play no part in
  // it.
  EXPECT_EQ(info.GetHashedValue(), TFileName("c:\\dir\\file.txt").GetHashedValue());
  TObject* clone = info.CreateClone(nullptr);
  TFileInfo const& copy = static_cast<TFileInfo const&>(*clone);
  EXPECT_EQ(copy.GetSize(), 42);
  EXPECT_EQ(copy.GetAttributes(), static_cast<unsigned long>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(copy.Compare(info, 0), 0);
  delete clone;
  // Self-assignment must leave the record as it was.
  info = info;
  EXPECT_EQ(info.GetSize(), 42);
}

TEST(TFileInfoTest, AListingLineHoldsTheAskedParts) {
  TFileInfo info(TFileName("c:\\base\\sub\\x.txt"),
                 Entry(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0, 1234));
  TFileName const base("c:\\base");
  // The first flag cuts the base folder off and the third keeps only the title. The last three add
  // date, size and attributes, in that order.
  EXPECT_STREQ(info.AsString(false, base, true, false, false, true).c_str(), "hr--\tx.txt");
  EXPECT_STREQ(info.AsString(false, base, false, false, false, false).c_str(),
               "c:\\base\\sub\\x.txt");
  EXPECT_STREQ(info.AsString(true, base, false, false, false, false).c_str(), "sub\\x.txt");
  std::string withSize = info.AsString(false, base, true, false, true, false).c_str();
  EXPECT_EQ(withSize, std::string(info.GetSizeAsString(10).c_str()) + " x.txt");
  EXPECT_NE(withSize.find("1"), std::string::npos);
  std::string withDate = info.AsString(false, base, true, true, false, false).c_str();
  EXPECT_EQ(withDate, std::string(info.GetDateAsString().c_str()) + " x.txt");
}

TEST(TFileInfoTest, ResetReadsTheEntryOrLeavesZeros) {
  FileTestFolder folder;
  folder.WriteBytes("f.txt", "12345");
  TFileInfo file(folder.Name("f.txt"), true, true);
  EXPECT_EQ(file.GetSize(), 5);
  EXPECT_FALSE(file.IsFolder());
  std::string const date = file.GetDateAsString().c_str();
  // The layout has 19 characters, with dashes at 4 and 7, a blank at 10 and colons at 13 and 16.
  // The digits depend on when the file was written, so only the separators are compared.
  ASSERT_EQ(date.size(), 19u) << date;
  EXPECT_EQ(date.substr(4, 1) + date.substr(7, 1) + date.substr(10, 1) + date.substr(13, 1) +
                date.substr(16, 1),
            "-- ::");
  // With both flags off the entry is not read: the record calls itself a folder of size 0 although
  // a file of five bytes lies there.
  TFileInfo unfilled(folder.Name("f.txt"), false, false);
  EXPECT_TRUE(unfilled.IsFolder());
  EXPECT_EQ(unfilled.GetSize(), 0);
  // A missing file does not raise an exception; size, attributes and write time stay zero.
  TFileInfo missing(folder.Name("missing.txt"), true, true);
  EXPECT_EQ(missing.GetSize(), 0);
  EXPECT_EQ(missing.GetAttributes(), 0u);
  EXPECT_EQ(missing.GetWriteTime().dwHighDateTime, 0u);
}
