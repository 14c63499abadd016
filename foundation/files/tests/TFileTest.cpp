/*
 * Checks TFile against real files, which each test keeps in a FileTestFolder of its own. That
 * folder is the first local of a test, so the TFile objects declared after it are destroyed before
 * it. Expected failures run through CaughtText, which turns a raised TException into its text and
 * error code. The write fault and the close subscriptions are set through static calls and not on
 * one file, so a test that sets them must take them back. Results are mostly read back by name
 * after the file was closed, since caching, padding and deletion settle only then.
 */
#include "foundation/files/TFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/sync/TEventPublisher.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Restores the real writes even when a test fails half-way.
struct WriteFaultGuard {
  // The fault is one static setting, and the destructor sets it to null and not to what was there
  // before. Guards must therefore follow one another and not nest: an inner one would switch off
  // the outer one's fault when it ends.
  explicit WriteFaultGuard(TFile::TWriteFault fault) { TFile::SetWriteFault(fault); }
  ~WriteFaultGuard() { TFile::SetWriteFault(nullptr); }
};

// The returned value becomes the Windows error of the write, so the test can expect 112
// (ERROR_DISK_FULL) from the raised exception.
unsigned long DiskFull(TFile const&, unsigned long) {
  return ERROR_DISK_FULL;
}
unsigned long DeviceError(TFile const&, unsigned long) {
  return ERROR_CRC;
}

// Runs the action and gives back the text of the TException it raised. Exceptions of other types
// pass through and fail the test. When nothing is raised, the marker text comes back and *code
// keeps its former value, so a code reused from an earlier call proves something only together
// with the text.
std::string CaughtText(std::function<void()> const& action, unsigned long* code = nullptr) {
  try {
    action();
  } catch (TException const& e) {
    if (code)
      *code = e.GetErrorCode();
    return e.GetText();
  }
  return "<nothing raised>";
}

} // namespace

TEST(TFileTest, OpeningAMissingFileRaisesOrReturnsFalseWhenQuiet) {
  FileTestFolder folder;
  // The name is only built here. Flags of 0 open an existing file and do not create one, which is
  // why the open below fails.
  TFileName missing = folder.Name("missing.bin");
  unsigned long code = 0;
  std::string text = CaughtText([&] { TFile file(missing, 0); }, &code);
  EXPECT_EQ(text,
            folder.Path("missing.bin") + "\nAn error occurred. This file could not be opened.");
  // 2 is ERROR_FILE_NOT_FOUND: the Windows code travels with the exception beside the readable
  // text.
  EXPECT_EQ(code, 2u);

  // OF_Quiet turns the same failure into a false result, and the object stays closed and usable.
  TFile quiet;
  EXPECT_FALSE(quiet.Open(missing, TFile::OF_Quiet));
  EXPECT_FALSE(quiet.IsOpen());

  // Creating in a missing folder reads as a creation failure.
  TFileName nowhere = folder.Name("no\\such.bin");
  text = CaughtText([&] { TFile file(nowhere, TFile::OF_Create); }, &code);
  EXPECT_EQ(text,
            folder.Path("no\\such.bin") + "\nAn error occurred. This file could not be created.");
  // 3 is ERROR_PATH_NOT_FOUND: the folder "no" is missing, not just the file in it.
  EXPECT_EQ(code, 3u);
}

