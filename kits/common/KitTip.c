#include "KitTip.h"

#include "KitClass.h"

#define TIP_MARGIN 3
/* The watch of the pointer while a tip shows: its timer on the control, an
   id no kit uses for its own timers, and how often it looks. */
#define TIP_WATCH_TIMER 0x4B54
#define TIP_WATCH_MS 100
/* Longer texts wrap at this width. */
#define TIP_WIDTH 400

static LRESULT CALLBACK TipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_NCHITTEST:
    return HTTRANSPARENT;
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC const dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    HBRUSH const back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(dc, &area, back);
    DeleteObject(back);
    int const length = GetWindowTextLengthA(window);
    char* const text = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)length + 1);
    if (text) {
      GetWindowTextA(window, text, length + 1);
      HGDIOBJ const old = SelectObject(dc, (HFONT)GetWindowLongPtrA(window, 0));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      InflateRect(&area, -TIP_MARGIN, -1);
      DrawTextA(dc, text, -1, &area, DT_NOPREFIX | DT_WORDBREAK | DT_EXPANDTABS);
      SelectObject(dc, old);
      HeapFree(GetProcessHeap(), 0, text);
    }
    EndPaint(window, &paint);
    return 0;
  }
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

/* The window memory holds the font the text is drawn in. */
int KitRegisterTipClass(HINSTANCE instance, char const* name) {
  return KitRegisterClass(instance, name, TipProc, CS_SAVEBITS, sizeof(HFONT), NULL);
}

/* The system keeps one leave watch a thread. When another window of the
   thread asks for its own while the system still places the pointer over the
   control (the pointer's position can lag behind the move that reached the
   other window), the control's watch ends without its WM_MOUSELEAVE and the
   tip would stay. So a shown tip watches the pointer itself, as the system's
   tooltips do, and tells the control the leave that did not come. */
static void CALLBACK WatchPointer(HWND control, UINT message, UINT_PTR timer, DWORD time) {
  (void)message;
  (void)time;
  POINT at;
  if (!GetCursorPos(&at)) {
    return;
  }
  HWND const under = WindowFromPoint(at);
  RECT client;
  GetClientRect(control, &client);
  ScreenToClient(control, &at);
  if ((under == control || IsChild(control, under)) && PtInRect(&client, at)) {
    return;
  }
  KillTimer(control, timer);
  PostMessageA(control, WM_MOUSELEAVE, 0, 0);
}

void KitShowTip(HWND* tip, char const* className, HWND control, HFONT font, char const* text) {
  if (*tip == NULL) {
    *tip = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, "",
                           WS_POPUP | WS_BORDER, 0, 0, 0, 0, GetAncestor(control, GA_ROOT), NULL,
                           (HINSTANCE)GetWindowLongPtrA(control, GWLP_HINSTANCE), NULL);
    if (*tip == NULL) {
      return;
    }
  }
  SetWindowLongPtrA(*tip, 0, (LONG_PTR)font);
  SetWindowTextA(*tip, text);
  HDC const dc = GetDC(*tip);
  HGDIOBJ const old = SelectObject(dc, font);
  RECT area = {0, 0, TIP_WIDTH, 0};
  DrawTextA(dc, text, -1, &area, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(*tip, dc);
  area.right += 2 * TIP_MARGIN;
  area.bottom += 2;
  AdjustWindowRectEx(&area, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
  int const width = area.right - area.left;
  int const height = area.bottom - area.top;
  /* Below the pointer, kept on the screen the pointer is on. */
  POINT at;
  GetCursorPos(&at);
  int x = at.x;
  int y = at.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4;
  MONITORINFO monitor;
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor)) {
    RECT const* const work = &monitor.rcWork;
    if (x + width > work->right) {
      x = work->right - width;
    }
    if (x < work->left) {
      x = work->left;
    }
    if (y + height > work->bottom) {
      y = at.y - height - 4;
    }
  }
  SetWindowPos(*tip, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(*tip, NULL, TRUE);
  SetTimer(control, TIP_WATCH_TIMER, TIP_WATCH_MS, WatchPointer);
}

void KitHideTip(HWND control, UINT_PTR timer, HWND tip) {
  KillTimer(control, timer);
  KillTimer(control, TIP_WATCH_TIMER);
  if (tip && IsWindowVisible(tip)) {
    ShowWindow(tip, SW_HIDE);
  }
}

void KitTrackLeave(HWND control, int* tracking) {
  if (*tracking) {
    return;
  }
  TRACKMOUSEEVENT track;
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = control;
  track.dwHoverTime = 0;
  *tracking = TrackMouseEvent(&track) != 0;
}
