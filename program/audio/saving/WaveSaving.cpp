/*
 * Writes wave documents to disk so that the target is replaced only by a finished file. Samples
 * are pulled from the document in blocks and written to a temporary name beside the target; then
 * renames put the new file in place, with the old one kept as a backup until they have all
 * succeeded. When the document itself moves to the new file, its old files are swapped out under
 * the playback and document locks. The same steps serve a save on the calling thread, one in the
 * background that reports back by message, and a converted copy. A two-pass mix of a range to mono
 * uses the same block reading.
 */
#include "program/audio/saving/WaveSaving.h"

#include "foundation/errors/TException.h"
#include "foundation/sync/TCriticalSection.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/shell/MDIChild.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Frames per read and write; every block buffer here has this size, so no read may ask for more.
constexpr long kSaveBlockFrames = 2048;

// A failure already shown to the person.
struct TSaveFailed {};

// Holds a section for the length of a scope, also when an exception leaves it. It keeps a
// reference, so the section must outlive the guard.
struct TSectionGuard {
  explicit TSectionGuard(TCriticalSection const& section) : Section(section) { Section.Enter(); }
  ~TSectionGuard() { Section.Leave(); }
  TSectionGuard(TSectionGuard const&) = delete;
  TSectionGuard& operator=(TSectionGuard const&) = delete;
  TCriticalSection const& Section;
};

// A name in a buffer of its own. The strings count their sharers without
// atomic operations, so a name that a save's thread keeps, or hands to the
// main thread in its message, shares no buffer with a string another thread
// may copy or drop meanwhile: two threads counting one buffer at once can
// free it under its last user.
TFileName OwnCopy(TFileName const& name) {
  TFileName copy(TString<unsigned short>(true, name.GetName()));
  // The constructor above takes only the text, so the name's value is carried over separately.
  copy.SetValue(name.GetValue());
  return copy;
}

