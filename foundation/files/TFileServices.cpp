/*
 * Carries out file work by name: copying and moving, finding free names, checking for write
 * access, attributes and time stamps, loading and saving whole files, and questions about drives.
 * Names are turned into ANSI text for the system calls. Failures come back as a plain result or as
 * an exception, in several methods by the caller's choice, and the system's error code is saved
 * before further calls can replace it. The larger operations are built from the smaller ones:
 * moves create the destination folder through EnsurePath, and SaveFile makes its backup through
 * RenameForBackup.
 */
#include "foundation/files/TFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/FileNameText.h"
#include "foundation/files/FileSupport.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/text/BuildString.h"
#include "foundation/text/MessageIds.h"

#include <windows.h>
#include <winioctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using FileNameText::W;
using namespace FileSupport;

namespace {

// The drive of a name with its separator, as the system's volume queries
// want it; null (the current drive) for a name without one.
TString<char> DriveRoot(TFileName const& name) {
  return Ansi(name.GetDrive(nullptr, true).c_str());
}

// The result points into the given text, so callers keep the root in a variable for as long as the
// system call needs it.
char const* OrNull(TString<char> const& text) {
  return text.IsEmpty() ? nullptr : text.c_str();
}

bool LastWriteTime(TFileName const& name, FILETIME* time) {
  return TFile::GetDateTime(name, nullptr, nullptr, time);
}

} // namespace

// Copy, move, rename.

void TFile::Copy(TFileName const& source, TFileName const& destination, bool force) {
  // Overwrites an existing destination. With force, a read-only destination is made writable for a
  // second try and gets its read-only bit back once the copy has succeeded.
  TString<char> from = Ansi(source), to = Ansi(destination);
  if (CopyFileA(from.c_str(), to.c_str(), FALSE))
    return;
  // Read at once, because the attribute calls below make system calls that can change the last
  // error.
  DWORD error = GetLastError();
  if (force && IsReadOnly(destination)) {
    SetAttributes(destination, GetAttributes(destination) & ~FA_ReadOnly, true);
    if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
      SetAttributes(destination, GetAttributes(destination) | FA_ReadOnly, true);
      return;
    }
    error = GetLastError();
  }
  // A full disk gets an exception of its own, so this check has to come before the general
  // message.
  ThrowExceptionIfFullDisk(static_cast<long>(error), destination);
  Raise(kMsgFileCopyFailed, error);
}

// Returns true when it copied. A missing destination, or a time that cannot be read on either
// side, leads to a copy; equal times count as up to date.
bool TFile::CopyIfNewer(TFileName const& source, TFileName const& destination) {
  if (Exist(destination, T_File)) {
    FILETIME from, to;
    if (LastWriteTime(source, &from) && LastWriteTime(destination, &to) &&
        CompareFileTime(&from, &to) <= 0)
      return false;
  }
  Copy(source, destination, true);
  return true;
}

void TFile::CopyEx(TFileName const& source, TFileName const& destination, bool force) {
  EnsurePath(destination.GetPath(), true);
  Copy(source, destination, force);
}

void TFile::MoveInsidePartition(TFileName const& source, TFileName const& destination) {
  // Without MOVEFILE_COPY_ALLOWED the system refuses to move a file to another volume, which keeps
  // this a pure rename.
  if (MoveFileExA(Ansi(source).c_str(), Ansi(destination).c_str(), MOVEFILE_REPLACE_EXISTING))
    return;
  DWORD error = GetLastError();
  ThrowExceptionIfFullDisk(static_cast<long>(error), destination);
  Raise(kMsgFileMoveFailed, error);
}

void TFile::MoveAnywhere(TFileName const& source, TFileName const& destination, bool force) {
  EnsurePath(destination.GetPath(), true);
  TString<char> from = Ansi(source), to = Ansi(destination);
  // MOVEFILE_COPY_ALLOWED lets the system copy and delete when the two names lie on different
  // volumes.
  DWORD const mode = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
  if (MoveFileExA(from.c_str(), to.c_str(), mode))
    return;
  DWORD error = GetLastError();
  if (force && Exist(destination, T_File)) {
    // Deletes the file in the way and tries once more; the error reported afterwards is that of
    // the second try.
    Delete(destination, false, true);
    if (MoveFileExA(from.c_str(), to.c_str(), mode))
      return;
    error = GetLastError();
  }
  ThrowExceptionIfFullDisk(static_cast<long>(error), destination);
  Raise(kMsgFileMoveFailed, error);
}

