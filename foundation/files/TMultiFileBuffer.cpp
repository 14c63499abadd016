/*
 * Serves several files, one per channel, from a limited set of buffers and turns file offsets into
 * memory pointers. A file is adopted for a channel first; GetVirtualPointer then looks for a
 * buffer holding the wanted frame, or picks one and lets the file fill it. MakeCurrent records
 * that buffer's window for the channel, and the validate calls compare pointers with the window to
 * decide when to move on. m_order lists buffer indices, the most recently used first, with the
 * first m_buffersInUse positions taken. Only the process-wide pool of arrays is locked; a single
 * buffer object has no lock of its own.
 */
#include "foundation/files/TMultiFileBuffer.h"

#include "foundation/files/TBufferedFile.h"
#include "foundation/sync/TCriticalSection.h"

#include <windows.h>

#include <algorithm>

namespace {

// The arrays of one buffer, kept by destroyed buffers for the next buffer of
// the same shape, so that opening and closing players does not churn the heap.
struct TDynamicData {
  long channels;
  long buffers;
  TMultiFileBuffer::TChannelRecord* records;
  TMultiFileBuffer::TBuffer* bufferArray;
  long* order;
  TBufferedFile** files;

  // Resetting the fields marks the slot empty, since a null records pointer is the sign of a free
  // slot, and makes a second call harmless.
  void Free() {
    delete[] records;
    delete[] bufferArray;
    delete[] order;
    delete[] files;
    *this = TDynamicData{0, 0, nullptr, nullptr, nullptr, nullptr};
  }
};

long const kPoolSlots = 10;

struct TDynamicDataPool {
  TDynamicData slots[kPoolSlots] = {};
  long used = 0;

