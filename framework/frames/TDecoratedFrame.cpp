#include "framework/frames/TDecoratedFrame.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/frames/THarbor.h"
#include "framework/gadgets/TMessageBar.h"

namespace {

bool HasBorder(TWindow& window) {
  return (window.GetStyle() & WS_BORDER) != 0;
}

// Below, right of, above or left of; windows with borders share the line.
TRelationship Beside(TRelationship relation, TWindow& window) {
  return HasBorder(window) ? RelSameAs : relation;
}

void SpanWidth(TLayoutMetrics& metrics, TWindow& decoration) {
  metrics.X.Set(EdgeLeft, Beside(RelAfter, decoration), nullptr, EdgeLeft, 0);
  metrics.Width.Set(EdgeRight, Beside(RelBefore, decoration), nullptr, EdgeRight, 0);
}

void FollowClientHeight(TLayoutMetrics& metrics, TWindow& decoration, TWindow& client) {
  bool const decorationBorder = HasBorder(decoration);
  bool const clientBorder = HasBorder(client);
  TRelationship top = RelSameAs;
  TRelationship bottom = RelSameAs;
  if (decorationBorder && !clientBorder) {
    top = RelBefore;
    bottom = RelAfter;
  } else if (!decorationBorder && clientBorder) {
    top = RelAfter;
    bottom = RelBefore;
  }
  metrics.Y.Set(EdgeTop, top, &client, EdgeTop, 0);
  metrics.Height.Set(EdgeBottom, bottom, &client, EdgeBottom, 0);
}

} // namespace

DEFINE_RESPONSE_TABLE2(TDecoratedFrame, TFrameWindow, TLayoutWindow)
EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle, v_U_POINTER),
    EV_MESSAGE(WM_MENUSELECT, EvMenuSelect, v_U_U_W),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TDecoratedFrame::TDecoratedFrame(TWindow* parent, char const* title, TWindow* client,
                                 bool trackMenuSelection, TModule* module) {
  TWindow::Init(parent, title, module);
  TFrameWindow::Init(client, false);
  InitDecorated(trackMenuSelection);
}

TDecoratedFrame::TDecoratedFrame() = default;

TDecoratedFrame::~TDecoratedFrame() = default;

void TDecoratedFrame::InitDecorated(bool trackMenuSelection) {
  TrackMenuSelection = trackMenuSelection;
  MenuItemId = kNoMenuItem;
  TabMode = 0;
  if (ClientWnd) {
    // The client fills the frame; decorations take their edges from it.
    TLayoutMetrics metrics(kLayoutPixels);
    metrics.X.Set(EdgeLeft, RelAfter, nullptr, EdgeLeft, 0);
    metrics.Y.Set(EdgeTop, RelAfter, nullptr, EdgeTop, 0);
    metrics.Width.Set(EdgeRight, RelBefore, nullptr, EdgeRight, 0);
    metrics.Height.Set(EdgeBottom, RelBefore, nullptr, EdgeBottom, 0);
    SetChildLayoutMetrics(*ClientWnd, metrics);
  }
}

void TDecoratedFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  Layout();
}

void TDecoratedFrame::Insert(TWindow& decoration, EAbsolutePosition where) {
  Attr.Style |= WS_CLIPCHILDREN;
  decoration.SetParent(this);
  RemoveChildLayoutMetrics(decoration);
  if ((decoration.GetStyle() & WS_VISIBLE) != 0) {
    InsertAtEdge(decoration, where);
  }
}

