/*
 * Serves one channel of a TMultiFileBuffer from a range of a file, cut into whole frames. A data
 * request only plans: it works out the aligned range to transfer, notes it in the buffer's pending
 * fields together with a loader, and runs the loader at once only if the owner's commit status is
 * set. The classic kind reads pages into cached memory and gathers writes in blocks; the mapped
 * kind points the buffer at a view. A buffer can pass from one kind to the other, so each loader
 * first gives back what the other left. Requests go through m_owner, which the constructor leaves
 * null.
 */
#include "foundation/files/TBufferedFile.h"

#include "foundation/files/FileSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

long Page() {
  return static_cast<long>(GetSystemPageSize());
}

long Granularity() {
  return static_cast<long>(GetSystemAllocationGranularity());
}

// Rounds towards minus infinity, where C++ division truncates towards zero. The difference matters
// for offsets before the data start: FloorDiv(-1, 4096) is -1, not 0, so rounding down still moves
// to a lower boundary.
long FloorDiv(long a, long b) {
  long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long RoundDown(long n, long unit) {
  return FloorDiv(n, unit) * unit;
}

// The ceiling is the negated floor of the negated value: for 5000 and 4096, FloorDiv(-5000, 4096)
// is -2, which gives 8192.
long RoundUp(long n, long unit) {
  return -FloorDiv(-n, unit) * unit;
}

} // namespace

// Base.

TBufferedFile::TBufferedFile(TFileObject& file, long dataStart, long dataLength,
                             long elementsPerFrame, long elementSize, long bufferSize,
                             long readSize, bool openSize)
    : m_file(&file), m_readSize(0), m_bufferSize(bufferSize), m_elementsPerFrame(elementsPerFrame),
      m_elementSize(elementSize), m_frameSize(elementsPerFrame * elementSize), m_openSize(openSize),
      m_owner(nullptr), m_channel(-1), m_dataStart(dataStart), m_dataLength(dataLength),
      m_requestedDataLength(dataLength), m_requestedBufferSize(bufferSize) {
  // Every boundary is counted in frames: an empty frame would divide by zero.
  m_frameSize = std::max(m_frameSize, 1L);
  // A length below 1 stands for everything from the data start to the end of the file. A start
  // beyond that end gives 0 rather than a negative length.
  if (m_dataLength < 1 && !m_openSize) {
    m_dataLength = std::max(file.GetFileSize() - dataStart, 0L);
  }
  if (!m_openSize && m_bufferSize > m_dataLength) {
    m_bufferSize = m_dataLength;
  }
  // With 4096-byte pages a request for 10000 bytes becomes 12288 and is then raised to the minimum
  // of four pages, 16384. The minimum also holds for data of a few bytes.
  m_bufferSize = std::max(RoundUp(m_bufferSize, Page()), 4 * Page());
  // The derived class worked its read size out from the requested buffer size, which may have
  // shrunk above, so it is capped here. A read size of 0 passes unchanged: the mapped kind takes
  // it as one view of all the data.
  m_readSize = std::min(readSize, m_bufferSize);
}

TBufferedFile::~TBufferedFile() {}

bool TBufferedFile::IsSameFile(TFileObject& file, long dataStart, long dataLength,
                               long elementsPerFrame, long elementSize, long bufferSize,
                               bool openSize) const {
  // The length and buffer size are compared as requested, because the constructor may have changed
  // the working values; against those, an identical second registration would not match.
  return &file == m_file && dataStart == m_dataStart && dataLength == m_requestedDataLength &&
         elementsPerFrame == m_elementsPerFrame && elementSize == m_elementSize &&
         bufferSize == m_requestedBufferSize && openSize == m_openSize;
}

// Frames are counted from the data start, not from the start of the file. With data at 44 and
// frames of 6 bytes, offset 4096 lies 4052 bytes in, which rounds up to 4056 and gives 4100.
long TBufferedFile::FrameUp(long offset) const {
  return m_dataStart + RoundUp(offset - m_dataStart, m_frameSize);
}

