/*
 * Lays out, paints and feeds input to a row, column or wrapped block of gadgets inside one window.
 * A linked list threaded through the gadgets holds them, and the Inserted and Removed hooks keep
 * the window's wide-gadget count, hover pointer and capture pointer in step with it. A layout pass
 * fills a TLayoutInfo with rectangles indexed by list position; TileGadgets copies them into the
 * gadgets, while GetDesiredSize runs the same pass for its total size alone. Button and move
 * messages are translated into gadget coordinates, with a capturing gadget served first. Commands
 * and hints travel up to an enclosing frame, and one tooltip per thread serves the gadget windows
 * on it.
 */
#include "framework/gadgets/TGadgetWindow.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TCelArray.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/menus/MenusThreadState.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>

namespace {

// Shared by all gadget windows. EvMouseMove reads it to decide whether hovering is still tracked
// while a gadget holds the capture.
bool gFlatStyle = true;

int BorderX() {
  return ::GetSystemMetrics(SM_CXBORDER);
}

int BorderY() {
  return ::GetSystemMetrics(SM_CYBORDER);
}

} // namespace

// --- Font ------------------------------------------------------------------------

TGadgetWindowFont::TGadgetWindowFont(int, bool, bool) : TFont(GetFont(FontGui)) {}

TGadgetWindowFont::TGadgetWindowFont(TFont const& font) : TFont(font) {}

// --- List ------------------------------------------------------------------------

void TGadgetList::InsertGadget(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  // Points at the pointer to rewrite, either the list head or some gadget's Next, so insertion at
  // the front needs no case of its own.
  TGadget** link = &Gadgets;
  // Without a sibling, After means the tail and other placements mean the head. A sibling that is
  // not in the list leaves the link at the tail, so the gadget is appended whatever the placement.
  if (sibling) {
    while (*link && *link != sibling) {
      link = &(*link)->Next;
    }
    if (*link && placement == After) {
      link = &(*link)->Next;
    }
  } else if (placement == After) {
    while (*link) {
      link = &(*link)->Next;
    }
  }
  gadget.Next = *link;
  *link = &gadget;
  ++NumGadgets;
  // The hook runs last, when the gadget is already linked and counted.
  Inserted(gadget);
}

void TGadgetList::InsertGadgetFrom(TGadgetList& list, TPlacement placement, TGadget* sibling) {
  // The order is saved first because the loop below rewrites Next, and TGadgetWindow::Removed
  // clears it.
  std::vector<TGadget*> moved;
  for (TGadget* gadget = list.Gadgets; gadget; gadget = gadget->Next) {
    moved.push_back(gadget);
  }
  // The source list is emptied before its Removed hooks run, so they already see it without these
  // gadgets.
  list.Gadgets = nullptr;
  list.NumGadgets = 0;
  TGadget** link = &Gadgets;
  if (sibling) {
    while (*link && *link != sibling) {
      link = &(*link)->Next;
    }
    if (*link && placement == After) {
      link = &(*link)->Next;
    }
  } else if (placement == After) {
    while (*link) {
      link = &(*link)->Next;
    }
  }
  for (TGadget* gadget : moved) {
    // The old list lets go before the new one takes over: for windows, Removed clears the Window
    // pointer that Inserted then sets.
    list.Removed(*gadget);
    gadget->Next = *link;
    *link = gadget;
    // Moving the link along keeps the order: putting A, B after X in X, Y gives X, A, B, Y.
    link = &gadget->Next;
    ++NumGadgets;
    Inserted(*gadget);
  }
}

// Unlinks without deleting, so a removed gadget is the caller's to keep or delete. Null means it
// was not in this list.
TGadget* TGadgetList::Remove(TGadget& gadget) {
  for (TGadget** link = &Gadgets; *link; link = &(*link)->Next) {
    if (*link == &gadget) {
      *link = gadget.Next;
      --NumGadgets;
      // Comes after the unlinking, since the window's hook clears gadget.Next.
      Removed(gadget);
      return &gadget;
    }
  }
  return nullptr;
}

// An index past the end gives null.
TGadget* TGadgetList::operator[](unsigned i) const {
  TGadget* gadget = Gadgets;
  while (i-- > 0 && gadget) {
    gadget = gadget->Next;
  }
  return gadget;
}

// With duplicate ids the first gadget in list order is returned.
TGadget* TGadgetList::GadgetWithId(int id) const {
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    if (gadget->Id == id) {
      return gadget;
    }
  }
  return nullptr;
}

TGadget* TGadgetList::GadgetFromPoint(TPoint const& point) const {
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    // PtIn takes gadget coordinates. Neighbours may overlap by a border, and there the earlier one
    // in the list wins.
    if (gadget->PtIn(TPoint(point.x - gadget->Bounds.left, point.y - gadget->Bounds.top))) {
      return gadget;
    }
  }
  return nullptr;
}

// --- Window ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TGadgetWindow, TWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONUP, EvRButtonUp, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER),
    EV_MESSAGE(WM_SYSCOLORCHANGE, EvSysColorChange, v),
    EV_MESSAGE(TGadgetWindow::kCreateTooltipsMessage, EvCreateTooltips, v), END_RESPONSE_TABLE;

