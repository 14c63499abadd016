// One open file of the system, named by a TFileName and opened with the
// library's open flags, with cached, secure and page-aligned transfers, and the
// static services on named files, folders and drives. Failures raise TException
// with the foundation's file messages; a full disk always reads as such.
#ifndef FOUNDATION_FILES_TFILE_H
#define FOUNDATION_FILES_TFILE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/FolderTraversal.h"
#include "foundation/files/TFileName.h"
#include "foundation/memory/TMemoryBlock.h"
#include "foundation/text/LString.h"
#include "foundation/text/TString.h"

#include <atomic>
#include <cstdint>

class TCriticalSection;
class TEventPublisher;
struct _FILETIME;
struct _WIN32_FIND_DATAA;
struct HINSTANCE__;
class TFileTime;
class TMultiFileSearchPattern;

// The abstract base of every file kind.
class BASCOR_API TFileObject {
public:
  TFileObject() = default;
  TFileObject(TFileObject const&) {}
  TFileObject& operator=(TFileObject const&) { return *this; }
  virtual ~TFileObject();
  virtual long GetFileSize() const = 0;
};

class BASCOR_API TFile : public TFileObject {
public:
  // Open flags.
  enum : int {
    OF_AccessBit = 0x1,
    OF_Read = 0x2,
    OF_Write = 0x4,
    OF_ReadWrite = 0x8,
    OF_Create = 0x10,
    OF_ShareRead = 0x20,
    OF_ShareWrite = 0x40,
    OF_ShareReadWrite = 0x80,
    OF_ShareNone = 0x100,
    OF_DeleteOnClose = 0x200,
    OF_DeleteAtClose = 0x400,
    OF_TempName = 0x800,
    OF_ForceReadOnly = 0x1000,
    OF_Locked = 0x2000,
    OF_Overlapped = 0x4000,
    OF_ReadAhead = 0x8000,
    OF_WriteBehind = 0x10000,
    OF_Multimedia = 0x20000,
    OF_Quiet = 0x40000,
    OF_LogicalSize = 0x80000,
    OF_ReadCache = 0x100000,
    OF_NoBuffering = 0x1000000,
    OF_TemporaryAttribute = 0x2000000,
    OF_HiddenAttribute = 0x4000000,
    OF_WriteThrough = 0x8000000,
    OF_RandomAccess = 0x10000000,
    OF_Sequential = 0x20000000
  };
  // Attribute words of this family; -1 (all bits) means none.
  enum : unsigned long {
    FA_Normal = 0x1,
    FA_ReadOnly = 0x2,
    FA_Hidden = 0x4,
    FA_System = 0x8,
    FA_Folder = 0x10,
    FA_Archive = 0x20,
    FA_None = 0xFFFFFFFFul
  };
  enum EType { T_File = 0, T_Folder = 1, T_Any = 2 };
  enum ECacheMode { CM_None = 0, CM_Keep = 1, CM_Sequential = 2 };
  enum ESeekOrigin { SO_Begin = 0, SO_Current = 1, SO_End = 2 };
  enum EBackupMode { BM_None = 0, BM_Ask = 1, BM_Always = 2 };
  enum EDriveType {
    DT_NoRoot = -1,
    DT_Unknown = 0,
    DT_Floppy = 1,
    DT_Removable = 2,
    DT_Fixed = 3,
    DT_Network = 4,
    DT_CdRom = 5,
    DT_RamDisk = 6
  };

  TFile();
  // An open failure raises from here; with OF_Quiet the object stays closed.
  TFile(TFileName const& name, int flags);
  ~TFile() override;
  TFile(TFile const&) = delete;
  TFile& operator=(TFile const&) = delete;

