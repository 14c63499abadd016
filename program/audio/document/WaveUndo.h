// Snapshots of an audio document. A WaveUndoMemento is its one undo step: the
// segment chains (cheap to copy, no samples move), pattern, files, selection,
// cursor and level mark. TWaveEditTransaction wraps every edit: it takes the
// before state, rolls it back when the edit fails and records it only when the
// wave really changed. A TWaveMemento is the wave's entry in a saved layout,
// packed into a fixed little-endian block of 172 bytes.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVEUNDO_H
#define PROGRAM_AUDIO_DOCUMENT_WAVEUNDO_H

#include "foundation/undo/TUndoMemento.h"
#include "framework/docview/TMemento.h"
#include "program/audio/document/TWave.h"

#include <cstdint>
#include <memory>

// Kind bit 1: the edit changes the channels, so they are captured and
// compared; the other bits only tell mementos apart.
constexpr std::uint32_t kWaveUndoChannels = 0x1;

class WaveUndoMemento : public TUndoMemento {
public:
  // Throws, leaving the wave untouched, when the channels cannot be copied:
  // a step without its audio could restore nothing.
  WaveUndoMemento(TWave& wave, std::uint32_t kind, TString<char> const& description, int instance,
                  bool flag);
  ~WaveUndoMemento() override;
  WaveUndoMemento(WaveUndoMemento const&) = delete;
  WaveUndoMemento& operator=(WaveUndoMemento const&) = delete;

  void Capture(TWave& wave, std::uint32_t kind);
  void ApplyTo(TWave& wave) const;
  // Channels, pattern and files; cursor, selection, mask and level mark do
  // not take part.
  bool IsSameState(TUndoMemento const& other) const override;
  bool IsComparable() const override { return true; }
  // A reported figure: 92 plus 44 a segment, the same on both targets.
  unsigned long GetInvolvedMemory() const override;

  std::uint32_t GetKind() const { return Kind; }
  TSamplePattern const& GetPattern() const { return Pattern; }
  TVirtualWaveList const* GetChannelCopies() const { return Copies.get(); }

private:
  std::unique_ptr<TVirtualWaveList> Copies;
  TSamplePattern Pattern;
  TAudioFile* Files[2] = {nullptr, nullptr};
  std::uint32_t Mask = 3;
  std::int32_t Cursor = 0;
  std::int32_t SelectionStart = -1;
  std::int32_t SelectionEnd = -2;
  std::int32_t LevelMark = 32767;
  std::uint32_t Kind = 0;
};

// The seam where the channel copies are allocated (tests make it fail).
using TChannelListAllocator = TVirtualWaveList* (*)();
TChannelListAllocator SetChannelListAllocator(TChannelListAllocator allocator);

// Runs on the editing thread inside the edit's own lock scope.
class TWaveEditTransaction {
public:
  TWaveEditTransaction(TWave& wave, std::uint32_t kind, TString<char> const& description,
                       int instance, bool flag, bool undo);
  // Rolls an uncommitted edit back to the before state.
  ~TWaveEditTransaction();
  TWaveEditTransaction(TWaveEditTransaction const&) = delete;
  TWaveEditTransaction& operator=(TWaveEditTransaction const&) = delete;

  // True when a step was recorded.
  bool Commit();

private:
  TWave& Wave;
  WaveUndoMemento* Before = nullptr;
  TString<char> Description;
  std::uint32_t Kind;
  int Instance;
  bool Flag;
};

class TWaveMemento : public DocMemento {
public:
  static constexpr std::uint32_t kPackedSize = 172;

  TWaveMemento() = default;
  explicit TWaveMemento(TWave const& wave);

  // A block from the default heap; its first word is its length.
  TPackedMemento* Pack() const;
  // Reads no further than the block's length word: fields it lacks keep
  // their defaults.
  void Unpack(TPackedMemento const& packed);

  std::int32_t LevelMark = 32767;
  std::int32_t SelectionStart = -1;
  std::int32_t SelectionEnd = -1;
  std::uint32_t Mask = 3;
  std::int32_t Cursor = 0;
  std::int32_t Flag = 0;
  std::int32_t PlayModes[3] = {1, 1, 0};
  TWaveBookmarks Bookmarks{};
};

#endif