// Takes ownership of the font, or makes a default one for null; the destructor deletes it. A
// vertical bar starts out wrapping its width, the other directions their height.
TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font,
                             TModule* module)
    : TWindow(parent, nullptr, module), Font(font ? font : new TGadgetWindowFont),
      ShrinkWrapWidth(direction == Vertical), ShrinkWrapHeight(direction != Vertical),
      Direction(static_cast<std::int8_t>(direction)) {
  // Keeps this window's painting off its child windows.
  Attr.Style |= WS_CLIPCHILDREN;
  HDC const screen = ::GetDC(nullptr);
  // The previous object is selected back before the screen DC is released, so the font is not left
  // in use by a shared DC.
  HGDIOBJ const old = ::SelectObject(screen, Font->GetGdiHandle());
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  FontHeight = static_cast<std::uint8_t>(metrics.tmHeight + metrics.tmExternalLeading);
  // A provisional height of one text line plus both borders, in force until the gadgets are
  // measured.
  Attr.H = FontHeight + ((Attr.Style & WS_BORDER) ? 2 * BorderY() : 0);
  BkgndColor = TColor::Sys3dFace.GetStoredValue();
  BkgndBitmap = BkgndDockingEdge;
}

TGadgetWindow::~TGadgetWindow() {
  // A bar deleted with its window still up is destroyed by the base
  // destructor, where CleanupWindow is no longer this class's: its tools
  // would stay in the thread's tooltip. A window that never had a handle
  // still owns its gadgets.
  DeleteGadgetsAndTools();
  delete Font;
  delete CelArray;
}

void TGadgetWindow::EnableFlatStyle(bool flat) {
  gFlatStyle = flat;
}

bool TGadgetWindow::GetFlatStyle() {
  return gFlatStyle;
}

void TGadgetWindow::InsertGadget(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  TGadgetList::InsertGadget(gadget, placement, sibling);
}

void TGadgetWindow::InsertGadgetFrom(TGadgetList& list, TPlacement placement, TGadget* sibling) {
  TGadgetList::InsertGadgetFrom(list, placement, sibling);
}

// A gadget belonging to another window is refused before the list is searched.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
  if (gadget.Window != this) {
    return nullptr;
  }
  return TGadgetList::Remove(gadget);
}

void TGadgetWindow::Inserted(TGadget& gadget) {
  gadget.Window = this;
  gadget.Inserted();
  // Gadgets inserted before the window exists get their Created call later, from EvCreateTooltips.
  if (Handle) {
    gadget.Created();
  }
  // Counted on insertion and taken off in Removed, so changing the flag on an inserted gadget
  // would put the count out of step. LayoutLine divides by this count.
  if (gadget.WideAsPossible) {
    ++WideAsPossible;
  }
}

// Drops the window's own pointers to the gadget first, since it may be deleted as soon as it is
// handed back.
void TGadgetWindow::Removed(TGadget& gadget) {
  if (gadget.WideAsPossible && WideAsPossible > 0) {
    --WideAsPossible;
  }
  if (AtMouse == &gadget) {
    AtMouse = nullptr;
  }
  GadgetReleaseCapture(gadget);
  // Called while Window is still set, so the gadget can reach its window during its own clean-up.
  gadget.Removed();
  gadget.Window = nullptr;
  gadget.Next = nullptr;
  // TileGadgets takes bounds at 0, 0 to mean a gadget that has no old place to repaint.
  gadget.Bounds.MoveTo(0, 0);
}

void TGadgetWindow::StopInserting() {
  // Calls nest, and the size is worked out once, when the count drops from 1 to 0. A call at zero
  // does nothing.
  if (Inserting > 0 && --Inserting == 0) {
    UseDesiredSize();
  }
}

void TGadgetWindow::SetDirection(TTileDirection direction) {
  if (direction != Direction) {
    std::swap(ShrinkWrapWidth, ShrinkWrapHeight);
    DirtyLayout = true;
    // An unchanged direction still leads to a layout if DirtyLayout is set, so new row dimensions
    // from SetRectangularDimensions can be applied by setting the same direction again.
    Direction = static_cast<std::int8_t>(direction);
  } else if (!DirtyLayout) {
    return;
  }
  // Sizing comes first because tiling reads Attr through GetInnerRect.
  UseDesiredSize();
  LayoutSession();
}

void TGadgetWindow::ComputeMarginsAsPixels(int* left, int* right, int* top, int* bottom,
                                           TTileDirection) {
  GetMargins(Margins, *left, *right, *top, *bottom);
}

void TGadgetWindow::GetMargins(TGadgetMargins const& margins, int& left, int& right, int& top,
                               int& bottom) {
  margins.GetPixels(left, right, top, bottom, FontHeight);
}

void TGadgetWindow::SetMargins(TGadgetMargins const& margins) {
  Margins = margins;
  LayoutSession();
}

// Eight units make one FontHeight, rounded to the nearest pixel: 3 units at a FontHeight of 13
// give (39 + 4) / 8 = 5. Units must not be negative, as the product is unsigned.
int TGadgetWindow::LayoutUnitsToPixels(int units) const {
  return static_cast<int>((static_cast<unsigned>(units) * FontHeight + 4) / 8);
}

void TGadgetWindow::SetShrinkWrap(bool width, bool height) {
  ShrinkWrapWidth = width;
  ShrinkWrapHeight = height;
}

// The height argument is ignored, and a negative row margin keeps the present one. This marks the
// layout dirty without running it.
void TGadgetWindow::SetRectangularDimensions(int width, int, int rowMargin) {
  if (width == RowWidth && (rowMargin < 0 || rowMargin == RowMargin)) {
    return;
  }
  RowWidth = width;
  if (rowMargin >= 0) {
    RowMargin = rowMargin;
  }
  if (Direction == Rectangular) {
    DirtyLayout = true;
  }
}