  // Expects a closed object. True when open; false only with OF_Quiet.
  bool Open(TFileName const& name, int flags);
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }
  void* GetHandle() const { return m_handle; }
  long GetOpenFlags() const { return m_flags; }
  long GetCurrentPos() const { return m_position; }
  TFileName const& GetName() const { return m_name; }
  void SetDeleteOnClose() { m_flags |= OF_DeleteAtClose; }
  void UnsetDeleteOnClose() { m_flags &= ~OF_DeleteAtClose; }
  bool ShouldBeDeletedOnClose() const {
    return (m_flags & (OF_DeleteOnClose | OF_DeleteAtClose)) != 0;
  }

  // Reads: a read that reaches the system advances the current position.
  static long GetRawAccessGranularity();
  // How a read meets the background read-ahead: the cache mode, the direction,
  // the bytes the next range shares with this one, whether the next range is
  // left unrequested, the tag of the ranges and how long (ms) they are kept.
  struct TReadAheadOptions {
    ECacheMode mode = CM_None;
    bool backwards = false;
    long overlap = 0;
    bool noReadAhead = false;
    long tag = 0;
    long lifetime = 2000;
  };
  bool ReadLowLevel(TMemoryBlock& block, long size, bool throwOnError, long* bytesRead,
                    TReadAheadOptions const& options);
  bool ReadLowLevel(TMemoryBlock& block, long size, bool throwOnError, long* bytesRead,
                    ECacheMode mode, bool backwards, long overlap, bool noReadAhead, long tag,
                    long lifetime);
  // A short read is no error.
  bool ReadData(void* dest, long size, bool throwOnError, long* bytesRead);
  // True only when exactly size bytes came.
  bool ReadSecure(void* dest, long size, bool throwOnError);
  bool ReadAligned(long position, TMemoryBlock& block, long size, bool throwOnError,
                   long* bytesRead, TReadAheadOptions const& options);
  bool ReadAligned(long position, TMemoryBlock& block, long size, bool throwOnError,
                   long* bytesRead, ECacheMode mode, bool backwards, long overlap, bool noReadAhead,
                   long tag, long lifetime);
  // Through the file's 64 KB read cache (OF_ReadCache). A range that crosses
  // the end gives the bytes that exist.
  bool ReadCache(long position, void* dest, long size, bool throwOnError, long* bytesRead,
                 long lifetime);
  // Read-ahead (OF_ReadAhead). Reads one pending background request on the
  // caller's thread: 1 when one was read, 0 when none was pending.
  static int ParallelReaderReadNext();
  // Widens [*position, *position + *size) to a read-ahead range of this file
  // and tag that holds it, so that requests can be aligned on what is cached.
  bool SuggestReadFromCacheState(long* position, long* size, long tag);
  // Forgets every read-ahead range of the tag.
  static void FlushReadCache(int tag);
  // Starts an overlapped read at offset (best on a file opened with
  // OF_Overlapped); the event is reset, and set when the read completes. The
  // position is neither used nor changed. Close waits for a read still running.
  // False when the read could not start.
  bool ReadAsync(void* dest, long size, unsigned long offset, void* event);
  template <class T> void ReadItem(T* value) { ReadSecure(value, sizeof(T), true); }
  TString<char> ReadLine();

  // Writes raise on every failure.
  void Write(void const* data, unsigned long size, bool useCache);
  void Write(char v) { Write(&v, sizeof v, true); }
  void Write(signed char v) { Write(&v, sizeof v, true); }
  void Write(unsigned char v) { Write(&v, sizeof v, true); }
  void Write(short v) { Write(&v, sizeof v, true); }
  void Write(unsigned short v) { Write(&v, sizeof v, true); }
  void Write(int v) { Write(&v, sizeof v, true); }
  void Write(unsigned int v) { Write(&v, sizeof v, true); }
  void Write(long v) { Write(&v, sizeof v, true); }
  void Write(unsigned long v) { Write(&v, sizeof v, true); }
  void Write(float v) { Write(&v, sizeof v, true); }
  void Write(long long v) { Write(&v, sizeof v, true); }
  void Write(unsigned long long v) { Write(&v, sizeof v, true); }
  void Write(double v) { Write(&v, sizeof v, true); }
  void WriteEx(long position, void* data, unsigned long size, long headOffset, long count,
               bool useCache, bool forceSeek);
  // Null data writes out the partly filled block.
  void WriteInCache(void const* data, long size);
  void WaitEndOfCacheWriting();
  void WriteString(char const* text, bool withNul);
  // second 0xFF writes first alone.
  void WriteLine(char const* text, char first, char second);

  long Seek(long offset, ESeekOrigin origin, bool throwOnError);
  long SeekStart(bool throwOnError) { return Seek(0, SO_Begin, throwOnError); }
  long SeekEnd(bool throwOnError) { return Seek(0, SO_End, throwOnError); }
  long GetPosition() { return Seek(0, SO_Current, true); }
  long GetSize() const;
  long GetFileSize() const override;
  void SetSize(long size);
  void AdjustSizeOfFile(long size, long reopenFlags, bool reopen);
  void FlushBuffers();
  void Flush() const;
  void Lock(long offset, unsigned long length);
  void Unlock(long offset, unsigned long length);
  unsigned long GetAttributes() const;
  bool GetDateTime(_FILETIME* created, _FILETIME* accessed, _FILETIME* written) const;
  void GetDateTime(unsigned short* dosDate, unsigned short* dosTime) const;
  bool SetDateTime(_FILETIME const* created, _FILETIME const* accessed, _FILETIME const* written);

  // Existence and deletion.
  static bool Exist(TFileName const& name, EType kind);
  static bool Delete(TFileName const& name, bool throwOnError, bool forceReadOnly);
  static bool GetInfo(TFileName const& name, _WIN32_FIND_DATAA* data);
  // Raises kMsgDiskFull with the drive of name when errorCode is one of the
  // system's disk-full codes (39, 112); returns otherwise.
  static void ThrowExceptionIfFullDisk(long errorCode, TFileName const& name);

  // Every file that closes is announced to these callbacks with event id 0,
  // after its handle closed and while its name is still valid. The file's
  // address comes as the first value, its high half (64-bit code) as the
  // fourth: GetClosingFile puts them together.
  using TCloseCallback = void (*)(long eventId, long a, long b, long c, void* userData,
                                  TEventPublisher* publisher, long d);
  static void SubscribeToFileCloseEvent(TCloseCallback callback, void* userData);
  static void UnsubscribeToFileCloseEvent(TCloseCallback callback, void* userData);
  static TFile* GetClosingFile(long a, long d);

  // A fault injected in place of the system's write, for tests of what the
  // user meets on a full or failing disk: called before every write of size
  // bytes; a nonzero result fails that write with that system error code.
  using TWriteFault = unsigned long (*)(TFile const& file, unsigned long size);
  static TWriteFault SetWriteFault(TWriteFault fault);

  // Copy, move, rename.
  static void Copy(TFileName const& source, TFileName const& destination, bool force);
  static bool CopyIfNewer(TFileName const& source, TFileName const& destination);
  static void CopyEx(TFileName const& source, TFileName const& destination, bool force);
  static void MoveInsidePartition(TFileName const& source, TFileName const& destination);
  static void MoveAnywhere(TFileName const& source, TFileName const& destination, bool force);
  static void Rename(TFileName const& oldName, TFileName const& newName);
  static TFileName RenameForBackup(TFileName const& name, unsigned short const* backupExtension);
  static bool EnsurePath(TFileName const& folder, bool throwOnError);

  // Names. GetTempName only finds a free name; OF_TempName opens one
  // exclusively, which is what callers that create the file should use.
  static TFileName GetTempName(TFileName const* folder, unsigned short const* prefix,
                               unsigned short const* extension);
  static TFileName GetNonExistingName(TFileName const& folder, unsigned short const* name,
                                      unsigned short const* separator,
                                      unsigned short const* knownExtensions);
  static TFileName GetAppPath(HINSTANCE__* module);

  // Checks.
  static bool CanWrite(TFileName const& name);
  // owner: the window whose title captions the backup question, or 0.
  static bool CanWrite(std::uintptr_t owner, TFileName const& name, bool ask, EBackupMode mode,
                       unsigned short const* backupExtension);
  static bool IsWritablePath(TFileName const& folder);
  static bool AreEqual(TFileName const& a, TFileName const& b, int* firstDifference);

  // Attributes.
  static unsigned long GetAttributes(TFileName const& name);
  static bool SetAttributes(TFileName const& name, unsigned long attributes, bool throwOnError);
  static bool IsReadOnly(TFileName const& name);
  static bool IsFolder(TFileName const& name);
  static bool IsHidden(TFileName const& name);
  static bool IsWriteProtected(TFileName const& name) { return IsReadOnly(name); }
  static bool SetReadOnly(TFileName const& name, bool readOnly);
  static void Hide(TFileName const& name, bool hidden);
  static bool ClearArchiveBit(TFileName const& name);
  static bool SetFullAttributes(TFileName const& name, _WIN32_FIND_DATAA const& data);

  // Dates and times.
  static bool GetDateTime(TFileName const& name, _FILETIME* created, _FILETIME* accessed,
                          _FILETIME* written);
  static void GetDateTime(TFileName const& name, unsigned short* dosDate, unsigned short* dosTime);
  static bool SetDateTime(TFileName const& name, _FILETIME const* created,
                          _FILETIME const* accessed, _FILETIME const* written);
  static void Touch(TFileName const& name, _FILETIME const* time);
  static bool EnsureDateEqualOrNewer(TFileName const& a, TFileName const& b, long);

  // Whole files. A buffer LoadFile allocates is freed by the caller: with
  // free() when useMallocEx, else with NH_Heap::FreeMem.
  static void* LoadFile(TFileName const& name, unsigned int* size, void* buffer, bool useMallocEx);
  static void LoadTextFile(TFileName const& name, TString<char>& text);
  // The file's bytes as 8-bit text, converted to 16-bit characters.
  static void LoadTextFile(TFileName const& name, TString<unsigned short>& text);
  // Writes a new file beside the old one and puts it in place only when it is
  // complete: a failed save leaves the previous file (and its backup) intact.
  static void SaveFile(TFileName const& name, void const* data, unsigned int size,
                       unsigned short const* backupExtension, bool hidden);

  // Line files. Lines end at a line feed; each is trimmed of carriage
  // returns and line feeds (and of blanks and TABs with trimBlanks). The
  // output is emptied first; an empty file gives no line.
  static void ReadLines(TFileName const& name, TFlexList<LString<char>>& lines, bool trimBlanks,
                        bool skipEmpty);
  static void ReadLines(TFileName const& name, TArray<TString<char>>& lines, bool trimBlanks,
                        bool skipEmpty);
  // The bytes are 8-bit text, converted to 16-bit characters.
  static void ReadLines(TFileName const& name, TFlexList<LString<unsigned short>>& lines,
                        bool trimBlanks, bool skipEmpty);
  static void ReadLines(TFileName const& name, TArray<TString<unsigned short>>& lines,
                        bool trimBlanks, bool skipEmpty);
  // Every line followed by CR LF (no lines: one CR LF). With onlyIfChanged
  // and without append, a file that holds the same lines is left untouched.
  static void WriteLines(TFileName const& name, TFlexList<LString<char>> const& lines, bool append,
                         bool onlyIfChanged);
  static void WriteLines(TFileName const& name, TArray<TString<char>> const& lines, bool append,
                         bool onlyIfChanged);
  static void WriteLines(TFileName const& name, TFlexList<LString<unsigned short>> const& lines,
                         bool append, bool onlyIfChanged);
  static void WriteLines(TFileName const& name, TArray<TString<unsigned short>> const& lines,
                         bool append, bool onlyIfChanged);
  // The CRC-32 of the whole file.
  static unsigned long Computer32bitChecksum(TFileName const& name);

  // Folder trees. Operations on a folder and its files under name patterns
  // separated by '|' or ';' (exclude: the files matching none are taken).
  enum EFolderOperation {
    FO_Copy = 0,
    FO_Sync = 1,
    FO_Move = 2,
    FO_Delete = 3,
    FO_DeleteEmptyFolders = 4,
    FO_Touch = 5
  };
  static void CopyFolder(TFileName const& source, bool withFolder, TFileName const& destination,
                         bool recurse, unsigned short const* patterns, bool exclude, bool force);
  static void SyncFolders(TFileName const& source, bool withFolder, TFileName const& destination,
                          bool recurse, unsigned short const* patterns, bool exclude, bool force);
  static void MoveFolder(TFileName const& source, bool withFolder, TFileName const& destination,
                         bool recurse, unsigned short const* patterns, bool exclude, bool force);
  static void DeleteFolder(TFileName const& folder, bool withFolder, bool recurse,
                           unsigned short const* patterns, bool force);
  static void TouchFolder(TFileName const& folder, bool recurse, unsigned short const* patterns);
  // True when something stayed (the folder was not removed).
  static bool DeleteEmptyFolders(TFileName const& folder);

  // Walks a folder tree under a search pattern; false when a callback stopped
  // it. A null update callback reads the folders' tag files.
  static bool TraverseFolder(TFileSearchPattern const& pattern, TFoundFileCallback found,
                             void* userData, TUpdateSearchPatternCallback update, void* param1,
                             void* param2, TFileTime const& newerThan, long* fileCount);
  static void TraverseDirectories(TMultiFileSearchPattern const& patterns, TFoundFileCallback found,
                                  void* userData, TUpdateSearchPatternCallback update, void* param1,
                                  void* param2, TFileTime const& newerThan, long* fileCount);
  // The folders of each tree only, entered and left; no file.
  static void TraverseDirectories(TFlexList<TFileName> const& folders, TFoundFileCallback found,
                                  void* userData, TUpdateSearchPatternCallback update, void* param1,
                                  void* param2, TFileTime const& newerThan, long* fileCount);

  // Drives and volumes.
  static bool ExistDrive(TFileName const& name);
  static EDriveType GetDriveTypeA(TFileName const& name);
  static bool IsFloppyDrive(TFileName const& name);
  static bool IsCompressedVolume(TFileName const& name);
  static bool IsFastPhysicalDrive(TFileName const& name);
  static TFileName GetVolumeName(TFileName const& name);
  static bool SetVolumeName(TFileName const& name, TString<unsigned short> const& label);
  static long GetSize(TFileName const& name, bool throwOnError);
  static double GetDiskSpace(unsigned short const* path, double* total, bool* ok);

