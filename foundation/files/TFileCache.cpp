/*
 * Loads whole files on a worker thread and passes them to a consumer through a ready list, then
 * keeps returned entries in an archive so that a later pass can skip the disk. An entry has one
 * owner at a time: the ready list, the consumer or the archive. One lock guards both lists and
 * their byte counts, while two events hold the worker back when too much is waiting and tell the
 * consumer that a file is ready. File lists and patterns are set between passes, as the worker
 * reads them without the lock.
 */
#include "foundation/files/TFileCache.h"

#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/time/TTime.h"

#include <cstring>

namespace {

EFoundFileResult OfferFile(TFileName const& name, EFoundFileType type, WIN32_FIND_DATAA const& data,
                           void* userData) {
  auto* cache = static_cast<TFileCache*>(userData);
  if (type != FFT_File)
    return cache->IsStopRequested() ? FFR_Stop : FFR_Continue;
  if (!cache->IsStopRequested())
    cache->GetFile(name, data);
  return cache->IsStopRequested() ? FFR_Stop : FFR_Continue;
}

} // namespace

// Takes ownership of contents, which must come from NH_Heap because the destructor frees it there.
TFileInCache::TFileInCache(TFileName const& name, WIN32_FIND_DATAA const& data, void* contents)
    : TFileName(name), m_hash(0), m_contents(contents), m_findData(data) {}

TFileInCache::~TFileInCache() {
  if (m_contents)
    NH_Heap::FreeMem(m_contents);
}

unsigned int TFileInCache::GetHash() {
  if (m_hash == 0)
    m_hash = GetHashedValue();
  return m_hash;
}