TEST(TFileTest, AFileHeldWithoutSharingReadsAsInUse) {
  FileTestFolder folder;
  folder.WriteBytes("held.bin", "x");
  // The holder must stay alive until the second open has been tried, since its handle is what
  // refuses the sharing.
  TFile holder(folder.Name("held.bin"), TFile::OF_ShareNone);
  unsigned long code = 0;
  std::string text =
      CaughtText([&] { TFile file(folder.Name("held.bin"), TFile::OF_Read); }, &code);
  // 32 is ERROR_SHARING_VIOLATION.
  EXPECT_EQ(code, 32u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  // Whatever follows this sentence in the message is left open.
  EXPECT_EQ(text.rfind(folder.Path("held.bin") + "\nThis file could not be accessed.", 0), 0u)
      << text;
}

TEST(TFileTest, DefaultFlagsOpenAnExistingFileForReadingAndWriting) {
  FileTestFolder folder;
  folder.WriteBytes("a.bin", "0123456789");
  TFile file(folder.Name("a.bin"), 0);
  // Flags of 0 are replaced by real ones at opening, and GetOpenFlags reports the replaced set:
  // read and write for itself, reading for others.
  EXPECT_EQ(file.GetOpenFlags() & (TFile::OF_ReadWrite | TFile::OF_ShareRead),
            TFile::OF_ReadWrite | TFile::OF_ShareRead);
  // Reads and writes share one position. The X lands on offset 2 and turns 0123456789 into
  // 01X3456789; without the SeekStart the read would begin at offset 3.
  file.Seek(2, TFile::SO_Begin, true);
  file.Write('X');
  file.SeekStart(true);
  char buffer[3] = {};
  EXPECT_TRUE(file.ReadSecure(buffer, 3, true));
  EXPECT_EQ(std::string(buffer, 3), "01X");
  // Others may read while it is open, not write.
  TFile reader;
  // Windows checks sharing both ways: the newcomer must also tolerate the access already granted.
  // As the first handle reads and writes, a reader that shared only reading would be refused.
  EXPECT_TRUE(reader.Open(folder.Name("a.bin"),
                          TFile::OF_Read | TFile::OF_ShareReadWrite | TFile::OF_Quiet));
  TFile writer;
  // The reader above shares writing, so the refusal comes from the first file, which shares
  // reading only.
  EXPECT_FALSE(writer.Open(folder.Name("a.bin"),
                           TFile::OF_Write | TFile::OF_ShareReadWrite | TFile::OF_Quiet));
}

TEST(TFileTest, SecureReadsComeWholeOrFail) {
  FileTestFolder folder;
  folder.WriteBytes("ten.bin", "0123456789");
  TFile file(folder.Name("ten.bin"), TFile::OF_Read);
  // Four bytes are left from offset 6. Asking for 10 fails, yet those four are in the buffer and
  // the position has moved to 10, so a caller that wants to retry has to seek back.
  file.Seek(6, TFile::SO_Begin, true);
  char buffer[16] = {};
  EXPECT_FALSE(file.ReadSecure(buffer, 10, false));
  EXPECT_EQ(file.GetCurrentPos(), 10);
  EXPECT_EQ(std::string(buffer, 4), "6789");

  // ReadData treats the end of the file as success with a count of 0. The odd start value shows
  // that the count is really written and not just left alone.
  long got = -5;
  EXPECT_TRUE(file.ReadData(buffer, 4, true, &got));
  EXPECT_EQ(got, 0);

  // Back at the start, 11 bytes are one more than the file has. With the last argument true the
  // short read raises instead of returning false.
  file.SeekStart(true);
  std::string text = CaughtText([&] { file.ReadSecure(buffer, 11, true); });
  EXPECT_NE(text.find("unable to read properly " + folder.Path("ten.bin")), std::string::npos)
      << text;

  got = 0;
  // A negative size is refused, and the count becomes -1, which sets it apart from the 0 of a read
  // at the end.
  EXPECT_FALSE(file.ReadData(buffer, -1, false, &got));
  EXPECT_EQ(got, -1);
}

TEST(TFileTest, TypedValuesRoundTrip) {
  FileTestFolder folder;
  {
    TFile file(folder.Name("v.bin"), TFile::OF_Create);
    // The argument type picks the overload and with it the number of bytes written, so the casts
    // decide the file's layout. ReadItem below must use the same types in the same order.
    file.Write(static_cast<unsigned char>(0xAB));
    file.Write(static_cast<short>(-2));
    file.Write(static_cast<unsigned long>(0x01020304));
    file.Write(1.5);
    file.Write(static_cast<long long>(-7));
    // 23 bytes in all: unsigned long takes 4 on Windows, double and long long 8 each, and nothing
    // is put between the values.
    EXPECT_EQ(file.GetCurrentPos(), 1 + 2 + 4 + 8 + 8);
  }
  TFile file(folder.Name("v.bin"), TFile::OF_Read);
  unsigned char c = 0;
  short s = 0;
  unsigned long l = 0;
  double d = 0;
  long long ll = 0;
  file.ReadItem(&c);
  file.ReadItem(&s);
  file.ReadItem(&l);
  file.ReadItem(&d);
  file.ReadItem(&ll);
  EXPECT_EQ(c, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, 0x01020304ul);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(ll, -7);
  // All 23 bytes are used up, so even a single byte more is a short read, and ReadItem reports
  // that by raising.
  EXPECT_THROW(file.ReadItem(&c), TException);
}

TEST(TFileTest, LinesAreWrittenAndReadWithTheirEnds) {
  FileTestFolder folder;
  {
    TFile file(folder.Name("l.txt"), TFile::OF_Create);
    // Three characters and the two end characters bring the position to 5.
    file.WriteLine("abc", 13, 10);
    EXPECT_EQ(file.GetCurrentPos(), 5);
    // 0xFF as the second end character means that there is none: 5 + 3 + 1 = 9.
    file.WriteLine("abc", 10, static_cast<char>(0xFF));
    EXPECT_EQ(file.GetCurrentPos(), 9);
    // With true the closing zero is written as well, two bytes for "z". The comparison below needs
    // the explicit length 11, as a plain literal would stop before that zero.
    file.WriteString("z", true);
  }
  EXPECT_EQ(folder.ReadBytes("l.txt"), std::string("abc\r\nabc\nz\0", 11));

  // The size is given apart from the bytes because one case holds a zero in the middle. The field
  // after is the position once the line was read, which shows how many end characters were
  // consumed.
  struct Case {
    char const* bytes;
    std::size_t size;
    char const* line;
    long after;
  } const cases[] = {
      {"ab\rc", 4, "ab", 3}, {"ab\r\nc", 5, "ab", 4}, {"ab\nc", 4, "ab", 3},
      {"ab\0c", 4, "ab", 3}, {"abc", 3, "abc", 3},    {"ab\r", 3, "ab", 3},
  };
  // CR, LF and zero each end a line, and CR LF counts as one end: "ab\r\nc" leaves the position at
  // 4. After a lone CR the next character must stay unread, so "ab\rc" leaves it at 3, on the c.
  for (auto const& c : cases) {
    folder.WriteBytes("r.txt", std::string(c.bytes, c.size));
    TFile file(folder.Name("r.txt"), TFile::OF_Read);
    EXPECT_STREQ(file.ReadLine().c_str(), c.line);
    EXPECT_EQ(file.GetCurrentPos(), c.after) << c.line;
  }
}

TEST(TFileTest, SeekingBeforeTheStartFailsAndKeepsThePosition) {
  FileTestFolder folder;
  folder.WriteBytes("s.bin", "0123456789");
  TFile file(folder.Name("s.bin"), TFile::OF_Read);
  EXPECT_EQ(file.Seek(4, TFile::SO_Begin, true), 4);
  // The failed seek reports -1 and leaves the position at 4, so a caller can go on from where it
  // was.
  EXPECT_EQ(file.Seek(-10, TFile::SO_Begin, false), -1);
  EXPECT_EQ(file.GetCurrentPos(), 4);
  // Offsets from the end are negative to go back: 10 - 3 = 7.
  EXPECT_EQ(file.Seek(-3, TFile::SO_End, true), 7);
  EXPECT_EQ(file.GetPosition(), 7);
  EXPECT_THROW(file.Seek(-1, TFile::SO_Begin, true), TException);
}

TEST(TFileTest, ResizingAndLogicalSize) {
  FileTestFolder folder;
  TFile file(folder.Name("z.bin"), TFile::OF_Create);
  // SetSize also moves the position to the new end, so a write right after it would append.
  file.SetSize(1000);
  EXPECT_EQ(file.GetSize(), 1000);
  EXPECT_EQ(file.GetCurrentPos(), 1000);
  file.AdjustSizeOfFile(10, 0, false);
  EXPECT_EQ(file.GetSize(), 10);
  file.Close();
  // The size is asked by name after Close, so it is what the disk holds and not what the object
  // remembers.
  EXPECT_EQ(TFile::GetSize(folder.Name("z.bin"), true), 10);
}

TEST(TFileTest, UnbufferedWritesArePaddedToPagesAndTrimmedAtClose) {
  FileTestFolder folder;
  long const page = TFile::GetRawAccessGranularity();
  EXPECT_GT(page, 0);
  // Unbuffered access needs aligned memory, and VirtualAlloc gives whole aligned pages. The buffer
  // must also be larger than the 100 bytes of data, because the write fills up the rest of the
  // page in it.
  void* buffer = VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, 'q', 2 * page);
  {
    TFile file(folder.Name("u.bin"),
               TFile::OF_Create | TFile::OF_NoBuffering | TFile::OF_LogicalSize);
    // The 100 bytes go out as one full page, so both position and size show the page and not 100
    // until the file is closed.
    file.Write(buffer, 100, false);
    EXPECT_EQ(file.GetCurrentPos(), page);
    EXPECT_EQ(file.GetSize(), page);
    // The padding is zeros in the caller's buffer.
    EXPECT_EQ(static_cast<char*>(buffer)[100], 0);
  }
  VirtualFree(buffer, 0, MEM_RELEASE);
  // OF_LogicalSize makes the close cut the file back to the 100 bytes that were asked for.
  EXPECT_EQ(TFile::GetSize(folder.Name("u.bin"), true), 100);
  EXPECT_EQ(folder.ReadBytes("u.bin"), std::string(100, 'q'));
}

