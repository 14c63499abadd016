/* The tab-control kit: the window class "QzTabControl32" and its window
   procedure. A control holds tabs (text, tip, pointer-sized item data,
   colours, flags) in a row along one edge of its client area; the current
   tab is drawn raised with a mark line on the row's outer side. The row is
   one tab thick across the control; lengthwise each tab is as long as its
   text, all shrunk alike when they do not fit. Tabs on the left and right
   edges carry their text turned. The kit keeps no state outside the
   windows. */
#define TABRIX_BUILD
#include "SftTabs.h"

#include "KitClass.h"

#define TEXT_PADDING 8
#define ROW_PADDING 8
#define MIN_TAB_LENGTH 24
#define ROW_START 2
#define MARK_THICKNESS 2

typedef struct Tab {
  char* Text;
  char* Tip;
  LPARAM ItemData;
  COLORREF CurrentTextColor;
  COLORREF MarkColor;
  INT32 Flags;
  RECT Bounds;
} Tab;

typedef struct Control {
  HWND Window;
  Tab* Tabs;
  int Count;
  int Capacity;
  int Current;
  int Edge;
  int Flat;
  HFONT Font;
  int LayoutDirty;
} Control;

static void* Allocate(SIZE_T size) {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

static void Release(void* block) {
  if (block) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

static char* Duplicate(char const* text) {
  char const* const source = text ? text : "";
  char* const copy = (char*)Allocate((SIZE_T)lstrlenA(source) + 1);
  if (copy) {
    lstrcpyA(copy, source);
  }
  return copy;
}

static Control* ControlOf(HWND window) {
  return (Control*)GetWindowLongPtrA(window, 0);
}

static int IsVerticalEdge(int edge) {
  return edge == SFTTABS_EDGE_LEFT || edge == SFTTABS_EDGE_RIGHT;
}

static HFONT FontOf(Control* control) {
  return control->Font ? control->Font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

/* A font for the turned texts of the side edges; null when none can be made. */
static HFONT TurnedFont(Control* control) {
  LOGFONTA face;
  if (GetObjectA(FontOf(control), sizeof face, &face) == 0) {
    return NULL;
  }
  face.lfEscapement = control->Edge == SFTTABS_EDGE_LEFT ? 900 : 2700;
  face.lfOrientation = face.lfEscapement;
  face.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  return CreateFontIndirectA(&face);
}

static int RowThickness(Control* control) {
  HDC const dc = GetDC(control->Window);
  HFONT const old = (HFONT)SelectObject(dc, FontOf(control));
  TEXTMETRICA metrics;
  int height = 16;
  if (GetTextMetricsA(dc, &metrics)) {
    height = (int)metrics.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(control->Window, dc);
  return height + ROW_PADDING;
}

static void Layout(Control* control) {
  RECT client;
  GetClientRect(control->Window, &client);
  int const vertical = IsVerticalEdge(control->Edge);
  int const thickness = RowThickness(control);
  int const available =
      (vertical ? client.bottom - client.top : client.right - client.left) - 2 * ROW_START;
  HDC const dc = GetDC(control->Window);
  HFONT const old = (HFONT)SelectObject(dc, FontOf(control));
  int total = 0;
  for (int i = 0; i < control->Count; ++i) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, control->Tabs[i].Text, lstrlenA(control->Tabs[i].Text), &extent);
    int const length = extent.cx + 2 * TEXT_PADDING;
    control->Tabs[i].Bounds.left = length; /* the wanted length, for now */
    total += length;
  }
  SelectObject(dc, old);
  ReleaseDC(control->Window, dc);

  /* The row's outer side: the side of the control's edge. */
  int across = 0;
  if (control->Edge == SFTTABS_EDGE_BOTTOM) {
    across = client.bottom - thickness;
  } else if (control->Edge == SFTTABS_EDGE_RIGHT) {
    across = client.right - thickness;
  }
  if (across < 0) {
    across = 0;
  }
  int position = ROW_START;
  for (int i = 0; i < control->Count; ++i) {
    int length = control->Tabs[i].Bounds.left;
    if (total > available && total > 0 && available > 0) {
      length = MulDiv(length, available, total);
      if (length < MIN_TAB_LENGTH) {
        length = MIN_TAB_LENGTH;
      }
    }
    RECT* const bounds = &control->Tabs[i].Bounds;
    if (vertical) {
      bounds->left = across;
      bounds->right = across + thickness;
      bounds->top = position;
      bounds->bottom = position + length;
    } else {
      bounds->left = position;
      bounds->right = position + length;
      bounds->top = across;
      bounds->bottom = across + thickness;
    }
    position += length;
  }
  control->LayoutDirty = 0;
}

static void EnsureLayout(Control* control) {
  if (control->LayoutDirty) {
    Layout(control);
  }
}

static void Changed(Control* control) {
  control->LayoutDirty = 1;
  InvalidateRect(control->Window, NULL, TRUE);
}

static int TabAt(Control* control, POINT point) {
  EnsureLayout(control);
  for (int i = 0; i < control->Count; ++i) {
    if (PtInRect(&control->Tabs[i].Bounds, point)) {
      return i;
    }
  }
  return -1;
}

static void FillColor(HDC dc, RECT const* rect, COLORREF color) {
  HBRUSH const brush = CreateSolidBrush(color);
  FillRect(dc, rect, brush);
  DeleteObject(brush);
}

/* The mark line of the current tab, on the row's outer side. */
static void PaintMark(Control* control, HDC dc, RECT const* bounds, COLORREF color) {
  RECT mark = *bounds;
  switch (control->Edge) {
  case SFTTABS_EDGE_LEFT:
    mark.right = mark.left + MARK_THICKNESS;
    break;
  case SFTTABS_EDGE_RIGHT:
    mark.left = mark.right - MARK_THICKNESS;
    break;
  case SFTTABS_EDGE_BOTTOM:
    mark.top = mark.bottom - MARK_THICKNESS;
    break;
  default:
    mark.bottom = mark.top + MARK_THICKNESS;
    break;
  }
  FillColor(dc, &mark, color);
}

static void PaintTab(Control* control, HDC dc, int index, HFONT turned) {
  Tab* const tab = &control->Tabs[index];
  RECT bounds = tab->Bounds;
  int const current = index == control->Current;
  FillColor(dc, &bounds, GetSysColor(current ? COLOR_WINDOW : COLOR_BTNFACE));
  if (current) {
    DrawEdge(dc, &bounds, EDGE_RAISED, BF_RECT);
    if (tab->MarkColor != SFTTABS_COLOR_DEFAULT) {
      PaintMark(control, dc, &bounds, tab->MarkColor);
    }
  } else if (control->Flat) {
    RECT line = bounds;
    if (IsVerticalEdge(control->Edge)) {
      line.top = line.bottom - 1;
    } else {
      line.left = line.right - 1;
    }
    FillColor(dc, &line, GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, &bounds, EDGE_ETCHED, BF_RECT);
  }
  COLORREF text = GetSysColor(COLOR_BTNTEXT);
  if ((tab->Flags & SFTTABS_TAB_ENABLED) == 0) {
    text = GetSysColor(COLOR_GRAYTEXT);
  } else if (current && tab->CurrentTextColor != SFTTABS_COLOR_DEFAULT) {
    text = tab->CurrentTextColor;
  }
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  int const length = lstrlenA(tab->Text);
  if (IsVerticalEdge(control->Edge) && turned) {
    HFONT const old = (HFONT)SelectObject(dc, turned);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, tab->Text, length, &extent);
    int const centreX = (bounds.left + bounds.right) / 2;
    int const centreY = (bounds.top + bounds.bottom) / 2;
    SaveDC(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (control->Edge == SFTTABS_EDGE_LEFT) {
      TextOutA(dc, centreX - extent.cy / 2, centreY + extent.cx / 2, tab->Text, length);
    } else {
      TextOutA(dc, centreX + extent.cy / 2, centreY - extent.cx / 2, tab->Text, length);
    }
    RestoreDC(dc, -1);
    SelectObject(dc, old);
  } else {
    HFONT const old = (HFONT)SelectObject(dc, FontOf(control));
    RECT inner = bounds;
    InflateRect(&inner, -2, -1);
    DrawTextA(dc, tab->Text, length, &inner,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
  }
}

static void Paint(Control* control, HDC dc) {
  RECT client;
  GetClientRect(control->Window, &client);
  FillColor(dc, &client, GetSysColor(COLOR_BTNFACE));
  EnsureLayout(control);
  HFONT const turned = IsVerticalEdge(control->Edge) ? TurnedFont(control) : NULL;
  for (int i = 0; i < control->Count; ++i) {
    if (i != control->Current) {
      PaintTab(control, dc, i, turned);
    }
  }
  if (control->Current >= 0 && control->Current < control->Count) {
    PaintTab(control, dc, control->Current, turned);
  }
  if (turned) {
    DeleteObject(turned);
  }
}

static int Grow(Control* control) {
  if (control->Count < control->Capacity) {
    return 1;
  }
  int const capacity = control->Capacity ? control->Capacity * 2 : 8;
  Tab* const tabs = (Tab*)Allocate((SIZE_T)capacity * sizeof(Tab));
  if (tabs == NULL) {
    return 0;
  }
  for (int i = 0; i < control->Count; ++i) {
    tabs[i] = control->Tabs[i];
  }
  Release(control->Tabs);
  control->Tabs = tabs;
  control->Capacity = capacity;
  return 1;
}

static LRESULT AddTab(Control* control, char const* text) {
  if (!Grow(control)) {
    return -1;
  }
  Tab* const tab = &control->Tabs[control->Count];
  tab->Text = Duplicate(text);
  tab->Tip = Duplicate("");
  if (tab->Text == NULL || tab->Tip == NULL) {
    Release(tab->Text);
    Release(tab->Tip);
    return -1;
  }
  tab->ItemData = 0;
  tab->CurrentTextColor = SFTTABS_COLOR_DEFAULT;
  tab->MarkColor = SFTTABS_COLOR_DEFAULT;
  tab->Flags = SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
  ++control->Count;
  if (control->Current < 0) {
    control->Current = 0;
  }
  Changed(control);
  return control->Count - 1;
}

static LRESULT DeleteTab(Control* control, int index) {
  if (index < 0 || index >= control->Count) {
    return 0;
  }
  Release(control->Tabs[index].Text);
  Release(control->Tabs[index].Tip);
  for (int i = index; i + 1 < control->Count; ++i) {
    control->Tabs[i] = control->Tabs[i + 1];
  }
  --control->Count;
  if (control->Current > index || control->Current >= control->Count) {
    --control->Current;
  }
  if (control->Current < 0 && control->Count > 0) {
    control->Current = 0;
  }
  Changed(control);
  return 1;
}

static LRESULT SetText(char** field, Control* control, char const* text) {
  char* const copy = Duplicate(text);
  if (copy == NULL) {
    return 0;
  }
  Release(*field);
  *field = copy;
  Changed(control);
  return 1;
}

static LRESULT GetText(char const* text, char* buffer) {
  if (buffer) {
    lstrcpyA(buffer, text);
  }
  return lstrlenA(text);
}

static void DestroyControl(Control* control) {
  for (int i = 0; i < control->Count; ++i) {
    Release(control->Tabs[i].Text);
    Release(control->Tabs[i].Tip);
  }
  Release(control->Tabs);
  Release(control);
}

LRESULT SftTabs_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* control = window ? ControlOf(window) : NULL;
  if (message == WM_NCCREATE) {
    control = (Control*)Allocate(sizeof(Control));
    if (control == NULL) {
      return FALSE;
    }
    control->Window = window;
    control->Current = -1;
    control->Edge = SFTTABS_EDGE_TOP;
    control->LayoutDirty = 1;
    SetWindowLongPtrA(window, 0, (LONG_PTR)control);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (control == NULL) {
    return message >= WM_USER ? 0 : DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
  case WM_NCDESTROY:
    SetWindowLongPtrA(window, 0, 0);
    DestroyControl(control);
    return DefWindowProcA(window, message, wParam, lParam);
  case WM_SETFONT:
    control->Font = (HFONT)wParam;
    Changed(control);
    return 0;
  case WM_GETFONT:
    return (LRESULT)control->Font;
  case WM_SIZE:
    control->LayoutDirty = 1;
    InvalidateRect(window, NULL, TRUE);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC const dc = BeginPaint(window, &paint);
    Paint(control, dc);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_LBUTTONDOWN: {
    POINT const point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    int const index = TabAt(control, point);
    if (index >= 0 && index != control->Current &&
        (control->Tabs[index].Flags & SFTTABS_TAB_ENABLED) != 0) {
      control->Current = index;
      InvalidateRect(window, NULL, TRUE);
      HWND const parent = GetParent(window);
      if (parent) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), SFTTABSN_SWITCHED),
                     (LPARAM)window);
      }
    }
    return 0;
  }
  case SFTTABSM_ADDTAB:
    return AddTab(control, (char const*)lParam);
  case SFTTABSM_DELETETAB:
    return DeleteTab(control, (int)wParam);
  case SFTTABSM_GETCONTROLINFO: {
    SFTTABS_CONTROL* const record = (SFTTABS_CONTROL*)lParam;
    if (record == NULL) {
      return 0;
    }
    record->Edge = control->Edge;
    record->RowThickness = RowThickness(control);
    return 1;
  }
  case SFTTABSM_SETCONTROLINFO: {
    SFTTABS_CONTROL const* const record = (SFTTABS_CONTROL const*)lParam;
    if (record == NULL || record->Edge < SFTTABS_EDGE_TOP || record->Edge > SFTTABS_EDGE_BOTTOM) {
      return 0;
    }
    control->Edge = record->Edge;
    Changed(control);
    return 1;
  }
  case SFTTABSM_GETCURRENTTAB:
    return control->Current;
  case SFTTABSM_SETCURRENTTAB:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    control->Current = (int)wParam;
    InvalidateRect(window, NULL, TRUE);
    return 1;
  case SFTTABSM_GETTABINFO: {
    SFTTABS_TAB* const record = (SFTTABS_TAB*)lParam;
    int const index = (int)wParam;
    if (record == NULL || index < 0 || index >= control->Count) {
      return 0;
    }
    EnsureLayout(control);
    Tab const* const tab = &control->Tabs[index];
    record->ItemData = tab->ItemData;
    record->CurrentTextColor = tab->CurrentTextColor;
    record->MarkColor = tab->MarkColor;
    record->Flags = tab->Flags;
    record->Left = tab->Bounds.left;
    record->Top = tab->Bounds.top;
    record->Width = tab->Bounds.right - tab->Bounds.left;
    record->Height = tab->Bounds.bottom - tab->Bounds.top;
    return 1;
  }
  case SFTTABSM_SETTABINFO: {
    SFTTABS_TAB const* const record = (SFTTABS_TAB const*)lParam;
    int const index = (int)wParam;
    if (record == NULL || index < 0 || index >= control->Count) {
      return 0;
    }
    Tab* const tab = &control->Tabs[index];
    tab->ItemData = record->ItemData;
    tab->CurrentTextColor = record->CurrentTextColor;
    tab->MarkColor = record->MarkColor;
    tab->Flags = record->Flags;
    Changed(control);
    return 1;
  }
  case SFTTABSM_SETTABTEXT:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    return SetText(&control->Tabs[wParam].Text, control, (char const*)lParam);
  case SFTTABSM_SETTABTIP:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    return SetText(&control->Tabs[wParam].Tip, control, (char const*)lParam);
  case SFTTABSM_GETTABTEXT:
  case SFTTABSM_GETTABTIP: {
    int const index = (int)wParam;
    if (index < 0 || index >= control->Count) {
      return -1;
    }
    Tab const* const tab = &control->Tabs[index];
    return GetText(message == SFTTABSM_GETTABTEXT ? tab->Text : tab->Tip, (char*)lParam);
  }
  case SFTTABSM_GETTABCOUNT:
    return control->Count;
  case SFTTABSM_SETOPTION:
    if (wParam == SFTTABS_OPTION_FLAT) {
      control->Flat = 1;
      InvalidateRect(window, NULL, TRUE);
      return 1;
    }
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

static LRESULT CALLBACK ClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SftTabs_WndProc(window, message, wParam, lParam);
}

int SftTabs_RegisterApp(HINSTANCE instance) {
  return KitRegisterClass(instance, SFTTABS_CLASS, ClassProcedure, CS_DBLCLKS, sizeof(void*), NULL);
}

int SftTabs_UnregisterApp(HINSTANCE instance) {
  return KitUnregisterClass(instance, SFTTABS_CLASS);
}
