#include "framework/gadgets/TCaptionButton.h"

#include "framework/window/CallbackGuard.h"
#include "framework/window/TWindow.h"

namespace {

// The caption buttons of the system at the right end of the caption.
int SystemButtonCount(ULONG style, ULONG exStyle) {
  if ((style & WS_SYSMENU) == 0) {
    return 0;
  }
  if ((exStyle & WS_EX_TOOLWINDOW) == 0 && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0) {
    return 3;
  }
  return 1;
}

} // namespace

TCaptionButton::TCaptionButton(TWindow* owner, int position, int kind)
    : Owner(owner), OwnerHandle(nullptr), LastPoint(0, 0), KeyState(0), Position(position),
      Kind(kind), Initialized(false), Pressed(false) {}

TCaptionButton::~TCaptionButton() = default;

void TCaptionButton::Init() {
  OwnerHandle = Owner ? Owner->GetHandle() : nullptr;
  Initialized = OwnerHandle != nullptr;
}

void TCaptionButton::GetButtonRect(RECT* rect) const {
  *rect = RECT{0, 0, 0, 0};
  if (OwnerHandle == nullptr) {
    return;
  }
  ULONG const style = static_cast<ULONG>(GetWindowLongPtrA(OwnerHandle, GWL_STYLE));
  ULONG const exStyle = static_cast<ULONG>(GetWindowLongPtrA(OwnerHandle, GWL_EXSTYLE));
  bool const tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
  int const buttonWidth = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE);
  int const buttonHeight = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE);
  bool const thick = (style & WS_THICKFRAME) != 0;
  int const frameX = GetSystemMetrics(thick ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME);
  int const frameY = GetSystemMetrics(thick ? SM_CYSIZEFRAME : SM_CYFIXEDFRAME);
  RECT window{};
  ::GetWindowRect(OwnerHandle, &window);
  POINT origin{0, 0};
  ::ClientToScreen(OwnerHandle, &origin);
  int const right =
      window.right - frameX - 2 - (SystemButtonCount(style, exStyle) + Position) * buttonWidth;
  rect->right = right - origin.x;
  rect->left = rect->right - (buttonWidth - 2);
  rect->top = window.top + frameY + 2 - origin.y;
  rect->bottom = rect->top + buttonHeight - 4;
}

bool TCaptionButton::IsInButton(POINT const* screenPoint) const {
  if (!Initialized || screenPoint == nullptr) {
    return false;
  }
  RECT r;
  GetButtonRect(&r);
  POINT origin{0, 0};
  ::ClientToScreen(OwnerHandle, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return PtInRect(&r, *screenPoint) != FALSE;
}

HRGN TCaptionButton::RegionWithout(HRGN region) const {
  RECT button;
  GetButtonRect(&button);
  POINT origin{0, 0};
  ::ClientToScreen(OwnerHandle, &origin);
  OffsetRect(&button, origin.x, origin.y);
  HRGN const buttonRegion = ::CreateRectRgnIndirect(&button);
  HRGN whole = nullptr;
  HRGN base = region;
  if (reinterpret_cast<INT_PTR>(region) == 0 || reinterpret_cast<INT_PTR>(region) == 1) {
    RECT r{};
    ::GetWindowRect(OwnerHandle, &r);
    whole = ::CreateRectRgnIndirect(&r);
    base = whole;
  }
  HRGN const cut = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(cut, base, buttonRegion, RGN_DIFF);
  ::DeleteObject(buttonRegion);
  if (whole) {
    ::DeleteObject(whole);
  }
  return cut;
}

void TCaptionButton::PaintButton(bool pressed) {
  Pressed = pressed;
  if (OwnerHandle == nullptr || !::IsWindow(OwnerHandle) || ::IsIconic(OwnerHandle)) {
    return;
  }
  RECT r;
  GetButtonRect(&r);
  // Client coordinates to the window context's, whose origin is the window's
  // top-left corner.
  RECT window{};
  ::GetWindowRect(OwnerHandle, &window);
  POINT origin{0, 0};
  ::ClientToScreen(OwnerHandle, &origin);
  OffsetRect(&r, origin.x - window.left, origin.y - window.top);
  HDC const dc = GetWindowDC(OwnerHandle);
  if (dc == nullptr) {
    return;
  }
  UINT state = pressed ? DFCS_PUSHED : 0;
  if (Kind == 0) {
    // Up rolls the window to its caption; down opens it again.
    state |= Owner && Owner->IsFolded() ? DFCS_SCROLLDOWN : DFCS_SCROLLUP;
    DrawFrameControl(dc, &r, DFC_SCROLL, state);
  } else {
    DrawFrameControl(dc, &r, DFC_CAPTION, state | DFCS_CAPTIONRESTORE);
  }
  ReleaseDC(OwnerHandle, dc);
}

void TCaptionButton::OnButtonUp(bool) {}

bool TCaptionButton::OnMessage(MSG&) {
  return false;
}

void TCaptionButton::DoButtonLoop() {
  if (!Initialized) {
    return;
  }
  ::SetCapture(OwnerHandle);
  PaintButton(true);
  bool inside = true;
  bool released = false;
  MSG msg;
  while (!released && ::GetCapture() == OwnerHandle) {
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
      // Quit goes back to the loop that owns it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    LastPoint = TPoint(msg.pt);
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
      KeyState = static_cast<unsigned>(msg.wParam);
    }
    if (OnMessage(msg)) {
      continue;
    }
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      bool const now = IsInButton(&msg.pt);
      if (now != inside) {
        inside = now;
        PaintButton(inside);
      }
      break;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      inside = IsInButton(&msg.pt);
      released = true;
      break;
    case WM_KEYDOWN:
      if (msg.wParam == VK_ESCAPE) {
        inside = false;
        released = true;
      }
      break;
    default:
      ::TranslateMessage(&msg);
      UvelleDispatchMessage(msg);
      break;
    }
  }
  if (::GetCapture() == OwnerHandle) {
    ::ReleaseCapture();
  }
  PaintButton(false);
  OnButtonUp(released && inside);
}
