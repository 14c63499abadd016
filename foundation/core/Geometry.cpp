/*
 * Implements the arithmetic of points, sizes and rectangles that is too long for the header:
 * scaling, centring, set operations, selection handles and a corner hit test. Scaling and centres
 * go through two shared helpers, so rounding is the same wherever they are used. Most rectangle
 * methods change the object and return it for chaining. The all-zero rectangle stands for
 * "nothing" in the assigning operators, while plain & and | give it no such meaning as an operand.
 */
#include "foundation/core/Geometry.h"

#include "foundation/core/TStraightLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Scaling is done in double precision, as the system's floating-point unit
// computes it, then truncated towards zero.
int ScaleValue(int value, float scale) {
  // Truncation makes -5 scaled by 0.5 come out as -2, not -3.
  return static_cast<int>(static_cast<double>(value) * static_cast<double>(scale));
}

// Centres and halves are computed wide so that extreme coordinates do not
// overflow; division truncates towards zero.
int Middle(int a, int b) {
  return static_cast<int>((static_cast<long long>(a) + b) / 2);
}

} // namespace

// TPoint

TPoint::TPoint(TPoint const& p, TPoint const& origin, float scale) {
  // The origin is an offset added after scaling, not the fixed point of the scaling: (10, 10) at
  // 0.5 with origin (100, 100) gives (105, 105).
  x = ScaleValue(p.x, scale) + origin.x;
  y = ScaleValue(p.y, scale) + origin.y;
}

void TPoint::InitFromPack(unsigned long packed) {
  // The cast to short restores the sign: a word of 0xFFFF becomes -1, where TSize reads it as
  // 65535.
  x = static_cast<short>(packed & 0xFFFF);
  y = static_cast<short>((packed >> 16) & 0xFFFF);
}

TPoint& TPoint::Scale(TPoint const& origin, float scale) {
  *this = TPoint(*this, origin, scale);
  return *this;
}

double TPoint::Magnitude() const {
  return std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
}

double TPoint::GetDistanceFrom(TPoint const& p) const {
  double const dx = static_cast<double>(x) - p.x;
  double const dy = static_cast<double>(y) - p.y;
  return std::sqrt(dx * dx + dy * dy);
}

// TSize

TSize::TSize(TSize const& s, float scale) {
  cx = ScaleValue(s.cx, scale);
  cy = ScaleValue(s.cy, scale);
}

void TSize::InitFromPack(unsigned long packed) {
  cx = static_cast<int>(packed & 0xFFFF);
  cy = static_cast<int>((packed >> 16) & 0xFFFF);
}

TSize& TSize::Scale(float scale) {
  *this = TSize(*this, scale);
  return *this;
}

double TSize::Magnitude() const {
  return std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
}

// TRect

TRect::TRect(TSize const& s, TPoint const& center) {
  // The far side is derived from the near one so that odd sizes stay exact: width 5 around 10
  // gives 8 to 13.
  left = center.x - s.cx / 2;
  right = left + s.cx;
  top = center.y - s.cy / 2;
  bottom = top + s.cy;
}

TRect::TRect(TRect const& r, TPoint const& origin, float scale) {
  // Edges are scaled one by one, so the width can differ from the scaled width: 1 to 4 at 0.5
  // becomes 0 to 2, though 3 at 0.5 is 1.
  Set(ScaleValue(r.left, scale) + origin.x, ScaleValue(r.top, scale) + origin.y,
      ScaleValue(r.right, scale) + origin.x, ScaleValue(r.bottom, scale) + origin.y);
}

int TRect::GetXCenter() const {
  return Middle(left, right);
}

int TRect::GetYCenter() const {
  return Middle(top, bottom);
}

long TRect::Area() const {
  // Widened before multiplying, since the product of two ints may not fit. A rectangle inverted on
  // both axes has a positive area, as the signs cancel.
  long long const area = static_cast<long long>(Width()) * Height();
  return static_cast<long>(std::max<long long>(LONG_MIN, std::min<long long>(LONG_MAX, area)));
}

double TRect::GetMagnitude() const {
  return TSize(Width(), Height()).Magnitude();
}

TRect& TRect::MoveXCenterTo(int px) {
  int const w = Width();
  left = px - w / 2;
  right = left + w;
  return *this;
}

TRect& TRect::MoveYCenterTo(int py) {
  int const h = Height();
  top = py - h / 2;
  bottom = top + h;
  return *this;
}

TRect& TRect::Normalize() {
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  return *this;
}

