/*
 * Keeps two lists of saved states, newest first, and moves the object between them. A new memento
 * clears the redo list, may be dropped as a duplicate, may collapse the run before it, and finally
 * pushes out the oldest entry when the limit is passed. Undo and redo call the derived
 * RestoreMemento and file the memento it returns in the opposite list. Whatever is not kept is
 * deleted here, so callers must not use a memento after handing it over.
 */
#include "foundation/undo/TUndoable.h"

#include <cstring>

namespace {

// No action name equals it.
char const* const kAnyName = "%%%%%%%%";

bool SameText(TString<char> const& a, TString<char> const& b) {
  return strcmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

TUndoable::TUndoable(int maximumMementos)
    : m_undoList(true), m_redoList(true), m_undoDisabled(false), m_modifiedAndNotUndoable(false),
      m_maximumMementos(maximumMementos), m_nameNotToSaveAgain(kAnyName) {}

TUndoable::TUndoable(TUndoable const& other)
    : m_undoList(other.m_undoList), m_redoList(other.m_redoList),
      m_undoDisabled(other.m_undoDisabled),
      m_modifiedAndNotUndoable(other.m_modifiedAndNotUndoable),
      m_maximumMementos(other.m_maximumMementos), m_nameNotToSaveAgain(other.m_nameNotToSaveAgain) {
}

TUndoable& TUndoable::operator=(TUndoable const& other) {
  if (&other != this) {
    m_undoList = other.m_undoList;
    m_redoList = other.m_redoList;
    m_undoDisabled = other.m_undoDisabled;
    m_modifiedAndNotUndoable = other.m_modifiedAndNotUndoable;
    m_maximumMementos = other.m_maximumMementos;
    m_nameNotToSaveAgain = other.m_nameNotToSaveAgain;
  }
  return *this;
}

TUndoable::~TUndoable() {}

void TUndoable::DeleteMemento(TUndoMemento* memento) {
  static_cast<TObject*>(memento)->Delete();
}

bool TUndoable::IsUndoEnabledFor(TString<char> const& actionName) const {
  if (!IsUndoEnabled()) {
    return false;
  }
  // Both comparisons must match. Once another action is on top of the undo list, the marked name
  // is saved again.
  return !(SameText(actionName, GetPendingUndoName()) &&
           SameText(actionName, m_nameNotToSaveAgain));
}

void TUndoable::DoNotSaveUndoMementosWithName(char const* actionName) {
  // A null name lifts the restriction, just as SaveUndoMementosWithAnyName does.
  m_nameNotToSaveAgain = actionName ? actionName : kAnyName;
}

void TUndoable::SaveUndoMementosWithAnyName() {
  m_nameNotToSaveAgain = kAnyName;
}

bool TUndoable::AdoptMementoIfDifference(TUndoMemento* before, TUndoMemento const& after) {
  if (!before) {
    return false;
  }
  // No change took place, so before is deleted here and the redo list stays intact.
  if (before->IsSameState(after)) {
    DeleteMemento(before);
    return false;
  }
  AddToUndoList(before, false);
  return true;
}

void TUndoable::AddToUndoList(TUndoMemento* memento, bool keepRedo) {
  if (!memento) {
    return;
  }
  if (m_maximumMementos <= 0) {
    DeleteMemento(memento);
    return;
  }
  if (!keepRedo) {
    m_redoList.DeleteAll();
  }
  if (TUndoMemento* top = GetFirstUndoMemento()) {
    // Comparability is asked of both mementos first, because IsSameState applies only when it
    // holds. The newer memento is the one dropped, so the top keeps its place.
    if (top->IsComparable() && memento->IsComparable() &&
        (top->IsSameState(*memento) || top->CanGroup(*memento))) {
      DeleteMemento(memento);
      return;
    }
    bool const otherAction = !SameText(memento->GetActionName(), top->GetActionName()) ||
                             memento->GetActionInstance() != top->GetActionInstance();
    if (otherAction && top->IsComparable() && top->IsPackable()) {
      // The run of top's action is represented by the state before it began.
      TUndoMemento* oldest = top;
      // With the list A3, A2, A1, B1 and a new memento of action C, the walk stops at A1. A3 and
      // A2 are deleted, and the list becomes C, A1, B1. A different instance ends the run just as
      // a different name does.
      while (TUndoMemento* next = GetNextUndoMemento(oldest)) {
        if (!SameText(next->GetActionName(), top->GetActionName()) ||
            next->GetActionInstance() != top->GetActionInstance()) {
          break;
        }
        oldest = next;
      }
      while (GetFirstUndoMemento() != oldest) {
        m_undoList.Delete(m_undoList.GetFirst());
      }
    }
  }
  m_undoList.Prepend(memento);
  // One memento is added per call, so removing one is enough. With a limit of 3, the fourth
  // memento pushes out the oldest.
  if (m_undoList.GetCount() > m_maximumMementos) {
    m_undoList.Delete(m_undoList.GetLast());
    m_modifiedAndNotUndoable = true;
  }
}

void TUndoable::AddToRedoList(TUndoMemento* memento) {
  if (!memento) {
    return;
  }
  if (m_maximumMementos > 0) {
    m_redoList.Prepend(memento);
  } else {
    DeleteMemento(memento);
  }
}

void TUndoable::UndoCurrentState() {
  TUndoMemento* m = GetFirstUndoMemento();
  if (!m) {
    return;
  }
  // m must stay alive while its state is restored, so it is deleted only afterwards. A null result
  // adds nothing to the redo list, but m is removed all the same.
  AddToRedoList(RestoreMemento(m, false));
  m_undoList.Delete(m);
}

void TUndoable::RedoLastUndoneState() {
  TUndoMemento* m = GetFirstRedoMemento();
  if (!m) {
    return;
  }
  // keepRedo has to be true: clearing the redo list here would delete m, which the next line still
  // uses, along with the states still to be redone.
  AddToUndoList(RestoreMemento(m, true), true);
  m_redoList.Delete(m);
}

TUndoMemento* TUndoable::GetNextUndoMemento(TUndoMemento const* m) const {
  return m ? Memento(m->GetNext()) : nullptr;
}

TUndoMemento* TUndoable::GetNextRedoMemento(TUndoMemento const* m) const {
  return m ? Memento(m->GetNext()) : nullptr;
}

TString<char> TUndoable::GetPendingUndoName() const {
  TUndoMemento const* m = GetFirstUndoMemento();
  return m ? m->GetActionName() : TString<char>();
}

TString<char> TUndoable::GetPendingRedoName() const {
  TUndoMemento const* m = GetFirstRedoMemento();
  return m ? m->GetActionName() : TString<char>();
}

void TUndoable::ClearUndoMementos(bool resetModified) {
  m_undoList.DeleteAll();
  m_redoList.DeleteAll();
  if (resetModified) {
    m_modifiedAndNotUndoable = false;
  }
}

void TUndoable::SetMaxNumOfUndoMementos(int maximum) {
  if (maximum >= m_maximumMementos) {
    return;
  }
  m_maximumMementos = maximum;
  // A negative maximum is treated as 0. With -1 the loops would never end, since an empty list
  // still has a count above it.
  int const keep = maximum < 0 ? 0 : maximum;
  while (m_undoList.GetCount() > keep) {
    m_undoList.Delete(m_undoList.GetLast());
  }
  while (m_redoList.GetCount() > keep) {
    m_redoList.Delete(m_redoList.GetLast());
    m_modifiedAndNotUndoable = true;
  }
}

unsigned long TUndoable::GetNumInvolvedUndoFiles() const {
  unsigned long sum = 0;
  // Only the undo list is walked; mementos waiting for redo are not counted.
  for (TUndoMemento const* m = GetFirstUndoMemento(); m; m = GetNextUndoMemento(m)) {
    sum += m->GetNumInvolvedFiles();
  }
  return sum;
}

unsigned long TUndoable::GetInvolvedUndoMemory() const {
  unsigned long sum = 0;
  for (TUndoMemento const* m = GetFirstUndoMemento(); m; m = GetNextUndoMemento(m)) {
    sum += m->GetInvolvedMemory();
  }
  for (TUndoMemento const* m = GetFirstRedoMemento(); m; m = GetNextRedoMemento(m)) {
    sum += m->GetInvolvedMemory();
  }
  return sum;
}

unsigned long TUndoable::GetInvolvedUndoDiskSpace() const {
  unsigned long sum = 0;
  for (TUndoMemento const* m = GetFirstUndoMemento(); m; m = GetNextUndoMemento(m)) {
    sum += m->GetInvolvedDiskSpace();
  }
  return sum;
}

bool TUndoable::HasMajorModification() const {
  for (TUndoMemento const* m = GetFirstUndoMemento(); m; m = GetNextUndoMemento(m)) {
    if (m->IsMajorModification()) {
      return true;
    }
  }
  return false;
}
