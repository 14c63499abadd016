/*
 * Implements the audio document: how it is opened, created, copied from another, edited by whole
 * channels and released. A channel is a list of segments that point into audio files, so edits
 * rearrange segments; ChannelList is the current state and SavedChannels the one recorded by
 * ResetToFiles. The template turns a file into a document and may join two mono files into one
 * stereo wave. The constructors run Initialize, attach files, fill the channels and set
 * DocumentState to 1 last; ReleaseResources undoes all this for the destructor and for a
 * constructor that fails. Channel changes are made under TWaveLock.
 */
#include "program/audio/document/TWave.h"

#include "foundation/errors/TException.h"
#include "framework/window/TFrameWindow.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/WaveFileFilters.h"
#include "program/audio/document/WaveHeaderImage.h"
#include "program/audio/document/WaveSaveOptions.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/MuLaw.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The wave owns the copy and gives it to std::free in ReleaseResources.
WAVEFORMATEX* CopyWaveFormat(WAVEFORMATEX const* format) {
  return CloneWaveFormat(format);
}

// Does not own the wave. It moves together with the wave's Clipboard flag, and ReleaseResources
// clears it when that wave goes, so it cannot dangle.
TWave* g_clipboardWave = nullptr;

// A channel with nothing in it: no segment, or one silent segment.
bool IsEmptyChannel(TVirtualFile const& channel) {
  return channel.GetCount() == 0 || (channel.GetCount() == 1 && channel.GetHead()->IsSilence());
}

} // namespace

// The largest int, in effect no limit. Initialize passes it on, so a changed value reaches only
// waves constructed afterwards.
int TWave::s_undoLimit = 2147483647;
bool TWave::s_changeFlag = false;

void FlagWaveChange() {
  TWave::s_changeFlag = true;
}

TWave* GetClipboardWaveDocument() {
  return g_clipboardWave;
}

// The old flag is cleared before the new one is set, so passing the current wave again leaves it
// marked. Null empties the clipboard; the previous wave is not deleted here.
void SetClipboardWaveDocument(TWave* wave) {
  if (g_clipboardWave != nullptr)
    g_clipboardWave->Clipboard = false;
  g_clipboardWave = wave;
  if (wave != nullptr)
    wave->Clipboard = true;
}

bool ClipboardHasAudio() {
  return g_clipboardWave != nullptr && g_clipboardWave->GetLength() != 0;
}

// The first factor is widened so that the product is formed in 64 bits: 2 channels of 2 bytes at
// 600,000,000 frames make 2,400,000,000, too much for a 32-bit int. The channel count comes from
// the caller, not from the pattern.
std::int64_t FramesToBytes64(int channels, TSamplePattern const& pattern, std::int64_t frames) {
  return std::int64_t(channels) * pattern.Format.GetBytesPerSample() * frames;
}

// ---------------------------------------------------------------------------
// The template.

namespace {

TString<unsigned short> AllFilesFilterName() {
  TString<char> name = ProgramText(kTextAllFilesFilter);
  name += " (*.*)";
  return name.to_wstr();
}

} // namespace

// Runs before the program's main entry, through g_waveTemplate. The filter texts are therefore
// fetched inside the two stored functions, when a dialog's filter set is asked for, and not here.
TWave::Factory::Factory() : TDocTemplate("Wave", "wav", 0) {
  SetFlag(0x183e, true);
  IconId = 12;
  ProgramValue = 1005;
  SaveFilterBuilder = [](int mode, TFileWritingOptions const* options) {
    TFileNameFilterSet set = BuildWaveFilterSet(mode, options);
    // A known extension typed under "all files" still chooses the type.
    if (mode != kSaveEncoded)
      set.CreateItem_AnyType(AllFilesFilterName().c_str());
    return set;
  };
  OpenFilterBuilder = [](int, void*) {
    TFileNameFilterSet set = BuildWaveOpenFilterSet();
    set.CreateItem_AnyType(AllFilesFilterName().c_str());
    return set;
  };
}

