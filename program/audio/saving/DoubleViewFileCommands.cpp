// The wave window's save, export, format, level and play commands, and the
// time rulers' side of remote control.
#include "foundation/text/BuildString.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/WaveOptions.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/saving/CompressedWave.h"
#include "program/audio/saving/WaveSaving.h"
#include "program/audio/saving/WmaExport.h"
#include "program/audio/saving/WmaOptionsDialog.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/CommandIds.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/ProgramIdentity.h"

#include <cmath>
#include <limits>

namespace {

enum : int { kTextLevelsStereo = 839, kTextLevelsMono = 840 };

TWindow* MainFrameOr(TWindow* window) {
  TWindow* const main = ProgramMainWindow();
  return main != nullptr ? main : window;
}

bool HasSelection(TWave const& wave) {
  return wave.SelectionEnd >= wave.SelectionStart;
}

// The magnitude of one sample of a channel as float full scale; 0 when
// nothing could be read there.
float LevelAt(TWave& wave, int channel, std::int64_t frame) {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 0x25, 0, 0xC0000000u, 2);
  TFileReadBuffer buffer(wave, spec, 0, 1);
  TWaveInIterator iterator(spec, &buffer, channel, &wave.GetChannel(channel), frame, frame, 0);
  float sample = 0.0f;
  float* blocks[] = {&sample};
  if (iterator.ReadFloat(blocks, 0, 1, false) < 1)
    return 0.0f;
  return std::fabs(sample);
}

// --- The time rulers under option texts -------------------------------------------

DoubleView* FirstDoubleView(TWave& wave) {
  return dynamic_cast<DoubleView*>(wave.GetFirstView());
}

bool ApplyRulerOptions(TWave& wave, WaveOptions const& options) {
  TimeDisplaySettings& display = TimeDisplay();
  if (options.Tempo != 0.0)
    display.Tempo = options.Tempo;
  if (options.Ticks != 0)
    display.Ticks = options.Ticks;
  if (options.BeatsPerMeasure != 0)
    display.BeatMeasure = options.BeatsPerMeasure;
  if (options.BeatUnit != 0)
    display.BeatWholeNote = options.BeatUnit;
  if (options.FrameRate > 1.0)
    display.FrameRate = options.FrameRate;
  if (options.RulerOffset == -1)
    return false;
  DoubleView* const view = FirstDoubleView(wave);
  if (view == nullptr)
    return false;
  // The ruler keeps a long; an offset beyond it stops at its ends.
  std::int64_t const wanted = -options.RulerOffset;
  long const offset = wanted > std::numeric_limits<long>::max()   ? std::numeric_limits<long>::max()
                      : wanted < std::numeric_limits<long>::min() ? std::numeric_limits<long>::min()
                                                                  : static_cast<long>(wanted);
  bool changed = false;
  for (WaveView* wave : {view->GetMainView(), view->GetOverview()}) {
    TimeScale* const ruler = wave != nullptr ? wave->GetTimeRuler() : nullptr;
    if (ruler == nullptr)
      continue;
    changed = changed || ruler->GetOffset() != offset;
    ruler->SetOffset(offset);
  }
  return changed;
}

