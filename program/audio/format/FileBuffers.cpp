/*
 * Carries samples between a document's audio files and float blocks. A TWaveInIterator, bound by
 * Init to a buffer and a virtual file, steps through the segments of one channel, and ReadFloat
 * converts each window of data or writes zeros for silence. The buffers built here differ in mode
 * and count but share one cache remanence. TWaveSampleReadAgent joins a read buffer with up to two
 * iterators, and its Owning flag decides whether its destructor deletes them.
 */
#include "program/audio/format/FileBuffers.h"

#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioObject.h"

#include <algorithm>

namespace {
// The same on every thread: a buffer built on the main thread and one built
// by a background job keep their data equally long.
constexpr long kCacheRemanence = 2000;

// A positive count is taken as given. Otherwise a stereo object gets 2 buffers, or 6 with mode
// flag 2, and an object without channels counts as one channel.
long BufferCount(TAudioObject const& object, TFileBufferSpec const& spec, long count) {
  if (count > 0)
    return count;
  long const channels = object.GetChannelCount() > 0 ? object.GetChannelCount() : 1;
  return channels * ((spec.Mode & 2) ? 3 : 1);
}
} // namespace

TFileReadBuffer::TFileReadBuffer(TAudioObject const& object, TFileBufferSpec const& spec,
                                 long count, int flag)
    : TMultiFileBuffer(M_Read, object.GetChannelCount() > 0 ? object.GetChannelCount() : 1,
                       BufferCount(object, spec, count),
                       static_cast<TFile::ECacheMode>(spec.CacheMode),
                       static_cast<long>(spec.Access), kCacheRemanence),
      Flag(flag) {}

TFileReadBuffer::~TFileReadBuffer() = default;

TWaveInIterator::TWaveInIterator(TFileBufferSpec const& spec, TMultiFileBuffer* buffer, int channel,
                                 TVirtualFile* file, std::int64_t from, std::int64_t to, int extra)
    : TVirtualFileIterator(spec, false) {
  Init(buffer, 0, channel, file, from, to, extra, 0);
}

long TWaveInIterator::ReadFloat(float* const* blocks, long offset, long count, bool expand) {
  long done = 0;
  // A window may be shorter than the request: for 1000 frames with 600 left in the window, the
  // first round fills 600 and the second up to 400 behind them. When FindSegment finds nothing
  // more, the loop ends early with the count so far.
  while (done < count) {
    if (WindowFrames <= 0 && !FindSegment())
      break;
    long const n = std::min(count - done, WindowFrames);
    if (Current != nullptr) {
      ConvertInterleavedToFloat(Current, 0, ChannelCount, 0, n, blocks, offset + done, Column,
                                Format);
      if (expand)
        ExpandFormatMaximum(Column + 1, n, blocks, offset + done, Column, Format);
    } else
      std::fill(blocks[Column] + offset + done, blocks[Column] + offset + done + n, 0.0f);
    Advance(n);
    done += n;
  }
  return done;
}

// Static because the constructors call it for an argument of the base class, before the object
// itself exists.
TFileBufferSpec TWaveOutIterator::WriteSpec() {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 5, 0, 0xC0000000u, 2);
  return spec;
}

TWaveOutIterator::TWaveOutIterator() : TVirtualFileIterator(WriteSpec(), true) {}

TWaveOutIterator::TWaveOutIterator(TMultiFileBuffer* buffer, int channel, TVirtualFile* file,
                                   std::int64_t from, std::int64_t to, int extra)
    : TVirtualFileIterator(WriteSpec(), true) {
  Init(buffer, 0, channel, file, std::max<std::int64_t>(from, 0), to, extra, 0);
}

TFileWriteBuffer::TFileWriteBuffer(TAudioObject const& object)
    : TMultiFileBuffer(M_Write, object.GetChannelCount() > 0 ? object.GetChannelCount() : 1,
                       object.GetChannelCount() > 0 ? object.GetChannelCount() : 1,
                       static_cast<TFile::ECacheMode>(2), static_cast<long>(0xC0000000u),
                       kCacheRemanence) {}

TDualFileWriteBuffer::TDualFileWriteBuffer(long channels)
    : TMultiFileBuffer(static_cast<EMode>(kWriteMode), channels > 0 ? channels : 1,
                       channels > 0 ? channels : 1, static_cast<TFile::ECacheMode>(2),
                       static_cast<long>(0xC0000000u), kCacheRemanence) {}

void ExpandFormatMaximum(int blockCount, long frames, float* const* blocks, long offset, int index,
                         std::uint32_t formatCode) {
  TSampleFormat format;
  format.SetCode(formatCode);
  float maximum = 0.0f;
  switch (format.GetSignedBitDepth()) {
  case 8:
    maximum = 127.0f / 128.0f;
    break;
  case 16:
    maximum = 32767.0f / 32768.0f;
    break;
  case 20:
    maximum = 524287.0f / 524288.0f;
    break;
  default:
    return;
  }
  float const lifted = 1.0f - 1.0f / 8388608.0f;
  for (int b = index < 0 ? 0 : index; b < (index < 0 ? blockCount : index + 1); ++b)
    for (long i = 0; i < frames; ++i)
      if (blocks[b][offset + i] >= maximum)
        blocks[b][offset + i] = lifted;
}

TWaveSampleReadAgent::TWaveSampleReadAgent(TAudioObject const& object, TChannelSet const& channels,
                                           TFileBufferSpec const& spec)
    : Mask(channels.Mask), ChannelCount(channels.Count), Spec(spec), Owning(true) {
  try {
    // Slots are indexed by channel number, not packed: a mask of 2 fills Slots[1] and leaves
    // Slots[0] null.
    for (int channel = 0; channel < 2; ++channel)
      if (Mask & (1u << channel))
        Slots[channel] = new ExWaveInIterator(spec);
    Buffer = new TFileReadBuffer(object, spec, 0, 1);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the iterators are deleted here.
    // The buffer is created last and needs no cleanup.
    for (TWaveInIterator*& slot : Slots)
      delete slot;
    throw;
  }
}

TWaveSampleReadAgent::TWaveSampleReadAgent(TChannelSet const& channels, TFileReadBuffer* buffer,
                                           ExWaveInIterator* const* iterators, int count,
                                           TFileBufferSpec const& spec)
    : Mask(channels.Mask), ChannelCount(channels.Count), Spec(spec), Buffer(buffer) {
  // Owning keeps its default of false, so the destructor leaves buffer and iterators to their
  // owner. Slots from count on stay null, and iterators past the second are ignored.
  for (int i = 0; i < count && i < 2; ++i)
    Slots[i] = iterators[i];
}

TWaveSampleReadAgent::~TWaveSampleReadAgent() {
  if (!Owning)
    return;
  // The iterators go before the buffer they may be bound to.
  for (TWaveInIterator* slot : Slots)
    delete slot;
  delete Buffer;
}

void TWaveSampleReadAgent::ReleaseFile(TAudioObject const&, TAudioFile const& file) {
  if (Buffer != nullptr && file.DataFile != nullptr)
    Buffer->StopUsingFile(*file.DataFile);
}
