/* The tab-control kit: the window class "QzTabControl32" and its window
   procedure. A control holds tabs (text, tip, pointer-sized item data,
   colours, flags) in a row along one edge of its client area; the current
   tab is drawn raised with a mark line on the row's outer side; a tab's
   borrowed icon shows before its text. The row is one tab thick across the
   control; lengthwise each tab is as long as its icon and text, all shrunk
   alike when they do not fit, down to a least length.
   When even that does not fit, two arrow buttons at the row's end scroll
   it a tab at a time, and the current tab is always scrolled into view.
   Tabs on the left and right edges carry their text turned. A tab's tip
   shows in a small window of the kit's own once the pointer rests on the
   tab. The kit keeps no state outside the windows. */
#define TABRIX_BUILD
#include "SftTabs.h"

#include "KitClass.h"
#include "KitTip.h"

/* Added at both ends of a tab, so a text 60 pixels long without an icon makes a tab of 76. */
#define TEXT_PADDING 8
#define ROW_PADDING 8
/* Applies to shrinking only: a tab whose natural length is below this keeps its natural length and
   is not stretched. */
#define MIN_TAB_LENGTH 48
/* Pixels left free at both ends of the row; the first tab shown starts here. */
#define ROW_START 2
#define MARK_THICKNESS 2
#define ICON_GAP 4
#define TIP_CLASS "QzTabTip"
#define TIP_TIMER 1

/* Text and Tip are the tab's own heap copies and are non-null for every tab below Count, which the
   drawing and tip code relies on. A Tab is moved by plain struct copy, so exactly one slot below
   Count may hold a given pair of pointers. */
typedef struct Tab {
  char* Text;
  char* Tip;
  LPARAM ItemData;
  COLORREF CurrentTextColor;
  COLORREF MarkColor;
  INT32 Flags;
  LPARAM Page;
  HWND Window;
  /* The caller's; never destroyed here. */
  HICON Icon;
  /* Where the tab lies with the row scrolled; partly or wholly outside the
     row's tab area while scrolled away. */
  RECT Bounds;
  /* Pixels along the row after any shrinking. Layout sets it and Place derives Bounds from it, so
     it must be settled first. */
  int Length;
} Tab;

/* One per window: allocated at WM_NCCREATE, kept in the window's extra bytes and freed at
   WM_NCDESTROY. The layout fields below are up to date only while LayoutDirty is 0. */
typedef struct Control {
  HWND Window;
  Tab* Tabs;
  int Count;
  int Capacity;
  /* Index of the current tab, or -1 while there are no tabs. */
  int Current;
  int Edge;
  int Flat;
  /* Set by WM_SETFONT and not owned here; null stands for the stock GUI font. */
  HFONT Font;
  /* Non-zero when lengths and bounds must be measured again before they are read; see
     EnsureLayout. */
  int LayoutDirty;
  /* Scrolling: the first tab shown, whether the arrows show, and where the
     tabs may lie along the row (from ROW_START to TabAreaEnd). */
  int First;
  int Scrolling;
  int TabAreaEnd;
  /* The hover tip: its window, the tab the pointer rests on (-1 none) and
     whether the pointer's leaving is watched. */
  HWND Tip;
  int TipTab;
  int Tracking;
  /* Tabbed dialogs: the hosting window, the active page's window, and
     whether a WM_CANCELMODE came while the switch was announced. */
  HWND Dialog;
  HWND ActivePage;
  int Cancelled;
} Control;

/* The first property is a bare mark on a dialog window; the second sits on a page window and holds
   the handle of its tab control. */
#define DIALOG_PROP "QzTabsDialog"
#define PAGE_PROP "QzTabsPage"

