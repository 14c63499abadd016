// The numeric value edit control: a value in native units with an initial
// value, a minimum and a maximum, shown by its edit unit's tokens. Digits
// typed into a token wait in the typing buffer until the key timer (or a
// read, or the focus leaving) accepts them; steps come from the keys and the
// spin buttons; the popup sliders edit the unit. So far the core the units
// and the popup sliders call; history and the range label come later.
#ifndef FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/valueedit/TEditControl.h"

class PopupFrame;
class TNumericEditUnit;

class UVELLE_API TNumericEditControl : public TEditControl {
public:
  // A control at a place; the unit is installed with SetUnit.
  TNumericEditControl(TWindow* parent, int id, int x, int y, int w, int h,
                      TModule* module = nullptr);
  ~TNumericEditControl() override;

  // The control owns its unit.
  void SetUnit(TNumericEditUnit* unit);
  TNumericEditUnit* GetUnit() const { return NumericUnit; }
  // The value shown and last accepted.
  double GetValue() const { return Value; }
  // The value as the program reads it: the pending typing accepted first
  // with flush; the initial value while the control is unmodified.
  void GetValue(double* value, bool flush);
  // validate: the parent validates and hears of it; tracking: it is still
  // moving; keepUnmodified: the control stays unmodified.
  virtual void SetValue(double value, bool validate, bool tracking, bool keepUnmodified);
  void SetInitialValue(double value);
  double& MinValue() { return Minimum; }
  double& MaxValue() { return Maximum; }
  double MinValue() const { return Minimum; }
  double MaxValue() const { return Maximum; }
  void SetMinMax(double min, double max);
  void SetStep(long small, long large);

  // Shows what is typed without accepting it; answers that value.
  double UnboundDisplay();
  // Accepts the tokens' value (clamped); with notify the parent hears of it.
  double FormattedDisplay(bool notify, bool tracking);
  TString<unsigned short>& TypingBuffer() { return Typing; }

  // Opens the popup sliders of the unit when the range is not empty.
  void CreateSliderPopup();
  PopupFrame* GetPopupSliders() const { return PopupSliders; }
  void ForgetPopupSliders() { PopupSliders = nullptr; }

  bool HasApparentFocus() const override;
  bool HasHelperControlActive() const override;
  bool IsBeingTyped() const override { return !Typing.IsEmpty(); }
  bool CanFlashCaret() const override { return Typing.IsEmpty(); }
  void SetCancelMode() override;
  void ValidateInput() override;
  void OnNewMode() override;
  void OnGetFocus() override;
  void OnLooseFocus() override;
  void OnEnable() override;
  void OnSpinnerDown() override;
  void OnSpinnerUp() override;
  void ClearFocusedToken() override;
  void SetupNewEditUnit() override;
  bool OnInputCharacter(unsigned int ch, bool isKey) override;
  bool OnKeyDown(unsigned int vkey) override;
  void SelectEditUnit(int unitId, bool notify) override;

protected:
  TNumericEditControl(TWindow* parent, int id, int style);
  TNumericEditControl(TWindow* parent, int id, TRect const& rect, int style);

  void UpdateLimits(double value);

  TNumericEditUnit* NumericUnit = nullptr;
  double InitialValue = 0;
  double Value = 0;
  double DefaultValue = 0;
  double Minimum = 0;
  double Maximum = 100;
  long SmallStep = 1;
  long LargeStep = 10;
  bool CreatingPopup = false;
  TString<unsigned short> Typing;
  PopupFrame* PopupSliders = nullptr;
};

#endif
