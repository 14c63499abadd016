/*
 * Edits a fade or crossfade block on a one-page dialog, previews it over the selection and applies
 * it. A changed control reaches the page's EvCommand, which asks the dialog for a preview; the
 * dialog has the page save its fields into the block, then copies the block into the shared
 * preview record for the view. Refilling runs the other way, from block to fields, with the page's
 * Reentry counter holding back the notices this raises. Without a block set, preview and apply do
 * nothing.
 */
#include "program/audio/processing/FadeDialogs.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/valueedit/PopupSlider.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/TWave.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <windows.h>

// The number beside a text is what the block stores, an index and not decibels: -12 dB is 12, but
// -15 dB is 13 and -18 dB is 14. Saved settings hold these numbers, so an entry may not be
// renumbered.
SpinListData const kFadeCurveList[] = {
    {"-0.5 dB", 0}, {"-1 dB", 1},   {"-2 dB", 2},   {"-3 dB", 3}, {"-4 dB", 4},   {"-5 dB", 5},
    {"-6 dB", 6},   {"-7 dB", 7},   {"-8 dB", 8},   {"-9 dB", 9}, {"-10 dB", 10}, {"-11 dB", 11},
    {"-12 dB", 12}, {"-15 dB", 13}, {"-18 dB", 14}, {nullptr, 0}};
SpinListData const kFadeTimeList[] = {{"10 %", 0}, {"20 %", 1}, {"30 %", 2}, {"40 %", 3},
                                      {"50 %", 4}, {"60 %", 5}, {"70 %", 6}, {"80 %", 7},
                                      {"90 %", 8}, {nullptr, 0}};

