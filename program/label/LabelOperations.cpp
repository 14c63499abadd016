/*
 * Carries out the undoable edits of a label unit. A Submit function builds an operation and passes
 * it to the unit, which runs Execute; false from there means that nothing changed. Inserting
 * objects and changing the page layout do their work in Execute, while the two object changes are
 * submitted after the unit has been altered, so their Execute compares with the old copies and
 * notifies. Undo exchanges the held version with the unit's, and the same exchange serves redo.
 */
#include "program/label/LabelOperations.h"

#include "program/label/LabelObjectFactory.h"
#include "program/label/LabelTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <utility>

namespace {

// The lists an operation keeps take the unit's creator: swapping a whole
// list swaps the creators too.
void CopyWithIds(TLabelObjectList const& from, TLabelObjectList& to) {
  // The copies must keep their ids: undo finds its objects in the unit by id, and the comparisons
  // in Execute rely on them too.
  for (TLabelObject const* o : from) {
    to.Append(o->Clone(true));
  }
}

// Brings the unit's selection back in step after objects came or went with their own Selected
// flags. A notify of 0 leaves out the change notice.
void Settle(TLabelUnit& unit, long notify) {
  unit.CountSelected();
  unit.NormalizeSelection();
  if (notify != 0) {
    unit.NotifyChanged();
  }
}

bool Submit(TLabelUnit& unit, TOperation* op) {
  return unit.SubmitOperation(op, true, 1, true, nullptr);
}

} // namespace

TOperation::TTemplate const
    TOp_CreateLabelObject::Template("TOp_CreateLabelObject", TOperation::TTemplate::kUndoable,
                                    ProgramTextSlot(kTextUndoCreateLabelObject), nullptr);
TOperation::TTemplate const
    TOp_ChangeLabelObject::Template("TOp_ChangeLabelObject", TOperation::TTemplate::kUndoable,
                                    ProgramTextSlot(kTextUndoChangeLabelObject), nullptr);
TOperation::TTemplate const
    TOp_ChangeAllObjects::Template("TOp_ChangeAllObjects", TOperation::TTemplate::kUndoable,
                                   ProgramTextSlot(kTextUndoChangeLabelObject), nullptr);
TOperation::TTemplate const
    TOp_ChangePageLayout::Template("TOp_ChangePageLayout", TOperation::TTemplate::kUndoable,
                                   ProgramTextSlot(kTextUndoChangePageLayout), nullptr);

// --- Insertion ---------------------------------------------------------------

TOp_CreateLabelObject::TOp_CreateLabelObject(TLabelUnit& unit, TLabelObjectList const& objects,
                                             int currentIndex)
    : TOperation(Template, unit, 0, 0), Objects(true, CreateLabelObjectForList), Unit(unit),
      CurrentIndex(currentIndex) {
  CopyWithIds(objects, Objects);
  // The ids are kept apart from the objects, because Execute hands the objects to the unit and
  // undo must still find them there.
  for (TLabelObject const* o : Objects) {
    Ids.push_back(o->Id);
  }
}

TOp_CreateLabelObject::~TOp_CreateLabelObject() {}

bool TOp_CreateLabelObject::Execute(long notify) {
  // The current object is picked before Absorb takes the objects out of the list. An index of -1
  // matches none and leaves it null. Undo refills the list in the order of Ids, so the index names
  // the same object on redo as long as each id was found.
  TLabelObject* current = nullptr;
  int i = 0;
  for (TLabelObject* o : Objects) {
    if (i++ == CurrentIndex) {
      current = o;
    }
  }
  // The old selection is dropped first, so that after the insertion the new objects alone are
  // selected.
  Unit.SelectAll(false);
  for (TLabelObject* o : Objects) {
    o->Selected = true;
  }
  Unit.Absorb(Objects, nullptr);
  Unit.SelectObject(current, false);
  Settle(Unit, notify);
  return true;
}

bool TOp_CreateLabelObject::Unexecute(long notify) {
  for (std::uint32_t const id : Ids) {
    // An id that the unit no longer holds is skipped. The detached objects return to this
    // operation, ready for a redo.
    if (TLabelObject* o = Unit.FindById(id)) {
      Objects.Append(Unit.Detach(o));
    }
  }
  Settle(Unit, notify);
  return true;
}