TRect& TRect::Scale(TPoint const& origin, float scale) {
  *this = TRect(*this, origin, scale);
  return *this;
}

TRect TRect::Centered(TRect const& r) const {
  TRect result(r);
  Center(result);
  return result;
}

TRect TRect::operator&(TRect const& r) const {
  // Without this test, separate rectangles would give inverted edges instead of the null
  // rectangle.
  if (!OverlapsWith(r)) {
    return TRect(0, 0, 0, 0);
  }
  return TRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
               std::min(bottom, r.bottom));
}

TRect& TRect::operator&=(TRect const& r) {
  if (IsNull()) {
    return *this;
  }
  if (r.IsNull()) {
    return SetNull();
  }
  // For separate rectangles the edges cross: (0, 0, 10, 10) with (20, 0, 30, 10) leaves (20, 0,
  // 10, 10), which IsValid rejects but IsNull does not.
  return Set(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
             std::min(bottom, r.bottom));
}

TRect TRect::operator|(TRect const& r) const {
  // A null operand is taken as a point at the origin and stretches the result to it: (5, 5, 8, 8)
  // with null gives (0, 0, 8, 8). This is why operator|= tests for null first.
  return TRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
               std::max(bottom, r.bottom));
}

TRect& TRect::operator|=(TRect const& r) {
  if (r.IsNull()) {
    return *this;
  }
  if (IsNull()) {
    return *this = r;
  }
  return *this = *this | r;
}

int TRect::CompareArea(TRect const& r) const {
  bool const valid = IsValid();
  bool const otherValid = r.IsValid();
  if (!valid) {
    // Two invalid rectangles compare equal, whatever their edges.
    return otherValid ? -1 : 0;
  }
  if (!otherValid) {
    return 1;
  }
  // Large areas differ by more than an int holds: keep at least the sign.
  long long const difference =
      static_cast<long long>(Height()) * Width() - static_cast<long long>(r.Height()) * r.Width();
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, difference)));
}

void TRect::Center(TRect& r) const {
  // Half the spare room goes before r. If r is larger, the offset is negative: width 15 in 10
  // starts 2 to the left and ends 3 to the right.
  r.MoveTo(left + (Width() - r.Width()) / 2, top + (Height() - r.Height()) / 2);
}

TRect& TRect::AdjustToFitIn(TRect const& bounds) {
  // The size is saved before any edge moves. Right and bottom are corrected last, so they win when
  // the rectangle is too large: 2 to 14 in bounds 0 to 10 ends as -2 to 10.
  int const w = Width();
  int const h = Height();
  if (left < bounds.left) {
    left = bounds.left;
    right = left + w;
  }
  if (top < bounds.top) {
    top = bounds.top;
    bottom = top + h;
  }
  if (right > bounds.right) {
    right = bounds.right;
    left = right - w;
  }
  if (bottom > bounds.bottom) {
    bottom = bounds.bottom;
    top = bottom - h;
  }
  return *this;
}

int TRect::Subtract(TRect const& r, TRect* out) const {
  if (!OverlapsWith(r)) {
    out[0] = *this;
    return 1;
  }
  // The strips above and below take the full width and the side pieces only the rows between them,
  // so the pieces do not overlap. Taking (3, 3, 6, 6) from (0, 0, 10, 10) leaves (0, 0, 10, 3),
  // (0, 6, 10, 10), (0, 3, 3, 6) and (6, 3, 10, 6).
  int const middleTop = std::max(top, r.top);
  int const middleBottom = std::min(bottom, r.bottom);
  TRect const pieces[4] = {TRect(left, top, right, r.top), TRect(left, r.bottom, right, bottom),
                           TRect(left, middleTop, r.left, middleBottom),
                           TRect(r.right, middleTop, right, middleBottom)};
  int count = 0;
  for (TRect const& piece : pieces) {
    // A piece is empty or inverted where r reaches or passes that edge. If r covers everything,
    // the count is 0.
    if (piece.IsValid()) {
      out[count++] = piece;
    }
  }
  return count;
}

namespace {

// Each mask combines the eMove bits of one handle, and its position in the array is the handle's
// index.
struct THandleTable {
  int count;
  int masks[8];
};

THandleTable const* GetHandleTable(int mode) {
  // Rows are indexed by the EHandleMode value. The eight handles run clockwise from the top left,
  // and GetHandles, GetHandle and GetMoveMaskFromHandle all rely on this order.
  static THandleTable const tables[4] = {
      {8, {0x11, 0x10, 0x14, 0x4, 0x44, 0x40, 0x41, 0x1}},
      {4, {0x10, 0x4, 0x40, 0x1}},
      {2, {0x1, 0x4}},
      {2, {0x10, 0x40}},
  };
  return mode >= 0 && mode < 4 ? &tables[mode] : nullptr;
}

} // namespace

