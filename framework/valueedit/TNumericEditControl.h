// The framework's own editors for typed values. So far the least of them: a
// painted one-line control that shows its value, and the numeric control
// with its value, range, edit unit and popup sliders. The token editing,
// history and buttons come later.
#ifndef FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TNUMERICEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"
#include "framework/graphics/TColor.h"

class PopupFrame;
class TNumericEditUnit;

class UVELLE_API TEditControl : public TControl {
public:
  TEditControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);

  char const* GetClassName() override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  // The line shown.
  virtual TString<char> GetDisplayText() { return TString<char>(); }

  // The border; None gives a sunken 3-D edge.
  TColor FrameColor;
};

class UVELLE_API TNumericEditControl : public TEditControl {
public:
  TNumericEditControl(TWindow* parent, int id, int x, int y, int w, int h,
                      TModule* module = nullptr);
  ~TNumericEditControl() override;

  // The control owns its unit.
  void SetUnit(TNumericEditUnit* unit);
  TNumericEditUnit* GetUnit() const { return Unit; }
  double GetValue() const { return Value; }
  // validate: the value was chosen and is reported; tracking: it is still
  // moving; keepUnmodified: the control stays unmodified.
  virtual void SetValue(double value, bool validate, bool tracking, bool keepUnmodified);
  double& MinValue() { return Minimum; }
  double& MaxValue() { return Maximum; }
  double MinValue() const { return Minimum; }
  double MaxValue() const { return Maximum; }
  bool IsModified() const { return Modified; }

  // Opens the popup sliders of the unit when the range is not empty.
  void CreateSliderPopup();
  PopupFrame* GetPopupSliders() const { return PopupSliders; }
  void ForgetPopupSliders() { PopupSliders = nullptr; }

  TString<char> GetDisplayText() override;

protected:
  TNumericEditUnit* Unit;
  double InitialValue;
  double Value;
  double Minimum;
  double Maximum;
  bool Modified;
  bool CreatingPopup;
  PopupFrame* PopupSliders;
};

#endif
