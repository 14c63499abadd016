/*
 * Exercises TChiefOperator with operations that add a number to a small document and leave a trace
 * of each step. A derived chief operator counts the notifications, and a global counter of live
 * TAdd objects, checked after each test, shows whether every operation handed over was deleted.
 * Texts come from string tables built in memory, and one test writes a real log file to the
 * temporary directory. Expected values are mostly sums of the amounts submitted, so a wrong order
 * or a lost step shows up in the value or the trace.
 */
#include "foundation/undo/TChiefOperator.h"

#include "foundation/files/TFileName.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/tests/StringTableTestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using TTemplate = TOperation::TTemplate;

// The pointers themselves are not const, because a template takes char const** and reads the text
// through it.
char const* g_addText = "Add";
char const* g_addDetail = "Add to the value";
TTemplate const kAdd("Add", TTemplate::kUndoable, &g_addText, &g_addDetail);
TTemplate const kOtherAdd("OtherAdd", TTemplate::kUndoable, nullptr, nullptr);
TTemplate const kNudge("Nudge", TTemplate::kUndoable | TTemplate::kMergeableAtOnce, nullptr,
                       nullptr);
// Same flags as kNudge, so the name alone keeps the two kinds from merging.
TTemplate const kNudgeAlias("Nudge2", TTemplate::kUndoable | TTemplate::kMergeableAtOnce, nullptr,
                            nullptr);
TTemplate const kType("Type", TTemplate::kUndoable | TTemplate::kMergeableWithDelay, nullptr,
                      nullptr);
char const* g_stepText = "Step";
TTemplate const kStep("Step",
                      TTemplate::kUndoable | TTemplate::kMergeableAtOnce | TTemplate::kRepeatable,
                      &g_stepText, nullptr);
TTemplate const kSelect("Select", TTemplate::kUndoable | TTemplate::kTrivial, nullptr, nullptr);
// Without kUndoable, submitting it empties the history.
TTemplate const kFlush("Flush", 0, nullptr, nullptr);
TTemplate const kSlow("Slow", TTemplate::kUndoable | TTemplate::kMeasureTime, nullptr, nullptr);
TTemplate const kMacro("Macro", TTemplate::kUndoable, nullptr, nullptr);
TTemplate const kRename("Rename", TTemplate::kUndoable | TTemplate::kMergeableAtOnce, nullptr,
                        nullptr);

// What the operations of a test change.
struct TDocument {
  int value = 0;
  std::string trace;
  TString<char> text;
};

// Raised by both TAdd constructors and lowered by the destructor. TRename objects are not counted.
int g_liveOperations = 0;

enum EFault { kNoFault, kRefuse, kThrowInt, kThrowError };

class TAdd : public TOperation {
public:
  // The key becomes the first key and the second is always 0, so two additions of one kind with
  // different keys are not of the same type.
  TAdd(TTemplate const& kind, TChiefOperator& chief, TDocument& doc, int amount, long key = 0,
       EFault fault = kNoFault)
      : TOperation(kind, chief, key, 0), m_doc(doc), m_amount(amount), m_fault(fault) {
    ++g_liveOperations;
  }
  // A copy drops the execution fault, and m_undoFault and m_sleep go back to their defaults
  // because they are not copied.
  TAdd(TAdd const& other)
      : TOperation(other), m_doc(other.m_doc), m_amount(other.m_amount), m_fault(kNoFault) {
    ++g_liveOperations;
  }
  ~TAdd() override { --g_liveOperations; }

  TObject* CreateClone(void* data) const override {
    (void)data;
    return new TAdd(*this);
  }
  int Amount() const { return m_amount; }
  // Set from outside once the operation has been executed, so that only its undo fails.
  EFault m_undoFault = kNoFault;
  int m_sleep = 0;

protected:
  bool Execute(long parameter) override {
    EXPECT_EQ(parameter, 1);
    // The fault strikes before the document is touched, so a failed execution leaves both value
    // and trace unchanged.
    if (!Fail(m_fault)) {
      return false;
    }
    Sleep(m_sleep);
    m_doc.value += m_amount;
    m_doc.trace += "+" + std::to_string(m_amount);
    return true;
  }
  bool Unexecute(long parameter) override {
    EXPECT_EQ(parameter, 1);
    if (!Fail(m_undoFault)) {
      return false;
    }
    m_doc.value -= m_amount;
    m_doc.trace += "-" + std::to_string(m_amount);
    return true;
  }
  bool MergeWithPreviousOperation(TOperation& older) override {
    // The cast relies on the tests using these mergeable kinds for TAdd objects alone. The trace
    // is left as it is, so a merged pair of 1 and 2 is later undone as a single "-3".
    m_amount += static_cast<TAdd&>(older).m_amount;
    return true;
  }

private:
  // Answers true when the caller may go on and false for a refusal; the other two faults leave by
  // an exception.
  static bool Fail(EFault fault) {
    switch (fault) {
    case kRefuse:
      return false;
    case kThrowInt:
      // An int is not derived from std::exception, so a handler for standard exceptions alone
      // would miss it.
      throw 7;
    case kThrowError:
      throw std::runtime_error("broken");
    default:
      return true;
    }
  }

