/*
 * Scales a range of a wave to a target peak, and supplies the dialog and stored settings that
 * drive it. The dialog edits a parameter block it does not own; applying reads the controls back
 * into that block and hands it to NormalizeWave, which starts a render with a callback. The
 * callback sees the range up to twice, sharing one state object: it first collects peaks, turns
 * them into gains when the pass ends, and then writes scaled samples. The second pass is requested
 * only if some gain differs from 1.
 */
#include "program/audio/processing/NormalizeProcessor.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "framework/docview/TDocManager.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cmath>

namespace {

// Brings a level mark to the 0 to 1 scale of the block's level: 32767 becomes about 1.0 and 16384
// about 0.5.
constexpr float kLevelMarkScale = 0.00003051851f;

// A target the render can reach: finite, above 0 and not above full scale
// (the dialog's own limit).
float SanitizeLevel(float level) {
  return std::isfinite(level) && level > 0.0f && level <= 1.0f ? level : 1.0f;
}

std::uint8_t Flag(TConfig& section, std::uint8_t fallback, char const* key) {
  return section.GetValue(fallback != 0, key) ? 1 : 0;
}

// A negative start means no selection, while a start equal to the end still counts as one.
bool HasSelection(TWave const* wave) {
  return wave != nullptr && wave->SelectionStart >= 0 && wave->SelectionStart <= wave->SelectionEnd;
}

OkApplyDialog* MakeNormalizeDialog(OkApplyDialog* existing, void* data) {
  // The cast is unchecked, so data has to be the NormalizerOpcodes pointer that RunNormalizeDialog
  // passes. An existing dialog of the right type is pointed at the new block instead of being
  // built again.
  auto& block = *static_cast<NormalizerOpcodes*>(data);
  if (auto* const dialog = dynamic_cast<NormalizeDialog*>(existing)) {
    dialog->SetBlock(block);
    return dialog;
  }
  return new NormalizeDialog(ProgramMainWindow(), block);
}

} // namespace

// --- Parameters and registry entry ---------------------------------------------------

void NormalizerOpcodes::Assign(Opcodes const& other) {
  // A block of another type leaves this one untouched.
  auto const* block = dynamic_cast<NormalizerOpcodes const*>(&other);
  if (block == nullptr)
    return;
  Level = block->Level;
  StereoLink = block->StereoLink;
  OnClip = block->OnClip;
  MixToMono = block->MixToMono;
  AsSelection = 0;
}

NormalizeProcessor::NormalizeProcessor()
    : ProcessorClass(kNormalizeProcessor, ProgramText(kTextProcessorNormalize), nullptr) {}

// A null block or one of another type is replaced by a new object, so callers must go on with the
// returned pointer; the block passed in is not deleted here. Missing keys fall back to the values
// of a fresh object, not to what the block held before.
Opcodes* NormalizeProcessor::LoadParameters(TConfig& section, Opcodes* block) {
  auto* normalize = dynamic_cast<NormalizerOpcodes*>(block);
  if (normalize == nullptr)
    normalize = new NormalizerOpcodes;
  NormalizerOpcodes const defaults;
  normalize->Level = SanitizeLevel(section.GetValue(defaults.Level, "Level"));
  normalize->AsSelection = Flag(section, defaults.AsSelection, "AsSel");
  normalize->StereoLink = Flag(section, defaults.StereoLink, "StereoLink");
  normalize->OnClip = Flag(section, defaults.OnClip, "OnClip");
  normalize->MixToMono = Flag(section, defaults.MixToMono, "MixToMono");
  return normalize;
}

void NormalizeProcessor::SaveParameters(Opcodes const& block, TConfig& section) {
  auto const* normalize = dynamic_cast<NormalizerOpcodes const*>(&block);
  if (normalize == nullptr)
    return;
  section.SetValue(normalize->Level, "Level");
  section.SetValue(normalize->AsSelection != 0, "AsSel");
  section.SetValue(normalize->StereoLink != 0, "StereoLink");
  section.SetValue(normalize->OnClip != 0, "OnClip");
  section.SetValue(normalize->MixToMono != 0, "MixToMono");
}

bool NormalizeProcessor::Run(Opcodes* block, bool modal, bool show,
                             TWindowPlacement const* position, Dialog** shown) {
  auto* const normalize = dynamic_cast<NormalizerOpcodes*>(block);
  return normalize != nullptr && RunNormalizeDialog(*normalize, modal, show, position, shown);
}

// The dialog keeps a pointer to the block, so the block must outlive a dialog that stays open
// after this call.
bool RunNormalizeDialog(NormalizerOpcodes& block, bool modal, bool show,
                        TWindowPlacement const* position, Dialog** shown) {
  OkApplyDialog* dialog = nullptr;
  bool const result = RunOkApplyDialog(kNormalizeDialog, modal, show, &MakeNormalizeDialog, &block,
                                       position, &dialog, ProgramMainWindow());
  if (shown != nullptr)
    *shown = dialog;
  return result;
}

