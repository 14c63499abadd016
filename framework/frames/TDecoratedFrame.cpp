/*
 * Lays out a frame's decorations around one client window by linking them with layout constraints
 * instead of fixed coordinates. Insert and ToggleDecoration choose a neighbour, InsertAtEdge
 * splices the window into the chain on that edge, and Layout then moves the windows.
 * SetClientWindow and RemoveChild put a placeholder in the client's slot when a client goes. In
 * tab mode InitTabMode builds a strip with tabs for the MDI children, and the OnNew and OnRemoved
 * methods keep it in step. TabbedClientMargins is shared by insertion, painting and the tabbed
 * rectangle, so it has to be set before those use it.
 */
#include "framework/frames/TDecoratedFrame.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/frames/THarbor.h"
#include "framework/frames/TMdiTabControl.h"
#include "framework/gadgets/TMessageBar.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TCommandEnabler.h"
#include "kits/tabrix/SftTabs.h"

#include <algorithm>
#include <string>

namespace {

// The title of the placeholder client.
constexpr char kPlaceholderTitle[] = "\x07";
// The gap around the client in tab mode, and the strip's distance from it.
constexpr int kTabbedMargin = 4;
constexpr int kStripExtraMargin = 6;
constexpr int kStripGap = 2;
constexpr int kTabBorderOffset = 4;
// The colours and flags of a new tab: its mark and text while current, and
// enabled and shown.
constexpr COLORREF kTabMarkColor = 0xFF0000;
constexpr INT32 kNewTabFlags = SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
constexpr int kHintBufferLength = 100;
constexpr int kMenuTextLength = 199;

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

// The value that puts an edge `outward` pixels further out than the
// relationship alone would (up for a top edge, down for a bottom edge).
int OutwardValue(TLayoutConstraint const& constraint, int outward, bool top) {
  // The sign depends on which way a positive value moves the edge. For a top edge, 4 outward is 4
  // under RelBefore and -4 under RelAfter or RelSameAs; for a bottom edge it is -4 under RelBefore
  // and 4 otherwise.
  bool const grows =
      top ? constraint.Relationship == RelBefore : constraint.Relationship != RelBefore;
  return grows ? outward : -outward;
}

// A side decoration spans the client and the tabbed margins above and below.
void SpanClientHeight(TLayoutMetrics& metrics, TMargins const& margins) {
  metrics.Y.Value = OutwardValue(metrics.Y, margins.top, true);
  metrics.Height.Value = OutwardValue(metrics.Height, margins.bottom, false);
}

void FollowClientHeight(TLayoutMetrics& metrics, TWindow& decoration, TWindow& client,
                        TMargins const& margins) {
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
  // This comes after both Set calls, because it reads the relationships they store to find the
  // sign of each margin.
  SpanClientHeight(metrics, margins);
}

int EdgeStyle(EAbsolutePosition edge) {
  switch (edge) {
  case PosLeft:
    return SFTTABS_EDGE_LEFT;
  case PosRight:
    return SFTTABS_EDGE_RIGHT;
  case PosBottom:
    return SFTTABS_EDGE_BOTTOM;
  default:
    return SFTTABS_EDGE_TOP;
  }
}

bool IsEdge(EAbsolutePosition where) {
  return where == PosLeft || where == PosRight || where == PosTop || where == PosBottom;
}

// The margin on the side of that edge.
int& SideMargin(TMargins& margins, EAbsolutePosition edge) {
  switch (edge) {
  case PosLeft:
    return margins.left;
  case PosRight:
    return margins.right;
  case PosBottom:
    return margins.bottom;
  default:
    return margins.top;
  }
}

// The strip runs along the client on the edge's side, as long as the client,
// as thick as its row and a small gap away from the client.
void StripMetrics(TLayoutMetrics& metrics, EAbsolutePosition edge, TWindow& client, int thickness) {
  bool const lengthwiseX = edge == PosTop || edge == PosBottom;
  // Naming the four constraints by role lets one set of rules serve both directions. For PosTop, X
  // and Width follow the client's left and right, Height is the thickness, and Y holds the strip's
  // bottom edge, 2 pixels above the client's top.
  TLayoutConstraint& start = lengthwiseX ? metrics.X : metrics.Y;
  TLayoutConstraint& end = lengthwiseX ? metrics.Width : metrics.Height;
  TLayoutConstraint& place = lengthwiseX ? metrics.Y : metrics.X;
  TLayoutConstraint& across = lengthwiseX ? metrics.Height : metrics.Width;
  TEdge const first = lengthwiseX ? EdgeLeft : EdgeTop;
  TEdge const last = lengthwiseX ? EdgeRight : EdgeBottom;
  TEdge const nearSide = lengthwiseX ? EdgeTop : EdgeLeft;
  TEdge const farSide = lengthwiseX ? EdgeBottom : EdgeRight;
  start.Set(first, RelSameAs, &client, first, 0);
  end.Set(last, RelSameAs, &client, last, 0);
  across.Absolute(lengthwiseX ? EdgeHeight : EdgeWidth, thickness);
  if (edge == PosTop || edge == PosLeft) {
    place.Set(farSide, RelBefore, &client, nearSide, kStripGap);
  } else {
    place.Set(nearSide, RelAfter, &client, farSide, kStripGap);
  }
}

template <class TAction> void ForEachChild(TWindow& parent, TAction action) {
  // The end is found by comparing with the last child, not by meeting null. The next child is read
  // before the action runs, so the action may take the current child out of the list, but it must
  // leave the next and last ones in place.
  TWindow* const last = parent.GetLastChild();
  for (TWindow* child = parent.GetFirstChild(); child;) {
    TWindow* const next = child == last ? nullptr : child->Next();
    action(*child);
    child = next;
  }
}

} // namespace