  TDocument& m_doc;
  int m_amount;
  EFault m_fault;
};

class TRename : public TStringOperation {
public:
  TRename(TChiefOperator& chief, TDocument& doc, char const* value)
      : TStringOperation(kRename, chief, 0, 0, value), m_doc(doc) {}

  // Counts execution, undo and redo alike, since each of them is one swap.
  int m_swaps = 0;

protected:
  TString<char> GetString() const override { return m_doc.text; }
  void SetString(TString<char> const& value) override { m_doc.text = value; }
  void OnStringSwapped(long parameter) override {
    EXPECT_EQ(parameter, 1);
    ++m_swaps;
  }

private:
  TDocument& m_doc;
};

// Counts the notifications a derived chief operator receives.
class TTestChief : public TChiefOperator {
public:
  // Tests that expect no limit on number or age use the defaults.
  TTestChief(long maximum = -1, TTimeSpan age = TTimeSpan(0L), char const* name = "LabelUnit")
      : TChiefOperator(name, nullptr, maximum, age) {}

  using TChiefOperator::FormatLogLine;
  using TChiefOperator::IsInMultipleChanges;

  int listChanges = 0;
  int preDeletes = 0;
  int preDeleteAll = 0;
  int postDeletes = 0;
  int starts = 0;
  int ends = 0;
  bool multipleSeen = false;

protected:
  // A null operation stands for the removal of the whole history, which is counted apart from
  // single deletions.
  void OnPreDeleteOperation(TOperation* op) override { ++(op ? preDeletes : preDeleteAll); }
  void OnPostDeleteOperation() override { ++postDeletes; }
  void OnOperationListChange() override {
    ++listChanges;
    // Once true it stays true, so a test can ask afterwards whether a change arrived within a
    // group.
    multipleSeen = multipleSeen || IsInMultipleChanges();
  }
  void OnStartMultipleChanges() override { ++starts; }
  void OnEndMultipleChanges() override { ++ends; }
};

class TChiefOperatorTest : public ::testing::Test {
protected:
  // Chief operators are local to the test bodies, so they and their histories are gone by the time
  // this runs.
  void TearDown() override { EXPECT_EQ(g_liveOperations, 0); }

  // Executes and records with parameter 1, the value TAdd checks for on execution and undo.
  bool Submit(TTestChief& chief, TTemplate const& kind, int amount, long key = 0) {
    return chief.SubmitOperation(new TAdd(kind, chief, doc, amount, key), true, 1, true, nullptr);
  }

  TDocument doc;
};

} // namespace

TEST_F(TChiefOperatorTest, ExecutesUndoesAndRedoes) {
  TTestChief chief;
  EXPECT_TRUE(Submit(chief, kAdd, 1));
  EXPECT_TRUE(Submit(chief, kAdd, 2));
  EXPECT_TRUE(Submit(chief, kAdd, 4));
  EXPECT_EQ(doc.value, 7);
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  EXPECT_EQ(chief.ExistChanges(), 3);
  EXPECT_EQ(chief.listChanges, 3);
  // Index 0 is the newest operation and negative indexes go back in time. A positive index also
  // answers the newest, and -3 runs past the end of three operations.
  TOperation* newest = chief.GetUndoableOperation(0);
  EXPECT_EQ(chief.GetUndoableOperation(5), newest);
  EXPECT_EQ(chief.GetUndoableOperation(-1), chief.GetPreviousUndoableOperation(newest));
  EXPECT_EQ(chief.GetUndoableOperation(-3), nullptr);
  EXPECT_EQ(newest->GetState(), TOperation::kDone);
  EXPECT_GT(newest->GetId(), chief.GetUndoableOperation(-1)->GetId());
  EXPECT_FALSE(newest->GetExecutionTime().IsNull());
  EXPECT_STREQ(chief.GetUndoDescription(0), "Add");
  EXPECT_STREQ(newest->GetDetailedDescription(), "Add to the value");

  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  // Undoing 4 and then 2 takes the value from 7 to 3 to 1.
  EXPECT_EQ(doc.value, 1);
  EXPECT_EQ(chief.GetNumRedoableOperations(), 2);
  EXPECT_EQ(chief.GetNumUndoableOperations(), 1);
  // Redo indexes grow away from the present: 0 is the operation undone last, here the 2, and 1 is
  // the 4.
  EXPECT_EQ(chief.GetRedoableOperation(1), newest);
  EXPECT_EQ(chief.GetNextRedoableOperation(chief.GetFirstRedoableOperation()), newest);
  EXPECT_EQ(chief.GetRedoableOperation(2), nullptr);
  EXPECT_EQ(newest->GetState(), TOperation::kUndone);
  EXPECT_STREQ(chief.GetRedoDescription(0), "Add");
  EXPECT_TRUE(chief.RedoOperation(1, nullptr));
  EXPECT_EQ(doc.value, 3);
  // Undo and redo count as changes too: three submissions, two undos and one redo make 6.
  EXPECT_EQ(chief.ExistChanges(), 6);
  chief.ResetChangeCounter();
  EXPECT_EQ(chief.ExistChanges(), 0);

  // A new change cuts off what could be redone.
  EXPECT_TRUE(Submit(chief, kAdd, 8));
  EXPECT_FALSE(chief.CanRedoOperation());
  // Operations 1, 2 and 8 are left; the undone 4 was deleted.
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  EXPECT_EQ(doc.trace, "+1+2+4-4-2+2+8");
}

