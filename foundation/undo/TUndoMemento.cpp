/*
 * Holds the name, instance and flags common to saved states, and gives defaults for memory, disk
 * and file figures that derived classes with more to report override.
 */
#include "foundation/undo/TUndoMemento.h"

// The parameters take packable before majorModification, the reverse of the member order. Both are
// bool, so swapped arguments would compile unnoticed.
TUndoMemento::TUndoMemento(TString<char> const& name, int instance, bool packable,
                           bool majorModification)
    : m_actionName(name), m_actionInstance(instance), m_majorModification(majorModification),
      m_packable(packable) {}

TUndoMemento::TUndoMemento(char const* name, int instance, bool packable, bool majorModification)
    : m_actionName(name ? name : ""), m_actionInstance(instance),
      m_majorModification(majorModification), m_packable(packable) {}

TUndoMemento::TUndoMemento(TUndoMemento const& other)
    : TListElement(other), m_actionName(other.m_actionName),
      m_actionInstance(other.m_actionInstance), m_majorModification(other.m_majorModification),
      m_packable(other.m_packable) {}

TUndoMemento& TUndoMemento::operator=(TUndoMemento const& other) {
  TListElement::operator=(other);
  m_actionName = other.m_actionName;
  m_actionInstance = other.m_actionInstance;
  m_majorModification = other.m_majorModification;
  m_packable = other.m_packable;
  return *this;
}

TUndoMemento::~TUndoMemento() {}

unsigned long TUndoMemento::GetInvolvedMemory() const {
  // Counts the object of this base class only, not what a derived class adds.
  return sizeof(TUndoMemento);
}

unsigned long TUndoMemento::GetInvolvedDiskSpace() const {
  return 0;
}

unsigned long TUndoMemento::GetNumInvolvedFiles() const {
  return 0;
}

bool TUndoMemento::CanGroup(TUndoMemento const& newer) const {
  (void)newer;
  // By default nothing is grouped, so only an equal state makes TUndoable drop a newer memento.
  return false;
}