void CommandRulers(TWave& wave, int command) {
  DoubleView* const view = FirstDoubleView(wave);
  if (view == nullptr)
    return;
  for (WaveView* wave : {view->GetMainView(), view->GetOverview()}) {
    TimeScale* const ruler = wave != nullptr ? wave->GetTimeRuler() : nullptr;
    if (ruler != nullptr && ruler->GetHandle() != nullptr)
      ::SendMessageA(ruler->GetHandle(), WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
}

// Installed before main with the other hooks of the views.
struct TRulerHookInstaller {
  TRulerHookInstaller() {
    WaveViewHooks().ApplyRulerOptions = &ApplyRulerOptions;
    WaveViewHooks().CommandRulers = &CommandRulers;
  }
} const g_rulerHookInstaller;

} // namespace

TResponseTableEntry<DoubleView> const DoubleView::FileEntries[] = {
    EV_COMMAND(kCmPlaySelection, CmPlaySelection),
    EV_COMMAND_ENABLE(kCmPlaySelection, CeHasSelection),
    EV_COMMAND(kCmSaveConverted, CmSaveConverted),
    EV_COMMAND_ENABLE(kCmSaveConverted, CeNotClipboard), EV_COMMAND(kCmSaveCopy, CmSaveCopy),
    EV_COMMAND_ENABLE(kCmSaveCopy, CeNotClipboard),
    EV_COMMAND_AND_ID(kCmSaveLeftFile, CmSaveChannelFile),
    EV_COMMAND_ENABLE(kCmSaveLeftFile, CeTwoChannelFiles),
    EV_COMMAND_AND_ID(kCmSaveRightFile, CmSaveChannelFile),
    EV_COMMAND_ENABLE(kCmSaveRightFile, CeTwoChannelFiles), EV_COMMAND(kCmPlayLoop, CmPlayLoop),
    EV_COMMAND_RANGE(kCmPlayMode1, kCmPlayMode5, CmPlayMode),
    EV_COMMAND_RANGE(kCmPlaySwitch0, kCmPlaySwitchNone, CmPlayMode),
    EV_COMMAND_RANGE(kCmSubMode1, kCmSubModeNone, CmPlayMode),
    EV_COMMAND_RANGE(kCmPlayModeMenu, kCmPlaySwitchMenu, CmPlayMode),
    EV_COMMAND_AND_ID(kCmPlayModeNone, CmPlayMode), EV_COMMAND_ENABLE(kCmPlayModeMenu, CePlayMode),
    EV_COMMAND_ENABLE(kCmSubModeMenu, CePlaySubMode),
    EV_COMMAND_ENABLE(kCmPlaySwitchMenu, CePlaySwitch),
    EV_COMMAND(kCmSaveCompressed, CmSaveCompressed), EV_COMMAND(kCmShowLevels, CmShowLevels),
    EV_COMMAND(kCmChangeFormat, CmChangeFormat), EV_COMMAND(kCmTimeCodeLocked, CmPlayNothing),
    EV_COMMAND(kCmExportWma, CmExportWma), END_RESPONSE_TABLE;

void DoubleView::CmPlaySelection() {
  Document.Play(1, kPlaySelection, 0, 0, nullptr, 0);
}

void DoubleView::CeHasSelection(TCommandEnabler& enabler) {
  enabler.Enable(HasSelection(Document));
}

void DoubleView::CeNotClipboard(TCommandEnabler& enabler) {
  enabler.Enable(!Document.IsClipboard());
}

void DoubleView::CeTwoChannelFiles(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetChannelCount() == 2 && !Document.IsClipboard());
}

void DoubleView::CmSaveChannelFile(WPARAM id) {
  if (!Document.CanModify(true))
    return;
  if (id == kCmSaveLeftFile)
    SaveWaveAs(Document);
  else
    SaveWaveAsCopy(Document);
}

void DoubleView::CmSaveCopy() {
  if (!Document.CanModify(true))
    return;
  Document.SaveDocAs(0, TDocument::SaveCopy, nullptr);
}

void DoubleView::CmSaveCompressed() {
  if (!Document.CanModify(true))
    return;
  TWindow* const frame = MainFrameOr(this);
  WAVEFORMATEX* const format = ChooseAcmFormat(frame->GetHandle(), Document, true, 0);
  if (format == nullptr)
    return;
  struct TFree {
    WAVEFORMATEX* Format;
    ~TFree() { FreeAcmFormat(Format); }
  } const free{format};
  TWaveFileEncodingOptions const options(format);
  Document.SaveDocAs(0, TDocument::ESaveMode(kSaveEncoded), &options);
}

void DoubleView::CmExportWma() {
  if (!Document.CanModify(true))
    return;
  TWmaEncodingOptions options;
  if (RunWmaExportOptionsDialog(MainFrameOr(this), Document, nullptr, options))
    Document.SaveDocAs(0, TDocument::ESaveMode(kSaveEncoded), &options);
}

void DoubleView::CmSaveConverted() {
  if (!Document.CanModify(true))
    return;
  TSamplePattern pattern = GetNewWaveSamplePattern();
  if (!RunNewWaveDialog(GetHandle(), pattern, true, true, true, false, kAnyNewWaveDepth))
    return;
  TWaveFileWritingOptions const options(pattern);
  Document.SaveDocAs(0, TDocument::ESaveMode(kSaveConverted), &options);
}

// The samples stay as they are: from now on they are read in the chosen
// format and rate, which is what a person asks for who knows the file was
// declared wrongly. Nothing is written until the document is saved.
void DoubleView::CmChangeFormat() {
  TSamplePattern pattern(Document.GetSamplePattern());
  TWindow* const frame = MainFrameOr(this);
  if (!RunNewWaveDialog(frame->GetHandle(), pattern, true, false, true, false, kAnyNewWaveDepth))
    return;
  Document.SampleRate = pattern.SampleRate;
  Document.Format.Code = pattern.Format.Code;
  Document.Format.BitDepth = pattern.Format.BitDepth;
  UpdateStatusBar();
}

void DoubleView::CmShowLevels() {
  std::int64_t const cursor = Document.Cursor;
  if (cursor < 0 || cursor >= Document.GetLength())
    return;
  char first[32];
  char second[32];
  FormatGainAsDecibels(LevelAt(Document, 0, cursor), first, "", 2);
  TString<char> text;
  if (Document.Channels.GetLayout() == 3) {
    FormatGainAsDecibels(LevelAt(Document, 1, cursor), second, "", 2);
    text = BuildString(ProgramTextSlot(kTextLevelsStereo), first, second);
  } else {
    text = BuildString(ProgramTextSlot(kTextLevelsMono), first);
  }
  UvelleMessageBox(MainFrameOr(this)->GetHandle(), text.c_str(), kProgramName, MB_OK);
}

void DoubleView::CmPlayLoop() {
  Document.Flags |= TAudioObject::kLoop;
  Document.Play(1, kPlayLoop, 0, 0, nullptr, 0);
}

void DoubleView::CmPlayNothing() {
  Document.Play(1, kPlayNothing, 0, 0, nullptr, 0);
}

void DoubleView::CmPlayMode(WPARAM id) {
  Document.OnPlayModeCommand(static_cast<int>(id));
}

void DoubleView::CePlayMode(TCommandEnabler& enabler) {
  Document.EnablePlayModeCommand(enabler);
}

void DoubleView::CePlaySubMode(TCommandEnabler& enabler) {
  Document.EnableSubModeCommand(enabler);
}

void DoubleView::CePlaySwitch(TCommandEnabler& enabler) {
  Document.EnableSwitchCommand(enabler);
}
