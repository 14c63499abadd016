/*
 * Exercises TFile's static services on real files: temporary and unused names, copying, moving and
 * backups, comparison, attributes, dates, whole-file loading and saving, and drives. Tests that
 * need files work in their own FileTestFolder and check the result by reading the folder back.
 * Much of what they pin down is how each service reports failure, since some throw a TException
 * while others return false, -1 or an empty name. Full disks are imitated through a write fault
 * function that TFile calls, and absent drives by an unused letter.
 */
#include "foundation/files/TFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/FileNameText.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/memory/NH_Heap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using FileNameText::W;

namespace {

std::string Text(TFileName const& name) {
  return TString<char>(name.GetName().c_str()).c_str();
}

// The fault is set through a static function and so outlives the test unless it is removed. The
// destructor clears it even when an exception leaves the scope.
struct WriteFaultGuard {
  explicit WriteFaultGuard(TFile::TWriteFault fault) { TFile::SetWriteFault(fault); }
  ~WriteFaultGuard() { TFile::SetWriteFault(nullptr); }
};

// Returns a Windows error code, or 0 to let the write go on. The limit of 4 is below the 13 bytes
// that the failing save asks for.
unsigned long FailAfterFirstBytes(TFile const&, unsigned long size) {
  return size > 4 ? ERROR_DISK_FULL : 0;
}

// A drive letter that names no drive on this machine.
char MissingDrive() {
  // Bit 0 stands for A, so the search runs from Z (25) down to C (2) and leaves out A and B. It
  // returns 0 when all those letters are taken, which the callers rule out with ASSERT_NE.
  DWORD drives = GetLogicalDrives();
  for (int i = 25; i >= 2; --i)
    if (!(drives & (1u << i)))
      return static_cast<char>('A' + i);
  return 0;
}

} // namespace

TEST(TFileServicesTest, TemporaryNamesCountUpFromZero) {
  FileTestFolder folder;
  TFileName dir = folder.Folder();
  TFileName first = TFile::GetTempName(&dir, nullptr, nullptr);
  // Null for the prefix and the extension selects the defaults "$$$" and "XX".
  EXPECT_EQ(Text(first), folder.Path("$$$0.XX"));
  // The number moves on only because a file with the first name now exists.
  folder.WriteBytes("$$$0.XX", "");
  // An empty extension counts as none given, so "XX" is used again.
  EXPECT_EQ(Text(TFile::GetTempName(&dir, nullptr, W(u""))), folder.Path("$$$1.XX"));
  EXPECT_EQ(Text(TFile::GetTempName(&dir, W(u"w"), W(u"tmp"))), folder.Path("w0.tmp"));
  TFileName missing = folder.Name("none");
  EXPECT_THROW(TFile::GetTempName(&missing, nullptr, nullptr), TException);
}

TEST(TFileServicesTest, NonExistingNamesRestartTheirNumber) {
  FileTestFolder folder;
  folder.WriteBytes("take_1.wav", "");
  // The number after the separator is cut off and counting starts over: 7 is dropped, take_1.wav
  // exists, so take_2.wav is the first free name.
  TFileName name = TFile::GetNonExistingName(folder.Folder(), W(u"take_7.wav"), W(u"_"), W(u"wav"));
  EXPECT_EQ(Text(name), folder.Path("take_2.wav"));
  // Without a number in the name, the separator and 1 are appended, and a null extension adds
  // nothing.
  EXPECT_EQ(Text(TFile::GetNonExistingName(folder.Folder(), W(u"song"), W(u" "), nullptr)),
            folder.Path("song 1"));
  // A missing folder gives an empty name here, whereas GetTempName throws.
  EXPECT_TRUE(TFile::GetNonExistingName(folder.Name("none"), W(u"a"), W(u"_"), nullptr).IsEmpty());
}

TEST(TFileServicesTest, AFileInUseIsNeverWritable) {
  FileTestFolder folder;
  folder.WriteBytes("doc.lab", "old");
  TFileName name = folder.Name("doc.lab");
  EXPECT_TRUE(TFile::CanWrite(folder.Name("new.lab")));
  EXPECT_TRUE(TFile::CanWrite(name));
  {
    // The file is opened with full sharing, so other programs could still write to it, yet
    // CanWrite must refuse it in both backup modes.
    TFile user(name, TFile::OF_Read | TFile::OF_ShareReadWrite);
    EXPECT_FALSE(TFile::CanWrite(name));
    for (auto mode : {TFile::BM_None, TFile::BM_Always})
      EXPECT_FALSE(TFile::CanWrite(0, name, false, mode, W(u"~")));
  }
  // Free again: with a backup the file moves to its backup name.
  EXPECT_TRUE(TFile::CanWrite(0, name, false, TFile::BM_Always, W(u"~")));
  EXPECT_FALSE(folder.Exists("doc.lab"));
  // The backup mark replaces the first letter of the extension, so "lab" becomes "~ab".
  EXPECT_EQ(folder.ReadBytes("doc.~ab"), "old");
}

