/*
 * Lays the gadgets out in a grid whose cell is as wide as the widest and as high as the highest
 * gadget asks to be. GetDesiredSize and TileGadgets both take the cell from CellSize and the
 * counts from GetNumRows and GetNumColumns, so the size asked for and the places given rest on the
 * same numbers. LayoutSession lets the base class do its session first and then resizes an
 * existing window to the desired size.
 */
#include "framework/gadgets/TToolBox.h"

#include "framework/gadgets/TButtonGadget.h"

#include <algorithm>

TToolBox::TToolBox(TWindow* parent, int numColumns, int numRows, TTileDirection direction,
                   TModule* module)
    : TGadgetWindow(parent, direction, new TGadgetWindowFont(10, false, false), module),
      NumRows(numRows), NumColumns(numColumns) {
  Margins = TGadgetMargins(TGadgetMargins::BorderUnits, 0, 0, 0, 0);
  ShrinkWrapWidth = true;
}

void TToolBox::InsertGadget(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  TGadgetWindow::InsertGadget(gadget, placement, sibling);
  if (auto* const button = dynamic_cast<TButtonGadget*>(&gadget)) {
    button->SetNotchCorners(false);
  }
}

void TToolBox::SetDirection(TTileDirection direction) {
  // The old Direction is compared before the base class gets the new one. A box of 2 columns and
  // -1 rows becomes one of 2 rows and -1 columns.
  if (direction != Direction) {
    std::swap(NumRows, NumColumns);
  }
  TGadgetWindow::SetDirection(direction);
}

int TToolBox::GetNumRows() const {
  if (NumRows != -1) {
    return NumRows;
  }
  // Rounds up so that a partly filled row counts: 5 gadgets in 2 columns give (5 + 1) / 2 = 3
  // rows. With -1 for both numbers the answer is 0.
  return NumColumns > 0 ? (GadgetCount() + NumColumns - 1) / NumColumns : 0;
}

int TToolBox::GetNumColumns() const {
  if (NumColumns != -1) {
    return NumColumns;
  }
  return NumRows > 0 ? (GadgetCount() + NumRows - 1) / NumRows : 0;
}

TSize TToolBox::CellSize() {
  TSize cell(0, 0);
  for (TGadget* gadget = FirstGadget(); gadget; gadget = gadget->NextGadget()) {
    TSize size;
    gadget->GetDesiredSize(size, true);
    cell.cx = std::max(cell.cx, size.cx);
    cell.cy = std::max(cell.cy, size.cy);
  }
  return cell;
}

void TToolBox::GetDesiredSize(TSize& size) {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  GetMargins(Margins, left, right, top, bottom);
  TSize const cell = CellSize();
  size.cx = left + right + GetNumColumns() * cell.cx;
  size.cy = top + bottom + GetNumRows() * cell.cy;
  if (GetStyle() & WS_BORDER) {
    size.cx += 2 * ::GetSystemMetrics(SM_CXBORDER);
    size.cy += 2 * ::GetSystemMetrics(SM_CYBORDER);
  }
}

TRect TToolBox::TileGadgets() {
  TSize const cell = CellSize();
  TRect inner;
  GetInnerRect(inner);
  // Either count can be 0, for instance when both numbers are -1; at least 1 keeps the divisions
  // below defined.
  int const rows = std::max(1, GetNumRows());
  int const columns = std::max(1, GetNumColumns());
  TRect invalid(0, 0, 0, 0);
  int index = 0;
  for (TGadget* gadget = FirstGadget(); gadget; gadget = gadget->NextGadget(), ++index) {
    // Index 5 goes to row 1, column 2 with three columns, or to row 2, column 1 with three rows in
    // the other direction.
    int const row = Direction == Horizontal ? index / columns : index % rows;
    int const column = Direction == Horizontal ? index % columns : index / rows;
    TRect const place(inner.left + column * cell.cx, inner.top + row * cell.cy,
                      inner.left + (column + 1) * cell.cx, inner.top + (row + 1) * cell.cy);
    TRect const old = gadget->GetBounds();
    if (place != old) {
      gadget->SetBounds(place);
      invalid |= place;
      if (old.left != 0 || old.top != 0) {
        invalid |= old;
      }
    }
  }
  DirtyLayout = false;
  return invalid;
}

void TToolBox::LayoutSession() {
  TGadgetWindow::LayoutSession();
  // SWP_NOMOVE makes the two zeros for the position count for nothing.
  if (Handle) {
    TSize size;
    GetDesiredSize(size);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