void TFile::Rename(TFileName const& oldName, TFileName const& newName) {
  // The C library's rename reports through its own error variable, so the system's code is cleared
  // first to keep an older error from being reported as this one.
  SetLastError(0);
  if (std::rename(Ansi(oldName).c_str(), Ansi(newName).c_str()) != 0)
    Raise(kMsgFileRenameFailed, GetLastError());
}

TFileName TFile::RenameForBackup(TFileName const& name, unsigned short const* backupExtension) {
  TFileName backup(name);
  backup.SetBackupExtension(backupExtension);
  // A backup from an earlier run has to go first, since rename on Windows fails when the new name
  // exists.
  Delete(backup, true, true);
  Rename(name, backup);
  return backup;
}

// Creates the missing folders of a path from the root down. True means that at least one folder
// was created; false means that the folder was already there or, without throwOnError, that
// creating it failed.
bool TFile::EnsurePath(TFileName const& folder, bool throwOnError) {
  if (Exist(folder, T_Folder))
    return false;
  TString<unsigned short> root;
  TFlexList<LString<unsigned short>> elements;
  folder.Explode(&root, &elements, true);
  bool created = false;
  bool failed = false;
  DWORD error = 0;
  // A missing drive is reported as a path not found, before any folder is tried on it.
  if (!root.IsEmpty() && folder.ContainsDrive() && !ExistDrive(TFileName(root))) {
    failed = true;
    error = ERROR_PATH_NOT_FOUND;
  }
  TFileName path(root);
  // The path grows by one element per round: for C:\a\b\c with only C:\a present, a is passed
  // over, then b and c are created. The first failure ends the loop, and folders created up to
  // then remain.
  for (auto* e = elements.GetFirst(); e && !failed; e = elements.GetNext(e)) {
    path.Append(e->GetString().c_str());
    TString<char> ansi = Ansi(path);
    if (GetFileAttributesA(ansi.c_str()) != INVALID_FILE_ATTRIBUTES)
      continue;
    if (!CreateDirectoryA(ansi.c_str(), nullptr)) {
      error = GetLastError();
      failed = true;
    } else {
      created = true;
    }
  }
  if (failed) {
    if (throwOnError)
      RaiseNamed(kMsgFolderCreateFailed, folder, error);
    return false;
  }
  return created;
}

// Names.

TFileName TFile::GetTempName(TFileName const* folder, unsigned short const* prefix,
                             unsigned short const* extension) {
  // Counts upwards from 0 until a candidate is not an existing file. No file is created, so the
  // caller receives a name and not a reservation.
  TFileName dir = TempFolder(folder);
  TString<unsigned short> start = OrDefault(prefix, u"$$$");
  TString<unsigned short> ext = OrDefault(extension, u"XX");
  for (long n = 0;; ++n) {
    TFileName candidate = TempCandidate(dir, start, ext, n);
    if (!Exist(candidate, T_File))
      return candidate;
  }
}

TFileName TFile::GetNonExistingName(TFileName const& folder, unsigned short const* name,
                                    unsigned short const* separator,
                                    unsigned short const* knownExtensions) {
  // There is no useful name in a folder that does not exist, so callers have to expect an empty
  // result.
  if (!Exist(folder, T_Folder))
    return TFileName();
  TString<unsigned short> base(name ? name : W(u""));
  TString<unsigned short> extension = base.GetExtension(knownExtensions);
  base.RemoveExtension(knownExtensions);
  TString<unsigned short> sep(separator ? separator : W(u""));
  if (!sep.IsEmpty()) {
    // The last separator: an earlier one belongs to the name itself.
    long at = base.FindLast(sep.c_str());
    if (at > 0)
      base.KeepLeft(static_cast<unsigned long>(at));
  }
  // With the name "report_2.txt" and the separator "_", the base is cut back to "report" and the
  // candidates are report_1.txt, report_2.txt and so on, so a free lower number is used again.
  // T_Any in the test makes folders block a name as well as files.
  for (long n = 1;; ++n) {
    TString<unsigned short> title = base + sep + Decimal(n);
    if (!extension.IsEmpty())
      title.SetExtension(extension.c_str(), knownExtensions);
    TFileName candidate(folder);
    candidate.Append(title.c_str());
    if (!Exist(candidate, T_Any))
      return candidate;
  }
}

