// The smaller services of every window: the settings file it names, user
// events on the nearest framed window, the thread's auto-close popup and
// pre-processing hooks, focus restoring, the caption, and scroll-bar access.
#include "framework/window/TWindow.h"

#include "foundation/files/TFileName.h"
#include "framework/graphics/TPalette.h"
#include "framework/window/TFocusSaver.h"
#include "framework/window/TUIThreadData.h"

#include <cstring>
#include <shellapi.h>
#include <string>

namespace {

// Supplies smaller window services that mostly delegate to the window tree, the thread's data or
// the system. Settings calls travel down through the children, while a user event climbs the
// parents to the nearest framed window. The auto-close popup and the skipped focus window are kept
// once per UI thread, so a later registration replaces the earlier one. The caption lives both in
// Title and in the system window, and SetCaption brings the second in line with the first.
// Scroll-bar calls keep no copy and go to the system each time.
constexpr char kConfigFolder[] = "System\\WinConfig\\";
constexpr char kConfigExtension[] = ".set";

} // namespace

// --- Settings ---------------------------------------------------------------

bool TWindow::GetConfigFileName(TFileName& name) {
  // On false the caller's name is left untouched, so the result has to be checked before the name
  // is used.
  if (Identity == nullptr || Identity[0] == '\0') {
    return false;
  }
  // An Identity of "Main" gives "System\WinConfig\Main.set", taken relative to the application.
  std::string const relative = std::string(kConfigFolder) + Identity + kConfigExtension;
  name = TFileName::CreateApplicationRelative(relative.c_str());
  return true;
}

namespace {
// Saving and loading both pass the settings on to every child.
void ConfigToChildren(TWindow& window, void (TWindow::*visit)(TConfig&, long), TConfig& config,
                      long data) {
  // ForEach hands its callback a single pointer, so the member function and its arguments travel
  // together. The struct lives on this stack frame and must not be kept after ForEach returns.
  struct TArgs {
    void (TWindow::*Visit)(TConfig&, long);
    TConfig* Config;
    long Data;
  } args{visit, &config, data};
  window.ForEach(
      [](TWindow* child, void* p) {
        auto& a = *static_cast<TArgs*>(p);
        (child->*a.Visit)(*a.Config, a.Data);
      },
      &args);
}
} // namespace

// Stores nothing for this window itself. A child that runs this same code passes the call on to
// its own children, so the walk goes down the tree.
void TWindow::OnSaveConfig(TConfig& config, long data) {
  ConfigToChildren(*this, &TWindow::OnSaveConfig, config, data);
}

void TWindow::OnLoadConfig(TConfig& config, long data) {
  ConfigToChildren(*this, &TWindow::OnLoadConfig, config, data);
}

// --- User events --------------------------------------------------------------

TWindow* GetParentFrameWindow(TWindow* window) {
  // The search starts at the window itself, so a window whose own style matches is returned. It
  // reads the style held in the attributes, not the one of the live handle.
  for (TWindow* w = window; w; w = w->GetParentO()) {
    if ((w->GetAttr().Style & WS_CAPTION) != 0) {
      return w;
    }
  }
  return nullptr;
}

void TWindow::NotifyUserEvent() {
  if (TWindow* const frame = GetParentFrameWindow(this)) {
    frame->SetIntFlag(0x2);
  }
}

// --- Thread-wide hooks ----------------------------------------------------------

void SetAutoClosePopupWindow(TWindow* window) {
  TUIThreadData* const data = GetUIThreadData();
  if (data == nullptr) {
    return;
  }
  // Both marks belong to the registered popup, so they are cleared with each registration, and a
  // null window leaves none registered.
  data->AutoClosePopup = window;
  data->AutoClosePopupVisited = false;
  data->AutoClosePopupUsed = false;
  // A timer still running was started for the earlier registration. Clearing its id keeps a later
  // call from killing it again.
  if (data->AutoClosePopupTimer != 0) {
    ::KillTimer(nullptr, data->AutoClosePopupTimer);
    data->AutoClosePopupTimer = 0;
  }
}

void SetAutoClosePopupUsed(TWindow* window, bool used) {
  TUIThreadData* const data = GetUIThreadData();
  // Only the popup registered now may change its mark; a late call for an earlier one is ignored.
  // The null test matters because with no popup registered a null window would compare equal.
  if (data && window && data->AutoClosePopup == window) {
    data->AutoClosePopupUsed = used;
  }
}

void SetAutoClosePopupVisited(TWindow* window, bool visited) {
  TUIThreadData* const data = GetUIThreadData();
  if (data && window && data->AutoClosePopup == window) {
    data->AutoClosePopupVisited = visited;
  }
}

void SetFocusWindowForWhichToSkipPreProcess(HWND window) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->SkipPreProcessFocus = window;
  }
}

// --- Focus ------------------------------------------------------------------------

TFocusSaver::TFocusSaver() : Focus(::GetFocus()) {}

