// The meta data an audio object carries beside its samples; copied whole with
// the object. An entry owns its data block when its length is not 0; with a
// length of 0 the pointer is only carried along.
#ifndef PROGRAM_AUDIO_FORMAT_TMETAAUDIODATASEQUENCE_H
#define PROGRAM_AUDIO_FORMAT_TMETAAUDIODATASEQUENCE_H

#include "foundation/text/TString.h"

#include <cstdint>
#include <vector>

struct TMetaAudioDataEntry {
  // Copies length bytes of the source (none for length 0: the pointer is kept).
  TMetaAudioDataEntry(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t length,
                      void const* source);
  TMetaAudioDataEntry(TMetaAudioDataEntry const& other);
  TMetaAudioDataEntry& operator=(TMetaAudioDataEntry const& other);
  ~TMetaAudioDataEntry();

  std::uint32_t Words[3];
  std::uint32_t Length;
  void* Data;

private:
  void CopyFrom(TMetaAudioDataEntry const& other);
};

class TMetaAudioDataSequence {
public:
  explicit TMetaAudioDataSequence(char const* name = "", int value = 0);
  TMetaAudioDataSequence(TMetaAudioDataSequence const& other);
  TMetaAudioDataSequence& operator=(TMetaAudioDataSequence const& other);
  virtual ~TMetaAudioDataSequence();

  void Add(TMetaAudioDataEntry const& entry) { Entries.push_back(entry); }
  int GetCount() const { return static_cast<int>(Entries.size()); }
  TMetaAudioDataEntry const& At(int index) const { return Entries[std::size_t(index)]; }

  TString<char> Name;
  int Value;
  std::uint32_t ListFlags = 0x2;

private:
  std::vector<TMetaAudioDataEntry> Entries;
};

#endif
