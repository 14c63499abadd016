// A picture control for picking a target with the mouse: the normal, pressed
// or disabled picture of the common resource module. A mouse action of its
// owner drives it through OnButtonDown, OnNewTarget and OnButtonUp.
#ifndef FRAMEWORK_CONTROLS_TTARGETFINDERCONTROL_H
#define FRAMEWORK_CONTROLS_TTARGETFINDERCONTROL_H

#include "framework/controls/TControl.h"

class TBitmap;

// Posted to the parent when a new target was found.
constexpr UINT kNewTargetMessage = 0x87DF;

class UVELLE_API TTargetFinderControl : public TControl {
public:
  enum : int {
    NormalPicture = 22213,
    PressedPicture = 22214,
    DisabledPicture = 22215,
  };

  // Binds the control with that id in the parent's dialog template.
  TTargetFinderControl(TWindow* parent, int resId);
  ~TTargetFinderControl() override;

  void OnButtonDown();
  void OnButtonUp();
  void OnNewTarget();
  bool IsPressed() const { return Pressed; }

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void EvEnable(bool enable);
  LRESULT EvNCHitTest(TPoint& point);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  TBitmap* NormalBitmap;
  TBitmap* PressedBitmap;
  TBitmap* DisabledBitmap;
  bool Pressed;

private:
  void DeleteBitmaps();

  DECLARE_RESPONSE_TABLE(TTargetFinderControl);
};

#endif
