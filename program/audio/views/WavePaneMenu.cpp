// The context menu of a wave pane: the first popup of menu resource 102,
// without the overview's shadow-bar items in a main view.
#include "framework/window/RunPostedMessages.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveNavigationCommands.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

namespace {

constexpr int kPaneMenu = 102;
constexpr UINT kCmShadowBarFirst = kCmShadowBarTop;
constexpr int kOverviewItems = 3;

// The frame window that owns the menu, so that its enablers run.
HWND FrameOf(TWindow& window) {
  HWND frame = window.GetHandle();
  while (frame != nullptr && (::GetWindowLongA(frame, GWL_STYLE) & WS_CHILD) != 0)
    frame = ::GetParent(frame);
  return frame;
}

void RemoveOverviewItems(HMENU popup) {
  int const count = ::GetMenuItemCount(popup);
  HMENU const display = count >= 2 ? ::GetSubMenu(popup, count - 2) : nullptr;
  if (display == nullptr)
    return;
  for (int item = 0; item < ::GetMenuItemCount(display); ++item) {
    if (::GetMenuItemID(display, item) != kCmShadowBarFirst)
      continue;
    for (int i = 0; i < kOverviewItems && item < ::GetMenuItemCount(display); ++i)
      ::DeleteMenu(display, static_cast<UINT>(item), MF_BYPOSITION);
    return;
  }
}

} // namespace

void TrackWavePaneMenu(WavePane& pane, TPoint const& point) {
  WaveView& view = pane.GetView();
  if (GetActiveDoubleView() != &view.GetDoubleView())
    return;
  TModule* const module = GetLocalizedRsc();
  HMENU const menu =
      module != nullptr ? ::LoadMenuA(module->GetHandle(), MAKEINTRESOURCEA(kPaneMenu)) : nullptr;
  if (menu == nullptr)
    return;
  HMENU const popup = ::GetSubMenu(menu, 0);
  if (!view.IsOverview())
    RemoveOverviewItems(popup);
  HWND const handle = pane.GetHandle();
  POINT screen{point.x, point.y};
  ::ClientToScreen(handle, &screen);
  ContextMenuOwner = handle;
  ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, FrameOf(pane),
                   nullptr);
  // The chosen command arrives as a posted message: it runs while the pane
  // is still the menu's owner.
  RunPostedMessages();
  if (ContextMenuOwner == handle)
    ContextMenuOwner = nullptr;
  ::DestroyMenu(menu);
  // The command may have closed the view, and the pump deletes the windows
  // condemned meanwhile.
  if (::IsWindow(handle))
    pane.SetFocus();
}