TWave::Factory::~Factory() {}

// Starts the pairing cycle: OpenDoc leaves a first mono wave in PendingWave, the next OpenDoc
// offers its file to JoinPending, and OnEndMultiOpen forgets what is left. Clearing the pending
// wave here keeps an earlier round from pairing with this one.
bool TWave::Factory::OnBeginMultiOpen(int kind) {
  PairPending = false;
  PendingWave = nullptr;
  // The kind is the number of files: two are a left and a right file.
  Pairing = PairingOption && kind == 2;
  return TDocTemplate::OnBeginMultiOpen(kind);
}

// The pending wave is given up whether or not the join works, so a refused file is opened on its
// own and the first wave is not tried again. The checks come before the first change to the wave,
// so a refusal leaves it as it was.
bool TWave::Factory::JoinPending(TAudioFile* file, TFileName const& name) {
  TWave* const wave = PendingWave;
  PairPending = false;
  PendingWave = nullptr;
  // Channels of another format or rate would play and save as noise.
  if (wave == nullptr || wave->FileCount != 1 || wave->Channels.Count != 1 ||
      file->Channels.Count != 1 || file->Format.Code != wave->Files[0]->Format.Code ||
      file->SampleRate != wave->Files[0]->SampleRate || file->Owner != nullptr)
    return false;
  // The second file, the owner and the channel count must be in place before ResetToFiles, which
  // fills the second channel from GetAudioFile(1) only when there are two channels. It also drops
  // the undo steps, which belong to the mono state.
  wave->Files[1] = file;
  wave->FileCount = 2;
  file->Owner = wave;
  wave->Channels.SetChannelCount(2);
  wave->Interleaved = 0;
  wave->AddFileName(name);
  wave->ResetToFiles(true, -1);
  wave->ActiveChannels = 3;
  return true;
}

TView* TWave::Factory::CreateView(TDocument& document, ViewMemento const* memento) {
  auto* const wave = dynamic_cast<TWave*>(&document);
  if (wave == nullptr || WaveViewHooks().CreateView == nullptr)
    return nullptr;
  return WaveViewHooks().CreateView(*wave, memento, false);
}

ViewMemento* TWave::Factory::CreateUnpackedViewMemento(TPackedMemento const* packed) {
  if (packed == nullptr || WaveViewHooks().UnpackViewMemento == nullptr)
    return nullptr;
  return WaveViewHooks().UnpackViewMemento(packed);
}

void TWave::Factory::OnEndMultiOpen() {
  Pairing = false;
  PairPending = false;
  PendingWave = nullptr;
}

// Gets the audio file first, then either joins it to the pending wave or builds a document on it;
// markers and the options text follow, as both need the finished wave. A null file yields null,
// while later failures are thrown on.
TDocument* TWave::Factory::OpenDoc(TFileName const& name, DocMemento const* memento, bool, bool,
                                   bool, bool, void*) {
  // An options text replaces the memento; it runs once the wave exists.
  TString<char> options;
  TMemento const* view = nullptr;
  if (memento != nullptr && memento->GetOptions() != nullptr)
    options = *memento->GetOptions();
  else if (memento != nullptr)
    view = dynamic_cast<TWaveMemento const*>(memento);
  bool opened = false;
  TAudioFile* const file = FindOrOpenAudioFile(name, -1, &opened, true, nullptr, false, nullptr);
  if (file == nullptr)
    return nullptr;
  try {
    if (PairPending) {
      TWave* const pending = PendingWave;
      // A joined file makes no document of its own: the caller receives the first file's wave a
      // second time.
      if (JoinPending(file, name))
        return pending;
    }
    TWave* const wave = OpenWaveDocument(file, name, true, view);
    // Only a wave of one file with one channel can wait for a partner; a stereo file leaves
    // nothing pending.
    if (Pairing && wave->FileCount == 1 && wave->Channels.Count == 1) {
      PairPending = true;
      PendingWave = wave;
    }
    if (CarriesMarkersChunk(*file)) {
      try {
        wave->ReadMarkersChunk(true);
      } catch (TException const&) {
        // The samples are read and the markers reach a hook that keeps
        // nothing: a header that no longer reads costs the open nothing.
      }
    } else {
      wave->ApplyMarkers(nullptr);
    }
    if (!options.IsEmpty())
      wave->ExecuteOpenOptions(options, true);
    return wave;
  } catch (...) {
    if (opened && file->GetUseCount() == 0 && file->GetOwner() == nullptr)
      file->DetachOwner(); // Nobody holds the new file: it closes with the released ones.
    throw;
  }
}

