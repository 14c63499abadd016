// The keeper of a document's operations: it executes what is submitted, keeps
// a history (undoable operations, oldest first, then the redoable ones from
// the redo cursor on), undoes, redoes, repeats and merges them, records
// macros, trims the history by count and age, and never lets an exception of
// an operation escape: that is the result false. One thread, no locks.
#ifndef FOUNDATION_UNDO_TCHIEFOPERATOR_H
#define FOUNDATION_UNDO_TCHIEFOPERATOR_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TSlotSequence.h"
#include "foundation/text/TString.h"
#include "foundation/time/TTime.h"
#include "foundation/undo/TOperation.h"

class TFileName;
class TLogFile;

// An element of the macro stack.
struct BASCOR_API TMacroOperationHelper {
  TMacroOperation* macro;
  bool executeWhileRecording;
};

class BASCOR_API TChiefOperator {
public:
  // maximumOperations above 0 limits the non-trivial operations kept, 0 keeps
  // none, below 0 no limit; a maximum age of 0 is no limit. With a log file
  // name, what is done and undone is appended to that text file.
  TChiefOperator(char const* name, TFileName const* logFileName, long maximumOperations,
                 TTimeSpan maximumAge);
  virtual ~TChiefOperator();

  TChiefOperator(TChiefOperator const&) = delete;
  TChiefOperator& operator=(TChiefOperator const&) = delete;

  // Takes ownership of op whatever the result. A null duration is not
  // measured; otherwise it receives the seconds taken by kinds that ask for
  // it, else 0.
  bool SubmitOperation(TOperation* op, bool execute, long parameter, bool record, double* duration);
  bool UndoOperation(long parameter, double* duration);
  bool RedoOperation(long parameter, double* duration);
  bool RepeatOperation(long parameter, double* duration);
  // Undoes (redoes) up to and including target; everything for a null target.
  bool UndoUntilOperation(TOperation const* target, long parameter, double* duration);
  bool RedoUntilOperation(TOperation const* target, long parameter, double* duration);
  bool UndoAllOperations(long parameter, double* duration) {
    return UndoUntilOperation(nullptr, parameter, duration);
  }
  bool RedoAllOperations(long parameter, double* duration) {
    return RedoUntilOperation(nullptr, parameter, duration);
  }

  bool CanUndoOperation() const { return FirstUndoableOperation() != nullptr; }
  bool CanRedoOperation() const { return m_redoCursor != nullptr; }
  bool CanRepeatOperation() const;

  // 0 is the next to undo, -n n steps back; null past the history.
  TOperation* GetUndoableOperation(int index) const;
  // 0 is the next to redo, n the n-th after it.
  TOperation* GetRedoableOperation(int index) const;
  TString<char> GetUndoDescription(int index) const;
  TString<char> GetRedoDescription(int index) const;
  TString<char> GetRepeatDescription() const;

  int GetNumTotalOperations() const { return m_history.GetCount(); }
  int GetNumRedoableOperations() const;
  int GetNumUndoableOperations() const {
    return GetNumTotalOperations() - GetNumRedoableOperations();
  }

  TOperation* GetFirstUndoableOperation() const { return FirstUndoableOperation(); }
  TOperation* GetPreviousUndoableOperation(TOperation const* op) const;
  TOperation* GetFirstRedoableOperation() const { return FirstRedoableOperation(); }
  TOperation* GetNextRedoableOperation(TOperation const* op) const;

  bool HasNonTrivialUndoableOperations() const;
  TOperation* FindLastNonTrivialUndoableOperation() const;
  long FindLastNonTrivialUndoableOperationId() const;
  TOperation* FindUndoableOperation(long id) const;
  TOperation* FindUndoableOperationAfter(long id) const;

  // The owner keeps the id of the operation that matches its saved state.
  void UpdateOperationMarker() { m_operationMarker = FindLastNonTrivialUndoableOperationId(); }
  long GetOperationMarker() const { return m_operationMarker; }
  // Set when the count limit cut off a change.
  bool IsModifiedAndNotUndoable() const { return m_modifiedAndNotUndoable; }
  void UnsetModified() { m_modifiedAndNotUndoable = false; }
  // Successful executions, validations, undos and redos since the last reset.
  long ExistChanges() const { return m_changeCounter; }
  void ResetChangeCounter() { m_changeCounter = 0; }
  void EnableOperationMerging(bool enable) { m_mergingEnabled = enable; }

  // Deletes the whole history (after closing the log); swallows exceptions.
  void CleanupHistory(bool notify);

  // Operations submitted from now on go to a new macro, executed at once or
  // not; macros nest.
  void StartMacroRecording(TOperation::TTemplate const& macroTemplate, bool executeWhileRecording);
  // Ends the innermost recording: keep submits the macro (or, with
  // unpackSingle, its only member); otherwise what it executed is undone and
  // it is dropped.
  bool ValidateMacroRecording(bool keep, bool parameter, bool unpackSingle);

  TString<char> const& GetName() const { return m_name; }

protected:
  // With the operation about to be deleted, or null before the whole history.
  virtual void OnPreDeleteOperation(TOperation* op);
  virtual void OnPostDeleteOperation();
  virtual void OnOperationListChange();
  virtual void OnStartMultipleChanges();
  virtual void OnEndMultipleChanges();

  TOperation* FirstUndoableOperation() const;
  TOperation* FirstRedoableOperation() const { return m_redoCursor; }
  bool IsInMultipleChanges() const { return m_inMultipleChanges; }

  void AddOperation(TOperation* op);
  void DeleteOperation(TOperation* op, bool mergeNeighbours);
  void MergeOperations(TOperation* newer, TOperation* older);
  void RemoveTrivialOperations();
  void MergeNewlyExecutedOperation(TOperation* op);
  bool UndoOperation(TOperation* op, long parameter);
  bool RedoOperation(TOperation* op, long parameter);
  bool RepeatOperation(TOperation const* op, long parameter);
  void UpdateLogFile(TOperation const& op, bool undone);

  // The line the log keeps for one operation.
  static TString<char> FormatLogLine(TTime time, TString<char> const& description,
                                     TString<char> const& chiefName, bool undone);

private:
  friend class TMacroOperation;

  static TOperation* Newer(TOperation const* op) { return static_cast<TOperation*>(op->GetNext()); }
  static TOperation* Older(TOperation const* op) { return static_cast<TOperation*>(op->GetPrev()); }
  void DeleteWholeHistory();
  bool StepUntilOperation(bool undo, TOperation const* target, long parameter, double* duration);
  void MoveBeforeCursor(TOperation* op);
  void OpenLogFile(TFileName const& name);
  void AddLogEntry(TTime time, TString<char> const& description, bool undone);
  void CloseLogFile();

  TString<char> m_name;
  TDoubleList m_history;
  TOperation* m_redoCursor;
  long m_maximumOperations;
  TTimeSpan m_maximumAge;
  long m_numNonTrivialOperations;
  long m_operationMarker;
  TLogFile* m_logFile;
  TSlotSequence m_macroStack;
  long m_busy;
  long m_changeCounter;
  bool m_mergingEnabled;
  bool m_inMultipleChanges;
  bool m_modifiedAndNotUndoable;
  long m_macroTop;
};

#endif