long TBufferedFile::FrameDown(long offset) const {
  return m_dataStart + RoundDown(offset - m_dataStart, m_frameSize);
}

// Classic.

TClassicBufferedFile::TClassicBufferedFile(TFileObject& file, long dataStart, long dataLength,
                                           long elementsPerFrame, long elementSize, long bufferSize,
                                           bool openSize)
    : TBufferedFile(file, dataStart, dataLength, elementsPerFrame, elementSize, bufferSize,
                    ValidateBufferSize(bufferSize), openSize),
      m_writeBlockSize(kWriteBlockSize), m_reserved1(0), m_reserved2(0) {}

TClassicBufferedFile::~TClassicBufferedFile() {}

// A channel keeps its buffered file while the same file of the same kind is
// registered with the same values; anything else replaces it.
template <class Kind>
static TBufferedFile* RegisterKind(TMultiFileBuffer& owner, int channel, TFileObject& file,
                                   long dataStart, long dataLength, long elementsPerFrame,
                                   long elementSize, long bufferSize, bool openSize) {
  TBufferedFile* current = owner.GetCurrentFile(channel);
  if (current && dynamic_cast<Kind*>(current) &&
      current->IsSameFile(file, dataStart, dataLength, elementsPerFrame, elementSize, bufferSize,
                          openSize)) {
    return current;
  }
  // The new object is complete before the owner hears of it, so a constructor that throws leaves
  // the channel with the file it had.
  auto* created =
      new Kind(file, dataStart, dataLength, elementsPerFrame, elementSize, bufferSize, openSize);
  owner.AdoptCurrentFile(created, channel);
  return created;
}

TBufferedFile* TClassicBufferedFile::Register(TMultiFileBuffer& owner, int channel, TFile& file,
                                              long dataStart, long dataLength,
                                              long elementsPerFrame, long elementSize,
                                              long bufferSize, bool openSize) {
  return RegisterKind<TClassicBufferedFile>(owner, channel, file, dataStart, dataLength,
                                            elementsPerFrame, elementSize, bufferSize, openSize);
}

// One page less than the buffer: room for a start that is not page-aligned.
long TClassicBufferedFile::ValidateBufferSize(long bufferSize) {
  // With 4096-byte pages, 65536 gives 61440. A buffer of one page or less would give nothing, so
  // it gets four pages, which the base constructor then caps at the buffer size.
  long size = RoundDown(bufferSize - 1, Page());
  return size > 0 ? size : 4 * Page();
}

TFile& TClassicBufferedFile::File() const {
  // The cast is unchecked; it rests on Register taking nothing but a TFile.
  return static_cast<TFile&>(*m_file);
}

void TClassicBufferedFile::AdjustWriteBufferSize() {
  // A multiple of frame size times page size is whole in both units. With 4-byte frames the unit
  // is 16384, so 61440 becomes 65536; large frames can raise the read size well above the buffer
  // size.
  m_readSize = RoundUp(m_readSize, m_frameSize * Page());
}