// Made on the first call, whichever static initializer makes it, and never deleted here, so the
// reference stays valid while other static objects are destroyed.
TWave::Factory& TWave::GetFactory() {
  static Factory* factory = [] {
    auto* made = new Factory;
    // Audio documents are made by the audio layer, never by the shell's
    // open dialog, drop or command line.
    made->IgnoreThis();
    return made;
  }();
  return *factory;
}

namespace {
// Built before the program's main entry, like every template.
TWave::Factory& g_waveTemplate = TWave::GetFactory();
} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction.

TWave::TWave(TAudioFile* file, TFileName const& name, bool owner, TMemento const* memento)
    : TWave(file, owner, memento, name.IsEmpty() ? file->GetFileName() : name) {}

// Takes the name by value because the base receives its address. When a constructor throws, the
// destructor does not run, so the catch block calls ReleaseResources itself; the other
// constructors do the same.
TWave::TWave(TAudioFile* file, bool owner, TMemento const* memento, TFileName name)
    : TDocument(GetFactory(), name.IsEmpty() ? nullptr : &name, nullptr), TUndoable(2147483647),
      TAudioObject(static_cast<TSamplePattern const&>(*file)) {
  try {
    Initialize(dynamic_cast<TWaveMemento const*>(memento));
    Files[0] = file;
    FileCount = 1;
    // Only a file marked here is detached by ReleaseResources. Without owner the wave merely reads
    // the file and leaves its lifetime to others.
    if (owner)
      file->Owner = this;
    FileType = file->TypeCode;
    WaveFormat = CopyWaveFormat(file->CompressedFormat);
    FileFormat = file->FileFormat;
    ResetToFiles(true, -1);
  } catch (...) {
    ReleaseResources();
    throw;
  }
  DocumentState = 1;
}

// With split, a stereo wave gets two mono files, one per channel; otherwise one file holds the
// whole pattern. The wave is marked changed because its content has not been saved anywhere.
TWave::TWave(TSamplePattern const& pattern, bool split)
    : TDocument(GetFactory(), nullptr, nullptr), TUndoable(2147483647), TAudioObject(pattern) {
  try {
    Initialize();
    if (split && Channels.Count == 2) {
      TSamplePattern mono = pattern;
      mono.Channels.SetChannelCount(1);
      Files[0] = NewAudioFileForWave(this, kTypeWave, mono);
      FileCount = 1;
      Files[1] = NewAudioFileForWave(this, kTypeWave, mono);
      FileCount = 2;
    } else {
      Files[0] = NewAudioFileForWave(this, kTypeWave, pattern);
      FileCount = 1;
    }
    FileType = kTypeWave;
    FileFormat = Files[0]->FileFormat;
    ResetToFiles(true, -1);
  } catch (...) {
    ReleaseResources();
    throw;
  }
  SetChanged(true);
  DocumentState = 1;
}

namespace {
TSamplePattern TempPattern(int channels, int rate, int depth) {
  return TSamplePattern(MakeSampleFormatCode(depth, 1), channels, true, rate);
}
} // namespace

