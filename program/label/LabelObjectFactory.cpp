/*
 * Builds label objects from a table that pairs class ids with maker functions. Creating an object
 * or asking whether an id is known first fills the table, once per program run, and then searches
 * it. Registering a class goes straight to the table without that step, so a maker put in for a
 * frame, shape or text id before the first lookup is replaced when the table is filled.
 */
#include "program/label/LabelObjectFactory.h"

#include "program/label/TLabelFrame.h"
#include "program/label/TLabelShapes.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<long, TLabelObjectMaker>>& Makers() {
  static std::vector<std::pair<long, TLabelObjectMaker>> makers;
  return makers;
}

void RegisterFrameAndShapeClasses() {
  RegisterLabelObjectClass(kLabelCaseFrontFrameClass,
                           []() -> TLabelObject* { return new TLabelCaseFrontFrame(); });
  RegisterLabelObjectClass(kLabelCaseBackFrameClass,
                           []() -> TLabelObject* { return new TLabelCaseBackFrame(); });
  RegisterLabelObjectClass(kLabelDiskFrameClass,
                           []() -> TLabelObject* { return new TLabelDiskFrame(); });
  RegisterLabelObjectClass(kLabelImageClass, []() -> TLabelObject* { return new TLabelImage(); });
  RegisterLabelObjectClass(kLabelCircleClass, []() -> TLabelObject* { return new TLabelCircle(); });
  RegisterLabelObjectClass(kLabelLineClass, []() -> TLabelObject* { return new TLabelLine(); });
}

// Registration runs at the first use, not from static constructors: the
// label code lives in a static library, whose unreferenced objects the
// linker would drop together with their registrations.
void EnsureRegistered() {
  static bool done = false;
  if (done) {
    return;
  }
  // Set before the registrations run, so a lookup made from inside one of them returns here
  // instead of starting over.
  done = true;
  RegisterFrameAndShapeClasses();
  RegisterLabelTextClasses();
}

TLabelObjectMaker FindMaker(long classId) {
  for (auto const& entry : Makers()) {
    if (entry.first == classId) {
      return entry.second;
    }
  }
  return nullptr;
}

} // namespace

TLabelObject* CreateLabelObject(long classId) {
  EnsureRegistered();
  TLabelObjectMaker const maker = FindMaker(classId);
  return maker != nullptr ? maker() : nullptr;
}

// The list's data value plays no part in the choice of the maker; an unknown id gives null here
// too.
TObject* CreateLabelObjectForList(long classId, long) {
  return CreateLabelObject(classId);
}

void RegisterLabelObjectClass(long classId, TLabelObjectMaker maker) {
  for (auto& entry : Makers()) {
    if (entry.first == classId) {
      entry.second = maker;
      return;
    }
  }
  // Reached when the id has no row yet, which keeps one row per id and lets FindMaker stop at the
  // first match.
  Makers().emplace_back(classId, maker);
}

bool IsLabelObjectClassRegistered(long classId) {
  EnsureRegistered();
  return FindMaker(classId) != nullptr;
}