TEST(TFileTest, CachedWritesGoOutInWholeBlocks) {
  FileTestFolder folder;
  // 70000 is one block of 65536 bytes and 4464 more, so the write leaves an unfinished block in
  // the cache.
  std::vector<char> data(70000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  TFile file(folder.Name("c.bin"),
             TFile::OF_Create | TFile::OF_NoBuffering | TFile::OF_LogicalSize);
  file.Write(data.data(), static_cast<unsigned long>(data.size()), true);
  EXPECT_EQ(file.GetSize(), 65536);
  // Sends out the unfinished block too. It is padded, so the size may now exceed 70000; only Close
  // cuts it back to the exact length.
  file.WaitEndOfCacheWriting();
  EXPECT_GE(file.GetSize(), 70000);
  file.Close();
  std::string back = folder.ReadBytes("c.bin");
  EXPECT_EQ(back, std::string(data.begin(), data.end()));
}

TEST(TFileTest, ReadCacheServesRangesAndStopsAtTheEnd) {
  FileTestFolder folder;
  std::string bytes(100000, 0);
  // 251 does not divide the block size: offset 65536 holds 25 and not 0, so data taken from the
  // wrong block would differ.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i % 251);
  folder.WriteBytes("rc.bin", bytes);
  TFile file(folder.Name("rc.bin"), TFile::OF_Read | TFile::OF_ReadCache);
  std::vector<char> out(5000);
  long got = 0;
  // The second range crosses offset 65536, the third has only 100000 - 99000 = 1000 bytes left,
  // the fourth goes back to the start, and the last begins right at the end. Reading short or
  // nothing still counts as success.
  struct Range {
    long position, size, expected;
  } const ranges[] = {
      {10, 100, 100}, {65000, 5000, 5000}, {99000, 5000, 1000}, {0, 3, 3}, {100000, 10, 0}};
  for (auto const& r : ranges) {
    EXPECT_TRUE(file.ReadCache(r.position, out.data(), r.size, true, &got, 0));
    // Stops the test on a wrong count, since the strings built next take their length from it.
    ASSERT_EQ(got, r.expected) << r.position;
    EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(got)),
              bytes.substr(static_cast<std::size_t>(r.position), static_cast<std::size_t>(got)));
  }
}