// Plans a page-aligned read that takes in offset, then cuts the whole frames out of it for the
// buffer. Forward, the range starts on the page of offset; backward, it is placed to reach two
// frames past offset.
void TClassicBufferedFile::OnDataRequest(long offset, TBuffer& buffer, bool forward,
                                         TBuffer* hint) {
  long const P = Page();
  long const U = m_frameSize;
  long const D = m_dataStart;
  long const N = m_dataLength;
  long const L = RoundUp(m_bufferSize, P);
  long const A = offset;
  TFile* file = dynamic_cast<TFile*>(m_file);
  bool backward = !forward;
  long pendingStart = 0;
  long pendingLength = 0;
  bool suggested = false;
  buffer.extraHead = 0;

  // start and length go in as a wish for at least ten frames and come back as the range the reader
  // suggests. The buffer takes that range as it is; only the read is widened to pages, so 5000 to
  // 13000 is read as 4096 to 16384.
  if (file && m_owner->GetLowLevelCacheMode() == TFile::CM_Keep && forward) {
    long start = std::max(A, D);
    long length = 10 * U;
    if (file->SuggestReadFromCacheState(&start, &length, m_owner->GetProcessId())) {
      buffer.fileOffset = start;
      buffer.length = length;
      pendingStart = RoundDown(start, P);
      pendingLength = RoundUp(start + length - pendingStart, P);
      suggested = true;
    }
  }

  if (!suggested) {
    pendingLength = L;
    if (forward) {
      pendingStart = RoundDown(A, P);
    } else {
      long const E = A + 2 * U;
      if (E - L >= D) {
        pendingStart = RoundUp(FrameUp(E - L), P);
      } else {
        pendingStart = RoundDown(D, P);
        // The range now begins at the data start. If the whole frames that fit in it stop short of
        // the wanted end, the start moves up to the next page boundary, giving up some first
        // frames to keep the requested one.
        long frames = (pendingStart + L - D) / U;
        if (D + frames * U < E) {
          pendingStart = RoundUp(D, P);
        }
      }
    }
    // Ending where a loaded buffer of the file starts keeps the reads of
    // both on the same page-aligned ranges.
    if (forward && hint && pendingStart + L > hint->fileOffset) {
      // head is the number of bytes in the other buffer's memory before its first frame. If it is
      // not 0, a frame crosses that page boundary, so the range runs one page into the other
      // buffer to hold the frame whole.
      long head = static_cast<long>(hint->start - static_cast<char*>(hint->memory.pointer));
      pendingStart = hint->fileOffset - L - head + (head != 0 ? P : 0);
      backward = true;
      // The part before the start of the file is cut off while the end stays put: a start of -4096
      // with 16384 bytes becomes 0 with 12288.
      if (pendingStart < 0) {
        pendingLength += pendingStart;
        pendingStart = 0;
      }
    }
    buffer.fileOffset = FrameUp(std::max(pendingStart, D));
    long end = std::min(pendingStart + pendingLength, D + N);
    buffer.length = std::max(FloorDiv(end - buffer.fileOffset, U) * U, 0L);
    // The edge is where the neighbouring read would go on. If it splits a frame, that read has to
    // repeat one page, which Load passes on as the overlap for reading ahead.
    long edge = backward ? pendingStart : pendingStart + pendingLength;
    if ((edge - D) % U != 0) {
      buffer.extraHead = P;
    }
  }

  buffer.atEnd = false;
  // The read stops at the end of the data, so its length may no longer be whole pages; Load rounds
  // the memory up instead. Going forward there is nothing further to read ahead.
  if (pendingStart + pendingLength > D + N) {
    pendingLength = std::max(D + N - pendingStart, 0L);
    buffer.atEnd = !backward;
  }
  // Until Load has run, start holds the distance from the beginning of the read to the first
  // frame, not an address, and must not be dereferenced.
  buffer.start =
      reinterpret_cast<char*>(static_cast<std::intptr_t>(buffer.fileOffset - pendingStart));
  buffer.pendingStart = pendingStart;
  buffer.pendingLength = pendingLength;
  buffer.backward = backward;
  buffer.file = m_file;
  buffer.loader = &TClassicBufferedFile::Load;
  if (m_owner->GetCommitStatus()) {
    Load(*m_owner, buffer);
  }
}

