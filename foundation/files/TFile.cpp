/*
 * Wraps a file opened through Win32 or the multimedia I/O, with optional read-ahead, write-behind
 * and caches of its own. Open settles the flags and prepares the lock, event and caches before it
 * takes the handle; Close undoes this in a fixed order and reports a failed last write at the end.
 * Reads ask the parallel reader first and then the system. Cached writes to unbuffered files
 * gather in one 64 KB block, which is written in place or queued for the writer thread. m_position
 * mirrors the system's file position, and a negative m_pendingBlocks marks a failed background
 * write.
 */
#include "foundation/files/TFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/FileNameText.h"
#include "foundation/files/FileSupport.h"
#include "foundation/files/FileThreads.h"
#include "foundation/files/TParallelReader.h"
#include "foundation/files/TParallelWriter.h"
#include "foundation/memory/TMemoryBlock.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/text/BuildString.h"
#include "foundation/text/MessageIds.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using FileNameText::W;

namespace {

// The one size shared by the write block, the read cache and the page blocks. FreePageBlock hands
// memory back under this size, so NewPageBlock has to ask for the same.
constexpr long kBlockSize = 65536;
constexpr int kMaxTempNumber = 1000000;

// SystemWrite calls this hook before it writes; a nonzero result takes the place of a system
// error. Null means no hook.
std::atomic<TFile::TWriteFault> g_writeFault{nullptr};

// Files close on any thread (the file cache's worker among them), so the
// notifier locks: a subscription made while such a thread runs cannot corrupt
// its map.
__attribute__((init_priority(205))) TEventPublisher s_closeNotifier("GlobalFileNotifier", 1, true);

// How long Close waits for a cancelled overlapped read to be given up.
constexpr DWORD kAsyncReadGraceMs = 10000;

// Gives multimedia failures the system's error codes, so that Open can pick its message for both
// kinds of file alike, for example for a sharing violation. The default case relies on
// OpenMultimedia having cleared the last error before the call, and still returns a nonzero code
// if the system set none.
unsigned long MmioError(MMRESULT error) {
  switch (error) {
  case MMIOERR_FILENOTFOUND:
    return ERROR_FILE_NOT_FOUND;
  case MMIOERR_PATHNOTFOUND:
    return ERROR_PATH_NOT_FOUND;
  case MMIOERR_ACCESSDENIED:
    return ERROR_ACCESS_DENIED;
  case MMIOERR_SHARINGVIOLATION:
    return ERROR_SHARING_VIOLATION;
  case MMIOERR_TOOMANYOPENFILES:
    return ERROR_TOO_MANY_OPEN_FILES;
  case MMIOERR_OUTOFMEMORY:
    return ERROR_NOT_ENOUGH_MEMORY;
  default: {
    // The DOS I/O procedure opens through the system, which told why.
    DWORD const error = GetLastError();
    return error ? error : ERROR_OPEN_FAILED;
  }
  }
}

} // namespace

namespace FileSupport {

TString<char> Ansi(TFileName const& name) {
  return TString<char>(name.GetName().c_str());
}
TString<char> Ansi(unsigned short const* text) {
  return TString<char>(text ? text : W(u""));
}

// The name as the user should read it in a message: complete, even when the
// caller named the file relative to the current folder.
TString<char> FullAnsi(TFileName const& name) {
  TString<char> ansi = Ansi(name);
  char full[MAX_PATH];
  // If the buffer is too small the call returns the size it needs, so a result of MAX_PATH or more
  // means nothing usable was stored, and the name is used as given.
  DWORD n = GetFullPathNameA(ansi.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? TString<char>(full) : ansi;
}

// The second throw keeps the promise of [[noreturn]] should SetAndThrow come back. Raise and
// RaiseOutOfMemory are built the same way.
[[noreturn]] void RaiseNamed(int messageId, TFileName const& name, unsigned long code) {
  char buffer[1024];
  buffer[0] = 0;
  BuildString(buffer, sizeof buffer, messageId, FullAnsi(name));
  TExceptionThrower(false).SetAndThrow(buffer, code);
  throw TException(buffer, code);
}

[[noreturn]] void Raise(int messageId, unsigned long code) {
  TExceptionThrower(false).SetAndThrow(TResMess(messageId), code);
  throw TException(GetStaticString(messageId), code);
}

[[noreturn]] void RaiseOutOfMemory() {
  TExceptionThrower(false).SetAndThrow("Out of memory");
  throw TException("Out of memory");
}

long PageSize() {
  static long const size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize ? static_cast<long>(info.dwPageSize) : 4096L;
  }();
  return size;
}

long RoundUpToPage(long n) {
  // Meant for sizes of 0 or more: with 4096-byte pages 0 stays 0, 1 gives 4096 and 5000 gives
  // 8192.
  return (n + PageSize() - 1) / PageSize() * PageSize();
}

// Fills a whole page-aligned block for the write-behind thread. The stores
// bypass this processor's cache: the thread, on another processor, reads the
// block soon after, and lines left modified here would each have to be
// fetched from this processor's cache; the thread's writes then take about a
// sixth less time.
static void CopyForAnotherThread(void* block, void const* data, std::size_t size) {
#if defined(__SSE2__)
  // Each turn of the loop moves 64 bytes, and the streaming stores need a target aligned to 16
  // bytes. The source may lie anywhere, as it is loaded unaligned; any other size or target takes
  // the plain copy below.
  if (size % 64 == 0 && reinterpret_cast<std::uintptr_t>(block) % 16 == 0) {
    auto* to = static_cast<__m128i*>(block);
    auto const* from = static_cast<__m128i const*>(data);
    for (std::size_t i = 0; i < size / 16; i += 4) {
      __m128i const a = _mm_loadu_si128(from + i);
      __m128i const b = _mm_loadu_si128(from + i + 1);
      __m128i const c = _mm_loadu_si128(from + i + 2);
      __m128i const d = _mm_loadu_si128(from + i + 3);
      _mm_stream_si128(to + i, a);
      _mm_stream_si128(to + i + 1, b);
      _mm_stream_si128(to + i + 2, c);
      _mm_stream_si128(to + i + 3, d);
    }
    // The thread takes the block through a lock, but streamed stores are
    // only ordered by a fence.
    _mm_sfence();
    return;
  }
#endif
  std::memcpy(block, data, size);
}

// Page-aligned 64 KB blocks, as unbuffered transfers need them.
void* NewPageBlock() {
  return AllocFromPageCache(kBlockSize, false, 0).pointer;
}
void FreePageBlock(void* block) {
  if (!block)
    return;
  TMemoryBlock cached(block, kBlockSize);
  ReturnToPageCache(cached);
}

bool IsNtPlatform() {
  // The system sets the top bit of the version on Windows 95, 98 and Me only.
  return (GetVersion() & 0x80000000u) == 0;
}

TString<unsigned short> Decimal(long n) {
  return TString<unsigned short>(n);
}

// The candidate number n of a temporary name: folder\<prefix><n>.<extension>.
TFileName TempCandidate(TFileName const& folder, TString<unsigned short> const& prefix,
                        TString<unsigned short> const& extension, long n) {
  TString<unsigned short> title = prefix + Decimal(n);
  title += W(u".");
  title += extension;
  TFileName candidate(folder);
  candidate.Append(title.c_str());
  return candidate;
}

TFileName TempFolder(TFileName const* folder) {
  TFileName result = folder ? *folder : TFileName::GetTempPathA();
  result.RemovePathSeparator(4);
  // A missing folder raises here whatever the open flags say, so Open tests the folder itself
  // before it calls this for a quiet open.
  if (!TFile::Exist(result, TFile::T_Folder))
    Raise(kMsgInvalidFolderName, 0);
  return result;
}

TString<unsigned short> OrDefault(unsigned short const* text, char16_t const* fallback) {
  return TString<unsigned short>(text && *text ? text : W(fallback));
}

} // namespace FileSupport