TEST_F(TChiefOperatorTest, NothingToUndoOrRedoStillNotifies) {
  TTestChief chief;
  // Having nothing to undo or redo is not a failure, so the answer is true.
  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_TRUE(chief.RedoOperation(1, nullptr));
  EXPECT_EQ(chief.listChanges, 2);
  EXPECT_TRUE(chief.GetUndoDescription(0).IsEmpty());
  EXPECT_TRUE(chief.GetRepeatDescription().IsEmpty());
  EXPECT_TRUE(chief.SubmitOperation(nullptr, true, 1, true, nullptr));
}

TEST_F(TChiefOperatorTest, FailuresNeverEscape) {
  TTestChief chief;
  ASSERT_TRUE(Submit(chief, kAdd, 1));
  EFault const faults[] = {kRefuse, kThrowInt, kThrowError};
  for (EFault fault : faults) {
    EXPECT_FALSE(
        chief.SubmitOperation(new TAdd(kAdd, chief, doc, 5, 0, fault), true, 1, true, nullptr));
  }
  // The one operation from before the loop is still there. None of the three failures was
  // recorded, counted as a change or notified.
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  EXPECT_EQ(chief.ExistChanges(), 1);
  EXPECT_EQ(chief.listChanges, 1);
  EXPECT_EQ(doc.value, 1);

  // A failed undo leaves the operation where it was and still notifies.
  TAdd* op = static_cast<TAdd*>(chief.GetFirstUndoableOperation());
  for (EFault fault : faults) {
    op->m_undoFault = fault;
    EXPECT_FALSE(chief.UndoOperation(1, nullptr));
    EXPECT_EQ(chief.GetFirstUndoableOperation(), op);
    EXPECT_EQ(op->GetState(), TOperation::kDone);
  }
  // One notification for the first submission and one for each of the three failed undos.
  EXPECT_EQ(chief.listChanges, 4);
  EXPECT_EQ(doc.value, 1);
}

// Undo and redo asked for from inside an undo answer false at once.
class TReentrant : public TAdd {
public:
  using TAdd::TAdd;
  // Both start as true, so finding them false proves that the nested calls were made and refused.
  bool nestedUndo = true;
  bool nestedRedo = true;

protected:
  bool Unexecute(long parameter) override {
    nestedUndo = GetChiefOperator().UndoOperation(parameter, nullptr);
    nestedRedo = GetChiefOperator().RedoOperation(parameter, nullptr);
    // The real undo still goes ahead after the refused nested calls.
    return TAdd::Unexecute(parameter);
  }
};

TEST_F(TChiefOperatorTest, UndoInsideUndoIsRefused) {
  TTestChief chief;
  ASSERT_TRUE(Submit(chief, kAdd, 1));
  TReentrant* op = new TReentrant(kAdd, chief, doc, 2);
  ASSERT_TRUE(chief.SubmitOperation(op, true, 1, true, nullptr));
  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_FALSE(op->nestedUndo);
  EXPECT_FALSE(op->nestedRedo);
  EXPECT_EQ(doc.value, 1);
  EXPECT_EQ(chief.GetNumRedoableOperations(), 1);
}