// Takes ownership of the cells and deletes the old array. Passing the current array again is
// harmless thanks to the comparison.
void TGadgetWindow::SetCelArray(TCelArray* cells) {
  if (cells != CelArray) {
    delete CelArray;
    CelArray = cells;
  }
}

// Creates the array on first use, with 10 in place of a zero dimension. Once an array exists, the
// arguments have no effect.
TCelArray& TGadgetWindow::GetCelArray(int cx, int cy) {
  if (CelArray == nullptr) {
    CelArray = new TCelArray(TSize(cx ? cx : 10, cy ? cy : 10), 1, 10, 5);
  }
  return *CelArray;
}

// Moves the gadgets within the window's present size; the window itself is not resized here.
void TGadgetWindow::GadgetChangedSize(TGadget&) {
  LayoutSession();
}

// One gadget holds the capture at a time, and a second request fails until it is released, even
// from the holder.
bool TGadgetWindow::GadgetSetCapture(TGadget& gadget) {
  if (Capture) {
    return false;
  }
  Capture = &gadget;
  if (Handle) {
    TWindow::SetCapture();
  }
  return true;
}

void TGadgetWindow::GadgetReleaseCapture(TGadget& gadget) {
  if (Capture == &gadget) {
    // Cleared before the system capture goes, so messages sent during the release find no
    // capturing gadget.
    Capture = nullptr;
    // The capture may have passed to another window meanwhile, and that one must keep it.
    if (Handle && ::GetCapture() == Handle) {
      TWindow::ReleaseCapture();
    }
  }
}

// Repaints just the places that gadgets left or took. Without a window handle nothing is tiled.
void TGadgetWindow::LayoutSession() {
  if (Handle) {
    TRect const invalid = TileGadgets();
    if (!invalid.IsEmpty()) {
      InvalidateRect(invalid, true);
    }
  }
}

void TGadgetWindow::GetDesiredSize(TSize& size) {
  // An axis that is not shrink-wrapped reports its present size.
  size = TSize(Attr.W, Attr.H);
  if (!ShrinkWrapWidth && !ShrinkWrapHeight) {
    return;
  }
  TLayoutInfo layout(NumGadgets);
  LayoutGadgets(GetDirection(), layout);
  if (ShrinkWrapWidth) {
    size.cx = layout.DesiredSize.cx;
  }
  if (ShrinkWrapHeight) {
    // LayoutRectangular adds the bottom margin even with no gadgets, so an empty bar is set to
    // zero height explicitly.
    size.cy = NumGadgets ? layout.DesiredSize.cy : 0;
  }
}

// Writes the size to Attr alone; moving the real window is left to the callers.
void TGadgetWindow::UseDesiredSize() {
  if (!ShrinkWrapWidth && !ShrinkWrapHeight) {
    return;
  }
  TSize size;
  GetDesiredSize(size);
  if (ShrinkWrapWidth) {
    Attr.W = size.cx;
  }
  if (ShrinkWrapHeight) {
    Attr.H = size.cy;
  }
}

// Margins and both borders come off the window size: a width of 200 with margins of 4 and a
// 1-pixel border gives 4 to 194. A zero size gives an empty span instead of a negative one.
void TGadgetWindow::GetInnerRect(TRect& rect) {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  ComputeMarginsAsPixels(&left, &right, &top, &bottom, GetDirection());
  bool const border = (GetStyle() & WS_BORDER) != 0;
  if (Attr.W) {
    rect.left = left;
    rect.right = Attr.W - right - (border ? 2 * BorderX() : 0);
  } else {
    rect.left = rect.right = 0;
  }
  if (Attr.H) {
    rect.top = top;
    rect.bottom = Attr.H - bottom - (border ? 2 * BorderY() : 0);
  } else {
    rect.top = rect.bottom = 0;
  }
}

// Pulls two plain-bordered neighbours together by one border width, so their adjoining edges
// overlap. LayoutRectangular reads back x alone, so this vertical shift has no effect there.
void TGadgetWindow::PositionGadget(TGadget* previous, TGadget* next, TPoint& point) {
  if (previous && next && previous->BorderStyle == TGadget::Plain &&
      next->BorderStyle == TGadget::Plain) {
    if (Direction == Horizontal) {
      point.x -= BorderX();
    } else {
      point.y -= BorderY();
    }
  }
}

void TGadgetWindow::LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) {
  if (direction == Rectangular) {
    LayoutRectangular(layout);
  } else {
    LayoutLine(direction, layout);
  }
}