TEST(TFileServicesTest, EnsurePathCreatesWhatIsMissing) {
  FileTestFolder folder;
  // The result tells whether anything was created, so a folder that already exists gives false,
  // not an error.
  EXPECT_FALSE(TFile::EnsurePath(folder.Folder(), true));
  EXPECT_TRUE(TFile::EnsurePath(folder.Name("a\\b\\c"), true));
  EXPECT_TRUE(TFile::Exist(folder.Name("a\\b\\c"), TFile::T_Folder));
  EXPECT_FALSE(TFile::EnsurePath(folder.Name("a\\b"), true));

  char drive = MissingDrive();
  ASSERT_NE(drive, 0);
  std::string path = std::string(1, drive) + ":\\x\\y";
  // The last argument decides how failure is reported: false returns quietly, true throws.
  EXPECT_FALSE(TFile::EnsurePath(TFileName(path.c_str()), false));
  try {
    TFile::EnsurePath(TFileName(path.c_str()), true);
    // Reached only when the call above fails to throw.
    ADD_FAILURE();
  } catch (TException const& e) {
    EXPECT_STREQ(e.GetText(), "An error occurred. The directory could not be created.");
  }
}

TEST(TFileServicesTest, CopyMoveRenameAndBackup) {
  FileTestFolder folder;
  folder.WriteBytes("a.txt", "alpha");
  TFile::Copy(folder.Name("a.txt"), folder.Name("b.txt"), false);
  EXPECT_EQ(folder.ReadBytes("b.txt"), "alpha");

  folder.WriteBytes("c.txt", "gamma");
  // The target is protected first, and the copy has to overwrite it all the same. a.txt is not
  // read-only, so the flag found afterwards is the one the target had before.
  TFile::SetReadOnly(folder.Name("c.txt"), true);
  TFile::Copy(folder.Name("a.txt"), folder.Name("c.txt"), true);
  EXPECT_EQ(folder.ReadBytes("c.txt"), "alpha");
  EXPECT_TRUE(TFile::IsReadOnly(folder.Name("c.txt")));

  // CopyEx creates the missing folders on the way to the target, and MoveAnywhere below does the
  // same.
  TFile::CopyEx(folder.Name("a.txt"), folder.Name("deep\\er\\a.txt"), false);
  EXPECT_EQ(folder.ReadBytes("deep\\er\\a.txt"), "alpha");

  TFile::MoveAnywhere(folder.Name("b.txt"), folder.Name("moved\\b.txt"), false);
  EXPECT_FALSE(folder.Exists("b.txt"));
  EXPECT_EQ(folder.ReadBytes("moved\\b.txt"), "alpha");
  // a.txt still exists at this point, so the move has to replace it.
  TFile::MoveInsidePartition(folder.Name("moved\\b.txt"), folder.Name("a.txt"));
  EXPECT_THROW(TFile::MoveInsidePartition(folder.Name("none"), folder.Name("x")), TException);

  TFile::Rename(folder.Name("a.txt"), folder.Name("r.txt"));
  EXPECT_EQ(folder.ReadBytes("r.txt"), "alpha");
  // Starts at 0 so that a call that does not throw fails the check too. 2 is the Windows code for
  // a file that was not found.
  unsigned long code = 0;
  try {
    TFile::Rename(folder.Name("none"), folder.Name("x"));
  } catch (TException const& e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, 2u);

  // An older backup under the same name must be replaced, not block the renaming.
  folder.WriteBytes("r.~xt", "stale");
  TFileName backup = TFile::RenameForBackup(folder.Name("r.txt"), W(u"~"));
  EXPECT_EQ(Text(backup), folder.Path("r.~xt"));
  EXPECT_EQ(folder.ReadBytes("r.~xt"), "alpha");
  EXPECT_FALSE(folder.Exists("r.txt"));
}