TFileName TFile::GetAppPath(HINSTANCE module) {
  char path[257];
  DWORD n = GetModuleFileNameA(module, path, 256);
  // The system returns 256 when the path did not fit, and the array has one element more for the
  // zero. A failed call returns 0 and leaves an empty path.
  path[n < 256 ? n : 256] = 0;
  return TFileName(path).GetPath();
}

// Checks.

bool TFile::CanWrite(TFileName const& name) {
  if (!Exist(name, T_Any))
    return true;
  TFile file;
  bool free = file.Open(name, OF_Quiet | OF_ShareNone | OF_Read);
  file.Close();
  return free;
}

// Decides whether the caller may save over a name and, if wanted, first moves the existing file to
// its backup name. After a backup nothing is left under the original name, so the caller has to
// create the file anew.
bool TFile::CanWrite(std::uintptr_t owner, TFileName const& name, bool ask, EBackupMode mode,
                     unsigned short const* backupExtension) {
  if (!Exist(name, T_Any))
    return true;
  if (!CanWrite(name)) {
    // A file in use is never reported writable, asked or not: saving over it
    // would fail after the caller had already gone ahead.
    if (ask)
      MessageBoxA(nullptr, GetStaticString(kMsgFileInUseNotOverwritten), nullptr,
                  MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    return false;
  }
  if (backupExtension && *backupExtension && mode != BM_None) {
    if (mode == BM_Ask) {
      char caption[501] = "";
      if (owner)
        GetWindowTextA(reinterpret_cast<HWND>(owner), caption, 500);
      TString<char> question = BuildString(kMsgAskBackupOfExistingFile, FullAnsi(name));
      int answer = MessageBoxA(nullptr, question.c_str(), caption,
                               MB_YESNOCANCEL | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
      // Cancel stops the caller, No lets it go ahead without a backup, and any other answer goes
      // on to the backup below.
      if (answer == IDCANCEL)
        return false;
      if (answer == IDNO)
        return true;
    }
    TFileName backup(name);
    backup.SetBackupExtension(backupExtension);
    Delete(backup, false, true);
    Rename(name, backup);
  }
  return true;
}

bool TFile::IsWritablePath(TFileName const& folder) {
  if (folder.IsEmpty())
    return false;
  try {
    // Creating a file is the test itself; OF_DeleteOnClose removes the probe again, and any
    // exception on the way means not writable.
    TFile probe(folder, OF_TempName | OF_DeleteOnClose);
    probe.Close();
    return true;
  } catch (...) {
    return false;
  }
}

bool TFile::AreEqual(TFileName const& a, TFileName const& b, int* firstDifference) {
  // Two equal names of an existing file need no reading.
  if (a.Compare(b, 0) == 0 && Exist(a, T_File)) {
    if (firstDifference)
      *firstDifference = 0;
    return true;
  }
  long size = GetSize(a, true);
  // Files of different size are unequal without a look at their contents; -1 says that no position
  // was determined.
  if (size != GetSize(b, true)) {
    if (firstDifference)
      *firstDifference = -1;
    return false;
  }
  // Full sharing lets files be compared that other programs hold open.
  TFile fa(a, OF_Read | OF_ShareReadWrite), fb(b, OF_Read | OF_ShareReadWrite);
  static constexpr long kChunk = 65536;
  std::vector<char> bufferA(kChunk), bufferB(kChunk);
  char* pa = bufferA.data();
  char* pb = bufferB.data();
  for (long at = 0; at < size;) {
    // The last chunk is shorter: a size of 70000 is read as 65536 and then 4464 bytes. A
    // difference at index 10 of the second chunk is reported as 65546.
    long n = size - at < kChunk ? size - at : kChunk;
    fa.ReadSecure(pa, n, true);
    fb.ReadSecure(pb, n, true);
    for (long i = 0; i < n; ++i) {
      if (pa[i] != pb[i]) {
        if (firstDifference)
          *firstDifference = static_cast<int>(at + i);
        return false;
      }
    }
    at += n;
  }
  return true;
}

// Attributes.

unsigned long TFile::GetAttributes(TFileName const& name) {
  DWORD attributes = GetFileAttributesA(Ansi(name).c_str());
  // FA_None stands for a failed query, and the methods below treat it as such before they look at
  // single bits.
  return attributes == INVALID_FILE_ATTRIBUTES ? FA_None : TranslateOSAttributeFlags(attributes);
}

bool TFile::SetAttributes(TFileName const& name, unsigned long attributes, bool throwOnError) {
  if (SetFileAttributesA(Ansi(name).c_str(), TranslateAttributeFlags(attributes)))
    return true;
  if (throwOnError)
    Raise(kMsgFileAttributesFailed, GetLastError());
  return false;
}

namespace {

// False also when the attributes cannot be read, so a missing file is neither read-only, hidden
// nor a folder.
bool HasAttribute(TFileName const& name, unsigned long bit) {
  unsigned long attributes = TFile::GetAttributes(name);
  return attributes != TFile::FA_None && (attributes & bit) != 0;
}

} // namespace

bool TFile::IsReadOnly(TFileName const& name) {
  return HasAttribute(name, FA_ReadOnly);
}
bool TFile::IsFolder(TFileName const& name) {
  return HasAttribute(name, FA_Folder);
}
bool TFile::IsHidden(TFileName const& name) {
  return HasAttribute(name, FA_Hidden);
}

bool TFile::SetReadOnly(TFileName const& name, bool readOnly) {
  unsigned long attributes = GetAttributes(name);
  if (attributes == FA_None)
    return false;
  // The exclusive-or below flips the bit whatever its state, so it may run only when the bit
  // differs from the wish. A bit that is already right counts as success.
  if (((attributes & FA_ReadOnly) != 0) == readOnly)
    return true;
  return SetAttributes(name, attributes ^ FA_ReadOnly, true);
}

void TFile::Hide(TFileName const& name, bool hidden) {
  unsigned long attributes = GetAttributes(name);
  // Raises for attributes that cannot be read, where SetReadOnly returns false.
  if (attributes == FA_None)
    Raise(kMsgFileAttributesFailed, GetLastError());
  if (((attributes & FA_Hidden) != 0) != hidden)
    SetAttributes(name, attributes ^ FA_Hidden, true);
}

bool TFile::ClearArchiveBit(TFileName const& name) {
  unsigned long attributes = GetAttributes(name);
  if (attributes == FA_None)
    return false;
  if (!(attributes & FA_Archive))
    return true;
  return SetAttributes(name, attributes & ~FA_Archive, false);
}

// Gives a file the attributes and the three times of a search record. The order matters: read-only
// comes off so that the file can be opened for writing, the times are set, and read-only goes back
// on last.
bool TFile::SetFullAttributes(TFileName const& name, WIN32_FIND_DATAA const& data) {
  try {
    TString<char> ansi = Ansi(name);
    DWORD writable = data.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // Without the read-only bit nothing may be left, and FILE_ATTRIBUTE_NORMAL is the system's
    // value for a file with no other attribute.
    if (!SetFileAttributesA(ansi.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL))
      return false;
    bool set;
    {
      // The inner block closes the file before the attributes are set again.
      TFile file(name, OF_ReadWrite);
      set = file.SetDateTime(&data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
    }
    if (set && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesA(ansi.c_str(), data.dwFileAttributes);
    return set;
  } catch (...) {
    return false;
  }
}

// Dates and times.

bool TFile::GetDateTime(TFileName const& name, FILETIME* created, FILETIME* accessed,
                        FILETIME* written) {
  WIN32_FIND_DATAA data;
  if (!GetInfo(name, &data))
    return false;
  // Callers pass null for the times they do not need; one lookup serves all three.
  if (created)
    *created = data.ftCreationTime;
  if (accessed)
    *accessed = data.ftLastAccessTime;
  if (written)
    *written = data.ftLastWriteTime;
  return true;
}

void TFile::GetDateTime(TFileName const& name, unsigned short* dosDate, unsigned short* dosTime) {
  *dosDate = 0;
  *dosTime = 0;
  FILETIME written;
  WORD date = 0, time = 0;
  // A DOS date covers only the years 1980 to 2107. For a time outside them, as for a missing file,
  // both results stay 0.
  if (LastWriteTime(name, &written) && FileTimeToDosDateTime(&written, &date, &time)) {
    *dosDate = date;
    *dosTime = time;
  }
}

bool TFile::SetDateTime(TFileName const& name, FILETIME const* created, FILETIME const* accessed,
                        FILETIME const* written) {
  try {
    TFile file(name, OF_ReadWrite);
    return file.SetDateTime(created, accessed, written);
  } catch (...) {
    return false;
  }
}

void TFile::Touch(TFileName const& name, FILETIME const* time) {
  try {
    FILETIME now;
    if (!time) {
      GetSystemTimeAsFileTime(&now);
      time = &now;
    }
    TFile file(name, OF_Write);
    // The null leaves the creation time alone; access and write time get the same value.
    file.SetDateTime(nullptr, time, time);
  } catch (...) {
    // A time stamp that cannot be set is no failure of the caller's work.
  }
}

// Makes sure that a is not older than b by setting b back, never by changing a. If a was written
// at 10:00 and b at 12:00, all three times of b become 10:00; if b is the older one, nothing is
// changed.
bool TFile::EnsureDateEqualOrNewer(TFileName const& a, TFileName const& b, long) {
  FILETIME ta, tb;
  if (!LastWriteTime(a, &ta) || !LastWriteTime(b, &tb))
    return false;
  if (CompareFileTime(&tb, &ta) > 0)
    return SetDateTime(b, &ta, &ta, &ta);
  return true;
}

// Whole files.

void* TFile::LoadFile(TFileName const& name, unsigned int* size, void* buffer, bool useMallocEx) {
  WIN32_FIND_DATAA data;
  if (!GetInfo(name, &data))
    RaiseNamed(kMsgFileOpenFailed, name, GetLastError());
  // Sizes travel as 32-bit signed counts: a larger file cannot be loaded whole.
  if (data.nFileSizeHigh != 0 || data.nFileSizeLow > 0x7FFFFFFFu)
    RaiseNamed(kMsgFileReadFailed, name, ERROR_FILE_TOO_LARGE);
  unsigned int bytes = data.nFileSizeLow;
  if (size)
    *size = bytes;
  TFile file(name, OF_Read | OF_ShareReadWrite);
  void* target = buffer;
  if (!target) {
    // An empty file still gets one byte: malloc may return null for a size of 0, which the next
    // test would take for lack of memory.
    std::size_t n = bytes ? bytes : 1;
    target =
        useMallocEx ? std::malloc(n) : NH_Heap::Default().AllocMem(static_cast<unsigned long>(n));
    if (!target)
      RaiseOutOfMemory();
  }
  try {
    file.ReadSecure(target, static_cast<long>(bytes), true);
  } catch (...) {
    // Only memory allocated here is released; a buffer of the caller remains the caller's.
    if (!buffer) {
      if (useMallocEx)
        std::free(target);
      else
        NH_Heap::FreeMem(target);
    }
    throw;
  }
  return target;
}

void TFile::LoadTextFile(TFileName const& name, TString<char>& text) {
  // Cleared first, so a missing or empty file gives an empty text and not the old one.
  text.Clear();
  if (!Exist(name, T_File))
    return;
  long size = GetSize(name, true);
  if (size <= 0)
    return;
  TFile file(name, OF_Read | OF_ShareReadWrite);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  file.ReadSecure(bytes.data(), size, true);
  // The bytes have no closing zero, so the length is passed along.
  text = TString<char>(bytes.data(), TLength(static_cast<unsigned long>(size)));
}

void TFile::LoadTextFile(TFileName const& name, TString<unsigned short>& text) {
  TString<char> bytes;
  LoadTextFile(name, bytes);
  text = TString<unsigned short>(bytes.c_str());
}

// Writes the contents to a temporary file, moves the old file to its backup name if one is wanted,
// and then moves the temporary file into place. Each failure removes the temporary file before the
// exception goes on.
void TFile::SaveFile(TFileName const& name, void const* data, unsigned int size,
                     unsigned short const* backupExtension, bool hidden) {
  TFileName folder = name.GetPath();
  // A name without a path belongs to the current folder, and the temporary file has to be created
  // there too.
  if (folder.IsEmpty())
    folder = TFileName(PP_CurrentPath);
  if (!Exist(folder, T_Folder))
    RaiseNamed(kMsgFileCreateFailed, name, ERROR_PATH_NOT_FOUND);

  // The new contents go to a file of their own in the same folder (so the
  // final step is a rename on one volume) and replace the old file only once
  // they are complete: a failed save leaves the previous file as it was.
  TFile temp;
  int const flags = OF_TempName | OF_ReadWrite | OF_ShareRead | OF_Quiet |
                    (hidden ? static_cast<int>(OF_HiddenAttribute) : 0);
  if (!temp.Open(folder, flags)) {
    // The message names the file the caller asked for, as the temporary name would mean nothing to
    // the user.
    DWORD error = GetLastError();
    RaiseNamed(error == ERROR_SHARING_VIOLATION ? kMsgFileInUse : kMsgFileCreateFailed, name,
               error);
  }
  TFileName const tempName = temp.GetName();
  try {
    temp.Write(data, size, true);
    // The file must be closed before the final move, because an open file without delete sharing
    // cannot be renamed. Closing inside the try block lets a failure here clean up like a failed
    // write.
    temp.Close();
  } catch (...) {
    try {
      temp.Close();
    } catch (...) {
      // The write's own failure, rethrown below, is the one the caller hears of.
    }
    Delete(tempName, false, true);
    throw;
  }

  TFileName backup;
  try {
    // The old file is touched only now that the new contents are complete on disk.
    if (backupExtension && *backupExtension && Exist(name, T_File))
      backup = RenameForBackup(name, backupExtension);
  } catch (...) {
    Delete(tempName, false, true);
    throw;
  }
  if (MoveFileExA(Ansi(tempName).c_str(), Ansi(name).c_str(), MOVEFILE_REPLACE_EXISTING))
    return;
  // Saved before the clean-up, whose system calls can replace it.
  DWORD error = GetLastError();
  Delete(tempName, false, true);
  // The old file already bears its backup name at this point, so it is moved back to its own.
  if (!backup.IsEmpty())
    MoveFileExA(Ansi(backup).c_str(), Ansi(name).c_str(), 0);
  ThrowExceptionIfFullDisk(static_cast<long>(error), name);
  RaiseNamed(kMsgFileCreateFailed, name, error);
}

// Drives and volumes.

bool TFile::ExistDrive(TFileName const& name) {
  TString<char> root = DriveRoot(name);
  // Only the type of the drive is asked for, so a CD drive without a disc still exists.
  UINT type = ::GetDriveTypeA(OrNull(root));
  return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

TFile::EDriveType TFile::GetDriveTypeA(TFileName const& name) {
  TString<char> root = DriveRoot(name);
  switch (::GetDriveTypeA(OrNull(root))) {
  case DRIVE_NO_ROOT_DIR:
    return DT_NoRoot;
  case DRIVE_REMOVABLE: {
    int index = -1;
    name.GetDrive(&index, false);
    // Drive letters count from 0, so 0 and 1 are A: and B:, which pass as floppy drives even when
    // the device query does not confirm it.
    return IsFloppyDrive(name) || index == 0 || index == 1 ? DT_Floppy : DT_Removable;
  }
  case DRIVE_FIXED:
    return DT_Fixed;
  case DRIVE_REMOTE:
    return DT_Network;
  case DRIVE_CDROM:
    return DT_CdRom;
  case DRIVE_RAMDISK:
    return DT_RamDisk;
  default:
    return DT_Unknown;
  }
}

// Asks the device which media it supports and looks for a diskette format. False also when the
// name has no drive letter or the device cannot be opened.
bool TFile::IsFloppyDrive(TFileName const& name) {
  int index = -1;
  name.GetDrive(&index, false);
  if (index < 0)
    return false;
  char device[] = "\\\\.\\A:";
  // Index 2 gives "\\.\C:", the name of the device itself and not of its root folder.
  device[4] = static_cast<char>('A' + index);
  // An access of 0 is enough to query the device and asks for no right to read its data.
  HANDLE h = CreateFileA(device, 0, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  DISK_GEOMETRY geometry[20];
  DWORD bytes = 0;
  bool floppy = false;
  if (DeviceIoControl(h, IOCTL_DISK_GET_MEDIA_TYPES, nullptr, 0, geometry, sizeof geometry, &bytes,
                      nullptr)) {
    // The device fills in one entry per supported format, so the byte count gives their number. In
    // the system's MEDIA_TYPE the values 11 and 12 are removable and fixed media; the range ends
    // before them.
    for (DWORD i = 0; i < bytes / sizeof(DISK_GEOMETRY); ++i)
      if (geometry[i].MediaType >= 1 && geometry[i].MediaType <= 10)
        floppy = true;
  }
  CloseHandle(h);
  return floppy;
}

bool TFile::IsCompressedVolume(TFileName const& name) {
  TString<char> root = DriveRoot(name);
  DWORD flags = 0;
  // This flag marks a volume that is compressed as a whole, not one that merely supports
  // compressed files. A failed query counts as not compressed.
  return GetVolumeInformationA(OrNull(root), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_VOLUME_IS_COMPRESSED);
}

bool TFile::IsFastPhysicalDrive(TFileName const& name) {
  EDriveType type = GetDriveTypeA(name);
  return type == DT_Fixed || type == DT_Removable || type == DT_Network;
}

TFileName TFile::GetVolumeName(TFileName const& name) {
  // A network name gives its own drive part, and no volume is queried for a label.
  if (name.IsUNC())
    return TFileName(name.GetDrive(nullptr, false));
  TString<char> root = DriveRoot(name);
  char label[100] = "";
  if (!GetVolumeInformationA(OrNull(root), label, 100, nullptr, nullptr, nullptr, nullptr, 0))
    Raise(kMsgPartitionInaccessible, GetLastError());
  return TFileName(label);
}

bool TFile::SetVolumeName(TFileName const& name, TString<unsigned short> const& label) {
  TString<char> root = DriveRoot(name);
  // Failure is reported only by exception, so a return from here is always true.
  if (!SetVolumeLabelA(OrNull(root), Ansi(label.c_str()).c_str()))
    Raise(kMsgVolumeLabelFailed, GetLastError());
  return true;
}

long TFile::GetSize(TFileName const& name, bool throwOnError) {
  WIN32_FIND_DATAA data;
  if (!GetInfo(name, &data)) {
    if (throwOnError)
      RaiseNamed(kMsgFileOpenFailed, name, GetLastError());
    // An empty file has size 0, so -1 keeps a failed lookup apart from it.
    return -1;
  }
  return static_cast<long>(data.nFileSizeLow);
}

// Returns the free bytes on the drive of a path, or of the current drive for null. As 0 can also
// mean a full disk, callers that must tell it from a failure need the ok result.
double TFile::GetDiskSpace(unsigned short const* path, double* total, bool* ok) {
  using TFreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  // Looked up at run time, once per process; a system without this function gets the older cluster
  // query further down.
  static TFreeSpaceEx const freeSpaceEx = reinterpret_cast<TFreeSpaceEx>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA")));
  TString<char> root = DriveRoot(TFileName(path ? path : W(u"")));
  // Both results are set before the first query, so each failing return leaves 0 and false.
  if (total)
    *total = 0;
  if (ok)
    *ok = false;
  if (freeSpaceEx) {
    ULARGE_INTEGER available, all, free;
    if (!freeSpaceEx(OrNull(root), &available, &all, &free))
      return 0;
    if (total)
      *total = static_cast<double>(all.QuadPart);
    if (ok)
      *ok = true;
    // This is the space available to the calling user, which under disk quotas can be less than
    // what is free on the volume.
    return static_cast<double>(available.QuadPart);
  }
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(OrNull(root), &sectors, &bytes, &freeClusters, &clusters))
    return 0;
  // Calculated as double because the product can exceed 32 bits: 64 sectors of 512 bytes make
  // 32768 bytes per cluster, and 200000 clusters are 6553600000 bytes.
  double cluster = static_cast<double>(sectors) * bytes;
  if (total)
    *total = cluster * clusters;
  if (ok)
    *ok = true;
  return cluster * freeClusters;
}