TEST(TFileTest, WriteAtAnOffsetInsideAnUnbufferedFileKeepsTheHead) {
  FileTestFolder folder;
  long const page = TFile::GetRawAccessGranularity();
  // The file starts as one full page of o, so bytes that are kept and bytes that are overwritten
  // can be told apart.
  folder.WriteBytes("h.bin", std::string(static_cast<std::size_t>(page), 'o'));
  auto* buffer =
      static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer + 10, 'n', 5);
  {
    // Opened without OF_Create, since the existing content has to survive for the head to be read
    // back.
    TFile file(folder.Name("h.bin"), TFile::OF_NoBuffering);
    // The data sits at buffer offset 10 and is 5 long, so it ends at 15. Offsets 0 to 9 of the
    // buffer are still zero from VirtualAlloc; the write has to fill them from the file, or the
    // old head would be lost.
    file.WriteEx(0, buffer, 15, 10, 5, false, true);
    EXPECT_EQ(file.GetCurrentPos(), page);
  }
  VirtualFree(buffer, 0, MEM_RELEASE);
  // The page is written whole: the head read back, the data, then zeros.
  std::string back = folder.ReadBytes("h.bin");
  EXPECT_EQ(back.substr(0, 16), std::string("oooooooooonnnnn\0", 16));
}