DEFINE_RESPONSE_TABLE2(TDecoratedFrame, TFrameWindow, TLayoutWindow)
EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle, v_U_POINTER),
    EV_MESSAGE(WM_MENUSELECT, EvMenuSelect, v_U_U_W), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

TDecoratedFrame::TDecoratedFrame(TWindow* parent, char const* title, TWindow* client,
                                 bool trackMenuSelection, TModule* module) {
  TWindow::Init(parent, title, module);
  TFrameWindow::Init(client, false);
  InitDecorated(trackMenuSelection);
}

// Leaves the set-up to a derived class, which calls InitDecorated once its client is in place, as
// TDecoratedMDIFrame does.
TDecoratedFrame::TDecoratedFrame() = default;

TDecoratedFrame::~TDecoratedFrame() {
  // The children go with the frame: a client going now needs no placeholder.
  Destroying = true;
}

void TDecoratedFrame::InitDecorated(bool trackMenuSelection) {
  TrackMenuSelection = trackMenuSelection;
  MenuItemId = kNoMenuItem;
  TabbedClientMargins = TMargins(0, 0, 0, 0);
  TabControl = nullptr;
  TabMode = PosNone;
  SettingClientWindow = false;
  if (ClientWnd == nullptr) {
    ClientWnd = MakePlaceholder();
  }
  // The client fills the frame; decorations take their edges from it.
  TLayoutMetrics metrics(kLayoutPixels);
  // Width and Height hold the right and bottom edges here rather than sizes, so the client
  // stretches with the frame. Inserting a decoration next to the client replaces the one
  // constraint on that side.
  metrics.X.Set(EdgeLeft, RelAfter, nullptr, EdgeLeft, 0);
  metrics.Y.Set(EdgeTop, RelAfter, nullptr, EdgeTop, 0);
  metrics.Width.Set(EdgeRight, RelBefore, nullptr, EdgeRight, 0);
  metrics.Height.Set(EdgeBottom, RelBefore, nullptr, EdgeBottom, 0);
  SetChildLayoutMetrics(*ClientWnd, metrics);
}

// The title is the mark of a placeholder: IsPlaceholderClient and SetClientWindow test its first
// character, so a real client's title must not start with it.
TWindow* TDecoratedFrame::MakePlaceholder() {
  auto* const placeholder = new TWindow(this, kPlaceholderTitle);
  if (Handle) {
    placeholder->Create();
  }
  return placeholder;
}

bool TDecoratedFrame::IsPlaceholderClient() const {
  char const* const title = ClientWnd ? ClientWnd->GetTitle() : nullptr;
  return title && title[0] == kPlaceholderTitle[0];
}

void TDecoratedFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  // A mode chosen before the window existed was merely stored; the strip can be built now that
  // Handle is set.
  InitTabMode(TabMode, true);
  Layout();
}

void TDecoratedFrame::CleanupWindow() {
  TFrameWindow::CleanupWindow();
}

// Keeps one entry per decoration, replacing the edge when it is inserted again. The entry outlives
// hiding, so that ToggleDecoration can put the window back on the same edge.
void TDecoratedFrame::SetLocation(TWindow& decoration, EAbsolutePosition where) {
  for (auto& entry : Locations) {
    if (entry.first == &decoration) {
      entry.second = where;
      return;
    }
  }
  Locations.emplace_back(&decoration, where);
}

EAbsolutePosition TDecoratedFrame::GetDecorationLocation(TWindow const& decoration) const {
  for (auto const& entry : Locations) {
    if (entry.first == &decoration) {
      return entry.second;
    }
  }
  return PosNone;
}

