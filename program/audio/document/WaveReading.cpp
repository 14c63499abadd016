// The sample-reading side of a wave: the read agent a collector reads it
// through, reads of a frame range into float blocks (past a channel's end:
// silence), the iterator cache of keyed readers, and the sample-source
// interface other objects see.
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"

#include <algorithm>

TSampleSource::TSampleSource() : TEventPublisher(TStaticString("SampleSource"), 10, false) {}

TSampleSource::~TSampleSource() = default;

TReadAgent* TWave::CreateReader(TChannelSet const& channels, TFileBufferSpec const& spec) {
  return new TWaveSampleReadAgent(*this, channels, spec);
}

// The agent must be a TWaveSampleReadAgent, as the cast does not check it. Blocks are filled
// without gaps, one for each channel in the reader's mask. The result is count even where part of
// it is silence; only a null agent gives 0.
long TWave::ReadSamples(TReadAgent* agent, float* const* blocks, long offset, std::int64_t start,
                        long count, int flag, TFileBufferSpec const* spec, int) {
  auto* const reader = static_cast<TWaveSampleReadAgent*>(agent);
  if (reader == nullptr)
    return 0;
  if (reader->Buffer != nullptr && !(spec != nullptr && (spec->Mode & 8)))
    reader->Buffer->NotifyNewMacroPass();
  int column = 0;
  for (int channel = 0; channel < GetChannelCount() && channel < 2; ++channel) {
    if (!(reader->Mask & (1u << channel)))
      continue;
    TVirtualWave& chain = GetChannel(channel);
    // A start past the channel's end would make this negative; at 0 the read is skipped and the
    // whole block is silenced.
    std::int64_t const available = std::max<std::int64_t>(chain.GetLength() - start, 0);
    long const n = static_cast<long>(std::min<std::int64_t>(available, count));
    if (n > 0) {
      TWaveInIterator* const iterator = reader->Slots[channel];
      iterator->Init(reader->Buffer, flag, channel, &chain, start, start + n - 1, 0, 0);
      iterator->Column = column;
      iterator->ReadFloat(blocks, offset, n, reader->Expand);
    }
    // With 1000 frames in the channel, start 900 and count 256, 100 frames are read and the
    // remaining 156 are zeroed.
    std::fill(blocks[column] + offset + std::max(n, 0L), blocks[column] + offset + count, 0.0f);
    ++column;
  }
  return count;
}

long TWave::ReadSamples(float* const* blocks, long first, long count, std::uint32_t mask,
                        TFileBufferSpec const& spec) {
  TSampleCollector collector(0, *this, kSfFloat32LE, mask, spec);
  // The end of the range is exclusive. It is added in 64 bits because long has only 32 on Windows.
  collector.AddRange(first, std::int64_t(first) + count);
  return collector.ReadOrThrow(blocks, count);
}

// Finds the iterators kept for the key or makes one for each of the first two channels. The spec
// matters only on that first call; later calls with the same key get the iterators as they were
// built. The reference points into Readers, so the wave must stay locked while it is used.
std::vector<std::unique_ptr<ExWaveInIterator>>&
TWave::CachedIterators(void const* key, TFileBufferSpec const& spec) {
  for (TReaderEntry& entry : Readers)
    if (entry.Key == key)
      return entry.Iterators;
  TReaderEntry entry{key, {}};
  for (int channel = 0; channel < GetChannelCount() && channel < 2; ++channel)
    entry.Iterators.emplace_back(new ExWaveInIterator(spec));
  Readers.push_back(std::move(entry));
  return Readers.back().Iterators;
}

long TWave::ReadSamplesCached(TFileReadBuffer* buffer, void const* key, std::int64_t start,
                              long count, std::uint32_t mask, float* const* blocks, long offset,
                              TFileBufferSpec const& spec) {
  // Held through the whole read, so that ReleaseReader cannot drop these iterators on another
  // thread meanwhile.
  TWaveLock const lock(*this);
  auto& iterators = CachedIterators(key, spec);
  // A mono wave has one iterator, and its second slot stays null. That slot is not reached, since
  // the reading loop stops at the channel count.
  ExWaveInIterator* slots[2] = {nullptr, nullptr};
  for (std::size_t i = 0; i < iterators.size() && i < 2; ++i)
    slots[i] = iterators[i].get();
  TChannelSet channels;
  // Channels the wave does not have are dropped from the mask.
  channels.SetMask(mask & GetChannelMask());
  TWaveSampleReadAgent agent(channels, buffer, slots, 2, spec);
  return ReadSamples(&agent, blocks, offset, start, count, 0, &spec, 0);
}

// Ends what ReadSamplesCached began for the key. An unknown key does nothing, and a later read
// with the same key builds new iterators from its own spec.
void TWave::ReleaseReader(void const* key) {
  TWaveLock const lock(*this);
  Readers.erase(std::remove_if(Readers.begin(), Readers.end(),
                               [key](TReaderEntry const& entry) { return entry.Key == key; }),
                Readers.end());
}

void TWave::GetFileNames(TFileName& first, TFileName& second) const {
  first = TDocument::GetFileName(0);
  second = TDocument::GetFileName(1);
}

TString<char> TWave::GetTitle() const {
  return TDocument::GetTitle(false, false);
}

void TWave::RemoveReferent(TDocument& document) {
  TDocument::RemoveReferent(document, CondemnWithoutReferentsAndViews, false);
}

void TWave::DeleteIfUnreferenced() {
  if (!TDocument::HasReferents())
    Delete();
}

// Speaks for the first file only; a wave without one has size 0, and GetFileTime gives a zero
// time.
std::int64_t TWave::GetFileSize() const {
  return Files[0] != nullptr ? Files[0]->GetFileSize() : 0;
}

FILETIME TWave::GetFileTime() const {
  return Files[0] != nullptr ? Files[0]->GetFileTime() : FILETIME{0, 0};
}