TEST_F(TChiefOperatorTest, UnrecordedChangesClearTheHistory) {
  struct Case {
    // Each case has its own reason for not recording: a kind that is not undoable, a caller that
    // asks for no record, and a maximum of 0.
    TTemplate const* kind;
    bool record;
    long maximum;
  } const cases[] = {{&kFlush, true, -1}, {&kAdd, false, -1}, {&kAdd, true, 0}};
  for (Case const& c : cases) {
    TTestChief chief(c.maximum);
    // The document is shared by all cases of the test, so its value has to start again from 0.
    doc.value = 0;
    Submit(chief, kAdd, 1);
    Submit(chief, kAdd, 2);
    chief.UndoOperation(1, nullptr);
    chief.UpdateOperationMarker();
    long const marker = chief.GetOperationMarker();
    EXPECT_TRUE(
        chief.SubmitOperation(new TAdd(*c.kind, chief, doc, 4), true, 1, c.record, nullptr));
    // In the first two cases the undo takes the 2 back, giving 1 + 4 = 5. With a maximum of 0
    // there is nothing to undo, and 1 + 2 + 4 = 7.
    EXPECT_EQ(doc.value, c.maximum == 0 ? 7 : 5);
    EXPECT_FALSE(chief.CanUndoOperation());
    EXPECT_FALSE(chief.CanRedoOperation());
    EXPECT_EQ(chief.GetNumTotalOperations(), 0);
    // Clearing the history this way keeps the marker, unlike CleanupHistory(true) in a later test.
    EXPECT_EQ(chief.GetOperationMarker(), marker);
    // Unrecorded, each submission clears the history.
    EXPECT_EQ(chief.preDeleteAll, c.maximum == 0 ? 3 : 1);
  }
}

TEST_F(TChiefOperatorTest, CountLimitDropsTheOldest) {
  TTestChief chief(3);
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(Submit(chief, kAdd, i));
  }
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  EXPECT_TRUE(chief.IsModifiedAndNotUndoable());
  // The amounts 2, 3 and 4 are left, so two steps back from the newest is the 2.
  EXPECT_EQ(static_cast<TAdd*>(chief.GetUndoableOperation(-2))->Amount(), 2);
  chief.UnsetModified();
  EXPECT_FALSE(chief.IsModifiedAndNotUndoable());
  // Trivial operations never count against the maximum, nor make room.
  ASSERT_TRUE(Submit(chief, kSelect, 0));
  ASSERT_TRUE(Submit(chief, kSelect, 0));
  // The three additions stay and two trivial operations come on top, although the maximum is 3.
  EXPECT_EQ(chief.GetNumTotalOperations(), 5);
  EXPECT_FALSE(chief.IsModifiedAndNotUndoable());
}

TEST_F(TChiefOperatorTest, AgeLimitDropsOldOperations) {
  TTestChief chief(-1, TTimeSpan(1L));
  ASSERT_TRUE(Submit(chief, kAdd, 1));
  // After 2.1 seconds the first operation is past the age limit when the second one arrives.
  Sleep(2100);
  ASSERT_TRUE(Submit(chief, kAdd, 2));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  // Dropping by age does not set the flag that dropping by number sets.
  EXPECT_FALSE(chief.IsModifiedAndNotUndoable());
}

TEST_F(TChiefOperatorTest, TrivialOperations) {
  TTestChief chief;
  ASSERT_TRUE(Submit(chief, kAdd, 1));
  ASSERT_TRUE(Submit(chief, kAdd, 2));
  chief.UndoOperation(1, nullptr);
  // A trivial operation keeps the redo part.
  ASSERT_TRUE(Submit(chief, kSelect, 0));
  EXPECT_TRUE(chief.CanRedoOperation());
  // One addition, the trivial operation and the undone addition of 2 make three.
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  EXPECT_TRUE(chief.HasNonTrivialUndoableOperations());
  // The trivial operation is at index 0, so the search ends one step further back, at the addition
  // of 1.
  EXPECT_EQ(chief.FindLastNonTrivialUndoableOperation(), chief.GetUndoableOperation(-1));
  // Redoing a non-trivial operation removes the trivial ones on top.
  chief.RedoOperation(1, nullptr);
  EXPECT_EQ(chief.GetNumTotalOperations(), 2);
  ASSERT_TRUE(Submit(chief, kSelect, 0));
  ASSERT_TRUE(Submit(chief, kAdd, 4));
  // The new addition replaces the trivial operation on top, leaving 1, 2 and 4, whose sum is the 7
  // below.
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  EXPECT_EQ(doc.value, 7);

  TTestChief onlyTrivial;
  ASSERT_TRUE(Submit(onlyTrivial, kSelect, 0));
  EXPECT_FALSE(onlyTrivial.HasNonTrivialUndoableOperations());
  // Ids start at 1, so 0 can mean that no such operation exists.
  EXPECT_EQ(onlyTrivial.FindLastNonTrivialUndoableOperationId(), 0);
}