TFocusSaver::~TFocusSaver() {
  // The saved window may have been destroyed since the constructor ran, in which case the focus
  // stays where it is.
  if (Focus == nullptr || !::IsWindow(Focus)) {
    return;
  }
  if (TWindow* const window = ::GetWindowPtr(Focus)) {
    window->SetFocus();
  } else {
    ::SetFocus(Focus);
  }
}

// --- Caption and texts --------------------------------------------------------------

bool TWindow::SetCaption(char const* text) {
  // Compares pointers, not characters: passing Title itself shows the stored caption again without
  // copying it.
  if (text != Title) {
    SetTitleCopy(text);
  }
  if (Handle == nullptr) {
    return false;
  }
  // Title may hold a resource number in place of a pointer, which must not be read as a string.
  char const* const title = IS_INTRESOURCE(Title) ? "" : Title;
  // The system's text is set only when it differs, and true is returned only in that case.
  if (std::strcmp(GetWindowText(Handle).c_str(), title ? title : "") == 0) {
    return false;
  }
  SetWindowText(title);
  return true;
}

TString<char> TWindow::GetWindowText(HWND handle) {
  if (handle == nullptr) {
    return TString<char>();
  }
  int const length = ::GetWindowTextLengthA(handle);
  if (length <= 0) {
    return TString<char>();
  }
  // One extra place holds the terminator. The reported length can exceed the real one, so the
  // result is cut to the count actually read.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int const read = ::GetWindowTextA(handle, text.data(), length + 1);
  return TString<char>(text.c_str(), TLength(static_cast<unsigned long>(read > 0 ? read : 0)));
}

TString<unsigned short> TWindow::GetWindowTextW(HWND handle) {
  return TString<unsigned short>(GetWindowText(handle).c_str());
}

// --- Scroll bars ----------------------------------------------------------------------

namespace {

SCROLLINFO ScrollInfo(UINT mask) {
  // Zeroed so that a query that fails yields 0, not leftover stack contents. The mask limits each
  // call to one property, so setting the position leaves range and page alone.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

} // namespace

int TWindow::GetScrollPos(int bar) const {
  SCROLLINFO info = ScrollInfo(SIF_POS);
  ::GetScrollInfo(Handle, bar, &info);
  return info.nPos;
}

int TWindow::SetScrollPos(int bar, int pos, bool redraw) {
  // Read before the change, because the caller gets the previous position back.
  int const old = GetScrollPos(bar);
  SCROLLINFO info = ScrollInfo(SIF_POS);
  info.nPos = pos;
  ::SetScrollInfo(Handle, bar, &info, redraw);
  return old;
}

void TWindow::GetScrollRange(int bar, int& min, int& max) const {
  SCROLLINFO info = ScrollInfo(SIF_RANGE);
  ::GetScrollInfo(Handle, bar, &info);
  min = info.nMin;
  max = info.nMax;
}

void TWindow::SetScrollRange(int bar, int min, int max, bool redraw) {
  SCROLLINFO info = ScrollInfo(SIF_RANGE);
  info.nMin = min;
  info.nMax = max;
  ::SetScrollInfo(Handle, bar, &info, redraw);
}

int TWindow::GetScrollPage(int bar) const {
  SCROLLINFO info = ScrollInfo(SIF_PAGE);
  ::GetScrollInfo(Handle, bar, &info);
  return static_cast<int>(info.nPage);
}

void TWindow::SetScrollPage(int bar, int page, bool redraw) {
  SCROLLINFO info = ScrollInfo(SIF_PAGE);
  info.nPage = static_cast<UINT>(page);
  ::SetScrollInfo(Handle, bar, &info, redraw);
}

// The caller fills in cbSize and fMask before the call.
void TWindow::GetScrollInfo(int bar, SCROLLINFO* info) const {
  ::GetScrollInfo(Handle, bar, info);
}

void TWindow::SetScrollInfo(int bar, SCROLLINFO* info, bool redraw) {
  ::SetScrollInfo(Handle, bar, info, redraw);
}

// --- Other ------------------------------------------------------------------------------

unsigned TWindow::GetDlgItemInt(int id, bool* translated, bool isSigned) const {
  BOOL ok = FALSE;
  unsigned const value = ::GetDlgItemInt(Handle, id, &ok, isSigned);
  // A failed conversion also returns 0, so only this flag tells it from a real 0.
  if (translated) {
    *translated = ok != FALSE;
  }
  return value;
}

bool TWindow::GetUpdateRgn(TRegion& region, bool erase) const {
  // The region must already have a handle, since the system copies into an existing one. An empty
  // update region still counts as success.
  return ::GetUpdateRgn(Handle, static_cast<HRGN>(region.GetHandle()), erase) != ERROR;
}

void TWindow::DragAcceptFiles(bool accept) {
  ::DragAcceptFiles(Handle, accept);
}

int TWindow::MessageBoxA(char const* text, char const* caption, unsigned type) {
  return Application ? Application->MessageBoxA(Handle, text, caption, type) : 0;
}

TApplication::TCurrentEvent& TWindow::GetCurrentEvent() {
  // Needs Application to be set, unlike MessageBoxA, which returns 0 without it.
  return Application->GetCurrentEvent();
}
