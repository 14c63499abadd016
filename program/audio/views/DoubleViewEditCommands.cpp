// The wave window's clipboard, edit, undo and new-window commands. Each
// handler asks the document for what it changes; the document's edits run
// their own transactions, so a failure reported here leaves the document as
// that transaction left it.
#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TChannelSet.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveCompatibility.h"
#include "program/audio/views/WaveDialogs.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/CommandIds.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The commands' own texts (positions of the string file).
enum EEditCommandText : int {
  kTextPasteOverwriting = 1140,
  kTextPasteAtEnd = 1141,
  kTextPasteAtStart = 1142,
  kTextPasteSeveralTimes = 1143,
  kTextCrop = 1144,
  kTextNewWindow = 1145,
  kTextUndoPrefix = 1146,
  kTextRedoPrefix = 1147,
  kTextUndoStatistics = 1148, // %d undo steps, %d redo steps, %d.%03d KB, %d files, %d.%03d MB
  kTextDcOffsetOne = 1149,    // %f percent, %f mean
  kTextDcOffsetTwo = 1150,    // %f percent left, %f percent right
  kTextNoDcOffset = 1151,
};

// The description an inserted audio file's undo step carries.
constexpr int kTextInsertAudioFile = 838;
constexpr double kNoDcOffset = 0.00001;
constexpr int kNewWindowOffset = 16;
// Insert silence reaches at most four minutes of frames past the end; the
// command is offered up to one.
constexpr std::int64_t kSilenceGapSeconds = 240;
constexpr std::int64_t kOfferedGapSeconds = 60;

TString<char> Text(int position) {
  return TString<char>(ProgramText(position));
}

char const* AppTitle() {
  return gModule != nullptr ? gModule->GetName() : nullptr;
}

int Box(char const* text, char const* caption, unsigned flags) {
  return UvelleMessageBox(nullptr, text, caption, flags);
}

void RepaintFrameFirst() {
  if (TWindow* const main = ProgramMainWindow(); main != nullptr && main->GetHandle())
    ::UpdateWindow(main->GetHandle());
}

bool SelectionExists(TWave const& wave) {
  return wave.SelectionEnd >= wave.SelectionStart;
}

std::uint32_t ChannelsOfSelection(TWave& wave) {
  return wave.SelectionStart < 0 ? 0u : wave.GetActiveChannels();
}

bool ClipboardPastePossible(TWave const& wave) {
  return !wave.IsClipboard() && ClipboardHasAudio();
}

bool IsStereo(TWave const& wave) {
  return wave.GetChannelCount() == 2;
}

// Ends a run of steps that record no memento of their own, whatever
// happens in between.
class TUndoRunEnd {
public:
  explicit TUndoRunEnd(TUndoable& history) : History(history) {}
  ~TUndoRunEnd() { History.SaveUndoMementosWithAnyName(); }
  TUndoRunEnd(TUndoRunEnd const&) = delete;
  TUndoRunEnd& operator=(TUndoRunEnd const&) = delete;

private:
  TUndoable& History;
};

// Sets a template flag to a value for the object's life.
class TTemplateFlagHold {
public:
  TTemplateFlagHold(TDocTemplate& kind, unsigned flag, bool on)
      : Kind(kind), Flag(flag), Was(kind.HasFlag(flag)) {
    Kind.SetFlag(Flag, on);
  }
  ~TTemplateFlagHold() { Kind.SetFlag(Flag, Was); }
  TTemplateFlagHold(TTemplateFlagHold const&) = delete;
  TTemplateFlagHold& operator=(TTemplateFlagHold const&) = delete;

private:
  TDocTemplate& Kind;
  unsigned Flag;
  bool Was;
};

struct TSegmentCount {
  APhysicalFile const* File;
  long Count;
};

bool CountSegmentsOf(AFileSegment& segment, void* data) {
  auto* const count = static_cast<TSegmentCount*>(data);
  if (segment.File == count->File)
    ++count->Count;
  return true;
}

// The segments over the file in the channel lists of every undo and redo
// step of the history that holds channels.
long CountHistorySegments(TUndoable const& history, APhysicalFile const* file) {
  TSegmentCount count{file, 0};
  auto countList = [&](TUndoMemento* first, bool redo) {
    for (TUndoMemento* m = first; m != nullptr;
         m = redo ? history.GetNextRedoMemento(m) : history.GetNextUndoMemento(m)) {
      auto const* const step = dynamic_cast<WaveUndoMemento const*>(m);
      if (step == nullptr || (step->GetKind() & kWaveUndoChannels) == 0 ||
          step->GetChannelCopies() == nullptr)
        continue;
      for (TVirtualWave const& channel : *step->GetChannelCopies())
        channel.ForEachSegment(&CountSegmentsOf, &count);
    }
  };
  countList(history.GetFirstUndoMemento(), false);
  countList(history.GetFirstRedoMemento(), true);
  return count.Count;
}

