// Sequential access, forwards or backwards, to data that lies in files: each
// channel has a current buffer of file data and hands out virtual pointers,
// plain addresses that stand for file offsets. The caller moves a pointer
// itself and validates it when it leaves the safe part of the buffer. One
// thread uses a buffer at a time.
#ifndef FOUNDATION_FILES_TMULTIFILEBUFFER_H
#define FOUNDATION_FILES_TMULTIFILEBUFFER_H

#include "foundation/BascorApi.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/memory/TMemoryBlock.h"

class TBufferedFile;

class BASCOR_API TMultiFileBuffer {
public:
  enum EMode { M_Read = 0, M_Write = 1 };
  // Stands for the thread that first asks this buffer for a pointer.
  static constexpr long kThreadProcessId = static_cast<long>(0xC0000000ul);

  struct BASCOR_API TBuffer {
    using TLoader = bool (*)(TMultiFileBuffer& owner, TBuffer& buffer);

    // Clears every field but the memory, which the caller gives back first.
    void ResetFields();
    bool IsPending() const { return pendingLength >= 0; }
    bool IsFree() const { return file == nullptr; }

    // While the range is pending: the offset of the first data byte from the
    // start of the memory; once loaded, its address.
    char* start;
    TMemoryBlock memory;
    long fileOffset;
    long length;
    long users;
    TMemoryBlock writeBlock;
    long writeFill;
    long writePending;
    long writePosition;
    TFileObject* file;
    TMemoryMappedFile* mappedFile;
    TMemoryMappedFile::TView* view;
    long pendingStart;
    long pendingLength;
    long stamp;
    long extraHead;
    TLoader loader;
    bool backward;
    bool atEnd;
  };

  struct TChannelRecord {
    char* start;
    char* end;
    char* backwardLimit;
    char* forwardLimit;
    long fileOffset;
    long bufferIndex;
  };

  TMultiFileBuffer(EMode mode, long channels, long buffers, TFile::ECacheMode lowLevelCacheMode,
                   long processId, long cacheRemanence);
  // A copy takes the settings, with empty buffers of its own.
  TMultiFileBuffer(TMultiFileBuffer const& other);
  TMultiFileBuffer& operator=(TMultiFileBuffer const& other);
  virtual ~TMultiFileBuffer();

  void Reset();
  // Frees the arrays that destroyed buffers left for reuse.
  static void End();

  // Null when the data cannot be read, is not loaded yet (commit status off)
  // or lies outside the file's data.
  void* GetVirtualPointer(long fileOffset, int channel) {
    return GetVirtualPointer(fileOffset, channel, true);
  }
  void* GetVirtualPointerBackward(long fileOffset, int channel) {
    return GetVirtualPointer(fileOffset, channel, false);
  }
  void* GetVirtualPointer(long fileOffset, int channel, bool forward);
  // A pointer past the forward limit (or before the backward limit) is
  // replaced by one for the same file offset in a buffer that runs on from it.
  void ValidateVirtualPointer(void** pointer, int channel);
  void ValidateVirtualPointerBackward(void** pointer, int channel);
  long VirtualPointerToFileOffset(void const* pointer, int channel) const;
  long GetAvailableBytesFromVirtualPointer(void const* pointer, int channel) const;
  long GetAvailableBytesBeforeVirtualPointer(void const* pointer, int channel) const;
  void* GetStartOfCurrentBuffer(int channel) const { return m_channels[channel].start; }
  void* GetEndOfCurrentBuffer(int channel) const { return m_channels[channel].end; }

  // The buffer owns the file from here on; a previous one is deleted.
  void AdoptCurrentFile(TBufferedFile* file, int channel);
  TBufferedFile* GetCurrentFile(int channel) const { return m_files[channel]; }
  void StopUsingFile(TFileObject const& file);

  // Write mode. upTo < 0 keeps a partial write block pending, unless the file
  // is to be let go (stopUsing), which writes it out first.
  void ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags, bool reopen,
                       int channel, bool stopUsing);
  void FlushCurrentWriteBuffer(long upTo, int channel, bool stopUsing) {
    ValidateWriting(upTo, -1, 0, false, channel, stopUsing);
  }

  void SetCommitStatus(bool commit) { m_commit = commit; }
  bool GetCommitStatus() const { return m_commit; }
  long GetNumChannel() const { return m_numChannels; }
  long GetNumBuffers() const { return m_numBuffers; }
  long GetCacheRemanence() const { return m_cacheRemanence; }
  long GetProcessId() const { return m_processId; }
  bool WriteMode() const { return m_writeMode; }
  void NotifySomethingRead() { m_somethingRead = true; }
  TFile::ECacheMode GetLowLevelCacheMode() const { return m_lowLevelCacheMode; }
  void NotifyNewMacroPass() { ++m_macroPass; }
  long GetWriteCount() const { return m_writeCount; }
  void IncrementWriteCount() { ++m_writeCount; }

  // The record of the buffer a channel reads from, for the buffered files.
  TChannelRecord& GetChannelRecord(int channel) { return m_channels[channel]; }
  TBuffer* GetCurrentBuffer(int channel);

private:
  void CopySettings(TMultiFileBuffer const& other);
  void ObtainDynamicData();
  void ReturnDynamicData();
  void ReleaseBuffer(TBuffer& buffer);
  void EmptyChannel(int channel);
  void MakeCurrent(int channel, long index);
  void MoveToFront(long orderPosition);
  long ChooseBuffer(TFileObject const* file, long fileBuffers);
  void* UpdateBufferForward(void* pointer, int channel);
  void* UpdateBufferBackward(void* pointer, int channel);

  TChannelRecord* m_channels;
  TBuffer* m_buffers;
  long* m_order;
  long m_buffersInUse;
  long m_numBuffers;
  TBufferedFile** m_files;
  long m_numChannels;
  long m_maxBuffersPerFile;
  long m_macroPass;
  long m_cacheRemanence;
  long m_processId;
  long m_writeCount;
  bool m_commit;
  bool m_somethingRead;
  EMode m_mode;
  TFile::ECacheMode m_lowLevelCacheMode;
  bool m_writeMode;
};

#endif
