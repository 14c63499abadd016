/*
 * Decides whether one wave's audio may join another's, asking or telling the user before false is
 * returned. AreWavesCompatible chains the rate question and the size sum, and either can be
 * switched off by the caller. The fade dialogs get the same check, the active document and the
 * preview setter through function pointers that InstallFadeDialogHooks fills.
 */
#include "program/audio/views/WaveCompatibility.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/TWave.h"
#include "program/audio/processing/FadeDialogs.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

namespace {

int Box(int text, unsigned flags) {
  return UvelleMessageBox(nullptr, ProgramText(text),
                          gModule != nullptr ? gModule->GetName() : nullptr, flags);
}

void SetActivePreview(FadePreview const* preview) {
  if (WaveView* const view = GetActiveWaveView())
    view->SetFadePreview(preview);
}

} // namespace

bool ConfirmSampleRateMismatch(TWave* a, TWave* b) {
  if (a->SampleRate == b->SampleRate)
    return true;
  // Any answer but Yes, a failed box included, counts as a refusal.
  return Box(kTextSampleRateMismatch, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool CheckCombinedWaveSize(TWave* target, TWave* other) {
  std::int64_t const own = FramesToBytes64(target->GetChannelCount(), *target, target->GetLength());
  // Only an end before the start means no selection; equal ends still count as one.
  bool const whole = other->IsClipboard() || other->SelectionEnd < other->SelectionStart;
  std::int64_t const added =
      whole ? FramesToBytes64(other->GetChannelCount(), *other, other->GetLength())
            : FramesToBytes64(target->GetChannelCount(), *other, other->GetSelectionLength());
  // Exactly 2000000000 bytes is already refused. The sum is 64-bit, so two large waves cannot wrap
  // it below the limit.
  if (own + added < kCombinedWaveByteLimit)
    return true;
  Box(kTextCombinedSizeLimit, MB_ICONHAND);
  return false;
}

bool AreWavesCompatible(TWave* target, TWave* other, bool checkRate, bool checkSize) {
  if (checkRate && !ConfirmSampleRateMismatch(target, other))
    return false;
  return !checkSize || CheckCombinedWaveSize(target, other);
}

void InstallFadeDialogHooks() {
  TFadeDialogHooks& hooks = FadeDialogHooks();
  hooks.ActiveWave = &GetActiveWaveDocument;
  hooks.SetPreview = &SetActivePreview;
  hooks.AreWavesCompatible = &AreWavesCompatible;
}
