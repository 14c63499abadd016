// The frame's painting while it is minimised (its icon, or its client's
// drawing) and the icon it offers for dragging.
#include "framework/window/TFrameWindow.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TDC.h"

namespace {

// The default icon: the one the system gives a class that names the
// application icon, made once per process.
HICON DefaultIcon() {
  static HICON const icon = [] {
    HINSTANCE const instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = "IconSnarfer";
    HICON result = nullptr;
    if (RegisterClassA(&windowClass)) {
      WNDCLASSA readBack{};
      if (GetClassInfoA(instance, "IconSnarfer", &readBack)) {
        result = readBack.hIcon;
      }
      UnregisterClassA("IconSnarfer", instance);
    }
    return result ? result : LoadIconA(nullptr, IDI_APPLICATION);
  }();
  return icon;
}

} // namespace

void TFrameWindow::EvPaint() {
  if (!::IsIconic(Handle) || (IconResId == nullptr && ClientWnd == nullptr)) {
    TWindow::EvPaint();
    return;
  }
  TPaintDC dc(Handle);
  if (IconResId) {
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
    DrawIcon(dc.GetHDC(), 0, 0, HIcon ? HIcon : DefaultIcon());
  } else {
    // The client draws the minimised frame as it draws itself.
    TRect area(dc.GetPaintInfo().rcPaint);
    ClientWnd->Paint(dc, dc.GetPaintInfo().fErase != FALSE, area, nullptr);
  }
}

bool TFrameWindow::EvEraseBkgnd(HDC dc) {
  if (!::IsIconic(Handle)) {
    return TWindow::EvEraseBkgnd(dc);
  }
  if (IconResId == nullptr && ClientWnd && ClientWnd->GetHandle()) {
    return UvelleSendMessage(ClientWnd->GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc),
                             0) != 0;
  }
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  return true;
}

HICON TFrameWindow::EvQueryDragIcon() {
  if (IconResId == nullptr) {
    return reinterpret_cast<HICON>(DefaultProcessing());
  }
  HICON const icon =
      LoadIconA(IconModule ? IconModule->GetHandle() : GetModuleHandleA(nullptr), IconResId);
  return icon ? icon : DefaultIcon();
}