bool DefaultQuestion(char const* text) {
  return Uvelle::ShowMessageBox(text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
// The question asked through AskSaveQuestion; SetSaveQuestion swaps it and it is never null.
TSaveQuestion g_question = &DefaultQuestion;

// Characters below 256 keep their value as one byte and all others become '?', so the result is
// fit for showing but not for opening a file.
TString<char> NarrowName(TFileName const& name) {
  TString<char> text;
  TString<unsigned short> const& wide = name.GetName();
  for (unsigned long i = 0; i < wide.GetLength(); ++i)
    text += static_cast<char>(wide.c_str()[i] < 256 ? wide.c_str()[i] : '?');
  return text;
}

// The text with its "%s" replaced by the name (or the name in parentheses
// after it when it has none).
TString<char> TextWithName(int position, TFileName const& name) {
  char const* const text = ProgramText(position);
  TString<char> out;
  bool placed = false;
  for (char const* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && !placed) {
      out += NarrowName(name);
      placed = true;
      // Together with the loop's own step this passes over both characters of "%s".
      ++p;
    } else {
      out += *p;
    }
  }
  if (!placed)
    out = GetMessageWithFileName(text, name);
  return out;
}

bool IsWriteProtected(TFileName const& name) {
  unsigned long const attributes = TFile::GetAttributes(name);
  // FA_None is sorted out before the bit test, so that result counts as not protected whatever
  // bits it has.
  return attributes != TFile::FA_None && (attributes & TFile::FA_ReadOnly) != 0;
}

bool Exists(TFileName const& name) {
  return TFile::Exist(name, TFile::T_File);
}

// A free name in the target's folder with the target's extension, so that
// the peak file of the one is the peak file name of the other.
TString<unsigned short> ExtensionOf(TFileName const& name) {
  // The title is searched, not the whole path, so a dot in a folder name doesn't count. The last
  // dot wins: "a.b.wav" gives "wav", while "song" and "song." give an empty string.
  TString<unsigned short> const title = name.GetTitle(true);
  unsigned short const* dot = nullptr;
  for (unsigned short const* p = title.c_str(); *p; ++p)
    if (*p == '.')
      dot = p;
  return dot != nullptr ? TString<unsigned short>(dot + 1) : TString<unsigned short>();
}

TFileName NameBeside(TFileName const& target, char const* prefix) {
  // Staying in the target's folder keeps the later renames within one volume, where no data has to
  // be copied.
  TFileName const folder = target.GetPath();
  TString<unsigned short> extension = ExtensionOf(target);
  if (extension.IsEmpty())
    extension = TString<unsigned short>(reinterpret_cast<unsigned short const*>(u"tmp"));
  TString<unsigned short> start;
  for (char const* p = prefix; *p; ++p)
    start += static_cast<unsigned short>(*p);
  return TFile::GetTempName(&folder, start.c_str(), extension.c_str());
}

// A file moved out of the way, that goes back on Undo.
struct TMovedName {
  TFileName From;
  TFileName To;
  bool Moved = false;
  void Move(TFileName const& from, TFileName const& to) {
    // The fields are set only once the rename has worked, so Undo after a failed Move does
    // nothing.
    TFile::Rename(from, to);
    From = from;
    To = to;
    Moved = true;
  }
  // Failures are caught here rather than passed on, so that a chain of undos goes on to the next
  // file.
  void Undo() {
    if (!Moved)
      return;
    try {
      // Something may have taken the old name meanwhile; it must go, or the rename back would meet
      // an existing file.
      if (Exists(From))
        TFile::Delete(From, false, true);
      TFile::Rename(To, From);
      Moved = false;
    } catch (AException const& error) {
      // The save's own failure is being told already; this one says that a
      // file kept its temporary name, after that box.
      ReportFailure(error, TReportTime::kAfterCurrentMessage);
    }
  }
};

// Puts the written file (and its peak file, when there is one) in the place
// of the target's: the target goes to a backup name first, which is deleted
// only when the new file has its name.
class TFileSwap {
public:
  TFileSwap(TFileName const& written, TFileName const& target) : Written(written), Target(target) {}
  void Run() {
    // Both peak names are derived from the data names, so a data file and its peak file must be
    // moved as a pair.
    TFileName const targetPeak = PeakFileNameOf(Target);
    TFileName const writtenPeak = PeakFileNameOf(Written);
    // The target's name has to be free before the written file can take it. With no old file there
    // is nothing to back up, and Commit later skips it.
    if (Exists(Target))
      TargetBackup.Move(Target, NameBeside(Target, "~bk"));
    if (Exists(targetPeak))
      PeakBackup.Move(targetPeak, NameBeside(targetPeak, "~bk"));
    NewData.Move(Written, Target);
    if (Exists(writtenPeak))
      NewPeak.Move(writtenPeak, targetPeak);
  }
  // The backups go; the old files are gone for good.
  void Commit() {
    // Call this only after Run has returned; before that the backups are the only copies of the
    // old files.
    if (TargetBackup.Moved)
      TFile::Delete(TargetBackup.To, false, true);
    if (PeakBackup.Moved)
      TFile::Delete(PeakBackup.To, false, true);
  }
  // The written files get their names back, the backups theirs.
  void Undo() {
    // Runs in the reverse order of Run: the new files must leave the target's names before the
    // backups can return to them. Moves that never took place are skipped.
    NewPeak.Undo();
    NewData.Undo();
    PeakBackup.Undo();
    TargetBackup.Undo();
  }

private:
  TFileName Written;
  TFileName Target;
  TMovedName TargetBackup;
  TMovedName PeakBackup;
  TMovedName NewData;
  TMovedName NewPeak;
};

// After a swap this must wait for its Undo, since until then the new data may be standing under
// the target's name.
void DeleteWritten(TFileName const& name) {
  TFile::Delete(name, false, true);
  TFile::Delete(PeakFileNameOf(name), false, true);
}

TString<char> WhyOf(AException const& error) {
  // The exception's own reason comes first, then a TException's text; the result may still be
  // empty, and the callers then show a general text.
  TString<char> text = error.why();
  if (text.IsEmpty())
    if (auto const* const file = dynamic_cast<TException const*>(&error))
      text = TString<char>(file->GetText());
  return text;
}

// Which file and why, in one box.
void ShowSaveFailure(TFileName const& target, TString<char> const& why) {
  TString<char> text = TextWithName(kTextSaveFailedFor, target);
  text += "\n\n";
  text += why.IsEmpty() ? TString<char>(ProgramText(kTextWriterFailed)) : why;
  WarnAudioUser(text.c_str());
}

void ShowSaveError(AException const& error, TFileName const& target) {
  ShowSaveFailure(target, WhyOf(error));
}

// For failures with no target name to show, such as the mix into a temporary file.
void ShowSaveError(AException const& error) {
  TString<char> const text = WhyOf(error);
  WarnAudioUser(text.IsEmpty() ? ProgramText(kTextWriterFailed) : text.c_str());
}

// Puts the whole new file and its peak file in the target's place; a failure
// puts the old ones back and deletes the new.
bool SwapIntoPlace(TFileName const& written, TFileName const& target) {
  TFileSwap swap(written, target);
  try {
    swap.Run();
  } catch (AException const& error) {
    // Undo comes first, so that the written files are back under their own names when they are
    // deleted.
    swap.Undo();
    DeleteWritten(written);
    ShowSaveError(error, target);
    return false;
  }
  swap.Commit();
  return true;
}

} // namespace

TAudioProgress::TAudioProgress(std::int64_t total, int titleEntry) {
  // The bar counts in 32 bits.
  while ((total >> Shift) > 0x3FFFFFFF)
    ++Shift;
  Bar = std::make_unique<AutoProgressBar>(static_cast<long>(total >> Shift),
                                          ProgramText(titleEntry), true, 500);
}

TAudioProgress::~TAudioProgress() = default;

// False means the person cancelled; done counts in the same units as the total given at the start.
bool TAudioProgress::Notify(std::int64_t done) {
  return Bar->NotifyProgress(static_cast<long>(done >> Shift), StatusBar::ReturnOnCancel);
}

// Returns the question in force before, so a caller can put it back; null brings the message box
// back.
TSaveQuestion SetSaveQuestion(TSaveQuestion question) {
  TSaveQuestion const previous = g_question;
  g_question = question != nullptr ? question : &DefaultQuestion;
  return previous;
}