// Next to the client, inside every earlier decoration of the same edge.
void TDecoratedFrame::InsertAtEdge(TWindow& decoration, EAbsolutePosition where) {
  TWindow* const client = ClientWnd;
  if (client == nullptr) {
    return;
  }
  TLayoutMetrics clientMetrics(kLayoutPixels);
  GetChildLayoutMetrics(*client, clientMetrics);
  TLayoutMetrics metrics(kLayoutPixels);
  switch (where) {
  case PosTop: {
    TWindow* const outer = clientMetrics.Y.RelWin;
    clientMetrics.Y.Set(EdgeTop, Beside(RelAfter, *client), &decoration, EdgeBottom, 0);
    metrics.Y.Set(EdgeTop, Beside(RelAfter, decoration), outer, outer ? EdgeBottom : EdgeTop, 0);
    metrics.Height.AsIs(EdgeHeight);
    SpanWidth(metrics, decoration);
    break;
  }
  case PosBottom: {
    TWindow* const outer = clientMetrics.Height.RelWin;
    clientMetrics.Height.Set(EdgeBottom, Beside(RelBefore, *client), &decoration, EdgeTop, 0);
    metrics.Y.Set(EdgeBottom, Beside(RelBefore, decoration), outer, outer ? EdgeTop : EdgeBottom,
                  0);
    metrics.Height.AsIs(EdgeHeight);
    SpanWidth(metrics, decoration);
    break;
  }
  case PosLeft: {
    TWindow* const outer = clientMetrics.X.RelWin;
    clientMetrics.X.Set(EdgeLeft, Beside(RelAfter, *client), &decoration, EdgeRight, 0);
    metrics.X.Set(EdgeLeft, Beside(RelAfter, decoration), outer, outer ? EdgeRight : EdgeLeft, 0);
    metrics.Width.AsIs(EdgeWidth);
    FollowClientHeight(metrics, decoration, *client);
    break;
  }
  case PosRight: {
    TWindow* const outer = clientMetrics.Width.RelWin;
    clientMetrics.Width.Set(EdgeRight, Beside(RelBefore, *client), &decoration, EdgeLeft, 0);
    metrics.Width.Set(EdgeRight, Beside(RelBefore, decoration), outer, outer ? EdgeLeft : EdgeRight,
                      0);
    metrics.X.AsIs(EdgeWidth);
    FollowClientHeight(metrics, decoration, *client);
    break;
  }
  default:
    return;
  }
  SetChildLayoutMetrics(*client, clientMetrics);
  SetChildLayoutMetrics(decoration, metrics);
}

void TDecoratedFrame::RemoveChild(TWindow* child) {
  TFrameWindow::RemoveChild(child);
  TLayoutWindow::RemoveChild(child);
}

TString<char> TDecoratedFrame::GetMenuHint(unsigned id) {
  return TString<char>(GetStaticString(static_cast<int>(id)));
}

void TDecoratedFrame::ShowMenuHint() {
  auto* const bar = dynamic_cast<TMessageBar*>(ChildWithId(kMessageBarId));
  if (bar == nullptr) {
    return;
  }
  if (MenuItemId == kNoMenuItem || MenuItemId == kMenuItemWithoutHint) {
    bar->SetHintText(nullptr);
  } else {
    bar->SetHintText(GetMenuHint(MenuItemId).c_str());
  }
}

void TDecoratedFrame::EvEnterIdle(unsigned source, HWND window) {
  if (source == MSGF_MENU && TrackMenuSelection) {
    ShowMenuHint();
  }
  TWindow::EvEnterIdle(source, window);
}

void TDecoratedFrame::EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu) {
  if (TrackMenuSelection) {
    if (flags == 0xFFFF && menu == nullptr) {
      MenuItemId = kNoMenuItem;
      ShowMenuHint();
    } else if (flags & MF_POPUP) {
      MenuItemId = ::GetMenuItemID(menu, static_cast<int>(itemId));
    } else if ((flags & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK)) != 0 ||
               (itemId >= 32001 && itemId <= 32009)) {
      MenuItemId = kMenuItemWithoutHint;
    } else {
      MenuItemId = itemId;
    }
  }
  DefaultProcessing();
}

void TDecoratedFrame::EvSize(unsigned sizeType, TSize& size) {
  TLayoutWindow::EvSize(sizeType, size);
  if (Handle) {
    ::InvalidateRect(Handle, nullptr, TRUE);
  }
  BroadcastResizeToChildren(sizeType, size);
}

void TDecoratedFrame::OnNewMDIChild(TMDIChild*, char const*, char const*) {}

void TDecoratedFrame::OnNewMDIChildTitle(TMDIChild*, char const*, char const*) {}

void TDecoratedFrame::OnRemovedMDIChild(TMDIChild*) {}

void TDecoratedFrame::OnNewActivatedMDIChild(TMDIChild*) {}

TMDIChild* TDecoratedFrame::GetMdiChildFromTab(TPoint const&) {
  return nullptr;
}

DEFINE_RESPONSE_TABLE2(TDecoratedMDIFrame, TDecoratedFrame, TMDIFrame)
END_RESPONSE_TABLE;

TDecoratedMDIFrame::TDecoratedMDIFrame(char const* title, TResId menu, TMDIClient& client,
                                       bool trackMenuSelection, TModule* module) {
  InitMDIFrame(title, menu, client, module);
  InitDecorated(trackMenuSelection);
  Harbor = new THarbor(*this);
}

TDecoratedMDIFrame::~TDecoratedMDIFrame() = default;

LRESULT TDecoratedMDIFrame::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    return 0;
  }
  return TMDIFrame::DefWindowProc(msg, wParam, lParam);
}
