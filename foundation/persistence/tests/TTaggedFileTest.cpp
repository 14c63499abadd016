// Tagged files on disk: saving, loading with the size and CRC check, and the
// previous file kept when a save fails.
#include "foundation/core/Checksums.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/text/LocalizedStrings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string const kDamagedText = "The file is damaged.";

// A string table that holds the text of message 18032, current while the
// object lives.
class DamagedTextTable {
public:
  DamagedTextTable() {
    TStringEntry const head = {0, 1};
    std::uint32_t const entry[2] = {18032, 16};
    // The table is one run of bytes: the head, one entry for the message, then the text with its
    // NUL.
    m_table.assign(reinterpret_cast<char const*>(&head), sizeof head);
    m_table.append(reinterpret_cast<char const*>(entry), sizeof entry);
    m_table += kDamagedText;
    m_table.push_back('\0');
    // Handed over only when complete, because appending to m_table afterwards could move the bytes
    // it points to.
    m_ok = NotifyStringTable(reinterpret_cast<TStringEntry const*>(m_table.data()), m_table.size());
  }
  // The destructor body runs before m_table is destroyed, so the table is withdrawn while its
  // bytes still exist.
  ~DamagedTextTable() { NotifyStringTable(nullptr, 0); }
  // Tests assert this first; without the table a comparison with the message text would say
  // nothing about the reader.
  bool IsOk() const { return m_ok; }

private:
  std::string m_table;
  bool m_ok;
};

// The text of the TException that opening name raises, or "<opened>".
std::string OpenError(TFileName const& name) {
  try {
    // With true as the last argument the reader frees the loaded block itself. Exceptions other
    // than TException are not caught here and fail the calling test.
    TTaggedInputStream in(true, name, true);
    return "<opened>";
  } catch (TException const& e) {
    return e.GetText();
  }
}

std::string AsString(std::vector<unsigned char> const& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TTaggedFile, SavedFileIsTheGoldenFileAndReadsBack) {
  FileTestFolder folder;
  TTaggedOutputStream out(true, "Lab");
  WriteValuesDocument(out);
  // There is no CloseWriting before this, so the bytes match the golden file only if SaveAs
  // completes the size and CRC itself.
  out.SaveAs(folder.Name("doc.lab"), true, false);
  EXPECT_EQ(folder.ReadBytes("doc.lab"), AsString(ReadTestFile("values.bin")));

  TTaggedInputStream in(true, folder.Name("doc.lab"), true);
  EXPECT_STREQ(in.TypeName.c_str(), "Lab");
  EXPECT_EQ(in.GetValue(0, "x", 12), 7);
  ASSERT_TRUE(in.MoveDown("g"));
  EXPECT_EQ(in.GetValue(0, "a"), 5);
}

TEST(TTaggedFile, GoldenFilesOfBothByteOrdersOpen) {
  for (char const* file : {"values.bin", "values-be.bin", "reordered.bin", "simple.bin"}) {
    SCOPED_TRACE(file);
    TTaggedInputStream in(true, TFileName(TestDataPath(file).c_str()), true);
    // A name that does not exist gives the default, which shows that the file opened and can be
    // searched.
    EXPECT_EQ(in.GetValue(-1, "nothing"), -1);
  }
  TTaggedInputStream be(true, TFileName(TestDataPath("values-be.bin").c_str()), true);
  EXPECT_EQ(be.GetValue(0.0, "d"), 1.5);
  EXPECT_EQ(be.GetValue(static_cast<short>(0), "s"), 0x1234);
  for (char const* file : {"untagged.bin", "untagged-be.bin"}) {
    // Without tags the name plays no part: the first read returns the first value, 7.
    TTaggedInputStream untagged(false, TFileName(TestDataPath(file).c_str()), true);
    EXPECT_EQ(untagged.GetValue(0, ""), 7) << file;
  }
}

TEST(TTaggedFile, DamagedHeadersAreRefusedWithMessage18032) {
  DamagedTextTable table;
  ASSERT_TRUE(table.IsOk());
  FileTestFolder folder;
  std::string const simple = AsString(ReadTestFile("simple.bin"));
  ASSERT_EQ(simple.size(), 60u);
  // Puts a false size at byte 8 and then a matching CRC at byte 4. The CRC covers the bytes from
  // 12 on, 60 - 12 = 48 of them, so the size alone is the reason for a refusal.
  auto withSize = [&](std::uint32_t size) {
    std::string bytes = simple;
    std::memcpy(&bytes[8], &size, 4);
    std::uint32_t const crc = ComputeCrc32(bytes.data() + 12, 48);
    std::memcpy(&bytes[4], &crc, 4);
    return bytes;
  };
  // The sizes are chosen around the 60 bytes of the file: 64 claims more than there is, 12 is just
  // below the smallest accepted size, and the cut file has 56 bytes while its header still says
  // 60.
  struct Case {
    char const* title;
    std::string bytes;
  } const cases[] = {
      {"bad-crc", AsString(ReadTestFile("damaged/bad-crc.bin"))},
      {"short", AsString(ReadTestFile("damaged/short.bin"))},
      {"empty", ""},
      {"size-past-end", withSize(64)},
      {"size-below-13", withSize(12)},
      {"cut", simple.substr(0, 56)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.title);
    folder.WriteBytes(c.title, c.bytes);
    EXPECT_EQ(OpenError(folder.Name(c.title)), kDamagedText);
  }
  // Also when the caller keeps the memory: the refused block is freed anyway.
  EXPECT_THROW(TTaggedInputStream(true, folder.Name("bad-crc"), false), TException);
  // A saved file whose CRC is then altered.
  TTaggedOutputStream out(true, "T");
  out.SetValue(1, "v");
  out.SaveAs(folder.Name("saved"), false, false);
  std::string bytes = folder.ReadBytes("saved");
  // Byte 5 lies in the stored CRC, bytes 4 to 7, so the content stays intact and only the check
  // value is wrong.
  bytes[5] ^= 0x40;
  folder.WriteBytes("saved", bytes);
  EXPECT_EQ(OpenError(folder.Name("saved")), kDamagedText);
  // A missing file is the file layer's error, not a damaged file.
  std::string const missing = OpenError(folder.Name("no such file"));
  EXPECT_NE(missing, "<opened>");
  EXPECT_NE(missing, kDamagedText);
}

