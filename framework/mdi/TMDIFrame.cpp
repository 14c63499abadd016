/*
 * Binds a frame window to its MDI client, which is held as the frame's ordinary client window and
 * reached by a checked downcast when MDI behaviour is needed. A new frame takes a client object
 * from its caller, while a frame over existing handles makes one itself. Menu changes travel to
 * the client along with the window menu found in them, and commands go first to the active child.
 */
#include "framework/mdi/TMDIFrame.h"

#include "framework/base/CallbackGuard.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"

DEFINE_RESPONSE_TABLE1(TMDIFrame, TFrameWindow)
END_RESPONSE_TABLE;

TMDIFrame::TMDIFrame(char const* title, TResId menu, TMDIClient& client, TModule* module) {
  InitMDIFrame(title, menu, client, module);
}

void TMDIFrame::InitMDIFrame(char const* title, TResId menu, TMDIClient& client, TModule* module) {
  TWindow::Init(nullptr, title, module);
  TFrameWindow::Init(&client, false);
  if (menu) {
    AssignMenu(menu);
  }
}

TMDIFrame::TMDIFrame(HWND frame, HWND clientWnd, TModule* module)
    : TWindow(), TFrameWindow(frame, module) {
  auto* const client = new TMDIClient(clientWnd, module);
  ClientWnd = client;
  client->SetParent(this);
}

TMDIFrame::~TMDIFrame() = default;

HMENU TMDIFrame::FindChildMenu(HMENU menu) {
  if (menu == nullptr) {
    return nullptr;
  }
  // Going from the right makes the last marked submenu win: with File, Window (marked), More
  // (marked) and Help, Help is passed over and More is returned.
  for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
    HMENU const sub = GetSubMenu(menu, position);
    if (sub == nullptr) {
      continue;
    }
    int const count = GetMenuItemCount(sub);
    for (int item = 0; item < count; ++item) {
      if (GetMenuItemID(sub, item) == static_cast<UINT>(kWindowMenuMarkCommand)) {
        return sub;
      }
    }
  }
  return nullptr;
}

bool TMDIFrame::SetMenu(HMENU menu) {
  if (menu == nullptr) {
    return false;
  }
  if (IsFlagSet(FlagMainWindow) && Application) {
    Application->PreProcessMenu(menu);
  }
  if (Handle == nullptr) {
    return true;
  }
  TWindow* const client = GetClientWindow();
  // The client answers with the menu that was replaced, so the result is true only when the frame
  // already had one; the empty bar from PerformCreate provides that for the first call.
  LRESULT const previous = client
                               ? client->SendMessage(WM_MDISETMENU, reinterpret_cast<WPARAM>(menu),
                                                     reinterpret_cast<LPARAM>(FindChildMenu(menu)))
                               : 0;
  ::DrawMenuBar(Handle);
  return previous != 0;
}

TWindow* TMDIFrame::GetClientWindow() {
  return ClientWnd;
}

TMDIClient* TMDIFrame::GetMDIClient() {
  return dynamic_cast<TMDIClient*>(GetClientWindow());
}

HWND TMDIFrame::GetCommandTarget() {
  if (TMDIClient* const client = GetMDIClient()) {
    if (TMDIChild* const child = client->GetActiveMDIChild()) {
      return child->GetCommandTarget();
    }
  }
  return TFrameWindow::GetCommandTarget();
}

void TMDIFrame::PerformCreate(INT_PTR menuOrId) {
  // The client needs a menu bar to keep its window list in.
  if (menuOrId == 0) {
    menuOrId = reinterpret_cast<INT_PTR>(CreateMenu());
  }
  TWindow::PerformCreate(menuOrId);
}

LRESULT TMDIFrame::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Handle == nullptr) {
    return 0;
  }
  TWindow* const client = GetClientWindow();
  return ::DefFrameProcA(Handle, client ? client->GetHandle() : nullptr, msg, wParam, lParam);
}
