/*
 * Runs operations and keeps them in one list that m_redoCursor splits into a done part, oldest
 * first, and an undone part behind it. A submitted operation goes to the innermost open macro if
 * there is one; otherwise it is executed or validated, merged with its predecessors, logged and
 * put in front of the cursor. Undo and redo mostly just move the cursor across an operation. Runs
 * of mergeable operations reach the log only when an operation of another type closes them, so the
 * log must be closed through CleanupHistory before the history goes.
 */
#include "foundation/undo/TChiefOperator.h"

#include "foundation/persistence/TLogFile.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "foundation/time/TTimer.h"

namespace {

// Recognised by its address, in SubmitOperation and UpdateLogFile, so there must be just this one
// instance.
TOperation::TTemplate const g_nullTemplate("__Null__", TOperation::TTemplate::kUndoable, nullptr,
                                           nullptr);

// Closes a pending merged run for the log; never kept in the history.
class TNullOperation : public TOperation {
public:
  explicit TNullOperation(TChiefOperator& chief) : TOperation(g_nullTemplate, chief, 0, 0) {}

protected:
  // Must succeed: on false SubmitOperation would delete the operation before it reaches the
  // merging step it exists for.
  bool Execute(long parameter) override {
    (void)parameter;
    return true;
  }
};

// Used by both the log entries and FormatLogLine, so the two cannot drift apart. The chief's name
// is left out, brackets included, when it is empty.
TString<char> LogLine(TTime time, TString<char> const& description, TString<char> const& chiefName,
                      bool undone) {
  TString<char> line = time.ConvertToString("%d %b %Y %X");
  line += " ";
  line += GetStaticString(undone ? kMsgUndoPrefix : kMsgDoPrefix);
  line += description;
  if (!chiefName.IsEmpty()) {
    line += " (";
    line += chiefName;
    line += ")";
  }
  return line;
}

// One line of the operation log, formatted when it is written.
class TOperationLogEntry : public TLogEntry {
public:
  // Holds its own time and strings and no pointer to the operation, which may be merged away or
  // deleted before the entry is written.
  TOperationLogEntry(TTime time, TString<char> const& description, TString<char> const& chiefName,
                     bool undone)
      : m_time(time), m_description(description), m_chiefName(chiefName), m_undone(undone) {}

  TString<char> GetText() const override {
    return LogLine(m_time, m_description, m_chiefName, m_undone);
  }
  TObject* CreateClone(void*) const override { return new TOperationLogEntry(*this); }

private:
  TTime m_time;
  TString<char> m_description;
  TString<char> m_chiefName;
  bool m_undone;
};

// Stores the seconds a call took, or 0 when it was not to be measured.
class TDurationMeasure {
public:
  // m_measure must stay declared before m_timer: members are initialised in declaration order, and
  // the timer's constructor reads it.
  TDurationMeasure(double* duration, bool measure)
      : m_duration(duration), m_measure(duration && measure), m_timer(TTimer::kSeconds, m_measure) {
  }
  // Writing in the destructor covers each way out of the measured scope, early returns included.
  ~TDurationMeasure() {
    if (m_duration) {
      *m_duration = m_measure ? m_timer.GetElapsedTime() : 0.0;
    }
  }

private:
  double* m_duration;
  bool m_measure;
  TTimer m_timer;
};

} // namespace

// A null name becomes an empty one. The macro top of -1 means that no recording is open; otherwise
// it is the index of the innermost one.
TChiefOperator::TChiefOperator(char const* name, TFileName const* logFileName,
                               long maximumOperations, TTimeSpan maximumAge)
    : m_name(name ? name : ""), m_history(true), m_redoCursor(nullptr),
      m_maximumOperations(maximumOperations), m_maximumAge(maximumAge),
      m_numNonTrivialOperations(0), m_operationMarker(0), m_logFile(nullptr),
      m_macroStack(sizeof(TMacroOperationHelper), 20, 20, false, nullptr, nullptr), m_busy(0),
      m_changeCounter(0), m_mergingEnabled(true), m_inMultipleChanges(false),
      m_modifiedAndNotUndoable(false), m_macroTop(-1) {
  if (logFileName) {
    OpenLogFile(*logFileName);
  }
}

