/*
 * Scales a wave's samples by a linear factor, and holds the dialog and settings code around that.
 * The factor lives in a GainOpcodes block: LoadParameters fills it from the settings, GainDialog
 * points at it and writes the edit's value back, and OnApply hands it to ApplyGainToWave, which
 * renders the range through GainBlock. The dialog keeps no document of its own; each button press
 * and each enabler asks ActiveWaveDocument again. The peak text and the level edit at file scope
 * are also there for other processor dialogs.
 */
#include "program/audio/processing/GainProcessor.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/TDocManager.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/Decibels.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/SampleConversion.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/ProgramIdentity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The render callback. The user pointer must lead to a float that lives as long as the rendering;
// mode 2 ends the run without touching the buffers.
int GainBlock(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  if (mode == 2)
    return kBlockWriteFinish;
  float const factor = *static_cast<float const*>(user);
  // Stops at the smaller channel count, so a block set with fewer outputs than inputs is not
  // overrun.
  for (int c = 0; c < in.Count && c < out.Count; ++c)
    ScaleFloatSamples(in.Channels[c], out.Channels[c], in.Used, factor);
  // Gain keeps the length: as many frames go out as came in.
  out.Used = in.Used;
  return kBlockWrite;
}

// A modeless dialog works on the active document's selection.
bool ActiveDocumentHasSelection() {
  TWave* const wave = ActiveWaveDocument();
  // A negative start means no selection. Equal start and end still count as one.
  return wave != nullptr && wave->SelectionStart >= 0 && wave->SelectionStart <= wave->SelectionEnd;
}

OkApplyDialog* MakeGainDialog(OkApplyDialog* existing, void* data) {
  auto& block = *static_cast<GainOpcodes*>(data);
  // An open gain dialog is pointed at the new block and kept; null or a dialog of another class
  // fails the cast and a new one is made.
  if (auto* const dialog = dynamic_cast<GainDialog*>(existing)) {
    dialog->SetBlock(block);
    return dialog;
  }
  return new GainDialog(ProgramMainWindow(), block);
}

} // namespace

// --- Parameters and registry entry ---------------------------------------------------

void GainOpcodes::Assign(Opcodes const& other) {
  // A block of another type leaves the gain as it was.
  if (auto const* gain = dynamic_cast<GainOpcodes const*>(&other))
    Gain = gain->Gain;
}

float SanitizeGain(float gain) {
  // NaN, infinity, zero and negative values all become 1.0, which changes nothing; -0.5 gives 1.0,
  // while 0.5 stays.
  return std::isfinite(gain) && gain > 0.0f ? gain : 1.0f;
}

GainProcessor::GainProcessor()
    : ProcessorClass(kGainProcessor, ProgramText(kTextProcessorGain), nullptr) {}

Opcodes* GainProcessor::LoadParameters(TConfig& section, Opcodes* block) {
  auto* gain = dynamic_cast<GainOpcodes*>(block);
  // Null or a block of another type gets a fresh GainOpcodes, so callers must go on with the
  // returned pointer and not the one they passed.
  if (gain == nullptr)
    gain = new GainOpcodes;
  gain->Gain = SanitizeGain(section.GetValue(1.0f, "Gain"));
  return gain;
}

void GainProcessor::SaveParameters(Opcodes const& block, TConfig& section) {
  if (auto const* gain = dynamic_cast<GainOpcodes const*>(&block))
    section.SetValue(gain->Gain, "Gain");
}

bool GainProcessor::Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                        Dialog** shown) {
  auto* const gain = dynamic_cast<GainOpcodes*>(block);
  return gain != nullptr && RunGainDialog(*gain, modal, show, position, shown);
}

bool RunGainDialog(GainOpcodes& block, bool modal, bool show, TWindowPlacement const* position,
                   Dialog** shown) {
  OkApplyDialog* dialog = nullptr;
  bool const result = RunOkApplyDialog(kGainDialog, modal, show, &MakeGainDialog, &block, position,
                                       &dialog, ProgramMainWindow());
  // The dialog pointer is handed out whatever the result was; it is null if the run left none.
  if (shown != nullptr)
    *shown = dialog;
  return result;
}

// --- Rendering --------------------------------------------------------------------------

bool ApplyGainToWave(TWave& wave, std::uint32_t channels, std::int64_t start, std::int64_t end,
                     GainOpcodes const* block, bool) {
  // The factor is a local copy, and a null block means 1.0. The request holds the addresses of
  // this copy and of the range array, so it must not be used after this function returns.
  float factor = block != nullptr ? block->Gain : 1.0f;
  std::int64_t const range[2] = {start, end};
  RenderRequest request;
  request.Channels = channels;
  request.Range = range;
  request.Callback = &GainBlock;
  request.User = &factor;
  request.Caption = ProgramText(kTextGainCaption);
  return wave.RenderWaveRange(request);
}

// --- Shared by the processor dialogs ------------------------------------------------------

TWave* ActiveWaveDocument() {
  // The cast also turns a null active object into null, so callers need just one test.
  return dynamic_cast<TWave*>(GetActiveAudioObject());
}

