// Where a bar lies, for tests that move bars about and expect them back:
// its location, its origin in its edge slip or its floating slip's rectangle.
#ifndef FRAMEWORK_FRAMES_TESTS_DOCKINGPLACE_H
#define FRAMEWORK_FRAMES_TESTS_DOCKINGPLACE_H

#include "framework/frames/TDockingSetupManager.h"

#include <ostream>

struct TPlace {
  EAbsolutePosition Where;
  TPoint Edge;
  TRect Desk;
  bool operator==(TPlace const& o) const {
    return Where == o.Where && Edge == o.Edge && Desk == o.Desk;
  }
};

inline std::ostream& operator<<(std::ostream& out, TPlace const& p) {
  return out << p.Where << " (" << p.Edge.x << "," << p.Edge.y << ") (" << p.Desk.left << ","
             << p.Desk.top << "," << p.Desk.right << "," << p.Desk.bottom << ")";
}

// A bar that is not there lies at -9 everywhere.
inline TPlace PlaceOf(THarbor& harbor, TDockable* dockable) {
  if (dockable == nullptr) {
    return {PosNone, TPoint(-9, -9), TRect(-9, -9, -9, -9)};
  }
  THarborPort port(harbor);
  EAbsolutePosition const where = dockable->GetLocation();
  return {where, where == PosNone ? TPoint(-1, -1) : port.GetEdgePoint(*dockable),
          where == PosNone ? port.GetDeskRect(*dockable) : TRect(-1, -1, -1, -1)};
}

#endif