// Measures in one walk and places in a second, because the common extent across the line must be
// known before a gadget can be centred or stretched to it.
void TGadgetWindow::LayoutLine(TTileDirection direction, TLayoutInfo& layout) {
  bool const horizontal = direction == Horizontal;
  TRect inner;
  GetInnerRect(inner);
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  ComputeMarginsAsPixels(&left, &right, &top, &bottom, direction);
  layout.DesiredSize = TSize(0, 0);

  // The share of the spare width that each wide gadget gets.
  int wideWidth = 0;
  if (horizontal && WideAsPossible) {
    int fixed = 0;
    for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
      if (!gadget->WideAsPossible) {
        TSize size;
        gadget->GetDesiredSize(size, true);
        fixed += size.cx;
      }
      // The overlap shift is negative, so neighbours that share a border leave more room for the
      // wide gadgets.
      if (gadget->Next) {
        TPoint shift(0, 0);
        PositionGadget(gadget, gadget->Next, shift);
        fixed += shift.x;
      }
    }
    // An inner width of 300 with 180 fixed and two wide gadgets gives each 60. Too little room
    // gives 0, and any remainder of the division stays unused.
    wideWidth = std::max(0, (inner.Width() - fixed) / WideAsPossible);
  }

  std::vector<TSize> sizes(NumGadgets);
  int across = 0;
  unsigned i = 0;
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next, ++i) {
    gadget->GetDesiredSize(sizes[i], horizontal);
    // Stretched gadgets take this extent, so they have no say in setting it.
    if (!gadget->Stretch) {
      across = std::max(across, static_cast<int>(horizontal ? sizes[i].cy : sizes[i].cx));
    }
  }

  TPoint point(left, top);
  i = 0;
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next, ++i) {
    TRect& entry = layout.GadgetBounds[i];
    if (horizontal) {
      // A wide gadget does not shrink below its own desired width, even if its share is smaller.
      int const width = gadget->WideAsPossible ? std::max(static_cast<int>(sizes[i].cx), wideWidth)
                                               : static_cast<int>(sizes[i].cx);
      int const height = gadget->Stretch ? across : sizes[i].cy;
      // Centred across the line: with a top of 2, an extent of 24 and a height of 16, y is 2 + 4 =
      // 6.
      int const y = gadget->Stretch ? point.y : point.y + (across - height) / 2;
      entry = TRect(point.x, y, point.x + width, y + height);
      point.x = entry.right;
    } else {
      int const width = gadget->Stretch ? across : sizes[i].cx;
      int const x = gadget->Stretch ? left : point.x + (across - width) / 2;
      entry = TRect(x, point.y, x + width, point.y + sizes[i].cy);
      point.y = entry.bottom;
    }
    if (gadget->Next) {
      PositionGadget(gadget, gadget->Next, point);
    }
    // The far margins are added while walking the gadgets, so an empty list reports 0 by 0.
    layout.DesiredSize.cx = static_cast<int>(std::max(static_cast<unsigned>(layout.DesiredSize.cx),
                                                      static_cast<unsigned>(entry.right + right)));
    layout.DesiredSize.cy =
        static_cast<int>(std::max(static_cast<unsigned>(layout.DesiredSize.cy),
                                  static_cast<unsigned>(entry.bottom + bottom)));
  }
}

namespace {

// Visible for the rows: gadgets hidden in rows take no room.
bool InRows(TGadget const& gadget) {
  return gadget.IsVisible() && !gadget.GetHideWhenRectangular();
}

} // namespace

// Breaks the gadgets into rows no wider than the effective width. Gadgets hidden in rows act as
// group separators and are the preferred places to break. Horizontal positions are set here as the
// walk goes on; FinishRow settles the vertical ones once a row's extent is known.
void TGadgetWindow::LayoutRectangular(TLayoutInfo& layout) {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  ComputeMarginsAsPixels(&left, &right, &top, &bottom, Rectangular);
  layout.DesiredSize = TSize(0, 0);
  std::vector<TGadget*> gadgets;
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    gadgets.push_back(gadget);
  }
  unsigned const count = static_cast<unsigned>(gadgets.size());

  // When the two widest neighbours cannot share a row, no gadget can.
  int effective = RowWidth - right;
  int pairWidth = 0;
  int previousWidth = -1;
  for (TGadget* gadget : gadgets) {
    if (gadget->WideAsPossible || gadget->HideWhenRectangular) {
      continue;
    }
    TSize size;
    gadget->GetDesiredSize(size, true);
    // The limit grows to fit the widest single gadget, which could not be split over rows.
    effective = std::max(effective, static_cast<int>(size.cx) + left + right);
    if (previousWidth >= 0) {
      pairWidth = std::max(pairWidth, static_cast<int>(size.cx) + previousWidth + left + right);
    }
    previousWidth = static_cast<int>(size.cx);
  }
  // With a limit of 96, margins of 4 and widths 30, 40, 50, the largest pair needs 40 + 50 + 8 =
  // 98, so breaks are forced.
  bool const forceBreaks = pairWidth > effective;

  auto grow = [](LONG& field, LONG value) {
    field = static_cast<LONG>(
        std::max(static_cast<unsigned long>(field), static_cast<unsigned long>(value)));
  };

  int x = left;
  int y = top;
  unsigned rowFirst = 0;
  // Index of the gadget after which the row would be broken. Below rowFirst it means that this row
  // has no such place yet.
  int candidate = -1;
  // The shown gadget whose right edge gives the row's width if the row ends at the candidate.
  int lastVisible = -1;
  // Set when a group that was split over rows comes to its end, so that the next group starts a
  // row of its own.
  bool pendingWrap = false;
  bool previousRowVisible = false;
  int rowHeight = 0;
  // Width of the preceding row if it held one gadget, else 0. FinishRow uses it as the least width
  // for the next row.
  int singleWidth = 0;
  unsigned i = 0;
  while (i < count) {
    TGadget* const gadget = gadgets[i];
    // Clears the mark of an earlier layout; just the breakers chosen below get it back.
    gadget->SetEndOfRow(false);
    TSize size;
    gadget->GetDesiredSize(size, true);
    // Rows are laid out with their tops at 0 until FinishRow moves them down.
    TRect const entry =
        gadget->HideWhenRectangular ? TRect(0, 0, 0, 0) : TRect(x, 0, x + size.cx, size.cy);
    bool const visible = InRows(*gadget);
    // With a limit of 100, a left margin of 4, widths 40 and 40, a hidden separator, then 30: the
    // last would end at 84 + 30 = 114, so the row breaks after the separator. Without a separator
    // it would break after the second gadget.
    if ((forceBreaks || x + size.cx > effective || pendingWrap) && i != rowFirst && visible &&
        candidate >= static_cast<int>(rowFirst)) {
      TGadget* const breaker = gadgets[static_cast<unsigned>(candidate)];
      breaker->SetEndOfRow(true);
      if (lastVisible >= 0) {
        grow(layout.DesiredSize.cx,
             layout.GadgetBounds[static_cast<unsigned>(lastVisible)].right + right);
      }
      singleWidth =
          FinishRow(rowFirst, gadgets[rowFirst], breaker, y, layout, rowHeight, singleWidth);
      x = left;
      y += rowHeight;
      // The gap goes between groups, not inside a split one: with a row height of 22 and RowMargin
      // 6, the next row starts 28 lower after a hidden breaker and 22 lower after a shown one.
      if (!InRows(*breaker)) {
        y += RowMargin;
      }
      rowFirst = static_cast<unsigned>(candidate) + 1;
      // The walk goes back to just after the breaker, as gadgets already placed beyond it have to
      // be laid out again from the left margin.
      i = rowFirst;
      pendingWrap = false;
      previousRowVisible = InRows(*breaker);
      candidate = -1;
      continue;
    }
    layout.GadgetBounds[i] = entry;
    // Hidden gadgets ahead of the first shown one (a floating bar's grip)
    // break no row: a row of their own would leave an empty band on top.
    if (visible) {
      // Within a run of shown gadgets the candidate moves along with the walk. Once it sits on a
      // hidden separator it stays there, so the group that follows moves to the next row as a
      // whole.
      if (candidate < static_cast<int>(rowFirst) ||
          InRows(*gadgets[static_cast<unsigned>(candidate)])) {
        candidate = static_cast<int>(i);
        // After a separator, lastVisible moves on only when the group is complete, because until
        // then the row may still be cut back to the separator.
        lastVisible = static_cast<int>(i);
      } else if (i + 1 == count || !InRows(*gadgets[i + 1])) {
        lastVisible = static_cast<int>(i);
      }
    } else if (lastVisible >= 0) {
      candidate = static_cast<int>(i);
      if (previousRowVisible) {
        pendingWrap = true;
      }
    }
    x += entry.Width();
    if (i + 1 < count) {
      TPoint point(x, y);
      PositionGadget(gadget, gadgets[i + 1], point);
      x = point.x;
    }
    ++i;
  }
  // The last row meets no break, so its width is added here.
  if (lastVisible >= 0) {
    grow(layout.DesiredSize.cx,
         layout.GadgetBounds[static_cast<unsigned>(lastVisible)].right + right);
  }
  if (rowFirst < count) {
    // A null last gadget makes FinishRow run to the end of the list.
    FinishRow(rowFirst, gadgets[rowFirst], nullptr, y, layout, rowHeight, singleWidth);
  }
  layout.DesiredSize.cy += bottom;
}

