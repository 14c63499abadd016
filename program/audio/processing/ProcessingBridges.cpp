/*
 * Supplies the module bridges with memory, progress, cancellation and single-sample access to the
 * document's iterators. Reading, writing and stepping each bind a segment first, so callers can
 * simply alternate access and step across segment ends. Progress and cancellation both go through
 * the status bar's progress bar and do nothing when there is none.
 */
#include "program/audio/processing/ProcessingBridges.h"

#include "foundation/memory/NH_Heap.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/SampleFormat.h"

#include <cmath>

namespace {

// Shifts later reports: with a base of 1000, a fraction of 0.25 shows as 1250.
long gProgressBase = 0;

// True while the current window has frames left or a further segment is found; only then may
// Current be used.
bool Bind(TVirtualFileIterator& iterator) {
  return iterator.WindowFrames > 0 || iterator.FindSegment();
}

} // namespace

void* BridgeAlloc(std::uint32_t size) {
  return NH_Heap::Default().Alloc(size, 0);
}

void BridgeFree(void* block) {
  NH_Heap::FreeMem(block);
}

void SetProgressBase(long base) {
  gProgressBase = base;
}

std::int16_t ReportProgressThrottled(float fraction) {
  if (StatusBar* const bar = StatusBar::GetProgressBar()) {
    // The bar keeps the last value, its time and the next value worth
    // showing, and draws at most every 100 ms.
    bar->NotifyProgress(static_cast<long>(fraction * 1000 + gProgressBase), StatusBar::NoDetect);
  }
  return 1;
}

bool PollUserCancel() {
  StatusBar* const bar = StatusBar::GetProgressBar();
  return bar != nullptr && bar->CheckIfCancel(false);
}

float ReadIteratorSample(TWaveInIterator& iterator) {
  if (!Bind(iterator) || iterator.Current == nullptr) {
    return 0.0f;
  }
  TSampleCursor const cursor{iterator.Current, iterator.Format, 0, iterator.ChannelCount};
  return ReadSampleAsFloat(cursor);
}

void WriteIteratorSample(TWaveOutIterator& iterator, std::int32_t value) {
  if (!Bind(iterator) || iterator.Current == nullptr) {
    return;
  }
  if (iterator.Format == kSfInt16LE) {
    // 8388607 becomes 32767; the bytes are then stored low first.
    auto const v = static_cast<std::int16_t>(value >> 8);
    iterator.Current[0] = static_cast<std::uint8_t>(v & 0xFF);
    iterator.Current[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    return;
  }
  TSampleCursor const cursor{iterator.Current, iterator.Format, 0, iterator.ChannelCount};
  WriteSampleFromInt24(cursor, value);
}

void StepIterator(TVirtualFileIterator& iterator) {
  if (Bind(iterator)) {
    iterator.Advance(1);
  } else {
    // Position moves on even without data, so the iterator still counts the frames passed.
    ++iterator.Position;
  }
}

std::int32_t FloatToInt24(float value) {
  double const scaled = static_cast<double>(value) * 8388608.0;
  // Written as a negation so that NaN, which fails any comparison, also ends here instead of
  // reaching the cast. At the other end 1.0 scales to 8388608 and is cut to 8388607.
  if (!(scaled > -8388608.0)) {
    return -8388608;
  }
  if (scaled > 8388607.0) {
    return 8388607;
  }
  return static_cast<std::int32_t>(scaled);
}
