// What the bridges to outside processing modules share: their memory, the
// throttled progress report in the application's status bar, the cancellation
// poll of the read bridges and the context over the document's iterators.
// The equaliser's interleaved bridges and the planar bridges both use them.
#ifndef PROGRAM_AUDIO_PROCESSING_PROCESSINGBRIDGES_H
#define PROGRAM_AUDIO_PROCESSING_PROCESSINGBRIDGES_H

#include <cstdint>

class TVirtualFileIterator;
class TWaveInIterator;
class TWaveOutIterator;

// The context of the read and write bridges.
struct EqRenderContext {
  TWaveInIterator* In[2] = {nullptr, nullptr};
  TWaveOutIterator* Out[2] = {nullptr, nullptr};
  std::uint32_t ReadMask = 0;
  std::uint32_t WriteMask = 0;
  float Peak = 0;
};

void* BridgeAlloc(std::uint32_t size);
void BridgeFree(void* block);
// Shows trunc(fraction x 1000 + base) in the status bar's progress, at most
// about every 100 ms; always 1 (the report never asks a module to stop).
std::int16_t ReportProgressThrottled(float fraction);
void SetProgressBase(long base);
// Counts one poll; true when the user cancelled (checked every 100 ms).
bool PollUserCancel();

// One sample at an iterator as a float, 0.0 past its data; stepping moves to
// the next segment when the bound one ends.
float ReadIteratorSample(TWaveInIterator& iterator);
// A sample of 24-bit scale, clamped; 16-bit data takes it shifted right by 8.
void WriteIteratorSample(TWaveOutIterator& iterator, std::int32_t value);
void StepIterator(TVirtualFileIterator& iterator);
// value x 8388608, truncated and clamped to -8388608 .. 8388607.
std::int32_t FloatToInt24(float value);

#endif
