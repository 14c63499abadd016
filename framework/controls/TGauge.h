// The framework's progress bar: a value between a minimum and a maximum shown
// as a solid bar with an optional text, or as a row of blocks, horizontally
// or vertically. A horizontal block gauge whose native-use setting asks for it
// runs as the system's progress bar instead.
#ifndef FRAMEWORK_CONTROLS_TGAUGE_H
#define FRAMEWORK_CONTROLS_TGAUGE_H

#include "framework/controls/TControl.h"

#include <cstdint>

class UVELLE_API TGauge : public TControl {
public:
  // A solid bar; margin counts in system border widths.
  TGauge(TWindow* parent, char const* title, int id, int x, int y, int w, int h,
         bool isHorizontal = true, int margin = 1, TModule* module = nullptr);
  // A horizontal block gauge whose blocks follow its height.
  TGauge(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TGauge(TWindow* parent, int resourceId, TModule* module = nullptr);

  // A max at or below min becomes min + 1.
  void SetRange(int min, int max);
  void GetRange(int& min, int& max) const {
    min = Min;
    max = Max;
  }
  void SetStep(int step);
  int GetStep() const { return Step; }
  // Clamped to the range.
  void SetValue(int value);
  int GetValue() const { return Value; }
  void DeltaValue(int delta);
  // The painted gauge starts over at the minimum when a step would reach the
  // maximum.
  void StepIt();
  void operator++(int) { StepIt(); }
  void SetLed(int spacing, int thickPercent);
  void SetColor(TColor const& color) { BarColor = color; }
  void SetHorizontal(bool horizontal) { IsHorizontal = horizontal ? 1 : 0; }
  void SetNativeUse(TNativeUse use) { NativeUse = (NativeUse & ~0xFFu) | use; }
  bool IsNative() const { return (NativeUse & kNativeInUse) != 0; }
  int GetLedSpacing() const { return LedSpacing; }
  int GetLedThick() const { return LedThick; }
  int GetMargin() const { return Margin; }

  // The text of a title for a value: one integer conversion (flags and a
  // width up to 64) takes the value, "%%" is a percent sign, everything else
  // is shown as it stands. Never more than size bytes with the terminator.
  static void FormatTitle(char const* title, int value, char* buffer, int size);
  // The lit part of a block in percent for a block pitch and a margin,
  // capped at 100.
  static int LedThickFor(int spacing, int margin);

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  virtual void PaintBorder(TDC& dc);

  bool EvEraseBkgnd(HDC dc);

protected:
  void SetupWindow() override;

  std::int32_t Min;
  std::int32_t Max;
  std::int32_t Value;
  std::int32_t Step;
  std::int32_t Margin;
  std::int32_t IsHorizontal;
  std::int32_t LedSpacing;
  std::int32_t LedThick;
  TColor BarColor;

private:
  void InitGauge(int margin, bool horizontal);

  DECLARE_RESPONSE_TABLE(TGauge);
};

#endif