// Hooks called from here resolve to this class's empty versions, because the derived part is
// already gone. A derived class that wants to see these deletions has to call CleanupHistory in
// its own destructor.
TChiefOperator::~TChiefOperator() {
  CleanupHistory(false);
  // Recordings never validated would otherwise be lost with nobody to delete them.
  for (long i = m_macroTop; i >= 0; --i) {
    TMacroOperationHelper const* helper =
        static_cast<TMacroOperationHelper const*>(m_macroStack.SlotPtr(static_cast<int>(i)));
    delete helper->macro;
  }
  m_macroStack.FreeMemory();
}

void TChiefOperator::OnPreDeleteOperation(TOperation* op) {
  (void)op;
}

void TChiefOperator::OnPostDeleteOperation() {}

void TChiefOperator::OnOperationListChange() {}

void TChiefOperator::OnStartMultipleChanges() {}

void TChiefOperator::OnEndMultipleChanges() {}

// Owns op from the call on: it ends up in a macro, in the history or deleted. False means that the
// operation failed or threw, and op is then gone, so callers must not touch it afterwards.
bool TChiefOperator::SubmitOperation(TOperation* op, bool execute, long parameter, bool record,
                                     double* duration) {
  TMacroOperationHelper* top =
      m_macroTop >= 0
          ? static_cast<TMacroOperationHelper*>(m_macroStack.SlotPtr(static_cast<int>(m_macroTop)))
          : nullptr;
  // A macro that does not execute while recording only collects: the operation is neither run nor
  // counted as a change until the macro itself is submitted.
  if (top && !top->executeWhileRecording) {
    top->macro->AddOperation(op);
    return true;
  }
  TDurationMeasure measure(duration, op && op->ShouldMeasureTime());
  if (!op) {
    return true;
  }
  bool done = false;
  try {
    // Validation without execution is for work already done, such as a macro whose members ran
    // during the recording.
    done = execute ? op->Execute(parameter) : op->OnlyValidate();
  } catch (...) {
    done = false;
  }
  if (done) {
    ++m_changeCounter;
    op->SetState(TOperation::kDone);
    op->UpdateExecutionTime();
  }
  // Inside a recording the history, the redoable operations and the log stay untouched; they are
  // dealt with once, when the macro is submitted.
  if (top) {
    if (!done) {
      delete op;
      return false;
    }
    top->macro->AddOperation(op);
    return true;
  }
  if (!done) {
    delete op;
    return false;
  }
  // A real change makes the undone operations invalid, so they go first. A trivial one leaves them
  // in place and slips in before the cursor.
  if (!op->IsTrivial()) {
    // Ends because DeleteOperation moves the cursor on to the next newer operation each time.
    while (m_redoCursor) {
      DeleteOperation(m_redoCursor, false);
    }
    RemoveTrivialOperations();
  }
  if (record && m_maximumOperations != 0 && op->IsUndoable()) {
    // Only a non-trivial operation needs room: a trivial one trimming the
    // history would drop a real change and mark the document for it.
    if (m_maximumOperations > 0 && !op->IsTrivial()) {
      // Makes room before adding: with a limit of 3 and 3 kept, the oldest goes and the new one
      // brings the count back to 3. Deleting a trivial operation does not lower the count, so the
      // loop goes on until a non-trivial one is dropped.
      while (m_numNonTrivialOperations >= m_maximumOperations && m_history.GetFirst()) {
        DeleteOperation(static_cast<TOperation*>(m_history.GetFirst()), false);
        m_modifiedAndNotUndoable = true;
      }
    }
    if (m_maximumAge.GetTotalSeconds() != 0) {
      TTime const threshold = TTime() - m_maximumAge;
      TOperation* oldest = static_cast<TOperation*>(m_history.GetFirst());
      // The oldest come first, so the search stops at the first operation that is young enough.
      while (oldest && oldest->GetExecutionTime() < threshold) {
        DeleteOperation(oldest, false);
        oldest = static_cast<TOperation*>(m_history.GetFirst());
      }
    }
    // Runs while op is still outside the list, so that FirstUndoableOperation gives its
    // predecessor and not op itself.
    MergeNewlyExecutedOperation(op);
    // A mergeable operation may still absorb others, so its line waits until the run is closed.
    if (!op->IsMergeable()) {
      UpdateLogFile(*op, false);
    }
    // By now the null operation has closed the pending run, which was its whole purpose.
    if (&op->GetTemplate() == &g_nullTemplate) {
      delete op;
    } else {
      AddOperation(op);
    }
  } else {
    // An executed change that cannot be undone makes every earlier step
    // unreachable.
    OnPreDeleteOperation(op);
    delete op;
    OnPostDeleteOperation();
    DeleteWholeHistory();
  }
  OnOperationListChange();
  return true;
}