// --- Change in place ---------------------------------------------------------

TOp_ChangeLabelObject::TOp_ChangeLabelObject(TLabelUnit& unit, TLabelObjectList const& snapshot)
    : TOperation(Template, unit, 0, 0), Objects(true, CreateLabelObjectForList), Unit(unit) {
  CopyWithIds(snapshot, Objects);
}

bool TOp_ChangeLabelObject::Execute(long notify) {
  // The unit already holds the new state and Objects the old one; if they are identical, the
  // command had no effect.
  if (Unit.HasIdenticalObjects(Objects)) {
    return false;
  }
  if (notify != 0) {
    Unit.NotifyChanged();
  }
  return true;
}

// Execute moves nothing, so redo repeats the exchange. With an object moved from x 10 to 20, undo
// gives the unit 10 and holds 20, and redo turns that round.
bool TOp_ChangeLabelObject::Reexecute(long notify) {
  return Unexecute(notify);
}

bool TOp_ChangeLabelObject::Unexecute(long notify) {
  // The pointers are collected first, since each exchange puts another element into the list that
  // would otherwise be walked at the same time.
  std::vector<TLabelObject*> held;
  for (TLabelObject* p : Objects) {
    held.push_back(p);
  }
  for (TLabelObject* p : held) {
    if (TLabelObject* e = Unit.FindById(p->Id)) {
      TDoubleList::ExchangeElements(Objects, *p, Unit, *e);
    }
  }
  Unit.NormalizeSelection();
  if (notify != 0) {
    Unit.NotifyChanged();
  }
  return true;
}

// --- Whole list --------------------------------------------------------------

TOp_ChangeAllObjects::TOp_ChangeAllObjects(TLabelUnit& unit, TLabelObjectList const& oldList)
    : TSwapOperation(Template, unit, 0, 0), Objects(true, CreateLabelObjectForList), Unit(unit) {
  CopyWithIds(oldList, Objects);
}

bool TOp_ChangeAllObjects::Execute(long notify) {
  // Same ids in the same order: these commands only reorder or remove.
  if (TDoubleList::AreEqual(Unit, Objects, 0)) {
    return false;
  }
  if (notify != 0) {
    Unit.NotifyChanged();
  }
  return true;
}

void TOp_ChangeAllObjects::Swap(long notify) {
  Unit.SwapWith(Objects);
  Settle(Unit, notify);
}

// --- Page layout -------------------------------------------------------------

TOp_ChangePageLayout::TOp_ChangePageLayout(TLabelUnit& unit, TLabelPageLayout const& newLayout)
    : TSwapOperation(Template, unit, 0, 0), Layout(newLayout), Unit(unit) {}

// Layout holds the new version at first, unlike the object operations, so Execute makes the
// exchange itself. Afterwards it holds the old one for undo.
bool TOp_ChangePageLayout::Execute(long notify) {
  if (Unit.PageLayout.IsEqual(Layout)) {
    return false;
  }
  Swap(notify);
  return true;
}

void TOp_ChangePageLayout::Swap(long notify) {
  TLabelPageLayout const held(Layout);
  Layout = Unit.PageLayout;
  Unit.PageLayout = held;
  // The frame follows from the layout, so it is rebuilt once the unit has its new one.
  Unit.RebuildFrame();
  if (notify != 0) {
    Unit.NotifyChanged();
  }
}

// --- Submission --------------------------------------------------------------

bool SubmitCreateLabelObject(TLabelUnit& unit, TLabelObjectList const& objects, int currentIndex) {
  return Submit(unit, new TOp_CreateLabelObject(unit, objects, currentIndex));
}

bool SubmitChangeLabelObject(TLabelUnit& unit, TLabelObjectList const& snapshot) {
  return Submit(unit, new TOp_ChangeLabelObject(unit, snapshot));
}

bool SubmitChangeAllObjects(TLabelUnit& unit, TLabelObjectList const& oldList) {
  return Submit(unit, new TOp_ChangeAllObjects(unit, oldList));
}

bool SubmitChangePageLayout(TLabelUnit& unit, TLabelPageLayout const& newLayout) {
  return Submit(unit, new TOp_ChangePageLayout(unit, newLayout));
}
