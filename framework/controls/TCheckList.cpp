#include "framework/controls/TCheckList.h"

#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

#include <vector>

namespace {

template <class F> F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

// --- The check-box list ------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CheckBoxList, TListBox)
EV_MESSAGE(WM_DRAWITEM, EvDrawItem, v_U_POINTER),
    EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem, v_U_POINTER),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

CheckBoxList::CheckBoxList(TWindow* parent, int resourceId, TCheckQuery query)
    : TListBox(parent, resourceId), Query(query) {}

CheckBoxList::~CheckBoxList() = default;

void CheckBoxList::EvMeasureItem(unsigned, MEASUREITEMSTRUCT& item) {
  HDC const ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HFONT const font = GetHandle() ? GetWindowFont() : nullptr;
  HGDIOBJ const old = font ? SelectObject(ic, font) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(ic, &metrics);
  if (old) {
    SelectObject(ic, old);
  }
  DeleteDC(ic);
  item.itemHeight = static_cast<UINT>(metrics.tmHeight);
  ItemHeight = metrics.tmHeight;
}

void CheckBoxList::EvDrawItem(unsigned, DRAWITEMSTRUCT& item) {
  BoxWidth = (item.rcItem.bottom - item.rcItem.top) + 1;
  switch (item.itemAction) {
  case ODA_DRAWENTIRE:
  case ODA_SELECT:
    DrawCheckItem(item);
    break;
  case ODA_FOCUS:
    // The focus mark leaves the box uncovered.
    item.rcItem.left = BoxWidth;
    DefaultProcessing();
    break;
  default:
    break;
  }
}

void CheckBoxList::DrawCheckItem(DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) {
    return;
  }
  HDC const dc = item.hDC;
  RECT const& rect = item.rcItem;
  RECT text = rect;
  text.left = BoxWidth;
  bool const selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF const oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  COLORREF const oldText =
      ::SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int const index = static_cast<int>(item.itemID);
  std::vector<char> buffer(static_cast<std::size_t>(std::max(GetStringLen(index), 0)) + 1);
  GetString(buffer.data(), index);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  int const y = rect.top + (rect.bottom - rect.top - metrics.tmHeight) / 2;
  ExtTextOutA(dc, text.left + 1, y, ETO_OPAQUE | ETO_CLIPPED, &text, buffer.data(),
              static_cast<UINT>(lstrlenA(buffer.data())), nullptr);
  SetBkColor(dc, oldBack);
  ::SetTextColor(dc, oldText);

  int const height = rect.bottom - rect.top;
  RECT const box{rect.left + 1, rect.top + 1, rect.left + height - 1, rect.bottom - 1};
  FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (Query && Query(*this, index)) {
    HGDIOBJ const oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, box.left, box.top, nullptr);
    LineTo(dc, box.right - 1, box.bottom - 1);
    MoveToEx(dc, box.right - 1, box.top, nullptr);
    LineTo(dc, box.left, box.bottom - 1);
    SelectObject(dc, oldPen);
  }
}

void CheckBoxList::EvLButtonDown(unsigned, TPoint& point) {
  DefaultProcessing();
  if (point.x >= BoxWidth) {
    return;
  }
  // The parent reads the item from the selection the click has just set.
  if (HWND const parent = GetParentH()) {
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetId(), 0),
                   reinterpret_cast<LPARAM>(GetHandle()));
  }
  int const selected = GetSelIndex();
  TRect rect;
  if (selected >= 0 && GetItemRect(selected, rect) != LB_ERR) {
    rect.right = BoxWidth;
    ::InvalidateRect(GetHandle(), &rect, TRUE);
  }
}

// --- The drag list -----------------------------------------------------------

UINT DragListMessage() {
  static UINT const message = RegisterWindowMessageA(DRAGLISTMSGSTRING);
  return message;
}

namespace {

bool IsDragListMessage(TGenericTableEntry const&, TEventHandler::TEventInfo const& info) {
  return info.Msg == DragListMessage();
}

} // namespace

// The message is registered at run time: the one entry is found by the
// message's number rather than by a fixed one.
bool TDragList::Find(TEventInfo& info, TEqualOperator equal) {
  info.Object = reinterpret_cast<GENERIC*>(this);
  if (info.Msg == DragListMessage() && SearchEntries(__entries, info, IsDragListMessage)) {
    return true;
  }
  return TListBox::Find(info, equal);
}

TResponseTableEntry<TDragList> const TDragList::__entries[] = {
    EV_MESSAGE(0, EvDragList, I32_WPARAM_LPARAM), END_RESPONSE_TABLE;

TDragList::TDragList(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListBox(parent, id, x, y, w, h, module) {}

TDragList::TDragList(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, module) {}

TDragList::~TDragList() = default;

void TDragList::SetupWindow() {
  TListBox::SetupWindow();
  if (TCommCtrlDll* const library = TCommCtrl::Dll(); library && library->MakeDragList) {
    ProcAs<BOOL(WINAPI*)(HWND)>(library->MakeDragList)(GetHandle());
  }
}

bool TDragList::BeginDrag(int, TPoint const&) {
  return false;
}

TDragCursor TDragList::Dragging(int, TPoint const&) {
  return dcStop;
}

void TDragList::Dropped(int, TPoint const&) {}

void TDragList::CancelDrag(int, TPoint const&) {}

int TDragList::ItemFromPoint(TPoint const& point, bool scroll) {
  TCommCtrlDll* const library = TCommCtrl::Dll();
  if (library == nullptr || !library->LBItemFromPt) {
    return -1;
  }
  return ProcAs<int(WINAPI*)(HWND, POINT, BOOL)>(library->LBItemFromPt)(GetHandle(), point, scroll);
}

void TDragList::DrawInsert(int item) {
  TCommCtrlDll* const library = TCommCtrl::Dll();
  if (library && library->DrawInsert) {
    ProcAs<void(WINAPI*)(HWND, HWND, int)>(library->DrawInsert)(GetParentH(), GetHandle(), item);
  }
}

LRESULT TDragList::EvDragList(WPARAM, LPARAM lParam) {
  auto* const info = reinterpret_cast<DRAGLISTINFO*>(lParam);
  if (info == nullptr) {
    return 0;
  }
  TPoint const point(info->ptCursor.x, info->ptCursor.y);
  int const item = ItemFromPoint(point, true);
  switch (info->uNotification) {
  case DL_BEGINDRAG:
    return BeginDrag(item, point) ? TRUE : FALSE;
  case DL_DRAGGING:
    return Dragging(item, point);
  case DL_DROPPED:
    Dropped(item, point);
    return 0;
  case DL_CANCELDRAG:
    CancelDrag(item, point);
    return 0;
  default:
    return 0;
  }
}

bool TDragListEventHandler::Find(TEventInfo& info, TEqualOperator) {
  info.Object = reinterpret_cast<GENERIC*>(this);
  return info.Msg == DragListMessage() && SearchEntries(__entries, info, IsDragListMessage);
}

TResponseTableEntry<TDragListEventHandler> const TDragListEventHandler::__entries[] = {
    EV_MESSAGE(0, EvDragList, I32_WPARAM_LPARAM), END_RESPONSE_TABLE;

LRESULT TDragListEventHandler::EvDragList(WPARAM wParam, LPARAM lParam) {
  auto* const info = reinterpret_cast<DRAGLISTINFO*>(lParam);
  if (info == nullptr) {
    return 0;
  }
  return ::SendMessageA(info->hWnd, DragListMessage(), wParam, lParam);
}
