// The tagged form of arrays and lists: a group holding the element count "Siz"
// and, per element i, its class id "ID"i and its own state "E"i. It sits here,
// with the tagged streams, rather than beside the containers.
#include "foundation/core/TArrayBase.h"
#include "foundation/core/TDoubleList.h"

#include "foundation/core/TCollection.h"
#include "foundation/core/TObject.h"
#include "foundation/persistence/TTaggedStream.h"

namespace {

// One element's class id and state at index i of the current group.
void WriteElement(TTaggedOutputStream& out, long data, TObject const& element, int i) {
  long id = 0;
  if (element.GetClassId(&id)) {
    out.SetValue(id, "ID", i);
  }
  element.WriteState(out, data, "E", i);
}

// Makes each element with the creator and restores it; accepts(obj) says
// whether the container can hold it and adopt(obj) takes it. The first element
// that cannot be made, held or restored ends the reading. False only when the
// group is missing.
template <class Accepts, class Adopt>
bool Restore(TTaggedInputStream& in, long data, char const* tag, int index, TObjectCreator creator,
             Accepts accepts, Adopt adopt) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  unsigned long const group = in.CurrentGroup;
  long count = in.GetValue(0L, "Siz");
  // Every element takes at least one node (or byte): a count beyond them
  // comes from a damaged file and must not make objects without end.
  if (count > 0 && static_cast<unsigned long>(count) > in.CountEntries()) {
    count = static_cast<long>(in.CountEntries());
  }
  for (long i = 0; i < count && creator; ++i) {
    long const id = in.GetValue(-1L, "ID", static_cast<int>(i));
    TObject* obj = creator(id, data);
    if (!obj) {
      break;
    }
    bool restored = false;
    try {
      restored = accepts(obj) && obj->RestoreState(in, data, "E", static_cast<int>(i));
    } catch (...) {
      // Not adopted yet: the element is ours to free before the failure goes on.
      obj->Delete();
      throw;
    }
    in.CurrentGroup = group;
    if (!restored) {
      obj->Delete();
      break;
    }
    adopt(obj);
  }
  return true;
}

} // namespace

void TArrayBase::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_count, "Siz");
  for (int i = 0; i < m_count; ++i) {
    if (TObject const* obj = At(i)) {
      WriteElement(out, data, *obj, i);
    }
  }
}

bool TArrayBase::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  return Restore(
      in, data, tag, index, GetCreator(), [](TObject*) { return true; },
      [this](TObject* obj) { Append(obj); });
}

void TDoubleList::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                             int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_count, "Siz");
  int i = 0;
  for (TListElement const* e = GetFirst(); e; e = e->GetNext(), ++i) {
    WriteElement(out, data, *e, i);
  }
}

bool TDoubleList::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  // Only list elements can be linked; anything else the creator gives is not
  // kept.
  return Restore(
      in, data, tag, index, GetCreator(),
      [](TObject* obj) { return dynamic_cast<TListElement*>(obj) != nullptr; },
      [this](TObject* obj) { Append(static_cast<TListElement*>(obj)); });
}