/* The block comes zeroed, so the fields that WM_NCCREATE does not set start as 0 or null. */
static void* Allocate(SIZE_T size) {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

static void Release(void* block) {
  if (block) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

/* Null text counts as empty, so a null result can only mean that memory ran out. The caller owns
   the copy. */
static char* Duplicate(char const* text) {
  char const* const source = text ? text : "";
  char* const copy = (char*)Allocate((SIZE_T)lstrlenA(source) + 1);
  if (copy) {
    lstrcpyA(copy, source);
  }
  return copy;
}

/* Null until WM_NCCREATE has stored the pointer and again after WM_NCDESTROY. The window must be
   one of this class, since other classes may use their extra bytes differently or have none. */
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
  /* GDI counts in tenths of a degree, counter-clockwise: 900 makes the text read upwards on the
     left edge, 2700 downwards on the right one. */
  face.lfEscapement = control->Edge == SFTTABS_EDGE_LEFT ? 900 : 2700;
  face.lfOrientation = face.lfEscapement;
  /* Bitmap fonts cannot be turned freely, so the font mapper is held to TrueType faces. The caller
     deletes the resulting font. */
  face.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  return CreateFontIndirectA(&face);
}

static int IconSize(void) {
  int const size = GetSystemMetrics(SM_CXSMICON);
  return size > 0 ? size : 16;
}

static int HasIcons(Control* control) {
  for (int i = 0; i < control->Count; ++i) {
    if (control->Tabs[i].Icon) {
      return 1;
    }
  }
  return 0;
}

/* The room a tab's icon takes along the row, its gap to the text included. */
static int IconSpan(Tab const* tab) {
  return tab->Icon ? IconSize() + ICON_GAP : 0;
}

/* Text height or icon size, whichever is greater, plus the padding: a 13-pixel font gives 21, and
   24 once any tab has a 16-pixel icon. A single icon thickens the whole row, which keeps the tabs
   aligned. */
static int RowThickness(Control* control) {
  HDC const dc = GetDC(control->Window);
  HFONT const old = (HFONT)SelectObject(dc, FontOf(control));
  TEXTMETRICA metrics;
  int height = 16;
  if (GetTextMetricsA(dc, &metrics)) {
    height = (int)metrics.tmHeight;
  }
  /* The device context must get its old font back before it is released. */
  SelectObject(dc, old);
  ReleaseDC(control->Window, dc);
  if (HasIcons(control) && height < IconSize()) {
    height = IconSize();
  }
  return height + ROW_PADDING;
}

/* The length of each arrow button along the row. */
static int ArrowLength(int thickness) {
  /* Slightly shorter than the row is thick, for example 20 for a thickness of 24; very thin rows
     use the thickness itself, so the button does not shrink to nothing. */
  return thickness > 8 ? thickness - 4 : thickness;
}

static int RowLength(Control* control) {
  RECT client;
  GetClientRect(control->Window, &client);
  return IsVerticalEdge(control->Edge) ? client.bottom - client.top : client.right - client.left;
}

/* The first tab from which the rest of the row fills the tab area. */
static int LastFirst(Control* control) {
  /* Adds tabs from the last one backwards while they fit. With a room of 100 and lengths 40, 50,
     30 and 60, the sum reaches 90 at index 2 and the 50 no longer fits, so the answer is 2.
     TabAreaEnd and the lengths must already be set. */
  int const room = control->TabAreaEnd - ROW_START;
  int sum = 0;
  int first = control->Count;
  while (first > 0 && sum + control->Tabs[first - 1].Length <= room) {
    --first;
    sum += control->Tabs[first].Length;
  }
  /* When not even the last tab fits, the loop leaves first at Count; the last tab is then the
     answer, so it can still be scrolled to. An empty row gives 0. */
  return first < control->Count ? first : (control->Count > 0 ? control->Count - 1 : 0);
}

/* Turns lengths and First into rectangles without measuring anything, so scrolling needs only this
   and not a whole Layout. */
static void Place(Control* control) {
  RECT client;
  GetClientRect(control->Window, &client);
  int const vertical = IsVerticalEdge(control->Edge);
  int const thickness = RowThickness(control);
  /* The row's outer side: the side of the control's edge. */
  int across = 0;
  if (control->Edge == SFTTABS_EDGE_BOTTOM) {
    across = client.bottom - thickness;
  } else if (control->Edge == SFTTABS_EDGE_RIGHT) {
    across = client.right - thickness;
  }
  /* In a control thinner than its row, the row starts at the client edge instead of before it. */
  if (across < 0) {
    across = 0;
  }
  int position = ROW_START;
  /* The tabs before First are placed ahead of the row's start: with First at 2 and lengths 50 and
     60, position begins at 2 - 110 = -108, and tab 2 lands exactly on ROW_START. */
  for (int i = 0; i < control->First && i < control->Count; ++i) {
    position -= control->Tabs[i].Length;
  }
  for (int i = 0; i < control->Count; ++i) {
    int const length = control->Tabs[i].Length;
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
}

/* Works in a fixed order: natural lengths, shrinking, the decision to scroll, the end of the tab
   area, the correction of First and finally the rectangles. LastFirst reads TabAreaEnd, so First
   cannot be corrected any earlier. */
static void Layout(Control* control) {
  int const thickness = RowThickness(control);
  int const available = RowLength(control) - 2 * ROW_START;
  HDC const dc = GetDC(control->Window);
  HFONT const old = (HFONT)SelectObject(dc, FontOf(control));
  int total = 0;
  for (int i = 0; i < control->Count; ++i) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, control->Tabs[i].Text, lstrlenA(control->Tabs[i].Text), &extent);
    control->Tabs[i].Length = extent.cx + 2 * TEXT_PADDING + IconSpan(&control->Tabs[i]);
    total += control->Tabs[i].Length;
  }
  SelectObject(dc, old);
  ReleaseDC(control->Window, dc);

  /* With no room at all, as in a window of zero size, the natural lengths are kept instead of
     being scaled by a zero or negative amount. */
  if (total > available && total > 0 && available > 0) {
    int shrunk = 0;
    for (int i = 0; i < control->Count; ++i) {
      int const wanted = control->Tabs[i].Length;
      /* Scales in proportion: lengths 200 and 100 in a room of 150 become 100 and 50. Four tabs of
         100 in a room of 160 would become 40 each, are held at 48 and add up to 192, so the row
         scrolls. */
      int length = MulDiv(wanted, available, total);
      int const least = wanted < MIN_TAB_LENGTH ? wanted : MIN_TAB_LENGTH;
      if (length < least) {
        length = least;
      }
      control->Tabs[i].Length = length;
      shrunk += length;
    }
    total = shrunk;
  }
  /* A lone tab gets no arrows however long it is, as there is no other tab to scroll to. */
  control->Scrolling = total > available && control->Count > 1;
  control->TabAreaEnd = ROW_START + available;
  if (control->Scrolling) {
    /* Both arrows sit together behind the tabs, so the tab area gives up two button lengths. */
    control->TabAreaEnd -= 2 * ArrowLength(thickness);
  }
  /* After the window grew or tabs were deleted, the old First could leave empty room behind the
     last tab; it is pulled back to the furthest useful start, or to 0 when everything fits. */
  if (!control->Scrolling || control->First < 0) {
    control->First = 0;
  } else if (control->First > LastFirst(control)) {
    control->First = LastFirst(control);
  }
  Place(control);
  control->LayoutDirty = 0;
}

