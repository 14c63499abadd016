// The state-memento model of undo: before a change the owner hands over a
// memento of the state to be replaced; undoing restores the newest memento
// and keeps one of the replaced state for redo. Runs of one action collapse
// into one step, the undo list is limited in length, and every memento handed
// over belongs to the undoable object from then on. One thread, no locks.
#ifndef FOUNDATION_UNDO_TUNDOABLE_H
#define FOUNDATION_UNDO_TUNDOABLE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "foundation/undo/TUndoMemento.h"

class BASCOR_API TUndoable {
public:
  // Deleted through its base by owners that hold many kinds of documents.
  virtual ~TUndoable();

  void EnableUndo(bool enable) { m_undoDisabled = !enable; }
  bool IsUndoEnabled() const { return m_maximumMementos > 0 && !m_undoDisabled; }
  // False when undo is off, or when the action repeats the pending undo name
  // that was marked not to be saved again.
  bool IsUndoEnabledFor(TString<char> const& actionName) const;
  void DoNotSaveUndoMementosWithName(char const* actionName);
  void SaveUndoMementosWithAnyName();

  void AdoptMemento(TUndoMemento* memento) { AddToUndoList(memento, false); }
  // Keeps before only when it differs from after; before is owned either way.
  bool AdoptMementoIfDifference(TUndoMemento* before, TUndoMemento const& after);

  void UndoCurrentState();
  void RedoLastUndoneState();

  int GetNumUndoMementos() const { return m_undoList.GetCount(); }
  int GetNumRedoMementos() const { return m_redoList.GetCount(); }
  // Newest first.
  TUndoMemento* GetFirstUndoMemento() const { return Memento(m_undoList.GetFirst()); }
  TUndoMemento* GetNextUndoMemento(TUndoMemento const* m) const;
  TUndoMemento* GetFirstRedoMemento() const { return Memento(m_redoList.GetFirst()); }
  TUndoMemento* GetNextRedoMemento(TUndoMemento const* m) const;
  TString<char> GetPendingUndoName() const;
  TString<char> GetPendingRedoName() const;

  void ClearUndoMementos(bool resetModified);
  // Set when the limit dropped a state that could still have been restored.
  bool IsModifiedAndNotUndoable() const { return m_modifiedAndNotUndoable; }
  // Only a lower maximum has an effect.
  void SetMaxNumOfUndoMementos(int maximum);

  virtual unsigned long GetNumInvolvedUndoFiles() const;
  // Counts the redo list too.
  virtual unsigned long GetInvolvedUndoMemory() const;
  virtual unsigned long GetInvolvedUndoDiskSpace() const;
  virtual bool HasMajorModification() const;

protected:
  // The owner may also add directly; keepRedo leaves the redo list alone.
  void AddToUndoList(TUndoMemento* memento, bool keepRedo);

  explicit TUndoable(int maximumMementos = 2147483647);
  TUndoable(TUndoable const& other);
  TUndoable& operator=(TUndoable const& other);

  // Puts the memento's state in place and returns a memento of the state it
  // replaced, which the undoable object owns from then on.
  virtual TUndoMemento* RestoreMemento(TUndoMemento* memento, bool redo) = 0;

private:
  void AddToRedoList(TUndoMemento* memento);
  static TUndoMemento* Memento(TListElement* e) { return static_cast<TUndoMemento*>(e); }
  static void DeleteMemento(TUndoMemento* memento);

  TDoubleList m_undoList;
  TDoubleList m_redoList;
  bool m_undoDisabled;
  bool m_modifiedAndNotUndoable;
  int m_maximumMementos;
  TString<char> m_nameNotToSaveAgain;
};

#endif
