#include "program/audio/document/SampleCollector.h"

#include "foundation/system/TException.h"
#include "program/audio/document/SampleFormat.h"
#include "program/audio/document/TWave.h"

#include <algorithm>

TSampleCollector::TSampleCollector(TWave& source, std::uint32_t mask, std::uint32_t formatCode)
    : Source(source) {
  if (formatCode != kSfFloat32LE)
    TExceptionThrower(false).SetAndThrow();
  int const count = source.GetChannelCount() == 2 ? 2 : 1;
  for (int channel = 0; channel < count; ++channel)
    if (mask & (1u << channel))
      Channel[ChannelCount++] = channel;
  if (ChannelCount == 0)
    Channel[ChannelCount++] = 0;
  InitFileBufferSpec(Spec, 6, 0, 3, 2);
  Buffer.reset(new TFileReadBuffer(source, Spec, 0, 1));
}

TSampleCollector::~TSampleCollector() {
  for (auto& iterator : Iterators)
    iterator.reset();
  Buffer.reset();
}

void TSampleCollector::AddRange(std::int64_t from, std::int64_t to) {
  if (to > from)
    Ranges.emplace_back(from, to);
}

bool TSampleCollector::StartNextRange() {
  if (Ranges.empty())
    return false;
  auto const range = Ranges.front();
  Ranges.pop_front();
  for (int i = 0; i < ChannelCount; ++i) {
    Iterators[i].reset();
    Iterators[i].reset(new TWaveInIterator(Spec, Buffer.get(), Channel[i],
                                           &Source.GetChannel(Channel[i]), range.first,
                                           range.second - 1, 0));
    Iterators[i]->Column = i;
  }
  Remaining = range.second - range.first;
  return true;
}

long TSampleCollector::GetSamples(float* const* buffers, long frames) {
  while (Remaining <= 0)
    if (!StartNextRange())
      return 0;
  long const count = static_cast<long>(std::min<std::int64_t>(frames, Remaining));
  for (int i = 0; i < ChannelCount; ++i) {
    long const got = Iterators[i]->ReadFloat(buffers, 0, count, false);
    // Past a channel's own end (a shorter second channel) reads silence.
    std::fill(buffers[i] + got, buffers[i] + count, 0.0f);
  }
  Remaining -= count;
  return count;
}
