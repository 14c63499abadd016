/*
 * Keeps copies of a wave's state so that edits can be undone, redone or rolled back, and packs its
 * view state into a flat block. A TWaveEditTransaction captures the state before an edit; Commit
 * captures it again and hands the earlier copy to the wave's history, while destruction without
 * Commit puts the earlier state back. RestoreMemento serves undo and redo alike by capturing the
 * current state before it applies the stored one. TWaveMemento is separate from the history: Pack
 * and Unpack must agree on the order of its fields, as the block carries no field names.
 */
#include "program/audio/document/WaveUndo.h"

#include "foundation/errors/TException.h"
#include "foundation/memory/NH_Heap.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"

#include <cstring>
#include <new>

namespace {

// Failure is reported as null instead of an exception, and Capture turns the null of any allocator
// into bad_alloc.
TVirtualWaveList* AllocateChannelList() {
  return new (std::nothrow) TVirtualWaveList;
}

TChannelListAllocator g_allocateChannels = &AllocateChannelList;

// Every lock of the wave below is its re-entrant critical section (a
// TWaveLock); the order across objects is destination before source, then a
// range list, then a history.

void PutWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetWord(std::uint8_t const* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
         std::uint32_t(at[3]) << 24;
}

} // namespace

// The previous allocator is returned so that the caller can put it back later; null selects the
// built-in one.
TChannelListAllocator SetChannelListAllocator(TChannelListAllocator allocator) {
  TChannelListAllocator const previous = g_allocateChannels;
  g_allocateChannels = allocator != nullptr ? allocator : &AllocateChannelList;
  return previous;
}

// ---------------------------------------------------------------------------

WaveUndoMemento::WaveUndoMemento(TWave& wave, std::uint32_t kind, TString<char> const& description,
                                 int instance, bool flag)
    : TUndoMemento(description, instance, flag, true) {
  Capture(wave, kind);
}

WaveUndoMemento::~WaveUndoMemento() = default;

void WaveUndoMemento::Capture(TWave& wave, std::uint32_t kind) {
  TWaveLock const lock(wave);
  Kind = kind;
  // Without the channel bit only the kind is kept. Such a memento restores nothing in ApplyTo and
  // equals every other one of the same kind.
  if (!(kind & kWaveUndoChannels))
    return;
  // The copy is built in a local pointer and moved in at the end, so an exception on the way frees
  // it and leaves Copies as it was.
  std::unique_ptr<TVirtualWaveList> copies(g_allocateChannels());
  if (copies == nullptr)
    throw std::bad_alloc();
  CopyVirtualFileList(*copies, wave.ChannelList);
  Copies = std::move(copies);
  // The assignment takes just the sample format part of the wave; the remaining fields are copied
  // one by one below.
  Pattern = wave;
  Files[0] = wave.Files[0];
  Files[1] = wave.Files[1];
  Mask = wave.ActiveChannels;
  Cursor = static_cast<std::int32_t>(wave.Cursor);
  SelectionStart = static_cast<std::int32_t>(wave.SelectionStart);
  SelectionEnd = static_cast<std::int32_t>(wave.SelectionEnd);
  LevelMark = wave.LevelMark;
}

// Cursor, selection and level mark are written straight into the wave and no view is told, so the
// caller must send the notifications. The memento keeps its own copies unchanged.
void WaveUndoMemento::ApplyTo(TWave& wave) const {
  TWaveLock const lock(wave);
  if (!(Kind & kWaveUndoChannels))
    return;
  if (Copies != nullptr)
    AssignVirtualFileList(wave.ChannelList, *Copies);
  wave.SetSamplePattern(Pattern);
  wave.Files[0] = Files[0];
  wave.Files[1] = Files[1];
  // The file count is worked out from the two pointers rather than stored, so it cannot disagree
  // with them.
  wave.FileCount = (Files[0] != nullptr ? 1 : 0) + (Files[1] != nullptr ? 1 : 0);
  wave.ActiveChannels = Mask;
  wave.Cursor = Cursor;
  wave.SelectionStart = SelectionStart;
  wave.SelectionEnd = SelectionEnd;
  wave.LevelMark = LevelMark;
}

