// The popup fader panel of a spin edit: a master fader over the whole range
// and digit faders that set the value piecewise. Every fader move writes the
// value into the spin edit at once; the popup closes when the focus leaves
// its faders or another key is pressed. The same class serves a plain
// integer range with callbacks.
#ifndef FRAMEWORK_VALUEEDIT_POPUPSLIDER_H
#define FRAMEWORK_VALUEEDIT_POPUPSLIDER_H

#include "foundation/core/TDoubleList.h"
#include "framework/controls/Slider.h"
#include "framework/valueedit/FaderPanel.h"

#include <cstdint>

class PopupFrame;
class TConfig;
class TSpinEdit;
class TRangeSpinEdit;
class TListSpinEdit;

// One fader definition of a spin edit.
class UVELLE_API SpinSliderFactory : public TListElement {
public:
  SpinSliderFactory(int min, int max, double step, bool master, Slider::Color color)
      : Min(min), Max(max), Step(step), Master(master), Color(color) {}

  std::int32_t Min;
  std::int32_t Max;
  double Step;
  bool Master;
  Slider::Color Color;
};

// The spin edit is its target: the value of a range spin edit, the index of
// a list spin edit.
class UVELLE_API PopupSlider : public FaderPanel, private FaderTarget {
public:
  PopupSlider(TSpinEdit* spinEdit, bool horizontal, bool autoCustom);
  PopupSlider(int position, int min, int max, TChangeCallback onChange, TCloseCallback onClose,
              bool horizontal);

  // A new popup frame holding the faders, created and shown.
  static PopupFrame* CreateInstance(TSpinEdit* spinEdit, bool horizontal, bool autoCustom);
  static PopupFrame* CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                    TCloseCallback onClose, bool horizontal);
  static void LoadPref(TConfig& config);
  static void SavePref(TConfig& config);
  // The orientation for spin edits that force none (true: horizontal).
  static bool _horizontal;

  void CloseWindow(int retVal = 0) override;
  char const* GetClassName() override;

  // The copy of the definition behind a fader; null without definitions.
  SpinSliderFactory* GetDefinition(int index) const;
  // The position a fader takes for the spin edit's current value.
  int GetPositionFromValue(int index);

protected:
  void Init(int position, int min, int max, bool horizontal, bool autoCustom);

  TFaderSpec Describe(TListElement const& definition) const override;
  TListElement* CopyDefinition(TListElement const& definition, int min, int max) const override;
  int FaderPosition(int index, double value) override;
  double MasterToValue(Slider const& fader) override;
  bool DigitsToValue(double& value) override;
  void MoveEnded(bool fromMaster) override;
  HWND PlacedBeside() const override;
  // The master fader goes to the side nearest the spin edit.
  void Placed(bool afterWindow) override;
  void ClosePanel() override;

  TSpinEdit* SpinEdit;
  TRangeSpinEdit* RangeEdit;
  TListSpinEdit* ListEdit;

private:
  double ReadValue() const override;
  // Written only when it differs; a range value is clamped first.
  void WriteValue(double value, WPARAM code) override;
};

#endif
