// Integer point, size and rectangle records with the same memory layout as the
// system's POINT, SIZE and RECT, so that they convert freely. Rectangles are
// half-open: right and bottom lie just outside. Default constructors leave the
// values undefined, as the system's records do.
#ifndef FOUNDATION_CORE_GEOMETRY_H
#define FOUNDATION_CORE_GEOMETRY_H

#include "foundation/BascorApi.h"

#include <windows.h>

class TSize;
class TRect;
class TOutputStream;
class TInputStream;
class TTaggedOutputStream;
class TTaggedInputStream;

class BASCOR_API TPoint : public tagPOINT {
public:
  TPoint() {}
  TPoint(int px, int py) {
    x = px;
    y = py;
  }
  TPoint(POINT const& p) {
    x = p.x;
    y = p.y;
  }
  explicit TPoint(SIZE const& s) {
    x = s.cx;
    y = s.cy;
  }
  // Each coordinate scaled (truncated towards zero), then moved by origin.
  TPoint(TPoint const& p, TPoint const& origin, float scale);

  int X() const { return x; }
  int Y() const { return y; }
  void SetNull() { x = y = 0; }
  // Low word x, high word y, both signed 16-bit (the packing of mouse messages).
  void InitFromPack(unsigned long packed);

  TPoint operator+(TSize const& s) const;
  TSize operator-(TPoint const& p) const;
  TPoint operator-(TSize const& s) const;
  TPoint operator-() const { return TPoint(-x, -y); }
  TPoint& operator+=(TSize const& s);
  TPoint& operator-=(TSize const& s);
  TPoint& operator+=(int n) { return Shift(n, n); }
  TPoint& operator-=(int n) { return Shift(-n, -n); }
  TPoint& Shift(int dx, int dy) {
    x += dx;
    y += dy;
    return *this;
  }
  TPoint ShiftedBy(int dx, int dy) const { return TPoint(x + dx, y + dy); }
  TPoint& InverseY() {
    y = -y;
    return *this;
  }
  TPoint& Scale(TPoint const& origin, float scale);

  bool operator==(TPoint const& other) const { return x == other.x && y == other.y; }
  bool operator!=(TPoint const& other) const { return !(*this == other); }

  bool IsInside(TRect const& r) const;
  double Magnitude() const;
  double GetDistanceFrom(TPoint const& p) const;

  // Two 32-bit integers in the stream's byte order.
  void Write(TOutputStream& out) const;
  void Read(TInputStream& in);
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);
};

class BASCOR_API TSize : public tagSIZE {
public:
  TSize() {}
  TSize(int w, int h) {
    cx = w;
    cy = h;
  }
  explicit TSize(POINT const& p) {
    cx = p.x;
    cy = p.y;
  }
  TSize(SIZE const& s) {
    cx = s.cx;
    cy = s.cy;
  }
  explicit TSize(TRect const& r);
  // Each value scaled, truncated towards zero.
  TSize(TSize const& s, float scale);

  int X() const { return cx; }
  int Y() const { return cy; }
  // Low word cx, high word cy, both unsigned 16-bit.
  void InitFromPack(unsigned long packed);

  TSize operator-() const { return TSize(-cx, -cy); }
  TSize operator+(TSize const& s) const { return TSize(cx + s.cx, cy + s.cy); }
  TSize operator-(TSize const& s) const { return TSize(cx - s.cx, cy - s.cy); }
  TSize& operator+=(TSize const& s) {
    cx += s.cx;
    cy += s.cy;
    return *this;
  }
  TSize& operator-=(TSize const& s) {
    cx -= s.cx;
    cy -= s.cy;
    return *this;
  }
  TSize& operator+=(int n) {
    cx += n;
    cy += n;
    return *this;
  }
  TSize& operator-=(int n) {
    cx -= n;
    cy -= n;
    return *this;
  }
  bool operator==(TSize const& other) const { return cx == other.cx && cy == other.cy; }
  bool operator!=(TSize const& other) const { return !(*this == other); }
  TSize& Scale(float scale);
  double Magnitude() const;

  void Write(TOutputStream& out) const;
  void Read(TInputStream& in);
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);
};

// Distances of the four sides, added outwards or taken inwards by TRect.
class BASCOR_API TMargins {
public:
  TMargins() {}
  TMargins(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  bool operator==(TMargins const& m) const {
    return left == m.left && top == m.top && right == m.right && bottom == m.bottom;
  }
  bool operator!=(TMargins const& m) const { return !(*this == m); }

  int left;
  int top;
  int right;
  int bottom;
};

class BASCOR_API TRect : public tagRECT {
public:
  // Selection handles of rectangle editors.
  enum EHandleMode {
    eEightHandles = 0, // corners and side middles
    eFourHandles = 1,  // side middles
    eLeftRightHandles = 2,
    eTopBottomHandles = 3
  };
  // Which edges a handle moves.
  enum { eMoveLeft = 0x1, eMoveRight = 0x4, eMoveTop = 0x10, eMoveBottom = 0x40 };