// Cursor, selection, level mark and channel mask are left out of the comparison, so an edit that
// moved only these counts as no difference.
bool WaveUndoMemento::IsSameState(TUndoMemento const& other) const {
  auto const* that = dynamic_cast<WaveUndoMemento const*>(&other);
  if (that == nullptr || that->Kind != Kind)
    return false;
  if (!(Kind & kWaveUndoChannels))
    return true;
  if (Copies == nullptr || that->Copies == nullptr)
    return false;
  // When both refer to the same list, the walk over the channels is skipped.
  if (Copies != that->Copies) {
    if (Copies->size() != that->Copies->size())
      return false;
    for (std::size_t i = 0; i < Copies->size(); ++i)
      if (!AreVirtualFilesEqual((*Copies)[i], (*that->Copies)[i]))
        return false;
  }
  return IsSameSamplePattern(Pattern, that->Pattern) && Files[0] == that->Files[0] &&
         Files[1] == that->Files[1];
}

unsigned long WaveUndoMemento::GetInvolvedMemory() const {
  if (Copies == nullptr)
    return 92;
  // An estimate that grows with the number of segments, not with the length of the audio: three
  // segments give 92 + 132 = 224.
  return 92 + 44ul * static_cast<unsigned long>(CountVirtualFileSegments(*Copies));
}

// ---------------------------------------------------------------------------

TWaveEditTransaction::TWaveEditTransaction(TWave& wave, std::uint32_t kind,
                                           TString<char> const& description, int instance,
                                           bool flag, bool undo)
    : Wave(wave), Description(description), Kind(kind), Instance(instance), Flag(flag) {
  // Before stays null when undo is not wanted or the wave refuses it. The transaction then has
  // nothing to roll back to, and its destructor does nothing.
  if (undo && wave.IsUndoEnabledFor(description))
    Before = new WaveUndoMemento(wave, kind, description, instance, flag);
}

// Reached with Before still set when the edit was left early, by a return or an exception, before
// Commit took it over.
TWaveEditTransaction::~TWaveEditTransaction() {
  if (Before == nullptr)
    return;
  Before->ApplyTo(Wave);
  delete Before;
}

bool TWaveEditTransaction::Commit() {
  // The counter rises even without undo, so anyone comparing it still notices the edit. The
  // notifications below are sent only on the path with a memento.
  ++Wave.ChangeCounter;
  if (Before == nullptr)
    return false;
  // This capture can throw. Before is still set at that point, so the destructor then rolls the
  // edit back.
  WaveUndoMemento const after(Wave, Kind, Description, Instance, Flag);
  WaveUndoMemento* const before = Before;
  // Cleared before the handover, because from then on the memento belongs to the wave and the
  // destructor must neither apply nor delete it.
  Before = nullptr;
  bool const recorded = Wave.AdoptMementoIfDifference(before, after);
  Wave.SendNotification(0, (Kind & kWaveUndoChannels) ? 0 : 1, 0, 0, nullptr, 0);
  Wave.OnCursorChanged();
  FlagWaveChange();
  Wave.UpdateViewTitles();
  return recorded;
}

// ---------------------------------------------------------------------------

TWaveMemento::TWaveMemento(TWave const& wave)
    : LevelMark(wave.LevelMark), SelectionStart(static_cast<std::int32_t>(wave.SelectionStart)),
      SelectionEnd(static_cast<std::int32_t>(wave.SelectionEnd)), Mask(wave.ActiveChannels),
      Cursor(static_cast<std::int32_t>(wave.Cursor)),
      Flag((wave.Flags & TAudioObject::kLoop) ? 1 : 0), PlayModes{wave.PlayMode, wave.PlaySubMode,
                                                                  wave.PlaySwitch} {
  // FindBookmarks, unlike GetBookmarks, does not create the set, so taking a memento leaves the
  // wave as it was.
  if (TWaveBookmarks const* marks = wave.FindBookmarks())
    Bookmarks = *marks;
}