namespace {

// The page's tab texts come from the string file.
enum : int { kFadeTabValue = 8, kXFadeTabValue = 9 };

TWave* ActiveWave() {
  if (FadeDialogHooks().ActiveWave != nullptr)
    return FadeDialogHooks().ActiveWave();
  return dynamic_cast<TWave*>(GetActiveAudioObject());
}

// The active document with a selection (start not after end), or null.
TWave* WaveWithSelection() {
  TWave* const wave = ActiveWave();
  return wave != nullptr && wave->SelectionStart <= wave->SelectionEnd ? wave : nullptr;
}

// A negative start passes WaveWithSelection when the end is not below it. It selects no channels,
// and with an empty mask ProcessFade and ApplyFade return before they change anything.
std::uint32_t SelectionChannels(TWave& wave) {
  return wave.SelectionStart < 0 ? 0u : wave.GetActiveChannels();
}

void SetPreview(FadePreview const* preview) {
  if (FadeDialogHooks().SetPreview != nullptr)
    FadeDialogHooks().SetPreview(preview);
}

bool ApplicationClosing() {
  return ApplicationClosed.load(std::memory_order_relaxed) ||
         ProgramEnding.load(std::memory_order_relaxed);
}

// The popup of a spin edit takes the activation while its slider is used;
// the preview stays for it.
bool IsPopupSliderWindow(HWND window) {
  if (window == nullptr)
    return false;
  TWindow* const found = GetWindowPtr(window);
  return dynamic_cast<PopupSlider*>(found) != nullptr ||
         dynamic_cast<PopupFrame*>(found) != nullptr;
}

TListSpinEdit* MakeListSpin(PropertyPage& page, int id, SpinListData const* list) {
  auto* const spin = new TListSpinEdit(&page, id);
  spin->SpinAttr.SetShowMenu(false);
  spin->RegisterEntries(list);
  return spin;
}

// A spin field made from a template gets its arrows inside its right edge:
// the templates hold no place for them.
void PlaceSpinArrows(PropertyPage& page, TSpinEdit* edit) {
  TSpinner* const spinner = edit->GetSpinner();
  if (spinner == nullptr || edit->GetHandle() == nullptr)
    return;
  if (spinner->GetHandle() == nullptr)
    spinner->Create();
  // The field's rectangle comes in screen coordinates and is mapped to the page's as two points,
  // because SetWindowPos places a child relative to its parent.
  RECT field{};
  ::GetWindowRect(edit->GetHandle(), &field);
  ::MapWindowPoints(HWND_DESKTOP, page.GetHandle(), reinterpret_cast<POINT*>(&field), 2);
  // The arrows take their width from the field: were it 10, a field from 100 to 160 would end at
  // 150. A second call would narrow it again, so this runs once per window, from SetupWindow.
  int const width = TSpinner::kWidth;
  ::SetWindowPos(edit->GetHandle(), nullptr, 0, 0, field.right - field.left - width,
                 field.bottom - field.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(spinner->GetHandle(), HWND_TOP, field.right - width, field.top, width,
                 field.bottom - field.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

} // namespace

TFadeDialogHooks& FadeDialogHooks() {
  static TFadeDialogHooks hooks;
  return hooks;
}

// The record lives until the program exits, so the pointer given to a view outlasts the dialog
// that filled it.
FadePreview& SharedFadePreview() {
  static FadePreview preview;
  return preview;
}

// --- The fade dialog -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(FadeDialog, OkApplyTabDialog)
EV_MESSAGE(WM_ACTIVATE, EvActivate, v_Activate), EV_COMMAND(kApplyCommand, OnApply),
    EV_CONTROL_RULE(IDOK, EnableOk), END_RESPONSE_TABLE;

FadeDialog::FadeDialog(TWindow* parent) : OkApplyTabDialog(parent, kFadeDialogId, kFadeTabValue) {}

void FadeDialog::SetupWindow() {
  OkApplyTabDialog::SetupWindow();
  UpdateControls();
}

void FadeDialog::UpdateControls() {
  if (PropertyPage* const page = GetPageRef(0))
    page->UpdateControls();
}

void FadeDialog::OnApply() {
  TWave* const wave = WaveWithSelection();
  if (wave == nullptr || Block == nullptr)
    return;
  PropertyDialog::SaveData();
  // ProcessFade does not ask for this permission itself, unlike ApplyFade, so it is asked here.
  if (!wave->CanModify(true))
    return;
  try {
    // Both ends are inclusive. A selection of a single frame gets this far, but ProcessFade
    // returns without a change where the end is not after the start.
    ProcessFade(*wave, SelectionChannels(*wave), static_cast<std::int32_t>(wave->SelectionStart),
                static_cast<std::int32_t>(wave->SelectionEnd), *Block, true, true);
  } catch (AException const& e) {
    ReportFailure(e, TReportTime::kAfterCurrentMessage);
  }
}

void FadeDialog::EnableOk(TCommandEnabler& enabler) {
  enabler.Enable(IsModalRun() || WaveWithSelection() != nullptr);
}

void FadeDialog::UpdateFadePreview(bool show) {
  if (WaveWithSelection() == nullptr || Block == nullptr)
    return;
  if (!show) {
    SetPreview(nullptr);
    return;
  }
  // Saving first makes the preview show what Apply would use. The page's SaveData asks for no
  // preview, so this does not loop.
  PropertyDialog::SaveData();
  FadePreview& preview = SharedFadePreview();
  preview.CurveIndex[0] = Block->dB;
  preview.TimeParameter[0] = Block->Time;
  preview.FadeIn[0] = Block->FadeIn;
  preview.Inverted[0] = Block->Inv;
  // Side 1 keeps what a crossfade may have left in the record, so a reader has to look at this
  // flag before it uses side 1.
  preview.Crossfade = false;
  SetPreview(&preview);
}

void FadeDialog::EvActivate(unsigned active, bool minimized, HWND other) {
  Dialog::EvActivate(active, minimized, other);
  if (active != WA_INACTIVE) {
    // The refill picks up a block changed while the dialog was in the background, such as a
    // direction set by FadeCommand, and ends in UpdateFadePreview(true), which brings the curve
    // back.
    UpdateControls();
    return;
  }
  if (IsPopupSliderWindow(other))
    return;
  UpdateFadePreview(false);
}

// --- The fade page ---------------------------------------------------------------

FadePage::FadePage(FadeDialog& dialog)
    : PropertyPage(&dialog, kFadePageId, ::GetLocalizedRsc()), Owner(dialog) {
  CenterInPropertyPage(false, false);
  CreateRadioGroup(kFadeInButton, 2, 0, 1, 0);
  Curve = MakeListSpin(*this, kFadeCurveSpin, kFadeCurveList);
  Time = MakeListSpin(*this, kFadeTimeSpin, kFadeTimeList);
}

void FadePage::SetupWindow() {
  PropertyPage::SetupWindow();
  PlaceSpinArrows(*this, Curve);
  PlaceSpinArrows(*this, Time);
  UpdateControls();
}

void FadePage::SetControlsFromParameters() {
  FadeOpcodes const* const block = Owner.GetBlock();
  if (block == nullptr || GetHandle() == nullptr)
    return;
  // Setting a field can send a change notice back through EvCommand. Unblocked, a notice from
  // Curve would save the page while Time still shows its old value, which would overwrite
  // block->Time before it is read below.
  ++Reentry;
  // The group's answer is 1 for a fade in and 0 for a fade out; SaveData reads it by the same
  // rule, so the two must change together.
  ResetRadioGroup(kFadeInButton, block->FadeIn ? 1 : 0);
  Curve->SetValue(static_cast<int>(block->dB), true, true);
  Time->SetValue(static_cast<int>(block->Time), true, true);
  --Reentry;
  // One preview for the whole refill, asked for once the counter is back. Where there is a
  // selection it also saves the page, which clears the block's Inv.
  Owner.UpdateFadePreview(true);
}

bool FadePage::SaveData() {
  PropertyPage::SaveData();
  FadeOpcodes* const block = Owner.GetBlock();
  // Fields not yet filled from the block would write their first entries.
  if (ApplicationClosing() || block == nullptr || GetHandle() == nullptr ||
      !Curve->SpinAttr.IsInitialized() || !Time->SpinAttr.IsInitialized())
    return true;
  block->FadeIn = QueryRadioGroup(kFadeInButton) != 0;
  block->dB = Curve->GetIndexedValue();
  block->Time = Time->GetIndexedValue();
  // The dialog offers no complement: a value from the settings file goes.
  block->Inv = false;
  return true;
}

void FadePage::OnValueChanged() {
  if (Reentry == 0 && GetHandle() != nullptr && Curve->SpinAttr.IsInitialized() &&
      Time->SpinAttr.IsInitialized())
    Owner.UpdateFadePreview(true);
}

LRESULT FadePage::EvCommand(UINT id, HWND control, UINT code) {
  LRESULT const result = PropertyPage::EvCommand(id, control, code);
  // Windows sends EN_CHANGE for text set by the program as well as for typing, which is why
  // OnValueChanged has to test Reentry.
  if ((code == EN_CHANGE && (id == kFadeCurveSpin || id == kFadeTimeSpin)) ||
      (code == BN_CLICKED && (id == kFadeInButton || id == kFadeOutButton)))
    OnValueChanged();
  return result;
}

// --- The crossfade dialog ----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(XFadeDialog, OkApplyTabDialog)
EV_MESSAGE(WM_ACTIVATE, EvActivate, v_Activate), EV_COMMAND(kApplyCommand, OnApply),
    EV_CONTROL_RULE(IDOK, EnableOk), END_RESPONSE_TABLE;

XFadeDialog::XFadeDialog(TWindow* parent)
    : OkApplyTabDialog(parent, kXFadeDialogId, kXFadeTabValue) {}

void XFadeDialog::UpdateControls() {
  if (PropertyPage* const page = GetPageRef(0))
    page->UpdateControls();
}

void XFadeDialog::OnApply() {
  TWave* const wave = WaveWithSelection();
  TWave* const clipboard = GetClipboardWaveDocument();
  if (wave == nullptr || Block == nullptr || !ClipboardHasAudio() || clipboard == nullptr)
    return;
  // A longer clipboard is accepted: with 1000 frames selected and 1500 on it, ApplyFade mixes the
  // first 1000 into the selection and inserts the other 500 after it.
  if (clipboard->GetLength() < wave->GetSelectionLength()) {
    UvelleMessageBox(nullptr, ProgramText(kTextXFadeClipboardShort),
                     gModule != nullptr ? gModule->GetName() : nullptr, MB_ICONHAND);
    return;
  }
  bool const compatible = FadeDialogHooks().AreWavesCompatible == nullptr ||
                          FadeDialogHooks().AreWavesCompatible(wave, clipboard, true, true);
  if (!compatible)
    return;
  try {
    // Saved only after the checks, so a refused Apply leaves the block as it was. ApplyFade asks
    // CanModify itself.
    PropertyDialog::SaveData();
    ApplyFade(*wave, SelectionChannels(*wave), static_cast<std::int32_t>(wave->SelectionStart),
              static_cast<std::int32_t>(wave->SelectionEnd), *Block, *clipboard, 0,
              static_cast<std::int32_t>(clipboard->GetLength() - 1), true);
  } catch (AException const& e) {
    ReportFailure(e, TReportTime::kAfterCurrentMessage);
  }
}

void XFadeDialog::EnableOk(TCommandEnabler& enabler) {
  // A modal run makes no exception here, unlike the fade's rule: without a selection and audio on
  // the clipboard OK stays off.
  enabler.Enable(WaveWithSelection() != nullptr && ClipboardHasAudio());
}

void XFadeDialog::UpdateFadePreview(bool show) {
  if (WaveWithSelection() == nullptr || Block == nullptr)
    return;
  if (!show) {
    SetPreview(nullptr);
    return;
  }
  PropertyDialog::SaveData();
  FadePreview& preview = SharedFadePreview();
  for (int i = 0; i < 2; ++i) {
    preview.CurveIndex[i] = Block->NoFade[i] ? -1 : Block->dB[i];
    preview.TimeParameter[i] = Block->Time[i];
    // The direction is no choice of the block: side 0 comes in, side 1 goes out.
    preview.FadeIn[i] = i == 0;
    preview.Inverted[i] = Block->Inv[i];
  }
  preview.Crossfade = true;
  SetPreview(&preview);
}

void XFadeDialog::EvActivate(unsigned active, bool minimized, HWND other) {
  Dialog::EvActivate(active, minimized, other);
  if (active == WA_INACTIVE && IsPopupSliderWindow(other))
    return;
  // Activation does not refill the fields as FadeDialog does: the preview saves the fields into
  // the block.
  UpdateFadePreview(active != WA_INACTIVE);
}

// --- The crossfade page -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(XFadePage, PropertyPage)
EV_CONTROL_RULE(kXFadeCurveSpin, EnableSide0), EV_CONTROL_RULE(kXFadeCurveLabel, EnableSide0),
    EV_CONTROL_RULE(kXFadeTimeSpin, EnableSide0), EV_CONTROL_RULE(kXFadeTimeLabel, EnableSide0),
    EV_CONTROL_RULE(kXFadeCurveSpin + 1, EnableSide1),
    EV_CONTROL_RULE(kXFadeCurveLabel + 1, EnableSide1),
    EV_CONTROL_RULE(kXFadeTimeSpin + 1, EnableSide1),
    EV_CONTROL_RULE(kXFadeTimeLabel + 1, EnableSide1),
    EV_CONTROL_RULE(kXFadeMirrorCheck, EnableMirror),
    EV_CONTROL_RULE(kXFadeMirrorCheck + 1, EnableMirror), END_RESPONSE_TABLE;

XFadePage::XFadePage(XFadeDialog& dialog)
    : PropertyPage(&dialog, kXFadePageId, ::GetLocalizedRsc()), Owner(dialog) {
  CenterInPropertyPage(false, false);
  // The side is added to each control id, and the + 1 entries of the response table and EvCommand
  // count on the same numbering.
  for (int i = 0; i < 2; ++i) {
    CreateCheckBox(kXFadeNoFadeCheck + i, false);
    CreateCheckBox(kXFadeMirrorCheck + i, false);
    CreateStaticControl(kXFadeTimeLabel + i, static_cast<char const*>(nullptr));
    CreateStaticControl(kXFadeCurveLabel + i, static_cast<char const*>(nullptr));
    Curve[i] = MakeListSpin(*this, kXFadeCurveSpin + i, kFadeCurveList);
    Time[i] = MakeListSpin(*this, kXFadeTimeSpin + i, kFadeTimeList);
  }
}

void XFadePage::SetupWindow() {
  PropertyPage::SetupWindow();
  for (int i = 0; i < 2; ++i) {
    PlaceSpinArrows(*this, Curve[i]);
    PlaceSpinArrows(*this, Time[i]);
  }
  UpdateControls();
}

void XFadePage::SetControlsFromParameters() {
  XFadeOpcodes const* const block = Owner.GetBlock();
  if (block == nullptr || GetHandle() == nullptr)
    return;
  ++Reentry;
  for (int i = 0; i < 2; ++i) {
    SetCheck(kXFadeNoFadeCheck + i, block->NoFade[i] ? BST_CHECKED : BST_UNCHECKED, true);
    SetCheck(kXFadeMirrorCheck + i, block->Inv[i] ? BST_CHECKED : BST_UNCHECKED, true);
    Curve[i]->SetValue(static_cast<int>(block->dB[i]), true, true);
    Time[i]->SetValue(static_cast<int>(block->Time[i]), true, true);
  }
  --Reentry;
  Owner.UpdateFadePreview(true);
}

bool XFadePage::SaveData() {
  PropertyPage::SaveData();
  XFadeOpcodes* const block = Owner.GetBlock();
  // A refill sets side 1 last, so its two fields stand for all four.
  if (ApplicationClosing() || block == nullptr || GetHandle() == nullptr ||
      !Curve[1]->SpinAttr.IsInitialized() || !Time[1]->SpinAttr.IsInitialized())
    return true;
  for (int i = 0; i < 2; ++i) {
    block->dB[i] = Curve[i]->GetIndexedValue();
    block->Time[i] = Time[i]->GetIndexedValue();
    block->Inv[i] = IsChecked(kXFadeMirrorCheck + i, true);
    block->NoFade[i] = IsChecked(kXFadeNoFadeCheck + i, true);
  }
  // A mirroring side carries the other side's curve with the complement.
  int const from = block->Inv[0] ? 1 : block->Inv[1] ? 0 : -1;
  // from is the side that gets copied. With dB of 3 and 6 and Inv[0] set, from is 1 and both sides
  // store 6. Were both flags set, side 0 would be the one that mirrors.
  if (from >= 0) {
    block->dB[1 - from] = block->dB[from];
    block->Time[1 - from] = block->Time[from];
  }
  return true;
}

void XFadePage::OnValueChanged() {
  if (Reentry == 0 && GetHandle() != nullptr && Curve[1]->SpinAttr.IsInitialized() &&
      Time[1]->SpinAttr.IsInitialized())
    Owner.UpdateFadePreview(true);
}

LRESULT XFadePage::EvCommand(UINT id, HWND control, UINT code) {
  LRESULT const result = PropertyPage::EvCommand(id, control, code);
  if (code == EN_CHANGE && ((id >= kXFadeCurveSpin && id <= kXFadeCurveSpin + 1) ||
                            (id >= kXFadeTimeSpin && id <= kXFadeTimeSpin + 1))) {
    OnValueChanged();
  } else if (code == BN_CLICKED && Reentry == 0) {
    // A side mirrors the other or has no fade, never both: the box
    // clicked clears the one it contradicts.
    int cleared = 0;
    // Each box clears the mirror box of the other side: 107 or 160 clears 106, and 106 or 159
    // clears 107. So a side does not go on copying one that now mirrors or has no fade.
    if (id == kXFadeMirrorCheck + 1 || id == kXFadeNoFadeCheck + 1)
      cleared = kXFadeMirrorCheck;
    else if (id == kXFadeMirrorCheck || id == kXFadeNoFadeCheck)
      cleared = kXFadeMirrorCheck + 1;
    if (cleared != 0) {
      SetCheck(cleared, BST_UNCHECKED, true);
      // Comes after the box is cleared, because the preview saves the boxes into the block.
      OnValueChanged();
    }
  }
  return result;
}

void XFadePage::EnableSide0(TCommandEnabler& enabler) {
  enabler.Enable(!IsChecked(kXFadeMirrorCheck, true) && !IsChecked(kXFadeNoFadeCheck, true));
}

void XFadePage::EnableSide1(TCommandEnabler& enabler) {
  enabler.Enable(!IsChecked(kXFadeMirrorCheck + 1, true) &&
                 !IsChecked(kXFadeNoFadeCheck + 1, true));
}

void XFadePage::EnableMirror(TCommandEnabler& enabler) {
  enabler.Enable(!IsChecked(kXFadeNoFadeCheck, true) && !IsChecked(kXFadeNoFadeCheck + 1, true));
}

// --- Factories and runs -------------------------------------------------------------

OkApplyTabDialog* CreateFadeDialog(OkApplyTabDialog* existing, void* block) {
  // The cast gives null for no dialog and for one of another class; both lead to a new dialog.
  auto* dialog = dynamic_cast<FadeDialog*>(existing);
  if (dialog == nullptr) {
    dialog = new FadeDialog(ProgramMainWindow());
    dialog->SetIdentity("Fade Processor");
    dialog->Add(ProgramText(kTextFadePage), new FadePage(*dialog), -1);
  }
  // static_cast checks nothing: block has to point to a FadeOpcodes. The dialog keeps the pointer,
  // so the block must live as long as the dialog uses it.
  dialog->SetBlock(static_cast<FadeOpcodes*>(block));
  return dialog;
}

OkApplyTabDialog* CreateXFadeDialog(OkApplyTabDialog* existing, void* block) {
  auto* dialog = dynamic_cast<XFadeDialog*>(existing);
  if (dialog == nullptr) {
    dialog = new XFadeDialog(ProgramMainWindow());
    dialog->SetIdentity("XFade Processor");
    dialog->Add(ProgramText(kTextXFadePage), new XFadePage(*dialog), -1);
  }
  dialog->SetBlock(static_cast<XFadeOpcodes*>(block));
  return dialog;
}

bool RunFadeDialog(FadeOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                   OkApplyTabDialog** shown) {
  // The block travels to the factory as void*, so block type and factory have to be paired here by
  // hand.
  return RunOkApplyTabDialog(kFadeDialogId, modal, show, &CreateFadeDialog, block, placement, shown,
                             ProgramMainWindow());
}

bool RunXFadeDialog(XFadeOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                    OkApplyTabDialog** shown) {
  return RunOkApplyTabDialog(kXFadeDialogId, modal, show, &CreateXFadeDialog, block, placement,
                             shown, ProgramMainWindow());
}