// Measures the row from first to last, then places it vertically. Returns the row's width if it
// showed a single gadget, else 0, and the caller passes that to the next call so that successive
// single-gadget rows do not get narrower.
int TGadgetWindow::FinishRow(unsigned firstIndex, TGadget* first, TGadget* last, int rowTop,
                             TLayoutInfo& layout, int& rowHeight, int previousWidth) {
  int counted = 0;
  rowHeight = 0;
  int rowWidth = previousWidth;
  unsigned index = firstIndex;
  for (TGadget* gadget = first; gadget; gadget = gadget->Next, ++index) {
    TRect const& entry = layout.GadgetBounds[index];
    if (InRows(*gadget) && entry.Height() != 0) {
      ++counted;
      rowHeight = std::max(rowHeight, entry.Height());
      rowWidth = std::max(rowWidth, static_cast<int>(entry.right));
    }
    if (gadget == last) {
      break;
    }
  }
  index = firstIndex;
  for (TGadget* gadget = first; gadget; gadget = gadget->Next, ++index) {
    TRect& entry = layout.GadgetBounds[index];
    int const height = entry.Height();
    // Centres each gadget in its row: top 30, row height 22 and gadget height 16 give 33 to 49.
    entry.top = rowTop + (rowHeight - height) / 2;
    entry.bottom = entry.top + height;
    // A stretched gadget alone in its row, such as a line between groups, spans from 0 to the
    // row's width.
    if (counted == 1 && gadget->Stretch) {
      entry.left = 0;
      entry.right = rowWidth;
    }
    layout.DesiredSize.cy = static_cast<int>(std::max(static_cast<unsigned>(layout.DesiredSize.cy),
                                                      static_cast<unsigned>(entry.bottom)));
    // The sign carries the meaning: a positive value is the height of a row shared by several
    // gadgets, a negative one the width of a row without such sharing, and 0 marks a gadget hidden
    // in rows.
    layout.RowExtents[index] = InRows(*gadget) ? (counted > 1 ? rowHeight : -rowWidth) : 0;
    if (gadget == last) {
      break;
    }
  }
  return counted == 1 ? rowWidth : 0;
}

