// The value contract of the numeric edit units: the value read from the
// tokens (with the range check) and shown in them, visual and native units,
// typing into the focused token, stepping it (proportionally with a step
// scale), and what the popup sliders ask of a unit: its fader definitions,
// the ranges and natural divisions of its tokens and the conversions between
// faders and values.
#ifndef FRAMEWORK_VALUEEDIT_TNUMERICEDITUNIT_H
#define FRAMEWORK_VALUEEDIT_TNUMERICEDITUNIT_H

#include "foundation/core/TDoubleList.h"
#include "framework/valueedit/TEditUnit.h"
#include "framework/valueedit/TPopupSlider.h"
#include "framework/window/TPopupText.h"

#include <cstdint>

class TNumericEditControl;

class UVELLE_API TNumericEditUnit : public TEditUnit {
public:
  TNumericEditUnit(TNumericEditControl& control, bool reshapeWithFocus);
  explicit TNumericEditUnit(TNumericEditControl* control);
  ~TNumericEditUnit() override;

  TEditToken::ECharResult OnNewCharacter(unsigned int ch, bool isKey) override;
  void ClearFocusedToken() override;
  float ComputeExtent() const override;
  void OnNewFocusedToken() override;

  // The value the tokens show, in native units, put through the range
  // check: out of range it is clamped when asked, else false is answered.
  // The base has no tokens of its own and checks *value as it is.
  virtual bool TokensToValue(double* value, bool clamp) const;
  virtual void ValueToTokens(double value);
  virtual double NativeToVisual(double value, int decimals) const;
  virtual double VisualToNative(double value) const;
  // Fills the fader definitions; false refuses slider editing.
  virtual bool PrepareSliders();
  // May rework the value summed from the faders.
  virtual void SlidersToValue(TSliderValue const* values, int count, double* value) const;
  // True when the unit places the fader of the token itself.
  virtual bool ValueToSlider(double value, int token, long offset, double* position) const;
  virtual double OnDeltaChange(TEditToken const& token, double value, long delta) const;
  virtual double GetTokenRange() const;
  // The text all tokens show for the value, the unit left as it was.
  virtual TString<unsigned short> ConvertAsString(double value);

  void SetFocusedTokenValue(long value);
  bool ChangeFocusedTokenBy(int delta, bool tracking);
  bool SetMaxFocusedTokenValue();
  bool SetMinFocusedTokenValue();
  // Inverts a step of a value whose sign the first token carries.
  bool ProcessStep(long* delta);

  // With true, prepares the fader definitions and answers whether slider
  // editing may start; with false, drops them and repaints the control.
  bool NotifySliderEditing(bool start);
  bool IsSliderEditing() const { return SliderEditingOn; }
  // The control's minimum and maximum as visual values, in ascending order.
  void GetMinMaxVisualValues(double* min, double* max) const;
  // The range of the editable token with that identifier; 0 and 0 without.
  void GetMinMaxTokenValues(int token, double* min, double* max) const;
  // 60 for minutes, for example; 1000 without such a token.
  long GetNaturalDivision(int token) const;

  // The fader definitions (TSpinSliderFactory), null outside slider editing.
  TDoubleList* GetSliders() const { return Sliders; }
  // Adds a definition at the end; the list is made on the first.
  void AddSlider(TSpinSliderFactory* definition);
  // Puts a linear fader of a token's digit group in front of the others.
  void AddSlider(int token, int index, int min, int max, double step, long offset,
                 Slider::Color color);

  // The range label's measure (what: the TSize to fill) and paint (what: the
  // HDC) for the popup text service; userData is the unit. Opcode 2 appends
  // the label's text to the TString<unsigned short> given.
  static int RangeLabelCallback(TPopupText::EOpcode opcode, void* what, void* userData);
  int CB_RangeLabel(int opcode, void* what);
  std::int32_t GetCustomRangeMode() const { return CustomRangeMode; }
  void SetCustomRangeMode(std::int32_t mode) { CustomRangeMode = mode; }
  TNumericEditControl* GetControl() const { return NumericControl; }
  void SetSignTokenFirst(bool first) { SignTokenFirst = first; }

protected:
  // Ends a step or a jump: modified, displayed and answered changed or not.
  bool FinishStep(double old);

  TNumericEditControl* NumericControl;
  TDoubleList* Sliders;
  std::int32_t CustomRangeMode;
};

#endif
