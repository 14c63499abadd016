/*
 * Runs the shell's MDI desktop. Construction registers it with the document manager and installs
 * the drag activation hooks; destruction frees a band that is still running. The tile and cascade
 * commands are posted back to the desktop's own window as framework commands, and their enablers
 * scan the children. The three mouse handlers share Band: a press creates it, moves feed it, and
 * the release, or a move or press that shows the release was missed, deletes it and delivers its
 * rectangle.
 */
#include "framework/shell/MDIClient.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/frames/TDropTarget.h"
#include "framework/graphics/TIcon.h"
#include "framework/mdi/Rubber.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/OnTheFlyActivation.h"
#include "framework/window/TCommandEnabler.h"

#include <mmsystem.h>

#include <cstdint>

namespace {

// The framework cursors of the gesture.
constexpr int kRubberCursor = 17000;
constexpr int kArrowCursor = 32000;
// A child that is shown as a child window (not a popup).
constexpr DWORD kChildVisibilityMask = 0xD0000000;
// The mask covers the popup, child and visible style bits: child and visible must be set and popup
// clear, so a hidden child, 0x40000000, does not match.
constexpr DWORD kShownChild = 0x50000000;

bool IsOpenChild(TWindow* child) {
  return (child->GetAttr().Style & kChildVisibilityMask) == kShownChild && child->GetHandle() &&
         !::IsIconic(child->GetHandle());
}

bool IsIconicChild(TWindow* child) {
  return child->GetHandle() && ::IsIconic(child->GetHandle());
}

} // namespace

DEFINE_RESPONSE_TABLE1(MDIClient, TMDIClient)
EV_COMMAND_ENABLE(kCmTile, CeIfOpen), EV_COMMAND(kCmTile, CmTile),
    EV_COMMAND_ENABLE(kCmMdiTileHoriz, CeIfOpen), EV_COMMAND_ENABLE(kCmCascade, CeIfOpen),
    EV_COMMAND(kCmCascade, CmCascade), EV_COMMAND_ENABLE(kCmMdiArrangeIcons, CeIfAnyIcon),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT), END_RESPONSE_TABLE;

MDIClient::MDIClient(TModule* module) : TMDIClient(module) {
  // A drag over the frame activates the children of this desktop.
  SetMdiDragActivation({&InitOnTheFlyMdiActivate, &EndOnTheFlyMdiActivate, &OnTheFlyMdiActivate});
  if (TDocManager* const manager = DocManager()) {
    manager->SetMDIClient(this);
  }
}

MDIClient::~MDIClient() {
  delete Band;
}

void MDIClient::ShowChildTab(HWND child, bool shown) {
  // A child of another class fails the cast and is ignored.
  if (auto* const mdiChild = dynamic_cast<MDIChild*>(GetWindowPtr(child))) {
    mdiChild->NotifyTabControl(shown);
  }
}

MDIClient* MDIClient::Of(TDocManager const* manager) {
  return manager ? dynamic_cast<MDIClient*>(manager->GetMDIClient()) : nullptr;
}

// Posted rather than sent, so the framework's tile command runs after the current message has been
// handled.
void MDIClient::CmTile() {
  ::PostMessageA(Handle, WM_COMMAND, kCmMdiTile, 0);
}

void MDIClient::CmCascade() {
  ::PostMessageA(Handle, WM_COMMAND, kCmMdiCascade, 0);
}

void MDIClient::CeIfOpen(TCommandEnabler& enabler) {
  enabler.Enable(FirstThat([](TWindow* child, void*) { return IsOpenChild(child); }) != nullptr);
}

void MDIClient::CeIfAnyIcon(TCommandEnabler& enabler) {
  enabler.Enable(FirstThat([](TWindow* child, void*) { return IsIconicChild(child); }) != nullptr);
}

void MDIClient::CmMinimizeAll() {
  ForEach([](TWindow* child, void*) {
    // The live window style is read, and a child without a minimize box stays as it is.
    if (child->GetHandle() &&
        (::GetWindowLongPtrA(child->GetHandle(), GWL_STYLE) & WS_MINIMIZEBOX) != 0) {
      child->ShowWindow(SW_MINIMIZE);
    }
  });
}