TString<char> SelectionPeakText(std::int32_t peak24) {
  // The constant is 1 / 8388607, so the largest positive 24-bit sample, 8388607, gives a level of
  // 1.0.
  auto const level = static_cast<float>(peak24 * 1.1920930376163597e-7);
  char levelText[64];
  AudioLevelToString(level, levelText, kLevelDecibels, 2);
  char text[256];
  // The localized text is the format string, so each translation must hold exactly one %s for the
  // level.
  std::snprintf(text, sizeof text, ProgramText(kTextSelectionPeak), levelText);
  return TString<char>(text);
}

void ShowSelectionPeak() {
  TWave* const wave = ActiveWaveDocument();
  if (wave == nullptr)
    return;
  try {
    std::int64_t const start = wave->SelectionStart;
    std::int64_t const end = wave->SelectionEnd;
    // Without a selection the channel mask is 0, the same convention OnApply uses.
    std::uint32_t const channels = start < 0 ? 0u : wave->GetActiveChannels();
    std::int32_t peak0 = 0;
    std::int32_t peak1 = 0;
    wave->FindPeakLevel(channels, start, end, &peak0, &peak1);
    // One figure is shown for both channels: the louder one. A channel that is not measured keeps
    // its 0 and cannot win.
    TString<char> const text = SelectionPeakText(std::max(peak0, peak1));
    UvelleMessageBox(nullptr, text.c_str(), kProgramName, MB_OK);
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
  }
}

TAudioLevelEditControl* CreateProcessorLevelEdit(TWindow* parent, double value, double maximumDb,
                                                 char const* historyKey, int historyEntries) {
  TAudioLevelEditControl::TAttr attr;
  attr.Id = kProcessorLevelEdit;
  attr.Unit = 1;
  attr.Decimals = 3;
  attr.Value = value;
  // The edit's value is a linear factor, so the dB limits are converted before they are set.
  attr.Minimum = DecibelsToGain(-60);
  attr.Maximum = DecibelsToGain(maximumDb);
  TAudioLevelEditControl* const edit = TAudioLevelEditControl::New(parent, attr);
  edit->AllowHistory(historyKey, historyEntries, false);
  return edit;
}

// --- The dialog --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GainDialog, OkApplyDialog)
EV_COMMAND(kProcessorPeakButton, CmPeak), EV_CONTROL_RULE(kProcessorPeakButton, CePeak),
    EV_COMMAND(kApplyCommand, OnApply), EV_CONTROL_RULE(IDOK, CeOk), END_RESPONSE_TABLE;

GainDialog::GainDialog(TWindow* parent, GainOpcodes& block)
    : ProcessorLevelDialog(parent, kGainDialog, block) {
  // The base class leaves Level null, so the edit has to be made here, before any other method
  // uses it. The range ends at +24 dB and the history keeps 10 entries.
  Level = CreateProcessorLevelEdit(this, Block->Gain, 24, "Gain", 10);
}

void GainDialog::SetBlock(GainOpcodes& block) {
  // Only the address is kept: the block must outlive the dialog, since CleanupWindow still writes
  // to it.
  Block = &block;
  // The edit has a window only while the dialog is open; before that the value is stored as its
  // initial one.
  if (Level->GetHandle() != nullptr)
    Level->SetValue(static_cast<double>(Block->Gain), false, false, true);
  else
    Level->SetInitialValue(Block->Gain);
}

void GainDialog::SetupWindow() {
  OkApplyDialog::SetupWindow();
  // Comes after the base call, which sets up the child windows, and reads the block again because
  // it may have changed since the constructor.
  Level->SetValue(static_cast<double>(Block->Gain), false, false, true);
}

void GainDialog::CleanupWindow() {
  TDocManager* const manager = DocManager();
  // The edit must be read before the base class cleans up. While the document manager is quitting
  // the block is left alone; having no manager counts as not quitting.
  if (manager == nullptr || !manager->NowQuitting())
    Level->GetValue(&Block->Gain, true);
  OkApplyDialog::CleanupWindow();
}

void GainDialog::CePeak(TCommandEnabler& enabler) {
  // The peak is offered only in a modeless run with a selection to measure.
  enabler.Enable(!IsModalRun() && ActiveDocumentHasSelection());
}

void GainDialog::CeOk(TCommandEnabler& enabler) {
  double gain = 1.0;
  Level->GetValue(&gain, false);
  // Compared as float, the precision of the stored gain: 1.00000001 rounds to 1.0f and disables
  // the button, as such a gain would change nothing.
  if (static_cast<float>(gain) == 1.0f)
    enabler.Enable(false);
  else
    enabler.Enable(IsModalRun() || ActiveDocumentHasSelection());
}

void GainDialog::OnApply() {
  TWave* const wave = ActiveWaveDocument();
  if (wave == nullptr || wave->SelectionStart > wave->SelectionEnd)
    return;
  // The gain is stored before CanModify is asked, so the entered value stays in the block even
  // when the document refuses the change.
  Level->GetValue(&Block->Gain, true);
  try {
    if (wave->CanModify(true)) {
      std::uint32_t const channels = wave->SelectionStart < 0 ? 0u : wave->GetActiveChannels();
      ApplyGainToWave(*wave, channels, wave->SelectionStart, wave->SelectionEnd, Block, false);
    }
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
  }
}