// Applies a fresh layout to the gadgets and returns the union of the changed areas, empty if
// nothing moved. Invalidating is left to the caller.
TRect TGadgetWindow::TileGadgets() {
  TLayoutInfo layout(NumGadgets);
  LayoutGadgets(GetDirection(), layout);
  TRect invalid(0, 0, 0, 0);
  unsigned i = 0;
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next, ++i) {
    TRect const& entry = layout.GadgetBounds[i];
    if (entry != gadget->Bounds) {
      TRect const old = gadget->Bounds;
      gadget->SetBounds(entry);
      invalid |= entry;
      // A gadget that was at 0, 0 counts as not yet placed, so its old area is left out.
      if (old.left != 0 || old.top != 0) {
        invalid |= old;
      }
    }
    // Copied even if the bounds are unchanged, since a row's make-up can change without moving
    // this gadget.
    gadget->RowExtent = layout.RowExtents[i];
  }
  DirtyLayout = false;
  return invalid;
}

// --- Painting --------------------------------------------------------------------

void TGadgetWindow::Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const*) {
  // Selected once for the whole walk, so gadgets start painting with the window's font.
  dc.Select(*Font);
  PaintGadgets(dc, erase, area);
  dc.RestoreFont();
}

void TGadgetWindow::PaintGadgets(TDC& dc, bool, TRect& area) {
  TPoint const origin = dc.GetViewportOrg();
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    if (!gadget->IsVisible() || !gadget->Bounds.OverlapsWith(area)) {
      continue;
    }
    // Each gadget paints from 0, 0. The offset is taken from the saved origin, so the shifts do
    // not add up.
    dc.SetViewportOrg(TPoint(origin.x + gadget->Bounds.left, origin.y + gadget->Bounds.top));
    if (gadget->Clip) {
      // The clip region can only be narrowed by intersection, so it is restored before the next
      // gadget paints.
      int const saved = dc.SaveDC();
      dc.IntersectClipRect(TRect(0, 0, gadget->Bounds.Width(), gadget->Bounds.Height()));
      gadget->Paint(dc);
      dc.RestoreDC(saved);
    } else {
      gadget->Paint(dc);
    }
  }
  dc.SetViewportOrg(origin);
}

// --- Mouse -----------------------------------------------------------------------

TGadget* TGadgetWindow::ButtonTarget(TPoint const& point) {
  // The capturing gadget gets button messages wherever the pointer is, and even if it has been
  // disabled meanwhile, so it still sees the release that ends its press.
  TGadget* const gadget = Capture ? Capture : GadgetFromPoint(point);
  if (gadget && (gadget->GetEnabled() || Capture)) {
    return gadget;
  }
  return nullptr;
}

void TGadgetWindow::RouteButton(TButtonHandler handler, unsigned modKeys, TPoint const& point) {
  if (TGadget* const gadget = ButtonTarget(point)) {
    TPoint local(point.x - gadget->Bounds.left, point.y - gadget->Bounds.top);
    (gadget->*handler)(modKeys, local);
  }
}

void TGadgetWindow::EvLButtonDown(unsigned modKeys, TPoint& point) {
  RouteButton(&TGadget::LButtonDown, modKeys, point);
  TWindow::EvLButtonDown(modKeys, point);
}

void TGadgetWindow::EvLButtonUp(unsigned modKeys, TPoint& point) {
  RouteButton(&TGadget::LButtonUp, modKeys, point);
  TWindow::EvLButtonUp(modKeys, point);
}

void TGadgetWindow::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  // The second press of a double click counts as a release and a new press.
  RouteButton(&TGadget::LButtonUp, modKeys, point);
  // The target is looked up again, because the release may have ended the capture.
  RouteButton(&TGadget::LButtonDown, modKeys, point);
  TWindow::EvLButtonDblClk(modKeys, point);
}

void TGadgetWindow::EvRButtonDown(unsigned modKeys, TPoint& point) {
  RouteButton(&TGadget::RButtonDown, modKeys, point);
  TWindow::EvRButtonDown(modKeys, point);
}

void TGadgetWindow::EvRButtonUp(unsigned modKeys, TPoint& point) {
  RouteButton(&TGadget::RButtonUp, modKeys, point);
  TWindow::EvRButtonUp(modKeys, point);
}

void TGadgetWindow::EvMouseMove(unsigned modKeys, TPoint& point) {
  if (Capture) {
    TPoint local(point.x - Capture->Bounds.left, point.y - Capture->Bounds.top);
    Capture->MouseMove(modKeys, local);
  }
  // Capture is read again here, as MouseMove may have released it. In flat style other gadgets are
  // still entered and left during a capture, but the capturing one gets neither call from here.
  if (!Capture || gFlatStyle) {
    TGadget* const under = GadgetFromPoint(point);
    if (under != AtMouse) {
      if (AtMouse && AtMouse != Capture) {
        TPoint local(point.x - AtMouse->Bounds.left, point.y - AtMouse->Bounds.top);
        AtMouse->MouseLeave(modKeys, local);
      }
      // Updated between the two calls, so MouseEnter already sees the new gadget as the one at the
      // mouse.
      AtMouse = under;
      if (under && under != Capture) {
        TPoint local(point.x - under->Bounds.left, point.y - under->Bounds.top);
        under->MouseEnter(modKeys, local);
      }
    }
  }
  TWindow::EvMouseMove(modKeys, point);
}

void TGadgetWindow::OnIdle() {
  if (AtMouse && Handle) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // Once the pointer is over another window, move messages stop coming here, so idle time is
    // used to notice the departure.
    if (::WindowFromPoint(cursor) != Handle) {
      // The pointer left without a move in this window: the gadget leaves.
      TPoint outside(-1, -1);
      EvMouseMove(0, outside);
    }
  }
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    gadget->OnIdle();
  }
  TWindow::OnIdle();
}

// --- Commands and tooltips ---------------------------------------------------------