// The cursor is cleared before the deletion so that it never points at a deleted operation.
void TChiefOperator::DeleteWholeHistory() {
  OnPreDeleteOperation(nullptr);
  m_redoCursor = nullptr;
  m_numNonTrivialOperations = 0;
  m_history.DeleteAll();
  OnPostDeleteOperation();
}

// With nothing to undo the result is true, since nothing failed. RedoOperation does the same.
bool TChiefOperator::UndoOperation(long parameter, double* duration) {
  TOperation* op = FirstUndoableOperation();
  TDurationMeasure measure(duration, op && op->ShouldMeasureTime());
  return UndoOperation(op, parameter);
}

bool TChiefOperator::RedoOperation(long parameter, double* duration) {
  TOperation* op = m_redoCursor;
  TDurationMeasure measure(duration, op && op->ShouldMeasureTime());
  return RedoOperation(op, parameter);
}

bool TChiefOperator::RepeatOperation(long parameter, double* duration) {
  TOperation* op = FirstUndoableOperation();
  TDurationMeasure measure(duration, op && op->ShouldMeasureTime());
  return RepeatOperation(op, parameter);
}

// Both directions step one operation at a time inside one multiple change,
// so that views redraw once at the end.
bool TChiefOperator::StepUntilOperation(bool undo, TOperation const* target, long parameter,
                                        double* duration) {
  OnStartMultipleChanges();
  m_inMultipleChanges = true;
  bool result = true;
  {
    // The inner scope ends the measurement before OnEndMultipleChanges, so time spent in that hook
    // is not counted.
    TDurationMeasure measure(duration, true);
    // Each successful step moves the cursor, so asking again yields the next operation. A null
    // target matches none, and the loop runs until that side is empty.
    while (TOperation* op = undo ? FirstUndoableOperation() : FirstRedoableOperation()) {
      if (!(undo ? UndoOperation(parameter, nullptr) : RedoOperation(parameter, nullptr))) {
        result = false;
        break;
      }
      if (op == target) {
        break;
      }
    }
  }
  m_inMultipleChanges = false;
  OnEndMultipleChanges();
  return result;
}

bool TChiefOperator::UndoUntilOperation(TOperation const* target, long parameter,
                                        double* duration) {
  return StepUntilOperation(true, target, parameter, duration);
}

bool TChiefOperator::RedoUntilOperation(TOperation const* target, long parameter,
                                        double* duration) {
  return StepUntilOperation(false, target, parameter, duration);
}

// Repeating submits a new operation, which could wipe out the redoable ones, so it is offered only
// when there are none.
bool TChiefOperator::CanRepeatOperation() const {
  TOperation const* op = FirstUndoableOperation();
  return op && op->IsRepeatable() && !CanRedoOperation();
}

// With A B C D and the cursor at C, B is next to undo. Without a cursor everything is done and D
// is next; with the cursor at A there is nothing to undo.
TOperation* TChiefOperator::FirstUndoableOperation() const {
  return m_redoCursor ? Older(m_redoCursor) : static_cast<TOperation*>(m_history.GetLast());
}

// Index -2 goes two steps further back than 0. A positive index acts like 0, as does a negative
// one in GetRedoableOperation.
TOperation* TChiefOperator::GetUndoableOperation(int index) const {
  TOperation* op = FirstUndoableOperation();
  for (int i = index; i < 0 && op; ++i) {
    op = Older(op);
  }
  return op;
}

TOperation* TChiefOperator::GetRedoableOperation(int index) const {
  TOperation* op = m_redoCursor;
  for (int i = 0; i < index && op; ++i) {
    op = Newer(op);
  }
  return op;
}

TString<char> TChiefOperator::GetUndoDescription(int index) const {
  TOperation const* op = GetUndoableOperation(index);
  return op ? op->GetShortDescription() : TString<char>();
}

TString<char> TChiefOperator::GetRedoDescription(int index) const {
  TOperation const* op = GetRedoableOperation(index);
  return op ? op->GetShortDescription() : TString<char>();
}