private:
  friend class TParallelWriter;
  friend class TParallelReader;
  struct TWriteBlock;
  struct TReadCacheBlock;
  struct TAsyncRead;

  void Init(bool all);
  bool OpenHandle(int creationFlags);
  void ReleaseOpenResources();
  [[noreturn]] void RaiseWithName(int messageId, unsigned long code) const;
  void WriteBlockOut(TWriteBlock* block, unsigned long used);
  void QueueWriteBlock();
  // Waits until the write-behind thread holds no block of this file.
  void WaitForWriteBehind();
  bool SystemWrite(void const* data, unsigned long size, unsigned long* written);
  bool IsMultimedia() const { return (m_flags & OF_Multimedia) != 0; }
  // Seeks to position unless the file already stands there; false (or a
  // raise) as Seek fails. The caller holds the file's lock.
  bool SeekUnlessThere(long position, bool throwOnError);
  bool OpenMultimedia(int flags);
  void EndAsyncReads();

  static int TranslateReadWriteFlags(int& flags);
  static int TranslateShareFlags(int& flags);
  static int TranslateOpenMode(int flags);
  static int TranslateMMIOFlags(int& flags);
  static unsigned long TranslateSpecialFlags(int flags);
  static unsigned long TranslateAttributeFlags(unsigned long attributes);
  static unsigned long TranslateOSAttributeFlags(unsigned long attributes);
  static unsigned long TranslateSeekMode(int origin);
  static void TransferFolder(EFolderOperation op, TFileName const& source, bool withFolder,
                             TFileName const& destination, bool recurse,
                             unsigned short const* patterns, bool exclude, bool force);
  static bool ProcessFolder(EFolderOperation op, TFileName const& source, bool removeSource,
                            TFileName const& destination, bool recurse,
                            TArray<TString<unsigned short>> const& patterns, bool exclude,
                            bool force, _FILETIME const* time);

  TFileName m_name;
  TCriticalSection* m_lock;
  int m_flags;
  void* m_handle;
  long m_position;
  void* m_writeBehindEvent;
  // Changed by the write-behind thread under its lock, read by the owner
  // without it (-1: a block failed). Acquire/release: an owner that sees
  // the failure also sees the writer's record of it.
  std::atomic<long> m_pendingBlocks;
  // A caller waits for the file's queued blocks: the write-behind thread
  // signals the event when the last one is written.
  bool m_writeWaiter;
  // Readers waiting for the file's lock: the read-ahead thread lets them in
  // between its reads instead of keeping the lock for a run of them. Relaxed:
  // a hint to step aside, never a guard of data (the lock is that).
  std::atomic<long> m_lockWaiters;
  TWriteBlock* m_writeBlock;
  TReadCacheBlock* m_readCache;
  long m_logicalSize;
  // OF_ForceReadOnly took the read-only attribute away; Close gives it back.
  bool m_restoreReadOnly;
  // Overlapped reads started by ReadAsync and not yet known to be complete.
  TAsyncRead* m_asyncReads;
};

#endif