// Returning 0 lets a write go ahead; anything above 16 bytes fails as if the disk were full.
unsigned long FailLargeWrites(TFile const&, unsigned long size) {
  return size > 16 ? ERROR_DISK_FULL : 0;
}

TEST(TTaggedFile, FailedSaveKeepsThePreviousFile) {
  FileTestFolder folder;
  TTaggedOutputStream first(true, "T");
  first.SetValue(1, "v");
  first.SaveAs(folder.Name("doc"), true, false);
  std::string const before = folder.ReadBytes("doc");

  TTaggedOutputStream second(true, "T");
  std::vector<char> big(100000, 'x');
  second.SetBinary(big.data(), static_cast<int>(big.size()), "big");
  // The fault applies to TFile as a whole, not to one file, so it has to be removed again below or
  // later saves would fail too. EXPECT_THROW does not leave the test when it fails, so the removal
  // is reached.
  TFile::SetWriteFault(&FailLargeWrites);
  EXPECT_THROW(second.SaveAs(folder.Name("doc"), true, false), TException);
  TFile::SetWriteFault(nullptr);
  EXPECT_EQ(folder.ReadBytes("doc"), before);
  // Only "doc" is left, so the failed save has left no other file beside it.
  EXPECT_EQ(folder.Count(), 1);
  TTaggedInputStream in(true, folder.Name("doc"), true);
  EXPECT_EQ(in.GetValue(0, "v"), 1);
}

TEST(TTaggedFile, IncompleteDocumentIsNotSaved) {
  FileTestFolder folder;
  TTaggedOutputStream first(true, "T");
  first.SetValue(1, "v");
  first.SaveAs(folder.Name("doc"), false, false);
  std::string const before = folder.ReadBytes("doc");

  // A value that does not fit below the 4 GB limit of positions is refused,
  // and so is the document that lacks it.
  TTaggedOutputStream out(true, "T");
  unsigned long const end = out.Stream.GetCurrentPosition();
  // Leaves 16 bytes below 4 GB. The name with its NUL takes 8 and the double 8, so with the
  // value's head it cannot fit.
  out.Stream.SetCurrentPosition(0xFFFFFFF0UL);
  out.SetValue(1.0, "too far");
  // With the position back in place the bytes look like a finished document; the refusal has to be
  // remembered apart from them.
  out.Stream.SetCurrentPosition(end);
  EXPECT_FALSE(out.IsComplete());
  EXPECT_THROW(out.SaveAs(folder.Name("doc"), false, false), TException);
  EXPECT_EQ(folder.ReadBytes("doc"), before);
}

TEST(TTaggedFile, MutatedFilesWithMatchingCrcOpenSafely) {
  FileTestFolder folder;
  std::vector<unsigned char> const golden = ReadTestFile("values.bin");
  // Without its file (no CARVOSSA_TEST_DATA) the mutations would write
  // outside the bytes.
  ASSERT_GT(golden.size(), 12u);
  // A fixed seed makes each run mutate the same bytes.
  std::uint32_t state = 77;
  for (int i = 0; i < 100; ++i) {
    std::vector<unsigned char> bytes = golden;
    for (int k = 0; k < 3; ++k) {
      state = state * 1664525u + 1013904223u;
      // Picks a place behind the first 12 bytes, so the size field stays right; the bits used for
      // the place and those for the new value overlap only in part.
      std::uint32_t const at = (state >> 8) % (bytes.size() - 12) + 12;
      bytes[at] = static_cast<unsigned char>(state >> 24);
    }
    // Without a matching CRC the file would be refused at once and the changed bytes would never
    // reach the reader.
    std::uint32_t const crc =
        ComputeCrc32(bytes.data() + 12, static_cast<unsigned long>(bytes.size() - 12));
    std::memcpy(&bytes[4], &crc, 4);
    folder.WriteBytes("m", AsString(bytes));
    TTaggedInputStream in(true, folder.Name("m"), true);
    in.GetValue(0, "x", 12);
    in.GetValue("", "str");
    if (in.MoveDown("g")) {
      in.GetValue(0, "a");
    }
    // The extra byte keeps the buffer from being empty when the value is missing or has size 0.
    std::vector<char> buffer(static_cast<size_t>(in.GetBinarySize("e")) + 1);
    in.GetBinary(buffer.data(), nullptr, 0, "e");
  }
}

} // namespace
