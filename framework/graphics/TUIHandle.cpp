/*
 * Draws the frame, grips and hatching of a selected rectangle and tells which part of it a point
 * hits. Both Paint methods hand over to PaintHandle and differ in who sets the frame's raster
 * operation and in which shared hatch brush they pass. PaintHandle and HitTest both start from
 * GetBoundingRect, so what is drawn and what can be hit change together with Style and HandleSize.
 * The result of HitTest can go straight to GetCursorId, whose table is indexed by the TWhere
 * values.
 */
#include "framework/graphics/TUIHandle.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TPen.h"

#include <windows.h>

namespace {

// The hatch brush of one handle class: made at first use, deleted at exit.
// A plain handle, not a counted object: the thread's handle table may be gone
// by the time statics are destroyed.
class THatchHolder {
public:
  THatchHolder() = default;
  // A copied holder would delete the same brush a second time.
  THatchHolder(THatchHolder const&) = delete;
  THatchHolder& operator=(THatchHolder const&) = delete;
  ~THatchHolder() {
    if (Brush) {
      DeleteObject(Brush);
    }
  }
  HBRUSH Get() {
    // A failed creation is not remembered: while Brush is null, the next call tries again.
    if (Brush == nullptr) {
      Brush = THatch8x8Brush::Create(THatch8x8Brush::Hatch13F1, TColor::White, TColor::Black);
    }
    return Brush;
  }

private:
  HBRUSH Brush = nullptr;
};

THatchHolder& PlainHatch() {
  static THatchHolder holder;
  return holder;
}

THatchHolder& CallerRopHatch() {
  static THatchHolder holder;
  return holder;
}

// ownXor concerns the frame alone. The PatBlt calls name their own raster operation, so grips and
// hatching invert whatever the caller has set in the context.
void PaintHandle(TUIHandle const& handle, TDC& dc, bool ownXor, HBRUSH hatch) {
  TRect bounds = handle.GetBoundingRect();
  TSize const cell = handle.HandleSize;
  unsigned const style = handle.Style;
  if (style & (TUIHandle::Framed | TUIHandle::DashFramed)) {
    int const oldRop = dc.GetROP2();
    if (ownXor) {
      dc.SetROP2(R2_XORPEN);
    }
    // Framed wins when both frame styles are set.
    if (style & TUIHandle::Framed) {
      HBRUSH const black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      ::FrameRect(dc.GetHDC(), &handle.Rect, black);
    } else {
      // In exclusive-or the white dashes invert the screen and a black background leaves it as it
      // was. The null brush keeps Rectangle from filling the inside.
      TPen const pen(TColor::White, 1, PS_DASH);
      dc.Select(pen);
      dc.SelectStockObject(NULL_BRUSH);
      dc.SetBkColor(TColor::Black);
      dc.Rectangle(handle.Rect);
      dc.RestorePen();
    }
    // With the handles inside, grips and hatching step in by a pixel, or they would invert the
    // frame's own line again.
    if ((style & TUIHandle::HandlesOutside) == 0) {
      bounds.Enlarge(-1);
    }
    if (ownXor) {
      dc.SetROP2(oldRop);
    }
  }

  // Without grips w and h are 0, and the border strips below then close the gaps that the grips
  // would have taken.
  bool const grips = (style & TUIHandle::Grips) != 0;
  int const w = grips ? cell.cx : 0;
  int const h = grips ? cell.cy : 0;
  // Offsets of the middle grips: a width of 100 with 6-pixel grips gives 50 - 3 = 47.
  int const xo = bounds.Width() / 2 - w / 2;
  int const yo = bounds.Height() / 2 - h / 2;
  HDC const hdc = dc.GetHDC();
  if (grips) {
    TPoint const corners[8] = {
        {bounds.left, bounds.top},
        {bounds.left + xo, bounds.top},
        {bounds.right - cell.cx, bounds.top},
        {bounds.left, bounds.top + yo},
        {bounds.right - cell.cx, bounds.top + yo},
        {bounds.left, bounds.bottom - cell.cy},
        {bounds.left + xo, bounds.bottom - cell.cy},
        {bounds.right - cell.cx, bounds.bottom - cell.cy},
    };
    for (TPoint const& corner : corners) {
      ::PatBlt(hdc, corner.x, corner.y, w, h, DSTINVERT);
    }
  }

  if ((style & (TUIHandle::HatchBorder | TUIHandle::HatchRect)) == 0) {
    return;
  }
  HGDIOBJ const oldBrush = SelectObject(hdc, hatch);
  if (style & TUIHandle::HatchBorder) {
    // Strips may overlap neither the grips nor each other, since a second inversion undoes the
    // first. With width 100 and grips of 6, gx is 47 - 6 = 41 and rx is 100 - 47 - 12 = 41, and 6
    // + 41 + 6 + 41 + 6 fills the width. At width 101 the odd pixel goes to rx.
    int const gx = xo - w;
    int const rx = bounds.Width() - xo - w - w;
    int const ry = bounds.Height() - h - yo - cell.cy;
    RECT const strips[8] = {
        {bounds.left + w, bounds.top, gx, cell.cy},
        {bounds.left + xo + w, bounds.top, rx, cell.cy},
        {bounds.left, bounds.top + cell.cy, cell.cx, yo - cell.cy},
        {bounds.left, bounds.top + h + yo, cell.cx, ry},
        {bounds.right - cell.cx, bounds.top + cell.cy, cell.cx, yo - cell.cy},
        {bounds.right - cell.cx, bounds.top + h + yo, cell.cx, ry},
        {bounds.left + w, bounds.bottom - cell.cy, gx, cell.cy},
        {bounds.left + xo + w, bounds.bottom - cell.cy, rx, cell.cy},
    };
    // Each record holds x, y, width and height.
    for (RECT const& strip : strips) {
      ::PatBlt(hdc, strip.left, strip.top, strip.right, strip.bottom, PATINVERT);
    }
  } else {
    ::PatBlt(hdc, bounds.left, bounds.top, bounds.Width(), bounds.Height(), PATINVERT);
  }
  // The hatch brush is shared and outlives this call, so it must not stay selected in the caller's
  // context.
  SelectObject(hdc, oldBrush);
}

} // namespace