TEST(TFileServicesTest, CopyIfNewerComparesLastWriteTimes) {
  FileTestFolder folder;
  folder.WriteBytes("src", "new");
  // With no target there is nothing to compare, so the file is copied.
  EXPECT_TRUE(TFile::CopyIfNewer(folder.Name("src"), folder.Name("dst")));
  FILETIME old{};
  // Long before the time of the copy just made, so src now counts as the older file.
  old.dwHighDateTime = 0x01C00000;
  ASSERT_TRUE(TFile::SetDateTime(folder.Name("src"), nullptr, nullptr, &old));
  folder.WriteBytes("src2", "x");
  EXPECT_FALSE(TFile::CopyIfNewer(folder.Name("src"), folder.Name("dst")));
  ASSERT_TRUE(TFile::SetDateTime(folder.Name("dst"), nullptr, nullptr, &old));
  FILETIME later = old;
  // Both files have old dates now, but src is the later one, and the copy goes ahead again.
  later.dwHighDateTime += 0x100000;
  ASSERT_TRUE(TFile::SetDateTime(folder.Name("src"), nullptr, nullptr, &later));
  EXPECT_TRUE(TFile::CopyIfNewer(folder.Name("src"), folder.Name("dst")));
}

TEST(TFileServicesTest, EqualFilesAndTheFirstDifference) {
  FileTestFolder folder;
  // The two long files differ in their last byte alone, so the comparison has to read to the end
  // to notice it, and reports the offset 69999.
  std::string bytes(70000, 'e');
  folder.WriteBytes("a", bytes);
  folder.WriteBytes("b", bytes);
  bytes.back() = 'f';
  folder.WriteBytes("c", bytes);
  folder.WriteBytes("d", "short");
  // An odd start value shows whether the call writes to it: 0 for equal files, the offset of the
  // first difference, or -1 when the sizes differ.
  int at = -7;
  EXPECT_TRUE(TFile::AreEqual(folder.Name("a"), folder.Name("b"), &at));
  EXPECT_TRUE(TFile::AreEqual(folder.Name("a"), folder.Name("a"), &at));
  EXPECT_EQ(at, 0);
  EXPECT_FALSE(TFile::AreEqual(folder.Name("a"), folder.Name("c"), &at));
  EXPECT_EQ(at, 69999);
  EXPECT_FALSE(TFile::AreEqual(folder.Name("a"), folder.Name("d"), &at));
  EXPECT_EQ(at, -1);
  // A missing file is an error, not a difference.
  EXPECT_THROW(TFile::AreEqual(folder.Name("a"), folder.Name("none"), &at), TException);
}

TEST(TFileServicesTest, Attributes) {
  FileTestFolder folder;
  folder.WriteBytes("f", "x");
  TFileName name = folder.Name("f");
  EXPECT_EQ(TFile::GetAttributes(folder.Name("none")), TFile::FA_None);
  // A missing file makes SetReadOnly return false, while Hide throws for the same case.
  EXPECT_FALSE(TFile::SetReadOnly(folder.Name("none"), true));
  EXPECT_TRUE(TFile::SetReadOnly(name, true));
  EXPECT_TRUE(TFile::IsReadOnly(name));
  EXPECT_TRUE(TFile::IsWriteProtected(name));
  // True means that the file now has the wanted state, even if nothing had to change.
  EXPECT_TRUE(TFile::SetReadOnly(name, true));
  EXPECT_TRUE(TFile::SetReadOnly(name, false));
  EXPECT_FALSE(TFile::IsReadOnly(name));
  TFile::Hide(name, true);
  EXPECT_TRUE(TFile::IsHidden(name));
  TFile::Hide(name, false);
  EXPECT_FALSE(TFile::IsHidden(name));
  EXPECT_THROW(TFile::Hide(folder.Name("none"), true), TException);
  EXPECT_TRUE(TFile::IsFolder(folder.Folder()));
  EXPECT_FALSE(TFile::IsFolder(name));
  EXPECT_TRUE(TFile::ClearArchiveBit(name));
  EXPECT_FALSE(TFile::ClearArchiveBit(folder.Name("none")));
}

