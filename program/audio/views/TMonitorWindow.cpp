/*
 * Gives a tool window a remembered frame, limits on its content size and folding by a double-click
 * on the caption. ShowToolWindow keeps one instance per holder: it creates the window through a
 * factory or reuses the one the holder names. Setup loads the stored frame; cleanup saves it and
 * then clears the holder, so the next request makes a new window.
 */
#include "program/audio/views/TMonitorWindow.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TSystem.h"
#include "framework/window/TCommandEnabler.h"

DEFINE_RESPONSE_TABLE1(TMonitorWindow, TLayoutWindow)
EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER),
    EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNCLButtonDblClk, v_U_POINT), END_RESPONSE_TABLE;

TMonitorWindow::TMonitorWindow(TWindow* parent, TMonitorWindow** holder, char const* caption,
                               char const* identity)
    : TWindow(parent, caption), TLayoutWindow(parent, caption), Holder(holder) {
  Attr.Style = 0x86CC0000 & ~static_cast<std::uint32_t>(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = 300;
  Attr.H = 200;
  SetBkgndColor(TColor::Transparent);
  SetCanBeFold();
  SetIdentity(identity);
}

// The content size is kept as a pointer and read at each resize, so it must stay valid and current
// while the window lives. Null switches the limits off, and a maximum of 0 leaves that direction
// unbounded. A nonzero maximum must not be below the minimum, or both corrections would apply to
// one size.
void TMonitorWindow::SetSizeLimits(TSize const* content, TSize const& minimum,
                                   TSize const& maximum) {
  Content = content;
  Minimum = minimum;
  Maximum = maximum;
}

void TMonitorWindow::SetupWindow() {
  TLayoutWindow::SetupWindow();
  LoadSettings();
}

void TMonitorWindow::CleanupWindow() {
  // Saving comes first because it reads the frame and fold state from the live window.
  SaveSettings();
  TLayoutWindow::CleanupWindow();
  if (Holder != nullptr) {
    *Holder = nullptr;
  }
}

// The hook is asked first, and its true ends the search; otherwise the request goes on to TWindow.
void TMonitorWindow::EvCommandEnable(TCommandEnabler& enabler) {
  if (EnableHook != nullptr && EnableHook(enabler, EnableUser)) {
    return;
  }
  TWindow::EvCommandEnable(enabler);
}

void TMonitorWindow::SaveSettings() {
  TFileName name;
  if (!GetConfigFileName(name)) {
    return;
  }
  try {
    TConfig config("Setup", name, false, TConfig::M_None, false);
    RECT frame{};
    ::GetWindowRect(GetHandle(), &frame);
    config.MoveDown("MainSettings");
    config.SetValue(static_cast<int>(frame.left), "X");
    config.SetValue(static_cast<int>(frame.top), "Y");
    config.SetValue(static_cast<int>(frame.right - frame.left), "W");
    // A folded window's frame has only the folded height. Storing the unfolded height lets the
    // window open at its full size next time.
    int const height = IsFolded() ? static_cast<int>(GetUnfoldedHeight())
                                  : static_cast<int>(frame.bottom - frame.top);
    config.SetValue(height, "H");
    config.MoveUp();
    OnSaveConfig(config, 0);
    // Through the foundation's safe save: a failed write leaves the last
    // good file in place.
    config.Save(name, true);
  } catch (AException const&) {
    // Losing a tool window's position is not worth a message while it closes.
  }
}

void TMonitorWindow::LoadSettings() {
  TFileName name;
  if (!GetConfigFileName(name)) {
    return;
  }
  try {
    TConfig config("Setup", name, false, TConfig::M_None, false);
    // A placement set beforehand wins over the stored frame. This return also skips OnLoadConfig.
    if (Placement != nullptr) {
      return;
    }
    OnLoadConfig(config, 0);
    // The current frame supplies the defaults, so a missing key keeps its present value and a file
    // without any of them changes nothing.
    RECT frame{};
    ::GetWindowRect(GetHandle(), &frame);
    int const x0 = frame.left;
    int const y0 = frame.top;
    int const w0 = frame.right - frame.left;
    int const h0 = frame.bottom - frame.top;
    config.MoveDown("MainSettings");
    int const x = config.GetValue(x0, "X");
    int const y = config.GetValue(y0, "Y");
    int const w = config.GetValue(w0, "W");
    int const h = config.GetValue(h0, "H");
    config.MoveUp();
    // The file is outside bytes: only a rectangle a window could have had.
    bool const plausible = x > -kMaxCoordinate && x < kMaxCoordinate && y > -kMaxCoordinate &&
                           y < kMaxCoordinate && w > 0 && w < kMaxCoordinate && h > 0 &&
                           h < kMaxCoordinate;
    if (!plausible || (x == x0 && y == y0 && w == w0 && h == h0)) {
      return;
    }
    if (TSystem::IsVisible(TRect(x, y, x + w, y + h), -1)) {
      ::SetWindowPos(GetHandle(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } catch (AException const&) {
    // A damaged settings file leaves the window where it was made.
  }
}

// Corrects a proposed size before Windows applies it. Folded windows are exempt, since the minimum
// would force them open again.
void TMonitorWindow::EvWindowPosChanging(WINDOWPOS& position) {
  if (Content != nullptr && GetHandle() != nullptr && (position.flags & SWP_NOSIZE) == 0 &&
      !IsFolded()) {
    RECT frame{};
    ::GetWindowRect(GetHandle(), &frame);
    int const width = frame.right - frame.left;
    int const height = frame.bottom - frame.top;
    if (position.cx != width || position.cy != height) {
      // The borders keep their size, so the content changes by as much as the frame. With a frame
      // 300 wide, content 280 and a minimum of 200, a proposed 150 gives content 130; adding the
      // missing 70 makes the frame 220 and the content exactly 200.
      int const contentWidth = Content->cx + position.cx - width;
      int const contentHeight = Content->cy + position.cy - height;
      if (contentWidth < Minimum.cx) {
        position.cx += Minimum.cx - contentWidth;
      }
      if (contentHeight < Minimum.cy) {
        position.cy += Minimum.cy - contentHeight;
      }
      if (Maximum.cx > 0 && contentWidth > Maximum.cx) {
        position.cx -= contentWidth - Maximum.cx;
      }
      if (Maximum.cy > 0 && contentHeight > Maximum.cy) {
        position.cy -= contentHeight - Maximum.cy;
      }
    }
  }
  TWindow::EvWindowPosChanging(position);
}

void TMonitorWindow::EvNCLButtonDblClk(unsigned hitTest, TPoint& point) {
  if (hitTest == HTCAPTION) {
    // Returning here keeps the default handling of a caption double-click from running as well.
    Fold();
    return;
  }
  TWindow::EvNCLButtonDblClk(hitTest, point);
}

// --- Menu bar -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMonitorWindowMenuBar, TMenuBar)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

TMonitorWindowMenuBar::TMonitorWindowMenuBar(TWindow* parent) : TMenuBar(parent) {
  // The one-pixel margin keeps the gadgets off the line that EvEraseBkgnd draws along the bottom
  // edge.
  SetMargins(TGadgetMargins(TGadgetMargins::Pixels, 0, 0, 0, 1));
}

bool TMonitorWindowMenuBar::EvEraseBkgnd(HDC dc) {
  // The base class erases first, as it would otherwise paint over the line.
  bool const erased = TWindow::EvEraseBkgnd(dc);
  RECT client{};
  ::GetClientRect(GetHandle(), &client);
  HPEN const shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
  // The old pen is kept so it can be selected back, because a pen must not be deleted while a
  // device context holds it.
  HGDIOBJ const old = ::SelectObject(dc, shadow);
  ::MoveToEx(dc, 0, client.bottom - 1, nullptr);
  ::LineTo(dc, client.right, client.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(shadow);
  return erased;
}

// --- Single instance ----------------------------------------------------------------

TMonitorWindow* ShowToolWindow(void* argument, TToolWindowFactory factory, TMonitorWindow** holder,
                               bool show, WINDOWPLACEMENT const* placement, bool bringToTop) {
  // Hiding destroys the window rather than concealing it, and the result is null even when that
  // succeeds.
  if (!show) {
    if (*holder != nullptr) {
      TWindow::ShutDownWindow(*holder);
      *holder = nullptr;
    }
    return nullptr;
  }
  if (*holder == nullptr) {
    TMonitorWindow* const made = factory(argument);
    if (made == nullptr) {
      return nullptr;
    }
    *holder = made;
    // The holder already names the window while Create runs, so a failure must reset it before the
    // object is deleted.
    if (!made->Create()) {
      *holder = nullptr;
      delete made;
      return nullptr;
    }
  }
  TMonitorWindow* const window = *holder;
  ::ShowWindow(window->GetHandle(), SW_RESTORE);
  if (bringToTop) {
    ::BringWindowToTop(window->GetHandle());
  }
  if (placement != nullptr) {
    // The caller's placement is const, and Windows requires the length field to be set, so a copy
    // is completed. Applied after creation, it overrides a frame loaded during setup.
    WINDOWPLACEMENT copy = *placement;
    copy.length = sizeof copy;
    ::SetWindowPlacement(window->GetHandle(), &copy);
  }
  return window;
}