void TDecoratedFrame::Insert(TWindow& decoration, EAbsolutePosition where) {
  SetLocation(decoration, where);
  Attr.Style |= WS_CLIPCHILDREN;
  if (Handle) {
    ::SetWindowLongPtrA(Handle, GWL_STYLE,
                        ::GetWindowLongPtrA(Handle, GWL_STYLE) | WS_CLIPCHILDREN);
  }
  decoration.SetParent(this);
  RemoveChildLayoutMetrics(decoration);
  // A hidden decoration takes no room: its location is recorded, but it has no metrics until
  // ToggleDecoration shows it. A location other than the four edges gets no metrics at all.
  if ((decoration.GetStyle() & WS_VISIBLE) != 0 && ClientWnd && IsEdge(where)) {
    InsertAtEdge(decoration, where, *ClientWnd);
  }
}

// The decoration goes between the neighbour and whatever the neighbour was
// beside on that edge (the frame's edge when nothing). A left decoration does
// across what a top one does down, a right one what a bottom one does.
void TDecoratedFrame::InsertAtEdge(TWindow& decoration, EAbsolutePosition where,
                                   TWindow& neighbour) {
  TWindow* const client = ClientWnd;
  if (client == nullptr || !IsEdge(where)) {
    return;
  }
  bool const nextToClient = &neighbour == client;
  bool const stacksDown = where == PosTop || where == PosBottom;
  // Along the axis the decorations stack on: the edge nearer the frame's
  // top or left, and the one opposite.
  TEdge const nearEdge = stacksDown ? EdgeTop : EdgeLeft;
  TEdge const farEdge = stacksDown ? EdgeBottom : EdgeRight;
  TLayoutMetrics besides(kLayoutPixels);
  GetChildLayoutMetrics(neighbour, besides);
  TLayoutMetrics metrics(kLayoutPixels);
  TLayoutConstraint& neighbourPlace = stacksDown ? besides.Y : besides.X;
  TLayoutConstraint& place = stacksDown ? metrics.Y : metrics.X;
  // The tabbed client's margin on that side.
  int const margin = SideMargin(TabbedClientMargins, where);
  if (where == PosTop || where == PosLeft) {
    // The neighbour's old partner must be read before Set overwrites it. Inserting A at the top
    // ties A to the frame's top and the client to A's bottom; inserting B next to the client then
    // ties B to A's bottom and the client to B's, giving A, B, client from the top down.
    TWindow* const outer = neighbourPlace.RelWin;
    neighbourPlace.Set(nearEdge, Beside(RelAfter, neighbour), &decoration, farEdge,
                       nextToClient ? margin : 0);
    place.Set(nearEdge, Beside(RelAfter, decoration), outer, outer ? farEdge : nearEdge, 0);
  } else {
    // A bottom or right decoration's place constraint holds its far edge; the
    // client's far edge by its size constraint.
    TWindow* outer = nullptr;
    if (nextToClient) {
      TLayoutConstraint& neighbourSize = stacksDown ? besides.Height : besides.Width;
      outer = neighbourSize.RelWin;
      neighbourSize.Set(farEdge, Beside(RelBefore, neighbour), &decoration, nearEdge, margin);
    } else {
      outer = neighbourPlace.RelWin;
      neighbourPlace.Set(farEdge, RelSameAs, &decoration, nearEdge, 0);
    }
    place.Set(farEdge, Beside(RelBefore, decoration), outer, outer ? nearEdge : farEdge, 0);
  }
  // Top and bottom decorations run the full width of the frame, while left and right ones follow
  // the client's height. The side ones therefore lie between the top and bottom ones, whatever the
  // order of insertion.
  if (stacksDown) {
    metrics.Height.AsIs(EdgeHeight);
    SpanWidth(metrics, decoration);
  } else {
    metrics.Width.AsIs(EdgeWidth);
    FollowClientHeight(metrics, decoration, *client, TabbedClientMargins);
  }
  SetChildLayoutMetrics(neighbour, besides);
  SetChildLayoutMetrics(decoration, metrics);
}