bool AskSaveQuestion(char const* text) {
  return g_question(text);
}

void WarnSaveFailure(AException const& error, int fallbackEntry) {
  TString<char> text = error.why();
  if (text.IsEmpty())
    if (auto const* const file = dynamic_cast<TException const*>(&error))
      text = TString<char>(file->GetText());
  WarnAudioUser(text.IsEmpty() ? ProgramText(fallbackEntry) : text.c_str());
}

void OfferReloadAfterSaving(TDocument& document) {
  // No offer is made while the program quits or saves before quitting, nor for a document without
  // a window, as the command needs a window to go to.
  TDocManager* const manager = document.GetDocManager();
  if (manager != nullptr && (manager->NowQuitting() || manager->NowSavingBeforeQuitting()))
    return;
  TFrameWindow* const frame = document.GetFrameWindow();
  if (frame == nullptr || frame->GetHandle() == nullptr)
    return;
  if (Uvelle::ShowMessageBox(ProgramText(kTextSaveAskReload), nullptr,
                             MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  ::PostMessageA(frame->GetHandle(), WM_COMMAND, kCmReloadAlways, 0);
}

// Finishes a background save on the receiving side. The document is looked up by its id, not by a
// pointer, because it may have been closed since; then nothing is left to update.
void TMessAfterFileSaving::OnReception() {
  TDocManager* const manager = DocManager();
  auto* const wave =
      dynamic_cast<TWave*>(manager != nullptr ? manager->FindDocument(DocumentId) : nullptr);
  if (wave == nullptr)
    return;
  // Cleared before the result is looked at, so a failed save also gives the document back.
  wave->ExchangeBusyFlag(0);
  if (!Result)
    return;
  wave->UpdateAfterSuccesfulSaving(TDocument::ESaveMode(SaveMode), Selection, NewName, nullptr);
  wave->ClearUndoMementos(false);
  wave->UpdateViewTitles();
  // A saved copy leaves the document under its old name, so no change of name is reported.
  if (SaveMode != TDocument::SaveCopy)
    wave->ReportSaved(OldName, NewName);
  if (AskToReload)
    OfferReloadAfterSaving(*wave);
}

// ---------------------------------------------------------------------------
// The transaction.

class TWaveSaver {
public:
  // One save of one document: Run writes the temporary file through Render, then either swaps it
  // into place or hands it to Replace.
  TWaveSaver(TWave& wave, TAudioFileFormat const& format, TFileName const& target, int channel,
             int mode)
      : Wave(wave), Format(format), Target(target), Channel(channel), Mode(mode) {}
  bool Run(TSaveProgress progress, void* progressData);

private:
  bool Render(TFileName const& name, TSaveProgress progress, void* progressData,
              TAudioFile** reopened, TString<char>* failure);
  void Replace(TAudioFile* written, TFileName const& writtenName);

  TWave& Wave;
  TAudioFileFormat Format;
  TFileName Target;
  // -1 stands for the whole document; 0 or 1 picks the single channel to write.
  int Channel;
  int Mode;
  // Set by Run before it calls Render, which gives it to the writer.
  TSamplePattern FilePattern;
};

// False when the person stopped it or it failed; a failure leaves its text
// in failure.
bool TWaveSaver::Render(TFileName const& name, TSaveProgress progress, void* progressData,
                        TAudioFile** reopened, TString<char>* failure) {
  int const channels = Channel < 0 ? (Wave.GetChannelCount() == 2 ? 2 : 1) : 1;
  // One bit for each channel to read: a whole stereo document gives 3, channel 1 alone gives 1 <<
  // 1 = 2.
  std::uint32_t const mask = Channel < 0 ? (channels == 2 ? 3u : 1u) : (1u << Channel);
  // A single channel has its own length, which can differ from the document's.
  std::int64_t const length = Channel < 0 ? Wave.GetLength() : Wave.GetChannel(Channel).GetLength();
  TAudioFile const* const source = Wave.GetAudioFile(0);
  TAudioFileFormat const& own = Wave.FileFormat;
  // The source's extra chunks are passed on only if the new file is of the same type, or if both
  // are wave files.
  bool const keepChunks =
      source != nullptr &&
      (IsSameFileType(Format, own) || (Format.TypeCode == kTypeWave && own.TypeCode == kTypeWave));
  TAudioWriterParams params;
  params.SourcePattern = TSamplePattern(kSfFloat32LE, channels, false, Wave.SampleRate);
  params.ExpectedFrames = static_cast<std::int32_t>(length);
  params.FilePattern = FilePattern;
  params.Target = name;
  params.Format = Format;
  params.MakePeaks = true;
  params.Chunks = keepChunks ? const_cast<TDoubleList*>(&source->Chunks) : nullptr;
  params.Extra = source != nullptr ? source->Instrument : nullptr;
  // Keeps the writer from telling a failure itself; Run shows it once, with the target's name.
  params.CallerReports = true;
  TSampleCollector collector(Wave, mask, kSfFloat32LE);
  collector.AddRange(0, length);
  std::vector<std::vector<float>> blocks(static_cast<std::size_t>(channels),
                                         std::vector<float>(kSaveBlockFrames));
  std::vector<float*> pointers;
  for (auto& block : blocks)
    pointers.push_back(block.data());
  TAudioFileWriter writer(params);
  std::unique_ptr<TAudioProgress> bar;
  // A caller with its own progress function gets no bar; exactly one of the two is asked after
  // each block.
  if (progress == nullptr)
    bar = std::make_unique<TAudioProgress>(length, kTextSaveProgress);
  bool ok = true;
  bool stopped = false;
  std::int64_t done = 0;
  for (;;) {
    long const got = collector.ReadOrThrow(pointers.data(), kSaveBlockFrames);
    if (got <= 0)
      break;
    if (!writer.WriteSamples(pointers.data(), got, -1)) {
      ok = false;
      break;
    }
    done += got;
    // A background save reports a fraction from 0 to 1: 2048 of 8192 frames give 0.25. False from
    // either side stops the save.
    bool const goOn = progress != nullptr
                          ? progress(length > 0 ? double(done) / double(length) : 1.0, progressData)
                          : bar->Notify(done);
    if (!goOn) {
      ok = false;
      stopped = true;
      break;
    }
  }
  // The writer is closed after a stop or a failed write too, with ok telling it that the file is
  // not complete.
  TWriterCloseRequest request;
  InitWriterCloseRequest(request);
  request.Reopen = reopened != nullptr ? 1 : 0;
  request.AudioFileOut = reopened;
  // If the caller wants the file back open, a close without one counts as a failure.
  if (writer.Close(ok, &request) && (reopened == nullptr || *reopened != nullptr))
    return true;
  // After a stop the text stays empty, and that is how Run knows to show nothing.
  if (!stopped)
    *failure = writer.GetFailureText().IsEmpty() ? TString<char>(ProgramText(kTextWriterFailed))
                                                 : writer.GetFailureText();
  return false;
}

bool TWaveSaver::Run(TSaveProgress progress, void* progressData) {
  // Checked before anything is written, so a long save doesn't fail only at the final rename. The
  // peak file counts as well, since it is replaced along with the data.
  if (IsWriteProtected(Target) || IsWriteProtected(PeakFileNameOf(Target))) {
    WarnAudioUser(TextWithName(kTextSaveWriteProtected, Target).c_str());
    return false;
  }
  // The file takes the document's sample pattern; a single channel is written as mono.
  FilePattern = Wave;
  if (Channel >= 0)
    FilePattern.Channels.SetChannelCount(1);
  FilePattern.Interleaved = 1;
  // A copy, or one channel out of a one-file document, leaves the document
  // as it is; the target is still replaced only by a whole file.
  bool const keepsDocument =
      Mode == TDocument::SaveCopy || (Channel >= 0 && Wave.GetAudioFileCount() < 2);
  // The samples go to this name first, so the target stays whole until the new file is finished.
  TFileName const written = NameBeside(Target, "~sv");
  TAudioFile* file = nullptr;
  try {
    TString<char> failure;
    // Only a save that changes the document's files asks for the written file to be handed back
    // open.
    if (!Render(written, progress, progressData, keepsDocument ? nullptr : &file, &failure)) {
      DeleteWritten(written);
      // The writer leaves the telling to the save, which knows it failed.
      if (!failure.IsEmpty())
        ShowSaveFailure(Target, failure);
      return false;
    }
  } catch (AException const& error) {
    // The exception may come after the writer handed the file over; it is closed and let go before
    // its data is deleted.
    if (file != nullptr) {
      file->CloseDataFiles(true);
      file->DetachOwner();
    }
    DeleteWritten(written);
    ShowSaveError(error, Target);
    return false;
  }
  if (keepsDocument) {
    return SwapIntoPlace(written, Target);
  }
  // May throw TSaveFailed, which WriteWaveFile turns into false; the reason has been shown by
  // then.
  Replace(file, written);
  return true;
}

// The views draw short files from their samples and never ask for their
// peaks; the saving keeps the same floor, so a short file gets no peak file.
static void OpenPeaksIfDrawn(TAudioFile& file) {
  if (file.FrameCount >= kWriterPeakMinFrames)
    file.OpenPeakFile();
}

// The document's files give way to the written one. An old file that is the
// target itself moves aside first and is read from there until nobody uses
// it; then it goes.
void TWaveSaver::Replace(TAudioFile* written, TFileName const& writtenName) {
  // Both locks are held to the end of the method, so the files don't change under a user who takes
  // these locks. The guards let go in reverse order, the document first.
  TSectionGuard engine(TPlaybackEngine::Instance().GetFileLock());
  Wave.LockAccess();
  struct TUnlock {
    TWave& Wave;
    ~TUnlock() { Wave.UnlockAccess(); }
  } unlock{Wave};
  int const count = Wave.GetAudioFileCount();
  // The range of old files to give way: a whole save of a two-file document covers 0 to 1, a save
  // of channel 1 covers only file 1.
  int const first = Channel < 0 ? 0 : Channel;
  int const last = Channel < 0 ? count - 1 : Channel;
  struct TOld {
    TAudioFile* File = nullptr;
    TMovedName Data;
    TMovedName Peak;
    // Remembers how the file was open, so that a failed save can open it the same way again.
    int Access = kAccessBuffered;
  } old[2];
  TFileSwap swap(writtenName, Target);
  // Windows doesn't let a file be renamed while it is open in the usual way, so the written file
  // is closed first and opened again under its final name.
  written->CloseDataFiles(false);
  try {
    for (int i = first; i <= last; ++i) {
      TAudioFile* const file = Wave.Files[i];
      old[i].File = file;
      // The file's name read in place: a copy would count the document's
      // buffer on this thread.
      if (file == nullptr || file->DataFile == nullptr ||
          file->DataFile->GetName().Compare(Target, 0) != 0)
        continue;
      old[i].Access = file->Access;
      TFileName const peak = PeakFileNameOf(Target);
      TFileName const aside = NameBeside(Target, "~old");
      // Closed for the rename and then opened again under the new name, because undo steps and
      // other users may still read samples from this file.
      file->CloseDataFiles(false);
      old[i].Data.Move(Target, aside);
      // The peak file follows under the name derived from the new data name, where
      // OpenPeaksIfDrawn will look for it.
      if (Exists(peak))
        old[i].Peak.Move(peak, PeakFileNameOf(aside));
      file->OpenDataFile(kAccessBuffered, aside, AudioReadFlags, true);
      OpenPeaksIfDrawn(*file);
    }
    // If an old file was the target, its name is free by now and the swap has no data file to back
    // up; any other file found there gets a backup.
    swap.Run();
  } catch (AException const& error) {
    // The written file must leave the target's name before a document's old file can move back to
    // it.
    swap.Undo();
    for (auto& moved : old) {
      if (!moved.Data.Moved)
        continue;
      // The file is open under its temporary name and has to be closed before it can be renamed
      // back.
      moved.File->CloseDataFiles(false);
      moved.Peak.Undo();
      moved.Data.Undo();
      try {
        moved.File->OpenDataFile(moved.Access, moved.Data.From, AudioReadFlags, true);
        OpenPeaksIfDrawn(*moved.File);
      } catch (AException const& reopen) {
        // The document keeps a closed file: the user hears of it after the
        // save's failure, which comes first.
        ReportFailure(reopen, TReportTime::kAfterCurrentMessage);
      }
    }
    TFile::Delete(writtenName, false, true);
    TFile::Delete(PeakFileNameOf(writtenName), false, true);
    written->DetachOwner();
    ShowSaveError(error, Target);
    // The box has been shown, so this type only ends the save; an AException here would be told a
    // second time.
    throw TSaveFailed();
  }
  // From here on the old target can't be brought back, so a failure below no longer undoes
  // anything.
  swap.Commit();
  bool reopened = true;
  try {
    written->OpenDataFile(written->Access > 0 ? written->Access : kAccessBuffered, Target,
                          AudioReadFlags, false);
    OpenPeaksIfDrawn(*written);
  } catch (AException const& error) {
    reopened = false;
    ShowSaveError(error, Target);
  }
  written->Owner = &Wave;
  // A whole save leaves one file for all channels, so a document that had two now has one; a
  // channel save changes only its own slot.
  if (Channel < 0) {
    Wave.Files[0] = written;
    Wave.Files[1] = nullptr;
    Wave.FileCount = 1;
  } else {
    Wave.Files[Channel] = written;
  }
  for (auto& moved : old)
    if (moved.File != nullptr && moved.Data.Moved)
      moved.File->Temporary = 1; // its data and peak files go when it closes
  Wave.ResetToFiles(true, Channel < 0 ? -1 : Channel);
  // Runs after ResetToFiles has moved the document over to the new file. Old files that still name
  // this document as owner are let go; the written one is passed over.
  for (auto& moved : old)
    if (moved.File != nullptr && moved.File != written && moved.File->GetOwner() == &Wave)
      moved.File->DetachOwner();
  Wave.FileType = Format.TypeCode;
  std::free(Wave.WaveFormat);
  // SaveWaveDocument takes a non-null WaveFormat as the mark of a compressed document, so the next
  // save under this name goes the plain way.
  Wave.WaveFormat = nullptr;
  if (!reopened) {
    // The new file is on disk but couldn't be opened, so the document has nothing to read from and
    // is closed.
    Wave.Close();
    throw TSaveFailed();
  }
  Wave.FileFormat = Format;
}

bool WriteWaveFile(TWave& wave, TAudioFileFormat const& format, TFileName const& name, int channel,
                   int mode, TSaveProgress progress, void* progressData) {
  // Each new attempt gets a saver of its own, since its file pattern belongs to one document and
  // channel.
  try {
    return TWaveSaver(wave, format, name, channel, mode).Run(progress, progressData);
  } catch (TSaveFailed const&) {
    return false;
  }
}

bool SaveWaveToFile(TWave& wave, TAudioFileFormat const& format, TFileName const& name,
                    TFileName const& oldName, int mode, int selection, TSaveProgress progress,
                    void* progressData, bool refuseReload, bool discardMessage) {
  // The message is built first and owned here, so an early return frees it instead of sending it.
  std::unique_ptr<TMessAfterFileSaving> message(new TMessAfterFileSaving);
  message->DocumentId = wave.GetEverlastingId();
  message->SaveMode = mode;
  message->Selection = selection;
  // The message goes to the main thread while this one drops its own names.
  message->OldName = OwnCopy(oldName);
  message->NewName = OwnCopy(name);
  TAudioFileFormat copy = format;
  TFileInputOutputPlugin const* plugin = copy.Plugin;
  // Wave files are written without a plugin; for any other type one is looked up when the format
  // doesn't bring its own.
  if (plugin == nullptr && copy.TypeCode != kTypeWave)
    plugin = FindPluginByType(copy.TypeCode);
  bool result = false;
  if (plugin != nullptr) {
    TSamplePattern pattern = wave;
    // Works on the copy, so the caller's format keeps its layout; the byte order follows the
    // plugin's flag.
    copy.SetSampleLayout(pattern, (plugin->Descriptor.Flags & kPluginBigEndian) != 0);
    int const depth = wave.Format.GetSignedBitDepth();
    // The depth is tested only for plugins that name the depths they take; the save is refused
    // before any file is made.
    if ((plugin->Descriptor.Flags & kPluginDepthMask) && !PluginSupportsDepth(plugin, depth)) {
      TString<char> text = ProgramText(kTextPluginRefusesDepth);
      TString<char> const depthText = wave.GetBitDepthText();
      TString<char> out;
      int argument = 0;
      for (char const* p = text.c_str(); *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && argument < 2) {
          // The first "%s" becomes the plugin's name and the second the depth; a further one would
          // stay in the text.
          out += argument++ == 0 ? TString<char>(plugin->Descriptor.LongName) : depthText;
          ++p;
        } else {
          out += *p;
        }
      }
      WarnAudioUser(out.c_str());
      return false;
    }
    message->AskToReload = !refuseReload && !(plugin->Descriptor.Flags & kPluginDepthMask);
    int const channel =
        PluginReadsInPlace(plugin, depth) ? 0 : (selection == 0 ? -1 : selection - 1);
    result = WriteWaveFile(wave, copy, name, channel, mode, progress, progressData);
  } else if (wave.GetAudioFileCount() == 2 && mode == TDocument::SaveUnderName && selection == 0) {
    result = true;
    // Each channel goes back into its own file, so the name passed in isn't used here. The first
    // failure ends the loop, and a channel already written stays written.
    for (int i = 0; i < 2 && result; ++i) {
      // A channel equal to its saved state needs no new file; if both are equal, the save succeeds
      // without writing.
      if (wave.GetChannel(i).IsEqual(wave.GetSavedChannel(i)))
        continue;
      TAudioFile* const file = wave.GetAudioFile(i);
      if (file == nullptr || file->DataFile == nullptr) {
        result = false;
        break;
      }
      result = WriteWaveFile(wave, copy, OwnCopy(file->DataFile->GetName()), i, mode, progress,
                             progressData);
    }
  } else {
    // Selection counts from 1 with 0 for all, while channels count from 0 with -1 for all:
    // selection 2 is channel 1.
    result = WriteWaveFile(wave, copy, name, selection == 0 ? -1 : selection - 1, mode, progress,
                           progressData);
  }
  message->Result = result;
  // A save on the calling thread updates the document itself; one in the
  // background tells the main thread.
  if (!discardMessage) {
    // Ownership passes on with release(), so the message is set to delete itself.
    message->SetAutoDelete(true);
    PostOrSendMessage(message.release());
  }
  return result;
}

// Writes a copy in the target's pattern and leaves the document on its own files. The extension
// picks the file type.
bool SaveWaveConverted(TWave& wave, TSamplePattern const& target, TFileName const& givenName) {
  TFileName name = givenName;
  TString<unsigned short> const extension = ExtensionOf(name);
  int const type =
      extension.IsEmpty() ? kTypeUnknown : TypeCodeFromExtension(extension.c_str(), true);
  bool const known = type > 0 && type != kTypeUnknown;
  TAudioFileFormat format(known ? type : kTypeWave);
  if (!known) {
    TString<unsigned short> const& text = name.GetName();
    // Walks back to the last dot but stops at a separator: "C:\a.b\song.xyz" is cut to
    // "C:\a.b\song", and "C:\a.b\song" stays whole. Both end as "song.wav".
    unsigned long cut = text.GetLength();
    for (unsigned long i = text.GetLength(); i > 0; --i) {
      unsigned short const c = text.c_str()[i - 1];
      if (c == '\\' || c == '/')
        break;
      if (c == '.') {
        cut = i - 1;
        break;
      }
    }
    TString<unsigned short> renamed;
    for (unsigned long i = 0; i < cut; ++i)
      renamed += text.c_str()[i];
    static unsigned short const wav[] = {'.', 'w', 'a', 'v', 0};
    renamed += wav;
    name = TFileName(renamed);
    format = TAudioFileFormat(kTypeWave);
  }
  int const inChannels = wave.GetChannelCount() == 2 ? 2 : 1;
  int const outChannels = target.GetChannelCount() == 2 ? 2 : 1;
  bool const mixDown = inChannels == 2 && outChannels == 1;
  std::int64_t const length = wave.GetLength();
  TSamplePattern pattern = target;
  pattern.Interleaved = 1;
  std::vector<std::vector<float>> blocks(2, std::vector<float>(kSaveBlockFrames));
  float* pointers[2] = {blocks[0].data(), blocks[1].data()};
  float gain = 1.0f;
  if (mixDown) {
    // Pass one: the largest sum decides the gain of pass two.
    TSampleCollector collector(wave, 3, kSfFloat32LE);
    collector.AddRange(0, length);
    float peak = 0.0f;
    for (long got; (got = collector.ReadOrThrow(pointers, kSaveBlockFrames)) > 0;)
      for (long i = 0; i < got; ++i)
        peak = std::max(peak, std::fabs(pointers[0][i] + pointers[1][i]));
    // The gain only lowers: two channels at 0.8 add up to 1.6, the gain becomes 0.625 and the peak
    // 1.0, while a quieter mix is left unchanged.
    if (peak > 1.0f)
      gain = 1.0f / peak;
  }
  TFileName const written = NameBeside(name, "~sv");
  try {
    TAudioWriterParams params;
    // Describes what this loop hands over: after a mix-down that is one channel at the document's
    // rate. FilePattern is what the file shall hold.
    params.SourcePattern =
        TSamplePattern(kSfFloat32LE, mixDown ? 1 : inChannels, false, wave.SampleRate);
    params.ExpectedFrames = static_cast<std::int32_t>(length);
    params.FilePattern = pattern;
    params.Target = written;
    params.Format = format;
    params.CallerReports = true;
    // The first pass used up its collector, so the second starts with a new one over the same
    // range.
    TSampleCollector collector(wave, inChannels == 2 ? 3u : 1u, kSfFloat32LE);
    collector.AddRange(0, length);
    TAudioFileWriter writer(params);
    bool ok = true;
    for (long got; ok && (got = collector.ReadOrThrow(pointers, kSaveBlockFrames)) > 0;) {
      if (mixDown)
        for (long i = 0; i < got; ++i)
          pointers[0][i] = (pointers[0][i] + pointers[1][i]) * gain;
      ok = writer.WriteSamples(pointers, got, -1);
    }
    if (!writer.Close(ok, nullptr)) {
      DeleteWritten(written);
      ShowSaveFailure(name, writer.GetFailureText());
      return false;
    }
  } catch (AException const& error) {
    DeleteWritten(written);
    ShowSaveError(error, name);
    return false;
  }
  return SwapIntoPlace(written, name);
}

// For writers elsewhere that follow the same steps: write to this name, then call
// PutWrittenInPlace with it.
TFileName WriteNameBeside(TFileName const& target) {
  return NameBeside(target, "~sv");
}

void PutWrittenInPlace(TFileName const& written, TFileName const& target) {
  TFileSwap swap(written, target);
  try {
    swap.Run();
  } catch (AException const&) {
    // The old files return and the written one gets its temporary name back. Unlike SwapIntoPlace
    // this shows and deletes nothing; the caller gets the exception.
    swap.Undo();
    throw;
  }
  swap.Commit();
}

// ---------------------------------------------------------------------------
// The mix-down of a range into a temporary file.

namespace {

// The state shared by the two passes over one range: the first measures the peak, the second
// delivers the mix with Gain through PullMix. Restart must come before the first Next of each
// pass.
struct TMonoMix {
  TMonoMix(TWave& wave, std::int64_t start, std::int64_t count, bool difference)
      : Wave(wave), Start(start), Count(count), Difference(difference),
        Stereo(wave.GetChannelCount() == 2) {}
  TWave& Wave;
  std::int64_t Start;
  std::int64_t Count;
  bool Difference;
  bool Stereo;
  float Gain = 1.0f;
  std::unique_ptr<TSampleCollector> Collector;
  std::vector<float> Left = std::vector<float>(kSaveBlockFrames);
  std::vector<float> Right = std::vector<float>(kSaveBlockFrames);
  TAudioProgress* Bar = nullptr;
  std::int64_t Done = 0;

  void Restart() {
    Collector = std::make_unique<TSampleCollector>(Wave, Stereo ? 3u : 1u, kSfFloat32LE);
    // The range ends one past its last frame: Start 100 and Count 100 read frames 100 to 199.
    Collector->AddRange(Start, Start + Count);
    Done = 0;
  }
  // The next frames' mix without the gain; 0 at the end.
  long Next(long most) {
    float* blocks[2] = {Left.data(), Right.data()};
    // The request is held to the block size, as Left and Right have no room for more.
    long const got = Collector->ReadOrThrow(blocks, std::min<long>(most, kSaveBlockFrames));
    if (got <= 0)
      return 0;
    // The mix overwrites Left, which is where both passes read it; a mono document passes through
    // unchanged.
    for (long i = 0; i < got; ++i)
      Left[std::size_t(i)] = !Stereo      ? Left[std::size_t(i)]
                             : Difference ? Left[std::size_t(i)] - Right[std::size_t(i)]
                                          : Left[std::size_t(i)] + Right[std::size_t(i)];
    Done += got;
    return got;
  }
};

// Supplies the second pass: data is the TMonoMix, the result is the number of frames, 0 at the end
// and -1 after a cancel. It may return fewer frames than asked for.
std::int32_t PullMix(void* data, void* buffer, std::int32_t frames) {
  auto* mix = static_cast<TMonoMix*>(data);
  long const got = mix->Next(frames);
  auto* out = static_cast<float*>(buffer);
  for (long i = 0; i < got; ++i)
    out[i] = mix->Left[std::size_t(i)] * mix->Gain;
  // This pass fills the bar's second half: with Count 1000 and 400 frames done it stands at 1400
  // of 2000.
  if (got > 0 && mix->Bar != nullptr && !mix->Bar->Notify(mix->Count + mix->Done))
    return -1;
  return static_cast<std::int32_t>(got);
}

} // namespace

TAudioFile* TWave::MixRangeToMono(TWave& document, std::int64_t start, std::int64_t end,
                                  int difference) {
  // Here end is the last frame itself, not one past it; it is held to the document's last frame,
  // so an empty document returns null below.
  std::int64_t const last = std::min(end, document.GetLength() - 1);
  if (start < 0 || last < start)
    return nullptr;
  TMonoMix mix(document, start, last - start + 1, difference != 0);
  TAudioFile* file = nullptr;
  try {
    TAudioProgress bar(2 * mix.Count, kTextMixingToMono);
    // Pass one finds the largest mix, which decides the gain of pass two.
    mix.Restart();
    float peak = 0.0f;
    for (long got; (got = mix.Next(kSaveBlockFrames)) > 0;) {
      for (long i = 0; i < got; ++i)
        peak = std::max(peak, std::fabs(mix.Left[std::size_t(i)]));
      // A cancel in the first pass returns before any file is made.
      if (!bar.Notify(mix.Done))
        return nullptr;
    }
    // A mono range goes through the same step, so samples beyond full scale are brought down there
    // as well.
    if (peak > 1.0f)
      mix.Gain = 1.0f / peak;
    mix.Restart();
    // The bar lives only within this block; the pointer is used while DecodeToAudioFile pulls the
    // mix and not after it.
    mix.Bar = &bar;
    file = DecodeToAudioFile(TSamplePattern(kSfFloat32LE, 1, true, document.SampleRate), &PullMix,
                             &mix, nullptr, kTypeWave);
  } catch (AException const& error) {
    ShowSaveError(error);
    return nullptr;
  }
  return file;
}

// ---------------------------------------------------------------------------
// Saving in the background.

TAudioFileSaving::TAudioFileSaving(TWave& wave, TAudioFileFormat const& format,
                                   TFileName const& name, int mode, int selection)
    : Wave(&wave), DocumentId(wave.GetEverlastingId()), Manager(DocManager()), Format(format),
      Name(OwnCopy(name)), OldName(OwnCopy(wave.GetFileName())), Mode(mode), Selection(selection) {
  // Marks the document as busy from the making of the task; TMessAfterFileSaving clears the flag
  // when it is received.
  wave.ExchangeBusyFlag(1);
}

double TAudioFileSaving::GetProgress() {
  // Report writes both values under the same lock, so a reader never sees a half-made pair. A
  // Total of 0 counts as finished.
  TSectionGuard const hold(Lock);
  return Total > 0 ? Done / Total : 1.0;
}

TThreadController* TAudioFileSaving::CreateController() {
  return new TAudioFileSavingController(*this);
}

bool TAudioFileSaving::Report(double fraction, void* data) {
  auto* const task = static_cast<TAudioFileSaving*>(data);
  {
    TSectionGuard const hold(task->Lock);
    task->Done = fraction;
    task->Total = 1.0;
  }
  // The task's lock is already released here, so the controller is never called while it is held.
  TThreadController* const controller = task->GetController();
  if (controller == nullptr)
    return true;
  controller->LastSeenProgress = fraction;
  // False makes Render stop and Run delete the temporary file without showing a message.
  return !controller->IsStopRequested();
}

unsigned long TAudioFileSaving::MainLoop() {
  // The document may have gone since the task was made.
  bool const exists = Manager == nullptr || Manager->FindDocument(DocumentId) == Wave;
  // The two false values allow the offer to reload and let the message go out, which updates the
  // document after the save.
  if (exists)
    SaveWaveToFile(*Wave, Format, Name, OldName, Mode, Selection, &Report, this, false, false);
  {
    TSectionGuard const hold(Lock);
    // Shows the task as finished in any case, also when the save failed, was stopped or never
    // began.
    Done = Total;
  }
  return 0;
}

TAudioFileSavingController::TAudioFileSavingController(TAudioFileSaving& task)
    : TThreadController(ProgramText(kTextSavingTask), task, false, true), Task(task) {}

// Reads through the task, which does the locking, so the controller needs no lock of its own.
double TAudioFileSavingController::GetProgress() {
  return Task.GetProgress();
}
