#include "framework/window/TFrameWindow.h"

#include "framework/graphics/TColor.h"
#include "framework/window/TApplication.h"

namespace {

bool gToolTipsEnabled = false;

} // namespace

TFrameWindow::TFrameWindow(TWindow* parent, char const* title, TWindow* clientWnd,
                           bool shrinkToClient, TModule* module) {
  TWindow::Init(parent, title, module);
  Init(clientWnd, shrinkToClient);
}

TFrameWindow::TFrameWindow() = default;

void TFrameWindow::Init(TWindow* clientWnd, bool shrinkToClient) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  Attr.X = CW_USEDEFAULT;
  Attr.W = CW_USEDEFAULT;
  if (clientWnd) {
    Attr.Style |= WS_CLIPCHILDREN;
  }
  if (shrinkToClient) {
    SetFlag(FlagFrameResizing);
  }
  KeyboardHandling = false;
  HWndRestoreFocus = nullptr;
  ClientWnd = clientWnd;
  DocTitleIndex = 0;
  MergeModule = nullptr;
  MenuDescr = nullptr;
  IconModule = nullptr;
  IconResId = nullptr;
  IconSmModule = nullptr;
  IconSmResId = nullptr;
  HIcon = nullptr;
  HIconSm = nullptr;
  MergedMenuId = 0xFFFFFFFFu;
  if (clientWnd) {
    clientWnd->SetParent(this);
    clientWnd->SetFlag(FlagAutoCreate);
    // The client covers the frame: the frame never paints under it.
    SetBkgndColor(TColor::Transparent);
  }
}

TFrameWindow::~TFrameWindow() {
  if (IsFlagSet(FlagMainWindow) && Application && Application->GetMainWindow() == this) {
    Application->SetMainWindow(nullptr);
  }
}

void EnableToolTips(bool enable) {
  gToolTipsEnabled = enable;
}

bool CanShowToolTips() {
  return gToolTipsEnabled;
}
