// The numeric value edit control: a value in native units with an initial
// value, a minimum and a maximum, shown by its edit unit's tokens. Digits
// typed into a token wait in the typing buffer until the key timer (or a
// read, or the focus leaving) accepts them; steps come from the keys and the
// spin buttons and vertical drags; the popup sliders edit the unit; resting
// the mouse shows the range label. A history of values lives in the parent's
// configuration and is offered in a menu.
#ifndef FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/valueedit/TEditControl.h"

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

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
  // The same, truncated toward zero into an integer type.
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  void GetValue(T* value, bool flush) {
    double v = 0;
    GetValue(&v, flush);
    *value = static_cast<T>(std::trunc(v));
  }
  void GetValue(float* value, bool flush) {
    double v = 0;
    GetValue(&v, flush);
    *value = static_cast<float>(v);
  }
  // validate: the parent validates and hears of it; tracking: it is still
  // moving; keepUnmodified: the control stays unmodified.
  virtual void SetValue(double value, bool validate, bool tracking, bool keepUnmodified);
  // The program's other number types are converted to double.
  template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
  void SetValue(T value, bool validate, bool tracking, bool keepUnmodified) {
    SetValue(static_cast<double>(value), validate, tracking, keepUnmodified);
  }
  // The tokens' value without clamping is in range.
  bool IsValidValue() const;
  void SetInitialValue(double value);
  // The value Ctrl+Insert restores.
  void SetDefault(double value) { DefaultValue = value; }
  void SetDefaultValue();
  double& MinValue() { return Minimum; }
  double& MaxValue() { return Maximum; }
  double MinValue() const { return Minimum; }
  double MaxValue() const { return Maximum; }
  // A bound that moves past the value takes the value along, unreported.
  void SetMin(double min);
  void SetMax(double max);
  void SetMinMax(double min, double max);
  void SetStep(long small, long large);

  // The history under key in the parent's configuration, limit entries
  // written; with restore the newest entry becomes the value on load.
  void AllowHistory(char const* key, int limit, bool restore);
  std::vector<double> const& GetHistory() const { return History; }
  void ShowHistoryMenu(TRect const& rect, bool fromButton) override;
  void OnSaveConfig(TConfig& config, long data) override;
  void OnLoadConfig(TConfig& config, long data) override;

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
  // Clears every token and puts the focus on the first: the selected whole
  // value is being replaced.
  void ClearWholeValue();
  void SelectEditUnit(int unitId, bool notify) override;
  bool OnDoubleClick(unsigned int modKeys, TPoint const& point) override;
  void OnMouseMove(unsigned int modKeys, TPoint const& point) override;
  void OnLButtonDown(unsigned int modKeys, TPoint const& point) override;
  void OnEndCapture() override;
  void OnPopupTextOpportunity() override;

  void EvRButtonDown(WPARAM modKeys, TPoint& point);
  void EvNCLButtonDownNumeric(WPARAM hitTest, TPoint& screen);
  LRESULT EvOpenPopupSliders(WPARAM, LPARAM);

protected:
  TNumericEditControl(TWindow* parent, int id, int style);
  TNumericEditControl(TWindow* parent, int id, TRect const& rect, int style);

  void UpdateLimits(double value);
  void SetupWindow() override;
  // The bound moved: a value beyond it becomes the bound.
  void BoundChanged();
  // Clipboard, default and insert-mode Delete keys of both modes.
  bool OnNumericKey(unsigned int vkey);
  void CopyValue();
  void PasteValue();
  // Takes the tokens' value (clamped when clamp) when the parent agrees, and
  // tells the parent the value it ends with.
  void AcceptTokens(bool clamp);

public:
  // A pasted text of size bytes read as a number: false when it has no
  // terminator inside the block or is 50 bytes or longer.
  static bool ReadPastedNumber(char const* bytes, std::size_t size, double* value);

protected:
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
  int VerticalResolution = 96;
  double DragStartValue = 0;
  double DragStartTokenValue = 0;
  // Newest first.
  std::vector<double> History;
  TString<char> HistoryKey;

  DECLARE_RESPONSE_TABLE(TNumericEditControl);
};

#endif
