/*
 * Builds the dialog in two steps: the constructor makes the control object while no window exists
 * yet, and SetupWindow then fits the dialog's client area to the size the control has by that
 * time.
 */
#include "framework/dialogs/TBitmapDialog.h"

#include "foundation/system/TSystem.h"

TBitmapDialog::TBitmapDialog(TWindow* parent, int resId, TArray<TString<char>> const& lines,
                             TRect const& scrollRect, TColor textColor)
    : Dialog(parent, kBitmapDialogTemplate), Lines(&lines), ScrollRect(scrollRect),
      BitmapControl(nullptr), TextColor(textColor) {
  BitmapControl =
      new TBitmapControlEx(this, kBitmapDialogControl, resId, TBitmapControl::SunkenFrame);
}

TBitmapDialog::~TBitmapDialog() = default;

void TBitmapDialog::SetupWindow() {
  Dialog::SetupWindow();
  TRect const window = GetWindowRect();
  TRect const client = GetClientRect();
  TRect const control = BitmapControl->GetWindowRect();
  int const w = control.Width();
  int const h = control.Height();
  TSize const screen = TSystem::GetMainScreenSize(true);
  // The frame is what the window has beyond its client area: with a window 206 wide, a client 200
  // wide and a control 300 wide, the new width is 306.
  SetWindowPos(nullptr, (screen.cx - w) / 2, (screen.cy - h) / 2,
               w + window.Width() - client.Width(), h + window.Height() - client.Height(),
               SWP_NOZORDER | SWP_NOREDRAW);
  SetPositionInDialog(kBitmapDialogControl, TPoint(0, 0), false);
}
