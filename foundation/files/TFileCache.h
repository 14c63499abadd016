// Whole files loaded ahead of their consumer: a worker thread walks a list of
// files (or a search pattern) and loads each one into memory; the consumer
// takes them one by one and hands them back, and entries handed back stay in
// an archive, up to a byte budget, for a later pass over unchanged files.
#ifndef FOUNDATION_FILES_TFILECACHE_H
#define FOUNDATION_FILES_TFILECACHE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileSearchPattern.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/threads/TThread.h"

#include <windows.h>

#include <atomic>

// One loaded file: its name, its data (owned) and its directory entry.
class BASCOR_API TFileInCache : public TFileName {
public:
  TFileInCache(TFileName const& name, WIN32_FIND_DATAA const& data, void* contents);
  ~TFileInCache() override;
  TFileInCache(TFileInCache const&) = delete;
  TFileInCache& operator=(TFileInCache const&) = delete;

  void* GetContents() const { return m_contents; }
  unsigned long GetSize() const { return m_findData.nFileSizeLow; }
  WIN32_FIND_DATAA const& GetFindData() const { return m_findData; }
  // The name's hash value, computed once.
  unsigned int GetHash();

private:
  unsigned int m_hash;
  void* m_contents;
  WIN32_FIND_DATAA m_findData;
};

class BASCOR_API TFileCache : public TThread {
public:
  // 0 archived bytes keeps no archive.
  TFileCache(long maximumReadyBytes, long maximumArchivedBytes);
  // The owner ends the parallel reading first.
  ~TFileCache() override;
  TFileCache(TFileCache const&) = delete;
  TFileCache& operator=(TFileCache const&) = delete;

  // A non-empty file list is walked in place of the pattern.
  void SetFileList(TFlexList<TFileName> const& files);
  void SetFileList(TMultiFileSearchPattern const& pattern);

  void StartParallelReading();
  // Stops the worker and archives the files still ready.
  void EndParallelReading();
  // The next loaded file, owned by the caller until ReleaseFile; null once
  // the worker has ended and nothing is ready.
  TFileInCache* GetNextFile();
  void ReleaseFile(TFileInCache* entry);
  void FlushArchive();
  // 1 when the worker stopped on a failure.
  long Error() const { return m_error; }

  // The worker's steps.
  TFileInCache* GetFile(TFileName const& name, WIN32_FIND_DATAA const& data);
  TFileInCache* GetFromArchive(TFileName const& name, WIN32_FIND_DATAA const& data);
  bool IsStopRequested() const;

protected:
  unsigned long MainLoop() override;

private:
  TCriticalSection m_lock;
  TFlexList<TFileName> m_files;
  TMultiFileSearchPattern m_pattern;
  TDoubleList m_ready;
  TDoubleList m_archive;
  long m_readyBytes;
  long m_archivedBytes;
  long m_maximumReadyBytes;
  long m_maximumArchivedBytes;
  std::atomic<bool> m_stopRequest;
  std::atomic<long> m_error;
  HANDLE m_roomEvent;
  HANDLE m_dataEvent;
  bool m_started;
};

#endif
