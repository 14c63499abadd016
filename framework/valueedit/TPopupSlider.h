// The popup fader panel of the typed value editors: the faders edit the value
// of a numeric edit unit token by token, and a master fader moves it on a
// logarithmic scale between the control's visual minimum and maximum. The
// unit is the panel's target.
#ifndef FRAMEWORK_VALUEEDIT_TPOPUPSLIDER_H
#define FRAMEWORK_VALUEEDIT_TPOPUPSLIDER_H

#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "framework/controls/Slider.h"
#include "framework/valueedit/FaderPanel.h"

#include <cstdint>

class PopupFrame;
class TConfig;
class TNumericEditUnit;

// One fader of an edit unit.
class UVELLE_API TSpinSliderFactory : public TListElement {
public:
  TSpinSliderFactory(int token, int power, int min, int max, double step, int offset, bool master,
                     Slider::Color color)
      : Token(token), Power(power), Min(min), Max(max), Master(master), Step(step), Offset(offset),
        Color(color) {}
  TSpinSliderFactory(TSpinSliderFactory const&) = default;
  TSpinSliderFactory& operator=(TSpinSliderFactory const&) = default;

  // The unit's token the fader edits.
  std::int32_t Token;
  // The power of the token's natural division one step stands for.
  std::int32_t Power;
  std::int32_t Min;
  std::int32_t Max;
  bool Master;
  double Step;
  // Added to the fader value before it is multiplied by the step.
  std::int32_t Offset;
  Slider::Color Color;
};

// What the popup hands the unit of each definition fader.
struct TSliderValue {
  std::int32_t Token;
  std::int32_t Value;
  std::int32_t Offset;
};

class UVELLE_API TPopupSlider : public FaderPanel, private FaderTarget {
public:
  TPopupSlider(TNumericEditUnit* unit, bool horizontal, bool autoCustom);
  TPopupSlider(int position, int min, int max, TChangeCallback onChange, TCloseCallback onClose,
               bool horizontal);
  ~TPopupSlider() override;

  // Null when the unit refuses slider editing; else a new popup frame,
  // created and watched as the thread's auto-close popup.
  static PopupFrame* CreateInstance(TNumericEditUnit* unit, bool horizontal, bool autoCustom);
  // One linear fader over min ... max that reports through the callbacks.
  static PopupFrame* CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                    TCloseCallback onClose, bool horizontal);
  static void LoadPref(TConfig& config);
  static void SavePref(TConfig& config);
  // The orientation (true: horizontal faders).
  static bool s_horizontal;

  void Destroy(int retVal = 0) override;
  // Closing the popup closes its frame.
  void CloseWindow(int retVal = 0) override;
  char const* GetClassName() override;

  TSpinSliderFactory* GetDefinition(int index) const;
  bool IsClosing() const override { return Closing; }
  // The fader value a fader takes for the unit's value.
  int GetPositionFromValue(int index, double value);
  // The value the master fader stands for at a fader value.
  double MasterValue(int faderValue);

protected:
  void CleanupWindow() override;
  void Init(int position, int min, int max, bool horizontal, bool autoCustom);
  // The unit's current value.
  double CurrentValue() const;
  // Ends the popup once: the frame goes after the current message.
  void ShutDown();
  void Finish();

  TFaderSpec Describe(TListElement const& definition) const override;
  TListElement* CopyDefinition(TListElement const& definition, int min, int max) const override;
  // A colour-0 master has a thumb of its own.
  int ThumbFor(TFaderSpec const* spec, bool horizontal) const override;
  void FaderMade(Slider& fader, TListElement const* definition) override;
  int FaderPosition(int index, double value) override;
  double MasterToValue(Slider const& fader) override;
  bool DigitsToValue(double& value) override;
  void MoveEnded(bool fromMaster) override;
  HWND PlacedBeside() const override;
  void ClosePanel() override;

  TNumericEditUnit* EditUnit;
  TArray<TSliderValue> SliderValues;
  bool Closing;
  bool ActionRunning;
  double StartValue;
  double VisualMin;
  double VisualMax;

private:
  double ReadValue() const override;
  // A move sets the control as still tracking; its end sets it once more,
  // as settled, only when the value differs from where the move began.
  void WriteValue(double value, WPARAM code) override;
};

#endif