TFileCache::TFileCache(long maximumReadyBytes, long maximumArchivedBytes)
    : TThread("FileCache"), m_files(true), m_ready(true), m_archive(true), m_readyBytes(0),
      m_archivedBytes(0), m_maximumReadyBytes(maximumReadyBytes),
      m_maximumArchivedBytes(maximumArchivedBytes), m_stopRequest(false), m_error(0),
      m_roomEvent(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      m_dataEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_started(false) {}

TFileCache::~TFileCache() {
  // A worker still running would use what goes away now.
  EndParallelReading();
  CloseHandle(m_roomEvent);
  CloseHandle(m_dataEvent);
}

void TFileCache::SetFileList(TFlexList<TFileName> const& files) {
  m_files = files;
}

void TFileCache::SetFileList(TMultiFileSearchPattern const& pattern) {
  m_pattern = pattern;
}

bool TFileCache::IsStopRequested() const {
  return m_stopRequest.load();
}

unsigned long TFileCache::MainLoop() {
  try {
    if (m_files.GetFirst()) {
      for (TListElement* e = m_files.GetFirst(); e && !IsStopRequested(); e = e->GetNext()) {
        TFileName const& name = *static_cast<TFileName*>(e);
        WIN32_FIND_DATAA data;
        if (TFile::GetInfo(name, &data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          GetFile(name, data);
      }
    } else {
      TFile::TraverseDirectories(m_pattern, &OfferFile, this, nullptr, nullptr, nullptr,
                                 TFileTime(), nullptr);
    }
  } catch (...) {
    // A load that raises ends the whole pass: later files are not tried, and only Error() tells
    // the consumer this from a normal end.
    m_error = 1;
  }
  return 0;
}

TFileInCache* TFileCache::GetFile(TFileName const& name, WIN32_FIND_DATAA const& data) {
  // The budget is checked before a load, so one file can pass it: with a limit of 1000 and 900
  // bytes ready, a 500-byte file still goes in, makes 1400 and closes the room.
  WaitForSingleObject(m_roomEvent, INFINITE);
  // The stop request wakes the worker through the room event.
  if (IsStopRequested())
    return nullptr;
  TFileInCache* entry = GetFromArchive(name, data);
  if (!entry) {
    unsigned int size = 0;
    void* contents = TFile::LoadFile(name, &size, nullptr, false);
    entry = new TFileInCache(name, data, contents);
  }
  TAutoCriticalSection lock(m_lock);
  m_ready.Append(entry);
  m_readyBytes += static_cast<long>(entry->GetSize());
  if (m_readyBytes >= m_maximumReadyBytes)
    ResetEvent(m_roomEvent);
  SetEvent(m_dataEvent);
  return entry;
}

TFileInCache* TFileCache::GetFromArchive(TFileName const& name, WIN32_FIND_DATAA const& data) {
  unsigned int const hash = name.GetHashedValue();
  TAutoCriticalSection lock(m_lock);
  TListElement* e = m_archive.GetFirst();
  while (e) {
    auto* entry = static_cast<TFileInCache*>(e);
    // Step on before the entry is detached or deleted, since either would lose the way to the next
    // one.
    e = e->GetNext();
    if (entry->GetHash() != hash || entry->Compare(name, 0) != 0)
      continue;
    m_archive.Detach(entry);
    m_archivedBytes -= static_cast<long>(entry->GetSize());
    WIN32_FIND_DATAA const& kept = entry->GetFindData();
    // The name matches, but a changed date makes the loaded data stale; the entry is then deleted
    // and GetFile reads the file again.
    if (CompareFileTime(&kept.ftCreationTime, &data.ftCreationTime) == 0 &&
        CompareFileTime(&kept.ftLastWriteTime, &data.ftLastWriteTime) == 0)
      return entry;
    delete entry;
  }
  return nullptr;
}

TFileInCache* TFileCache::GetNextFile() {
  // The worker's end sets no event, so the wait runs in 50 ms slices to notice it.
  while (WaitForSingleObject(m_dataEvent, 50) != WAIT_OBJECT_0) {
    if (!m_started || IsTerminated()) {
      // The worker may have left a last file just before it ended.
      if (WaitForSingleObject(m_dataEvent, 0) != WAIT_OBJECT_0)
        return nullptr;
      break;
    }
  }
  TAutoCriticalSection lock(m_lock);
  auto* entry = static_cast<TFileInCache*>(m_ready.DetachFirst());
  if (!m_ready.GetFirst())
    ResetEvent(m_dataEvent);
  if (!entry)
    return nullptr;
  m_readyBytes -= static_cast<long>(entry->GetSize());
  // Equality must reopen the room: with a limit of 0 the count only gets back down to 0.
  if (m_readyBytes <= m_maximumReadyBytes)
    SetEvent(m_roomEvent);
  return entry;
}

void TFileCache::ReleaseFile(TFileInCache* entry) {
  if (!entry)
    return;
  TAutoCriticalSection lock(m_lock);
  if (m_maximumArchivedBytes == 0) {
    delete entry;
    return;
  }
  entry->GetHash();
  m_archive.Append(entry);
  m_archivedBytes += static_cast<long>(entry->GetSize());
  // Oldest first: with a limit of 1000 and entries of 600 and 300, releasing 400 makes 1300 and
  // drops the 600. An entry above the limit by itself is dropped too, so the caller must not use
  // it after this call.
  while (m_archivedBytes > m_maximumArchivedBytes && m_archive.GetFirst()) {
    auto* oldest = static_cast<TFileInCache*>(m_archive.DetachFirst());
    m_archivedBytes -= static_cast<long>(oldest->GetSize());
    delete oldest;
  }
}

void TFileCache::StartParallelReading() {
  EndParallelReading();
  ResetEvent(m_dataEvent);
  SetEvent(m_roomEvent);
  m_error = 0;
  m_stopRequest = false;
  {
    TAutoCriticalSection lock(m_lock);
    m_readyBytes = 0;
    m_ready.DeleteAll();
  }
  m_started = SetupAndRun(this, THREAD_PRIORITY_NORMAL, false, 0);
}

void TFileCache::EndParallelReading() {
  // The flag is set before the event, so that a worker waiting for room wakes up and sees it.
  m_stopRequest = true;
  SetEvent(m_roomEvent);
  if (m_started) {
    // Waited for without the lock, which the worker needs to append a file it is still loading;
    // the loop below then collects that one too.
    WaitForEnd(INFINITE);
    m_started = false;
  }
  for (;;) {
    TFileInCache* entry;
    {
      TAutoCriticalSection lock(m_lock);
      entry = static_cast<TFileInCache*>(m_ready.DetachFirst());
      if (entry)
        m_readyBytes -= static_cast<long>(entry->GetSize());
    }
    if (!entry)
      break;
    ReleaseFile(entry);
  }
  ResetEvent(m_dataEvent);
}

void TFileCache::FlushArchive() {
  TAutoCriticalSection lock(m_lock);
  m_archive.DeleteAll();
  m_archivedBytes = 0;
}