TEST(TFileTest, DeleteOnCloseLeavesNothingBehind) {
  FileTestFolder folder;
  // The two flags are tried in turn on the same name, which works only if the first round really
  // removed its file.
  for (int flag :
       {static_cast<int>(TFile::OF_DeleteOnClose), static_cast<int>(TFile::OF_DeleteAtClose)}) {
    {
      TFile file(folder.Name("d.bin"), TFile::OF_Create | flag);
      EXPECT_TRUE(file.ShouldBeDeletedOnClose());
      file.Write("data", 4, true);
    }
    EXPECT_FALSE(folder.Exists("d.bin")) << flag;
  }
  TFile kept(folder.Name("k.bin"), TFile::OF_Create);
  // The mark can be taken back until the close, which is the moment it is acted on.
  kept.SetDeleteOnClose();
  kept.UnsetDeleteOnClose();
  kept.Close();
  EXPECT_TRUE(folder.Exists("k.bin"));
}

TEST(TFileTest, TemporaryNamesAreCreatedOneByOne) {
  FileTestFolder folder;
  // With OF_TempName the given name is the folder, and the file gets the first free number in it.
  // The file is created at once, as OF_Create in its flags shows, so the second open finds number
  // 0 taken and goes on to 1.
  TFile first(folder.Folder(), TFile::OF_TempName);
  TFile second(folder.Folder(), TFile::OF_TempName);
  EXPECT_EQ(std::string(TString<char>(first.GetName().GetName().c_str()).c_str()),
            folder.Path("$$$0.XX"));
  EXPECT_EQ(std::string(TString<char>(second.GetName().GetName().c_str()).c_str()),
            folder.Path("$$$1.XX"));
  EXPECT_TRUE(first.GetOpenFlags() & TFile::OF_Create);

  // Any entry of the name counts as taken, also a folder.
  CreateDirectoryA(folder.Path("$$$2.XX").c_str(), nullptr);
  TFile third(folder.Folder(), TFile::OF_TempName);
  EXPECT_EQ(std::string(TString<char>(third.GetName().GetName().c_str()).c_str()),
            folder.Path("$$$3.XX"));

  TFile quiet;
  // The name must be an existing folder. A missing one gives false when quiet, else an exception
  // with its own text.
  EXPECT_FALSE(quiet.Open(folder.Name("none"), TFile::OF_TempName | TFile::OF_Quiet));
  EXPECT_EQ(CaughtText([&] { TFile file(folder.Name("none"), TFile::OF_TempName); }),
            "Invalid directory name.");
}

TEST(TFileTest, OpeningAgainClosesTheFileFirst) {
  FileTestFolder folder;
  TFile file(folder.Name("one.bin"), TFile::OF_Create | TFile::OF_NoBuffering);
  char data[10] = "pending";
  // The 7 bytes are written through the cache of an unbuffered file, so they may still be in
  // memory when the next Open comes. That Open has to flush and close the first file or they would
  // be lost.
  file.Write(data, 7, true);
  file.Open(folder.Name("two.bin"), TFile::OF_Create);
  EXPECT_EQ(folder.ReadBytes("one.bin").substr(0, 7), "pending");
  // The first file is no longer held.
  EXPECT_TRUE(TFile::CanWrite(folder.Name("one.bin")));
}