// Creates a wave over a file sized in advance. With 2 channels of 2-byte samples 500,000,000
// frames are exactly 2,000,000,000 bytes and pass; one frame more throws. The frame count is set
// before ResetToFiles lays segments over the file, and record is false, so no saved state is kept.
TWave::TWave(TFileName const& name, int fileType, std::int64_t frames, int channels, int rate,
             int depth)
    : TDocument(GetFactory(), name.IsEmpty() ? nullptr : &name, nullptr), TUndoable(2147483647),
      TAudioObject(TempPattern(channels, rate, depth)) {
  try {
    Initialize();
    std::int64_t const bytes = FramesToBytes64(channels, *this, frames);
    // Every document stays below 2^31 frames: combined documents are
    // limited to 2,000,000,000 bytes, so the size fits the file's long.
    if (bytes < 0 || bytes > 2000000000)
      TExceptionThrower(false).SetAndThrow();
    Files[0] = NewTempAudioFileForWave(-1, this, *this, static_cast<long>(bytes));
    FileCount = 1;
    // The new file's data is all frames: the render writes them in place.
    Files[0]->FrameCount = static_cast<std::int32_t>(frames);
    FileType = fileType < 0 ? Files[0]->TypeCode : fileType;
    FileFormat = Files[0]->FileFormat;
    ResetToFiles(false, -1);
  } catch (...) {
    ReleaseResources();
    throw;
  }
  DocumentState = 1;
}

// Copies a range or the selection of source into a new wave. stereoFromOne gives two channels; an
// explicit range, or a selection on both channels, gives as many as the source has; anything else
// gives one. With only the second channel active and 100..199 selected, the result is mono with
// those 100 frames, or has them on both channels with stereoFromOne.
TWave::TWave(TWave& source, TFileName const& name, bool stereoFromOne, std::int64_t from,
             std::int64_t to, bool explicitRange)
    : TDocument(GetFactory(), name.IsEmpty() ? nullptr : &name, nullptr), TUndoable(2147483647),
      TAudioObject(static_cast<TSamplePattern const&>(source)) {
  try {
    Initialize();
    SetChanged(true);
    bool const sourceStereo = source.GetChannelCount() == 2;
    int channels = 1;
    if (stereoFromOne)
      channels = 2;
    else if (explicitRange)
      channels = source.GetChannelCount();
    else if (source.SelectionStart <= source.SelectionEnd && source.GetActiveChannels() == 3)
      channels = source.GetChannelCount();
    Channels.SetChannelCount(channels);
    Files[0] = NewAudioFileForWave(this, kTypeWave, *this);
    FileCount = 1;
    FileType = Files[0]->TypeCode;
    FileFormat = Files[0]->FileFormat;
    TWaveLock const lock(source);
    // Both ends are inclusive. CopyRange hands over a new object, which the unique_ptr frees even
    // when Assign throws.
    auto take = [&](int target, int from_channel, std::int64_t a, std::int64_t b) {
      std::unique_ptr<TVirtualFile> copy(source.GetChannel(from_channel).CopyRange(a, b));
      GetChannel(target).Assign(*copy);
    };
    if (explicitRange) {
      // A negative start means the whole source; the inclusive end is then length - 1, which for
      // an empty source gives the empty range 0..-1.
      if (from < 0) {
        from = 0;
        to = source.GetLength() - 1;
      }
      take(0, 0, from, to);
      if (channels == 2)
        take(1, sourceStereo ? 1 : 0, from, to);
    } else {
      std::int64_t const a = source.SelectionStart;
      std::int64_t const b = source.SelectionEnd;
      std::uint32_t const active = source.GetActiveChannels();
      if (stereoFromOne && (active == 1 || active == 2) && a <= b) {
        int const only = active == 2 ? 1 : 0;
        take(0, only, a, b);
        take(1, only, a, b);
      } else if (a <= b) {
        int next = 0;
        for (int channel = 0; channel < source.GetChannelCount() && next < channels; ++channel)
          if (active & (1u << channel))
            take(next++, channel, a, b);
      }
    }
    EqualizeChannelLengths(true);
  } catch (...) {
    ReleaseResources();
    throw;
  }
  DocumentState = 1;
}

// Views go first, while the channels they show still exist.
TWave::~TWave() {
  DeleteViews();
  ReleaseResources();
  FlagWaveChange();
}

