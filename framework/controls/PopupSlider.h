// The popup fader panel of a spin edit: a small popup frame next to the edit
// with a master fader over the whole range and digit faders that set the
// value piecewise. Every fader move writes the value into the spin edit at
// once; the popup closes when the focus leaves its faders or another key is
// pressed. The same class serves a plain integer range with callbacks.
#ifndef FRAMEWORK_CONTROLS_POPUPSLIDER_H
#define FRAMEWORK_CONTROLS_POPUPSLIDER_H

#include "foundation/core/TDoubleList.h"
#include "framework/controls/Slider.h"
#include "framework/window/TWindow.h"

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

// What the two popup sliders share: the faders' make and settings, the
// automatic custom range and the placement beside the edited window.
namespace FaderPopup {

// The first digit definition kept gets a range fitted to low ... high;
// false drops one whose step is too coarse for the range.
bool FitCustomRange(double step, double low, double high, int customRangeMode, int& min, int& max);
// A fader child of the popup with the settings of the popup sliders.
Slider* MakeFader(TWindow* popup, int id, int min, int max, int thumbBitmapId, bool vertical);
// Sizes the popup to its faders and answers its frame's place on the screen:
// beside the window, or on the cursor without one. afterWindow tells whether
// it lies right of or below the window.
TRect Place(TWindow& popup, Slider& first, int count, bool vertical, HWND window,
            bool* afterWindow);
// Lays the faders out side by side or stacked, moves the frame to its place
// and gives the last fader the focus.
void Arrange(TWindow& popup, TDoubleList const& faders, int count, bool vertical,
             TRect const& place);

} // namespace FaderPopup

class UVELLE_API PopupSlider : public virtual TWindow {
public:
  using TChangeCallback = void (*)(int value);
  using TCloseCallback = void (*)();
  // Fader ids: the master fader (or the only one) and the first definition
  // fader; ten definition faders have handlers.
  enum : int { kMasterId = 10000, kFirstFaderId = 10001, kLastFaderId = 10010 };

  PopupSlider(TSpinEdit* spinEdit, bool horizontal, bool autoCustom);
  PopupSlider(int position, int min, int max, TChangeCallback onChange, TCloseCallback onClose,
              bool horizontal);
  ~PopupSlider() override;

  // A new popup frame holding the faders, created and shown.
  static PopupFrame* CreateInstance(TSpinEdit* spinEdit, bool horizontal, bool autoCustom);
  static PopupFrame* CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                    TCloseCallback onClose, bool horizontal);
  static void LoadPref(TConfig& config);
  static void SavePref(TConfig& config);
  // The orientation for spin edits that force none (true: horizontal).
  static bool _horizontal;
  // The thumb bitmap of a fader's colour.
  static int ThumbBitmapId(Slider::Color color, bool master, double step, bool hasDefinition,
                           bool horizontal);

  void CloseWindow(int retVal = 0) override;
  bool HoldFocusHWnd(HWND losing, HWND gaining) override;
  char const* GetClassName() override;

  int GetSliderCount() const { return SliderCount; }
  Slider* GetSlider(int index) const;
  // The copy of the definition behind a fader; null without definitions.
  SpinSliderFactory* GetDefinition(int index) const;
  int GetMasterIndex() const { return MasterIndex; }
  bool HasVerticalFaders() const { return VerticalFaders; }
  // The position a fader takes for the spin edit's current value.
  int GetPositionFromValue(int index);

  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKillFocus(HWND gaining);
  void UpdateSpinControl0(WPARAM code);
  void UpdateSpinControl(WPARAM code);

protected:
  void SetupWindow() override;
  void Init(int position, int min, int max, bool horizontal, bool autoCustom);
  bool IsFader(HWND window) const;
  // Writes a value into the range spin edit when it differs.
  void WriteRangeValue(double value);
  void PositionFaders(int except);

  TSpinEdit* SpinEdit;
  TRangeSpinEdit* RangeEdit;
  TListSpinEdit* ListEdit;
  TDoubleList Definitions;
  TDoubleList Sliders;
  std::int32_t MasterIndex;
  bool VerticalFaders;
  TChangeCallback OnChange;
  TCloseCallback OnClose;
  std::int32_t SliderCount;

private:
  DECLARE_RESPONSE_TABLE(PopupSlider);
};

#endif
