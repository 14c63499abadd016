/*
 * Turns actions on a row of tabs into actions on MDI children. The child behind a tab is read from
 * the tab's item data through Kit, which also fetches counts, texts and rectangles. A switch of
 * tabs arrives as a kit notification and ends in WM_MDIACTIVATE sent to the child's MDI client; a
 * double-click changes the window state of the current tab's child. While ActivatingFromFrame is
 * set, both are suppressed, so code that selects a tab itself can do so without activating a child
 * in turn. Drags look up the tab under the cursor's screen position.
 */
#include "framework/frames/TMdiTabControl.h"

#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDropTarget.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "kits/tabrix/SftTabs.h"

#include <windowsx.h>

DEFINE_RESPONSE_TABLE1(TMdiTabControl, TSftTabs)
EV_NOTIFY(SFTTABSN_SWITCHED, kOwnNotificationId, TabSwitched, v), END_RESPONSE_TABLE;

TMdiTabControl::TMdiTabControl(TDecoratedFrame* frame, int id, int x, int y, int w, int h)
    : TSftTabs(frame, id, x, y, w, h), TDropTarget(this), Frame(frame) {
  BkgndBitmap = BkgndDockingEdge;
}

TMdiTabControl::~TMdiTabControl() = default;

void TMdiTabControl::SetupWindow() {
  TSftTabs::SetupWindow();
}

void TMdiTabControl::CleanupWindow() {
  TSftTabs::CleanupWindow();
}

// Without a window the answer is 0, which the callers take as nothing there: no tabs, no tab info,
// an empty text, no scrolling.
LRESULT TMdiTabControl::Kit(UINT message, WPARAM wParam, LPARAM lParam) {
  return Handle ? SftTabs_WndProc(Handle, message, wParam, lParam) : 0;
}

int TMdiTabControl::GetTabCount() {
  return static_cast<int>(Kit(SFTTABSM_GETTABCOUNT));
}

int TMdiTabControl::GetCurrentTab() {
  return static_cast<int>(Kit(SFTTABSM_GETCURRENTTAB));
}

// Compares the stored pointers only, so the child is not dereferenced. A tab whose info cannot be
// read is passed over.
int TMdiTabControl::FindTab(TMDIChild const* child) {
  int const count = GetTabCount();
  for (int i = 0; i < count; ++i) {
    SFTTABS_TAB tab{};
    if (Kit(SFTTABSM_GETTABINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab)) &&
        reinterpret_cast<TMDIChild const*>(tab.ItemData) == child) {
      return i;
    }
  }
  return -1;
}

TMDIChild* TMdiTabControl::GetTabChild(int index) {
  SFTTABS_TAB tab{};
  if (index < 0 ||
      !Kit(SFTTABSM_GETTABINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
    return nullptr;
  }
  return reinterpret_cast<TMDIChild*>(tab.ItemData);
}

TRect TMdiTabControl::GetTabRect(int index) {
  SFTTABS_TAB tab{};
  if (index < 0 ||
      !Kit(SFTTABSM_GETTABINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
    return TRect(0, 0, 0, 0);
  }
  // The kit reports a corner and a size, while TRect takes two corners: Left 100 and Width 80 give
  // a right edge of 180.
  return TRect(tab.Left, tab.Top, tab.Left + tab.Width, tab.Top + tab.Height);
}

namespace {

// Asks twice, first with a null buffer for the length, then with a buffer to fill. A length of 5
// allocates 6 characters, to leave room for the terminating null, and the string is then cut back
// to 5.
std::string KitText(TMdiTabControl& strip, UINT message, int index) {
  LRESULT const length = strip.Kit(message, static_cast<WPARAM>(index), 0);
  if (length <= 0) {
    return std::string();
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  strip.Kit(message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

} // namespace

std::string TMdiTabControl::GetTabText(int index) {
  return KitText(*this, SFTTABSM_GETTABTEXT, index);
}

std::string TMdiTabControl::GetTabTip(int index) {
  return KitText(*this, SFTTABSM_GETTABTIP, index);
}

int TMdiTabControl::GetRowThickness() {
  SFTTABS_CONTROL control{};
  Kit(SFTTABSM_GETCONTROLINFO, 0, reinterpret_cast<LPARAM>(&control));
  return control.RowThickness;
}

void TMdiTabControl::TabSwitched() {
  if (ActivatingFromFrame != 0) {
    return;
  }
  TMDIChild* const child = GetTabChild(GetCurrentTab());
  TWindow* const client = child ? child->GetParentO() : nullptr;
  // The message goes to the child's parent and names the child by its handle, so nothing is sent
  // unless both have a window.
  if (child && child->GetHandle() && client && client->GetHandle()) {
    ::SendMessageA(client->GetHandle(), WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(child->GetHandle()), 0);
  }
}

void TMdiTabControl::MaximizeOrRestoreCurrent() {
  TMDIChild* const child = GetTabChild(GetCurrentTab());
  if (child == nullptr || child->GetHandle() == nullptr) {
    return;
  }
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be set before the call.
  placement.length = sizeof placement;
  ::GetWindowPlacement(child->GetHandle(), &placement);
  // A minimized or maximized child is restored and any other is maximized, so two double-clicks on
  // a normal child maximize it and bring it back.
  bool const restore = placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE ||
                       placement.showCmd == SW_SHOWMAXIMIZED;
  ::ShowWindow(child->GetHandle(), restore ? SW_RESTORE : SW_MAXIMIZE);
  ::SetFocus(child->GetHandle());
}

bool TMdiTabControl::IsOnScrollArrow(TPoint const& clientPoint) {
  SFTTABS_SCROLL scroll{};
  if (!Kit(SFTTABSM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&scroll)) || !scroll.Scrolling) {
    return false;
  }
  POINT const point{clientPoint.x, clientPoint.y};
  return ::PtInRect(&scroll.Back, point) || ::PtInRect(&scroll.Forward, point);
}

LRESULT TMdiTabControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Quick presses on the row's scroll arrows scroll it, whatever their pace.
  if (msg == WM_LBUTTONDBLCLK && ActivatingFromFrame == 0 &&
      !IsOnScrollArrow(TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) {
    MaximizeOrRestoreCurrent();
  }
  // The base still gets the double-click after it has been acted on here.
  return TSftTabs::WindowProc(msg, wParam, lParam);
}

// Ignores both arguments and reads the cursor itself, because the frame's lookup is given a screen
// position. DropCode is left equal to the result.
EDropRegionType TMdiTabControl::FindDropRegion(TDropableItem const&, TPoint const&) {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  bool const overTab = Frame && Frame->GetMdiChildFromTab(TPoint(cursor.x, cursor.y)) != nullptr;
  DropCode = overTab ? ActivationRegion : NoDropRegion;
  return overTab ? ActivationRegion : NoDropRegion;
}

int TMdiTabControl::MapRegionToCursorId(TDropableItem const&) const {
  return kMdiTabDragCursorId;
}

void TMdiTabControl::OnMovingOverDropRegion(TDropableItem const&, TPoint const* clientPoint) {
  if (clientPoint == nullptr) {
    return;
  }
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // The activation callback may be unset, and then moving over a tab does nothing.
  if (TMdiDragActivation const& activation = GetMdiDragActivation(); activation.ActivateAt) {
    activation.ActivateAt(TPoint(cursor.x, cursor.y), -1);
  }
}
