/*
 * Sizes a read buffer for an audio object and copies one channel's frames out as floats. The
 * iterator works window by window: it finds a segment when the current window is used up, converts
 * or zero-fills what fits, and advances.
 */
#include "program/audio/document/FileBuffers.h"

#include "program/audio/files/SampleConversion.h"
#include "program/audio/files/TAudioObject.h"

#include <algorithm>

namespace {
// The same on every thread: a buffer built on the main thread and one built
// by a background job keep their data equally long.
constexpr long kCacheRemanence = 2000;

long BufferCount(TAudioObject const& object, TFileBufferSpec const& spec, long count) {
  if (count > 0)
    return count;
  long const channels = object.GetChannelCount() > 0 ? object.GetChannelCount() : 1;
  // Without an explicit count, a stereo object gets 2 buffers, or 6 with mode flag 2. An object
  // reporting no channels is treated as mono.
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

long TWaveInIterator::ReadFloat(float* const* blocks, long offset, long count, bool) {
  long done = 0;
  while (done < count) {
    if (WindowFrames <= 0 && !FindSegment())
      break;
    // Limited to the current window, so a request for 1000 frames with 300 left in the window
    // takes 300 first and the rest in later rounds.
    long const n = std::min(count - done, WindowFrames);
    // A null Current marks a window without data, which still counts as frames read.
    if (Current != nullptr)
      ConvertInterleavedToFloat(Current, 0, ChannelCount, 0, n, blocks, offset + done, Column,
                                Format);
    else
      std::fill(blocks[Column] + offset + done, blocks[Column] + offset + done + n, 0.0f);
    Advance(n);
    done += n;
  }
  return done;
}