LRESULT TGadgetWindow::EvCommand(UINT id, HWND control, UINT code) {
  // A command found in this window's own response table is handled here. Others are sent to the
  // nearest frame above.
  TEventInfo own(0, id);
  if (FindCommand(own)) {
    return TWindow::EvCommand(id, control, code);
  }
  // Remembers the topmost ancestor as the destination in case the chain holds no frame.
  TWindow* top = this;
  for (TWindow* window = Parent; window; window = window->GetParentO()) {
    top = window;
    if (auto* const frame = dynamic_cast<TFrameWindow*>(window)) {
      // A bar that is the frame's own client does not send the command to that frame but leaves it
      // to the base class.
      if (frame->GetClientWindow() == this) {
        return TWindow::EvCommand(id, control, code);
      }
      return UvelleSendMessage(frame->GetHandle(), WM_COMMAND, MAKEWPARAM(id, code),
                               reinterpret_cast<LPARAM>(control));
    }
  }
  if (top != this && top->GetHandle()) {
    return UvelleSendMessage(top->GetHandle(), WM_COMMAND, MAKEWPARAM(id, code),
                             reinterpret_cast<LPARAM>(control));
  }
  return TWindow::EvCommand(id, control, code);
}

// Asks in turn this window's own handlers, then the parent, then the base class.
void TGadgetWindow::EvCommandEnable(TCommandEnabler& enabler) {
  TEventInfo own(kCommandEnableMessage, enabler.GetId());
  if (FindCommand(own)) {
    Dispatch(own, 0, reinterpret_cast<LPARAM>(&enabler));
    return;
  }
  if (enabler.IsReceiver(Handle) && Parent && Parent->GetHandle()) {
    // Readdressed before the call, so that a parent making the same receiver test accepts the
    // enabler.
    enabler.SetReceiver(Parent->GetHandle());
    Parent->EvCommandEnable(enabler);
    if (enabler.GetHandled()) {
      return;
    }
  }
  TWindow::EvCommandEnable(enabler);
}

LRESULT TGadgetWindow::EvNotify(UINT id, NMHDR& header) {
  if (header.code != TTN_NEEDTEXTA) {
    return TWindow::EvNotify(id, header);
  }
  auto& record = reinterpret_cast<TTooltipText&>(header);
  int const toolId = static_cast<int>(header.idFrom);
  // The tool id is the gadget id. Gadgets with that id but no text are passed over, so a later
  // duplicate can still answer.
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    TString<char> text;
    if (gadget->Id == toolId && gadget->GetToolTipText(&text)) {
      record.CopyText(text.c_str());
      return 0;
    }
  }
  // With no text from a gadget, the question goes out as a command-enable message, so whoever
  // handles the command can supply the text through the enabler.
  TTooltipEnabler enabler(record, Handle);
  HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&enabler));
  return 0;
}

// Lets the tooltip see mouse messages for this window and its children before they are dispatched.
// It gets a copy, so the message passed on stays as it came.
bool TGadgetWindow::PreProcessMsg(MSG& msg) {
  TTooltip* const tooltip = GetTooltip();
  if (tooltip && tooltip->GetHandle() && msg.message >= WM_MOUSEFIRST && msg.message <= 0x20A &&
      (msg.hwnd == Handle || ::IsChild(Handle, msg.hwnd))) {
    MSG copy = msg;
    tooltip->RelayEvent(copy);
  }
  return TWindow::PreProcessMsg(msg);
}

// Null when the thread has no menus state or no tooltip yet, so callers have to check.
TTooltip* TGadgetWindow::GetTooltip() {
  TMenusThreadState* const data = GetMenusThreadState();
  return data ? data->CurrentTooltip : nullptr;
}

void TGadgetWindow::SetTooltip(TTooltip* tooltip) {
  TMenusThreadState* const data = GetMenusThreadState();
  if (data == nullptr) {
    return;
  }
  TTooltip* const previous = data->CurrentTooltip;
  if (previous && previous != tooltip) {
    // The slot is emptied first, so code that runs while the old tooltip closes does not find it
    // as the current one.
    data->CurrentTooltip = nullptr;
    if (previous->GetHandle()) {
      ::SendMessageA(previous->GetHandle(), WM_CLOSE, 0, 0);
    } else {
      delete previous;
    }
  }
  data->CurrentTooltip = tooltip;
  if (tooltip && !tooltip->GetHandle()) {
    // Has to be set before Create, which builds the window from these attributes. The style keeps
    // a click on the tooltip from activating it.
    tooltip->GetAttr().ExStyle |= WS_EX_NOACTIVATE;
    tooltip->Create();
  }
}

void TGadgetWindow::EnableTooltip(bool enable) {
  TTooltip* const tooltip = GetTooltip();
  // A tooltip whose window went with its owner is replaced.
  if (tooltip == nullptr || tooltip->GetHandle() == nullptr) {
    // Owned by the main window, else by the topmost ancestor.
    TWindow* owner = this;
    for (TWindow* window = this; window; window = window->GetParentO()) {
      owner = window;
      if (window->IsFlagSet(FlagMainWindow)) {
        break;
      }
    }
    // SetTooltip also deletes the predecessor that has lost its window, and creates the window of
    // the new one.
    SetTooltip(new TTooltip(owner));
  } else {
    tooltip->Activate(enable);
  }
}

