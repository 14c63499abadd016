// The value contract of the numeric edit units: the value read from the
// tokens, the visual and native units, and what the popup sliders ask of a
// unit: its fader definitions, the ranges and natural divisions of its
// tokens, and the conversions between faders and values.
#ifndef FRAMEWORK_VALUEEDIT_TNUMERICEDITUNIT_H
#define FRAMEWORK_VALUEEDIT_TNUMERICEDITUNIT_H

#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "framework/controls/TPopupSlider.h"
#include "framework/valueedit/TEditUnit.h"

#include <cstdint>

class TNumericEditControl;

class UVELLE_API TNumericEditUnit : public TEditUnit {
public:
  explicit TNumericEditUnit(TNumericEditControl* control);
  ~TNumericEditUnit() override;

  // The value the tokens show, in native units, put through the range
  // check: out of range it is clamped when asked, else false is answered.
  virtual bool TokensToValue(double* value, bool clamp) const;
  virtual double NativeToVisual(double value, int decimals) const;
  virtual double VisualToNative(double value) const;
  // Fills the fader definitions; false refuses slider editing.
  virtual bool PrepareSliders();
  // May rework the value summed from the faders.
  virtual void SlidersToValue(TSliderValue const* values, int count, double* value) const;
  // True when the unit places the fader of the token itself.
  virtual bool ValueToSlider(double value, int token, long offset, double* position) const;

  // With true, prepares the fader definitions and answers whether slider
  // editing may start; with false, drops them and repaints the control.
  bool NotifySliderEditing(bool start);
  bool IsSliderEditing() const { return SliderEditing; }
  // The control's minimum and maximum as visual values, in ascending order.
  void GetMinMaxVisualValues(double* min, double* max) const;
  // The range of the token with that identifier; 0 and 0 without one.
  void GetMinMaxTokenValues(int token, double* min, double* max) const;
  // 60 for minutes, for example; 1000 without such a token.
  long GetNaturalDivision(int token) const;
  // Declares a token's range and natural division.
  void DefineToken(int token, double min, double max, long naturalDivision);

  // The fader definitions (TSpinSliderFactory), null outside slider editing.
  TDoubleList* GetSliders() const { return Sliders; }
  // Adds a definition at the end; the list is made on the first.
  void AddSlider(TSpinSliderFactory* definition);
  std::int32_t GetCustomRangeMode() const { return CustomRangeMode; }
  void SetCustomRangeMode(std::int32_t mode) { CustomRangeMode = mode; }
  TNumericEditControl* GetControl() const { return Control; }
  int GetDecimals() const { return Decimals; }
  void SetDecimals(int decimals) { Decimals = decimals; }

protected:
  struct TTokenRange {
    std::int32_t Token;
    double Min;
    double Max;
    long Division;
  };
  TTokenRange const* FindToken(int token) const;

  TNumericEditControl* Control;
  TDoubleList* Sliders;
  std::int32_t CustomRangeMode;
  bool SliderEditing;
  int Decimals;
  TArray<TTokenRange> Tokens;
};

#endif