using namespace FileSupport;

namespace {} // namespace

// Filled from the front: used counts the bytes from the start of the 64 KB of memory. It stays at
// the full size only when writing the block out failed, so that the write can be tried again.
struct TFile::TWriteBlock {
  void* memory;
  long used;
};

// The request must outlive the read, whatever the caller does with its event.
struct TFile::TAsyncRead {
  OVERLAPPED overlapped;
  TAsyncRead* next;
};

// position is the page-aligned file offset of the first byte in memory, and valid is how many
// bytes the last refill brought. atEnd records that it brought less than a whole block.
struct TFile::TReadCacheBlock {
  void* memory;
  long position;
  long valid;
  bool atEnd;

  // Shares the read-ahead blocks' heap, whose elements are large enough.
  static void* operator new(std::size_t size) { return TReadAheadBlock::operator new(size); }
  static void operator delete(void* block) { TReadAheadBlock::operator delete(block); }
};

TFileObject::~TFileObject() {}

TFile::TFile() : m_restoreReadOnly(false), m_asyncReads(nullptr) {
  Init(true);
}

TFile::TFile(TFileName const& name, int flags) : m_restoreReadOnly(false), m_asyncReads(nullptr) {
  Init(true);
  Open(name, flags);
}

TFile::~TFile() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report a failed final write; callers that must know
    // call Close themselves.
  }
}

// Overwrites the pointers without freeing what they held, so it may run only on a new or closed
// object. Open passes false, which leaves the logical size as it was.
void TFile::Init(bool all) {
  m_lock = nullptr;
  m_flags = 0;
  m_handle = nullptr;
  m_position = 0;
  m_writeBehindEvent = nullptr;
  m_pendingBlocks.store(0, std::memory_order_release);
  m_writeWaiter = false;
  m_lockWaiters.store(0, std::memory_order_relaxed);
  m_writeBlock = nullptr;
  m_readCache = nullptr;
  if (all)
    m_logicalSize = 0;
}

long TFile::GetRawAccessGranularity() {
  return PageSize();
}

int TFile::TranslateReadWriteFlags(int& flags) {
  // The defaults are written back into flags, so m_flags later shows the access really asked for.
  // OF_AccessBit alone holds the default off and gives an access of 0, which opens a file without
  // the right to read or write its data.
  if (!(flags & (OF_AccessBit | OF_Read | OF_Write | OF_ReadWrite)))
    flags |= OF_ReadWrite;
  if (flags & OF_ReadWrite)
    return static_cast<int>(GENERIC_READ | GENERIC_WRITE);
  int access = 0;
  if (flags & OF_Read)
    access |= static_cast<int>(GENERIC_READ);
  if (flags & OF_Write)
    access |= GENERIC_WRITE;
  return access;
}

int TFile::TranslateShareFlags(int& flags) {
  // With no sharing asked for, others may read. Refusing everyone takes an explicit OF_ShareNone.
  if (!(flags & (OF_ShareRead | OF_ShareWrite | OF_ShareReadWrite | OF_ShareNone)))
    flags |= OF_ShareRead;
  if (flags & OF_ShareReadWrite)
    return FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (flags & OF_ShareWrite)
    return FILE_SHARE_WRITE | ((flags & OF_ShareRead) ? FILE_SHARE_READ : 0);
  if (flags & OF_ShareRead)
    return FILE_SHARE_READ;
  return 0;
}

int TFile::TranslateOpenMode(int flags) {
  // CREATE_ALWAYS empties a file that already exists. Temporary names do not come this way:
  // OpenHandle uses CREATE_NEW for them.
  return (flags & OF_Create) ? CREATE_ALWAYS : OPEN_EXISTING;
}

int TFile::TranslateMMIOFlags(int& flags) {
  if (!(flags & (OF_AccessBit | OF_Read | OF_Write | OF_ReadWrite)))
    flags |= OF_ReadWrite;
  if (!(flags & (OF_ShareRead | OF_ShareWrite | OF_ShareReadWrite | OF_ShareNone)))
    flags |= OF_ShareRead;
  // The multimedia I/O names what others are denied, so sharing for reading becomes denying
  // writes. It takes a single mode, and the first bit that matches decides.
  int result = (flags & OF_ShareRead)        ? MMIO_DENYWRITE
               : (flags & OF_ShareWrite)     ? MMIO_DENYREAD
               : (flags & OF_ShareReadWrite) ? MMIO_DENYNONE
                                             : MMIO_EXCLUSIVE;
  if (flags & OF_Create)
    result |= MMIO_CREATE;
  if (flags & OF_Write)
    result |= MMIO_WRITE;
  if (flags & OF_ReadWrite)
    result |= MMIO_READWRITE;
  if (!(flags & OF_NoBuffering))
    result |= MMIO_ALLOCBUF;
  return result;
}

unsigned long TFile::TranslateSpecialFlags(int flags) {
  unsigned long result = 0;
  if (flags & OF_DeleteOnClose)
    result |= FILE_FLAG_DELETE_ON_CLOSE;
  if (flags & OF_TemporaryAttribute)
    result |= FILE_ATTRIBUTE_TEMPORARY;
  if (flags & OF_HiddenAttribute)
    result |= FILE_ATTRIBUTE_HIDDEN;
  if (flags & OF_WriteThrough)
    result |= FILE_FLAG_WRITE_THROUGH;
  if (flags & OF_RandomAccess)
    result |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & OF_Sequential)
    result |= FILE_FLAG_SEQUENTIAL_SCAN;
  if (flags & OF_NoBuffering)
    result |= FILE_FLAG_NO_BUFFERING;
  if (flags & OF_Overlapped)
    result |= FILE_FLAG_OVERLAPPED;
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is returned only when no other bit was
  // set. OF_DeleteAtClose has no system flag: Close carries it out.
  return result ? result : FILE_ATTRIBUTE_NORMAL;
}

// The library's attribute bits and the system's, one to one; "normal" is
// first so that the way in can leave it out.
static struct {
  unsigned long ours;
  unsigned long system;
} const kAttributeBits[] = {
    {TFile::FA_Normal, FILE_ATTRIBUTE_NORMAL},    {TFile::FA_ReadOnly, FILE_ATTRIBUTE_READONLY},
    {TFile::FA_Hidden, FILE_ATTRIBUTE_HIDDEN},    {TFile::FA_System, FILE_ATTRIBUTE_SYSTEM},
    {TFile::FA_Folder, FILE_ATTRIBUTE_DIRECTORY}, {TFile::FA_Archive, FILE_ATTRIBUTE_ARCHIVE},
};

unsigned long TFile::TranslateAttributeFlags(unsigned long attributes) {
  unsigned long result = 0;
  for (auto const& bit : kAttributeBits)
    if (bit.ours != FA_Normal && (attributes & bit.ours))
      result |= bit.system;
  // The system takes "normal" only alone.
  return result ? result : FILE_ATTRIBUTE_NORMAL;
}