// Returns the replaced client for the caller to deal with, or null if it was a placeholder. A null
// argument asks for a placeholder.
TWindow* TDecoratedFrame::SetClientWindow(TWindow* client) {
  TWindow* const old = ClientWnd;
  TLayoutMetrics metrics(kLayoutPixels);
  bool const hadMetrics = old && GetChildLayoutMetrics(*old, metrics);
  if (client == nullptr) {
    client = MakePlaceholder();
  }
  client->SetParent(this);
  if (hadMetrics) {
    SetChildLayoutMetrics(*client, metrics);
  }
  // Decorations tied to the old client are tied to the new one, or their constraints would keep
  // naming a window that is leaving.
  if (old && old != client) {
    ForEachChild(*this, [&](TWindow& child) {
      TLayoutMetrics other(kLayoutPixels);
      if (&child == client || &child == old || !GetChildLayoutMetrics(child, other)) {
        return;
      }
      bool changed = false;
      for (TLayoutConstraint* constraint : {&other.X, &other.Y, &other.Width, &other.Height}) {
        if (constraint->RelWin == old) {
          constraint->RelWin = client;
          changed = true;
        }
      }
      if (changed) {
        SetChildLayoutMetrics(child, other);
      }
    });
  }
  // While this is set RemoveChild treats the client as an ordinary child; otherwise a client taken
  // out during the exchange would lead back here for another placeholder.
  SettingClientWindow = true;
  TWindow* previous = TFrameWindow::SetClientWindow(client);
  SettingClientWindow = false;
  char const* const title = previous ? previous->GetTitle() : nullptr;
  if (title && title[0] == kPlaceholderTitle[0]) {
    // A placeholder that is already on its way out through RemoveChild must not be destroyed and
    // deleted a second time.
    if (previous != Removing) {
      previous->Destroy(0);
      delete previous;
    }
    previous = nullptr;
  }
  if (Handle) {
    Layout();
  }
  return previous;
}

void TDecoratedFrame::RemoveChild(TWindow* child) {
  if (child && child == ClientWnd && !SettingClientWindow && !Destroying) {
    // The frame always has a client: a placeholder takes the place of one
    // that goes.
    TWindow* const outer = Removing;
    // Tells SetClientWindow which window is already leaving. The former value is put back
    // afterwards, so that nested removals do not lose track of theirs.
    Removing = child;
    SetClientWindow(nullptr);
    Removing = outer;
    return;
  }
  if (child && child == TabControl) {
    TabControl = nullptr;
  }
  if (child) {
    // The entries hold bare pointers. A stale one could give its edge to a new window created at
    // the same address.
    Locations.erase(std::remove_if(Locations.begin(), Locations.end(),
                                   [child](auto const& entry) { return entry.first == child; }),
                    Locations.end());
  }
  TFrameWindow::RemoveChild(child);
  TLayoutWindow::RemoveChild(child);
}

// Fills buffer with a command's tooltip and returns its length without the terminator, or 0 when
// there is none or the kind is not HintTooltip. The text of the menu item comes first; the
// localized string is used when the menu has no text for the id.
int TDecoratedFrame::GetHintText(unsigned id, char* buffer, int length, THintText kind) {
  if (buffer == nullptr || length <= 0) {
    return 0;
  }
  buffer[0] = '\0';
  if (kind != HintTooltip) {
    return 0;
  }
  std::wstring text;
  HMENU const menu = Handle ? ::GetMenu(Handle) : nullptr;
  wchar_t item[kMenuTextLength + 2] = {};
  if (menu && ::GetMenuStringW(menu, id, item, kMenuTextLength + 1, MF_BYCOMMAND) > 0) {
    // For an item reading &Open... with Ctrl+O after a tab, the result is Open. The tab has to be
    // cut first, because the dots are taken off the end of what is left.
    text = item;
    // An accelerator's name after a tab is not part of the tip.
    if (std::size_t const tab = text.find(L'\t'); tab != std::wstring::npos) {
      text.erase(tab);
    }
    while (!text.empty() && text.back() == L'.') {
      text.pop_back();
    }
    if (std::size_t const marker = text.find(L'&'); marker != std::wstring::npos) {
      text.erase(marker, 1);
    }
  } else {
    char const* const localized = GetStaticString(static_cast<int>(id));
    std::string narrow = localized ? localized : "";
    // What follows the first line feed is the tip, so "Opens a file", a line feed and "Open" give
    // "Open". A string without a line feed is used whole.
    if (std::size_t const feed = narrow.find('\n'); feed != std::string::npos) {
      narrow.erase(0, feed + 1);
    }
    if (narrow.size() > static_cast<std::size_t>(length - 1)) {
      narrow.resize(static_cast<std::size_t>(length - 1));
    }
    int const wide = ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    if (wide > 0) {
      text.resize(static_cast<std::size_t>(wide));
      ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, text.data(), wide);
      text.resize(static_cast<std::size_t>(wide - 1));
    }
  }
  if (text.empty()) {
    return 0;
  }
  int copied = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), buffer,
                                     length - 1, nullptr, nullptr);
  // The conversion reports 0 when the text needs more room than it was offered. With the 100 bytes
  // that EvCommandEnable passes, 99 bytes of text are kept at most, with the terminator after
  // them.
  if (copied <= 0) {
    // Too long for the buffer: the part that fits.
    std::string whole(static_cast<std::size_t>(::WideCharToMultiByte(CP_ACP, 0, text.c_str(),
                                                                     static_cast<int>(text.size()),
                                                                     nullptr, 0, nullptr, nullptr)),
                      '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), whole.data(),
                          static_cast<int>(whole.size()), nullptr, nullptr);
    copied = std::min(static_cast<int>(whole.size()), length - 1);
    std::copy_n(whole.data(), copied, buffer);
  }
  buffer[copied] = '\0';
  return copied;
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
  // EvMenuSelect just notes the item; the hint is fetched here, once the menu is idle, so running
  // quickly through a menu need not load a string for each item passed.
  if (source == MSGF_MENU && TrackMenuSelection) {
    ShowMenuHint();
  }
  TWindow::EvEnterIdle(source, window);
}