// Brings a wave to its empty state before files are attached. A memento's cursor and selection are
// checked only later, when ResetToFiles knows the length. Start -1 with end -2 means no selection:
// a selection exists while start <= end.
void TWave::Initialize(TWaveMemento const* memento) {
  InitByteToInt16Tables();
  if (memento != nullptr) {
    ApplyViewMemento(*memento);
  } else {
    Cursor = 0;
    SelectionStart = -1;
    SelectionEnd = -2;
    ActiveChannels = 3;
    Bookmarks.reset();
  }
  DocumentState = 0;
  // Two entries even for a mono wave, because ResetToFiles and others index the second without
  // asking.
  ChannelList.assign(2, TVirtualWave());
  SavedChannels.assign(2, TVirtualWave());
  Files[0] = Files[1] = nullptr;
  FileCount = 0;
  Clipboard = false;
  SetMaxNumOfUndoMementos(s_undoLimit);
  LimitedLife = false;
  FileType = 0;
  ReferenceWave = nullptr;
  UndoMode = 0;
  Link = TString<char>();
  WaveFormat = nullptr;
  LevelMark = 32767;
  MarkerFileFlag = false;
  FlagWaveChange();
}

// The order matters: playback stops before the channels it may be reading are cleared, and the
// segments go before the files they point into. Pointers are reset on the way, so a second call
// finds nothing left to free.
void TWave::ReleaseResources() {
  if (g_clipboardWave == this)
    g_clipboardWave = nullptr;
  if (IsPlayingObject(this))
    TPlaybackEngine::Instance().StopAndWait();
  Bookmarks.reset();
  Readers.clear();
  ClearVirtualFileList(ChannelList);
  ClearVirtualFileList(SavedChannels);
  ClearUndoMementos(false);
  for (TAudioFile*& file : Files) {
    if (file != nullptr && file->GetOwner() == this)
      file->DetachOwner();
    file = nullptr;
  }
  FileCount = 0;
  std::free(WaveFormat);
  WaveFormat = nullptr;
  Link = TString<char>();
}

void TWave::Delete() {
  TDocument::Delete();
}

// ---------------------------------------------------------------------------
// Files and channels.

TAudioFile* TWave::GetAudioFile(int channel) const {
  // The second file answers only for channel 1 of a two-file wave; both channels of an interleaved
  // file lead to the first.
  return FileCount == 2 && channel == 1 ? Files[1] : Files[0];
}

// The first channel speaks for the whole wave, which holds only while edits are followed by
// EqualizeChannelLengths.
std::int64_t TWave::GetLength() const {
  return ChannelList.empty() ? 0 : ChannelList[0].GetLength();
}

// Bit 1 is the first channel, bit 2 the second. An empty channel borrows from one with content: if
// only channel 1 has audio, both channels return 2. If both are empty, each returns its own bit.
std::uint32_t TWave::GetSourceChannelMask(int channel) const {
  if (GetChannelCount() != 2)
    return 1;
  TVirtualFile const& own = GetChannel(channel);
  TVirtualFile const& other = GetChannel(channel == 0 ? 1 : 0);
  bool const otherHasContent =
      other.GetCount() > 1 || (other.GetCount() == 1 && !other.GetHead()->IsSilence());
  if (IsEmptyChannel(own) && otherHasContent)
    return channel == 0 ? 2u : 1u;
  return channel == 0 ? 1u : 2u;
}

void TWave::EqualizeChannelLengths(bool rethrow) {
  // Callers such as ResetToFiles already hold this lock, so TWaveLock has to nest on one thread.
  TWaveLock const lock(*this);
  if (GetChannelCount() < 2)
    return;
  try {
    EqualizeVirtualFileLengths(ChannelList[0], ChannelList[1]);
  } catch (...) {
    if (rethrow)
      throw;
    // Without rethrow the edit that called is already failing: its own
    // exception is the one to report.
  }
}