// Here "normal" is translated too. System attributes without an entry in the table are dropped, so
// the result can be 0.
unsigned long TFile::TranslateOSAttributeFlags(unsigned long attributes) {
  unsigned long result = 0;
  for (auto const& bit : kAttributeBits)
    if (attributes & bit.system)
      result |= bit.ours;
  return result;
}

unsigned long TFile::TranslateSeekMode(int origin) {
  return origin == SO_Current ? FILE_CURRENT : origin == SO_End ? FILE_END : FILE_BEGIN;
}

TFile::TWriteFault TFile::SetWriteFault(TWriteFault fault) {
  // Returns the hook that was set before, so that a caller can put it back.
  return g_writeFault.exchange(fault);
}

[[noreturn]] void TFile::RaiseWithName(int messageId, unsigned long code) const {
  RaiseNamed(messageId, m_name, code);
}

bool TFile::OpenMultimedia(int flags) {
  int mode = TranslateMMIOFlags(flags);
  m_flags = flags;
  if (flags & OF_TempName) {
    TFileName folder = m_name;
    TString<unsigned short> prefix(W(u"$$$")), extension(W(u"XX"));
    long n = 0;
    // Counts up from $$$0.XX to the first name not in use. The file is created only by mmioOpen
    // below.
    while (n < kMaxTempNumber && Exist(TempCandidate(folder, prefix, extension, n), T_Any))
      ++n;
    m_name = TempCandidate(folder, prefix, extension, n);
  }
  char path[MAX_PATH];
  TString<char> ansi = Ansi(m_name);
  // The array also has to hold the final zero. The error is set by hand because no system call has
  // failed at this point, and Open reads the last error.
  if (ansi.GetLength() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::strcpy(path, ansi.c_str());
  // Naming the DOS I/O procedure keeps the name whole: left to itself, the
  // multimedia I/O reads a '+' in a name as a compound file's element.
  MMIOINFO info{};
  info.fccIOProc = FOURCC_DOS;
  SetLastError(0);
  HMMIO h = mmioOpenA(path, &info, static_cast<DWORD>(mode));
  if (!h) {
    SetLastError(MmioError(info.wErrorRet));
    return false;
  }
  m_handle = h;
  // That I/O knows no deletion by the system: the object deletes instead.
  if (m_flags & OF_DeleteOnClose)
    m_flags = (m_flags & ~OF_DeleteOnClose) | OF_DeleteAtClose;
  return true;
}

bool TFile::OpenHandle(int flags) {
  if (flags & OF_Multimedia)
    return OpenMultimedia(flags);
  // Both translations may add default bits to flags, so they have to run before the flags are
  // stored.
  int access = TranslateReadWriteFlags(flags);
  int share = TranslateShareFlags(flags);
  m_flags = flags;
  DWORD special = TranslateSpecialFlags(flags);
  if (!(flags & OF_TempName)) {
    HANDLE h =
        CreateFileA(Ansi(m_name).c_str(), static_cast<DWORD>(access), static_cast<DWORD>(share),
                    nullptr, static_cast<DWORD>(TranslateOpenMode(flags)), special, nullptr);
    m_handle = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return m_handle != nullptr;
  }
  // The name is taken by creating the file: a name merely found free could be
  // taken by another process before it is created.
  TFileName folder = m_name;
  TString<unsigned short> prefix(W(u"$$$")), extension(W(u"XX"));
  for (long n = 0; n < kMaxTempNumber; ++n) {
    TFileName candidate = TempCandidate(folder, prefix, extension, n);
    if (Exist(candidate, T_Any))
      continue;
    HANDLE h = CreateFileA(Ansi(candidate).c_str(), static_cast<DWORD>(access),
                           static_cast<DWORD>(share), nullptr, CREATE_NEW, special, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      m_name = candidate;
      m_handle = h;
      return true;
    }
    DWORD error = GetLastError();
    // Only a name taken in the meantime is worth another number. Other errors, such as a denied
    // folder, would come back for each candidate, so the search stops and keeps the name for the
    // message.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      m_name = candidate;
      return false;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

// Undoes what Open prepared when no handle was obtained. It does not restore the read-only
// attribute; Open does that itself where it is needed.
void TFile::ReleaseOpenResources() {
  delete m_lock;
  m_lock = nullptr;
  if (m_readCache) {
    FreePageBlock(m_readCache->memory);
    delete m_readCache;
    m_readCache = nullptr;
  }
  if (m_writeBehindEvent) {
    CloseHandle(m_writeBehindEvent);
    m_writeBehindEvent = nullptr;
  }
}

bool TFile::Open(TFileName const& name, int flags) {
  // Copied first, because name may refer to this object's own m_name, which is assigned below.
  TFileName given(name);
  // Opening over an open file would leak its handle and drop its unwritten
  // block.
  Close();
  Init(false);
  m_restoreReadOnly = false;
  // Read-ahead brings another thread to the file, and ReadAligned needs the lock to keep its seek
  // and its read together.
  if (flags & OF_ReadAhead)
    flags |= OF_Locked;
  if (flags & OF_TempName) {
    flags |= OF_Create;
    // TempFolder would raise for a missing folder, but a quiet open has to return false with the
    // error set.
    if ((flags & OF_Quiet) && !Exist(given, T_Folder)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    m_name = TempFolder(&given);
  } else {
    m_name = given;
  }
  if (!IsNtPlatform())
    flags &= ~OF_Overlapped;
  m_flags = flags;
  if (flags & OF_Locked) {
    m_lock = new TCriticalSection;
  }
  if (flags & OF_ReadCache)
    m_readCache = new TReadCacheBlock{nullptr, 0, 0, false};
  if (flags & OF_WriteBehind) {
    // Manual reset and signalled from the start, since no block is waiting yet. A non-null event
    // is also what tells the write methods that the writer thread is in use.
    m_writeBehindEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    TFileThreads* threads = GetFileThreads();
    // Without the thread (before load, after unload) blocks are written at once.
    if (!threads || !threads->writer.Start()) {
      CloseHandle(m_writeBehindEvent);
      m_writeBehindEvent = nullptr;
    }
  }
  // Windows refuses to open a read-only file for writing, so the attribute is removed first and
  // m_restoreReadOnly remembers to put it back. A temporary file is new and needs none of this.
  if ((flags & OF_ForceReadOnly) && !(flags & OF_TempName) && Exist(m_name, T_File)) {
    unsigned long attributes = GetAttributes(m_name);
    if (attributes != FA_None && (attributes & FA_ReadOnly)) {
      try {
        SetAttributes(m_name, attributes & ~FA_ReadOnly, true);
      } catch (...) {
        ReleaseOpenResources();
        throw;
      }
      m_restoreReadOnly = true;
    }
  }
  if (OpenHandle(flags)) {
    // The reader learns of the file only once it has a handle. Without the threads the flag is
    // cleared, so reads do not look for a reader and Close does not unregister.
    if (flags & OF_ReadAhead) {
      if (TFileThreads* threads = GetFileThreads())
        threads->reader.Register(this);
      else
        m_flags &= ~OF_ReadAhead;
    }
    return true;
  }

  // The clean-up calls below may change the last error, so it is kept here and set again for a
  // quiet caller.
  DWORD error = GetLastError();
  ReleaseOpenResources();
  if (m_restoreReadOnly) {
    SetReadOnly(m_name, true);
    m_restoreReadOnly = false;
  }
  SetLastError(error);
  if (flags & OF_Quiet)
    return false;
  int message = error == ERROR_SHARING_VIOLATION ? kMsgFileInUse
                : (m_flags & OF_Create)          ? kMsgFileCreateFailed
                                                 : kMsgFileOpenFailed;
  RaiseWithName(message, error);
}

// Does nothing on a file that is not open. The order matters: asynchronous and background reads
// end first, then waiting writes are finished, and only then is the handle closed. Deleting,
// restoring the attribute and trimming follow, since they work on the name.
void TFile::Close() {
  if (!m_handle)
    return;
  bool const vanishing = ShouldBeDeletedOnClose();
  std::exception_ptr failure;
  // The system writes into the reader's buffer until the read is over.
  EndAsyncReads();
  if (vanishing) {
    // Nothing of a file about to vanish is written out, not even a block
    // still waiting in memory.
    if (m_writeBlock) {
      FreePageBlock(m_writeBlock->memory);
      delete m_writeBlock;
      m_writeBlock = nullptr;
    }
    LARGE_INTEGER zero{};
    if (!IsMultimedia() && SetFilePointerEx(m_handle, zero, nullptr, FILE_BEGIN))
      SetEndOfFile(m_handle);
  }
  if (m_flags & OF_ReadAhead) {
    // No background read of this file may outlive its handle.
    if (TFileThreads* threads = GetFileThreads()) {
      threads->reader.Drop(this);
      threads->reader.Unregister();
    }
  }
  try {
    WaitEndOfCacheWriting();
  } catch (...) {
    // Reported once the file is closed: a failed last write is lost data.
    failure = std::current_exception();
  }
  if (m_writeBehindEvent) {
    CloseHandle(m_writeBehindEvent);
    m_writeBehindEvent = nullptr;
  }
  // Also clears the negative mark of a failed write, which would otherwise make cached writes fail
  // after the file is opened again.
  m_pendingBlocks.store(0, std::memory_order_release);
  if (m_writeBlock) {
    FreePageBlock(m_writeBlock->memory);
    delete m_writeBlock;
    m_writeBlock = nullptr;
  }
  if (m_readCache) {
    FreePageBlock(m_readCache->memory);
    delete m_readCache;
    m_readCache = nullptr;
  }
  if (IsMultimedia())
    mmioClose(static_cast<HMMIO>(m_handle), 0);
  else
    CloseHandle(m_handle);
  // Windows will not delete a file while this handle is open, as it was opened without delete
  // sharing, so this has to follow the closing. A deletion that fails is not raised.
  if (m_flags & OF_DeleteAtClose) {
    Delete(m_name, false, true);
  } else if (m_restoreReadOnly) {
    try {
      SetReadOnly(m_name, true);
    } catch (...) {
      // Close raises nothing of its own; the file stays writable, which loses no data.
    }
  }
  m_restoreReadOnly = false;
  delete m_lock;
  m_lock = nullptr;
  // The object's address travels as two 32-bit halves because the notification carries longs;
  // GetClosingFile joins them. The handle is already closed here, so a subscriber can use the
  // object to tell which file it is, but not to read or write.
  std::uint64_t const address = reinterpret_cast<std::uintptr_t>(this);
  s_closeNotifier.SendNotification(0, static_cast<long>(address & 0xFFFFFFFFu), 0, 0, nullptr,
                                   static_cast<long>(address >> 32));
  m_handle = nullptr;
  // Unbuffered writes pad the last page, so 5000 bytes leave a file of 8192, which is cut back to
  // 5000 here. A second TFile does it without OF_NoBuffering, because an unbuffered handle cannot
  // be set to such a size. It runs after the handle is closed, which might have excluded another
  // writer.
  if ((m_flags & OF_LogicalSize) && !vanishing && m_logicalSize > 0 &&
      GetSize(m_name, false) != m_logicalSize) {
    try {
      TFile trim;
      if (trim.Open(m_name, OF_Write | OF_ShareRead | OF_Quiet)) {
        trim.SetSize(m_logicalSize);
        trim.Close();
      }
    } catch (...) {
      // Close raises nothing of its own; an untrimmed tail past the logical size loses no data.
    }
    m_logicalSize = 0;
  }
  if (failure)
    std::rethrow_exception(failure);
}

// Reads.

namespace {

TFile::TReadAheadOptions MakeReadAheadOptions(TFile::ECacheMode mode, bool backwards, long overlap,
                                              bool noReadAhead, long tag, long lifetime) {
  TFile::TReadAheadOptions options;
  options.mode = mode;
  options.backwards = backwards;
  options.overlap = overlap;
  options.noReadAhead = noReadAhead;
  options.tag = tag;
  options.lifetime = lifetime;
  return options;
}

} // namespace

bool TFile::ReadLowLevel(TMemoryBlock& block, long size, bool throwOnError, long* bytesRead,
                         ECacheMode mode, bool backwards, long overlap, bool noReadAhead, long tag,
                         long lifetime) {
  return ReadLowLevel(block, size, throwOnError, bytesRead,
                      MakeReadAheadOptions(mode, backwards, overlap, noReadAhead, tag, lifetime));
}

// Reads at the current position. bytesRead is 0 for an empty request and -1 after a failure. A
// read that stops at the end of the file succeeds with a smaller count.
bool TFile::ReadLowLevel(TMemoryBlock& block, long size, bool throwOnError, long* bytesRead,
                         TReadAheadOptions const& options) {
  ECacheMode const mode = options.mode;
  bool const backwards = options.backwards;
  long const overlap = options.overlap;
  bool const noReadAhead = options.noReadAhead;
  long const tag = options.tag;
  long const lifetime = options.lifetime;
  if (size == 0) {
    if (bytesRead)
      *bytesRead = 0;
    return true;
  }
  if (bytesRead)
    *bytesRead = -1;
  if (size < 0) {
    if (throwOnError)
      RaiseWithName(kMsgFileReadFailed, GetLastError());
    return false;
  }
  TFileThreads* threads = (m_flags & OF_ReadAhead) && mode != CM_None ? GetFileThreads() : nullptr;
  TParallelReader* reader = threads ? &threads->reader : nullptr;
  // A block that was read ahead spares the system call and counts as a complete read of size
  // bytes. The flag asks for further reading ahead only in sequential mode, and not when the
  // caller has said that the data ends here.
  if (reader && reader->Lookup(this, block, m_position, size, backwards,
                               mode == CM_Sequential && !noReadAhead, overlap, tag, lifetime)) {
    if (bytesRead)
      *bytesRead = size;
    return true;
  }
  long const start = m_position;
  if (IsMultimedia()) {
    LONG n = mmioRead(static_cast<HMMIO>(m_handle), static_cast<HPSTR>(block.pointer), size);
    if (n < 0) {
      if (throwOnError)
        RaiseWithName(kMsgFileReadFailed, GetLastError());
      return false;
    }
    m_position += n;
    if (bytesRead)
      *bytesRead = n;
    return true;
  }
  // Unbuffered reads transfer whole pages, so the caller's memory must have room for the rounded
  // size: 8192 bytes for a request of 5000. The count reported can therefore be larger than size.
  long count = (m_flags & OF_NoBuffering) ? RoundUpToPage(size) : size;
  DWORD got = 0;
  if (!ReadFile(m_handle, block.pointer, static_cast<DWORD>(count), &got, nullptr)) {
    if (throwOnError)
      RaiseWithName(kMsgFileReadFailed, GetLastError());
    return false;
  }
  m_position += static_cast<long>(got);
  long const read = static_cast<long>(got);
  // Forward, a short read means the end of the file, and a size that is not whole pages would
  // leave the next start unaligned, so neither is followed up. With an overlap of 4096, a read of
  // 65536 bytes at 65536 asks for 126976 next; backwards from 131072 the next one is 69632.
  if (reader && mode == CM_Sequential && !noReadAhead &&
      (backwards || (read >= size && size % PageSize() == 0))) {
    // The range may already be on its way when the reader overtook the thread.
    long const at = backwards ? start - count + overlap : start + read - overlap;
    reader->RequestAhead(this, at, size, tag, lifetime);
  } else if (reader && mode == CM_Keep && read > 0) {
    // In keep mode the bytes just read are copied into one of the reader's blocks, as far as they
    // were asked for, with a mark if the file ended inside it. If no block is to be had the read
    // still succeeds.
    if (TReadAheadBlock* kept = reader->GetBlock(size))
      reader->Fill(kept, this, block.pointer, start, std::min(read, size), size, read < size, tag,
                   lifetime);
  }
  if (bytesRead)
    *bytesRead = static_cast<long>(got);
  return true;
}

bool TFile::ReadData(void* dest, long size, bool throwOnError, long* bytesRead) {
  TMemoryBlock block(dest, 0);
  return ReadLowLevel(block, size, throwOnError, bytesRead, TReadAheadOptions());
}

// Reading fewer bytes than asked for counts as a failure here, though those bytes are already in
// dest and the position has moved past them.
bool TFile::ReadSecure(void* dest, long size, bool throwOnError) {
  long got = 0;
  if (!ReadData(dest, size, throwOnError, &got))
    return false;
  if (got == size)
    return true;
  if (throwOnError)
    RaiseWithName(kMsgFileReadFailed, GetLastError());
  return false;
}

bool TFile::ReadAligned(long position, TMemoryBlock& block, long size, bool throwOnError,
                        long* bytesRead, ECacheMode mode, bool backwards, long overlap,
                        bool noReadAhead, long tag, long lifetime) {
  return ReadAligned(position, block, size, throwOnError, bytesRead,
                     MakeReadAheadOptions(mode, backwards, overlap, noReadAhead, tag, lifetime));
}

bool TFile::ReadAligned(long position, TMemoryBlock& block, long size, bool throwOnError,
                        long* bytesRead, TReadAheadOptions const& options) {
  // Counts the callers now waiting for the lock. The count orders no other data, so relaxed
  // operations are enough.
  m_lockWaiters.fetch_add(1, std::memory_order_relaxed);
  // Held over both the seek and the read: between the two, another thread using the lock could
  // move the shared position.
  TAutoCriticalSection lock(m_lock);
  m_lockWaiters.fetch_sub(1, std::memory_order_relaxed);
  if (!SeekUnlessThere(position, throwOnError))
    return false;
  return ReadLowLevel(block, size, throwOnError, bytesRead, options);
}

bool TFile::SeekUnlessThere(long position, bool throwOnError) {
  // The object's position is the system's (every read, write and seek keeps
  // both): a seek to where the file already is would only cost a call, which
  // under Wine takes a third as long as a 64 KB read from the system's cache.
  // Multimedia files keep a position of their own.
  if (position == m_position && !IsMultimedia())
    return true;
  return Seek(position, SO_Begin, throwOnError) >= 0;
}

// Serves reads of any position and size from one page-aligned block, refilling it as needed.
// Reaching the end of the file is a success with a smaller count. If a refill fails, bytesRead
// stays 0 even though earlier bytes may already be in dest.
bool TFile::ReadCache(long position, void* dest, long size, bool throwOnError, long* bytesRead,
                      long lifetime) {
  long done = 0;
  if (bytesRead)
    *bytesRead = 0;
  if (size <= 0)
    return size == 0;
  if (!m_readCache)
    m_readCache = new TReadCacheBlock{nullptr, 0, 0, false};
  TReadCacheBlock& cache = *m_readCache;
  auto* out = static_cast<char*>(dest);
  while (size > 0) {
    if (cache.memory && position >= cache.position && position < cache.position + cache.valid) {
      long n = std::min(size, cache.position + cache.valid - position);
      std::memcpy(out, static_cast<char*>(cache.memory) + (position - cache.position),
                  static_cast<std::size_t>(n));
      position += n;
      out += n;
      size -= n;
      done += n;
      continue;
    }
    // A short refill found the end of the file; positions before that block
    // are still read.
    if (cache.atEnd && position >= cache.position + cache.valid &&
        position < cache.position + kBlockSize)
      break;
    if (!cache.memory) {
      cache.memory = NewPageBlock();
      if (!cache.memory) {
        if (throwOnError)
          RaiseOutOfMemory();
        return false;
      }
    }
    // The block starts on the page that holds position, as unbuffered reads require: 70000 is
    // served from a block at 69632. valid is cleared before the read, so a refill that fails
    // leaves no old bytes under the new position.
    cache.position = position / PageSize() * PageSize();
    cache.valid = 0;
    cache.atEnd = false;
    long valid = 0;
    TMemoryBlock block(cache.memory, kBlockSize);
    TReadAheadOptions options;
    options.mode = CM_Sequential;
    options.lifetime = lifetime;
    if (!ReadAligned(cache.position, block, kBlockSize, throwOnError, &valid, options))
      return false;
    cache.valid = std::min(valid, kBlockSize);
    cache.atEnd = valid < kBlockSize;
    // The refill ended before the wanted byte, and another turn would only repeat it. In a file of
    // 5000 bytes, position 6000 loads the block at 4096 with 904 valid bytes and stops here.
    if (position >= cache.position + cache.valid)
      break;
  }
  if (bytesRead)
    *bytesRead = done;
  return true;
}

int TFile::ParallelReaderReadNext() {
  TFileThreads* threads = GetFileThreads();
  return threads && threads->reader.ReadNext(false) ? 1 : 0;
}

bool TFile::SuggestReadFromCacheState(long* position, long* size, long tag) {
  TFileThreads* threads = GetFileThreads();
  if (!(m_flags & OF_ReadAhead) || !threads)
    return false;
  return threads->reader.SuggestRange(this, position, size, tag);
}

void TFile::FlushReadCache(int tag) {
  if (TFileThreads* threads = GetFileThreads())
    threads->reader.DropTag(tag);
}

// Ends a line at a zero byte, LF, CR or CR LF, and leaves the terminator out. At the end of the
// file it returns an empty string, just as for an empty line, so a caller has to compare the
// position with the size. Single bytes are read, so the file must be opened without
// OF_NoBuffering, whose reads fill whole pages.
TString<char> TFile::ReadLine() {
  TString<char> line;
  long left = GetSize() - m_position;
  while (left-- > 0) {
    char c = 0;
    long got = 0;
    if (!ReadData(&c, 1, true, &got) || got != 1)
      break;
    if (c == 0 || c == '\n')
      break;
    if (c == '\r') {
      // After a CR the next byte is read to see whether an LF belongs to it; any other byte is
      // given back by stepping back one. For "ab", CR, "cd" the next line thus starts at c.
      if (left > 0) {
        char next = 0;
        ReadSecure(&next, 1, true);
        if (next != '\n')
          Seek(-1, SO_Current, true);
      }
      break;
    }
    line += c;
  }
  return line;
}

// Writes.

bool TFile::SystemWrite(void const* data, unsigned long size, unsigned long* written) {
  *written = 0;
  // An error from the hook is passed on as if the system had refused the write, with nothing
  // written.
  if (TWriteFault fault = g_writeFault.load()) {
    if (unsigned long error = fault(*this, size)) {
      SetLastError(error);
      return false;
    }
  }
  DWORD n = 0;
  if (!WriteFile(m_handle, data, size, &n, nullptr))
    return false;
  *written = n;
  if (n < size) {
    // The system only writes less than asked when the volume is full.
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

// Takes one of three ways: the multimedia I/O, the object's own block for cached writes to
// unbuffered files, or the system directly. Other files ignore useCache, as the system already
// caches them.
void TFile::Write(void const* data, unsigned long size, bool useCache) {
  if (size == 0)
    return;
  if (IsMultimedia()) {
    LONG n = mmioWrite(static_cast<HMMIO>(m_handle), static_cast<char const*>(data),
                       static_cast<LONG>(size));
    if (n != static_cast<LONG>(size)) {
      // A count that is short but not negative is taken as a full disk, which has a message of its
      // own.
      if (n >= 0)
        ThrowExceptionIfFullDisk(ERROR_DISK_FULL, m_name);
      RaiseWithName(kMsgFileWriteFailed, 0);
    }
    if ((m_flags & OF_LogicalSize) && m_position + n > m_logicalSize)
      m_logicalSize = m_position + n;
    m_position += n;
    return;
  }
  if (useCache && (m_flags & OF_NoBuffering)) {
    WriteInCache(data, static_cast<long>(size));
    return;
  }
  unsigned long count = size;
  // The last page is filled with zeros in the caller's own memory, despite the const. Data written
  // unbuffered must therefore be writable and reach to the end of its last page: 5000 bytes need
  // 8192.
  if ((m_flags & OF_NoBuffering) && size % static_cast<unsigned long>(PageSize())) {
    count = static_cast<unsigned long>(RoundUpToPage(static_cast<long>(size)));
    std::memset(static_cast<char*>(const_cast<void*>(data)) + size, 0, count - size);
  }
  unsigned long written = 0;
  if (!SystemWrite(data, count, &written)) {
    DWORD error = GetLastError();
    if (written > 0) {
      // Keep the object's position where the system's is not.
      LARGE_INTEGER back;
      back.QuadPart = m_position;
      SetFilePointerEx(m_handle, back, nullptr, FILE_BEGIN);
    }
    // Raises only for a full disk and returns for other errors, which then get the general
    // message.
    ThrowExceptionIfFullDisk(static_cast<long>(error), m_name);
    RaiseWithName(kMsgFileWriteFailed, error);
  }
  if (m_flags & OF_LogicalSize) {
    // Only the bytes asked for count, not the padding: 5000 bytes written as 8192 add 5000 to the
    // logical size, while m_position moves by 8192 with the system. Close trims the file from this
    // value.
    long end = m_position + static_cast<long>(std::min(size, written));
    if (end > m_logicalSize)
      m_logicalSize = end;
  }
  m_position += static_cast<long>(written);
}

void TFile::WriteBlockOut(TWriteBlock* block, unsigned long used) {
  // useCache has to be false, or the block would be copied back into the cache it came from.
  Write(block->memory, used, false);
}

// Hands the current block to the write-behind thread; the file keeps none.
void TFile::QueueWriteBlock() {
  TWriteBlock* block = m_writeBlock;
  m_writeBlock = nullptr;
  TFileThreads* threads = GetFileThreads();
  // The thread may have been ended (EndCommonThreads) while this file stayed
  // open: it is started again rather than leaving the block unwritten.
  if (!threads || !threads->writer.Start()) {
    // Put back while it is written, so that if the write raises, the file still owns the block and
    // its data.
    m_writeBlock = block;
    WriteBlockOut(block, static_cast<unsigned long>(block->used));
    m_writeBlock = nullptr;
    FreePageBlock(block->memory);
    delete block;
    return;
  }
  // The memory passes to the queued block; only the small record around it is deleted here.
  auto* queued = new TWriteBehindBlock(this, block->memory, block->used);
  delete block;
  if (!threads->writer.Enqueue(queued))
    ThrowExceptionIfFullDisk(ERROR_DISK_FULL, m_name);
}

void TFile::WriteInCache(void const* data, long size) {
  // A negative count means that the writer thread failed on an earlier block. The current block is
  // dropped and the failure raised, since later data would only follow a gap.
  if (m_pendingBlocks.load(std::memory_order_acquire) < 0) {
    if (m_writeBlock) {
      FreePageBlock(m_writeBlock->memory);
      delete m_writeBlock;
      m_writeBlock = nullptr;
    }
    ThrowExceptionIfFullDisk(ERROR_DISK_FULL, m_name);
  }
  // Null data asks for a flush. With the writer thread a partly filled block is queued without
  // waiting for it; WaitEndOfCacheWriting does the waiting. Otherwise the block is written at once
  // and given up.
  if (!data) {
    if (m_writeBehindEvent && m_writeBlock && m_writeBlock->used > 0) {
      QueueWriteBlock();
      return;
    }
    if (m_writeBlock && m_writeBlock->used > 0) {
      // A block that cannot be written stays, so that the data is not lost
      // before the caller has heard of the failure.
      WriteBlockOut(m_writeBlock, static_cast<unsigned long>(m_writeBlock->used));
      m_writeBlock->used = 0;
    }
    if (m_writeBlock) {
      FreePageBlock(m_writeBlock->memory);
      delete m_writeBlock;
      m_writeBlock = nullptr;
    }
    return;
  }
  auto const* in = static_cast<char const*>(data);
  while (size > 0) {
    if (!m_writeBlock) {
      if (m_writeBehindEvent) {
        if (TFileThreads* threads = GetFileThreads())
          threads->writer.WaitForWrittenBlock();
      }
      void* memory = NewPageBlock();
      if (!memory)
        RaiseOutOfMemory();
      m_writeBlock = new TWriteBlock{memory, 0};
    }
    // With 60000 bytes in the block, a write of 10000 puts in 5536 and sends the block out; the
    // other 4464 begin the next one.
    long n = std::min(size, kBlockSize - m_writeBlock->used);
    // A whole block's worth fits only into an empty block, so the target is its page-aligned
    // start, as the streaming copy needs.
    if (n == kBlockSize && m_writeBehindEvent) {
      CopyForAnotherThread(m_writeBlock->memory, in, static_cast<std::size_t>(n));
    } else {
      std::memcpy(static_cast<char*>(m_writeBlock->memory) + m_writeBlock->used, in,
                  static_cast<std::size_t>(n));
    }
    m_writeBlock->used += n;
    in += n;
    size -= n;
    if (m_writeBlock->used == kBlockSize && m_writeBehindEvent) {
      QueueWriteBlock();
    } else if (m_writeBlock->used == kBlockSize) {
      // If this raises, used stays at the full size, and the next call writes the same block again
      // before it takes more data. After success the memory is used again.
      WriteBlockOut(m_writeBlock, kBlockSize);
      m_writeBlock->used = 0;
    }
  }
}

void TFile::WaitForWriteBehind() {
  if (!m_writeBehindEvent)
    return;
  if (TFileThreads* threads = GetFileThreads())
    threads->writer.WaitForFile(this);
}

// Flushes the block, waits until the thread is done with this file, and only then looks at the
// failure mark; before the wait, the last block's failure might not be there yet. A return without
// an exception thus covers the queued blocks too.
void TFile::WaitEndOfCacheWriting() {
  try {
    WriteInCache(nullptr, 0);
  } catch (...) {
    // The thread may still be writing earlier blocks of this file.
    WaitForWriteBehind();
    throw;
  }
  WaitForWriteBehind();
  if (m_pendingBlocks.load(std::memory_order_acquire) < 0)
    ThrowExceptionIfFullDisk(ERROR_DISK_FULL, m_name);
}

// position is where the first byte of data belongs, and the bytes to write start headOffset
// further on in both. A count of 0 stands for size.
void TFile::WriteEx(long position, void* data, unsigned long size, long headOffset, long count,
                    bool useCache, bool forceSeek) {
  if (size == 0)
    return;
  if (count == 0)
    count = static_cast<long>(size);
  if (!(m_flags & OF_NoBuffering))
    useCache = false;
  auto* bytes = static_cast<char*>(data);
  // An unbuffered write cannot start inside a page, so the bytes before headOffset are read from
  // the file and put in front. For a headOffset of 4464, 8192 bytes are read, 4464 are copied into
  // data, and the write starts at position. data must be writable for this.
  if ((m_flags & OF_NoBuffering) && headOffset % PageSize()) {
    // Earlier bytes of this file may still be in the block or with the thread; without the wait,
    // the read below could miss them.
    WaitEndOfCacheWriting();
    long head = RoundUpToPage(headOffset);
    void* page = NewPageBlock();
    if (!page)
      RaiseOutOfMemory();
    try {
      Seek(position, SO_Begin, true);
      long got = 0;
      ReadData(page, head, true, &got);
      std::memcpy(bytes, page, static_cast<std::size_t>(headOffset));
      Seek(position, SO_Begin, true);
      Write(bytes, static_cast<unsigned long>(headOffset + count), useCache);
    } catch (...) {
      FreePageBlock(page);
      throw;
    }
    FreePageBlock(page);
    return;
  }
  // Without the seek, the bytes go where the previous ones stopped, in the file or in the block.
  // That is right only for a caller who continues there; one who does not has to force the seek.
  if (forceSeek || (!(m_flags & OF_WriteBehind) && !useCache))
    Seek(position + headOffset, SO_Begin, true);
  Write(bytes + headOffset, static_cast<unsigned long>(count), useCache);
}

void TFile::WriteString(char const* text, bool withNul) {
  Write(text, static_cast<unsigned long>(std::strlen(text) + (withNul ? 1 : 0)), true);
}

// A second character of 0xFF means that the line ends with first alone. The cast is needed because
// a signed char would hold that value as -1.
void TFile::WriteLine(char const* text, char first, char second) {
  Write(text, static_cast<unsigned long>(std::strlen(text)), true);
  Write(&first, 1, true);
  if (static_cast<unsigned char>(second) != 0xFF)
    Write(&second, 1, true);
}

// Positions and size.

// The multimedia I/O takes a file's end from the size it had when opened,
// so a file that grew since would seek and report short. The DOS I/O
// procedure keeps the system's file handle, which knows the real size.
static long MultimediaFileSize(HMMIO h) {
  // Bytes in the multimedia I/O's own buffer are written first, as the system's size would not
  // include them.
  mmioFlush(h, 0);
  MMIOINFO info{};
  if (mmioGetInfo(h, &info, 0) != MMSYSERR_NOERROR)
    return -1;
  // The multimedia I/O keeps the handle in 32 bits, so it is extended with its sign to the width
  // of a HANDLE.
  HANDLE file = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(static_cast<LONG>(info.adwInfo[0])));
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size))
    return -1;
  return static_cast<long>(size.QuadPart);
}

// Returns the new position, or -1 if the seek failed and raising was not asked for; m_position
// changes only on success. Data waiting in the write block is not written out by this.
long TFile::Seek(long offset, ESeekOrigin origin, bool throwOnError) {
  if (IsMultimedia()) {
    HMMIO h = static_cast<HMMIO>(m_handle);
    LONG to = -1;
    if (origin == SO_End) {
      long end = MultimediaFileSize(h);
      if (end >= 0)
        to = mmioSeek(h, end + offset, SEEK_SET);
    } else {
      to = mmioSeek(h, offset, static_cast<int>(origin));
    }
    if (to < 0) {
      if (throwOnError)
        RaiseWithName(kMsgFileSeekFailed, GetLastError());
      return -1;
    }
    m_position = to;
    return m_position;
  }
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(m_handle, distance, &result, TranslateSeekMode(origin))) {
    if (throwOnError)
      RaiseWithName(kMsgFileSeekFailed, GetLastError());
    return -1;
  }
  m_position = static_cast<long>(result.QuadPart);
  return m_position;
}

// Returns -1 if the file is not open. Bytes still waiting in the write block or the writer's queue
// are not counted, so a caller who needs the final size calls WaitEndOfCacheWriting first.
long TFile::GetSize() const {
  if (m_handle && IsMultimedia())
    return MultimediaFileSize(static_cast<HMMIO>(m_handle));
  LARGE_INTEGER size;
  if (!m_handle || !GetFileSizeEx(m_handle, &size))
    return -1;
  return static_cast<long>(size.QuadPart);
}

long TFile::GetFileSize() const {
  return GetSize();
}

// Leaves the position at the new end. For a file opened with OF_NoBuffering the size must suit
// unbuffered positions; AdjustSizeOfFile gets round this by opening the file again.
void TFile::SetSize(long size) {
  LARGE_INTEGER to;
  to.QuadPart = size;
  DWORD error = 0;
  if (SetFilePointerEx(m_handle, to, nullptr, FILE_BEGIN)) {
    m_position = size;
    if (m_flags & OF_LogicalSize)
      m_logicalSize = size;
    if (!SetEndOfFile(m_handle))
      error = GetLastError();
  } else {
    error = GetLastError();
  }
  // The size the file really has decides, not the results of the calls, so an error that left the
  // right size is passed over.
  if (GetSize() != size) {
    ThrowExceptionIfFullDisk(static_cast<long>(error), m_name);
    RaiseWithName(kMsgFileResizeFailed, error);
  }
}

void TFile::AdjustSizeOfFile(long size, long reopenFlags, bool reopen) {
  WaitEndOfCacheWriting();
  // Otherwise Close would cut the file back to the logical size it had before.
  m_flags &= ~OF_LogicalSize;
  // Creating is left out, because it would empty the file when it is opened again.
  // OF_DeleteAtClose is still included, so the reopened file gets back the flag that is cleared
  // below.
  int const remembered = m_flags & ~(OF_TempName | OF_Create);
  TFileName const name = m_name;
  if (GetSize() != size) {
    // An unbuffered handle cannot end a file at any odd byte, so the file is opened again with
    // buffering to set the size. reopen then makes sure that the caller gets the former flags
    // back.
    if (m_flags & OF_NoBuffering) {
      m_flags &= ~OF_DeleteAtClose;
      Close();
      Open(name, OF_ReadWrite);
      reopen = true;
    }
    SetSize(size);
  }
  if (reopen) {
    // This closing is only a step on the way and must not delete the file.
    m_flags &= ~OF_DeleteAtClose;
    Close();
    // -1 leaves the file closed, 0 opens it with the flags it had, and any other value is taken as
    // the new flags.
    if (reopenFlags != -1)
      Open(name,
           (reopenFlags ? static_cast<int>(reopenFlags) : remembered) & ~(OF_Create | OF_TempName));
  }
}

// Writes out the system's or the multimedia I/O's buffers, and empties the latter. The object's
// own write block is not touched; WaitEndOfCacheWriting writes that.
void TFile::FlushBuffers() {
  if (IsMultimedia())
    mmioFlush(static_cast<HMMIO>(m_handle), MMIO_EMPTYBUF);
  else
    FlushFileBuffers(m_handle);
}

void TFile::Flush() const {
  if (IsMultimedia())
    mmioFlush(static_cast<HMMIO>(m_handle), 0);
  else
    FlushFileBuffers(m_handle);
}

void TFile::Lock(long offset, unsigned long length) {
  // The upper halves of offset and length are 0, so the range has to start within the first 4 GB.
  LockFile(m_handle, static_cast<DWORD>(offset), 0, length, 0);
}

void TFile::Unlock(long offset, unsigned long length) {
  UnlockFile(m_handle, static_cast<DWORD>(offset), 0, length, 0);
}

unsigned long TFile::GetAttributes() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!m_handle || !GetFileInformationByHandle(m_handle, &info))
    return FA_None;
  return TranslateOSAttributeFlags(info.dwFileAttributes);
}