TString<char> TChiefOperator::GetRepeatDescription() const {
  return CanRepeatOperation() ? GetUndoDescription(0) : TString<char>();
}

int TChiefOperator::GetNumRedoableOperations() const {
  int count = 0;
  for (TOperation const* op = m_redoCursor; op; op = Newer(op)) {
    ++count;
  }
  return count;
}

TOperation* TChiefOperator::GetPreviousUndoableOperation(TOperation const* op) const {
  return op ? Older(op) : nullptr;
}

TOperation* TChiefOperator::GetNextRedoableOperation(TOperation const* op) const {
  return op ? Newer(op) : nullptr;
}

// The oldest alone decides: trivial operations are removed before a non-trivial one is added or
// redone, so they gather at the newest end. If the oldest is the cursor, nothing is undoable.
bool TChiefOperator::HasNonTrivialUndoableOperations() const {
  TOperation const* oldest = static_cast<TOperation*>(m_history.GetFirst());
  return oldest && !oldest->IsTrivial() && oldest != m_redoCursor;
}

TOperation* TChiefOperator::FindLastNonTrivialUndoableOperation() const {
  TOperation* op = FirstUndoableOperation();
  while (op && op->IsTrivial()) {
    op = Older(op);
  }
  return op;
}

// 0 stands for no such operation, the same value CleanupHistory gives the marker.
long TChiefOperator::FindLastNonTrivialUndoableOperationId() const {
  TOperation const* op = FindLastNonTrivialUndoableOperation();
  return op ? op->GetId() : 0;
}

TOperation* TChiefOperator::FindUndoableOperation(long id) const {
  for (TOperation* op = FirstUndoableOperation(); op; op = Older(op)) {
    if (op->GetId() == id) {
      return op;
    }
  }
  return nullptr;
}

TOperation* TChiefOperator::FindUndoableOperationAfter(long id) const {
  TOperation const* op = FindUndoableOperation(id);
  // The newest undoable operation has to be excluded here, because its newer neighbour is the redo
  // cursor, which is already undone.
  if (!op || op == FirstUndoableOperation()) {
    return nullptr;
  }
  return Newer(op);
}

void TChiefOperator::CleanupHistory(bool notify) {
  try {
    if (m_logFile) {
      // A mergeable run at the end has not been logged yet. The null operation, being of another
      // type, makes MergeNewlyExecutedOperation close and log it before the file is closed.
      if (FirstUndoableOperation()) {
        SubmitOperation(new TNullOperation(*this), true, 1, true, nullptr);
      }
      CloseLogFile();
    }
    DeleteWholeHistory();
    m_operationMarker = 0;
    if (notify) {
      OnOperationListChange();
    }
  } catch (...) {
    // Clean-up must finish: a history that cannot be closed is dropped all the same.
  }
}

// The stack holds the new macro until ValidateMacroRecording or the destructor takes it off.
// m_macroTop must follow the number of slots, as it is used as the index of the last one.
void TChiefOperator::StartMacroRecording(TOperation::TTemplate const& macroTemplate,
                                         bool executeWhileRecording) {
  TMacroOperationHelper helper = {new TMacroOperation(macroTemplate, *this), executeWhileRecording};
  m_macroStack.InsertSlot(&helper, m_macroStack.GetNumBusySlots());
  ++m_macroTop;
}

bool TChiefOperator::ValidateMacroRecording(bool keep, bool parameter, bool unpackSingle) {
  if (m_macroTop < 0) {
    return true;
  }
  // Copied out because the slot is removed next. Removing it before the submission matters:
  // SubmitOperation then sees the enclosing recording, or the history if there is none, and not
  // this macro again.
  TMacroOperationHelper const helper =
      *static_cast<TMacroOperationHelper*>(m_macroStack.SlotPtr(static_cast<int>(m_macroTop)));
  m_macroStack.CutSlots(static_cast<int>(m_macroTop), 1);
  --m_macroTop;
  TMacroOperation* macro = helper.macro;
  long const argument = parameter ? 1 : 0;
  if (keep) {
    // An empty recording leaves no step in the history and counts as success.
    if (macro->GetNumOperations() == 0) {
      delete macro;
      return true;
    }
    TOperation* submitted = macro;
    if (macro->GetNumOperations() == 1 && unpackSingle) {
      // Detached first, so that deleting the macro does not take its member along.
      submitted = macro->DetachFirstOperation();
      delete macro;
    }
    // Members that ran during the recording must not run twice, so their macro is only validated;
    // a macro that merely collected is executed now.
    return SubmitOperation(submitted, !helper.executeWhileRecording, argument, true, nullptr);
  }
  if (helper.executeWhileRecording && macro->GetNumOperations() > 0) {
    try {
      macro->Unexecute(argument);
    } catch (...) {
      // Best effort: an operation's failure never leaves the undo engine.
    }
  }
  delete macro;
  return true;
}