/* Cuts [*start, *end] to [low, high]; a span wholly outside becomes empty. */
static void ClipSpan(LONG* start, LONG* end, LONG low, LONG high) {
  /* The last test handles spans wholly outside. Cut to [2, 100], the span -50 to -10 becomes 2 to
     2, and 120 to 150 becomes 120 to 120; both are empty. */
  if (*start < low) {
    *start = low;
  }
  if (*end > high) {
    *end = high;
  }
  if (*end < *start) {
    *end = *start;
  }
}

/* The part of a tab inside the row's tab area; empty when scrolled away. */
static RECT VisibleBounds(Control* control, int index) {
  RECT bounds = control->Tabs[index].Bounds;
  if (IsVerticalEdge(control->Edge)) {
    ClipSpan(&bounds.top, &bounds.bottom, ROW_START, control->TabAreaEnd);
  } else {
    ClipSpan(&bounds.left, &bounds.right, ROW_START, control->TabAreaEnd);
  }
  return bounds;
}

/* The two arrow buttons at the row's end: back (towards the first tab) and
   forward. */
static void ArrowBounds(Control* control, RECT* back, RECT* forward) {
  /* Takes the position across the row from the first tab, since all tabs share it. The layout must
     be up to date, and the result is meaningful only while the row scrolls, which the callers
     check first. */
  int const thickness = RowThickness(control);
  int const arrow = ArrowLength(thickness);
  RECT const* const first = control->Count > 0 ? &control->Tabs[0].Bounds : NULL;
  int const start = control->TabAreaEnd;
  if (IsVerticalEdge(control->Edge)) {
    int const left = first ? first->left : 0;
    SetRect(back, left, start, left + thickness, start + arrow);
    SetRect(forward, left, start + arrow, left + thickness, start + 2 * arrow);
  } else {
    int const top = first ? first->top : 0;
    SetRect(back, start, top, start + arrow, top + thickness);
    SetRect(forward, start + arrow, top, start + 2 * arrow, top + thickness);
  }
}

/* Measuring is put off until something needs positions, so adding twenty tabs in a row costs one
   layout and not twenty. Call this before reading Bounds, Length, First, Scrolling or TabAreaEnd. */
static void EnsureLayout(Control* control) {
  if (control->LayoutDirty) {
    Layout(control);
  }
}

/* For changes that may alter lengths or the row's thickness. Pure changes of appearance or of the
   current tab only invalidate the window. */
static void Changed(Control* control) {
  control->LayoutDirty = 1;
  InvalidateRect(control->Window, NULL, TRUE);
}

/* Tests the visible part of the tabs, so a point over an arrow does not hit a tab lying scrolled
   beneath it. PtInRect leaves out the right and bottom sides, so neighbours never both match and
   an empty rectangle matches nothing. */
static int TabAt(Control* control, POINT point) {
  EnsureLayout(control);
  for (int i = 0; i < control->Count; ++i) {
    RECT const bounds = VisibleBounds(control, i);
    if (PtInRect(&bounds, point)) {
      return i;
    }
  }
  return -1;
}

/* Scrolls the row so that the whole tab shows (as much as shows of it when
   it is longer than the tab area). */
