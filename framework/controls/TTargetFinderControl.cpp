/*
 * Draws one of three bitmaps for the normal, pressed and disabled states, and posts a message to
 * the parent when a new target is reported. The bitmaps live from SetupWindow to CleanupWindow.
 * OnButtonDown and OnButtonUp only change Pressed and ask for a repaint, in which Paint picks the
 * bitmap.
 */
#include "framework/controls/TTargetFinderControl.h"

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TUIThreadData.h"

#include "foundation/system/TModule.h"

DEFINE_RESPONSE_TABLE1(TTargetFinderControl, TControl)
EV_MESSAGE(WM_ENABLE, EvEnable, v_B),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT), END_RESPONSE_TABLE;

TTargetFinderControl::TTargetFinderControl(TWindow* parent, int resId)
    : TControl(parent, resId), NormalBitmap(nullptr), PressedBitmap(nullptr),
      DisabledBitmap(nullptr), Pressed(false) {
  SetBkgndColor(TColor::Transparent);
  DoMouseAction();
}

TTargetFinderControl::~TTargetFinderControl() {
  DeleteBitmaps();
}

void TTargetFinderControl::DeleteBitmaps() {
  delete NormalBitmap;
  delete PressedBitmap;
  delete DisabledBitmap;
  // Null pointers let the destructor call this again after CleanupWindow, and make Paint draw
  // nothing in between.
  NormalBitmap = PressedBitmap = DisabledBitmap = nullptr;
}

void TTargetFinderControl::SetupWindow() {
  TControl::SetupWindow();
  ClearFlag(FlagSubclassedClass);
  TModule* const common = ::GetCommonRsc();
  HINSTANCE const instance = common ? common->GetHandle() : nullptr;
  DeleteBitmaps();
  NormalBitmap = new TBitmap(instance, NormalPicture);
  PressedBitmap = new TBitmap(instance, PressedPicture);
  DisabledBitmap = new TBitmap(instance, DisabledPicture);
  // The normal bitmap sets the control's size and Paint copies just the client area, so a larger
  // pressed or disabled bitmap would be cut off.
  SetWindowPos(nullptr, 0, 0, NormalBitmap->Width(), NormalBitmap->Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTargetFinderControl::CleanupWindow() {
  TControl::CleanupWindow();
  DeleteBitmaps();
}

void TTargetFinderControl::OnButtonDown() {
  Pressed = true;
  Invalidate(true);
}

void TTargetFinderControl::OnButtonUp() {
  Pressed = false;
  Invalidate(true);
}

void TTargetFinderControl::OnNewTarget() {
  ::PostMessageA(GetParentH(), kNewTargetMessage, 0, 0);
}

void TTargetFinderControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TBitmap* const picture =
      IsWindowEnabled() ? (Pressed ? PressedBitmap : NormalBitmap) : DisabledBitmap;
  if (picture == nullptr || picture->GetHandle() == nullptr) {
    return;
  }
  TRect const client = GetClientRect();
  TMemoryDC memory(dc);
  memory.Select(*picture);
  dc.BitBlt(0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
  memory.RestoreBitmap();
}

void TTargetFinderControl::EvEnable(bool) {
  // WM_ENABLE comes after the state has changed, so the repaint sees the new answer of
  // IsWindowEnabled.
  Invalidate(true);
}

LRESULT TTargetFinderControl::EvNCHitTest(TPoint&) {
  // Claims every point as client area to keep mouse messages on this control; a system static may
  // answer HTTRANSPARENT, which passes them to the window beneath.
  return HTCLIENT;
}
