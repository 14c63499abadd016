// The popup fader panel of the typed value editors: the faders edit the value
// of a numeric edit unit token by token, and a master fader moves it on a
// logarithmic scale between the control's visual minimum and maximum. Built
// like the spin edits' popup slider: same frame, faders, settings and
// placement.
#ifndef FRAMEWORK_CONTROLS_TPOPUPSLIDER_H
#define FRAMEWORK_CONTROLS_TPOPUPSLIDER_H

#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "framework/controls/Slider.h"
#include "framework/window/TWindow.h"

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

class UVELLE_API TPopupSlider : public virtual TWindow {
public:
  using TChangeCallback = void (*)(int value);
  using TCloseCallback = void (*)();
  enum : int { kMasterId = 10000, kFirstFaderId = 10001, kLastFaderId = 10010 };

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
  bool HoldFocusHWnd(HWND losing, HWND gaining) override;
  char const* GetClassName() override;

  int GetSliderCount() const { return SliderCount; }
  Slider* GetSlider(int index) const;
  TSpinSliderFactory* GetDefinition(int index) const;
  int GetMasterIndex() const { return MasterIndex; }
  bool HasVerticalFaders() const { return VerticalFaders; }
  bool IsClosing() const { return Closing; }
  // The fader value a fader takes for the unit's value.
  int GetPositionFromValue(int index, double value);
  // The value the master fader stands for at a fader value.
  double MasterValue(int faderValue);

  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKillFocus(HWND gaining);
  void UpdateSpinControl0(WPARAM code);
  void UpdateSpinControl(WPARAM code);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void Init(int position, int min, int max, bool horizontal, bool autoCustom);
  bool IsFader(HWND window) const;
  // The unit's current value.
  double CurrentValue() const;
  void Commit(double value, WPARAM code, bool fromMaster);
  void PositionFaders(int except);
  // Ends the popup once: the frame goes after the current message.
  void ShutDown();
  void Finish();

  TNumericEditUnit* EditUnit;
  TDoubleList Definitions;
  TDoubleList Sliders;
  TArray<TSliderValue> SliderValues;
  std::int32_t MasterIndex;
  bool VerticalFaders;
  TChangeCallback OnChange;
  TCloseCallback OnClose;
  bool Closing;
  bool ActionRunning;
  double StartValue;
  std::int32_t SliderCount;
  double VisualMin;
  double VisualMax;

private:
  DECLARE_RESPONSE_TABLE(TPopupSlider);
};

#endif