static void ScrollIntoView(Control* control, int index) {
  EnsureLayout(control);
  if (!control->Scrolling || index < 0 || index >= control->Count) {
    return;
  }
  /* A tab before First becomes the first one shown. For a later tab, tabs are dropped from the
     front until it fits: with a room of 100, lengths 40, 50 and 30 and index 2, the sum 120 falls
     to 80 after one step, so First moves from 0 to 1. */
  int first = control->First;
  if (index < first) {
    first = index;
  } else {
    int const room = control->TabAreaEnd - ROW_START;
    int sum = 0;
    for (int i = first; i <= index; ++i) {
      sum += control->Tabs[i].Length;
    }
    /* Stopping at index itself keeps a tab longer than the whole area at the start of the row. */
    while (first < index && sum > room) {
      sum -= control->Tabs[first].Length;
      ++first;
    }
  }
  /* The lengths have not changed, so placing the tabs again is enough, and nothing is redrawn when
     the row stays put. */
  if (first != control->First) {
    control->First = first;
    Place(control);
    InvalidateRect(control->Window, NULL, TRUE);
  }
}

/* One tab back or forward; non-zero when the row moved. */
static int ScrollBy(Control* control, int step) {
  EnsureLayout(control);
  int first = control->First + step;
  /* Refuses to go past either end; PaintArrows greys the buttons by the same limits. */
  if (!control->Scrolling || first < 0 || first > LastFirst(control)) {
    return 0;
  }
  control->First = first;
  Place(control);
  InvalidateRect(control->Window, NULL, TRUE);
  return 1;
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
  /* The top edge. */
  default:
    mark.bottom = mark.top + MARK_THICKNESS;
    break;
  }
  FillColor(dc, &mark, color);
}

/* Draws background, edge, mark, icon and text in that order, each over the last. The turned font
   is null on the top and bottom edges, or when none could be made; the text is then drawn level. */
