/*
 * Puts an extra button into a window's non-client caption and runs the press on it in a modal
 * loop. Init has to find a window handle and a caption first; until it does, HWnd stays null and
 * painting, hit testing and the press loop return early. The button's place is never stored:
 * GetButtonRect works it out from the current styles and metrics, and the painting, hit test and
 * region methods build on that. During a press DoButtonLoop pumps messages through OnMessage,
 * which records pointer and button state in CursorPos and MouseKeys; the loop acts on those two
 * and ends with OnButtonUp.
 */
#include "framework/gadgets/TCaptionButton.h"

#include "framework/base/CallbackGuard.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

namespace {

constexpr COLORREF kSquareColor = RGB(255, 0, 255);

void Fill(HDC dc, RECT const& r, COLORREF colour) {
  HBRUSH const brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// LineTo leaves out its end point, so callers that need the last corner pixel pass one more, as in
// bottom + 1.
void Line(HDC dc, int x0, int y0, int x1, int y1, int colourIndex) {
  HPEN const pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(colourIndex));
  HGDIOBJ const old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

} // namespace

TCaptionButton::TCaptionButton(TWindow* window, int index, int kind)
    : Window(window), HWnd(nullptr), CursorPos(0, 0), MouseKeys(0), Width(0), Height(0), Kind(kind),
      Index(index), Pressed(false) {
  // A negative index leaves the size at zero, and Init refuses it as well, so such a button never
  // gets a handle.
  if (index >= 0) {
    bool const tool = window && (window->GetExStyle() & WS_EX_TOOLWINDOW) != 0;
    Width = ::GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 4;
    Height = ::GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
  }
}

TCaptionButton::~TCaptionButton() = default;

void TCaptionButton::Init() {
  HWND const handle = Window ? Window->GetHandle() : nullptr;
  if (Index < 0 || handle == nullptr) {
    return;
  }
  ULONG const style = static_cast<ULONG>(::GetWindowLongPtrA(handle, GWL_STYLE));
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // window with only a border would pass a plain non-zero test.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    HWnd = handle;
  }
}

void TCaptionButton::GetButtonRect(RECT* rect) const {
  *rect = RECT{0, 0, 0, 0};
  if (HWnd == nullptr) {
    return;
  }
  ULONG const style = static_cast<ULONG>(::GetWindowLongPtrA(HWnd, GWL_STYLE));
  ULONG const exStyle = static_cast<ULONG>(::GetWindowLongPtrA(HWnd, GWL_EXSTYLE));
  RECT client{};
  ::GetClientRect(HWnd, &client);
  // Counts whole button widths leftwards for the system's buttons. With Width 32, Index 0 and both
  // a maximize and a minimize box, 3 widths go off here and 1 below, so x lies 128 pixels left of
  // the starting edge.
  int x = client.right - ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CYDLGFRAME) - 8 -
          Width * (Index + ((style & WS_MAXIMIZEBOX) != 0 ? 3 : 2));
  if ((style & WS_MINIMIZEBOX) != 0) {
    x -= Width;
  }
  if ((exStyle & WS_EX_CONTEXTHELP) != 0) {
    x -= Width;
  }
  int frameTop = 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    frameTop = ::GetSystemMetrics((style & WS_THICKFRAME) != 0 ? SM_CYFRAME : SM_CYDLGFRAME);
  }
  // Centres the button in the caption; the + 1 puts an odd spare row above it. A spare height of 7
  // gives 4 rows above and 3 below.
  int const top =
      frameTop +
      (::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYBORDER) - Height + 1) / 2;
  *rect = RECT{x, top, x + Width, top + Height};
}

bool TCaptionButton::IsInButton(POINT const* screenPoint) const {
  if (HWnd == nullptr || screenPoint == nullptr || ::IsIconic(HWnd)) {
    return false;
  }
  RECT r;
  GetButtonRect(&r);
  RECT window{};
  ::GetWindowRect(HWnd, &window);
  // GetButtonRect is relative to the window's corner while the point is in screen coordinates, so
  // the rectangle moves to the screen before the test.
  OffsetRect(&r, window.left, window.top);
  return PtInRect(&r, *screenPoint) != FALSE;
}

HRGN TCaptionButton::RegionWithout(HRGN region) const {
  RECT window{};
  ::GetWindowRect(HWnd, &window);
  RECT button;
  GetButtonRect(&button);
  OffsetRect(&button, window.left, window.top);
  HRGN const buttonRegion = ::CreateRectRgnIndirect(&button);
  HRGN whole = nullptr;
  HRGN base = region;
  // WM_NCPAINT passes 1 instead of a region handle when the whole frame needs painting; such a
  // value must not reach CombineRgn as a region.
  if (reinterpret_cast<INT_PTR>(region) == 0 || reinterpret_cast<INT_PTR>(region) == 1) {
    whole = ::CreateRectRgnIndirect(&window);
    base = whole;
  }
  // CombineRgn needs an existing region as its destination, hence the empty one.
  HRGN const cut = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(cut, base, buttonRegion, RGN_DIFF);
  ::DeleteObject(buttonRegion);
  // Only the region made here is deleted; one passed in still belongs to the caller.
  if (whole) {
    ::DeleteObject(whole);
  }
  return cut;
}