// With A B done and C undone, X goes in as A B X | C. The cursor stays on C, so X becomes the next
// to undo.
void TChiefOperator::AddOperation(TOperation* op) {
  m_history.InsertBefore(op, m_redoCursor);
  if (!op->IsTrivial()) {
    ++m_numNonTrivialOperations;
  }
}

void TChiefOperator::DeleteOperation(TOperation* op, bool mergeNeighbours) {
  if (!op) {
    return;
  }
  if (!op->IsTrivial()) {
    --m_numNonTrivialOperations;
  }
  // The cursor must leave op before it is deleted; if op was the last, it becomes null and nothing
  // is left to redo.
  if (op == m_redoCursor) {
    m_redoCursor = Newer(op);
  }
  TOperation* newer = Newer(op);
  TOperation* older = Older(op);
  // The test against the cursor keeps an undone operation from absorbing a done one.
  if (mergeNeighbours && newer && older && newer != m_redoCursor) {
    MergeOperations(newer, older);
  }
  OnPreDeleteOperation(op);
  m_history.Delete(op);
  OnPostDeleteOperation();
}

// Lets newer absorb its predecessors one by one, deleting each: A1 A2 A3 followed by A4 leave A4
// alone. The run ends at another type, at a member of a macro or when newer refuses. Pointers to
// older operations may be invalid afterwards. newer itself survives and need not be in the list
// yet.
void TChiefOperator::MergeOperations(TOperation* newer, TOperation* older) {
  if (!newer || !newer->IsMergeable() || newer->GetParentMacro()) {
    return;
  }
  while (older) {
    if (!older->IsTypeOf(*newer) || older->GetParentMacro()) {
      return;
    }
    // Switching merging off holds back only the kinds that merge with delay; the others still
    // merge.
    if (!m_mergingEnabled && older->IsMergeableWithDelay()) {
      return;
    }
    // Read before the deletion, after which older can no longer be asked for its neighbour.
    TOperation* const next = Older(older);
    if (!newer->MergeWithPreviousOperation(*older)) {
      return;
    }
    DeleteOperation(older, false);
    older = next;
  }
}

void TChiefOperator::RemoveTrivialOperations() {
  TOperation* op = FirstUndoableOperation();
  while (op && op->IsTrivial()) {
    TOperation* const next = Older(op);
    DeleteOperation(op, false);
    op = next;
  }
}

// Three cases: a repeatable kind that merges at once lets the previous one absorb the run, so A1
// A2 plus A3 gives A2 A3; a non-repeatable one absorbs the run itself; any other kind waits until
// an operation of a different type arrives.
void TChiefOperator::MergeNewlyExecutedOperation(TOperation* op) {
  TOperation* first = FirstUndoableOperation();
  if (op->IsMergeableAtOnce()) {
    if (op->IsRepeatable()) {
      // The newest stays apart so that it can be repeated.
      if (first && first->IsTypeOf(*op)) {
        MergeOperations(first, Older(first));
      }
    } else {
      MergeOperations(op, first);
    }
  }
  // Fetched again because the merge above may have deleted the former one. If its type differs
  // from op's, its run is over: it is merged to one operation and logged as one line.
  first = FirstUndoableOperation();
  if (first && first != op && first->IsMergeable() && !first->IsTypeOf(*op)) {
    MergeOperations(first, Older(first));
    UpdateLogFile(*first, false);
  }
}

// Detaching keeps the operation alive and in the history, so the non-trivial count needs no
// change.
void TChiefOperator::MoveBeforeCursor(TOperation* op) {
  m_history.Detach(op);
  m_history.InsertBefore(op, m_redoCursor);
}

