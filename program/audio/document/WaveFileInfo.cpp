// Services between the audio document and the audio file layer: what an
// audio file holds whether a document has it open or not, reloading a
// document from its file, and the document overrides of the shell.
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TMemento.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/ChunkImage.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSaveOptions.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kTextRevertQuestion = 2463;

// The data pointer is the file name's address that GetAudioFileInfo passes to FindDocument.
bool SameFile(TDocument const& document, void const* data) {
  auto const* wave = dynamic_cast<TWave const*>(&document);
  return wave != nullptr && wave->IsAttachedTo(*static_cast<TFileName const*>(data));
}

} // namespace

// An open document answers first, from its state in memory; only when none is attached to the name
// is the file itself opened. Each output pointer may be null and is then skipped.
bool GetAudioFileInfo(TFileName const& name, TSamplePattern* pattern, std::int64_t* length,
                      int* fileType, WAVEFORMATEX** compressed, TAudioFileFormat* format,
                      TWave** document, int) {
  // Cleared before the search, so it stays null when the answer comes from the file or the read
  // fails.
  if (document != nullptr)
    *document = nullptr;
  TDocManager* const manager = DocManager();
  TDocument* const open =
      manager != nullptr ? manager->FindDocument(&TWave::GetFactory(), &SameFile, &name) : nullptr;
  if (auto* wave = dynamic_cast<TWave*>(open)) {
    if (pattern != nullptr)
      *pattern = *wave;
    if (length != nullptr)
      *length = wave->GetLength();
    if (fileType != nullptr)
      *fileType = wave->FileType;
    TAudioFile const* const first = wave->GetAudioFile(0);
    if (compressed != nullptr)
      *compressed = first != nullptr ? CloneWaveFormat(first->CompressedFormat) : nullptr;
    if (format != nullptr)
      *format = wave->FileFormat;
    if (document != nullptr)
      *document = wave;
    return true;
  }
  try {
    TAudioFile file(TSamplePattern{});
    WAVEFORMATEX* own = nullptr;
    file.Open(name, false, false, &own, nullptr);
    // Frees the format block that Open handed over on leaving the try block; the caller therefore
    // gets a clone, not this pointer.
    std::unique_ptr<WAVEFORMATEX, void (*)(void*)> held(own, &std::free);
    if (pattern != nullptr)
      *pattern = file;
    if (length != nullptr)
      *length = file.GetLength();
    if (fileType != nullptr)
      *fileType = file.TypeCode;
    if (compressed != nullptr)
      *compressed = CloneWaveFormat(own);
    if (format != nullptr)
      *format = file.FileFormat;
    return true;
  } catch (...) {
    // A failure to open or read the file becomes a false result with emptied outputs, and the
    // exception goes no further. The file format output is the exception: it keeps what it held,
    // so use it only after true.
    if (pattern != nullptr)
      *pattern = TSamplePattern();
    if (length != nullptr)
      *length = 0;
    if (fileType != nullptr)
      *fileType = 0;
    if (compressed != nullptr)
      *compressed = nullptr;
    return false;
  }
}