// Imitates a menu selection for the nearest ancestor frame that shows hints, so its menu help text
// serves gadgets too. The search ends at that frame even if it has no handle.
void TGadgetWindow::SetHintCommand(int id) {
  for (TWindow* window = Parent; window; window = window->GetParentO()) {
    if (auto* const frame = dynamic_cast<TFrameWindow*>(window); frame && frame->ShowsHints()) {
      if (window->GetHandle()) {
        // For an id of 0 or less, a flags word of 0xFFFF with a zero LPARAM is how Windows reports
        // a closed menu, which ends the hint.
        WPARAM const item = id <= 0 ? 0xFFFF0000u : static_cast<WPARAM>(id);
        UvelleSendMessage(window->GetHandle(), WM_MENUSELECT, item, 0);
        UvelleSendMessage(window->GetHandle(), WM_ENTERIDLE, MSGF_MENU, 0);
      }
      return;
    }
  }
}

// Before the window exists the wish is just recorded, and SetupWindow carries it out; true then
// means accepted, not running. Repeated calls keep the one timer.
bool TGadgetWindow::EnableTimer() {
  if (!Handle) {
    TimerWanted = true;
    return true;
  }
  if (!TimerId) {
    TimerId = SetTimer(kTimerId, 1000);
  }
  return TimerId != 0;
}

// --- Life --------------------------------------------------------------------------

bool TGadgetWindow::Create() {
  // Sized beforehand, so the window is created at its wrapped size.
  UseDesiredSize();
  return TWindow::Create();
}

void TGadgetWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (WantTooltip) {
    EnableTooltip(true);
  }
  if (TimerWanted) {
    EnableTimer();
  }
  if (DirtyLayout) {
    LayoutSession();
  }
  // Measured a second time because gadgets may report other sizes once the window exists.
  TSize desired;
  GetDesiredSize(desired);
  bool changed = false;
  if (ShrinkWrapWidth && desired.cx != Attr.W) {
    Attr.W = desired.cx;
    changed = true;
  }
  if (ShrinkWrapHeight && desired.cy != Attr.H) {
    Attr.H = desired.cy;
    changed = true;
  }
  if (changed) {
    // Tiled against the new Attr before the window is resized.
    TileGadgets();
    SetWindowPos(nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Posted instead of called, so the handler runs after set-up has returned to the message loop.
  PostMessageA(kCreateTooltipsMessage);
}

void TGadgetWindow::EvCreateTooltips() {
  if (WantTooltip) {
    EnableTooltip(true);
  }
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    gadget->Created();
  }
}

void TGadgetWindow::CleanupWindow() {
  if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  TWindow::CleanupWindow();
  // Both pointers are cleared before the gadgets they may point to are deleted.
  Capture = nullptr;
  AtMouse = nullptr;
  DeleteGadgetsAndTools();
  // The gadgets went without the Removed hook that normally lowers this count, so it is reset by
  // hand.
  WideAsPossible = 0;
}

void TGadgetWindow::DeleteGadgetsAndTools() {
  // The gadgets go without being removed: their tools would stay in the
  // thread's tooltip for as long as the thread runs.
  TTooltip* const tooltip = GetTooltip();
  // The tools are found by window handle, so this must run while Handle is still set.
  if (tooltip && Handle) {
    tooltip->DeleteToolsOf(Handle);
  }
  while (Gadgets) {
    TGadget* const gadget = Gadgets;
    // Each gadget is unlinked before it is deleted, so the list stays valid and the destructor
    // sees no window or neighbour. A second call, from the destructor after CleanupWindow, finds
    // an empty list.
    Gadgets = gadget->Next;
    gadget->Window = nullptr;
    gadget->Next = nullptr;
    delete gadget;
  }
  NumGadgets = 0;
}

void TGadgetWindow::EvWindowPosChanging(WINDOWPOS& windowPos) {
  TWindow::EvWindowPosChanging(windowPos);
  // Without a size change, cx and cy carry no meaning and must not reach Attr.
  if (windowPos.flags & SWP_NOSIZE) {
    return;
  }
  // The proposed size is stored first, so the layout below works with the size the window is about
  // to have.
  Attr.W = windowPos.cx;
  Attr.H = windowPos.cy;
  // Wide gadgets depend on the window's width; a clean layout without them can stay as it is.
  if (DirtyLayout || WideAsPossible) {
    TileGadgets();
    Invalidate(true);
  }
  UseDesiredSize();
  // Wrapped axes override the request: a horizontal bar that wraps to a height of 26 and is asked
  // for 300 by 50 becomes 300 by 26.
  if (ShrinkWrapWidth) {
    windowPos.cx = Attr.W;
  }
  if (ShrinkWrapHeight) {
    windowPos.cy = Attr.H;
  }
}

void TGadgetWindow::EvSysColorChange() {
  for (TGadget* gadget = Gadgets; gadget; gadget = gadget->Next) {
    gadget->SysColorChange();
  }
  TWindow::EvSysColorChange();
}

// --- Gadget control ----------------------------------------------------------------

TGadgetControl::TGadgetControl(TWindow* parent, TGadget* gadget, TFont* font, TModule* module)
    : TGadgetWindow(parent, Horizontal, font, module) {
  // A window around a single gadget keeps the size its owner gives it, and the zero margins below
  // let the gadget start at the corner.
  SetShrinkWrap(false, false);
  Margins = TGadgetMargins(TGadgetMargins::Pixels, 0, 0, 0, 0);
  if (gadget) {
    // With shrink-wrapping off, the closing StopInserting leaves the size as it is. The gadget now
    // belongs to the window, which deletes it.
    StartInserting();
    InsertGadget(*gadget, After, nullptr);
    StopInserting();
  }
}
