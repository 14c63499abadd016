#include "program/audio/document/TWave.h"

#include "foundation/system/TException.h"
#include "framework/window/TFrameWindow.h"
#include "program/audio/document/MuLaw.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/files/AudioFileTexts.h"
#include "program/audio/files/CompressedWave.h"
#include "program/audio/files/TAudioFile.h"
#include "program/audio/files/WaveSaving.h"
#include "program/audio/files/WmaExport.h"
#include "program/audio/files/WmaOptionsDialog.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

WAVEFORMATEX* CopyWaveFormat(WAVEFORMATEX const* format) {
  return CloneWaveFormat(format);
}

// The program's text with its "%s" replaced by the text.
TString<char> FormatWithName(int position, TString<char> const& name) {
  TString<char> out;
  bool placed = false;
  for (char const* p = ProgramText(position); *p; ++p) {
    if (!placed && p[0] == '%' && p[1] == 's') {
      out += name;
      placed = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

} // namespace

// ---------------------------------------------------------------------------
// The template.

TWave::Factory::Factory() : TDocTemplate("Wave", "wav", 0) {
  SetFlag(0x183e, true);
  IconId = 12;
  ProgramValue = 1005;
}

TWave::Factory::~Factory() {}

TDocument* TWave::Factory::OpenDoc(TFileName const& name, DocMemento const*, bool, bool, bool, bool,
                                   void*) {
  bool opened = false;
  TAudioFile* const file = FindOrOpenAudioFile(name, -1, &opened, true, nullptr, false, nullptr);
  if (file == nullptr)
    return nullptr;
  try {
    return OpenWaveDocument(file, name, true, nullptr);
  } catch (...) {
    if (opened && file->GetUseCount() == 0 && file->GetOwner() == nullptr)
      file->DetachOwner(); // Nobody holds the new file: it closes with the released ones.
    throw;
  }
}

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

TWave::TWave(TAudioFile* file, TFileName const& name, bool owner, ViewMemento const* memento)
    : TWave(file, owner, memento, name.IsEmpty() ? file->GetFileName() : name) {}

TWave::TWave(TAudioFile* file, bool owner, ViewMemento const*, TFileName name)
    : TDocument(GetFactory(), name.IsEmpty() ? nullptr : &name, nullptr),
      TAudioObject(static_cast<TSamplePattern const&>(*file)) {
  try {
    Initialize();
    Files[0] = file;
    FileCount = 1;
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

TWave::TWave(TSamplePattern const& pattern, bool split)
    : TDocument(GetFactory(), nullptr, nullptr), TAudioObject(pattern) {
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

TWave::~TWave() {
  DeleteViews();
  ReleaseResources();
}

void TWave::Initialize() {
  InitByteToInt16Tables();
  Cursor = 0;
  SelectionStart = -1;
  SelectionEnd = -2;
  LevelMark = 32767;
  ActiveChannels = 3;
  DocumentState = 0;
  Files[0] = Files[1] = nullptr;
  FileCount = 0;
  Clipboard = false;
  FileType = 0;
  WaveFormat = nullptr;
}

void TWave::ReleaseResources() {
  if (IsPlayingObject(this))
    TPlaybackEngine::Instance().StopAndWait();
  for (auto& channel : ChannelList)
    channel.Clear();
  for (auto& channel : SavedChannels)
    channel.Clear();
  ClearUndoMementos(false);
  for (TAudioFile*& file : Files) {
    if (file != nullptr && file->GetOwner() == this)
      file->DetachOwner();
    file = nullptr;
  }
  FileCount = 0;
  std::free(WaveFormat);
  WaveFormat = nullptr;
}

void TWave::Delete() {
  TDocument::Delete();
}

TUndoMemento* TWave::RestoreMemento(TUndoMemento*, bool) {
  return nullptr;
}

// ---------------------------------------------------------------------------
// Files and channels.

TAudioFile* TWave::GetAudioFile(int channel) const {
  return FileCount == 2 && channel == 1 ? Files[1] : Files[0];
}

std::int64_t TWave::GetLength() const {
  return ChannelList[0].GetLength();
}

TFileName TWave::GetFileName() const {
  return TDocument::GetFileName(0);
}

void TWave::ResetToFiles(bool record, int channel) {
  LockAccess();
  struct TUnlock {
    TWave& Wave;
    ~TUnlock() { Wave.UnlockAccess(); }
  } unlock{*this};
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
    SavedChannels[0] = ChannelList[0];
    SavedChannels[1] = ChannelList[1];
  }
  std::int64_t const length = GetLength();
  if (Cursor >= length)
    Cursor = 0;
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
  if (DocumentState != 1)
    return false;
  return TDocument::IsChanged() || GetNumUndoMementos() > 0 || IsModifiedAndNotUndoable();
}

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
  if (BusyFlag == 0)
    return false;
  if (warn)
    ShowAudioObjectBusy();
  return true;
}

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
  return SelectionStart <= SelectionEnd && (ActiveChannels & (second ? 2u : 1u)) != 0;
}

bool TWave::IsTemporary() const {
  return IsCondemned();
}

// ---------------------------------------------------------------------------
// Creation and saving.

TWave* OpenWaveDocument(TAudioFile* file, TFileName const& name, bool owner,
                        ViewMemento const* memento, bool asUntitled,
                        TSamplePattern const* pattern) {
  if (!asUntitled)
    return new TWave(file, name, owner, memento);
  // An untitled wave whose channels take the opened file's content.
  TWave* const source = new TWave(file, name, false, nullptr);
  source->AddToMenuHistory(false);
  TWave* result = nullptr;
  try {
    result =
        NewEmptyWave(pattern != nullptr ? *pattern : static_cast<TSamplePattern const&>(*file));
    result->GetChannel(0) = source->GetChannel(0);
    if (result->GetChannelCount() == 2)
      result->GetChannel(1) = source->GetChannel(source->GetChannelCount() == 2 ? 1 : 0);
    result->SetChanged(true);
  } catch (...) {
    source->Delete();
    throw;
  }
  source->Delete();
  return result;
}

TWave* NewEmptyWave(TSamplePattern const& pattern) {
  return new TWave(pattern, pattern.Channels.Layout == 3 && !pattern.Interleaved);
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
  if (!CanModify(true))
    return false;
  int const saveMode = static_cast<int>(mode);
  auto const* audioFormat = dynamic_cast<TAudioFileFormat const*>(&format);
  TAudioFileFormat const chosen = audioFormat != nullptr ? *audioFormat : FileFormat;
  try {
    if (saveMode == SaveUnderName && WaveFormat != nullptr) {
      TString<char> const question = FormatWithName(kTextSaveCompressedAsk, GetTitle(true, false));
      if (!AskSaveQuestion(question.c_str()))
        return false;
      bool saved = false;
      if (WaveFormat->wFormatTag == kWmaMarkerTag) {
        // A WMA document is written again with the options the person
        // confirms.
        TWmaEncodingOptions wma;
        if (!RunWmaExportOptionsDialog(GetFrameWindow(), *this, nullptr, wma))
          return false;
        saved = SaveCompressedWave(*this, name, wma, true);
      } else {
        TWaveFileEncodingOptions const encoding(WaveFormat);
        saved = SaveCompressedWave(*this, name, encoding, true);
      }
      if (!saved)
        return false;
      ClearUndoMementos(false);
      OfferReloadAfterSaving(*this);
      return true;
    }
    if (saveMode == kSaveEncoded) {
      auto const* encoding = dynamic_cast<TWaveFileEncodingOptions const*>(options);
      if (updateName != nullptr)
        *updateName = false;
      return encoding != nullptr && SaveCompressedWave(*this, name, *encoding, true);
    }
    if (saveMode == kSaveConverted) {
      auto const* converted = dynamic_cast<TWaveFileWritingOptions const*>(options);
      if (updateName != nullptr)
        *updateName = false;
      return converted != nullptr && SaveWaveConverted(*this, converted->Pattern, name);
    }
  } catch (AException const& error) {
    WarnAudioUser(error.why().c_str());
    return false;
  }
  // A copy, or one channel written out of a one-file document, leaves the
  // document over its files and under its name.
  if (updateName != nullptr && (saveMode == SaveCopy || (index != 0 && GetAudioFileCount() < 2)))
    *updateName = false;
  bool const saved =
      SaveWaveToFile(*this, chosen, name, saveMode, index, nullptr, nullptr, refuseReload, true);
  if (saved && saveMode != SaveCopy)
    ReportSaved();
  return saved;
}

void TWave::ReportSaved() {
  NotifyReferentsAboutNewFileName();
}