TEST(TFileServicesTest, DatesFollowTheNewerFile) {
  FileTestFolder folder;
  folder.WriteBytes("a", "a");
  folder.WriteBytes("b", "b");
  FILETIME older{}, newer{};
  older.dwHighDateTime = 0x01C00000;
  newer.dwHighDateTime = 0x01D00000;
  ASSERT_TRUE(TFile::SetDateTime(folder.Name("a"), nullptr, &older, &older));
  ASSERT_TRUE(TFile::SetDateTime(folder.Name("b"), nullptr, &newer, &newer));
  // b is newer than a, and the call gives b the access and write times of a.
  EXPECT_TRUE(TFile::EnsureDateEqualOrNewer(folder.Name("a"), folder.Name("b"), 0));
  FILETIME accessed{}, written{};
  ASSERT_TRUE(TFile::GetDateTime(folder.Name("b"), nullptr, &accessed, &written));
  EXPECT_EQ(CompareFileTime(&written, &older), 0);
  EXPECT_EQ(CompareFileTime(&accessed, &older), 0);
  EXPECT_FALSE(TFile::EnsureDateEqualOrNewer(folder.Name("a"), folder.Name("none"), 0));
  EXPECT_FALSE(TFile::SetDateTime(folder.Name("none"), nullptr, nullptr, &older));

  // Set to 1 so that the 0 expected for the missing file must have been written by the call.
  unsigned short date = 1, time = 1;
  TFile::GetDateTime(folder.Name("none"), &date, &time);
  EXPECT_EQ(date, 0);
  TFile::GetDateTime(folder.Name("a"), &date, &time);
  EXPECT_NE(date, 0);
}

TEST(TFileServicesTest, WholeFilesLoadAndSave) {
  FileTestFolder folder;
  TFileName name = folder.Name("doc.lab");
  TFile::SaveFile(name, "first", 5, nullptr, false);
  // The second save passes a backup mark, so the previous content moves to doc.~ab. A count of 2
  // then shows that no temporary file stays behind.
  TFile::SaveFile(name, "second", 6, W(u"~"), false);
  EXPECT_EQ(folder.ReadBytes("doc.lab"), "second");
  EXPECT_EQ(folder.ReadBytes("doc.~ab"), "first");
  EXPECT_EQ(folder.Count(), 2);

  unsigned int size = 0;
  // With no buffer given, LoadFile allocates one from NH_Heap and the caller has to free it there.
  // The length comes from size, so the text is not assumed to be terminated.
  void* data = TFile::LoadFile(name, &size, nullptr, false);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "second");
  NH_Heap::FreeMem(data);
  // A buffer passed in is filled and returned. Its zeroed rest ends the text for EXPECT_STREQ.
  char own[16] = {};
  EXPECT_EQ(TFile::LoadFile(name, nullptr, own, true), own);
  EXPECT_STREQ(own, "second");
  EXPECT_THROW(TFile::LoadFile(folder.Name("none"), &size, nullptr, true), TException);

  TString<char> text("stale");
  TFile::LoadTextFile(name, text);
  EXPECT_STREQ(text.c_str(), "second");
  // A missing file empties the string and does not throw, unlike LoadFile.
  TFile::LoadTextFile(folder.Name("none"), text);
  EXPECT_TRUE(text.IsEmpty());
  TString<unsigned short> wide;
  TFile::LoadTextFile(name, wide);
  // Each of the six bytes becomes one wide character.
  EXPECT_EQ(wide.GetLength(), 6u);

  TFile::SaveFile(folder.Name("h"), "x", 1, nullptr, true);
  EXPECT_TRUE(TFile::IsHidden(folder.Name("h")));
  // SaveFile does not create a missing folder.
  EXPECT_THROW(TFile::SaveFile(folder.Name("no\\doc"), "x", 1, nullptr, false), TException);
}

TEST(TFileServicesTest, AFailedSaveKeepsThePreviousFile) {
  FileTestFolder folder;
  TFileName name = folder.Name("doc.lab");
  TFile::SaveFile(name, "good", 4, nullptr, false);
  // Runs once without a backup and once with one. The cast gives both list elements the same type,
  // which the braced list needs.
  for (unsigned short const* backup : {static_cast<unsigned short const*>(nullptr), W(u"~")}) {
    WriteFaultGuard guard(FailAfterFirstBytes);
    try {
      TFile::SaveFile(name, "a longer text", 13, backup, false);
      ADD_FAILURE();
    } catch (TException const& e) {
      // 112 is the value of ERROR_DISK_FULL, handed through from the fault function.
      EXPECT_EQ(e.GetErrorCode(), 112u);
      // rfind with position 0 tests only the beginning of the message, because the partition named
      // after it depends on the machine.
      EXPECT_EQ(std::string(e.GetText()).rfind("There is not enough disk space on partition", 0),
                0u);
    }
    // The old content has to survive under its own name, so the file may not be replaced or moved
    // to its backup before the new one is completely written.
    EXPECT_EQ(folder.ReadBytes("doc.lab"), "good");
    EXPECT_EQ(folder.Count(), 1) << "a temporary file or backup was left behind";
  }
}