TPackedMemento* TWaveMemento::Pack() const {
  auto* const block = static_cast<std::uint8_t*>(GetDefaultHeap().AllocMem(kPackedSize));
  if (block == nullptr)
    throw std::bad_alloc();
  std::memset(block, 0, kPackedSize);
  // The block opens with its own size and a zero word, eight bytes that Unpack steps over. The
  // remaining order must match the reads there.
  std::uint32_t const words[] = {kPackedSize,
                                 0,
                                 std::uint32_t(LevelMark),
                                 std::uint32_t(SelectionStart),
                                 std::uint32_t(SelectionEnd),
                                 Mask,
                                 std::uint32_t(Cursor),
                                 std::uint32_t(Flag),
                                 std::uint32_t(PlayModes[0]),
                                 std::uint32_t(PlayModes[1]),
                                 std::uint32_t(PlayModes[2])};
  std::size_t at = 0;
  for (std::uint32_t word : words) {
    PutWord(block + at, word);
    at += 4;
  }
  for (TWaveBookmark const& mark : Bookmarks)
    for (std::int32_t value : mark.Values) {
      PutWord(block + at, std::uint32_t(value));
      at += 4;
    }
  return reinterpret_cast<TPackedMemento*>(block);
}

void TWaveMemento::Unpack(TPackedMemento const& packed) {
  auto const* const block = reinterpret_cast<std::uint8_t const*>(&packed);
  std::uint32_t const size = GetWord(block);
  std::uint32_t at = 8;
  // Each field is read only when the whole of it lies inside the block.
  auto read = [&](auto& field) {
    // A shorter block fills only the leading fields and the others keep their values. With a size
    // of 24, Mask at offset 20 is the last one read, since Cursor would need 28 bytes.
    if (at + 4 <= size)
      field = static_cast<std::remove_reference_t<decltype(field)>>(GetWord(block + at));
    at += 4;
  };
  read(LevelMark);
  read(SelectionStart);
  read(SelectionEnd);
  read(Mask);
  read(Cursor);
  read(Flag);
  for (std::int32_t& mode : PlayModes)
    read(mode);
  for (TWaveBookmark& mark : Bookmarks)
    for (std::int32_t& value : mark.Values)
      read(value);
}

DocMemento* TWave::Factory::CreateUnpackedDocMemento(TPackedMemento const* packed) {
  if (packed == nullptr)
    return nullptr;
  auto* const memento = new TWaveMemento;
  memento->Unpack(*packed);
  return memento;
}

TPackedMemento* TWave::CreatePackedMemento() {
  return TWaveMemento(*this).Pack();
}

void TWave::ApplyMemento(DocMemento const* memento) {
  // A null memento or one of another type fails the cast and is ignored.
  if (auto const* wave = dynamic_cast<TWaveMemento const*>(memento))
    ApplyViewMemento(*wave);
}

// ---------------------------------------------------------------------------

TUndoMemento* TWave::RestoreMemento(TUndoMemento* memento, bool) {
  // A memento of another type gives null before anything in the wave has been touched.
  auto* const step = dynamic_cast<WaveUndoMemento*>(memento);
  if (step == nullptr)
    return nullptr;
  // The redo step has to be captured before ApplyTo overwrites the state, and it takes the same
  // kind so that it covers what the undo changes.
  auto* const redo = new WaveUndoMemento(*this, step->GetKind(), step->GetActionName(),
                                         step->GetActionInstance(), step->IsPackable());
  // Compared now, because ApplyTo replaces SampleRate and the difference could not be seen
  // afterwards.
  bool const rateChanged =
      (step->GetKind() & kWaveUndoChannels) && step->GetPattern().SampleRate != SampleRate;
  step->ApplyTo(*this);
  ++ChangeCounter;
  NotifyAllViews();
  // With the same rate a flush is posted. With a new rate a running playback of this wave is
  // restarted, with settings filled in after the state was applied; if the wave is not playing,
  // neither is done.
  if (!rateChanged) {
    PostFlushPlayback(this);
  } else if (IsPlayingObject(this)) {
    TPlaybackSettings settings;
    FillPlayRequest(settings);
    TPlaybackEngine::Instance().RestartWithSettings(settings);
  }
  SendNotification(0, (step->GetKind() & kWaveUndoChannels) ? 0 : 1, 0, 0, nullptr, 0);
  OnCursorChanged();
  FlagWaveChange();
  UpdateViewTitles();
  return redo;
}