TEST(TFileTest, ForcedOpenOfAReadOnlyFileGivesTheAttributeBack) {
  FileTestFolder folder;
  folder.WriteBytes("ro.bin", "abc");
  TFile::SetReadOnly(folder.Name("ro.bin"), true);
  {
    // OF_ForceReadOnly lifts the attribute so that the file can be opened for writing; the close
    // at the end of this block sets it again.
    TFile file(folder.Name("ro.bin"), TFile::OF_Write | TFile::OF_ForceReadOnly);
    file.Write('X');
  }
  EXPECT_TRUE(TFile::IsReadOnly(folder.Name("ro.bin")));
  EXPECT_EQ(folder.ReadBytes("ro.bin"), "Xbc");
  // A file that was not read-only does not become so.
  folder.WriteBytes("rw.bin", "abc");
  { TFile file(folder.Name("rw.bin"), TFile::OF_Write | TFile::OF_ForceReadOnly); }
  EXPECT_FALSE(TFile::IsReadOnly(folder.Name("rw.bin")));
}

TEST(TFileTest, AFullDiskReadsAsSuchToTheUser) {
  FileTestFolder folder;
  TFile file(folder.Name("full.bin"), TFile::OF_Create);
  file.Write("ok", 2, true);
  {
    // Installed only after "ok" was written normally, so the failing write starts at position 2
    // and must leave it there.
    WriteFaultGuard guard(DiskFull);
    unsigned long code = 0;
    std::string text = CaughtText([&] { file.Write("more", 4, true); }, &code);
    // The message names the drive, taken here from the first letter of the test folder's path.
    std::string drive(1, folder.Path()[0]);
    EXPECT_EQ(text, "There is not enough disk space on partition " + drive + ".");
    EXPECT_EQ(code, 112u);
    EXPECT_EQ(file.GetCurrentPos(), 2);
  }
  {
    // A device error is not mistaken for a full disk: it gets the general write message and keeps
    // its own code.
    WriteFaultGuard guard(DeviceError);
    unsigned long code = 0;
    std::string text = CaughtText([&] { file.Write("more", 4, true); }, &code);
    EXPECT_EQ(text.rfind("The program was unable to write properly", 0), 0u) << text;
    EXPECT_EQ(code, static_cast<unsigned long>(ERROR_CRC));
  }
  // 5 is ERROR_ACCESS_DENIED and passes silently. 39 is ERROR_HANDLE_DISK_FULL, which counts as a
  // full disk just like 112.
  EXPECT_NO_THROW(TFile::ThrowExceptionIfFullDisk(5, folder.Name("x")));
  EXPECT_THROW(TFile::ThrowExceptionIfFullDisk(39, folder.Name("x")), TException);
}

TEST(TFileTest, AFailedFinalBlockIsReportedByClose) {
  FileTestFolder folder;
  TFile file(folder.Name("b.bin"), TFile::OF_Create | TFile::OF_NoBuffering);
  char data[100] = {};
  // 100 bytes do not fill a block, so they wait in the cache and this call succeeds. The first
  // real write happens in Close.
  file.Write(data, sizeof data, true);
  // Declared after the file, so it is destroyed first and the file's destructor runs with real
  // writes again.
  WriteFaultGuard guard(DiskFull);
  EXPECT_THROW(file.Close(), TException);
  // Though Close raised, the file counts as closed, so the destructor has nothing left to flush.
  EXPECT_FALSE(file.IsOpen());
}