TEST(TFileServicesTest, WritablePathsAndSizes) {
  FileTestFolder folder;
  EXPECT_TRUE(TFile::IsWritablePath(folder.Folder()));
  // Whatever the check does to try the folder, it must leave nothing behind.
  EXPECT_EQ(folder.Count(), 0);
  EXPECT_FALSE(TFile::IsWritablePath(folder.Name("none")));
  EXPECT_FALSE(TFile::IsWritablePath(TFileName()));

  folder.WriteBytes("s", "12345");
  EXPECT_EQ(TFile::GetSize(folder.Name("s"), true), 5);
  // The flag chooses between -1 and an exception for a missing file.
  EXPECT_EQ(TFile::GetSize(folder.Name("none"), false), -1);
  EXPECT_THROW(TFile::GetSize(folder.Name("none"), true), TException);
}

TEST(TFileServicesTest, DrivesAndFreeSpace) {
  FileTestFolder folder;
  TFileName here = folder.Folder();
  EXPECT_TRUE(TFile::ExistDrive(here));
  // Assumes that the test folder lies on a local fixed disk.
  EXPECT_EQ(TFile::GetDriveTypeA(here), TFile::DT_Fixed);
  EXPECT_TRUE(TFile::IsFastPhysicalDrive(here));
  EXPECT_FALSE(TFile::IsFloppyDrive(here));
  // Both start with values a successful call cannot leave, so the checks below prove that they
  // were set.
  double total = -1;
  bool ok = false;
  double free = TFile::GetDiskSpace(here.GetName().c_str(), &total, &ok);
  EXPECT_TRUE(ok);
  EXPECT_GT(free, 0);
  EXPECT_GE(total, free);

  char drive = MissingDrive();
  ASSERT_NE(drive, 0);
  std::string missing = std::string(1, drive) + ":\\x";
  TFileName gone(missing.c_str());
  EXPECT_FALSE(TFile::ExistDrive(gone));
  EXPECT_EQ(TFile::GetDriveTypeA(gone), TFile::DT_NoRoot);
  // Turned back to true so that the failure has to be written by the call; the total is set to 0
  // as well.
  ok = true;
  EXPECT_EQ(TFile::GetDiskSpace(gone.GetName().c_str(), &total, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(total, 0);
  EXPECT_THROW(TFile::GetVolumeName(gone), TException);
  // For a network name the result is the server and share.
  EXPECT_EQ(Text(TFile::GetVolumeName(TFileName("\\\\server\\share\\x"))), "\\\\server\\share");
}

TEST(TFileServicesTest, AppPathTouchAndFullAttributes) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string expected(module);
  // Cuts the file name and the backslash before it, leaving the folder of the running program.
  expected.erase(expected.find_last_of('\\'));
  EXPECT_EQ(Text(TFile::GetAppPath(nullptr)), expected);

  FileTestFolder folder;
  folder.WriteBytes("t", "x");
  FILETIME when{};
  when.dwHighDateTime = 0x01D00000;
  TFile::Touch(folder.Name("t"), &when);
  FILETIME written{};
  ASSERT_TRUE(TFile::GetDateTime(folder.Name("t"), nullptr, nullptr, &written));
  EXPECT_EQ(CompareFileTime(&written, &when), 0);
  // Touching a missing file neither creates it nor throws.
  TFile::Touch(folder.Name("none"), nullptr);
  EXPECT_FALSE(folder.Exists("none"));

  WIN32_FIND_DATAA entry{};
  entry.dwFileAttributes = FILE_ATTRIBUTE_READONLY;
  entry.ftCreationTime = entry.ftLastAccessTime = entry.ftLastWriteTime = when;
  // The write time differs from the other two, so mixing up the three times would be noticed.
  entry.ftLastWriteTime.dwHighDateTime += 0x10000;
  EXPECT_TRUE(TFile::SetFullAttributes(folder.Name("t"), entry));
  EXPECT_TRUE(TFile::IsReadOnly(folder.Name("t")));
  ASSERT_TRUE(TFile::GetDateTime(folder.Name("t"), nullptr, nullptr, &written));
  EXPECT_EQ(CompareFileTime(&written, &entry.ftLastWriteTime), 0);
  EXPECT_FALSE(TFile::SetFullAttributes(folder.Name("none"), entry));
}