  TRect() {}
  TRect(int l, int t, int r, int b) { Set(l, t, r, b); }
  TRect(RECT const& r) { Set(r.left, r.top, r.right, r.bottom); }
  // The 1 x 1 rectangle at p.
  explicit TRect(TPoint const& p) { Set(p.x, p.y, p.x + 1, p.y + 1); }
  TRect(TPoint const& topLeft, TPoint const& bottomRight) {
    Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  TRect(TPoint const& topLeft, TSize const& s) {
    Set(topLeft.x, topLeft.y, topLeft.x + s.cx, topLeft.y + s.cy);
  }
  TRect(int px, int py, TSize const& s) { Set(px, py, px + s.cx, py + s.cy); }
  TRect(TSize const& s, TPoint const& center);
  TRect(TRect const& r, TPoint const& origin, float scale);

  int Left() const { return left; }
  int X() const { return left; }
  int Top() const { return top; }
  int Y() const { return top; }
  int Right() const { return right; }
  int Bottom() const { return bottom; }
  // The record holds two points: top-left, then bottom-right.
  TPoint& TopLeft() { return reinterpret_cast<TPoint*>(&left)[0]; }
  TPoint const& TopLeft() const { return reinterpret_cast<TPoint const*>(&left)[0]; }
  TPoint& BottomRight() { return reinterpret_cast<TPoint*>(&left)[1]; }
  TPoint const& BottomRight() const { return reinterpret_cast<TPoint const*>(&left)[1]; }
  TPoint TopRight() const { return TPoint(right, top); }
  TPoint BottomLeft() const { return TPoint(left, bottom); }
  TPoint CenterPoint() const { return TPoint(GetXCenter(), GetYCenter()); }
  int GetXCenter() const;
  int GetYCenter() const;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  TSize Size() const { return TSize(Width(), Height()); }
  // Saturates at the limits of long instead of wrapping.
  long Area() const;
  double GetMagnitude() const;

  TRect& Set(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
  }
  TRect& SetSize(int w, int h) {
    right = left + w;
    bottom = top + h;
    return *this;
  }
  TRect& SetSize(TSize const& s) { return SetSize(s.cx, s.cy); }
  TRect& SetWidthHeight(int px, int py, int w, int h) { return Set(px, py, px + w, py + h); }
  TRect& SetNull() { return Set(0, 0, 0, 0); }
  TRect& Invalidate() { return SetNull(); }

  bool IsValid() const { return left < right && top < bottom; }
  bool IsEmpty() const { return !IsValid(); }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool IsNormalized() const { return left <= right && top <= bottom; }
  bool Contains(TPoint const& p) const { return ContainsX(p.x) && ContainsY(p.y); }
  bool Contains(TRect const& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  bool ContainsX(int px) const { return left <= px && px < right; }
  bool ContainsY(int py) const { return top <= py && py < bottom; }
  bool OverlapsWith(TRect const& r) const {
    return r.right > left && r.left < right && r.bottom > top && r.top < bottom;
  }
  bool IsBelow(TRect const& r) const { return top >= r.bottom; }
  bool IsAbove(TRect const& r) const { return bottom <= r.top; }
  bool IsAtRightOf(TRect const& r) const { return left >= r.right; }
  bool IsAtLeftOf(TRect const& r) const { return right <= r.left; }
  bool operator==(TRect const& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(TRect const& r) const { return !(*this == r); }

  TRect& Shift(int dx, int dy) { return Set(left + dx, top + dy, right + dx, bottom + dy); }
  TRect& operator+=(TSize const& s) { return Shift(s.cx, s.cy); }
  TRect& operator-=(TSize const& s) { return Shift(-s.cx, -s.cy); }
  TRect& MoveTo(TPoint const& p) { return MoveTo(p.x, p.y); }
  TRect& MoveTo(int px, int py) { return Shift(px - left, py - top); }
  TRect& MoveXCenterTo(int px);
  TRect& MoveYCenterTo(int py);
  // The sides keep their names: top may end below bottom.
  TRect& InverseY() {
    top = -top;
    bottom = -bottom;
    return *this;
  }
  TRect& Normalize();
  TRect& Scale(TPoint const& origin, float scale);

  TRect ShiftedBy(int dx, int dy) const { return TRect(*this).Shift(dx, dy); }
  TRect operator+(TSize const& s) const { return ShiftedBy(s.cx, s.cy); }
  TRect operator-(TSize const& s) const { return ShiftedBy(-s.cx, -s.cy); }
  TRect MovedTo(int px, int py) const { return TRect(*this).MoveTo(px, py); }
  TRect EnlargedBy(int n) const { return TRect(*this).Enlarge(n); }
  TRect EnlargedBy(int dx, int dy) const { return TRect(*this).Enlarge(dx, dy); }
  TRect EnlargedBy(TSize const& s) const { return TRect(*this).Enlarge(s); }
  TRect Normalized() const { return TRect(*this).Normalize(); }
  // r moved, size kept, to the centre of this rectangle.
  TRect Centered(TRect const& r) const;

  TRect& Enlarge(int dx, int dy) { return Set(left - dx, top - dy, right + dx, bottom + dy); }
  TRect& Enlarge(TSize const& s) { return Enlarge(s.cx, s.cy); }
  TRect& Enlarge(int n) { return Enlarge(n, n); }
  TRect& operator+=(int n) { return Enlarge(n, n); }
  TRect& operator-=(int n) { return Enlarge(-n, -n); }

  TRect& operator+=(TMargins const& m) {
    return Set(left - m.left, top - m.top, right + m.right, bottom + m.bottom);
  }
  TRect& operator-=(TMargins const& m) {
    return Set(left + m.left, top + m.top, right - m.right, bottom - m.bottom);
  }
  TRect operator+(TMargins const& m) const { return TRect(*this) += m; }
  TRect operator-(TMargins const& m) const { return TRect(*this) -= m; }

  // The intersection, or the null rectangle when the two do not overlap.
  TRect operator&(TRect const& r) const;
  // Unlike operator&, the result is not checked: it may be empty or inverted.
  // A null rectangle on either side gives the null rectangle.
  TRect& operator&=(TRect const& r);
  TRect operator|(TRect const& r) const;
  // A null rectangle on either side is treated as nothing.
  TRect& operator|=(TRect const& r);

  // Positive, 0 or negative as this area is larger, equal or smaller; a
  // valid rectangle is larger than an invalid one.
  int CompareArea(TRect const& r) const;
  void Center(TRect& r) const;
  // Pushes the rectangle, size kept, into bounds; one too large for them ends
  // flush with their right and bottom edges.
  TRect& AdjustToFitIn(TRect const& bounds);
  // Writes the up to four pieces of this rectangle outside r (above, below,
  // left, right); when r does not overlap, this rectangle. Returns the count.
  int Subtract(TRect const& r, TRect* out) const;

  // Squares of size x size inside the edges; out holds at least 8.
  int GetHandles(TRect* out, long size, EHandleMode mode) const;
  // The first handle containing p, or -1.
  int GetHandle(TPoint const& p, long size, EHandleMode mode) const;
  static int GetMoveMaskFromHandle(int handle, EHandleMode mode);

  // left, top, right, bottom as 32-bit integers in the stream's byte order.
  void Write(TOutputStream& out) const;
  void Read(TInputStream& in);
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);
};

static_assert(sizeof(TPoint) == sizeof(POINT), "TPoint must keep the system's layout");
static_assert(sizeof(TSize) == sizeof(SIZE), "TSize must keep the system's layout");
static_assert(sizeof(TRect) == sizeof(RECT), "TRect must keep the system's layout");
static_assert(sizeof(TRect) == 2 * sizeof(TPoint), "a rectangle is two points");

inline TPoint TPoint::operator+(TSize const& s) const {
  return TPoint(x + s.cx, y + s.cy);
}
inline TSize TPoint::operator-(TPoint const& p) const {
  return TSize(x - p.x, y - p.y);
}
inline TPoint TPoint::operator-(TSize const& s) const {
  return TPoint(x - s.cx, y - s.cy);
}
inline TPoint& TPoint::operator+=(TSize const& s) {
  return Shift(s.cx, s.cy);
}
inline TPoint& TPoint::operator-=(TSize const& s) {
  return Shift(-s.cx, -s.cy);
}
inline bool TPoint::IsInside(TRect const& r) const {
  return r.Contains(*this);
}
inline TSize::TSize(TRect const& r) {
  cx = r.Width();
  cy = r.Height();
}

// 0 when equal, else 1.
BASCOR_API int Compare(TPoint const& a, TPoint const& b);
BASCOR_API int Compare(TSize const& a, TSize const& b);
BASCOR_API int Compare(TRect const& a, TRect const& b);

// Where p lies relative to an outer and an inner rectangle: -1 outside both,
// 1 inside inner only, 0 inside outer only; inside both, which side of the
// diagonal of the shared corner p lies on (1 or 0).
BASCOR_API int FindInCorner(TRect outer, TRect inner, TPoint const& p);

#endif
