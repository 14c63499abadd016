// Painting through Paint, erasing with the window's colour or a shared
// background bitmap, control colours, and suspended redrawing.
#include "framework/window/TWindow.h"

#include "framework/controls/TScroller.h"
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

struct TBackgroundSlot {
  TBitmap* Bitmap = nullptr;
  TSize Size{0, 0};
  INT_PTR Resource = 0;
  int GreyLevel = 0;
};
// Process-wide, set and read on the user-interface thread.
TBackgroundSlot gBackgrounds[kBackgroundBitmapCount];

// The system colour that replaces a grey level, and the reference grey.
TColor const* SystemColorOfGrey(int level) {
  switch (level) {
  case 128:
    return &TColor::Sys3dShadow;
  case 192:
    return &TColor::Sys3dFace;
  case 223:
    return &TColor::Sys3dLight;
  default:
    return nullptr;
  }
}

std::uint8_t Recolour(unsigned channel, unsigned system, unsigned reference) {
  unsigned const value = channel * system / reference;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

TBitmap* LoadBackground(INT_PTR resource, int greyLevel) {
  TModule* const module = ::GetCommonRsc();
  HINSTANCE const instance = module ? module->GetHandle() : ::GetModuleHandleA(nullptr);
  TResId const id(reinterpret_cast<char const*>(resource));
  TColor const* const system = SystemColorOfGrey(greyLevel);
  COLORREF const wanted = system ? system->GetValue() : 0;
  COLORREF const reference = RGB(greyLevel, greyLevel, greyLevel);
  if (system && wanted != reference) {
    try {
      TDib dib(instance, id);
      RGBQUAD* const colors = dib.GetColors();
      for (int i = 0; colors && i < dib.NumColors(); ++i) {
        auto const ref = static_cast<unsigned>(greyLevel);
        colors[i].rgbBlue = Recolour(colors[i].rgbBlue, GetBValue(wanted), ref);
        colors[i].rgbGreen = Recolour(colors[i].rgbGreen, GetGValue(wanted), ref);
        colors[i].rgbRed = Recolour(colors[i].rgbRed, GetRValue(wanted), ref);
      }
      auto* const bitmap = new TBitmap(dib);
      if (bitmap->GetHandle() == nullptr) {
        delete bitmap;
        return nullptr;
      }
      return bitmap;
    } catch (TXGdi const&) {
      // A bitmap that cannot be read leaves its slot empty; painters fill.
      return nullptr;
    }
  }
  auto* const bitmap = new TBitmap(instance, id);
  if (bitmap->GetHandle() == nullptr) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

bool IsValidSlot(int index) {
  return index >= 0 && index < kBackgroundBitmapCount;
}

} // namespace

void SetBackgroundBitmap(INT_PTR resource, EBackgroundBitmap index, int greyLevel, bool force) {
  if (!IsValidSlot(index)) {
    return;
  }
  TBackgroundSlot& slot = gBackgrounds[index];
  if (resource == 0) {
    delete slot.Bitmap;
    slot.Bitmap = nullptr;
    slot.Resource = 0;
    return;
  }
  if (resource == slot.Resource && !force) {
    return;
  }
  delete slot.Bitmap;
  slot.Bitmap = nullptr;
  slot.GreyLevel = greyLevel;
  slot.Resource = resource;
  slot.Bitmap = LoadBackground(resource, greyLevel);
  if (slot.Bitmap) {
    slot.Size = slot.Bitmap->Size();
  }
}

TBitmap* GetBackgroundBitmap(EBackgroundBitmap index, TSize* size) {
  if (!IsValidSlot(index)) {
    return nullptr;
  }
  if (size) {
    *size = gBackgrounds[index].Size;
  }
  return gBackgrounds[index].Bitmap;
}

void CopyBitmapOverRect(TDC& dc, TBitmap& bitmap, TSize const& bitmapSize, TRect const& rect) {
  if (bitmapSize.cx <= 0 || bitmapSize.cy <= 0) {
    return;
  }
  TMemoryDC memory(bitmap);
  // Modulo of a negative coordinate still gives an offset inside the tile.
  auto offset = [](int value, int size) { return ((value % size) + size) % size; };
  for (int y = rect.top; y < rect.bottom;) {
    int const row = offset(y, bitmapSize.cy);
    int const bandHeight = std::min<int>(bitmapSize.cy - row, static_cast<int>(rect.bottom) - y);
    for (int x = rect.left; x < rect.right;) {
      int const column = offset(x, bitmapSize.cx);
      int const width = std::min<int>(bitmapSize.cx - column, static_cast<int>(rect.right) - x);
      dc.BitBlt(x, y, width, bandHeight, memory, column, row, SRCCOPY);
      x += bitmapSize.cx - column;
    }
    y += bitmapSize.cy - row;
  }
}

bool PaintBitmapBackground(TDC& dc, EBackgroundBitmap index, TRect const& rect) {
  if (index == BkgndNone || !IsValidSlot(index)) {
    return false;
  }
  TBackgroundSlot& slot = gBackgrounds[index];
  if (slot.Bitmap) {
    CopyBitmapOverRect(dc, *slot.Bitmap, slot.Size, rect);
    return true;
  }
  TBrush const brush(index == BkgndShadow ? TColor::Sys3dShadow : TColor::Sys3dFace);
  dc.Select(brush);
  dc.PatBlt(rect, PATCOPY);
  dc.RestoreBrush();
  return false;
}

// --- Window painting -----------------------------------------------------------

void TWindow::Paint(TDC&, bool, TRect&, TPrintHelper const*) {}

void TWindow::EvPaint() {
  if (IsFlagSet(FlagAttached)) {
    DefaultProcessing();
    return;
  }
  TPaintDC dc(Handle);
  TRect area(dc.GetPaintInfo().rcPaint);
  // The scroller moves the origin so that Paint draws in logical
  // coordinates, and afterwards shows the position on the bars.
  if (Scroller) {
    Scroller->BeginView(dc, area);
  }
  Paint(dc, dc.GetPaintInfo().fErase != FALSE, area, nullptr);
  if (Scroller) {
    Scroller->EndView();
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
    for (int i = 0; i < kBackgroundBitmapCount; ++i) {
      TBackgroundSlot const slot = gBackgrounds[i];
      if (slot.Resource != 0) {
        SetBackgroundBitmap(slot.Resource, static_cast<EBackgroundBitmap>(i), slot.GreyLevel, true);
      }
    }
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