TEST_F(TChiefOperatorTest, MergeableAtOnce) {
  TTestChief chief;
  ASSERT_TRUE(Submit(chief, kNudge, 1));
  ASSERT_TRUE(Submit(chief, kNudge, 2));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  // The key 9 differs from the earlier key 0, so this one does not merge. The next one shares the
  // key but not the name and stays apart as well.
  ASSERT_TRUE(Submit(chief, kNudge, 4, 9));
  ASSERT_TRUE(Submit(chief, kNudgeAlias, 8, 9));
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  chief.UndoAllOperations(1, nullptr);
  EXPECT_EQ(doc.value, 0);
  // The first two were merged into one operation of 3, so the undo takes back 8, 4 and 3.
  EXPECT_EQ(doc.trace, "+1+2+4+8-8-4-3");

  TTestChief noMerge;
  noMerge.EnableOperationMerging(false);
  ASSERT_TRUE(Submit(noMerge, kNudge, 1));
  ASSERT_TRUE(Submit(noMerge, kNudge, 1));
  // Switching merging off has no effect on kinds that merge at once; the next test shows that it
  // stops delayed merging.
  EXPECT_EQ(noMerge.GetNumTotalOperations(), 1);
}

TEST_F(TChiefOperatorTest, MergeableWithDelay) {
  TTestChief chief;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Submit(chief, kType, 1));
  }
  // Delayed kinds stay separate while the run is still open.
  EXPECT_EQ(chief.GetNumTotalOperations(), 3);
  ASSERT_TRUE(Submit(chief, kAdd, 10));
  // The arrival of another kind closes the run: three operations of 1 become one of 3, followed by
  // the 10.
  EXPECT_EQ(chief.GetNumTotalOperations(), 2);
  EXPECT_EQ(static_cast<TAdd*>(chief.GetUndoableOperation(-1))->Amount(), 3);

  TTestChief noMerge;
  noMerge.EnableOperationMerging(false);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Submit(noMerge, kType, 1));
  }
  ASSERT_TRUE(Submit(noMerge, kAdd, 10));
  EXPECT_EQ(noMerge.GetNumTotalOperations(), 4);
}

TEST_F(TChiefOperatorTest, RepeatableRunsStayApartAndUndoAsOne) {
  TTestChief chief;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Submit(chief, kStep, 1));
  }
  // Three steps leave two operations rather than one, yet a single undo further down takes the
  // value back to 0.
  EXPECT_EQ(chief.GetNumTotalOperations(), 2);
  EXPECT_TRUE(chief.CanRepeatOperation());
  EXPECT_STREQ(chief.GetRepeatDescription(), "Step");
  long const id = chief.GetFirstUndoableOperation()->GetId();
  EXPECT_TRUE(chief.RepeatOperation(1, nullptr));
  EXPECT_EQ(doc.value, 4);
  // Repeating submits a new operation, which has its own id.
  EXPECT_NE(chief.GetFirstUndoableOperation()->GetId(), id);

  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_EQ(doc.value, 0);
  // The whole run of four steps has become one operation that waits for redo.
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  EXPECT_FALSE(chief.CanRepeatOperation());
  EXPECT_TRUE(chief.GetRepeatDescription().IsEmpty());
  // Nothing is repeated while something can be redone.
  EXPECT_TRUE(chief.RepeatOperation(1, nullptr));
  EXPECT_EQ(doc.value, 0);
  EXPECT_TRUE(chief.RedoOperation(1, nullptr));
  EXPECT_EQ(doc.value, 4);
}

TEST_F(TChiefOperatorTest, UndoAndRedoUntil) {
  TTestChief chief;
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(Submit(chief, kAdd, i));
  }
  // Two steps back from the newest of 1 to 4 is the operation of 2.
  TOperation const* target = chief.GetUndoableOperation(-2);
  EXPECT_TRUE(chief.UndoUntilOperation(target, 1, nullptr));
  // The target is undone as well: 10 - 4 - 3 - 2 = 1.
  EXPECT_EQ(doc.value, 1);
  EXPECT_EQ(chief.GetFirstRedoableOperation(), target);
  EXPECT_EQ(chief.starts, 1);
  EXPECT_EQ(chief.ends, 1);
  // At least one list change arrived between the start and the end notification.
  EXPECT_TRUE(chief.multipleSeen);
  // A negative start value shows that the call really writes a duration.
  double seconds = -1.0;
  EXPECT_TRUE(chief.UndoAllOperations(1, &seconds));
  EXPECT_GE(seconds, 0.0);
  EXPECT_FALSE(chief.CanUndoOperation());
  EXPECT_EQ(chief.starts, 2);
  EXPECT_EQ(chief.ends, 2);
  // Everything is undone at this point, so redoing the 1 and then the target of 2 gives 3.
  EXPECT_TRUE(chief.RedoUntilOperation(target, 1, nullptr));
  EXPECT_EQ(doc.value, 3);
  EXPECT_TRUE(chief.RedoAllOperations(1, nullptr));
  EXPECT_EQ(doc.value, 10);
  EXPECT_FALSE(chief.IsInMultipleChanges());
}

