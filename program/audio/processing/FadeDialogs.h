// The fade and crossfade dialogs: tabbed OK/Apply dialogs of one page that
// edit a FadeOpcodes or XFadeOpcodes block, apply their processor to the
// selection of the active audio document, and, while they are the active
// window, show their curves over the selection of the active wave view.
// Each exists at most once. UI thread only.
#ifndef PROGRAM_AUDIO_PROCESSING_FADEDIALOGS_H
#define PROGRAM_AUDIO_PROCESSING_FADEDIALOGS_H

#include "framework/propsheets/PropertyDialog.h"
#include "framework/valueedit/TSpinEdit.h"
#include "program/audio/processing/FadePreview.h"
#include "program/audio/processing/FadeProcessors.h"
#include "program/shell/OkApplyDialog.h"

class TWave;

// Resources and controls of the dialogs.
enum EFadeDialogId : int {
  kFadeDialogId = 54,
  kFadePageId = 55,
  kXFadeDialogId = 56,
  kXFadePageId = 57,
  kFadeInButton = 100,
  kFadeOutButton = 101,
  kFadeCurveSpin = 900,
  kFadeTimeSpin = 920,
  // Side i (0 incoming, 1 outgoing) adds i to these.
  kXFadeMirrorCheck = 106,
  kXFadeNoFadeCheck = 159,
  kXFadeTimeLabel = 200,
  kXFadeCurveLabel = 202,
  kXFadeTimeSpin = 950,
  kXFadeCurveSpin = 960,
};

// The preset lists of the spin edits, each ended by an entry without text.
extern SpinListData const kFadeCurveList[];
extern SpinListData const kFadeTimeList[];

// What the dialogs need of the wave views, which live above them and
// install these; each stays empty until they do.
struct TFadeDialogHooks {
  // The document of the active wave window, or null.
  TWave* (*ActiveWave)() = nullptr;
  // Hands the record (or null) to the main view of the active wave window.
  void (*SetPreview)(FadePreview const* preview) = nullptr;
  // The rate and size checks of a paste from the other wave.
  bool (*AreWavesCompatible)(TWave* target, TWave* other, bool checkRate, bool checkSize) = nullptr;
};
TFadeDialogHooks& FadeDialogHooks();

// The one record both dialogs fill; the last writer wins.
FadePreview& SharedFadePreview();

class FadeDialog : public OkApplyTabDialog {
public:
  explicit FadeDialog(TWindow* parent);

  FadeOpcodes* GetBlock() const { return Block; }
  void SetBlock(FadeOpcodes* block) { Block = block; }
  // Shows the block's curve over the selection, or removes it.
  void UpdateFadePreview(bool show);
  void UpdateControls() override;

  void OnApply();
  void EnableOk(TCommandEnabler& enabler);
  void EvActivate(unsigned active, bool minimized, HWND other);

protected:
  void SetupWindow() override;

private:
  FadeOpcodes* Block = nullptr;

  DECLARE_RESPONSE_TABLE(FadeDialog);
};

class FadePage : public PropertyPage {
public:
  explicit FadePage(FadeDialog& dialog);

  void UpdateControls() override { SetControlsFromParameters(); }
  void SetControlsFromParameters();
  bool SaveData() override;
  void OnValueChanged();
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

protected:
  void SetupWindow() override;

private:
  FadeDialog& Owner;
  TListSpinEdit* Curve;
  TListSpinEdit* Time;
  int Reentry = 0;
};

class XFadeDialog : public OkApplyTabDialog {
public:
  explicit XFadeDialog(TWindow* parent);

  XFadeOpcodes* GetBlock() const { return Block; }
  void SetBlock(XFadeOpcodes* block) { Block = block; }
  void UpdateFadePreview(bool show);
  void UpdateControls() override;

  void OnApply();
  void EnableOk(TCommandEnabler& enabler);
  void EvActivate(unsigned active, bool minimized, HWND other);

private:
  XFadeOpcodes* Block = nullptr;

  DECLARE_RESPONSE_TABLE(XFadeDialog);
};

class XFadePage : public PropertyPage {
public:
  explicit XFadePage(XFadeDialog& dialog);

  void UpdateControls() override { SetControlsFromParameters(); }
  void SetControlsFromParameters();
  bool SaveData() override;
  void OnValueChanged();
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

  // Control rules: a side's curve, time and texts while it neither mirrors
  // nor has no fade; the mirror boxes while neither side has no fade.
  void EnableSide0(TCommandEnabler& enabler);
  void EnableSide1(TCommandEnabler& enabler);
  void EnableMirror(TCommandEnabler& enabler);

protected:
  void SetupWindow() override;

private:
  XFadeDialog& Owner;
  TListSpinEdit* Curve[2];
  TListSpinEdit* Time[2];
  int Reentry = 0;

  DECLARE_RESPONSE_TABLE(XFadePage);
};

// The factories of the run functions: an open dialog takes the block.
OkApplyTabDialog* CreateFadeDialog(OkApplyTabDialog* existing, void* block);
OkApplyTabDialog* CreateXFadeDialog(OkApplyTabDialog* existing, void* block);
// The processors' run operations (FadeProcessor and XFadeProcessor of the
// registry): modal (true on OK) or modeless (true while shown).
bool RunFadeDialog(FadeOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                   OkApplyTabDialog** shown);
bool RunXFadeDialog(XFadeOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                    OkApplyTabDialog** shown);

#endif