bool TFile::GetDateTime(FILETIME* created, FILETIME* accessed, FILETIME* written) const {
  // The times are cleared first, so a caller who ignores the result finds zeros instead of old
  // values.
  for (FILETIME* t : {created, accessed, written})
    if (t)
      *t = FILETIME{};
  return m_handle && GetFileTime(m_handle, created, accessed, written);
}

void TFile::GetDateTime(unsigned short* dosDate, unsigned short* dosTime) const {
  *dosDate = 0;
  *dosTime = 0;
  FILETIME written;
  WORD date = 0, time = 0;
  if (GetDateTime(nullptr, nullptr, &written) && FileTimeToDosDateTime(&written, &date, &time)) {
    *dosDate = date;
    *dosTime = time;
  }
}

bool TFile::SetDateTime(FILETIME const* created, FILETIME const* accessed,
                        FILETIME const* written) {
  return m_handle && SetFileTime(m_handle, created, accessed, written);
}

// Existence and deletion.

bool TFile::Exist(TFileName const& name, EType kind) {
  if (name.IsEmpty())
    return false;
  DWORD attributes = GetFileAttributesA(Ansi(name).c_str());
  // A refusal still shows that something has this name, so it counts as existing for whatever kind
  // was asked, since the kind cannot be found out.
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_ACCESS_DENIED;
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return kind == T_File ? !folder : kind == T_Folder ? folder : true;
}

