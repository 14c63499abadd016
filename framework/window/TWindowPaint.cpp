// Painting through Paint, erasing with the window's colour or a shared
// background bitmap, control colours, and suspended redrawing.
#include "framework/window/TWindow.h"

#include "framework/graphics/BackgroundBitmaps.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPen.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstdint>

namespace {

// The 16-bit colour message, which the system headers no longer name.
constexpr UINT kCtlColorMessage = 0x0019;

} // namespace

// --- Window painting -----------------------------------------------------------

void TWindow::Paint(TDC&, bool, TRect&, TPrintHelper const*) {}

void TWindow::EvPaint() {
  if (IsFlagSet(FlagAttached)) {
    DefaultProcessing();
    return;
  }
  TPaintDC dc(Handle);
  TRect area(dc.GetPaintInfo().rcPaint);
  // A scroller moves the origin so that Paint draws in logical
  // coordinates, and afterwards shows the position on the bars.
  for (TWindowPart* const part : Parts) {
    part->BeginPartPaint(dc, area);
  }
  Paint(dc, dc.GetPaintInfo().fErase != FALSE, area, nullptr);
  for (auto part = Parts.rbegin(); part != Parts.rend(); ++part) {
    (*part)->EndPartPaint();
  }
}

bool TWindow::EvEraseBkgnd(HDC hdc) {
  TDC dc(hdc);
  if (OnEraseBkgnd(dc)) {
    return true;
  }
  return DefaultProcessing() != 0;
}

bool TWindow::OnEraseBkgnd(TDC& dc) {
  TRect const client = GetClientRect();
  if (BkgndBitmap != BkgndNone &&
      PaintBitmapBackground(dc, static_cast<EBackgroundBitmap>(BkgndBitmap), client)) {
    return true;
  }
  TColor const color(static_cast<COLORREF>(BkgndColor));
  if (BkgndColor == TColor::None.GetStoredValue()) {
    return false;
  }
  if (BkgndColor == TColor::Transparent.GetStoredValue()) {
    return true;
  }
  TBrush const brush(color);
  dc.Select(brush);
  dc.SetBkColor(color);
  dc.PatBlt(client, PATCOPY);
  dc.RestoreBrush();
  return true;
}

HBRUSH TWindow::EvCtlColor(HDC hdc, HWND, unsigned ctlType) {
  if (BkgndColor == TColor::None.GetStoredValue() ||
      BkgndColor == TColor::Transparent.GetStoredValue() || ctlType == CTLCOLOR_EDIT ||
      ctlType == CTLCOLOR_LISTBOX) {
    return reinterpret_cast<HBRUSH>(DefaultProcessing());
  }
  TColor const color(static_cast<COLORREF>(BkgndColor));
  ::SetBkColor(hdc, color.GetValue());
  // The brush cache keeps the handle after the local object is gone.
  TBrush const brush(color);
  return static_cast<HBRUSH>(brush.GetHandle());
}

LRESULT TWindow::EvWin32CtlColor(WPARAM wParam, LPARAM lParam) {
  TApplication::TCurrentEvent const& event = Application->GetCurrentEvent();
  TEventInfo info(kCtlColorMessage, 0);
  if (!Find(info)) {
    return DefWindowProc(event.Message, wParam, lParam);
  }
  // The entry's own handler (a derived class's, when it has one), called with
  // the whole control handle rather than the 16-bit message's packing.
  auto const handler = reinterpret_cast<U_U_U_U_Sig::Fn>(info.Entry->Handler);
  return handler(*info.Object, wParam, static_cast<unsigned>(static_cast<std::uintptr_t>(lParam)),
                 event.Message - WM_CTLCOLORMSGBOX);
}

void TWindow::EvSysColorChange() {
  if (IsFlagSet(FlagMainWindow)) {
    ReloadBackgroundBitmaps();
  }
  ChildBroadcastMessage(WM_SYSCOLORCHANGE, 0, 0);
  DefaultProcessing();
}

// --- Stopped redrawing -------------------------------------------------------------

TStopRedraw::TStopRedraw(TWindow& window) : Window(&window) {
  if (Window->StopRedrawCount == 0) {
    Window->SendMessage(WM_SETREDRAW, FALSE);
  }
  ++Window->StopRedrawCount;
}

TStopRedraw::~TStopRedraw() {
  if (Window->StopRedrawCount > 0 && --Window->StopRedrawCount == 0) {
    Window->SendMessage(WM_SETREDRAW, TRUE);
    ::InvalidateRect(Window->Handle, nullptr, FALSE);
  }
}