// Lays rendered over this wave from position and uses it up: its channels end empty. A limit above
// 0 first cuts it, 1000 keeping frames 0..999. When only the second channel is addressed, its data
// comes from rendered's first channel. Lengths are not evened out here; OpenWaveDocument does so
// after the call.
void TWave::OverwriteFromWave(std::int64_t position, std::uint32_t channels, TWave& rendered,
                              std::int64_t limit) {
  TWaveLock const lock(*this);
  TWaveLock const renderedLock(rendered);
  if (limit > 0 && rendered.GetLength() > limit) {
    for (TVirtualWave& channel : rendered.ChannelList)
      if (channel.GetLength() > limit)
        channel.CropToRange(0, limit - 1);
    rendered.EqualizeChannelLengths(true);
  }
  if (channels & 1u)
    ChannelList[0].OverwriteWithCopy(rendered.ChannelList[0], position);
  if ((channels & 2u) && GetChannelCount() == 2)
    ChannelList[1].OverwriteWithCopy(rendered.ChannelList[(channels & 1u) ? 1 : 0], position);
  for (TVirtualWave& channel : rendered.ChannelList)
    channel.Clear();
}

// Deletes from..to, both inclusive, then inserts other at from; with to < from, as in 100..99, it
// only inserts. other is emptied at the end. Replacing one channel of two can leave their lengths
// different until EqualizeChannelLengths runs.
void TWave::ReplaceRangeFromWave(std::int64_t from, std::int64_t to, std::uint32_t channels,
                                 TWave& other, std::int64_t limit) {
  TWaveLock const lock(*this);
  TWaveLock const otherLock(other);
  if (limit > 0 && other.GetLength() > limit) {
    for (TVirtualWave& channel : other.ChannelList)
      if (channel.GetLength() > limit)
        channel.CropToRange(0, limit - 1);
    other.EqualizeChannelLengths(true);
  }
  for (int channel = 0; channel < 2; ++channel) {
    if (!(channels & (1u << channel)) || channel >= GetChannelCount())
      continue;
    // The second channel takes other's second only when both are addressed and other has two; a
    // mono other therefore goes into both.
    int const source = channel == 1 && (channels & 1u) && other.GetChannelCount() == 2 ? 1 : 0;
    if (to >= from)
      ChannelList[std::size_t(channel)].DeleteRange(from, to);
    ChannelList[std::size_t(channel)].InsertFile(other.ChannelList[std::size_t(source)], from);
  }
  for (TVirtualWave& channel : other.ChannelList)
    channel.Clear();
}

void TWave::ClearAllChannels() {
  TWaveLock const lock(*this);
  for (TVirtualWave& channel : ChannelList)
    channel.Clear();
  for (TVirtualWave& channel : SavedChannels)
    channel.Clear();
  ClearUndoMementos(false);
}

TFileName TWave::GetFileName() const {
  return TDocument::GetFileName(0);
}

// Rebuilds channels as one segment spanning the whole file: both for a negative channel, otherwise
// just the one named. An empty file leaves the channel without segments. Undo steps are dropped
// first, since they describe the old segments.
void TWave::ResetToFiles(bool record, int channel) {
  TWaveLock const lock(*this);
  ClearUndoMementos(false);
  if (channel <= 0) {
    ChannelList[0].Clear();
    SavedChannels[0].Clear();
    if (Files[0] != nullptr && Files[0]->GetLength() > 0)
      ChannelList[0].Append(new TAudioFileSegment(Files[0], 0, Files[0]->GetLength(), 0));
  }
  if ((channel < 0 || channel == 1) && Channels.Count == 2) {
    ChannelList[1].Clear();
    SavedChannels[1].Clear();
    TAudioFile* const file = GetAudioFile(1);
    if (file != nullptr && file->GetLength() > 0)
      ChannelList[1].Append(
          new TAudioFileSegment(file, 0, file->GetLength(), file->Channels.Count == 2 ? 1 : 0));
  }
  if (record) {
    // Evened out before the copy, so that the recorded state has equal lengths too.
    EqualizeChannelLengths(false);
    SavedChannels[0] = ChannelList[0];
    SavedChannels[1] = ChannelList[1];
  }
  std::int64_t const length = GetLength();
  if (Cursor >= length)
    Cursor = 0;
  // The last valid frame is length - 1: with 1000 frames a selection of 900..1000 is dropped
  // whole, not shortened.
  if (SelectionStart <= SelectionEnd && SelectionEnd >= length) {
    SelectionStart = -1;
    SelectionEnd = -2;
    Cursor = 0;
    LevelMark = 32767;
  }
  if (Channels.Count == 1 && (ActiveChannels & 2))
    ActiveChannels = 1;
}