// Returns true when there is no file to delete, and also when the name belongs to a folder, which
// stays as it is. With forceReadOnly, a refused deletion is tried once more after the read-only
// attribute has been removed.
bool TFile::Delete(TFileName const& name, bool throwOnError, bool forceReadOnly) {
  if (!Exist(name, T_File))
    return true;
  TString<char> ansi = Ansi(name);
  if (DeleteFileA(ansi.c_str()))
    return true;
  DWORD error = GetLastError();
  if (forceReadOnly && IsReadOnly(name)) {
    if (SetAttributes(name, GetAttributes(name) & ~FA_ReadOnly, throwOnError)) {
      if (DeleteFileA(ansi.c_str()))
        return true;
      error = GetLastError();
    }
  }
  if (throwOnError)
    Raise(kMsgFileDeleteFailed, error);
  return false;
}

bool TFile::GetInfo(TFileName const& name, WIN32_FIND_DATAA* data) {
  if (name.IsEmpty())
    return false;
  // Fills data from the first entry that matches, as the name may contain wildcards.
  HANDLE find = FindFirstFileA(Ansi(name).c_str(), data);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  FindClose(find);
  return true;
}

// Returns quietly for any other error, so callers can put it in front of their own message. The
// name is completed first, because the message tells the drive and a relative name has none.
void TFile::ThrowExceptionIfFullDisk(long errorCode, TFileName const& name) {
  if (errorCode != ERROR_HANDLE_DISK_FULL && errorCode != ERROR_DISK_FULL)
    return;
  char buffer[1024];
  buffer[0] = 0;
  TFileName full(FullAnsi(name));
  BuildString(buffer, sizeof buffer, kMsgDiskFull, Ansi(full.GetDrive(nullptr, false).c_str()));
  TExceptionThrower(false).SetAndThrow(buffer, static_cast<unsigned long>(errorCode));
}