void MDIClient::CmCloseAll() {
  CloseAll();
}

void MDIClient::CloseAll() {
  TDocManager* const manager = DocManager();
  // The destructor clears ClosingAll on each way out: a refusing master document, an exception, or
  // the normal end.
  struct TFlag {
    TDocManager* Manager;
    ~TFlag() {
      if (Manager) {
        Manager->ClosingAll = false;
      }
    }
  } flag{manager};
  if (manager) {
    manager->ClosingAll = true;
  }
  try {
    TDocument* const master = manager ? manager->FindMasterDoc() : nullptr;
    // A refusal leaves the children open; without a master document, closing starts with the
    // children.
    if (master && !master->Close()) {
      return;
    }
    CloseChildren();
  } catch (...) {
    // Closing all is a user's wish that may be half done: what failed has
    // reported itself, and the desktop stays usable.
  }
}

void MDIClient::EnsureNoMaximizedMDIChild() {
  TMDIChild* const child = GetActiveMDIChild();
  if (child == nullptr) {
    return;
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(child->GetHandle(), &placement);
  if (placement.showCmd == SW_SHOWMAXIMIZED) {
    child->ShowWindow(SW_RESTORE);
    if (Application) {
      Application->PumpWaitingMessages();
    }
  }
}

void MDIClient::EvLButtonDown(unsigned modKeys, TPoint& point) {
  // A band that still exists at a press missed its release: this press finishes it and starts no
  // other.
  if (Band) {
    EvLButtonUp(modKeys, point);
    return;
  }
  AnchorPoint = point;
  std::uint32_t const now = timeGetTime();
  // The second press of a quick pair starts nothing; the one after it does.
  if (static_cast<std::int32_t>(now) < static_cast<std::int32_t>(LastPressTime + kQuickPressTime)) {
    LastPressTime = 0;
    return;
  }
  // Stored before permission is asked, so a refused press also counts for the next quick pair.
  // With presses at 1000 and 1200, 1200 is below 1300: the second is dropped and the time becomes
  // 0.
  LastPressTime = now;
  try {
    TDocManager* const manager = DocManager();
    if (manager == nullptr) {
      return;
    }
    TView* const view = manager->FindActiveView();
    // The document manager is asked only when no view is active.
    if (!(view ? view->OnStartRubber() : manager->OnStartRubber())) {
      return;
    }
    Band = new ::Rubber(*this, 0);
    TRect bounds = GetWindowRect();
    Band->Start(AnchorPoint, &bounds);
    Uvelle::SetFrameworkCursor(kRubberCursor);
  } catch (...) {
    // A press on the desktop must not stop the program: the gesture simply
    // does not start.
  }
}

void MDIClient::EvMouseMove(unsigned modKeys, TPoint& point) {
  if (Band == nullptr) {
    TWindow::EvMouseMove(modKeys, point);
    return;
  }
  if (modKeys & MK_LBUTTON) {
    Band->Track(modKeys, point);
  } else {
    // A move without the left button means the release never arrived here, so the band ends now.
    EvLButtonUp(modKeys, point);
  }
}

void MDIClient::EvLButtonUp(unsigned modKeys, TPoint& point) {
  if (Band == nullptr) {
    TWindow::EvLButtonUp(modKeys, point);
    return;
  }
  TRect rect = Band->GetRect();
  delete Band;
  // Cleared before the rectangle is delivered, so a receiver that handles messages finds no
  // running band.
  Band = nullptr;
  // The band measures in screen coordinates, while the receivers get client coordinates.
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ScreenToClient(Handle, &corners[0]);
  ::ScreenToClient(Handle, &corners[1]);
  rect = TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  // Both limits are exclusive: 101 by 71 is delivered, 100 by 200 is not.
  if (rect.Width() > kMinRubberWidth && rect.Height() > kMinRubberHeight) {
    if (TDocManager* const manager = DocManager()) {
      if (TView* const view = manager->FindActiveView()) {
        view->OnEndRubber(rect);
      } else {
        manager->OnEndRubber(rect);
      }
    }
  }
  ReleaseCapture();
  Uvelle::SetFrameworkCursor(kArrowCursor);
}