void TWave::MarkAsTemporary() {
  LockAccess();
  AddToMenuHistory(false);
  SavedChannels[0].Clear();
  SavedChannels[1].Clear();
  UnlockAccess();
}

// ---------------------------------------------------------------------------
// Document operations.

bool TWave::IsChanged() const {
  // A wave still under construction, or one whose constructor failed, does not count as changed.
  if (DocumentState != 1)
    return false;
  return TDocument::IsChanged() || GetNumUndoMementos() > 0 || IsModifiedAndNotUndoable();
}

// Also compares the files behind the wave, so either half of a stereo pair is recognised. Files
// without a DataFile are passed over.
bool TWave::IsAttachedTo(TFileName const& name) const {
  if (TDocument::IsAttachedTo(name))
    return true;
  for (int i = 0; i < FileCount && i < 2; ++i)
    if (Files[i] != nullptr && Files[i]->DataFile != nullptr &&
        Files[i]->GetFileName().Compare(name, 0) == 0)
      return true;
  return false;
}

bool TWave::IsInUse(bool warn) const {
  if (!IsBusy())
    return false;
  if (warn)
    ShowAudioObjectBusy();
  return true;
}

// For a two-file wave the arguments are ignored and the names are rebuilt from the files
// themselves. Otherwise a positive count changes nothing and returns false.
bool TWave::UpdateFileNameList(TFileName name, int count) {
  if (FileCount == 2) {
    ClearFileNames();
    for (TAudioFile* file : Files)
      if (file != nullptr && file->DataFile != nullptr)
        AddFileName(file->GetFileName());
    return true;
  }
  if (count <= 0)
    return TDocument::UpdateFileNameList(name, count);
  return false;
}

bool TWave::HasSelectionOnChannel(bool second) const {
  return const_cast<TWave*>(this)->HasSelectionOnChannels(second ? 2u : 1u);
}

// True for a wave on its way out, not for every one treated by MarkAsTemporary: Closing is set in
// SetPlaying when a limited-life wave stops.
bool TWave::IsTemporary() const {
  return Closing || IsCondemned();
}

void TWave::RefreshCaret() {
  NotifyWaveViews(kWvShowCursor, 0, 0);
}

void TWave::NotifyViewsHideCaret() {
  NotifyWaveViews(kWvHideCursor, 0, 0);
}

HWND TWave::GetRequesterWindow() const {
  if (Link.IsEmpty())
    return nullptr;
  // Link is used as a window class name. Once no such window exists the link is dropped, so later
  // calls need not search again.
  HWND const window = FindWindowA(Link.c_str(), nullptr);
  if (window == nullptr)
    const_cast<TWave*>(this)->DropLink();
  return window;
}

TString<char> TWave::GetInfoText(int, int flag) const {
  if (flag != 0 && GetUntitledIndex() > 0)
    return TString<char>();
  return TDocument::GetTitle(false, false);
}

void TWave::SetHasLimitedLife(bool on) {
  LimitedLife = on;
  TDocument::SetHasLimitedLife(on);
}