TEST_F(TChiefOperatorTest, Durations) {
  TTestChief chief;
  double seconds = -1.0;
  TAdd* slow = new TAdd(kSlow, chief, doc, 1);
  slow->m_sleep = 30;
  ASSERT_TRUE(chief.SubmitOperation(slow, true, 1, true, &seconds));
  // The bound lies below the 30 milliseconds slept, which leaves room for the granularity of the
  // timer.
  EXPECT_GT(seconds, 0.02);
  seconds = -1.0;
  ASSERT_TRUE(chief.SubmitOperation(new TAdd(kAdd, chief, doc, 1), true, 1, true, &seconds));
  // A kind without kMeasureTime reports exactly 0 rather than leaving the caller's variable alone.
  EXPECT_EQ(seconds, 0.0);
  seconds = -1.0;
  chief.UndoOperation(1, &seconds);
  EXPECT_EQ(seconds, 0.0);
}

TEST_F(TChiefOperatorTest, MarkerTellsTheSavedState) {
  TTestChief chief;
  Submit(chief, kAdd, 1);
  Submit(chief, kAdd, 2);
  chief.UpdateOperationMarker();
  long const saved = chief.GetOperationMarker();
  EXPECT_EQ(saved, chief.GetFirstUndoableOperation()->GetId());
  Submit(chief, kAdd, 4);
  EXPECT_NE(chief.FindLastNonTrivialUndoableOperationId(), saved);
  chief.UndoOperation(1, nullptr);
  // Undoing the change made since the marker brings back the marked id, which is how a return to
  // the saved state is recognised.
  EXPECT_EQ(chief.FindLastNonTrivialUndoableOperationId(), saved);
  long const first = chief.GetUndoableOperation(-1)->GetId();
  EXPECT_EQ(chief.FindUndoableOperation(first), chief.GetUndoableOperation(-1));
  // The search answers the next newer operation, and for the newest itself null.
  EXPECT_EQ(chief.FindUndoableOperationAfter(first), chief.GetUndoableOperation(0));
  EXPECT_EQ(chief.FindUndoableOperationAfter(saved), nullptr);
  EXPECT_EQ(chief.FindUndoableOperation(999999), nullptr);
  chief.CleanupHistory(true);
  EXPECT_EQ(chief.GetOperationMarker(), 0);
  EXPECT_EQ(chief.GetNumTotalOperations(), 0);
  EXPECT_FALSE(chief.CanRedoOperation());
  EXPECT_EQ(chief.preDeleteAll, 1);
  EXPECT_EQ(chief.postDeletes, 1);
}

TEST_F(TChiefOperatorTest, MacroExecutedWhileRecording) {
  TTestChief chief;
  // With true the operations run as they are submitted, but they stay out of the history until the
  // recording is validated.
  chief.StartMacroRecording(kMacro, true);
  Submit(chief, kAdd, 1);
  Submit(chief, kAdd, 2);
  EXPECT_EQ(doc.value, 3);
  EXPECT_EQ(chief.GetNumTotalOperations(), 0);
  // Giving the recording up has to reverse what already ran, the last member first.
  EXPECT_TRUE(chief.ValidateMacroRecording(false, true, false));
  EXPECT_EQ(doc.value, 0);
  EXPECT_EQ(doc.trace, "+1+2-2-1");

  doc.trace.clear();
  chief.StartMacroRecording(kMacro, true);
  Submit(chief, kAdd, 1);
  Submit(chief, kAdd, 2);
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, false));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  // The members already ran during recording, so accepting the macro does not run them a second
  // time.
  EXPECT_EQ(doc.value, 3);
  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_TRUE(chief.RedoOperation(1, nullptr));
  EXPECT_EQ(doc.trace, "+1+2-2-1+1+2");
  // With no recording open, validating changes nothing and still answers true.
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, false));
}