void TDecoratedFrame::EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu) {
  if (TrackMenuSelection) {
    // These two values together are how Windows reports that the menu has closed. The hint is
    // cleared at once instead of waiting for an idle message from a menu that is gone.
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

bool TDecoratedFrame::EvEraseBkgnd(HDC dc) {
  if (TabMode == PosNone || Handle == nullptr || ::IsIconic(Handle) || ClientWnd == nullptr ||
      ClientWnd->GetHandle() == nullptr) {
    return TFrameWindow::EvEraseBkgnd(dc);
  }
  RECT client{};
  ::GetWindowRect(ClientWnd->GetHandle(), &client);
  ::MapWindowPoints(nullptr, Handle, reinterpret_cast<POINT*>(&client), 2);
  TDC painter(dc);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  // With a client at 100,100 to 300,200, margins of 4 and a top margin of 26, the face colour
  // fills 96,74 to 304,204 and the border is drawn at 96,96 to 304,204. The client was clipped out
  // first, so it is not painted over.
  TRect const tabbed(client.left - TabbedClientMargins.left, client.top - TabbedClientMargins.top,
                     client.right + TabbedClientMargins.right,
                     client.bottom + TabbedClientMargins.bottom);
  HBRUSH const face = ::GetSysColorBrush(COLOR_3DFACE);
  HGDIOBJ const old = ::SelectObject(dc, face);
  ::PatBlt(dc, tabbed.left, tabbed.top, tabbed.Width(), tabbed.Height(), PATCOPY);
  ::SelectObject(dc, old);
  TRect const border(client.left - kTabBorderOffset, client.top - kTabBorderOffset,
                     client.right + kTabBorderOffset, client.bottom + kTabBorderOffset);
  TUIBorder(border, TUIBorder::SoftRaised).Paint(painter);
  return true;
}

bool TDecoratedFrame::PreProcessMsg(MSG& msg) {
  bool accepted = false;
  ForEachChild(*this, [&](TWindow& child) {
    if (!accepted && &child != ClientWnd && child.GetHandle() &&
        (child.GetStyle() & WS_VISIBLE) != 0) {
      accepted = child.PreProcessMsg(msg);
    }
  });
  return accepted || TFrameWindow::PreProcessMsg(msg);
}

LRESULT TDecoratedFrame::EvCommand(UINT id, HWND control, UINT code) {
  // No control means the command came from a menu or an accelerator. A decoration's window id
  // doubles as the command that shows or hides it.
  if (control == nullptr) {
    if (TWindow* const decoration = DecorationOfCommand(id)) {
      ToggleDecoration(*decoration);
      return 0;
    }
  }
  return TFrameWindow::EvCommand(id, control, code);
}

TWindow* TDecoratedFrame::DecorationOfCommand(unsigned id) {
  TWindow* const child = ChildWithId(static_cast<int>(id));
  // The client and the tab strip do not count as decorations even if their ids match, and a child
  // without an entry in Locations is left out as well.
  if (child == nullptr || child == ClientWnd || child == TabControl) {
    return nullptr;
  }
  for (auto const& entry : Locations) {
    if (entry.first == child) {
      return child;
    }
  }
  return nullptr;
}

void TDecoratedFrame::ToggleDecoration(TWindow& decoration) {
  HWND const handle = decoration.GetHandle();
  bool const visible =
      handle ? ::IsWindowVisible(handle) != FALSE : (decoration.GetStyle() & WS_VISIBLE) != 0;
  if (visible) {
    RemoveChildLayoutMetrics(decoration);
    Layout();
    if (handle) {
      ::ShowWindow(handle, SW_HIDE);
    }
    return;
  }
  EAbsolutePosition const where = GetDecorationLocation(decoration);
  TWindow* neighbour = nullptr;
  // Windows with FlagFrameCommands go next to the first placed window on their edge, others next
  // to the nearest placed one before them in child order. With A and B shown at the top and C
  // after them, C is spliced in beside B, or beside A with the flag. With none placed, the client
  // is the neighbour.
  bool const beforeFirst = decoration.IsFlagSet(TWindow::FlagFrameCommands);
  bool passed = false;
  ForEachChild(*this, [&](TWindow& child) {
    if (&child == &decoration) {
      passed = true;
      return;
    }
    TLayoutMetrics unused(kLayoutPixels);
    bool const placed = child.GetHandle() && ::IsWindowVisible(child.GetHandle()) &&
                        GetDecorationLocation(child) == where &&
                        GetChildLayoutMetrics(child, unused);
    if (!placed) {
      return;
    }
    if (beforeFirst) {
      if (neighbour == nullptr) {
        neighbour = &child;
      }
    } else if (!passed) {
      neighbour = &child;
    }
  });
  if (neighbour == nullptr) {
    neighbour = ClientWnd;
  }
  if (neighbour && IsEdge(where)) {
    InsertAtEdge(decoration, where, *neighbour);
  }
  // The layout runs before the window is shown, so it appears in its final place, and SW_SHOWNA
  // leaves the active window as it is.
  Layout();
  if (handle) {
    ::ShowWindow(handle, SW_SHOWNA);
  }
}

void TDecoratedFrame::EvCommandEnable(TCommandEnabler& enabler) {
  if (auto* const tooltip = dynamic_cast<TTooltipEnabler*>(&enabler)) {
    char text[kHintBufferLength] = {};
    if (GetHintText(enabler.GetId(), text, kHintBufferLength, HintTooltip) > 0) {
      tooltip->SetText(text);
      return;
    }
  }
  TWindow* const decoration = DecorationOfCommand(enabler.GetId());
  if (decoration && decoration->GetHandle() && (decoration->GetStyle() & WS_CHILD) != 0) {
    enabler.Enable(true);
    enabler.SetCheck(::IsWindowVisible(decoration->GetHandle()) != FALSE);
    return;
  }
  TFrameWindow::EvCommandEnable(enabler);
}

void TDecoratedFrame::DoBeforeRestoringLayout() {
  // DoAfterRestoringLayout turns redrawing back on, so the two have to run as a pair.
  if (TabMode != PosNone && TabControl && TabControl->GetHandle()) {
    TabControl->SendMessage(WM_SETREDRAW, FALSE, 0);
  }
}

void TDecoratedFrame::DoAfterRestoringLayout() {
  if (TabMode != PosNone && TabControl && TabControl->GetHandle()) {
    TabControl->SendMessage(WM_SETREDRAW, TRUE, 0);
    if (TabControl->GetTabCount() == 0) {
      ::ShowWindow(TabControl->GetHandle(), SW_HIDE);
    }
    ::InvalidateRect(TabControl->GetHandle(), nullptr, TRUE);
  }
}

// --- The MDI tab mode -------------------------------------------------------

void TDecoratedFrame::SetTabMode(EAbsolutePosition edge) {
  if (edge == TabMode) {
    return;
  }
  if (Handle == nullptr) {
    TabMode = edge;
    return;
  }
  InitTabMode(edge, true);
}

void TDecoratedFrame::DestroyTabControl() {
  TMdiTabControl* const strip = TabControl;
  // The member is cleared first, so anything that runs while the strip is being destroyed finds no
  // strip instead of a dying one.
  TabControl = nullptr;
  if (strip) {
    strip->Destroy(0);
    delete strip;
  }
}

// Rebuilds the tab mode from nothing: margins go to zero and the old strip is destroyed before a
// new one is made. Without an MDI client or a window no strip is made although TabMode keeps the
// edge, so the other methods test TabControl as well as TabMode.
void TDecoratedFrame::InitTabMode(EAbsolutePosition edge, bool redraw) {
  TabMode = edge;
  TabbedClientMargins = TMargins(0, 0, 0, 0);
  DestroyTabControl();
  TWindow* const client = ClientWnd;
  auto* const mdiClient = dynamic_cast<TMDIClient*>(client);
  if (IsEdge(edge) && Handle && mdiClient) {
    SFTTABS_CONTROL record{};
    record.Edge = EdgeStyle(edge);
    auto* const strip = new TMdiTabControl(this, kMdiTabControlId, 0, 0, 0, 100);
    TabControl = strip;
    strip->Create();
    strip->SendMessage(WM_SETREDRAW, FALSE, 0);
    strip->Kit(SFTTABSM_SETOPTION, SFTTABS_OPTION_FLAT);
    strip->Kit(SFTTABSM_SETCONTROLINFO, 0, reinterpret_cast<LPARAM>(&record));
    // A temporary tab gives the strip a row to measure; it is deleted once the thickness is known.
    strip->Kit(SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>("A"));
    strip->SendMessage(WM_SETREDRAW, TRUE, 0);
    int const thickness = strip->GetRowThickness();
    strip->Kit(SFTTABSM_DELETETAB, 0);

    TabbedClientMargins = TMargins(kTabbedMargin, kTabbedMargin, kTabbedMargin, kTabbedMargin);
    // A row 20 thick gives a margin of 26: the gap of 2 next to the client, the strip, and 4 left
    // beyond it, the same as kTabbedMargin on the other sides.
    SideMargin(TabbedClientMargins, edge) = thickness + kStripExtraMargin;
    TLayoutMetrics metrics(kLayoutPixels);
    StripMetrics(metrics, edge, *client, thickness);
    SetChildLayoutMetrics(*strip, metrics);

    strip->SendMessage(WM_SETREDRAW, FALSE, 0);
    // MDI children opened before the strip existed get their tabs here, through the same path as
    // new ones. The active child is selected afterwards, since its tab has to exist by then.
    ForEachChild(*mdiClient, [&](TWindow& window) {
      auto* const child = dynamic_cast<TMDIChild*>(&window);
      if (child == nullptr || child->GetHandle() == nullptr) {
        return;
      }
      TString<char> title;
      TString<char> files;
      child->GetTitleAndFileName(&title, &files);
      OnNewMDIChild(child, title.c_str(), files.c_str());
    });
    if (TMDIChild* const active = mdiClient->GetActiveMDIChild()) {
      OnNewActivatedMDIChild(active);
    }
    // Redrawing on shows the window again: the empty strip hides after it.
    strip->SendMessage(WM_SETREDRAW, TRUE, 0);
    if (strip->GetTabCount() == 0) {
      ::ShowWindow(strip->GetHandle(), SW_HIDE);
    }
  }

  if (client) {
    TLayoutMetrics metrics(kLayoutPixels);
    if (GetChildLayoutMetrics(*client, metrics)) {
      // The margins hold the client off whatever each side is tied to, be it the frame or a
      // decoration. Without a strip they are 0, which takes back the margins of an earlier tab
      // mode.
      metrics.X.Value = TabbedClientMargins.left;
      metrics.Y.Value = TabbedClientMargins.top;
      metrics.Width.Value = TabbedClientMargins.right;
      metrics.Height.Value = TabbedClientMargins.bottom;
      SetChildLayoutMetrics(*client, metrics);
    }
    // Side decorations span the tabbed area.
    ForEachChild(*this, [&](TWindow& child) {
      EAbsolutePosition const where = GetDecorationLocation(child);
      TLayoutMetrics side(kLayoutPixels);
      if ((where == PosLeft || where == PosRight) && GetChildLayoutMetrics(child, side) &&
          side.Y.RelWin == client && side.Height.RelWin == client) {
        side.Y.Value = 0;
        side.Height.Value = 0;
        SpanClientHeight(side, TabbedClientMargins);
        SetChildLayoutMetrics(child, side);
      }
    });
  }
  LayoutSlips();
  if (Handle) {
    Layout();
    if (redraw) {
      ::InvalidateRect(Handle, nullptr, TRUE);
      if (TabControl && TabControl->GetHandle()) {
        ::InvalidateRect(TabControl->GetHandle(), nullptr, TRUE);
      }
    }
  }
}

// Does nothing in a plain decorated frame; TDecoratedMDIFrame passes the call to its harbor.
void TDecoratedFrame::LayoutSlips() {}

// A child that already has a tab is ignored, so reporting the same one twice adds nothing.
void TDecoratedFrame::OnNewMDIChild(TMDIChild* child, char const* title, char const* tip) {
  if (TabMode == PosNone || TabControl == nullptr || TabControl->GetHandle() == nullptr ||
      child == nullptr || TabControl->FindTab(child) >= 0) {
    return;
  }
  auto const index =
      TabControl->Kit(SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>(title ? title : ""));
  if (index < 0) {
    return;
  }
  SFTTABS_TAB record{};
  // The record is read back before it is changed, so that the fields not set here keep the values
  // the control gave them.
  TabControl->Kit(SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(&record));
  record.ItemData = reinterpret_cast<LPARAM>(child);
  record.CurrentTextColor = kTabMarkColor;
  record.MarkColor = kTabMarkColor;
  record.Flags = kNewTabFlags;
  TabControl->Kit(SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(&record));
  TabControl->Kit(SFTTABSM_SETTABTIP, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(tip ? tip : ""));
  // The strip is hidden while it is empty, so the first tab brings it back.
  if (!::IsWindowVisible(TabControl->GetHandle())) {
    ::ShowWindow(TabControl->GetHandle(), SW_SHOWNORMAL);
  }
}

void TDecoratedFrame::OnNewMDIChildTitle(TMDIChild* child, char const* title, char const* tip) {
  if (TabMode == PosNone || TabControl == nullptr || TabControl->GetHandle() == nullptr) {
    return;
  }
  int const index = TabControl->FindTab(child);
  if (index < 0) {
    return;
  }
  TabControl->Kit(SFTTABSM_SETTABTEXT, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(title ? title : ""));
  TabControl->Kit(SFTTABSM_SETTABTIP, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(tip ? tip : ""));
}

void TDecoratedFrame::OnRemovedMDIChild(TMDIChild* child) {
  if (TabMode == PosNone || TabControl == nullptr || TabControl->GetHandle() == nullptr) {
    return;
  }
  int const index = TabControl->FindTab(child);
  if (index >= 0) {
    TabControl->Kit(SFTTABSM_DELETETAB, static_cast<WPARAM>(index));
  }
  // Deleting a tab may leave another one current, so the selection is taken again from the MDI
  // client's active child. With no tabs left the strip is hidden.
  if (TabControl->GetTabCount() > 0) {
    auto* const mdiClient = dynamic_cast<TMDIClient*>(ClientWnd);
    TMDIChild* const active = mdiClient ? mdiClient->GetActiveMDIChild() : nullptr;
    if (active) {
      OnNewActivatedMDIChild(active);
    }
  } else {
    ::ShowWindow(TabControl->GetHandle(), SW_HIDE);
  }
}

void TDecoratedFrame::OnNewActivatedMDIChild(TMDIChild* child) {
  if (TabMode == PosNone || TabControl == nullptr || TabControl->GetHandle() == nullptr ||
      TabControl->IsActivatingFromFrame()) {
    return;
  }
  // If selecting the tab leads back to this method, the flag makes the inner call return at once.
  TabControl->SetActivatingFromFrame(true);
  int const index = TabControl->FindTab(child);
  if (index >= 0) {
    TabControl->Kit(SFTTABSM_SETCURRENTTAB, static_cast<WPARAM>(index));
  }
  TabControl->SetActivatingFromFrame(false);
}

TRect TDecoratedFrame::GetTabbedClientRect() {
  RECT rect{};
  if (ClientWnd && ClientWnd->GetHandle()) {
    ::GetWindowRect(ClientWnd->GetHandle(), &rect);
  }
  if (TabMode == PosNone) {
    return TRect(rect);
  }
  return TRect(rect.left - TabbedClientMargins.left, rect.top - TabbedClientMargins.top,
               rect.right + TabbedClientMargins.right, rect.bottom + TabbedClientMargins.bottom);
}

// Takes a screen point and returns null when it misses the strip or hits none of its tabs. The
// point is converted after the test against the window, because the tab rectangles are in the
// strip's own coordinates.
TMDIChild* TDecoratedFrame::GetMdiChildFromTab(TPoint const& screenPoint) {
  if (TabMode == PosNone || TabControl == nullptr || TabControl->GetHandle() == nullptr) {
    return nullptr;
  }
  RECT window{};
  ::GetWindowRect(TabControl->GetHandle(), &window);
  POINT point{screenPoint.x, screenPoint.y};
  if (!::PtInRect(&window, point)) {
    return nullptr;
  }
  ::ScreenToClient(TabControl->GetHandle(), &point);
  int const count = TabControl->GetTabCount();
  for (int i = 0; i < count; ++i) {
    RECT const tab = TabControl->GetTabRect(i);
    if (::PtInRect(&tab, point)) {
      return TabControl->GetTabChild(i);
    }
  }
  return nullptr;
}

DEFINE_RESPONSE_TABLE2(TDecoratedMDIFrame, TDecoratedFrame, TMDIFrame)
END_RESPONSE_TABLE;

TDecoratedMDIFrame::TDecoratedMDIFrame(char const* title, TResId menu, TMDIClient& client,
                                       bool trackMenuSelection, TModule* module) {
  // InitMDIFrame has to come first, because InitDecorated gives its layout metrics to the client
  // that is already there and would make a placeholder otherwise.
  InitMDIFrame(title, menu, client, module);
  InitDecorated(trackMenuSelection);
  Harbor = new THarbor(*this);
}

TDecoratedMDIFrame::~TDecoratedMDIFrame() = default;

void TDecoratedMDIFrame::LayoutSlips() {
  if (Harbor) {
    Harbor->LayoutAllSlips();
  }
}

LRESULT TDecoratedMDIFrame::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The default MDI frame procedure stretches the MDI client over the whole frame on WM_SIZE,
  // which would undo the place the layout gave it. The message is therefore stopped here.
  if (msg == WM_SIZE) {
    return 0;
  }
  return TMDIFrame::DefWindowProc(msg, wParam, lParam);
}