TEST(TFileTest, ExistenceAndDeletion) {
  FileTestFolder folder;
  folder.WriteBytes("f.bin", "x");
  CreateDirectoryA(folder.Path("sub").c_str(), nullptr);
  struct Case {
    char const* title;
    TFile::EType kind;
    bool exists;
  } const cases[] = {{"f.bin", TFile::T_File, true}, {"f.bin", TFile::T_Folder, false},
                     {"sub", TFile::T_File, false},  {"sub", TFile::T_Folder, true},
                     {"sub", TFile::T_Any, true},    {"none", TFile::T_Any, false}};
  for (auto const& c : cases)
    EXPECT_EQ(TFile::Exist(folder.Name(c.title), c.kind), c.exists) << c.title << c.kind;
  // An empty name matches nothing, not even with T_Any.
  EXPECT_FALSE(TFile::Exist(TFileName(), TFile::T_Any));

  // Delete reports success when no such file is left to remove, so a missing name is no error. A
  // folder is treated the same way and stays in place.
  EXPECT_TRUE(TFile::Delete(folder.Name("none"), true, false));
  EXPECT_TRUE(TFile::Delete(folder.Name("sub"), true, false));
  EXPECT_TRUE(TFile::Exist(folder.Name("sub"), TFile::T_Folder));

  TFile::SetReadOnly(folder.Name("f.bin"), true);
  // The last argument allows a read-only file to be deleted.
  EXPECT_TRUE(TFile::Delete(folder.Name("f.bin"), true, true));
  EXPECT_FALSE(folder.Exists("f.bin"));

  folder.WriteBytes("held.bin", "x");
  TFile holder(folder.Name("held.bin"), TFile::OF_ShareNone);
  // The second argument chooses how a failure is told: false returns it, true raises it with the
  // Windows code, here the sharing violation.
  EXPECT_FALSE(TFile::Delete(folder.Name("held.bin"), false, false));
  unsigned long code = 0;
  EXPECT_EQ(CaughtText([&] { TFile::Delete(folder.Name("held.bin"), true, false); }, &code),
            "An error occurred. The file could not be deleted.");
  EXPECT_EQ(code, 32u);
}

namespace {

// The file pointers serve only to compare addresses. The names are copied as text during the
// notice, so they do not depend on the file afterwards.
struct CloseLog {
  std::vector<TFile*> files;
  std::vector<bool> handleOpen;
  std::vector<std::string> names;
};

// userData is the pointer given at subscription. The file comes from a and d together through
// GetClosingFile, and it can still tell its name at this point. Events other than 0 are left out
// of the log.
void RecordClose(long eventId, long a, long, long, void* userData, TEventPublisher*, long d) {
  auto* log = static_cast<CloseLog*>(userData);
  TFile* file = TFile::GetClosingFile(a, d);
  if (eventId != 0)
    return;
  log->files.push_back(file);
  log->names.push_back(TString<char>(file->GetName().GetName().c_str()).c_str());
}

// Throws an int and not a TException, so Close has to stop exceptions of foreign types too.
void ThrowOnClose(long, long, long, long, void*, TEventPublisher*, long) {
  throw 1;
}

} // namespace

TEST(TFileTest, SubscribersHearOfEveryFileThatClosesUntilTheyUnsubscribe) {
  FileTestFolder folder;
  folder.WriteBytes("a.bin", "abc");
  CloseLog log;
  TFile::SubscribeToFileCloseEvent(&ThrowOnClose, nullptr);
  {
    // A failing subscriber does not prevent the close.
    TFile file(folder.Name("a.bin"), TFile::OF_Read);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
  }
  // A subscription is identified by function and user data together, so the same pair is passed to
  // remove it.
  TFile::UnsubscribeToFileCloseEvent(&ThrowOnClose, nullptr);
  TFile::SubscribeToFileCloseEvent(&RecordClose, &log);
  {
    TFile file(folder.Name("a.bin"), TFile::OF_Read);
    file.Close();
    file.Close(); // already closed: no second notice
    TFile again(folder.Name("a.bin"), TFile::OF_Read);
    again.Close();
    // Must hold before the entries are indexed, hence ASSERT.
    ASSERT_EQ(log.files.size(), 2u);
    EXPECT_EQ(log.files[0], &file);
    EXPECT_EQ(log.files[1], &again);
    EXPECT_EQ(log.names[0], folder.Path("a.bin"));
  }
  // The log is a local of this test, so the subscription must end before it does. The later close
  // then leaves the count at 2.
  TFile::UnsubscribeToFileCloseEvent(&RecordClose, &log);
  TFile last(folder.Name("a.bin"), TFile::OF_Read);
  last.Close();
  EXPECT_EQ(log.files.size(), 2u);
}