void TCaptionButton::GetCaptionEndRect(RECT* rect) const {
  *rect = RECT{0, 0, 0, 0};
  TITLEBARINFO title{};
  title.cbSize = sizeof title;
  // Element 0 of rgstate describes the title bar itself, the later ones its buttons.
  if (HWnd == nullptr || ::IsIconic(HWnd) || !::GetTitleBarInfo(HWnd, &title) ||
      (title.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0) {
    return;
  }
  RECT window{};
  ::GetWindowRect(HWnd, &window);
  RECT button;
  GetButtonRect(&button);
  // The system's buttons begin where the hit test first finds one of them.
  int const y = window.top + (button.top + button.bottom) / 2;
  int right = title.rcTitleBar.right;
  // Walks right one pixel at a time along the button's middle row, asking the window's own hit
  // test. If no system button answers, right keeps the title bar's edge.
  for (int x = window.left + button.right; x < title.rcTitleBar.right; ++x) {
    LRESULT const hit = ::SendMessageA(HWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON || hit == HTHELP) {
      right = x;
      break;
    }
  }
  *rect = RECT{button.left - 2, title.rcTitleBar.top - window.top, right - window.left,
               title.rcTitleBar.bottom - window.top};
  if (rect->right <= rect->left || rect->bottom <= rect->top) {
    *rect = RECT{0, 0, 0, 0};
  }
}

HRGN TCaptionButton::RegionWithoutCaptionEnd(HRGN region) const {
  // The button is cut out first, so the result lacks it even when the caption end turns out empty.
  HRGN const cut = RegionWithout(region);
  RECT end;
  GetCaptionEndRect(&end);
  if (!IsRectEmpty(&end)) {
    RECT window{};
    ::GetWindowRect(HWnd, &window);
    OffsetRect(&end, window.left, window.top);
    HRGN const endRegion = ::CreateRectRgnIndirect(&end);
    ::CombineRgn(cut, cut, endRegion, RGN_DIFF);
    ::DeleteObject(endRegion);
  }
  return cut;
}

void TCaptionButton::PaintCaptionEnd() {
  RECT end;
  GetCaptionEndRect(&end);
  if (!IsRectEmpty(&end)) {
    if (HDC const dc = ::GetWindowDC(HWnd)) {
      WINDOWINFO info{};
      info.cbSize = sizeof info;
      ::GetWindowInfo(HWnd, &info);
      UINT flags = info.dwWindowStatus == WS_ACTIVECAPTION ? DC_ACTIVE : 0;
      BOOL gradient = FALSE;
      ::SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
      if (gradient) {
        flags |= DC_GRADIENT;
      }
      if ((info.dwExStyle & WS_EX_TOOLWINDOW) != 0) {
        flags |= DC_SMALLCAP;
      }
      // The whole caption's rectangle, so that a gradient runs on as the
      // system's does; only its end is drawn.
      RECT caption = end;
      caption.left = static_cast<LONG>(info.cxWindowBorders);
      // The clip confines DrawCaption to the end part, and restoring the saved state removes it
      // before the DC goes back.
      int const saved = ::SaveDC(dc);
      ::IntersectClipRect(dc, end.left, end.top, end.right, end.bottom);
      ::DrawCaption(HWnd, dc, &caption, flags);
      ::RestoreDC(dc, saved);
      ::ReleaseDC(HWnd, dc);
    }
  }
  // Comes last because the caption strip just drawn also covers the button's rectangle.
  PaintButton(false);
}

void TCaptionButton::PaintButton(bool pressed) {
  // Stored before the early returns, so IsPressed follows the press even when nothing can be
  // drawn.
  Pressed = pressed;
  if (HWnd == nullptr || !::IsWindow(HWnd) || ::IsIconic(HWnd)) {
    return;
  }
  HDC const dc = ::GetWindowDC(HWnd);
  if (dc == nullptr) {
    return;
  }
  RECT r;
  GetButtonRect(&r);
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  COLORREF const face = ::GetSysColor(COLOR_BTNFACE);
  Fill(dc, inner, face);

  RECT glyph = inner;
  if (pressed) {
    OffsetRect(&glyph, 1, 1);
  }
  int const innerWidth = inner.right - inner.left;
  int const innerHeight = inner.bottom - inner.top;
  if (Kind == 1) {
    // For an unpressed interior of 18 by 15, third is 5 and the block runs from 6 to 12 across and
    // from 5 to 10 down.
    int const third = innerHeight / 3;
    RECT const block{glyph.left + innerWidth / 3, glyph.top + third, glyph.right - third - 1,
                     glyph.bottom - third};
    Fill(dc, block, kSquareColor);
    // Rounds the square off.
    ::SetPixel(dc, block.left, block.top, face);
    ::SetPixel(dc, block.right - 1, block.top, face);
    ::SetPixel(dc, block.left, block.bottom - 1, face);
    ::SetPixel(dc, block.right - 1, block.bottom - 1, face);
  } else {
    int const top = glyph.top + (innerHeight - 2) / 2;
    RECT const bar{glyph.left + 1, top, glyph.right - 2, top + 2};
    Fill(dc, bar, ::GetSysColor(COLOR_ACTIVECAPTION));
  }

  int const left = r.left;
  int const topEdge = r.top;
  // RECT's right and bottom lie just outside the rectangle, so the last drawn column and row are
  // one less.
  int const right = r.right - 1;
  int const bottom = r.bottom - 1;
  // Pressed and raised swap light and dark edges. Order matters at the corners, where a later line
  // overwrites an earlier one.
  if (pressed) {
    Line(dc, right, topEdge, right, bottom + 1, COLOR_BTNHIGHLIGHT);
    Line(dc, left, bottom, right, bottom, COLOR_BTNHIGHLIGHT);
    Line(dc, left, bottom, left, topEdge, COLOR_3DDKSHADOW);
    Line(dc, left, topEdge, right, topEdge, COLOR_3DDKSHADOW);
    Line(dc, left + 1, bottom - 1, left + 1, topEdge + 1, COLOR_BTNSHADOW);
    Line(dc, left + 1, topEdge + 1, right - 1, topEdge + 1, COLOR_BTNSHADOW);
  } else {
    Line(dc, left, bottom, left, topEdge, COLOR_BTNHIGHLIGHT);
    Line(dc, left, topEdge, right, topEdge, COLOR_BTNHIGHLIGHT);
    Line(dc, right, topEdge, right, bottom + 1, COLOR_3DDKSHADOW);
    Line(dc, left, bottom, right, bottom, COLOR_3DDKSHADOW);
    Line(dc, right - 1, topEdge + 1, right - 1, bottom, COLOR_BTNSHADOW);
    Line(dc, left + 1, bottom - 1, right - 1, bottom - 1, COLOR_BTNSHADOW);
  }
  ::ReleaseDC(HWnd, dc);
}

void TCaptionButton::OnButtonUp(bool inside) {
  if (inside) {
    ::MessageBeep(static_cast<UINT>(-1));
  }
}

bool TCaptionButton::OnMessage(MSG& msg) {
  switch (msg.message) {
  case WM_MOUSEMOVE: {
    // The casts to short keep the sign: under capture the pointer can be left of or above the
    // client area, which gives negative coordinates.
    POINT point{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    ::ClientToScreen(msg.hwnd, &point);
    CursorPos = TPoint(point);
    // Replaces all the flags, so a move that reports the left button up ends the press even if no
    // button-up message was seen.
    MouseKeys = static_cast<unsigned>(msg.wParam);
    break;
  }
  case WM_LBUTTONUP:
    MouseKeys &= ~static_cast<unsigned>(MK_LBUTTON);
    break;
  default:
    break;
  }
  return false;
}

bool TCaptionButton::MessageHook(MSG& msg, void* button) {
  return static_cast<TCaptionButton*>(button)->OnMessage(msg);
}

void TCaptionButton::DoButtonLoop() {
  if (HWnd == nullptr) {
    return;
  }
  PaintButton(true);
  // Set by hand because the loop has not seen a button-down message; without it the test after the
  // first pump could end the press at once.
  MouseKeys |= MK_LBUTTON;
  ::SetCapture(HWnd);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // Gives a release without any mouse move a real position to be judged by.
  CursorPos = TPoint(cursor);
  bool inside = true;
  // Window is not null here, since Init takes HWnd only from an existing window.
  TApplication* const app = Window->GetApplication();
  MSG msg;
  // A quit stays in the queue for the loop that owns it.
  while (!::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
    if (::GetCapture() != HWnd) {
      break;
    }
    if (app) {
      app->PumpWaitingMessages(&TCaptionButton::MessageHook, this);
    } else {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // This pump has already removed the quit, so it is posted again; the outer loop's
        // condition then finds it and stops.
        if (msg.message == WM_QUIT) {
          ::PostQuitMessage(static_cast<int>(msg.wParam));
          break;
        }
        if (!OnMessage(msg)) {
          ::TranslateMessage(&msg);
          UvelleDispatchMessage(msg);
        }
      }
    }
    if ((MouseKeys & MK_LBUTTON) == 0) {
      break;
    }
    bool const now = IsInButton(&CursorPos);
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (now != inside) {
      inside = now;
      PaintButton(inside);
    }
    // Messages peeked at but left in the queue would not wake the wait.
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ::WaitMessage();
    }
  }
  PaintButton(false);
  if (::GetCapture() == HWnd) {
    ::ReleaseCapture();
  }
  // Called after the button is drawn up and the capture is given back, so an override starts with
  // the mouse free.
  OnButtonUp(IsInButton(&CursorPos));
}