TEST_F(TChiefOperatorTest, MacroRecordedUnexecuted) {
  TTestChief chief;
  chief.StartMacroRecording(kMacro, false);
  Submit(chief, kAdd, 1);
  Submit(chief, kAdd, 2);
  EXPECT_EQ(doc.value, 0);
  // None of the members has run, so there is nothing to reverse when the recording is given up.
  EXPECT_TRUE(chief.ValidateMacroRecording(false, true, false));
  EXPECT_EQ(doc.value, 0);
  EXPECT_EQ(chief.GetNumTotalOperations(), 0);

  chief.StartMacroRecording(kMacro, false);
  Submit(chief, kAdd, 1);
  Submit(chief, kAdd, 2);
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, false));
  // Accepting the macro is what executes its members here: 1 + 2 = 3.
  EXPECT_EQ(doc.value, 3);
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);

  // Nested recordings end up as a member of the outer macro.
  chief.StartMacroRecording(kMacro, false);
  Submit(chief, kAdd, 4);
  chief.StartMacroRecording(kMacro, false);
  Submit(chief, kAdd, 8);
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, false));
  // Validating the inner recording executes nothing yet, because the outer one is still open.
  EXPECT_EQ(doc.value, 3);
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, false));
  // The outer macro adds 4 and its inner macro 8 to the 3 already there. One undo later takes back
  // all 12.
  EXPECT_EQ(doc.value, 15);
  EXPECT_EQ(chief.GetNumTotalOperations(), 2);
  EXPECT_TRUE(chief.UndoOperation(1, nullptr));
  EXPECT_EQ(doc.value, 3);
}

TEST_F(TChiefOperatorTest, SingleMemberMacroIsUnpacked) {
  TTestChief chief;
  chief.StartMacroRecording(kMacro, true);
  Submit(chief, kAdd, 5);
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, true));
  ASSERT_EQ(chief.GetNumTotalOperations(), 1);
  // Comparing template addresses shows that the addition itself was recorded, not a macro around
  // it.
  EXPECT_EQ(&chief.GetFirstUndoableOperation()->GetTemplate(), &kAdd);
  chief.StartMacroRecording(kMacro, true);
  // An empty recording adds nothing to the history but counts as success.
  EXPECT_TRUE(chief.ValidateMacroRecording(true, true, true));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
}

TEST_F(TChiefOperatorTest, RecordingsLeftOpenAreDeletedWithTheChief) {
  {
    TTestChief chief;
    chief.StartMacroRecording(kMacro, false);
    Submit(chief, kAdd, 1);
    chief.StartMacroRecording(kMacro, true);
    Submit(chief, kAdd, 2);
    // Both open recordings still hold their member at this point.
    EXPECT_EQ(g_liveOperations, 2);
  }
  EXPECT_EQ(g_liveOperations, 0);
}

TEST_F(TChiefOperatorTest, StringOperations) {
  std::vector<char> const table =
      MakeStringTable({{18029, "Undo: "}, {18033, "Change \"%s\" to \"%s\""}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size()));
  TTestChief chief;
  doc.text = "one";
  // The text is already "one", so Execute refuses and nothing is recorded.
  ASSERT_FALSE(chief.SubmitOperation(new TRename(chief, doc, "one"), true, 1, true, nullptr));
  EXPECT_EQ(chief.GetNumTotalOperations(), 0);
  TRename* rename = new TRename(chief, doc, "two");
  ASSERT_TRUE(chief.SubmitOperation(rename, true, 1, true, nullptr));
  EXPECT_STREQ(doc.text, "two");
  EXPECT_STREQ(rename->GetDetailedDescription(), "Change \"one\" to \"two\"");
  chief.UndoOperation(1, nullptr);
  EXPECT_STREQ(doc.text, "one");
  // The text still reads from old to new, although the held and the current value have changed
  // places.
  EXPECT_STREQ(rename->GetDetailedDescription(), "Change \"one\" to \"two\"");
  chief.RedoOperation(1, nullptr);
  EXPECT_STREQ(doc.text, "two");
  EXPECT_EQ(rename->m_swaps, 3);
  // Merged renames undo to the text before the first.
  ASSERT_TRUE(chief.SubmitOperation(new TRename(chief, doc, "three"), true, 1, true, nullptr));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  chief.UndoOperation(1, nullptr);
  // The rename to "three" took over the "one" held by the rename to "two", so a single undo skips
  // "two".
  EXPECT_STREQ(doc.text, "one");

  std::string const huge(3000, 'x');
  TRename* big = new TRename(chief, doc, huge.c_str());
  ASSERT_TRUE(chief.SubmitOperation(big, true, 1, true, nullptr));
  // The two texts together are far longer than the buffer of 1000 characters, whose last place
  // goes to the terminator.
  EXPECT_EQ(big->GetDetailedDescription().GetLength(), 999u);

  // A string file whose text does not fit two texts is shown as it stands.
  std::vector<char> const wrong = MakeStringTable({{18033, "Change %d"}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(wrong.data()), wrong.size()));
  EXPECT_STREQ(big->GetDetailedDescription(), "Change %d");
  NotifyStringTable(nullptr, 0);
}