static void PaintTab(Control* control, HDC dc, int index, HFONT turned) {
  Tab* const tab = &control->Tabs[index];
  /* The whole rectangle is used even for a tab partly scrolled away, so its text keeps its place
     and does not recentre in the part that shows; the clip set by Paint cuts off the rest. */
  RECT bounds = tab->Bounds;
  int const current = index == control->Current;
  FillColor(dc, &bounds, GetSysColor(current ? COLOR_WINDOW : COLOR_BTNFACE));
  if (current) {
    DrawEdge(dc, &bounds, EDGE_RAISED, BF_RECT);
    if (tab->MarkColor != SFTTABS_COLOR_DEFAULT) {
      PaintMark(control, dc, &bounds, tab->MarkColor);
    }
  } else if (control->Flat) {
    /* A flat tab that is not current gets just a one-pixel line at its far end to part it from the
       next. */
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
  /* Being disabled outranks the tab's own colour, even on the current tab. */
  if ((tab->Flags & SFTTABS_TAB_ENABLED) == 0) {
    text = GetSysColor(COLOR_GRAYTEXT);
  } else if (current && tab->CurrentTextColor != SFTTABS_COLOR_DEFAULT) {
    text = tab->CurrentTextColor;
  }
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  int const length = lstrlenA(tab->Text);
  int const vertical = IsVerticalEdge(control->Edge);
  int const span = IconSpan(tab);
  if (tab->Icon) {
    /* At the start of the text's reading direction: upwards on the left
       edge, downwards on the right one. */
    int const size = IconSize();
    int x = bounds.left + TEXT_PADDING;
    int y = (bounds.top + bounds.bottom - size) / 2;
    if (vertical) {
      x = (bounds.left + bounds.right - size) / 2;
      y = control->Edge == SFTTABS_EDGE_LEFT ? bounds.bottom - TEXT_PADDING - size
                                             : bounds.top + TEXT_PADDING;
    }
    /* The clip only ever narrows, so the limit that Paint set before the arrows still holds, and
       RestoreDC brings that limit back for the next step. */
    SaveDC(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    DrawIconEx(dc, x, y, tab->Icon, size, size, 0, NULL, DI_NORMAL);
    RestoreDC(dc, -1);
  }
  if (vertical && turned) {
    HFONT const old = (HFONT)SelectObject(dc, turned);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, tab->Text, length, &extent);
    int const centreX = (bounds.left + bounds.right) / 2;
    /* Half the icon's span moves the text away from the icon. On the left edge, a tab from 10 to
       110 with a span of 20 centres its text at 50 instead of 60, because the icon sits at the
       bottom. */
    int const centreY =
        (bounds.top + bounds.bottom + (control->Edge == SFTTABS_EDGE_LEFT ? -span : span)) / 2;
    SaveDC(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (control->Edge == SFTTABS_EDGE_LEFT) {
      /* TextOutA places the corner where the text begins, while the extent is measured as if the
         text lay level. A text of 60 by 14 centred on (12, 50) starts at (5, 80) and runs up to
         20; on the right edge it starts at (19, 20) and runs down to 80. */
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
    /* Centred in what the icon leaves, the text starts where the layout
       measured it. */
    inner.left += span;
    /* DT_NOPREFIX shows an ampersand as it is written, and the ellipsis marks texts cut by
       shrinking. */
    DrawTextA(dc, tab->Text, length, &inner,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
  }
}

static void PaintArrows(Control* control, HDC dc) {
  RECT back;
  RECT forward;
  ArrowBounds(control, &back, &forward);
  int const vertical = IsVerticalEdge(control->Edge);
  UINT backState = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  UINT forwardState = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  /* An arrow is greyed exactly when ScrollBy would refuse the step in its direction. */
  if (control->First <= 0) {
    backState |= DFCS_INACTIVE;
  }
  if (control->First >= LastFirst(control)) {
    forwardState |= DFCS_INACTIVE;
  }
  if (control->Flat) {
    backState |= DFCS_FLAT;
    forwardState |= DFCS_FLAT;
  }
  DrawFrameControl(dc, &back, DFC_SCROLL, backState);
  DrawFrameControl(dc, &forward, DFC_SCROLL, forwardState);
}

/* Fills the whole client area first, because WM_ERASEBKGND leaves the background to it. The layout
   is settled before Scrolling is read. */
static void Paint(Control* control, HDC dc) {
  RECT client;
  GetClientRect(control->Window, &client);
  FillColor(dc, &client, GetSysColor(COLOR_BTNFACE));
  EnsureLayout(control);
  /* Made once per paint and shared by all the tabs, then deleted at the end, when it is no longer
     selected into the device context. */
  HFONT const turned = IsVerticalEdge(control->Edge) ? TurnedFont(control) : NULL;
  SaveDC(dc);
  if (control->Scrolling) {
    /* The tabs scrolled away do not reach into the arrows. */
    if (IsVerticalEdge(control->Edge)) {
      IntersectClipRect(dc, client.left, ROW_START, client.right, control->TabAreaEnd);
    } else {
      IntersectClipRect(dc, ROW_START, client.top, control->TabAreaEnd, client.bottom);
    }
  }
  for (int i = 0; i < control->Count; ++i) {
    if (i != control->Current) {
      PaintTab(control, dc, i, turned);
    }
  }
  /* The current tab comes last, so nothing drawn for its neighbours can cover its raised edge. */
  if (control->Current >= 0 && control->Current < control->Count) {
    PaintTab(control, dc, control->Current, turned);
  }
  /* Lifts the clip before the arrows are drawn, since they lie outside it. */
  RestoreDC(dc, -1);
  if (control->Scrolling) {
    PaintArrows(control, dc);
  }
  if (turned) {
    DeleteObject(turned);
  }
}

/* The hover tip. It waits for the pointer to rest on a tab for the tooltip
   delay, then shows the tab's tip below the pointer; it goes when the
   pointer moves to another tab or leaves, at any press and when the tabs
   change. */

static void HideTip(Control* control) {
  KitHideTip(control->Window, TIP_TIMER, control->Tip);
}

/* Unlike HideTip alone, this also forgets the tab, so the next move over the same tab counts as a
   new arrival and can start the delay again. */
static void ForgetTipTab(Control* control) {
  HideTip(control);
  control->TipTab = -1;
}

static void ShowTip(Control* control) {
  /* A window timer repeats until it is killed; stopping it first makes the tip a one-time event. */
  KillTimer(control->Window, TIP_TIMER);
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(control->Window, &point);
  /* The pointer is looked up afresh, because it may have moved or the row may have scrolled since
     the timer was set. The tip shows only if the pointer is still on the tab for which the delay
     began. */
  int const index = TabAt(control, point);
  if (index < 0 || index != control->TipTab || control->Tabs[index].Tip[0] == '\0' ||
      !IsWindowEnabled(control->Window)) {
    return;
  }
  char const* const text = control->Tabs[index].Tip;
  KitShowTip(&control->Tip, TIP_CLASS, control->Window, FontOf(control), text);
}

/* A move of the pointer over the control without a press. */
static void Hover(Control* control, POINT point) {
  KitTrackLeave(control->Window, &control->Tracking);
  int const index = TabAt(control, point);
  /* Moves within one tab end here, so the delay counts from entering the tab and is not restarted
     by every small movement. */
  if (index == control->TipTab) {
    return;
  }
  HideTip(control);
  control->TipTab = index;
  if (index >= 0 && control->Tabs[index].Tip[0] != '\0') {
    /* No delay of its own: the system's, which is the double-click time. */
    SetTimer(control->Window, TIP_TIMER, GetDoubleClickTime(), NULL);
  }
}

/* Makes sure there is a slot for one more tab, growing through 8, 16, 32 and so on. On failure the
   old array stays in use. On success the tabs may have moved, so pointers to them must be taken
   afterwards. */
static int Grow(Control* control) {
  if (control->Count < control->Capacity) {
    return 1;
  }
  int const capacity = control->Capacity ? control->Capacity * 2 : 8;
  Tab* const tabs = (Tab*)Allocate((SIZE_T)capacity * sizeof(Tab));
  if (tabs == NULL) {
    return 0;
  }
  /* The strings pass to the new array with the copied structs, so only the old array itself is
     released. */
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
  /* The slot may still hold values left behind by a deletion, so every field that the layout does
     not compute is set here. */
  tab->ItemData = 0;
  tab->CurrentTextColor = SFTTABS_COLOR_DEFAULT;
  tab->MarkColor = SFTTABS_COLOR_DEFAULT;
  tab->Flags = SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
  tab->Page = 0;
  tab->Window = NULL;
  tab->Icon = NULL;
  /* Counted only now that both strings exist; after a failed copy the slot simply stays unused. */
  ++control->Count;
  /* The first tab added becomes current without any notification. */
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
  /* TipTab is an index and would point at the wrong tab once the others have moved up. */
  ForgetTipTab(control);
  Release(control->Tabs[index].Text);
  Release(control->Tabs[index].Tip);
  for (int i = index; i + 1 < control->Count; ++i) {
    control->Tabs[i] = control->Tabs[i + 1];
  }
  --control->Count;
  /* Keeps the same tab current when an earlier one goes: with tab 2 current, deleting tab 0 makes
     it 1. Deleting the current tab hands over to the one that moves into its place, or to the one
     before if it was last; deleting the only tab leaves -1. */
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
  /* The copy is made before the old text is released, so a lack of memory changes nothing, and a
     caller may even pass a pointer into the old text. */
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

/* A tab picked by the user: announced first, so that the parent may keep
   the current tab by cancelling, then made current and reported. */
static int UserSwitch(Control* control, int index) {
  /* Kept in a local because the parent may destroy the control while it handles the message, and
     control is then freed memory. */
  HWND const window = control->Window;
  if (index < 0 || index >= control->Count || index == control->Current ||
      (control->Tabs[index].Flags & SFTTABS_TAB_ENABLED) == 0) {
    return 0;
  }
  HWND const parent = GetParent(window);
  WPARAM const id = (WPARAM)GetDlgCtrlID(window);
  /* Forgets any earlier WM_CANCELMODE; only one that arrives during the announcement may stop the
     switch. */
  control->Cancelled = 0;
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, SFTTABSN_SWITCHING), (LPARAM)window);
  }
  /* IsWindow has to be asked first: if the window is gone, reading control->Cancelled would touch
     freed memory. */
  if (!IsWindow(window) || control->Cancelled) {
    if (IsWindow(window)) {
      control->Cancelled = 0;
    }
    return 0;
  }
  control->Current = index;
  ScrollIntoView(control, index);
  InvalidateRect(window, NULL, TRUE);
  /* Nothing in control is read after this message, because its handler may destroy the window. */
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, SFTTABSN_SWITCHED), (LPARAM)window);
  }
  return 1;
}

