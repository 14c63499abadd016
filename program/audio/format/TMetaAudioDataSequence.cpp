/*
 * Copies meta data entries deeply, so that each entry with a nonzero length frees a block of its
 * own. The sequence relies on this when its vector copies or moves entries about. Length decides
 * ownership, so it must be nonzero only while Data points to an owned block.
 */
#include "program/audio/format/TMetaAudioDataSequence.h"

#include <cstdlib>
#include <cstring>
#include <new>

TMetaAudioDataEntry::TMetaAudioDataEntry(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                         std::uint32_t length, void const* source)
    : Words{a, b, c}, Length(length), Data(const_cast<void*>(source)) {
  if (Length != 0) {
    Data = std::malloc(Length);
    if (Data == nullptr)
      throw std::bad_alloc();
    std::memcpy(Data, source, Length);
  }
}

TMetaAudioDataEntry::TMetaAudioDataEntry(TMetaAudioDataEntry const& other)
    : Length(0), Data(nullptr) {
  CopyFrom(other);
}

TMetaAudioDataEntry& TMetaAudioDataEntry::operator=(TMetaAudioDataEntry const& other) {
  if (this != &other) {
    if (Length != 0)
      std::free(Data);
    // Clearing the length first matters: if CopyFrom throws, the destructor must not free the old
    // block again.
    Length = 0;
    Data = nullptr;
    CopyFrom(other);
  }
  return *this;
}

TMetaAudioDataEntry::~TMetaAudioDataEntry() {
  if (Length != 0)
    std::free(Data);
}

// Expects Length to be 0 on entry, since it neither frees the old block nor resets the length when
// the other entry has none.
void TMetaAudioDataEntry::CopyFrom(TMetaAudioDataEntry const& other) {
  Words[0] = other.Words[0];
  Words[1] = other.Words[1];
  Words[2] = other.Words[2];
  if (other.Length == 0) {
    Data = other.Data;
    return;
  }
  void* const block = std::malloc(other.Length);
  if (block == nullptr)
    throw std::bad_alloc();
  std::memcpy(block, other.Data, other.Length);
  Data = block;
  Length = other.Length;
}

TMetaAudioDataSequence::TMetaAudioDataSequence(char const* name, int value)
    : Name(name), Value(value) {
  Entries.reserve(20);
}

TMetaAudioDataSequence::TMetaAudioDataSequence(TMetaAudioDataSequence const& other)
    : Name(other.Name), Value(other.Value), ListFlags(other.ListFlags), Entries(other.Entries) {}

TMetaAudioDataSequence& TMetaAudioDataSequence::operator=(TMetaAudioDataSequence const& other) {
  if (this != &other) {
    // Copying the entries first means a failed allocation there leaves this sequence unchanged.
    std::vector<TMetaAudioDataEntry> copy(other.Entries);
    Name = other.Name;
    Value = other.Value;
    Entries.swap(copy);
  }
  return *this;
}

TMetaAudioDataSequence::~TMetaAudioDataSequence() = default;
