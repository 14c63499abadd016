// The editing commands of a label unit. Those that change objects in place
// snapshot them first and submit one change; those that change the list copy
// it whole first. Where a command speaks of tops and bottoms it works on the
// negated y values, so that y grows downwards while it computes.
#include "program/label/LabelObjectFactory.h"
#include "program/label/LabelOperations.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelUnit.h"

#include <vector>

// One list for the whole program, built at the first call, so a cut in one unit can be pasted into
// another.
TLabelObjectList& LabelClipboard() {
  static TLabelObjectList clipboard(true, CreateLabelObjectForList);
  return clipboard;
}

namespace {

// Places an extent [near, near + w) so that its centre lies at c, halving by
// integer division as the commands always did.
template <class N> void CentreAt(int c, N* nearEdge, N* farEdge) {
  // The size is kept even when it is odd: an extent of 5 centred at 10 becomes 8 to 13.
  int const w = *farEdge - *nearEdge;
  *nearEdge = c - w / 2;
  *farEdge = *nearEdge + w;
}

void CentreHorizontally(TRect& r, int c) {
  CentreAt(c, &r.left, &r.right);
}

// On the negated y values: the top becomes the near edge.
void CentreVertically(TRect& r, int c) {
  // c is a negated y as well. A rectangle from top -10 to bottom -30 becomes 10 to 30, is centred
  // at 50 as 40 to 60, and goes back as top -40 and bottom -60.
  int top = -r.top;
  int bottom = -r.bottom;
  CentreAt(c, &top, &bottom);
  r.top = -top;
  r.bottom = -bottom;
}

} // namespace

// The first object of the list stands for the frame, so the commands that change the order must
// keep it first. An empty unit gives an empty rectangle.
TRect TLabelUnit::GetFrameRect() const {
  TLabelObject const* first = GetFirst();
  return first != nullptr ? first->Rect : TRect(0, 0, 0, 0);
}

TRect TLabelUnit::GetFrameRegionAt(TLabelObject const* object) const {
  TLabelFrame const* frame = GetFrame();
  if (object == nullptr || frame == nullptr) {
    return GetFrameRect();
  }
  // The object's centre picks the panel, so an object that reaches over several panels belongs to
  // the one its middle lies in.
  TPoint const centre((object->Rect.left + object->Rect.right) / 2,
                      (object->Rect.top + object->Rect.bottom) / 2);
  return frame->GetPanelRect(centre);
}