/* Frees what the kit allocated and destroys its tip window. Icons, font, pages and the tabs'
   windows belong to the caller and are left alone. */
static void DestroyControl(Control* control) {
  if (control->Tip) {
    DestroyWindow(control->Tip);
  }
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
      /* Answering FALSE to WM_NCCREATE makes the creation of the window fail, so no window goes on
         living without its Control. */
      return FALSE;
    }
    control->Window = window;
    control->Current = -1;
    control->TipTab = -1;
    control->Edge = SFTTABS_EDGE_TOP;
    control->LayoutDirty = 1;
    SetWindowLongPtrA(window, 0, (LONG_PTR)control);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (control == NULL) {
    /* Some messages arrive before WM_NCCREATE or after WM_NCDESTROY. The kit's own then answer 0,
       and the system's get their default handling. */
    return message >= WM_USER ? 0 : DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
  case WM_NCDESTROY:
    /* Cleared before the memory is freed, so that a later message finds no control instead of a
       dangling pointer. */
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
    /* Claims the background as erased; Paint fills it anyway, and erasing it twice would flicker. */
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC const dc = BeginPaint(window, &paint);
    Paint(control, dc);
    EndPaint(window, &paint);
    return 0;
  }
  /* With CS_DBLCLKS the second of two quick presses arrives as a double click. The arrows treat
     both alike, so fast clicking scrolls a tab each time. */
  case WM_LBUTTONDBLCLK:
  case WM_LBUTTONDOWN: {
    /* The casts keep the sign, as coordinates can be negative when the pointer is left of or above
       the client area. */
    POINT const point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ForgetTipTab(control);
    EnsureLayout(control);
    if (control->Scrolling) {
      RECT back;
      RECT forward;
      ArrowBounds(control, &back, &forward);
      if (PtInRect(&back, point) || PtInRect(&forward, point)) {
        ScrollBy(control, PtInRect(&back, point) ? -1 : 1);
        /* A press on an arrow ends here even when the row cannot move further. */
        return 0;
      }
    }
    if (message == WM_LBUTTONDBLCLK) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    int const index = TabAt(control, point);
    if (index >= 0) {
      /* Done apart from the switch, so a partly shown tab comes fully into view even if UserSwitch
         refuses it for being disabled or already current. */
      ScrollIntoView(control, index);
    }
    if (index >= 0) {
      UserSwitch(control, index);
    }
    return 0;
  }
  case WM_MOUSEMOVE: {
    POINT const point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    Hover(control, point);
    return 0;
  }
  case WM_MOUSELEAVE:
    /* A request to be told of the pointer's leaving is used up once it is reported, so the next
       move has to ask again. */
    control->Tracking = 0;
    ForgetTipTab(control);
    return 0;
  case WM_CANCELMODE:
    control->Cancelled = 1;
    ForgetTipTab(control);
    return DefWindowProcA(window, message, wParam, lParam);
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    ForgetTipTab(control);
    return DefWindowProcA(window, message, wParam, lParam);
  case WM_TIMER:
    if (wParam == TIP_TIMER) {
      ShowTip(control);
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  case SFTTABSM_GETSCROLLINFO: {
    SFTTABS_SCROLL* const record = (SFTTABS_SCROLL*)lParam;
    if (record == NULL) {
      return 0;
    }
    EnsureLayout(control);
    record->First = control->First;
    record->Scrolling = control->Scrolling;
    if (control->Scrolling) {
      ArrowBounds(control, &record->Back, &record->Forward);
    } else {
      SetRectEmpty(&record->Back);
      SetRectEmpty(&record->Forward);
    }
    return 1;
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
    record->TabCount = control->Count;
    record->Dialog = control->Dialog;
    return 1;
  }
  case SFTTABSM_SETCONTROLINFO: {
    SFTTABS_CONTROL const* const record = (SFTTABS_CONTROL const*)lParam;
    /* The four edge values are consecutive, 21 to 24, so a range check covers them. */
    if (record == NULL || record->Edge < SFTTABS_EDGE_TOP || record->Edge > SFTTABS_EDGE_BOTTOM) {
      return 0;
    }
    control->Edge = record->Edge;
    control->Dialog = record->Dialog;
    Changed(control);
    return 1;
  }
  case SFTTABSM_GETCURRENTTAB:
    return control->Current;
  case SFTTABSM_SETCURRENTTAB:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    /* Takes any existing tab, including a disabled one; only a switch by the user looks at the
       enabled flag. */
    control->Current = (int)wParam;
    ScrollIntoView(control, control->Current);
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
    RECT const bounds = VisibleBounds(control, index);
    record->ItemData = tab->ItemData;
    record->CurrentTextColor = tab->CurrentTextColor;
    record->MarkColor = tab->MarkColor;
    record->Flags = tab->Flags;
    record->Page = tab->Page;
    record->Window = tab->Window;
    record->Left = bounds.left;
    record->Top = bounds.top;
    record->Width = bounds.right - bounds.left;
    record->Height = bounds.bottom - bounds.top;
    return 1;
  }
  case SFTTABSM_SETTABINFO: {
    SFTTABS_TAB const* const record = (SFTTABS_TAB const*)lParam;
    int const index = (int)wParam;
    if (record == NULL || index < 0 || index >= control->Count) {
      return 0;
    }
    /* All six fields are overwritten, so a caller who wants to change one should fill the record
       with SFTTABSM_GETTABINFO first. */
    Tab* const tab = &control->Tabs[index];
    tab->ItemData = record->ItemData;
    tab->CurrentTextColor = record->CurrentTextColor;
    tab->MarkColor = record->MarkColor;
    tab->Flags = record->Flags;
    tab->Page = record->Page;
    tab->Window = record->Window;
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
  case SFTTABSM_SETTABICON:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    control->Tabs[wParam].Icon = (HICON)lParam;
    /* An icon can change both the tab's length and the row's thickness, so a redraw alone would
       not do. */
    Changed(control);
    return 1;
  case SFTTABSM_GETTABICON:
    if ((int)wParam < 0 || (int)wParam >= control->Count) {
      return 0;
    }
    return (LRESULT)control->Tabs[wParam].Icon;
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
  KitRegisterTipClass(instance, TIP_CLASS);
  /* The extra window bytes, one pointer in size, are where ControlOf finds the Control. */
  return KitRegisterClass(instance, SFTTABS_CLASS, ClassProcedure, CS_DBLCLKS, sizeof(void*), NULL);
}