// Carries out the plan. A failure leaves the pending fields and the distance in start as they
// were, so the same plan can be run again; success sets the pending fields to -1.
bool TClassicBufferedFile::Load(TMultiFileBuffer& owner, TBuffer& buffer) {
  TFile* file = dynamic_cast<TFile*>(buffer.file);
  if (!file) {
    return false;
  }
  if (buffer.view) {
    // The buffer served a mapped file before: its memory is a view.
    buffer.mappedFile->Release(buffer.view);
    buffer.view = nullptr;
    buffer.mappedFile = nullptr;
    buffer.memory.Clear();
  }
  // Unbuffered reads transfer whole pages.
  unsigned long need =
      static_cast<unsigned long>(RoundUp(std::max(buffer.pendingLength, 1L), Page()));
  if (buffer.memory.size < need) {
    FreeCachedPageAlignedMemory(buffer.memory);
    buffer.memory = AllocCachedPageAlignedMemory(need, true);
    if (buffer.memory.IsEmpty()) {
      return false;
    }
  }
  long got = 0;
  TFile::TReadAheadOptions options;
  options.mode = owner.GetLowLevelCacheMode();
  options.backwards = buffer.backward;
  options.overlap = buffer.extraHead;
  options.noReadAhead = buffer.atEnd;
  options.tag = owner.GetProcessId();
  options.lifetime = owner.GetCacheRemanence();
  if (buffer.pendingLength > 0 && !file->ReadAligned(buffer.pendingStart, buffer.memory,
                                                     buffer.pendingLength, false, &got, options)) {
    return false;
  }
  owner.NotifySomethingRead();
  // A file shorter than its data length gives fewer bytes: only those are served.
  long validEnd = buffer.pendingStart + std::max(got, 0L);
  if (buffer.fileOffset + buffer.length > validEnd) {
    buffer.length = std::max(validEnd - buffer.fileOffset, 0L);
  }
  // Turns the planned distance into an address. Running this twice on one plan would add the
  // memory's address twice.
  buffer.start =
      static_cast<char*>(buffer.memory.pointer) + reinterpret_cast<std::intptr_t>(buffer.start);
  buffer.pendingStart = -1;
  buffer.pendingLength = -1;
  return true;
}

void TClassicBufferedFile::OnWriteBufferRequest(long offset, TBuffer& buffer, bool newBuffer) {
  if (newBuffer) {
    long length = RoundUp(m_readSize, m_frameSize);
    buffer.memory = AllocCachedPageAlignedMemory(static_cast<unsigned long>(length), true);
    buffer.writeBlock = AllocCachedPageAlignedMemory(kWriteBlockSize, true);
    if (buffer.memory.IsEmpty() || buffer.writeBlock.IsEmpty()) {
      FreeCachedPageAlignedMemory(buffer.memory);
      FreeCachedPageAlignedMemory(buffer.writeBlock);
      FileSupport::RaiseOutOfMemory();
    }
    buffer.length = length;
    buffer.start = static_cast<char*>(buffer.memory.pointer);
    buffer.file = m_file;
    // The block is placed on a 64 KB boundary of the file: for offset 70000 it begins at 65536
    // with a writeFill of 4464, the bytes before the writer's first one. They are not in the
    // block; WriteEx reads them in where an unbuffered file needs them.
    buffer.writePosition = RoundDown(offset, kWriteBlockSize);
    buffer.writeFill = offset - buffer.writePosition;
    buffer.writePending = 0;
  } else if (offset != buffer.writePosition + buffer.writeFill + buffer.writePending) {
    // The block holds bytes that continue the file where its data stopped:
    // a writer that jumps elsewhere gets them written where they belong.
    if (buffer.writePending > 0) {
      WriteOutBlock(buffer);
    }
    buffer.writePosition = RoundDown(offset, kWriteBlockSize);
    buffer.writeFill = offset - buffer.writePosition;
    buffer.writePending = 0;
  }
  buffer.fileOffset = offset;
  buffer.pendingStart = -1;
  buffer.pendingLength = -1;
  buffer.loader = nullptr;
}

// The sum of position, fill and pending is the same before and after, so OnWriteBufferRequest
// still recognises a writer that simply goes on. Only the owner's first write forces a seek.
void TClassicBufferedFile::WriteOutBlock(TBuffer& buffer) {
  File().WriteEx(buffer.writePosition, buffer.writeBlock.pointer, kWriteBlockSize, buffer.writeFill,
                 buffer.writePending, true, m_owner->GetWriteCount() == 0);
  m_owner->IncrementWriteCount();
  buffer.writePosition += buffer.writeFill + buffer.writePending;
  buffer.writeFill = 0;
  buffer.writePending = 0;
}