// --- Rendering --------------------------------------------------------------------------

int NormalizeBlockCallback(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  auto& state = *static_cast<TNormalizeState*>(user);
  // Mode 2 carries no samples to process; it marks the end of a pass. At the end of the second
  // pass there is nothing left but to finish.
  if (mode == 2) {
    if (state.Applying)
      return kBlockWriteFinish;
    state.Applying = true;
    // Linked channels share the larger peak and so keep their balance. With peaks 0.5 and 0.25 and
    // target 1.0, both get gain 2; unlinked they get 2 and 4.
    if (state.StereoLink && in.Count == 2)
      state.Peak[0] = state.Peak[1] = std::max(state.Peak[0], state.Peak[1]);
    bool changes = false;
    for (int c = 0; c < in.Count && c < 2; ++c) {
      float gain = 1.0f;
      // A silent channel keeps gain 1, which also avoids dividing by zero.
      if (state.Peak[c] != 0.0f) {
        gain = state.Target / state.Peak[c];
        // Gains this close to 1 count as no change: peak 0.99995 with target 1.0 gives about
        // 1.00005, which becomes 1 and asks for no second pass by itself.
        if (gain >= 0.9999f && gain <= 1.0001f)
          gain = 1.0f;
      }
      state.Gain[c] = gain;
      changes = changes || gain != 1.0f;
    }
    return changes ? kBlockRunAgain : kBlockWriteFinish;
  }
  if (!state.Applying) {
    if (state.MixToMono) {
      // The peak is taken from the sum, because that is what gets written. Two samples of 0.6 add
      // up to 1.2, so target 1.0 needs a gain of about 0.83.
      for (long i = 0; i < in.Used; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < in.Count; ++c)
          sum += in.Channels[c][i];
        state.Peak[0] = std::max(state.Peak[0], std::fabs(sum));
      }
    } else {
      // Peak and Gain have two entries, hence the limit of two channels. The peak so far is passed
      // in because the range arrives in several blocks.
      for (int c = 0; c < in.Count && c < 2; ++c)
        state.Peak[c] = PeakOfFloatSamples(in.Channels[c], in.Used, state.Peak[c]);
    }
    return kBlockConsumed;
  }
  if (state.MixToMono) {
    for (long i = 0; i < in.Used; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < in.Count; ++c)
        sum += in.Channels[c][i];
      out.Channels[0][i] = sum * state.Gain[0];
    }
  } else {
    for (int c = 0; c < in.Count && c < out.Count && c < 2; ++c)
      ScaleFloatSamples(in.Channels[c], out.Channels[c], in.Used, state.Gain[c]);
  }
  out.Used = in.Used;
  return kBlockWrite;
}

bool NormalizeWave(TWave& wave, std::uint32_t channels, std::int64_t start, std::int64_t end,
                   NormalizerOpcodes const* block, bool) {
  if (block == nullptr)
    return false;
  bool const selection = wave.SelectionStart >= 0 && wave.SelectionStart <= wave.SelectionEnd;
  // The wave's level mark replaces the block's level only if the option is set and a selection
  // exists.
  float const target = block->AsSelection != 0 && selection
                           ? static_cast<float>(wave.LevelMark) * kLevelMarkScale
                           : block->Level;
  // Also a target that is not a number.
  if (!(target > 0.0f))
    return false;
  TNormalizeState state;
  state.Target = target;
  state.StereoLink = block->StereoLink != 0;
  state.MixToMono = block->MixToMono != 0;
  // The range and the state live on this stack frame, and the request only points at them, so it
  // must not be used after this function returns.
  std::int64_t const range[2] = {start, end};
  RenderRequest request;
  request.Channels = channels;
  request.Range = range;
  request.Callback = &NormalizeBlockCallback;
  request.User = &state;
  request.OutChannels = state.MixToMono ? 1 : -1;
  request.Caption = ProgramText(kTextNormalizeCaption);
  request.NewDocument = state.MixToMono;
  return wave.RenderWaveRange(request);
}

// --- The dialog --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(NormalizeDialog, OkApplyDialog)
EV_COMMAND(kProcessorPeakButton, CmPeak), EV_COMMAND(kApplyCommand, OnApply),
    EV_CONTROL_RULE(kProcessorPeakButton, CeModelessSelection),
    EV_CONTROL_RULE(kNormalizeAsSelection, CeModelessSelection),
    EV_CONTROL_RULE(kNormalizeStereoLink, CeChannels),
    EV_CONTROL_RULE(kNormalizeMixToMono, CeChannels), EV_CONTROL_RULE(IDOK, CeOk),
    EV_CONTROL_RULE(kProcessorLevelEdit, CeLevel), EV_COMMAND(kNormalizeStereoLink, CmStereoLink),
    EV_COMMAND(kNormalizeMixToMono, CmMixToMono), END_RESPONSE_TABLE;