int SftTabs_UnregisterApp(HINSTANCE instance) {
  KitUnregisterClass(instance, TIP_CLASS);
  return KitUnregisterClass(instance, SFTTABS_CLASS);
}

/* --- Tabbed dialogs ------------------------------------------------------ */

BOOL SftTabs_RegisterDialog(HWND dialog) {
  return dialog && SetPropA(dialog, DIALOG_PROP, (HANDLE)1);
}

BOOL SftTabs_UnregisterDialog(HWND dialog) {
  return dialog && RemovePropA(dialog, DIALOG_PROP) != NULL;
}

BOOL SftTabs_IsRegisteredDialog(HWND window) {
  return window && GetPropA(window, DIALOG_PROP) != NULL;
}

BOOL SftTabs_IsTabControl(HWND window) {
  /* Longer than the kit's class name of 14 characters, so a cut-off name of another class cannot
     match. */
  char name[32];
  if (window == NULL || !IsWindow(window) || !GetClassNameA(window, name, sizeof name)) {
    return FALSE;
  }
  /* The class name is compared without regard to case, as Windows itself does, and before
     ControlOf reads the extra bytes, which mean something only for this class. */
  return lstrcmpiA(name, SFTTABS_CLASS) == 0 && ControlOf(window) != NULL;
}