TUIHandle::TUIHandle(TRect const& rect, unsigned style, int thickness)
    : Rect(rect), Style(style), HandleSize(thickness, thickness) {}

void TUIHandle::Move(int dx, int dy) {
  Rect.Shift(dx, dy);
}

void TUIHandle::MoveTo(int x, int y) {
  Rect.MoveTo(x, y);
}

void TUIHandle::Size(int w, int h) {
  Rect.SetSize(w, h);
}

TRect TUIHandle::GetBoundingRect() const {
  return (Style & HandlesOutside) ? Rect.EnlargedBy(HandleSize) : Rect;
}

// Sorts the point into a 3 x 3 grid around the inner rectangle; the answer is column + 3 * row,
// which relies on the order of TWhere. Border points between two grips count as Inside.
TUIHandle::TWhere TUIHandle::HitTest(TPoint const& point) const {
  TRect const bounds = GetBoundingRect();
  if (!bounds.Contains(point)) {
    return Outside;
  }
  int const cx = HandleSize.cx;
  int const cy = HandleSize.cy;
  TRect const inner(bounds.left + cx, bounds.top + cy, bounds.right - cx, bounds.bottom - cy);
  if (inner.Contains(point)) {
    return (Style & TextInside) ? TextArea : Inside;
  }
  if ((Style & Grips) == 0) {
    return Inside;
  }
  int column;
  if (point.x < inner.left) {
    column = 0;
  } else if (point.x >= inner.right) {
    column = 2;
  } else {
    int const middle = inner.left + (inner.right - inner.left) / 2;
    // Both ends count: with cx 6 and the middle at 50, 47 to 53 hit the grip.
    if (middle - cx / 2 <= point.x && point.x <= middle + cx / 2) {
      column = 1;
    } else {
      return Inside;
    }
  }
  if (point.y < inner.top) {
    return static_cast<TWhere>(column);
  }
  if (point.y >= inner.bottom) {
    return static_cast<TWhere>(column + 6);
  }
  int const middle = inner.top + (inner.bottom - inner.top) / 2;
  if (middle - cy / 2 <= point.y && point.y <= middle + cy / 2) {
    return static_cast<TWhere>(column + 3);
  }
  return Inside;
}

// Opposite grips share a cursor, so entries i and 8 - i of the table are equal.
std::uint16_t TUIHandle::GetCursorId(TWhere where) {
  static std::uint16_t const kGripCursors[9] = {32642, 32645, 32643, 32644, 32512,
                                                32644, 32643, 32645, 32642};
  // TextArea is negative, so the range test below would turn it into 0 if it came first.
  if (where == TextArea) {
    return 32513;
  }
  if (where < TopLeft || where > BottomRight) {
    return 0;
  }
  return kGripCursors[where];
}

void TUIHandle::Paint(TDC& dc) const {
  PaintHandle(*this, dc, true, PlainHatch().Get());
}

// Hides the base method rather than overriding it: called through a TUIHandle reference, the same
// object paints its frame in exclusive-or.
void UIHandle::Paint(TDC& dc) const {
  PaintHandle(*this, dc, false, CallerRopHatch().Get());
}
