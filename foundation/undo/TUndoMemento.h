// A saved state of an undoable object, named by the action that replaced it
// (and an instance telling apart two actions of one name). Derived classes
// hold the state and say whether two mementos describe the same one.
#ifndef FOUNDATION_UNDO_TUNDOMEMENTO_H
#define FOUNDATION_UNDO_TUNDOMEMENTO_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

class BASCOR_API TUndoMemento : public TListElement {
public:
  TString<char> const& GetActionName() const { return m_actionName; }
  int GetActionInstance() const { return m_actionInstance; }
  bool IsMajorModification() const { return m_majorModification; }
  bool IsPackable() const { return m_packable; }

  // Bytes of memory the memento holds (the base: its own object).
  virtual unsigned long GetInvolvedMemory() const;
  virtual unsigned long GetInvolvedDiskSpace() const;
  virtual unsigned long GetNumInvolvedFiles() const;
  virtual bool IsSameState(TUndoMemento const& other) const = 0;
  // Whether IsSameState applies and the memento may be packed.
  virtual bool IsComparable() const = 0;

protected:
  TUndoMemento(TString<char> const& name, int instance, bool packable, bool majorModification);
  TUndoMemento(char const* name, int instance, bool packable, bool majorModification);
  TUndoMemento(TUndoMemento const& other);
  TUndoMemento& operator=(TUndoMemento const& other);
  // Owners delete mementos through the object root.
  ~TUndoMemento() override;

  // True when newer can be dropped because this memento already covers it.
  virtual bool CanGroup(TUndoMemento const& newer) const;

private:
  friend class TUndoable;

  TString<char> m_actionName;
  int m_actionInstance;
  bool m_majorModification;
  bool m_packable;
};

#endif