void TFile::SubscribeToFileCloseEvent(TCloseCallback callback, void* userData) {
  s_closeNotifier.Subscribe(nullptr, 0, callback, userData);
}

void TFile::UnsubscribeToFileCloseEvent(TCloseCallback callback, void* userData) {
  s_closeNotifier.Unsubscribe(0, callback, userData);
}

TFile* TFile::GetClosingFile(long a, long d) {
  // Each half goes through 32 unsigned bits. Without that, a lower half with its top bit set would
  // be negative and would fill the upper half with ones.
  std::uint64_t address = static_cast<std::uint32_t>(a) |
                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(d)) << 32;
  return reinterpret_cast<TFile*>(static_cast<std::uintptr_t>(address));
}

// Asynchronous reads.

bool TFile::ReadAsync(void* dest, long size, unsigned long offset, void* event) {
  // The read goes to the given offset and leaves m_position alone. dest has to stay valid until
  // the read is over, since the system writes into it; Close ends reads that are still running.
  if (!m_handle || IsMultimedia() || size < 0)
    return false;
  // Requests known to be over are given back first.
  for (TAsyncRead** link = &m_asyncReads; *link;) {
    TAsyncRead* request = *link;
    if (HasOverlappedIoCompleted(&request->overlapped)) {
      *link = request->next;
      delete request;
    } else {
      link = &request->next;
    }
  }
  // A signal left from an earlier read would make the caller believe that this one is finished.
  ResetEvent(event);
  auto* request = new TAsyncRead{};
  request->overlapped.Offset = offset;
  request->overlapped.hEvent = event;
  // ERROR_IO_PENDING is the normal answer for a read that has started. For a real failure the
  // error is kept across the delete, which might change it.
  if (!ReadFile(m_handle, dest, static_cast<DWORD>(size), nullptr, &request->overlapped) &&
      GetLastError() != ERROR_IO_PENDING) {
    DWORD error = GetLastError();
    delete request;
    SetLastError(error);
    return false;
  }
  request->next = m_asyncReads;
  m_asyncReads = request;
  return true;
}

// The completion is read from the request itself rather than from the
// caller's event, which the caller may have reset already: waiting on it
// would never end.
void TFile::EndAsyncReads() {
  if (!m_asyncReads)
    return;
  bool pending = false;
  for (TAsyncRead* r = m_asyncReads; r; r = r->next)
    pending = pending || !HasOverlappedIoCompleted(&r->overlapped);
  // CancelIo reaches only the reads started by the calling thread, so those of other threads still
  // have to run out in the loop below.
  if (pending)
    CancelIo(m_handle);
  // Taken once, so the ten seconds are shared by all requests instead of given to each. The
  // unsigned subtraction also holds when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
  DWORD const start = GetTickCount();
  while (TAsyncRead* request = m_asyncReads) {
    while (!HasOverlappedIoCompleted(&request->overlapped) &&
           GetTickCount() - start < kAsyncReadGraceMs)
      Sleep(1);
    m_asyncReads = request->next;
    // A read the system would not give up keeps its request: freeing it
    // would let the system write into freed memory.
    if (HasOverlappedIoCompleted(&request->overlapped))
      delete request;
  }
}
