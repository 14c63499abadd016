/*
 * Switches the active MDI child while a drag passes over the desktop and keeps the child to go
 * back to in gSavedChild. OnTheFlyMdiActivate updates gSavedChild before it activates a child and
 * then derives the suspension of automatic scrolling from it; the start and end hooks clear both.
 */
#include "framework/shell/OnTheFlyActivation.h"

#include "framework/controls/ScrollBar.h"
#include "framework/docview/TDocManager.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"

namespace {

TMDIChild* gSavedChild = nullptr;

void Forget() {
  gSavedChild = nullptr;
  SetAutoScrollSuspended(false);
}

TMDIChild* ChildUnder(TPoint const& screenPoint) {
  POINT const point{screenPoint.x, screenPoint.y};
  // Climbs from the innermost window to the enclosing child; when there is none, the frame's tab
  // under the cursor is tried.
  for (HWND window = ::WindowFromPoint(point); window; window = ::GetParent(window)) {
    if (auto* const child = dynamic_cast<TMDIChild*>(::GetWindowPtr(window))) {
      return child;
    }
  }
  TDocManager* const manager = DocManager();
  if (manager && manager->GetFrameWindow()) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return manager->GetFrameWindow()->GetMdiChildFromTab(TPoint(cursor.x, cursor.y));
  }
  return nullptr;
}

void Activate(MDIClient& client, TMDIChild& child) {
  client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child.GetHandle()), 0);
  ::UpdateWindow(child.GetHandle());
}

} // namespace

void InitOnTheFlyMdiActivate() {
  Forget();
}

void EndOnTheFlyMdiActivate() {
  Forget();
}

TMDIChild* GetOnTheFlySavedChild() {
  return gSavedChild;
}

void OnTheFlyMdiActivate(TPoint const& screenPoint, int mode) {
  TDocManager* const manager = DocManager();
  MDIClient* const client = MDIClient::Of(manager);
  if (client == nullptr) {
    return;
  }
  if (mode <= 0) {
    if (TMDIChild* const target = ChildUnder(screenPoint)) {
      TMDIChild* const active = client->GetActiveMDIChild();
      if (target != active) {
        if (mode < 0) {
          gSavedChild = nullptr;
        } else if (gSavedChild == nullptr) {
          // With A active, moving over B saves A; moving on to C keeps A, and reaching A clears
          // it.
          gSavedChild = active;
        } else if (target == gSavedChild) {
          gSavedChild = nullptr;
        }
        Activate(*client, *target);
      }
      SetAutoScrollSuspended(gSavedChild != nullptr);
      return;
    }
  }
  // Also reached in mode 0 or below when no child is found at the point.
  if (gSavedChild) {
    TMDIChild* const saved = gSavedChild;
    gSavedChild = nullptr;
    Activate(*client, *saved);
  }
  SetAutoScrollSuspended(gSavedChild != nullptr);
}