int TRect::GetHandles(TRect* out, long size, EHandleMode mode) const {
  THandleTable const* table = GetHandleTable(mode);
  if (!table) {
    return 0;
  }
  int const s = static_cast<int>(size);
  int const h = s / 2;
  // Shifted by half a square so that the handle is centred: edges 0 and 100 with size 6 give 47,
  // and farX is 94.
  int const cx = GetXCenter() - h;
  int const cy = GetYCenter() - h;
  int const farX = right - s;
  int const farY = bottom - s;
  TSize const square(s, s);
  for (int i = 0; i < table->count; ++i) {
    int const mask = table->masks[i];
    // A mask with no bit for an axis puts the handle in the middle of that axis.
    int const px = (mask & eMoveLeft) ? left : (mask & eMoveRight) ? farX : cx;
    int const py = (mask & eMoveTop) ? top : (mask & eMoveBottom) ? farY : cy;
    out[i] = TRect(px, py, square);
  }
  return table->count;
}

int TRect::GetHandle(TPoint const& p, long size, EHandleMode mode) const {
  TRect handles[8];
  int const count = GetHandles(handles, size, mode);
  // On a small rectangle the squares overlap, and the lowest index wins.
  for (int i = 0; i < count; ++i) {
    if (handles[i].Contains(p)) {
      return i;
    }
  }
  return -1;
}

int TRect::GetMoveMaskFromHandle(int handle, EHandleMode mode) {
  THandleTable const* table = GetHandleTable(mode);
  if (!table || handle < 0 || handle >= table->count) {
    // An unknown mode or index, including the -1 of GetHandle, moves no edge.
    return 0;
  }
  return table->masks[handle];
}

// Free functions

int Compare(TPoint const& a, TPoint const& b) {
  return a == b ? 0 : 1;
}

int Compare(TSize const& a, TSize const& b) {
  return a == b ? 0 : 1;
}

int Compare(TRect const& a, TRect const& b) {
  return a == b ? 0 : 1;
}

int FindInCorner(TRect outer, TRect inner, TPoint const& p) {
  if (!outer.Contains(p)) {
    return inner.Contains(p) ? 1 : -1;
  }
  if (!inner.Contains(p)) {
    return 0;
  }
  // p lies in both, so c is a valid rectangle and no line below is vertical
  // or horizontal.
  TRect const c = outer & inner;
  TStraightLine line;
  bool const sameLeft = outer.left == inner.left;
  bool const sameTop = outer.top == inner.top;
  bool const sameRight = outer.right == inner.right;
  bool const sameBottom = outer.bottom == inner.bottom;
  // The side test evaluates Y_to_X at p.x; callers are tuned to this exact rule.
  if (sameLeft && sameTop) {
    // With outer (0, 0, 20, 10) and inner (0, 0, 10, 20), c is (0, 0, 10, 10). Point (2, 8) is
    // below the diagonal, towards the part only inner covers, and gives 1; (8, 2) gives 0. A pair
    // sharing three or four edges is decided by the first branch that matches.
    line.Reset(TPoint(c.left, c.top), TPoint(c.right, c.bottom));
    bool const below = line.Y_to_X(p.x) <= p.y;
    return (below ? outer.right > inner.right : outer.right <= inner.right) ? 1 : 0;
  }
  if (sameRight && sameTop) {
    line.Reset(TPoint(c.right, c.top), TPoint(c.left, c.bottom));
    bool const below = line.Y_to_X(p.x) <= p.y;
    return (below ? outer.left < inner.left : outer.left >= inner.left) ? 1 : 0;
  }
  if (sameRight && sameBottom) {
    line.Reset(TPoint(c.left, c.top), TPoint(c.right, c.bottom));
    // At the bottom corners a point on the diagonal counts as above; at the top corners it counts
    // as below.
    bool const above = line.Y_to_X(p.x) >= p.y;
    return (above ? outer.left < inner.left : outer.left >= inner.left) ? 1 : 0;
  }
  if (sameLeft && sameBottom) {
    line.Reset(TPoint(c.right, c.top), TPoint(c.left, c.bottom));
    bool const above = line.Y_to_X(p.x) >= p.y;
    return (above ? outer.right > inner.right : outer.right <= inner.right) ? 1 : 0;
  }
  // With no corner in common, outer takes the point.
  return 0;
}