// The client rectangle of the MDI desktop that holds the window.
TRect DesktopRect(TWindow& view) {
  HWND const child = view.GetParentO() != nullptr ? view.GetParentO()->GetHandle() : nullptr;
  HWND const desktop = child != nullptr ? ::GetParent(child) : nullptr;
  RECT r{0, 0, 0, 0};
  if (desktop != nullptr)
    ::GetClientRect(desktop, &r);
  return TRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

TString<char> ConcatText(char const* text, TString<char> const& string) {
  return TString<char>::Concatenate(text != nullptr ? text : "", string.c_str());
}

// --- Clipboard -------------------------------------------------------------------

void DoubleView::CmCopy() {
  if (!SelectionExists(Document))
    return;
  try {
    Document.CopyToClipboard(false);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmCopyAndJoin() {
  if (!SelectionExists(Document))
    return;
  try {
    Document.CopyToClipboard(true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmCut() {
  if (!SelectionExists(Document))
    return;
  try {
    AutoDisplayDuration const timed(Text(kTextEditCut));
    Document.Cut(true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmPaste(WPARAM id) {
  TWave* const clipboard = GetClipboardWaveDocument();
  if (clipboard == nullptr || !AreWavesCompatible(&Document, clipboard, true, true))
    return;
  struct TWay {
    unsigned Id;
    std::uint32_t Mode;
    int Text;
  } const ways[] = {{kCmPaste, 0, kTextEditPaste},
                    {kCmPasteOverwriting, 2, kTextPasteOverwriting},
                    {kCmPasteAtEnd, 4, kTextPasteAtEnd},
                    {kCmPasteAtStart, 8, kTextPasteAtStart}};
  for (TWay const& way : ways) {
    if (way.Id != id)
      continue;
    try {
      AutoDisplayDuration const timed(Text(way.Text));
      Document.Paste(way.Mode, 1);
    } catch (AException const& error) {
      ReportFailure(error, TReportTime::kAfterCurrentMessage);
    }
    return;
  }
}

void DoubleView::CmPasteSeveralTimes() {
  TWave* const clipboard = GetClipboardWaveDocument();
  if (clipboard == nullptr || !ConfirmSampleRateMismatch(&Document, clipboard))
    return;
  int const copies = RunMultiPasteDialog(this);
  if (copies < 1)
    return;
  double const added =
      double(FramesToBytes64(clipboard->GetChannelCount(), *clipboard, clipboard->GetLength())) *
      copies;
  double const own =
      double(FramesToBytes64(Document.GetChannelCount(), Document, Document.GetLength()));
  if (added + own >= double(kCombinedWaveByteLimit)) {
    Box(ProgramText(kTextCombinedSizeLimit), AppTitle(), MB_ICONHAND);
    return;
  }
  try {
    AutoDisplayDuration const timed(Text(kTextPasteSeveralTimes));
    Document.Paste(0, copies);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmMixClipboard() {
  if (!Document.CanModify(true) || !ClipboardHasAudio())
    return;
  TWave* const clipboard = GetClipboardWaveDocument();
  if (!AreWavesCompatible(&Document, clipboard, true, true))
    return;
  RepaintFrameFirst();
  float clipboardGain = 1.0f;
  float documentGain = 1.0f;
  {
    TMixDialog dialog(ProgramMainWindow());
    if (dialog.Execute() != IDOK)
      return;
    dialog.GetClipboardLevel()->GetValue(&clipboardGain, true);
    dialog.GetDestinationLevel()->GetValue(&documentGain, true);
  }
  std::int64_t const position =
      SelectionExists(Document) ? Document.SelectionStart : Document.GetCurrentPosition();
  std::uint32_t const mapping =
      clipboard->GetSourceChannelMask(0) | clipboard->GetSourceChannelMask(1);
  try {
    Document.MixFrom(Document.GetActiveChannels(), position, documentGain, *clipboard, mapping, 0,
                     clipboard->GetLength() - 1, clipboardGain, true, true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

// --- Edits -----------------------------------------------------------------------

void DoubleView::CmDelete() {
  try {
    AutoDisplayDuration const timed(Text(kTextEditDelete));
    Document.DeleteRange(ChannelsOfSelection(Document), Document.SelectionStart,
                         Document.SelectionEnd, true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmCrop() {
  if (!Document.CanModify(true) || !SelectionExists(Document))
    return;
  std::int64_t const start = Document.SelectionStart;
  std::int64_t const end = Document.SelectionEnd;
  std::int64_t const length = Document.GetLength();
  std::uint32_t const channels = ChannelsOfSelection(Document);
  TUndoRunEnd const runEnd(Document);
  try {
    AutoDisplayDuration const timed(Text(kTextCrop));
    bool tailDeleted = false;
    if (end + 1 <= length - 1) {
      Document.DeleteRange(channels, end + 1, length - 1, true);
      tailDeleted = true;
    }
    // The second deletion joins the first one's step. Only then: with no
    // first deletion the pending step is an older one of the same name,
    // and the crop would be left without a step of its own.
    if (tailDeleted)
      Document.DoNotSaveUndoMementosWithName(ProgramText(kTextEditDelete));
    if (start > 0)
      Document.DeleteRange(channels, 0, start - 1, true);
    Document.SetCursor(Document.GetActiveChannels(), 0, false, true);
    if (WaveView* const main = GetMainView())
      main->MakeCursorVisible();
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmSilence() {
  if (!Document.CanModify(true))
    return;
  try {
    AutoDisplayDuration const timed(Text(kTextEditSilence));
    Document.SilenceRange(ChannelsOfSelection(Document), Document.SelectionStart,
                          Document.SelectionEnd, true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmInsertSilence() {
  if (!Document.CanModify(true))
    return;
  try {
    int const channels = Document.GetChannelCount();
    std::int64_t const length = Document.GetLength();
    if (SelectionExists(Document)) {
      double const total =
          double(FramesToBytes64(channels, Document, Document.GetSelectionLength())) +
          double(FramesToBytes64(channels, Document, length));
      if (total >= double(kCombinedWaveByteLimit)) {
        Box(ProgramText(kTextCombinedSizeLimit), AppTitle(), MB_ICONHAND);
        return;
      }
      Document.InsertSilence(ChannelsOfSelection(Document), Document.SelectionStart,
                             Document.SelectionEnd, true, false);
      return;
    }
    std::int32_t const gap = static_cast<std::int32_t>(Document.Cursor - length);
    if (gap > 0 && gap < std::int64_t(Document.SampleRate) * kSilenceGapSeconds)
      Document.InsertSilence(MonoOrStereoMask(channels), length, Document.Cursor - 1, true, false);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmReverse() {
  RepaintFrameFirst();
  try {
    Document.ReverseRange(ChannelsOfSelection(Document), Document.SelectionStart,
                          Document.SelectionEnd, true);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmSwapChannels() {
  try {
    Document.SwapChannels({Document.SelectionStart, Document.SelectionEnd, true});
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmInvertPhase() {
  RepaintFrameFirst();
  try {
    Document.InvertPhase(ChannelsOfSelection(Document), Document.SelectionStart,
                         Document.SelectionEnd);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

void DoubleView::CmRemoveDcOffset() {
  if (!Document.CanModify(true) || !SelectionExists(Document))
    return;
  std::uint32_t const channels = ChannelsOfSelection(Document);
  std::int64_t const start = Document.SelectionStart;
  std::int64_t const end = Document.SelectionEnd;
  try {
    float mean0 = 0.0f;
    float mean1 = 0.0f;
    Document.MeasureDcOffset(channels, start, end, &mean0, &mean1);
    if (std::fabs(mean0) < kNoDcOffset && std::fabs(mean1) < kNoDcOffset) {
      Box(ProgramText(kTextNoDcOffset), AppTitle(), MB_ICONINFORMATION);
      return;
    }
    char question[1024] = "";
    if (CountSelectedChannels(channels) == 1)
      std::snprintf(question, sizeof question, ProgramText(kTextDcOffsetOne), mean0 * 100.0,
                    double(mean0));
    else
      std::snprintf(question, sizeof question, ProgramText(kTextDcOffsetTwo), mean0 * 100.0,
                    mean1 * 100.0);
    if (Box(question, AppTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    RepaintFrameFirst();
    Document.RemoveDcOffset(channels, start, end, mean0, mean1);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
}

// --- Undo ------------------------------------------------------------------------

void DoubleView::CmUndo() {
  if (!Document.CanModify(true))
    return;
  AutoDisplayDuration const timed(
      ConcatText(ProgramText(kTextUndoPrefix), " " + Document.GetPendingUndoName()));
  Document.UndoCurrentState();
}

void DoubleView::CmRedo() {
  if (!Document.CanModify(true))
    return;
  AutoDisplayDuration const timed(
      ConcatText(ProgramText(kTextRedoPrefix), " " + Document.GetPendingRedoName()));
  Document.RedoLastUndoneState();
}

void DoubleView::CmUndoStatistics() {
  if (!Document.CanModify(true))
    return;
  std::int64_t total = 0;
  int files = 0;
  {
    std::vector<TAudioFile*> open;
    CollectOpenAudioFiles(open);
    for (TAudioFile* file : open) {
      if (file->DataFile == nullptr || !file->DataFile->ShouldBeDeletedOnClose())
        continue;
      if (CountHistorySegments(Document, file) != file->GetUseCount())
        continue;
      total += file->DataFile->GetSize();
      ++files;
    }
  }
  int const undoSteps = Document.GetNumUndoMementos();
  unsigned long const memory = Document.GetInvolvedUndoMemory();
  char text[1024] = "";
  std::snprintf(text, sizeof text, ProgramText(kTextUndoStatistics), undoSteps,
                Document.GetNumRedoMementos(), int(memory / 1000), int(memory % 1000), files,
                int(total / 1000000), int(total % 1000000 / 1000));
  TString<char> const title = Document.GetTitle();
  if (Box(text, title.c_str(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK ||
      undoSteps == 0)
    return;
  Document.LockAccess();
  Document.ClearUndoMementos(true);
  Document.UnlockAccess();
  // Without its history the document still differs from its file.
  Document.SetChanged(true);
}

// --- Insert a file and save the selection ------------------------------------------

void DoubleView::CmInsertAudioFile(WPARAM id) {
  TDocManager* const manager = DocManager();
  if (!Document.IsNotInUse() || manager == nullptr)
    return;
  TDocTemplate& kind = TWave::GetFactory();
  TTemplateFlagHold const single(kind, TDocTemplateData::MultiSelect, false);
  TListOfPointers<TDocument> opened(false);
  bool alreadyOpen = false;
  manager->OpenFileOpenDialog(kind, nullptr, &opened, true, false, &alreadyOpen, false, true, false,
                              nullptr);
  auto* const inserted = dynamic_cast<TWave*>(opened.GetFirst());
  if (inserted == nullptr)
    return;
  try {
    if (ConfirmSampleRateMismatch(inserted, &Document)) {
      std::int64_t const position = id == kCmInsertFileAtStart ? 0
                                    : id == kCmInsertFileAtEnd
                                        ? Document.GetLength()
                                        : std::int64_t(static_cast<std::int32_t>(Document.Cursor));
      Document.InsertWave(position, 3, 16, *inserted, 0, inserted->GetLength() - 1, 3, true, true,
                          true, true, Text(kTextInsertAudioFile));
      if (WaveView* const main = GetMainView())
        main->MakePositionVisible(position);
    }
  } catch (AException const& error) {
    // The user chose the file and should learn why it did not go in.
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  } catch (std::bad_alloc const&) {
    ReportFailure(TException(nullptr, ERROR_NOT_ENOUGH_MEMORY), TReportTime::kAfterCurrentMessage);
  }
  opened.DetachAll();
  if (!alreadyOpen)
    inserted->Delete();
}

void DoubleView::CmSaveSelection() {
  if (!SelectionExists(Document))
    return;
  TWave* copy = nullptr;
  try {
    copy = CreateWaveDocument(Document, TFileName(), false, -1, -1, false);
    if (copy != nullptr)
      copy->SaveDoc(true, false, false);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kAfterCurrentMessage);
  }
  if (copy != nullptr)
    copy->Delete();
}

// --- New windows -----------------------------------------------------------------

void DoubleView::CmCopyToNewWindow() {
  CopyToNewWindow(nullptr, false, false, false);
}

void DoubleView::CmConvertToNewWindow() {
  CopyToNewWindow(nullptr, true, false, false);
}

void DoubleView::CmDifferenceToNewWindow() {
  CopyToNewWindow(nullptr, true, false, true);
}

void DoubleView::CmAnotherWindow() {
  DoubleView* const active = GetActiveDoubleView();
  if (active == nullptr)
    return;
  WaveViewGlobalMemento memento(*active);
  RECT rect = memento.GetNormalRect();
  int const caption = ::GetSystemMetrics(SM_CYCAPTION);
  ::OffsetRect(&rect, caption, caption);
  memento.SetNormalRect(rect);
  CreateWaveView(&Document, &memento, false);
}

DoubleView* DoubleView::CopyToNewWindow(TPoint const* point, bool convert, bool whole,
                                        bool difference) {
  RECT rect{0, 0, 0, 0};
  if (point != nullptr) {
    TRect const desktop = DesktopRect(*this);
    int const h = desktop.Height() * 7 / 10;
    int const b = desktop.Width() * 4 / 10;
    TRect placed(point->x - b, point->y - h / 2, point->x + b, point->y + h / 2);
    placed.AdjustToFitIn(desktop);
    rect = RECT{placed.left, placed.top, placed.right, placed.bottom};
  } else if (GetParentO() != nullptr && GetParentO()->GetHandle()) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(GetParentO()->GetHandle(), &placement);
    rect = placement.rcNormalPosition;
    ::OffsetRect(&rect, kNewWindowOffset, kNewWindowOffset);
  }
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(rect);
  AutoDisplayDuration const timed(Text(kTextNewWindow));
  std::int64_t const length = Document.GetLength();
  if (length == 0)
    return nullptr;
  if (convert && (whole ? IsStereo(Document) : Document.IsStereoSelection())) {
    std::int64_t const first = whole ? 0 : Document.SelectionStart;
    std::int64_t const last = whole ? length - 1 : Document.SelectionEnd;
    TWave* mixed = nullptr;
    try {
      TAudioFile* const file = TWave::MixRangeToMono(Document, first, last, difference ? 1 : 0);
      if (file == nullptr)
        return nullptr;
      mixed = OpenWaveDocument(file, TFileName(), true, nullptr);
      if (CreateWaveView(mixed, &memento, false) == nullptr)
        mixed->Delete();
    } catch (AException const& error) {
      if (mixed != nullptr)
        mixed->Delete();
      ReportFailure(error, TReportTime::kAfterCurrentMessage);
    }
    return nullptr;
  }
  TWave* const copy = CreateWaveDocument(Document, TFileName(), convert, whole ? 0 : -1,
                                         whole ? length - 1 : -1, whole);
  if (copy == nullptr)
    return nullptr;
  DoubleView* const view = CreateWaveView(copy, &memento, false);
  if (view == nullptr)
    copy->Delete();
  return view;
}

// --- Enablers --------------------------------------------------------------------

void DoubleView::CeSelectionExists(TCommandEnabler& enabler) {
  enabler.Enable(SelectionExists(Document));
}

void DoubleView::CeCrop(TCommandEnabler& enabler) {
  enabler.Enable(SelectionExists(Document) && !Document.IsAllSelected());
}

void DoubleView::CeSwapChannels(TCommandEnabler& enabler) {
  enabler.Enable(SelectionExists(Document) && IsStereo(Document) &&
                 Document.GetActiveChannels() == 3u);
}

void DoubleView::CeClipboardPaste(TCommandEnabler& enabler) {
  enabler.Enable(ClipboardPastePossible(Document));
}

void DoubleView::CeCopy(TCommandEnabler& enabler) {
  enabler.Enable(!Document.IsClipboard() && SelectionExists(Document));
}

void DoubleView::CeInsertSilence(TCommandEnabler& enabler) {
  std::int64_t const length = Document.GetLength();
  std::int64_t const past = Document.Cursor - (length - 1);
  enabler.Enable(SelectionExists(Document) ||
                 (past > 0 && past <= std::int64_t(Document.SampleRate) * kOfferedGapSeconds));
}

void DoubleView::CeUndo(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetNumUndoMementos() != 0);
}

void DoubleView::CeRedo(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetNumRedoMementos() != 0);
}

void DoubleView::CeUndoStatistics(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetNumUndoMementos() != 0 || Document.GetNumRedoMementos() != 0);
}

void DoubleView::CeNotInUse(TCommandEnabler& enabler) {
  enabler.Enable(Document.IsNotInUse());
}

void DoubleView::CeOneChannelOfStereo(TCommandEnabler& enabler) {
  enabler.Enable(IsStereo(Document) && Document.HasSingleChannelSelection());
}

void DoubleView::CeBothChannelsOfStereo(TCommandEnabler& enabler) {
  enabler.Enable(IsStereo(Document) && Document.IsStereoSelection());
}

TResponseTableEntry<DoubleView> const DoubleView::EditEntries[] = {
    EV_COMMAND(kCmCrop, CmCrop), EV_COMMAND_ENABLE(kCmCrop, CeCrop),
    EV_COMMAND(kCmSwapChannels, CmSwapChannels), EV_COMMAND_ENABLE(kCmSwapChannels, CeSwapChannels),
    EV_COMMAND(kCmSilence, CmSilence), EV_COMMAND_ENABLE(kCmSilence, CeSelectionExists),
    EV_COMMAND(kCmPasteSeveralTimes, CmPasteSeveralTimes),
    EV_COMMAND_ENABLE(kCmPasteSeveralTimes, CeClipboardPaste),
    EV_COMMAND(kCmInsertSilence, CmInsertSilence),
    EV_COMMAND_ENABLE(kCmInsertSilence, CeInsertSilence),
    EV_COMMAND(kCmAnotherWindow, CmAnotherWindow), EV_COMMAND(kCmReverse, CmReverse),
    EV_COMMAND_ENABLE(kCmReverse, CeSelectionExists),
    EV_COMMAND_ENABLE(kCmPasteMenu, CeClipboardPaste),
    EV_COMMAND_AND_ID(kCmPasteOverwriting, CmPaste), EV_COMMAND_AND_ID(kCmPasteAtEnd, CmPaste),
    EV_COMMAND_AND_ID(kCmPasteAtStart, CmPaste),
    EV_COMMAND_ENABLE_RANGE(kCmPasteOverwriting, kCmPasteAtStart, CeClipboardPaste),
    EV_COMMAND(kCmInvertPhase, CmInvertPhase), EV_COMMAND_ENABLE(kCmInvertPhase, CeSelectionExists),
    EV_COMMAND(kCmDcOffset, CmRemoveDcOffset), EV_COMMAND_ENABLE(kCmDcOffset, CeSelectionExists),
    EV_COMMAND(kCmMixClipboard, CmMixClipboard),
    EV_COMMAND_ENABLE(kCmMixClipboard, CeClipboardPaste),
    EV_COMMAND(kCmUndoStatistics, CmUndoStatistics),
    EV_COMMAND_ENABLE(kCmUndoStatistics, CeUndoStatistics),
    EV_COMMAND_ENABLE(kCmInsertFileMenu, CeNotInUse),
    EV_COMMAND_RANGE(kCmInsertFileAtStart, kCmInsertFileAtCursor, CmInsertAudioFile),
    EV_COMMAND_ENABLE_RANGE(kCmInsertFileAtStart, kCmInsertFileAtCursor, CeNotInUse),
    EV_COMMAND(kCmSaveSelection, CmSaveSelection),
    EV_COMMAND_ENABLE_RANGE(kCmSaveSelection, kCmNewWindowMenu, CeSelectionExists),
    EV_COMMAND(kCmCopyToNewWindow, CmCopyToNewWindow),
    EV_COMMAND_ENABLE(kCmCopyToNewWindow, CeSelectionExists),
    EV_COMMAND(kCmConvertOneChannel, CmConvertToNewWindow),
    EV_COMMAND_ENABLE(kCmConvertOneChannel, CeOneChannelOfStereo),
    EV_COMMAND(kCmConvertBothChannels, CmConvertToNewWindow),
    EV_COMMAND_ENABLE(kCmConvertBothChannels, CeBothChannelsOfStereo),
    EV_COMMAND(kCmDifferenceToNewWindow, CmDifferenceToNewWindow),
    EV_COMMAND_ENABLE(kCmDifferenceToNewWindow, CeBothChannelsOfStereo),
    EV_COMMAND(kCmRedo, CmRedo), EV_COMMAND_ENABLE(kCmRedo, CeRedo),
    EV_COMMAND(kCmDelete, CmDelete), EV_COMMAND_ENABLE(kCmDelete, CeSelectionExists),
    EV_COMMAND(kCmUndo, CmUndo), EV_COMMAND_ENABLE(kCmUndo, CeUndo), EV_COMMAND(kCmCut, CmCut),
    EV_COMMAND_ENABLE(kCmCut, CeCopy), EV_COMMAND(kCmCopy, CmCopy),
    EV_COMMAND_ENABLE(kCmCopy, CeCopy), EV_COMMAND_AND_ID(kCmPaste, CmPaste),
    EV_COMMAND_ENABLE(kCmPaste, CeClipboardPaste), EV_COMMAND(kCmCopyAndJoin, CmCopyAndJoin),
    EV_COMMAND_ENABLE(kCmCopyAndJoin, CeClipboardPaste), END_RESPONSE_TABLE;