void TWave::SetPlaying(bool playing) {
  if (playing || !LimitedLife)
    return;
  // The preview closes on the main frame once its playback is over.
  Closing = true;
  // Posted, not deleted on the spot, because the caller is still working with this wave. The
  // pointer is cast to TDocument first, since the wave has several bases and the receiver can only
  // cast back to the type that was sent. The id lets it tell this document from a later one at the
  // same address.
  if (HWND const frame = TAudioObject::GetCommandWindow())
    PostMessageA(frame, kMsgDeleteWaveDocument,
                 reinterpret_cast<WPARAM>(static_cast<TDocument*>(this)),
                 static_cast<LPARAM>(GetEverlastingId()));
}

void TWave::SetPlayRange(std::int64_t origin, std::int64_t position, bool keep, int reserved,
                         bool clamp) {
  TAudioObject::SetPlayRange(origin, position, keep, reserved, clamp);
  if (IsTemporary()) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // The messages just dispatched may include the one that deletes this wave, so no member is
    // touched after the loop.
    return;
  }
  if (keep)
    return;
  NotifyWaveViews(kWvHidePlayPosition, 0, 0);
  // PlayPosition was set by the base call above; with keep the cursor stays where it was.
  SetCursor(GetActiveChannels(), PlayPosition, false, true);
  if (WaveViewHooks().ScrollToPosition != nullptr)
    WaveViewHooks().ScrollToPosition(*this, PlayPosition);
}

// ---------------------------------------------------------------------------
// Creation and saving.

TWave* OpenWaveDocument(TAudioFile* file, TFileName const& name, bool owner,
                        TMemento const* memento, bool asUntitled, TSamplePattern const* pattern) {
  if (!asUntitled)
    return new TWave(file, name, owner, memento);
  // An untitled wave whose channels take the opened file's content.
  TWave* const result =
      NewEmptyWave(pattern != nullptr ? *pattern : static_cast<TSamplePattern const&>(*file));
  TWave* source = nullptr;
  try {
    // Built without ownership, so that deleting this helper does not detach the file which the
    // result's segments now use.
    source = new TWave(file, name, false, nullptr);
    source->AddToMenuHistory(false);
    result->OverwriteFromWave(0, 3, *source, 0);
    result->EqualizeChannelLengths(true);
    result->SetChanged(true);
  } catch (...) {
    if (source != nullptr)
      source->Delete();
    result->Delete();
    throw;
  }
  source->Delete();
  return result;
}

TWave* NewEmptyWave(TSamplePattern const& pattern) {
  return new TWave(pattern, pattern.Channels.Layout == 3 && !pattern.Interleaved);
}

// Copies the pattern and the file arrangement but no audio: two mono files only if wave itself
// keeps its two channels that way.
TWave* NewWaveLike(TWave const& wave) {
  return new TWave(static_cast<TSamplePattern const&>(wave),
                   wave.GetAudioFileCount() == 2 && wave.GetChannelCount() == 2);
}

TWave* CreateWaveDocument(TWave& source, TFileName const& name, bool stereoFromOne,
                          std::int64_t from, std::int64_t to, bool explicitRange) {
  return new TWave(source, name, stereoFromOne, from, to, explicitRange);
}

TWave* CreateTempWave(int fileType, std::int64_t frames, int channels, int rate, int depth) {
  auto* const wave = new TWave(TFileName("$temp"), fileType, frames, channels, rate, depth);
  wave->MarkAsTemporary();
  return wave;
}

bool SaveWaveAs(TWave& wave) {
  return wave.SaveDocAs(1, TDocument::Save, nullptr);
}

bool SaveWaveAsCopy(TWave& wave) {
  return wave.SaveDocAs(2, TDocument::Save, nullptr);
}

bool TWave::OnSave(TFileFormat const& format, TFileName const& name, ESaveMode mode,
                   bool* updateName, int index, TFileWritingOptions const* options,
                   bool refuseReload, bool) {
  // Saving lies on the floor above the document, which installs it.
  auto const save = WaveSaveHooks().Save;
  // With no hook installed the save reports false and writes nothing.
  return save != nullptr && save(*this, format, name, static_cast<int>(mode), updateName, index,
                                 options, refuseReload);
}