// The runtime starts in the "C" locale, whose month names and time format
// the expected text uses; nothing here changes it.
TEST_F(TChiefOperatorTest, LogLines) {
  TTime const t(2000, 1, 2, 3, 4, 5, -1);
  TString<char> const stamp = t.ConvertToString("%d %b %Y %X");
  EXPECT_STREQ(TTestChief::FormatLogLine(t, "Add one", "LabelUnit", false),
               stamp + " Do: Add one (LabelUnit)");
  // An empty name drops the parentheses as well as the name.
  EXPECT_STREQ(TTestChief::FormatLogLine(t, "Add one", "", true), stamp + " Undo: Add one");
  // Fixes the form of the stamp itself, which the comparisons above only reuse.
  EXPECT_TRUE(TString<char>(stamp).StartsWith("02 Jan 2000 03:04:05"));
}

TEST_F(TChiefOperatorTest, KindsNamedByMessageIdCompareByText) {
  std::vector<char> const table = MakeStringTable({{18100, "Nudge"}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size()));
  TTemplate const byId(TStaticString(18100), TTemplate::kUndoable | TTemplate::kMergeableAtOnce,
                       nullptr, nullptr);
  TTestChief chief;
  ASSERT_TRUE(Submit(chief, kNudge, 1));
  ASSERT_TRUE(Submit(chief, byId, 2));
  EXPECT_EQ(chief.GetNumTotalOperations(), 1);
  // The kinds merged, 1 + 2 = 3, although they are separate templates and one takes its name from
  // the table.
  EXPECT_EQ(static_cast<TAdd*>(chief.GetFirstUndoableOperation())->Amount(), 3);
  NotifyStringTable(nullptr, 0);
}

namespace {

// The lines of a text file, without their CR LF ends.
std::vector<std::string> ReadLines(std::string const& path) {
  std::vector<std::string> lines;
  // Write sharing lets the file be opened while a chief operator still has it open for writing. A
  // file that cannot be opened yields no lines.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return lines;
  // One read of at most 65536 bytes is made, so a longer file would be cut off.
  std::string bytes(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  bytes.resize(got);
  // Text after the last CR LF is not returned, so a line still being written does not count.
  for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

bool EndsWith(std::string const& text, std::string const& end) {
  // The size is compared first, because the unsigned subtraction would wrap around for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(TChiefOperatorTest, TheLogRecordsWhatIsDoneAndUndoneAndAppends) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test runs at the same time from sharing a file.
  std::string const path =
      std::string(temp) + "bascor-oplog-" + std::to_string(GetCurrentProcessId()) + ".txt";
  // The log is appended to, so a file left behind would add lines to the counts below.
  DeleteFileA(path.c_str());
  TFileName const name(path.c_str());
  {
    TChiefOperator chief("Journal", &name, -1, TTimeSpan(0L));
    chief.SubmitOperation(new TAdd(kAdd, chief, doc, 1), true, 1, true, nullptr);
    ASSERT_TRUE(chief.UndoOperation(1, nullptr));
    ASSERT_TRUE(chief.RedoOperation(1, nullptr));
    // Delayed merging: the run is logged once, when the history is closed.
    chief.SubmitOperation(new TAdd(kType, chief, doc, 2), true, 1, true, nullptr);
    chief.SubmitOperation(new TAdd(kType, chief, doc, 3), true, 1, true, nullptr);
    // The lines can be read only after the chief operator has been destroyed, hence the inner
    // scope.
    EXPECT_TRUE(ReadLines(path).empty());
  }
  std::vector<std::string> lines = ReadLines(path);
  // Three lines come from the addition done, undone and redone, and at least one from the merged
  // run.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(EndsWith(lines[0], " Do: Add to the value (Journal)")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], " Undo: Add to the value (Journal)")) << lines[1];
  EXPECT_TRUE(EndsWith(lines[2], " Do: Add to the value (Journal)")) << lines[2];
  EXPECT_TRUE(EndsWith(lines.back(), " (Journal)")) << lines.back();
  {
    TChiefOperator chief("", &name, -1, TTimeSpan(0L));
    chief.SubmitOperation(new TAdd(kAdd, chief, doc, 1), true, 1, true, nullptr);
  }
  std::size_t const before = lines.size();
  lines = ReadLines(path);
  // Exactly one more line shows that the second chief operator continued the file instead of
  // starting it afresh.
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_TRUE(EndsWith(lines.back(), " Do: Add to the value")) << lines.back();
  DeleteFileA(path.c_str());
}
