// Integer point, size and rectangle records with the same memory layout as the
// system's POINT, SIZE and RECT, so that they convert freely.
#ifndef FOUNDATION_CORE_GEOMETRY_H
#define FOUNDATION_CORE_GEOMETRY_H

#include "foundation/BascorApi.h"

#include <windows.h>

#include <cstdint>

class BASCOR_API TPoint : public tagPOINT {
public:
  // Left undefined, as the system's record is.
  TPoint() {}
  TPoint(int px, int py) {
    x = px;
    y = py;
  }
  TPoint(POINT const& p) {
    x = p.x;
    y = p.y;
  }

  int X() const { return x; }
  int Y() const { return y; }

  bool operator==(TPoint const& other) const { return x == other.x && y == other.y; }
  bool operator!=(TPoint const& other) const { return !(*this == other); }
};

static_assert(sizeof(TPoint) == sizeof(POINT), "TPoint must keep the system's layout");

#endif