BOOL SftTabs_IsTabControlWithDialog(HWND window) {
  if (!SftTabs_IsTabControl(window)) {
    return FALSE;
  }
  Control const* const control = ControlOf(window);
  if (control->Dialog) {
    return TRUE;
  }
  for (int i = 0; i < control->Count; ++i) {
    if (control->Tabs[i].Page) {
      return TRUE;
    }
  }
  return FALSE;
}

/* Links both ways: the control remembers the page, and the page's property leads back to the
   control. The property stays on a page until SftTabs_SetPageInactive is called for it, so call
   that for the page being left. */
BOOL SftTabs_SetPageActive(HWND page, HWND tabControl, LPARAM pageObject) {
  (void)pageObject;
  if (page == NULL || !SftTabs_IsTabControl(tabControl)) {
    return FALSE;
  }
  ControlOf(tabControl)->ActivePage = page;
  return SetPropA(page, PAGE_PROP, (HANDLE)tabControl);
}

BOOL SftTabs_SetPageInactive(HWND page) {
  if (page == NULL) {
    return FALSE;
  }
  HWND const tabControl = (HWND)RemovePropA(page, PAGE_PROP);
  if (tabControl && SftTabs_IsTabControl(tabControl)) {
    Control* const control = ControlOf(tabControl);
    /* The next page may have been made active before this one is reported inactive; its entry must
       then stay. */
    if (control->ActivePage == page) {
      control->ActivePage = NULL;
    }
  }
  return tabControl != NULL;
}

BOOL SftTabs_CopyWindowTitle(HWND page, HWND target) {
  char title[256];
  /* An empty title counts as none and leaves the target as it was; a title over 255 characters is
     cut. */
  if (page == NULL || target == NULL || GetWindowTextA(page, title, sizeof title) <= 0) {
    return FALSE;
  }
  return SetWindowTextA(target, title);
}

/* The tab control whose active page is window, or the first tab control
   with pages among a registered dialog's children. */
static HWND TabControlFor(HWND window) {
  /* The property may outlive the tab control it names, so the handle is checked before use. */
  HWND const tabs = (HWND)GetPropA(window, PAGE_PROP);
  if (tabs && SftTabs_IsTabControl(tabs)) {
    return tabs;
  }
  if (!SftTabs_IsRegisteredDialog(window)) {
    return NULL;
  }
  /* Looks at direct children only, in their Z order. */
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SftTabs_IsTabControlWithDialog(child)) {
      return child;
    }
  }
  return NULL;
}

BOOL SftTabs_HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* result) {
  (void)lParam;
  if (message != WM_KEYDOWN || wParam != VK_TAB || window == NULL) {
    return FALSE;
  }
  HWND const tabs = TabControlFor(window);
  if (tabs == NULL) {
    return FALSE;
  }
  Control* const control = ControlOf(tabs);
  int const back = GetKeyState(VK_SHIFT) < 0;
  if (GetKeyState(VK_CONTROL) < 0) {
    int index = control->Current;
    for (int step = 0; step < control->Count; ++step) {
      /* Adding Count - 1 steps back without going negative: from tab 0 of 4, (0 + 3) % 4 is 3.
         Disabled tabs are passed over, and after at most Count steps the search is back at the
         current tab, which UserSwitch refuses. */
      index = (index + (back ? control->Count - 1 : 1)) % control->Count;
      if (control->Tabs[index].Flags & SFTTABS_TAB_ENABLED) {
        break;
      }
    }
    UserSwitch(control, index);
  } else {
    HWND const page = control->ActivePage ? control->ActivePage : window;
    HWND const focus = GetFocus();
    /* If the focus is not inside the page, the search gets no starting control and finds the
       page's first tab stop, or its last one when going backwards. */
    HWND const next = GetNextDlgTabItem(page, IsChild(page, focus) ? focus : NULL, back);
    if (next) {
      SetFocus(next);
    }
  }
  /* The key counts as handled even if neither the tab nor the focus moved. */
  if (result) {
    *result = 0;
  }
  return TRUE;
}