void TLabelUnit::MoveSelection(int dx, int dy) {
  // Recounts first, since SelectedCount is a stored number that may be out of date.
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  for (TLabelObject* o : *this) {
    if (o->Selected) {
      // One step is ten label units: dx = 3 moves the objects by 30.
      o->Rect.Shift(10 * dx, 10 * dy);
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::AlignSelection(int mode) {
  TLabelObject const* ref = FindSelectedObject();
  if (ref == nullptr) {
    return;
  }
  TRect const target = ref->Rect;
  TLabelObjectList snapshot;
  // The reference object does not move and is left out of the snapshot, matching the loop below,
  // which skips it.
  CollectSelected(snapshot, true, ref);
  for (TLabelObject* o : *this) {
    if (!o->Selected || o == ref) {
      continue;
    }
    TRect& r = o->Rect;
    switch (mode) {
    case kAlignLeft:
      r.Shift(target.left - r.left, 0);
      break;
    case kAlignHorizontalCentre:
      CentreHorizontally(r, (target.left + target.right) / 2);
      break;
    case kAlignRight:
      r.Shift(target.right - r.right, 0);
      break;
    case kAlignTop:
      r.Shift(0, target.top - r.top);
      break;
    case kAlignVerticalCentre:
      CentreVertically(r, (-target.top + -target.bottom) / 2);
      break;
    case kAlignBottom:
      r.Shift(0, target.bottom - r.bottom);
      break;
    default:
      break;
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::CenterSelection(int direction) {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  // The region is found once, from one selected object, so the whole selection is centred in the
  // same panel even if the others lie elsewhere.
  TRect const region = GetFrameRegionAt(FindSelectedObject());
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  for (TLabelObject* o : *this) {
    if (!o->Selected) {
      continue;
    }
    if (direction == kHorizontally) {
      CentreHorizontally(o->Rect, (region.left + region.right) / 2);
    } else {
      CentreVertically(o->Rect, (-region.top + -region.bottom) / 2);
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::DistributeSelection(int direction) {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  TRect const frame = GetFrameRect();
  int const n = SelectedCount;
  // n centres divide the frame into n + 1 equal parts: four objects on a width of 1000 get a step
  // of 200 and centres at 200, 400, 600 and 800. The remainder of the division stays at the far
  // end.
  int const step = direction == kHorizontally ? (frame.right - frame.left) / (n + 1)
                                              : (-frame.bottom - -frame.top) / (n + 1);
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  int k = 0;
  for (TLabelObject* o : *this) {
    if (!o->Selected) {
      continue;
    }
    // The places are given out in list order, not by where the objects lie now.
    ++k;
    if (direction == kHorizontally) {
      CentreHorizontally(o->Rect, frame.left + k * step);
    } else {
      CentreVertically(o->Rect, -frame.top + k * step);
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::StackSelection() {
  if (FindSelectedObject() == nullptr) {
    return;
  }
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  // The marks tell which objects have been placed; one left from an earlier run would keep its
  // object out of the stack.
  ClearStackMarks();
  TLabelObject const* previous = nullptr;
  for (;;) {
    TLabelObject* highest = nullptr;
    for (TLabelObject* o : *this) {
      // y grows upwards here, so the largest top is the highest object. On equal tops the one
      // earlier in the list wins. Objects already moved are marked and no longer compared.
      if (o->Selected && !o->StackMark && (highest == nullptr || o->Rect.top > highest->Rect.top)) {
        highest = o;
      }
    }
    if (highest == nullptr) {
      break;
    }
    highest->StackMark = true;
    if (previous != nullptr) {
      // The first object stays where it is and each further one is hung under the one before: with
      // a bottom of 500 above it, a top of 300 moves up by 200.
      highest->Rect.Shift(0, previous->Rect.bottom - highest->Rect.top);
    }
    previous = highest;
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::MatchSize(int flags) {
  TLabelObject const* ref = FindSelectedObject();
  if (ref == nullptr) {
    return;
  }
  int const width = ref->Rect.right - ref->Rect.left;
  int const height = ref->Rect.top - ref->Rect.bottom;
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true, ref);
  for (TLabelObject* o : *this) {
    if (!o->Selected || o == ref) {
      continue;
    }
    if ((flags & kMatchWidth) != 0) {
      // Left and top edges stay; only the right and bottom edges move, and both flags may be given
      // together.
      o->Rect.right = o->Rect.left + width;
    }
    if ((flags & kMatchHeight) != 0) {
      o->Rect.bottom = o->Rect.top - height;
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::CopyStyleFromCurrent() {
  TLabelObject const* ref = FindSelectedObject();
  if (ref == nullptr) {
    return;
  }
  TLabelObjectList snapshot;
  // The class filter is the same as the loop's condition, so the snapshot holds the objects whose
  // style is about to change.
  CollectSelected(snapshot, true, ref, false, false, ref->ClassId);
  for (TLabelObject* o : *this) {
    if (o->Selected && o != ref && o->ClassId == ref->ClassId) {
      o->CopyStyle(*ref);
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::ReorderSelection(int mode) {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  TLabelObjectList copy(*this, TLabelObject::KeepIdsData());
  TLabelObjectList block;
  // The selected objects are moved in list order into a block, so they keep their order among
  // themselves at the new place.
  for (TLabelObject* o : *this) {
    if (o->Selected) {
      block.Append(Detach(o));
    }
  }
  TLabelObject* const first = GetFirst();
  if (mode == kToFront) {
    Absorb(block, nullptr);
  } else {
    // Inserting before the object after the frame keeps the frame at the head of the list, where
    // GetFrameRect looks for it.
    Absorb(block, first != nullptr && first->IsFrame ? first->GetNext() : first);
  }
  SubmitChangeAllObjects(*this, copy);
}

void TLabelUnit::CutOrDeleteSelection(bool cut) {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  // The copy must be taken while the selected objects are still in the list, as it is the earlier
  // state handed over with the change.
  TLabelObjectList copy(*this, TLabelObject::KeepIdsData());
  if (cut) {
    // Only a cut replaces the clipboard; a plain delete leaves its contents alone.
    LabelClipboard().DeleteAll();
    CollectSelected(LabelClipboard(), false, nullptr, true);
  } else {
    for (TLabelObject* o : *this) {
      if (o->Selected) {
        Delete(o);
      }
    }
  }
  CountSelected();
  SubmitChangeAllObjects(*this, copy);
}

void TLabelUnit::Paste(TLabelObjectList const& source, int step) {
  if (source.IsEmpty() || step <= 0) {
    return;
  }
  // Each offset that is refused has an object of the unit under the first
  // source copy, a different one per offset: the search ends within the
  // unit's count.
  int offset = 0;
  for (int tries = 0; tries <= GetCount(); ++tries, offset += step) {
    bool free = false;
    for (TLabelObject const* o : source) {
      // An offset is accepted as soon as one source object finds no object at its shifted
      // rectangle. A negative y offset goes down, so with a step of 10 a paste onto its originals
      // lands 10 to the right and 10 lower.
      if (FindByRect(o->Rect.ShiftedBy(offset, -offset)) == nullptr) {
        free = true;
        break;
      }
    }
    if (free) {
      break;
    }
  }
  TLabelObjectList copies(source, nullptr);
  TRect bounds(0, 0, 0, 0);
  bool first = true;
  for (TLabelObject* o : copies) {
    if (offset != 0) {
      o->Rect.Shift(offset, -offset);
      TRect const r = o->Rect.Normalized();
      bounds = first ? r : (bounds | r);
      first = false;
    }
    o->Selected = true;
  }
  if (offset != 0) {
    TRect const frame = GetFrameRect().Normalized();
    // When the union of the shifted copies does not lie wholly inside the frame, all of them go
    // back to the source positions, even if that covers the originals.
    if ((bounds & frame) != bounds) {
      for (TLabelObject* o : copies) {
        o->Rect.Shift(-offset, offset);
      }
    }
  }
  for (TLabelObject* o : copies) {
    // Without this the copies would carry their originals' group numbers and count as members of
    // those groups.
    o->GroupIds.clear();
  }
  SelectAll(false);
  SubmitCreateLabelObject(*this, copies, -1);
}

void TLabelUnit::ToggleLockSelection() {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  // Decided once before the loop, so all selected objects end in the same state; asking again
  // inside it would see objects already changed.
  bool const lock = !IsSelectionLocked();
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  for (TLabelObject* o : *this) {
    if (o->Selected) {
      o->Locked = lock;
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::GroupSelection() {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  bool sameGroup = true;
  int group = 0;
  bool firstSeen = false;
  for (TLabelObject const* o : *this) {
    if (!o->Selected) {
      continue;
    }
    // Only the newest group number of each object is compared. One object without a group, or with
    // another number, is enough to form a new group.
    if (!o->IsInGroup() || (firstSeen && o->GetFirstGroupId() != group)) {
      sameGroup = false;
      break;
    }
    group = o->GetFirstGroupId();
    firstSeen = true;
  }
  if (sameGroup) {
    return;
  }
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  for (TLabelObject* o : *this) {
    if (o->Selected) {
      // The newest group goes to the front, so groups nest: objects of group 3 grouped again as 4
      // hold 4, 3.
      o->GroupIds.insert(o->GroupIds.begin(), NextGroupId);
    }
  }
  // Counted up after the loop, so that all objects of the selection get the same number and the
  // next group a fresh one.
  ++NextGroupId;
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::UngroupSelection() {
  CountSelected();
  if (SelectedCount == 0) {
    return;
  }
  TLabelObjectList snapshot;
  CollectSelected(snapshot, true);
  for (TLabelObject* o : *this) {
    if (o->Selected && o->IsInGroup()) {
      // Takes off only the newest group: an object holding 4, 3 is a member of group 3 again.
      o->GroupIds.erase(o->GroupIds.begin());
    }
  }
  SubmitChangeLabelObject(*this, snapshot);
}

void TLabelUnit::CycleSelection(int direction) {
  if (GetCount() < 2) {
    return;
  }
  TLabelObject* const current = FindSelectedObject();
  TLabelObject* next = current;
  // The step count bounds the walk, which wraps at both ends and would otherwise not end in a list
  // of frames alone. With nothing selected it starts at the first object, or at the last when
  // going backwards.
  for (int step = 0; step < GetCount(); ++step) {
    if (direction > 0) {
      next = next != nullptr ? GetNext(next) : nullptr;
      if (next == nullptr) {
        next = GetFirst();
      }
    } else {
      next = next != nullptr ? GetPrev(next) : nullptr;
      if (next == nullptr) {
        next = GetLast();
      }
    }
    if (!next->IsFrame) {
      break;
    }
  }
  if (next == nullptr || next->IsFrame) {
    return;
  }
  // The old selection is cleared first, so that exactly the object found is selected afterwards.
  SelectAll(false);
  SelectObject(next, false);
  NotifyChanged();
}