NormalizeDialog::NormalizeDialog(TWindow* parent, NormalizerOpcodes& block)
    : ProcessorLevelDialog(parent, kNormalizeDialog, block) {
  CreateCheckBox(kNormalizeAsSelection, block.AsSelection != 0);
  // The fixed tick is temporary: ShowBlock sets the block's value once the window is set up.
  CreateCheckBox(kNormalizeStereoLink, true);
  CreateCheckBox(kNormalizeMixToMono, block.MixToMono != 0);
  Level = CreateProcessorLevelEdit(this, Block->Level, 0, "Ceil", 20);
}

void NormalizeDialog::ShowBlock() {
  Level->SetValue(static_cast<double>(Block->Level), false, false, true);
  SetCheck(kNormalizeAsSelection, Block->AsSelection != 0 ? 1u : 0u, true);
  SetCheck(kNormalizeStereoLink, Block->StereoLink != 0 ? 1u : 0u, true);
  SetCheck(kNormalizeMixToMono, Block->MixToMono != 0 ? 1u : 0u, true);
}

void NormalizeDialog::SetBlock(NormalizerOpcodes& block) {
  Block = &block;
  // Without a window only the level's initial value can be given; SetupWindow shows the rest of
  // the block later.
  if (GetHandle() != nullptr)
    ShowBlock();
  else
    Level->SetInitialValue(Block->Level);
}

void NormalizeDialog::SetupWindow() {
  OkApplyDialog::SetupWindow();
  ShowControl(kNormalizeHidden, false);
  // Comes after the base setup, since it writes to the dialog's controls.
  ShowBlock();
}

void NormalizeDialog::ReadBack() {
  Level->GetValue(&Block->Level, true);
  Block->AsSelection = IsChecked(kNormalizeAsSelection, true) ? 1 : 0;
  Block->StereoLink = IsChecked(kNormalizeStereoLink, true) ? 1 : 0;
  Block->MixToMono = IsChecked(kNormalizeMixToMono, true) ? 1 : 0;
  Block->OnClip = 0;
}

void NormalizeDialog::CleanupWindow() {
  // While the application is quitting, the block keeps its last values. Otherwise the controls are
  // read before the base class cleans up.
  TDocManager* const manager = DocManager();
  if (manager == nullptr || !manager->NowQuitting())
    ReadBack();
  OkApplyDialog::CleanupWindow();
}

// Linking and mixing to mono exclude each other: ticking one clears the other, while unticking
// leaves both clear.
void NormalizeDialog::CmStereoLink() {
  if (IsChecked(kNormalizeStereoLink, true))
    SetCheck(kNormalizeMixToMono, 0, true);
}

void NormalizeDialog::CmMixToMono() {
  if (IsChecked(kNormalizeMixToMono, true))
    SetCheck(kNormalizeStereoLink, 0, true);
}

void NormalizeDialog::CeModelessSelection(TCommandEnabler& enabler) {
  enabler.Enable(!IsModalRun() && HasSelection(ActiveWaveDocument()));
}

void NormalizeDialog::CeChannels(TCommandEnabler& enabler) {
  if (IsModalRun()) {
    enabler.Enable(true);
    return;
  }
  TWave* const wave = ActiveWaveDocument();
  if (wave == nullptr)
    enabler.Enable(false);
  else if (!HasSelection(wave))
    enabler.Enable(wave->GetChannelMask() == 3);
  else
    enabler.Enable(wave->IsStereoSelection());
}

void NormalizeDialog::CeOk(TCommandEnabler& enabler) {
  enabler.Enable(IsModalRun() || HasSelection(ActiveWaveDocument()));
}

// Besides enabling the edit, this makes the level follow the wave's mark while as-selection is
// ticked. The block's own level is overwritten, so it stays at the mark after unticking. The
// comparison keeps the edit from being rewritten when nothing has changed.
void NormalizeDialog::CeLevel(TCommandEnabler& enabler) {
  TWave* const wave = ActiveWaveDocument();
  if (HasSelection(wave) && IsChecked(kNormalizeAsSelection, true)) {
    enabler.Enable(false);
    float const mark = static_cast<float>(wave->LevelMark) * kLevelMarkScale;
    if (mark != Block->Level) {
      Block->Level = mark;
      Level->SetValue(static_cast<double>(mark), false, false, true);
    }
    return;
  }
  enabler.Enable(true);
}

void NormalizeDialog::OnApply() {
  TWave* const wave = ActiveWaveDocument();
  if (wave == nullptr || wave->SelectionStart > wave->SelectionEnd)
    return;
  try {
    // Asked before ReadBack, so a refusal leaves the block as it was.
    if (wave->CanModify(true)) {
      ReadBack();
      // With no selection, the negative start is passed on together with channel mask 0.
      std::uint32_t const channels = wave->SelectionStart < 0 ? 0u : wave->GetActiveChannels();
      NormalizeWave(*wave, channels, wave->SelectionStart, wave->SelectionEnd, Block, false);
    }
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
  }
}