// A negative upTo takes the whole buffer and lets an unfilled block wait in memory. Otherwise only
// the bytes before that file offset count, and the rest of the block is written too: with a buffer
// at 1000, upTo 3000 takes 2000 bytes and upTo 500 none.
void TClassicBufferedFile::FlushCurrentWriteBuffer(long upTo) {
  TBuffer* buffer = m_owner->GetCurrentBuffer(static_cast<int>(m_channel));
  if (buffer && buffer->file == m_file && !buffer->writeBlock.IsEmpty()) {
    long count = upTo < 0 ? buffer->length
                          : std::min(std::max(upTo - buffer->fileOffset, 0L), buffer->length);
    auto* block = static_cast<char*>(buffer->writeBlock.pointer);
    long copied = 0;
    while (copied < count) {
      // With a fill of 4464 the block has room for 61072 bytes, so a buffer of 61440 fills it,
      // sends it out and leaves 368 bytes in the next.
      long room = kWriteBlockSize - buffer->writeFill - buffer->writePending;
      long n = std::min(count - copied, room);
      std::memcpy(block + buffer->writeFill + buffer->writePending, buffer->start + copied,
                  static_cast<std::size_t>(n));
      buffer->writePending += n;
      copied += n;
      if (buffer->writeFill + buffer->writePending == kWriteBlockSize) {
        WriteOutBlock(*buffer);
      }
    }
    if (upTo >= 0 && buffer->writePending > 0) {
      WriteOutBlock(*buffer);
    }
    buffer->fileOffset += copied;
    m_owner->GetChannelRecord(static_cast<int>(m_channel)).fileOffset += copied;
  }
  if (upTo >= 0) {
    m_owner->StopUsingFile(*m_file);
  }
}

// The buffered bytes must reach the file before its size is changed. Both branches wait for cached
// writes, so a failed one is raised here.
void TClassicBufferedFile::ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags,
                                           bool reopen) {
  FlushCurrentWriteBuffer(upTo);
  if (newFileSize >= 0) {
    File().AdjustSizeOfFile(newFileSize, static_cast<long>(reopenFlags), reopen);
  } else {
    File().WaitEndOfCacheWriting();
  }
}

// Mapped.

TMappedBufferedFile::TMappedBufferedFile(TFileObject& file, long dataStart, long dataLength,
                                         long elementsPerFrame, long elementSize, long bufferSize,
                                         bool openSize)
    : TBufferedFile(file, dataStart, dataLength, elementsPerFrame, elementSize, bufferSize,
                    bufferSize == 0 ? 0 : ValidateBufferSize(bufferSize), openSize) {
  if (m_openSize) {
    m_dataLength = std::max(file.GetFileSize() - dataStart, 0L);
  }
}

TMappedBufferedFile::~TMappedBufferedFile() {}

TBufferedFile* TMappedBufferedFile::Register(TMultiFileBuffer& owner, int channel,
                                             TMemoryMappedFile& file, long dataStart,
                                             long dataLength, long elementsPerFrame,
                                             long elementSize, long bufferSize, bool openSize) {
  return RegisterKind<TMappedBufferedFile>(owner, channel, file, dataStart, dataLength,
                                           elementsPerFrame, elementSize, bufferSize, openSize);
}

// Views start on the allocation granularity, so a view one granularity
// longer than the read size holds it from any start.
long TMappedBufferedFile::ValidateBufferSize(long bufferSize) {
  // With a granularity of 65536, a request for 200000 is rounded to 262144 and gives 196608. A
  // request of one granularity or less would give 0, which means a single view of everything, so
  // half a granularity is used.
  long size = RoundUp(bufferSize, Granularity()) - Granularity();
  return size > 0 ? size : Granularity() / 2;
}