  ~TDynamicDataPool() { FreeAll(); }
  void FreeAll() {
    for (TDynamicData& slot : slots) {
      slot.Free();
    }
    used = 0;
  }
};

// Built with the process-wide locks, before the library's global object; the
// pool goes with it at unload.
__attribute__((init_priority(204))) TCriticalSection s_poolLock;
// Defined after the lock, so it is destroyed before it.
__attribute__((init_priority(204))) TDynamicDataPool s_pool;

// Rounds toward minus infinity, where C++ division rounds toward zero: -5 / 4 gives -1 with a
// remainder, which becomes -2 here. Offsets before the data start need this to land on the frame
// below them.
long FloorDiv(long a, long b) {
  long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// Leaves memory and writeBlock alone, so they must have been given back or cleared by the caller.
void TMultiFileBuffer::TBuffer::ResetFields() {
  start = nullptr;
  fileOffset = 0;
  length = 0;
  users = 0;
  writeFill = 0;
  writePending = 0;
  writePosition = 0;
  file = nullptr;
  mappedFile = nullptr;
  view = nullptr;
  pendingStart = -1;
  pendingLength = -1;
  stamp = -1;
  extraHead = 0;
  loader = nullptr;
  backward = false;
  atEnd = false;
}

TMultiFileBuffer::TMultiFileBuffer(EMode mode, long channels, long buffers,
                                   TFile::ECacheMode lowLevelCacheMode, long processId,
                                   long cacheRemanence)
    : m_channels(nullptr), m_buffers(nullptr), m_order(nullptr), m_buffersInUse(0), m_numBuffers(0),
      m_files(nullptr), m_numChannels(std::max(channels, 1L)), m_maxBuffersPerFile(0),
      m_macroPass(-1), m_cacheRemanence(cacheRemanence), m_processId(processId), m_writeCount(0),
      m_commit(true), m_somethingRead(false), m_mode(mode), m_lowLevelCacheMode(lowLevelCacheMode),
      m_writeMode(mode != M_Read) {
  // Writing needs one block per channel, as each file fills its block in sequence. Reading gets at
  // least two buffers per channel: 3 channels with 4 buffers requested end up with 6.
  if (m_writeMode) {
    m_numBuffers = m_numChannels;
    m_maxBuffersPerFile = 1;
  } else {
    // A channel keeps its current buffer while the next one is filled.
    m_numBuffers = std::max(buffers, 2 * m_numChannels);
    m_maxBuffersPerFile = m_numBuffers;
  }
  // Must come last, because the array sizes depend on the counts settled above.
  ObtainDynamicData();
}

TMultiFileBuffer::TMultiFileBuffer(TMultiFileBuffer const& other)
    : m_channels(nullptr), m_buffers(nullptr), m_order(nullptr), m_buffersInUse(0), m_numBuffers(0),
      m_files(nullptr), m_numChannels(0) {
  CopySettings(other);
  ObtainDynamicData();
}

TMultiFileBuffer& TMultiFileBuffer::operator=(TMultiFileBuffer const& other) {
  if (this != &other) {
    // The old contents go first, while the counts still describe the old arrays: ReturnDynamicData
    // labels the arrays with those counts, and a wrong label would hand them to a buffer of
    // another shape.
    Reset();
    ReturnDynamicData();
    CopySettings(other);
    ObtainDynamicData();
  }
  return *this;
}

// Sharing the arrays would let two buffers release the same memory; a copy
// starts empty instead.
void TMultiFileBuffer::CopySettings(TMultiFileBuffer const& other) {
  m_numBuffers = other.m_numBuffers;
  m_numChannels = other.m_numChannels;
  m_maxBuffersPerFile = other.m_maxBuffersPerFile;
  m_macroPass = other.m_macroPass;
  m_cacheRemanence = other.m_cacheRemanence;
  m_processId = other.m_processId;
  m_writeCount = other.m_writeCount;
  m_commit = other.m_commit;
  m_somethingRead = other.m_somethingRead;
  m_mode = other.m_mode;
  m_lowLevelCacheMode = other.m_lowLevelCacheMode;
  m_writeMode = other.m_writeMode;
  m_buffersInUse = 0;
}

// Releasing a buffer writes nothing to its file, so pending output has to be passed to
// ValidateWriting beforehand.
TMultiFileBuffer::~TMultiFileBuffer() {
  if (m_somethingRead && m_lowLevelCacheMode == TFile::CM_Sequential) {
    TFile::FlushReadCache(static_cast<int>(m_processId));
  }
  for (long i = 0; i < m_numBuffers; ++i) {
    if (!m_buffers[i].IsFree() || !m_buffers[i].memory.IsEmpty()) {
      ReleaseBuffer(m_buffers[i]);
    }
  }
  for (long c = 0; c < m_numChannels; ++c) {
    delete m_files[c];
    m_files[c] = nullptr;
  }
  ReturnDynamicData();
}

void TMultiFileBuffer::ObtainDynamicData() {
  TDynamicData data{0, 0, nullptr, nullptr, nullptr, nullptr};
  {
    TAutoCriticalSection lock(s_poolLock);
    for (TDynamicData& slot : s_pool.slots) {
      // Both counts must match exactly, because the arrays carry no spare room. The slot is
      // emptied under the lock so that no other buffer can take the same arrays.
      if (slot.records && slot.channels == m_numChannels && slot.buffers == m_numBuffers) {
        data = slot;
        slot = TDynamicData{0, 0, nullptr, nullptr, nullptr, nullptr};
        --s_pool.used;
        break;
      }
    }
  }
  if (!data.records) {
    data.channels = m_numChannels;
    data.buffers = m_numBuffers;
    data.records = new TChannelRecord[m_numChannels];
    data.bufferArray = new TBuffer[m_numBuffers];
    data.order = new long[m_numBuffers];
    data.files = new TBufferedFile*[m_numChannels];
  }
  m_channels = data.records;
  m_buffers = data.bufferArray;
  m_order = data.order;
  m_files = data.files;
  // Pooled arrays still carry the state of their last user and new ones may be uninitialised, so
  // both are set up the same way here.
  for (long c = 0; c < m_numChannels; ++c) {
    m_files[c] = nullptr;
    EmptyChannel(static_cast<int>(c));
  }
  for (long i = 0; i < m_numBuffers; ++i) {
    m_buffers[i].memory.Clear();
    m_buffers[i].writeBlock.Clear();
    m_buffers[i].ResetFields();
    m_order[i] = i;
  }
  m_buffersInUse = 0;
}

void TMultiFileBuffer::ReturnDynamicData() {
  if (!m_channels) {
    return;
  }
  // The members are cleared before the arrays become visible in the pool, so no two owners ever
  // hold them. Buffers must have been released by now, because the next user merely clears their
  // memory fields. With all slots taken the arrays are freed, outside the lock.
  TDynamicData data{m_numChannels, m_numBuffers, m_channels, m_buffers, m_order, m_files};
  m_channels = nullptr;
  m_buffers = nullptr;
  m_order = nullptr;
  m_files = nullptr;
  {
    TAutoCriticalSection lock(s_poolLock);
    for (TDynamicData& slot : s_pool.slots) {
      if (!slot.records) {
        slot = data;
        ++s_pool.used;
        return;
      }
    }
  }
  data.Free();
}

// Arrays of buffers still alive are not affected and may enter the pool again later.
void TMultiFileBuffer::End() {
  TAutoCriticalSection lock(s_poolLock);
  s_pool.FreeAll();
}

void TMultiFileBuffer::ReleaseBuffer(TBuffer& buffer) {
  // Memory of a view belongs to the mapped file: it goes back by reference count and the field is
  // only cleared. Other memory returns to the page cache. The fields are reset last, since the
  // view and its file are needed until then.
  if (buffer.view) {
    if (buffer.mappedFile) {
      buffer.mappedFile->Release(buffer.view);
    }
    buffer.memory.Clear();
  } else {
    FreeCachedPageAlignedMemory(buffer.memory);
  }
  FreeCachedPageAlignedMemory(buffer.writeBlock);
  buffer.ResetFields();
}

// Does not lower the user count of the buffer the channel held. Callers release that buffer as
// well, which sets its count to 0.
void TMultiFileBuffer::EmptyChannel(int channel) {
  m_channels[channel] = TChannelRecord{nullptr, nullptr, nullptr, nullptr, 0, -1};
}

void TMultiFileBuffer::Reset() {
  for (long p = 0; p < m_buffersInUse; ++p) {
    ReleaseBuffer(m_buffers[m_order[p]]);
  }
  for (long c = 0; c < m_numChannels; ++c) {
    delete m_files[c];
    m_files[c] = nullptr;
    EmptyChannel(static_cast<int>(c));
  }
  for (long i = 0; i < m_numBuffers; ++i) {
    m_order[i] = i;
  }
  m_buffersInUse = 0;
}

// Several channels may stand on the same buffer, so all of them are checked before it is released.
// The buffer keeps its place among those in use; without users it can be chosen again later.
void TMultiFileBuffer::StopUsingFile(TFileObject const& file) {
  for (long p = 0; p < m_buffersInUse; ++p) {
    long index = m_order[p];
    if (m_buffers[index].file != &file) {
      continue;
    }
    for (long c = 0; c < m_numChannels; ++c) {
      if (m_channels[c].bufferIndex == index) {
        EmptyChannel(static_cast<int>(c));
      }
    }
    ReleaseBuffer(m_buffers[index]);
  }
}

TMultiFileBuffer::TBuffer* TMultiFileBuffer::GetCurrentBuffer(int channel) {
  long index = m_channels[channel].bufferIndex;
  return index >= 0 ? &m_buffers[index] : nullptr;
}

// Takes ownership of the file and deletes the channel's previous one, unless it is the same
// object. Null just empties the place.
void TMultiFileBuffer::AdoptCurrentFile(TBufferedFile* file, int channel) {
  if (m_files[channel] != file) {
    delete m_files[channel];
  }
  m_files[channel] = file;
  if (!file) {
    return;
  }
  file->m_owner = this;
  file->m_channel = channel;
  if (m_writeMode) {
    file->AdjustWriteBufferSize();
  } else if (file->m_frameSize > 0) {
    // Reads are rounded up to whole frames so that no frame is split at the end of a buffer: a
    // read size of 65536 with frames of 6 bytes becomes 10923 frames, or 65538 bytes.
    long frames = (file->m_readSize + file->m_frameSize - 1) / file->m_frameSize;
    file->m_readSize = frames * file->m_frameSize;
  }
}

// Keeps the relative order of the others: moving position 2 of 2, 0, 1 gives 1, 2, 0.
void TMultiFileBuffer::MoveToFront(long orderPosition) {
  long index = m_order[orderPosition];
  for (long p = orderPosition; p > 0; --p) {
    m_order[p] = m_order[p - 1];
  }
  m_order[0] = index;
}

void TMultiFileBuffer::MakeCurrent(int channel, long index) {
  TChannelRecord& record = m_channels[channel];
  // The user count tells how many channels stand on a buffer and protects it from being refilled.
  // Staying on the same buffer leaves the count alone but still refreshes the window, since start
  // and length may have changed.
  if (record.bufferIndex != index) {
    if (record.bufferIndex >= 0) {
      --m_buffers[record.bufferIndex].users;
    }
    ++m_buffers[index].users;
  }
  TBuffer const& buffer = m_buffers[index];
  long element = m_files[channel] ? m_files[channel]->GetElementSize() : 0;
  record.start = buffer.start;
  record.end = buffer.start + buffer.length;
  // Beyond forwardLimit no whole element is left ahead, and below backwardLimit none is left
  // behind. With elements of 4 bytes in a buffer of 1000, forward reading is good up to position
  // 996 and backward reading from position 4.
  record.backwardLimit = record.start + element;
  record.forwardLimit = record.end - element;
  record.fileOffset = buffer.fileOffset;
  record.bufferIndex = index;
}

// The order position of the buffer to fill for a file that holds fileBuffers
// buffers, or -1.
long TMultiFileBuffer::ChooseBuffer(TFileObject const* file, long fileBuffers) {
  bool fileFull = fileBuffers >= m_maxBuffersPerFile;
  if (m_buffersInUse >= m_numBuffers || fileFull) {
    if (m_writeMode) {
      // Its write block continues where the file's data stops.
      for (long p = 0; p < m_buffersInUse; ++p) {
        if (m_buffers[m_order[p]].file == file) {
          return p;
        }
      }
    }
    // Searches from the least recently used end and skips buffers a channel stands on. A file that
    // has reached its limit may only recycle a buffer of its own, which keeps its share from
    // growing.
    for (long p = m_buffersInUse - 1; p >= 0; --p) {
      TBuffer const& buffer = m_buffers[m_order[p]];
      if (buffer.users == 0 && (!fileFull || buffer.file == file)) {
        return p;
      }
    }
    return -1;
  }
  if (m_macroPass >= 0) {
    for (long p = m_buffersInUse - 1; p >= 0; --p) {
      TBuffer const& buffer = m_buffers[m_order[p]];
      // Buffers not used in this pass or the one before are recycled before a fresh one is
      // started: in pass 7 a stamp of 5 qualifies, while 6 and 7 do not. A negative pass number
      // switches this off.
      if (buffer.users == 0 && buffer.stamp < m_macroPass - 1) {
        return p;
      }
    }
  }
  // The first position beyond those in use, which tells the caller that this buffer is fresh.
  return m_buffersInUse;
}

void* TMultiFileBuffer::GetVirtualPointer(long fileOffset, int channel, bool forward) {
  // The placeholder id is replaced once, by the thread that makes the first request; later
  // requests from other threads keep that id.
  if (m_processId == kThreadProcessId) {
    m_processId = kThreadProcessId + static_cast<long>(GetCurrentThreadId());
  }
  TBufferedFile* owner = m_files[channel];
  if (!owner) {
    return nullptr;
  }
  long const element = owner->GetElementSize();
  long const frame = owner->GetFrameSize();
  long const dataStart = owner->GetDataStart();
  // Going backward, the bytes wanted lie before the offset, so the search uses the element before
  // it. With data from 44, frames of 100 and elements of 4, offset 1044 aligns to 1044 forward but
  // to 944 backward.
  long request = forward ? fileOffset : std::max(fileOffset - element, 0L);
  long aligned = dataStart + FloorDiv(request - dataStart, frame) * frame;
  if (aligned < dataStart && fileOffset >= dataStart) {
    // Stepping back from the data start must not leave the data.
    aligned = dataStart;
  }
  aligned = std::max(aligned, 0L);
  TFileObject* file = &owner->GetFile();

  long chosen = -1;
  long hint = -1;
  long fileBuffers = 0;
  for (long p = 0; p < m_buffersInUse; ++p) {
    long index = m_order[p];
    TBuffer& buffer = m_buffers[index];
    if (buffer.file != file) {
      continue;
    }
    ++fileBuffers;
    // Only a buffer holding the whole frame counts as a hit. Moving it to the front shifts only
    // positions already visited, so the loop can go on.
    if (chosen < 0 && buffer.fileOffset <= aligned &&
        aligned + frame <= buffer.fileOffset + buffer.length) {
      MoveToFront(p);
      chosen = index;
      // A buffer may be reserved without being loaded yet. With m_commit set it is loaded now;
      // otherwise the test further down answers null for it.
      if (buffer.IsPending() && m_commit && buffer.loader && !buffer.loader(*this, buffer)) {
        return nullptr;
      }
      buffer.stamp = m_macroPass;
    } else if (!buffer.IsPending() && buffer.fileOffset > aligned &&
               (hint < 0 || buffer.fileOffset < m_buffers[hint].fileOffset)) {
      // Remembers the nearest loaded buffer of this file that starts after the wanted frame, as a
      // hint for the read. It is an index into m_buffers, so reordering does not disturb it.
      hint = index;
    }
  }

  if (chosen < 0) {
    long position = ChooseBuffer(file, fileBuffers);
    // Happens when no permitted buffer is free of users.
    if (position < 0) {
      return nullptr;
    }
    bool const neverUsed = position >= m_buffersInUse;
    // The index is read before MoveToFront, after which the position names another buffer.
    chosen = m_order[position];
    if (neverUsed) {
      ++m_buffersInUse;
    }
    MoveToFront(position);
    TBuffer& buffer = m_buffers[chosen];
    buffer.stamp = m_macroPass;
    if (m_writeMode) {
      bool const reused = buffer.file == file;
      if (reused) {
        // The flush names no buffer, so the channel has to stand on this one before its bytes are
        // written and the block is used again.
        if (m_channels[channel].bufferIndex != chosen) {
          MakeCurrent(channel, chosen);
        }
        owner->FlushCurrentWriteBuffer(-1);
      } else if (!buffer.IsFree()) {
        ReleaseBuffer(buffer);
        // Releasing reset the stamp to -1, so it is set once more.
        buffer.stamp = m_macroPass;
      }
      owner->OnWriteBufferRequest(aligned, buffer, !reused);
    } else {
      // The hint is dropped when it is the very buffer about to be overwritten.
      owner->OnDataRequest(aligned, buffer, forward,
                           hint == chosen || hint < 0 ? nullptr : &m_buffers[hint]);
    }
  }

  TBuffer& buffer = m_buffers[chosen];
  // An unloaded buffer has no address yet, and a request outside the data
  // has no byte to point at.
  if (buffer.IsPending() || buffer.length == 0 || fileOffset < buffer.fileOffset ||
      fileOffset > buffer.fileOffset + buffer.length) {
    // An offset equal to the buffer's end is allowed, because a backward request at a frame
    // boundary points just behind its data. In the example above the frame from 944 ends at 1044,
    // the offset asked for.
    return nullptr;
  }
  // Done only after the checks, so a failed read request leaves the channel on its earlier window.
  MakeCurrent(channel, chosen);
  return buffer.start + (fileOffset - buffer.fileOffset);
}

// The pointer is converted with the channel's present window, so it must stem from that window,
// though it may lie past its end. Pointers kept from an earlier window give wrong offsets.
void* TMultiFileBuffer::UpdateBufferForward(void* pointer, int channel) {
  return GetVirtualPointer(VirtualPointerToFileOffset(pointer, channel), channel, true);
}

void* TMultiFileBuffer::UpdateBufferBackward(void* pointer, int channel) {
  return GetVirtualPointer(VirtualPointerToFileOffset(pointer, channel), channel, false);
}

// Costs one comparison while a whole element remains ahead. Otherwise the caller's pointer is
// replaced, possibly by null at the end of the data, so it must be tested before use.
void TMultiFileBuffer::ValidateVirtualPointer(void** pointer, int channel) {
  TChannelRecord const& record = m_channels[channel];
  if (record.bufferIndex >= 0 && static_cast<char*>(*pointer) > record.forwardLimit) {
    *pointer = UpdateBufferForward(*pointer, channel);
  }
}

void TMultiFileBuffer::ValidateVirtualPointerBackward(void** pointer, int channel) {
  TChannelRecord const& record = m_channels[channel];
  if (record.bufferIndex >= 0 && static_cast<char*>(*pointer) < record.backwardLimit) {
    *pointer = UpdateBufferBackward(*pointer, channel);
  }
}

long TMultiFileBuffer::VirtualPointerToFileOffset(void const* pointer, int channel) const {
  TChannelRecord const& record = m_channels[channel];
  // A pointer 100 bytes behind the start of a window that begins at file offset 8192 gives 8292.
  return static_cast<long>(static_cast<char const*>(pointer) - record.start) + record.fileOffset;
}

// Counts only to the end of the current window, not of the file, and turns negative for a pointer
// past it.
long TMultiFileBuffer::GetAvailableBytesFromVirtualPointer(void const* pointer, int channel) const {
  return static_cast<long>(m_channels[channel].end - static_cast<char const*>(pointer));
}

long TMultiFileBuffer::GetAvailableBytesBeforeVirtualPointer(void const* pointer,
                                                             int channel) const {
  return static_cast<long>(static_cast<char const*>(pointer) - m_channels[channel].start);
}

void TMultiFileBuffer::ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags,
                                       bool reopen, int channel, bool stopUsing) {
  TBufferedFile* file = m_files[channel];
  if (!file) {
    return;
  }
  if (stopUsing && upTo < 0) {
    // Letting the file go returns its write block: the pending bytes are
    // written first rather than lost.
    if (TBuffer* current = GetCurrentBuffer(channel)) {
      // Without a current buffer the negative value is passed on unchanged.
      upTo = current->fileOffset + current->length;
    }
  }
  file->ValidateWriting(upTo, newFileSize, reopenFlags, reopen);
  if (stopUsing) {
    // Has to follow the write, since it returns the block holding the bytes. The file object
    // itself remains adopted by the channel.
    StopUsingFile(file->GetFile());
  }
}