bool TChiefOperator::UndoOperation(TOperation* op, long parameter) {
  // Refuses a nested undo or redo, which an operation or the list-change hook could otherwise
  // start halfway through this one.
  if (m_busy != 0) {
    return false;
  }
  m_busy = 1;
  bool result = true;
  if (op) {
    // SubmitOperation kept the newest repeatable one apart; joining it to its run now lets a
    // single undo take back all of it.
    if (op->IsMergeableAtOnce() && op->IsRepeatable()) {
      MergeOperations(op, Older(op));
    }
    try {
      result = op->Unexecute(parameter);
    } catch (...) {
      result = false;
    }
    if (result) {
      ++m_changeCounter;
      op->SetState(TOperation::kUndone);
      op->UpdateExecutionTime();
      if (!op->IsMergeable()) {
        UpdateLogFile(*op, true);
      }
      // A member undone on its own leaves its macro and becomes an entry of the history. If the
      // macro has no members left it goes too, and its neighbours may merge.
      if (TMacroOperation* macro = op->GetParentMacro()) {
        if (macro->DetachOperation(op) == 0) {
          DeleteOperation(macro, true);
        }
        // Reached only when op is not the next to undo: undoing B in A B C gives A C | B, and A
        // and C, now adjacent, may merge.
        AddOperation(op);
      } else if (Newer(op) != m_redoCursor) {
        TOperation* const formerNewer = Newer(op);
        TOperation* const formerOlder = Older(op);
        MoveBeforeCursor(op);
        if (formerNewer) {
          MergeOperations(formerNewer, formerOlder);
        }
      }
      m_redoCursor = op;
    }
  }
  OnOperationListChange();
  m_busy = 0;
  return result;
}

bool TChiefOperator::RedoOperation(TOperation* op, long parameter) {
  if (m_busy != 0) {
    return false;
  }
  m_busy = 1;
  bool result = true;
  if (op) {
    if (!op->IsTrivial()) {
      RemoveTrivialOperations();
    }
    try {
      result = op->Reexecute(parameter);
    } catch (...) {
      result = false;
    }
    if (result) {
      ++m_changeCounter;
      op->SetState(TOperation::kDone);
      op->UpdateExecutionTime();
      // Has to come before the cursor moves, while the newest done operation is still the one
      // before op.
      MergeNewlyExecutedOperation(op);
      if (!op->IsMergeable()) {
        UpdateLogFile(*op, false);
      }
      if (TMacroOperation* macro = op->GetParentMacro()) {
        if (macro->DetachOperation(op) == 0) {
          DeleteOperation(macro, false);
        }
        AddOperation(op);
      } else if (op == m_redoCursor) {
        m_redoCursor = Newer(op);
      } else {
        MoveBeforeCursor(op);
      }
    }
  }
  OnOperationListChange();
  m_busy = 0;
  return result;
}

// Submits a clone, since op stays in the history as a step of its own. Having nothing to repeat is
// no failure.
bool TChiefOperator::RepeatOperation(TOperation const* op, long parameter) {
  if (!op || !CanRepeatOperation()) {
    return true;
  }
  TOperation* clone = static_cast<TOperation*>(op->CreateClone(nullptr));
  return SubmitOperation(clone, true, parameter, true, nullptr);
}

TString<char> TChiefOperator::FormatLogLine(TTime time, TString<char> const& description,
                                            TString<char> const& chiefName, bool undone) {
  return LogLine(time, description, chiefName, undone);
}

// Appends to an existing log and writes every 1000 entries.
void TChiefOperator::OpenLogFile(TFileName const& name) {
  m_logFile = new TLogFile(name, false, 1000);
}

void TChiefOperator::AddLogEntry(TTime time, TString<char> const& description, bool undone) {
  m_logFile->AddEntry(new TOperationLogEntry(time, description, m_name, undone));
}

// Destroying the log writes what it still holds.
void TChiefOperator::CloseLogFile() {
  TLogFile* log = m_logFile;
  // Cleared before the deletion, so that UpdateLogFile finds no log while the old one is being
  // destroyed.
  m_logFile = nullptr;
  delete log;
}

// A macro gets no line of its own. The time is the operation's last execution time, so callers
// update that first.
void TChiefOperator::UpdateLogFile(TOperation const& op, bool undone) {
  // The null operation only closes a pending run: it is no change to record.
  if (!m_logFile || op.IsMacro() || &op.GetTemplate() == &g_nullTemplate) {
    return;
  }
  AddLogEntry(op.GetExecutionTime(), op.GetDetailedDescription(), undone);
}