void TMappedBufferedFile::OnDataRequest(long offset, TBuffer& buffer, bool forward, TBuffer*) {
  long const G = Granularity();
  long const U = m_frameSize;
  long const D = m_dataStart;
  long const N = m_dataLength;
  long const RS = m_readSize;
  long viewStart = 0;
  long viewLength = 0;
  if (RS == 0) {
    buffer.fileOffset = D;
    buffer.length = N;
    viewStart = RoundDown(D, G);
    viewLength = D + N - viewStart;
  } else {
    long r = std::max(offset - D, 0L);
    if (!forward) {
      // Places the range so that the frame at offset is its last; the added U - 1 turns the
      // rounding down below into rounding up. With 4-byte frames, a read size of 32768 and r of
      // 100000, q becomes 67236, and 67236 + 32768 is the end of that frame.
      r = std::max(r + U - RS, 0L) + U - 1;
    }
    long q = RoundDown(r, U);
    viewStart = RoundDown(D + q, G);
    long w = RoundDown(D + q - viewStart, U);
    viewLength = RoundUp(RoundDown(w + RS + 2 * U - 1, U), G);
    viewLength = std::min(viewLength, D + N - viewStart);
    buffer.fileOffset = D + q - w;
    buffer.length = std::max(RoundDown(viewStart + viewLength - buffer.fileOffset, U), 0L);
  }
  buffer.pendingStart = viewStart;
  buffer.pendingLength = std::max(viewLength, 0L);
  buffer.atEnd = false;
  buffer.extraHead = 0;
  buffer.backward = !forward;
  buffer.file = m_file;
  buffer.loader = &TMappedBufferedFile::Load;
  if (m_owner->GetCommitStatus()) {
    Load(*m_owner, buffer);
  }
}

// Returns true even when no view could be had: the buffer then has length 0 and a null start, so a
// caller has to look at the length.
bool TMappedBufferedFile::Load(TMultiFileBuffer&, TBuffer& buffer) {
  auto* mapped = dynamic_cast<TMemoryMappedFile*>(buffer.file);
  if (!mapped) {
    return false;
  }
  if (!buffer.view && !buffer.memory.IsEmpty()) {
    // The buffer served a classic file before: its memory is the page cache's.
    FreeCachedPageAlignedMemory(buffer.memory);
  }
  TMemoryMappedFile::TView* view = nullptr;
  if (buffer.pendingLength > 0) {
    view = mapped->FindElseCreate(static_cast<unsigned long>(buffer.pendingStart),
                                  static_cast<unsigned long>(buffer.pendingLength));
  }
  // Released after the new one is found, so that a view both need stays
  // mapped; when it is the same view its count was raised once more.
  if (buffer.view) {
    buffer.mappedFile->Release(buffer.view);
  }
  buffer.view = view;
  buffer.mappedFile = view ? mapped : nullptr;
  if (!view) {
    buffer.memory.Clear();
    buffer.length = 0;
    buffer.start = nullptr;
  } else {
    // The memory block only describes the view, which is given back through Release and not freed.
    // The address is worked out from the offset the view reports, not from the one that was
    // planned.
    buffer.memory = TMemoryBlock(view->GetAddress(), view->GetSize());
    buffer.start = view->GetAddress() + (buffer.fileOffset - static_cast<long>(view->GetOffset()));
  }
  buffer.pendingStart = -1;
  buffer.pendingLength = -1;
  return true;
}

void TMappedBufferedFile::OnWriteBufferRequest(long offset, TBuffer& buffer, bool) {
  OnDataRequest(offset, buffer, true, nullptr);
}

// A writer stores straight into the view, so no block waits to be flushed, and ValidateWriting
// changes no file size either.
void TMappedBufferedFile::FlushCurrentWriteBuffer(long) {}

void TMappedBufferedFile::ValidateWriting(long, long, unsigned long, bool) {}

void TMappedBufferedFile::AdjustWriteBufferSize() {}