TEST(TFileTest, MultimediaFilesWriteSeekAndReadLikePlainOnes) {
  FileTestFolder folder;
  TFileName name = folder.Name("mm.bin");
  {
    TFile file(name, TFile::OF_Multimedia | TFile::OF_Create | TFile::OF_ReadWrite);
    file.Write("hello world", 11, true);
    EXPECT_EQ(file.GetCurrentPos(), 11);
    EXPECT_EQ(file.GetSize(), 11);
    // Offset 6 lies just behind "hello ", so the five bytes written next replace "world" and the
    // length stays 11.
    EXPECT_EQ(file.Seek(6, TFile::SO_Begin, true), 6);
    file.Write("WORLD", 5, true);
  }
  EXPECT_EQ(folder.ReadBytes("mm.bin"), "hello WORLD");
  TFile file(name, TFile::OF_Multimedia | TFile::OF_Read);
  char buffer[16] = {};
  long got = 0;
  // Asking for 16 gives the 11 that exist and still succeeds, and at the end the count is 0, just
  // as with plain files.
  EXPECT_TRUE(file.ReadData(buffer, 16, true, &got));
  EXPECT_EQ(got, 11);
  EXPECT_EQ(std::string(buffer, 11), "hello WORLD");
  EXPECT_EQ(file.SeekEnd(true), 11);
  EXPECT_TRUE(file.ReadData(buffer, 4, true, &got));
  EXPECT_EQ(got, 0);
}

TEST(TFileTest, MultimediaOpenFailuresAndDeletionAtClose) {
  FileTestFolder folder;
  std::string text = CaughtText(
      [&] { TFile file(folder.Name("missing.bin"), TFile::OF_Multimedia | TFile::OF_Read); });
  EXPECT_EQ(text,
            folder.Path("missing.bin") + "\nAn error occurred. This file could not be opened.");
  TFile quiet;
  EXPECT_FALSE(quiet.Open(folder.Name("missing.bin"),
                          TFile::OF_Multimedia | TFile::OF_Read | TFile::OF_Quiet));
  EXPECT_FALSE(quiet.IsOpen());

  // A '+' is part of the name, not a compound file's element.
  TFile plus(folder.Name("a+b.bin"),
             TFile::OF_Multimedia | TFile::OF_Create | TFile::OF_DeleteOnClose);
  // For multimedia files a request for OF_DeleteOnClose is turned into OF_DeleteAtClose, so the
  // file still exists after the write and goes away in Close.
  EXPECT_EQ(plus.GetOpenFlags() & (TFile::OF_DeleteOnClose | TFile::OF_DeleteAtClose),
            TFile::OF_DeleteAtClose);
  plus.Write("xyz", 3, true);
  EXPECT_TRUE(folder.Exists("a+b.bin"));
  plus.Close();
  EXPECT_FALSE(folder.Exists("a+b.bin"));
}

TEST(TFileTest, AsynchronousReadsCompleteAndCloseWaitsForThem) {
  FileTestFolder folder;
  std::string bytes(200000, 'q');
  bytes[150000] = 'Z';
  folder.WriteBytes("big.bin", bytes);
  // Manual-reset and signalled from the start, so the wait below is backed by a look at the data
  // itself.
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  {
    TFile file(folder.Name("big.bin"), TFile::OF_Read | TFile::OF_Overlapped);
    std::vector<char> buffer(100);
    // Reads from 149950, so the Z at 150000 must arrive at index 50. The offset is passed with the
    // call, and the file's own position stays at 0.
    ASSERT_TRUE(file.ReadAsync(buffer.data(), 100, 149950, event));
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(buffer[50], 'Z');
    EXPECT_EQ(file.GetCurrentPos(), 0);

    // Closed with a read started and its event reset by the caller: Close
    // must neither hang nor leave the system writing into freed memory.
    std::vector<char> big(200000);
    // big is declared after file and so is freed before the file's destructor runs. The explicit
    // Close has to finish the read while the memory still exists.
    ASSERT_TRUE(file.ReadAsync(big.data(), 200000, 0, event));
    ResetEvent(event);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
  }
  TFile closed;
  char c = 0;
  // On an object that was not opened, the call returns false instead of raising.
  EXPECT_FALSE(closed.ReadAsync(&c, 1, 0, event));
  CloseHandle(event);
}