// The question appears only for a changed document and when not quiet; any answer but Yes leaves
// everything as it is. A document without a first file has nothing to reload from.
void TWave::RevertToSaved(bool quiet) {
  if (!quiet && IsChanged() &&
      ChoiceMessage(ProgramText(kTextRevertQuestion), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (Files[0] != nullptr)
    ReloadFromFile(*Files[0]);
}

void TWave::ReloadFromFile(TAudioFile& file) {
  if (!CanModify(true))
    return;
  EnterUse();
  LockAccess();
  // RevertToSaved passes the document's own first file, so this extra use must be taken before
  // ReleaseResources: it keeps the file alive while the document lets go of what it holds. Both
  // ways out give the use back.
  file.AddUse();
  try {
    ReleaseResources();
    Initialize();
    Files[0] = &file;
    FileCount = 1;
    SetSamplePattern(file);
    FileType = file.TypeCode;
    file.Owner = this;
    WaveFormat = CloneWaveFormat(file.CompressedFormat);
    FileFormat.AssignFromFile(file);
    ResetToFiles(true, -1);
    ApplyMarkers(nullptr);
    MarkBuilt();
  } catch (...) {
    // Gives back the use, the lock and the busy state in the reverse order of taking them, as the
    // normal path does, before the error goes on to the caller.
    file.ReleaseUse();
    UnlockAccess();
    LeaveUse();
    throw;
  }
  file.ReleaseUse();
  // The content now matches the file, so the changed mark goes before the views and listeners are
  // told, still under the lock.
  SetChanged(false);
  NotifyWaveViews(kWvRedrawAll, 0, 0);
  SendNotification(0, 0, 0, 0, nullptr, 0);
  OnCursorChanged();
  UnlockAccess();
  LeaveUse();
}

bool TWave::CanBeMemorizedInLayout() const {
  return FileType != kTypeRaw;
}

void TWave::OnUserOpeningAlreadyOpenedDocument() {
  SetHasLimitedLife(false);
}

void TWave::OnSaved() {
  TWaveViewHooks const& hooks = WaveViewHooks();
  TView* const first = GetFirstView();
  if (first == nullptr || hooks.MementoIfLayoutDiffers == nullptr || hooks.CreateView == nullptr)
    return;
  // The memento has to be taken while the first view exists, since DeleteViews removes it and the
  // new view is built from the memento. A null memento means the present views stay.
  std::unique_ptr<ViewMemento> const memento(
      hooks.MementoIfLayoutDiffers(first, GetChannelCount() == 2));
  if (memento == nullptr)
    return;
  DeleteViews();
  hooks.CreateView(*this, memento.get(), false);
}

// Although const, this refreshes the sample layout in the document's own FileFormat at each call,
// and the pointer returned is to that member, so it is no snapshot. Big-endian order is taken from
// the first file; without one it is false.
TFileFormat const* TWave::GetFileFormat() const {
  auto* const self = const_cast<TWave*>(this);
  TAudioFile const* const first = GetAudioFile(0);
  self->FileFormat.SetSampleLayout(*this,
                                   first != nullptr && (first->Format.Code & kSfBigEndian) != 0);
  return &FileFormat;
}

bool TWave::GetBackupFileList(TFlexList<TFileName>& list, bool warn, bool flag) const {
  // The base class fills a separate list, so a refusal leaves the caller's list untouched. Each
  // name is then appended as a new copy, followed by its marker file when that has a name.
  TFlexList<TFileName> own;
  if (!TDocument::GetBackupFileList(own, warn, flag))
    return false;
  for (TFileName const* name : own) {
    list.Append(new TFileName(*name));
    TFileName const marker = MarkerFileName(*name, true);
    if (marker.GetName().GetLength() != 0)
      list.Append(new TFileName(marker));
  }
  return true;
}

TString<char> TWave::GetInfo(int mode) const {
  std::string text = TDocument::GetInfo(mode).c_str();
  text += "\n\n";
  text += FileTypeShortName(FileType);
  text += ", ";
  // The first file's pattern is preferred, so the text describes the samples as stored; the
  // document's own pattern serves when there is no file.
  TAudioFile const* const first = GetAudioFile(0);
  TSamplePattern const& pattern = first != nullptr ? static_cast<TSamplePattern const&>(*first)
                                                   : static_cast<TSamplePattern const&>(*this);
  text += pattern.GetFormatText().c_str();
  text += ", ";
  text += pattern.GetSampleRateText(true).c_str();
  WAVEFORMATEX const* const format = first != nullptr ? first->CompressedFormat : nullptr;
  // Tag 85 is MP3 (0x55). Bytes per second times 8 over 1000 is a division by 125: 16000 bytes per
  // second gives 128 kbps.
  if (format != nullptr && format->wFormatTag == 85) {
    char rate[32];
    std::snprintf(rate, sizeof rate, ", %d kbps", int(format->nAvgBytesPerSec / 125));
    text += rate;
  }
  return TString<char>(text.c_str());
}
