/*
 * Exercises an undo and redo store through a document whose state is one integer. An edit hands
 * the store a memento of the state before the change; undoing or redoing passes a memento to the
 * document's restore method, which swaps it for one of the current state. Tests then check list
 * lengths, names and states. A global count of live mementos ties them together: it must be back
 * at zero after each test body, once its local documents are gone.
 */
#include "foundation/undo/TUndoable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Raised by both constructors and lowered by the destructor, so a leaked memento leaves it above
// zero and a double delete drives it below.
int g_liveMementos = 0;

class TStateMemento : public TUndoMemento {
public:
  TStateMemento(char const* name, int instance, int state, bool packable = true,
                bool comparable = true, bool major = false)
      : TUndoMemento(name, instance, packable, major), m_state(state), m_comparable(comparable) {
    ++g_liveMementos;
  }
  TStateMemento(TStateMemento const& other)
      : TUndoMemento(other), m_state(other.m_state), m_comparable(other.m_comparable),
        m_disk(other.m_disk), m_files(other.m_files) {
    ++g_liveMementos;
  }

  TObject* CreateClone(void* data) const override {
    (void)data;
    return new TStateMemento(*this);
  }
  bool IsSameState(TUndoMemento const& other) const override {
    // The cast holds because the tests put nothing but TStateMemento objects into a document.
    return m_state == static_cast<TStateMemento const&>(other).m_state;
  }
  bool IsComparable() const override { return m_comparable; }
  unsigned long GetInvolvedDiskSpace() const override { return m_disk; }
  unsigned long GetNumInvolvedFiles() const override { return m_files; }

  int m_state;
  bool m_comparable;
  unsigned long m_disk = 0;
  unsigned long m_files = 0;
  bool m_groups = false;

  ~TStateMemento() override { --g_liveMementos; }

protected:
  bool CanGroup(TUndoMemento const& newer) const override {
    (void)newer;
    return m_groups;
  }
};

// A document whose whole state is one number.
class TDocument : public TUndoable {
public:
  explicit TDocument(int maximum = 2147483647) : TUndoable(maximum) {}

  TUndoMemento* RestoreMemento(TUndoMemento* memento, bool redo) override {
    ++restores;
    lastRedo = redo;
    // The current state must be captured before it is overwritten below. The new memento keeps the
    // action's name and instance, so the step can be reversed under the same name. The caller
    // takes ownership of it.
    TStateMemento* old =
        new TStateMemento(memento->GetActionName(), memento->GetActionInstance(), state);
    state = static_cast<TStateMemento*>(memento)->m_state;
    return old;
  }
  // Records the state before an edit, then edits.
  void Edit(char const* action, int newState, int instance = 1) {
    // The memento goes in first because it must hold the old state: Edit("Gain", 1) on a fresh
    // document stores 0, then sets state to 1.
    AdoptMemento(new TStateMemento(action, instance, state));
    state = newState;
  }
  using TUndoable::AddToUndoList;

  int state = 0;
  int restores = 0;
  bool lastRedo = false;
};

// Lists the undo mementos from newest to oldest as name plus stored state, each followed by a
// space. The numbers are the states before the edits, so edits to 1 and 2 show 1 and 0.
std::string Names(TDocument const& doc) {
  std::string names;
  for (TUndoMemento* m = doc.GetFirstUndoMemento(); m; m = doc.GetNextUndoMemento(m)) {
    names += m->GetActionName().c_str();
    names += std::to_string(static_cast<TStateMemento*>(m)->m_state) + " ";
  }
  return names;
}

class TUndoableTest : public ::testing::Test {
protected:
  // Runs after the test body's locals are destroyed, so mementos still held by a document have
  // been freed by then.
  void TearDown() override { EXPECT_EQ(g_liveMementos, 0); }
};

} // namespace

TEST_F(TUndoableTest, UndoAndRedoRestoreStates) {
  TDocument doc;
  // With both lists empty, these calls must return without reaching RestoreMemento.
  doc.UndoCurrentState();
  doc.RedoLastUndoneState();
  EXPECT_EQ(doc.restores, 0);
  doc.Edit("Gain", 1);
  doc.Edit("Fade", 2);
  EXPECT_STREQ(doc.GetPendingUndoName(), "Fade");
  EXPECT_TRUE(doc.GetPendingRedoName().IsEmpty());
  doc.UndoCurrentState();
  EXPECT_EQ(doc.state, 1);
  EXPECT_FALSE(doc.lastRedo);
  EXPECT_STREQ(doc.GetPendingRedoName(), "Fade");
  doc.UndoCurrentState();
  EXPECT_EQ(doc.state, 0);
  EXPECT_EQ(doc.GetNumRedoMementos(), 2);
  doc.RedoLastUndoneState();
  EXPECT_TRUE(doc.lastRedo);
  EXPECT_EQ(doc.state, 1);
  // Redo keeps the rest of the redo list.
  EXPECT_EQ(doc.GetNumRedoMementos(), 1);
  doc.RedoLastUndoneState();
  EXPECT_EQ(doc.state, 2);
  EXPECT_EQ(doc.GetNumUndoMementos(), 2);
  // A new change clears the redo list.
  doc.UndoCurrentState();
  doc.Edit("Cut", 5);
  EXPECT_EQ(doc.GetNumRedoMementos(), 0);
  EXPECT_EQ(doc.GetFirstRedoMemento(), nullptr);
}

TEST_F(TUndoableTest, SameStateIsNotKept) {
  TDocument doc;
  doc.Edit("Gain", 1);
  doc.Edit("Fade", 2);
  doc.UndoCurrentState();
  ASSERT_EQ(doc.GetNumRedoMementos(), 1);
  // Equal to the newest (state 0): dropped, but the redo list is still cleared.
  doc.AdoptMemento(new TStateMemento("Other", 3, 0));
  EXPECT_EQ(doc.GetNumUndoMementos(), 1);
  EXPECT_EQ(doc.GetNumRedoMementos(), 0);
  // Not comparable: kept.
  doc.AdoptMemento(new TStateMemento("Other", 3, 0, true, false));
  EXPECT_EQ(doc.GetNumUndoMementos(), 2);

  TStateMemento after("Gain", 1, 9);
  // Both states are 9, so the memento is refused. It must also be deleted by the call, or the live
  // count would stay above zero; the stack object "after" remains the caller's.
  EXPECT_FALSE(doc.AdoptMementoIfDifference(new TStateMemento("Gain", 1, 9), after));
  EXPECT_TRUE(doc.AdoptMementoIfDifference(new TStateMemento("Gain", 1, 8), after));
  EXPECT_EQ(doc.GetNumUndoMementos(), 3);
}

TEST_F(TUndoableTest, RunsOfOneActionArePacked) {
  TDocument doc;
  doc.Edit("Gain", 1);
  doc.Edit("Gain", 2);
  doc.Edit("Gain", 3);
  EXPECT_EQ(Names(doc), "Gain2 Gain1 Gain0 ");
  // A run is packed only when a different action arrives. Its oldest memento, Gain0, survives, so
  // one undo goes back to before the whole run.
  doc.Edit("Fade", 4);
  EXPECT_EQ(Names(doc), "Fade3 Gain0 ");
  // Another instance is another action.
  doc.Edit("Pan", 5, 1);
  doc.Edit("Pan", 6, 2);
  doc.Edit("Fade", 7);
  EXPECT_EQ(Names(doc), "Fade6 Pan5 Pan4 Fade3 Gain0 ");
  // Runs of mementos that are not packable stay.
  TDocument loose;
  loose.AdoptMemento(new TStateMemento("Gain", 1, 0, false));
  loose.AdoptMemento(new TStateMemento("Gain", 1, 1, false));
  loose.AdoptMemento(new TStateMemento("Fade", 1, 2, false));
  EXPECT_EQ(loose.GetNumUndoMementos(), 3);
}

TEST_F(TUndoableTest, GroupedMementosAreDropped) {
  TDocument doc;
  TStateMemento* first = new TStateMemento("Draw", 1, 0);
  // The memento already in the list decides whether a newer one joins it. The states 0 and 1
  // differ, so the drop below comes from grouping and not from equal states.
  first->m_groups = true;
  doc.AdoptMemento(first);
  doc.AdoptMemento(new TStateMemento("Draw", 1, 1));
  EXPECT_EQ(doc.GetNumUndoMementos(), 1);
}

TEST_F(TUndoableTest, LimitsAndTheModifiedFlag) {
  TDocument doc(2);
  doc.Edit("A", 1);
  doc.Edit("B", 2);
  EXPECT_FALSE(doc.IsModifiedAndNotUndoable());
  // The third memento pushes out the oldest, A0. State 0 can then no longer be reached by undoing,
  // which sets the modified flag.
  doc.Edit("C", 3);
  EXPECT_EQ(doc.GetNumUndoMementos(), 2);
  EXPECT_EQ(Names(doc), "C2 B1 ");
  EXPECT_TRUE(doc.IsModifiedAndNotUndoable());
  doc.ClearUndoMementos(true);
  EXPECT_FALSE(doc.IsModifiedAndNotUndoable());
  EXPECT_EQ(doc.GetNumUndoMementos(), 0);

  TDocument big;
  for (int i = 1; i <= 4; ++i) {
    // Each edit gets its own name, so packing does not shorten the list.
    big.Edit(std::to_string(i).c_str(), i);
  }
  big.UndoCurrentState();
  big.UndoCurrentState();
  big.SetMaxNumOfUndoMementos(100);
  EXPECT_EQ(big.GetNumUndoMementos(), 2);
  // The limit applies to each list separately: two undo and two redo mementos become one of each.
  big.SetMaxNumOfUndoMementos(1);
  EXPECT_EQ(big.GetNumUndoMementos(), 1);
  EXPECT_EQ(big.GetNumRedoMementos(), 1);
  EXPECT_TRUE(big.IsModifiedAndNotUndoable());
  big.SetMaxNumOfUndoMementos(0);
  EXPECT_FALSE(big.IsUndoEnabled());
  // With a limit of 0 the memento is not stored, yet it is still owned by the call and must be
  // freed.
  big.AdoptMemento(new TStateMemento("X", 1, 99));
  EXPECT_EQ(big.GetNumUndoMementos(), 0);
}

TEST_F(TUndoableTest, RefusingRepeatedNames) {
  TDocument doc;
  EXPECT_TRUE(doc.IsUndoEnabledFor("Gain"));
  doc.Edit("Gain", 1);
  // A newest memento of the same name is not enough to refuse; the name must first be registered
  // below.
  EXPECT_TRUE(doc.IsUndoEnabledFor("Gain"));
  doc.DoNotSaveUndoMementosWithName("Gain");
  EXPECT_FALSE(doc.IsUndoEnabledFor("Gain"));
  EXPECT_TRUE(doc.IsUndoEnabledFor("Fade"));
  doc.SaveUndoMementosWithAnyName();
  EXPECT_TRUE(doc.IsUndoEnabledFor("Gain"));
  doc.EnableUndo(false);
  EXPECT_FALSE(doc.IsUndoEnabled());
  EXPECT_FALSE(doc.IsUndoEnabledFor("Fade"));
  doc.EnableUndo(true);
  EXPECT_TRUE(doc.IsUndoEnabledFor("Fade"));
}

TEST_F(TUndoableTest, InvolvedResources) {
  TDocument doc;
  TStateMemento* a = new TStateMemento("A", 1, 0, true, true, true);
  a->m_disk = 100;
  a->m_files = 1;
  doc.AdoptMemento(a);
  TStateMemento* b = new TStateMemento("B", 1, 1);
  b->m_disk = 50;
  b->m_files = 2;
  doc.AdoptMemento(b);
  EXPECT_TRUE(doc.HasMajorModification());
  unsigned long const memory = doc.GetInvolvedUndoMemory();
  // TStateMemento does not add its own fields to the memory figure, so each memento counts with
  // the size of the base class.
  EXPECT_EQ(memory, 2 * sizeof(TUndoMemento));
  EXPECT_EQ(doc.GetInvolvedUndoDiskSpace(), 150u);
  EXPECT_EQ(doc.GetNumInvolvedUndoFiles(), 3u);
  doc.UndoCurrentState();
  // The redo list counts for memory only.
  EXPECT_EQ(doc.GetInvolvedUndoMemory(), memory);
  EXPECT_EQ(doc.GetInvolvedUndoDiskSpace(), 100u);
  EXPECT_EQ(doc.GetNumInvolvedUndoFiles(), 1u);
  doc.UndoCurrentState();
  // The major memento has left the undo list, and the one RestoreMemento built in exchange has the
  // default major = false.
  EXPECT_FALSE(doc.HasMajorModification());
}

TEST_F(TUndoableTest, CopiesHoldTheirOwnMementos) {
  TDocument doc;
  doc.Edit("A", 1);
  doc.Edit("B", 2);
  doc.UndoCurrentState();
  doc.DoNotSaveUndoMementosWithName("A");
  TDocument copy(doc);
  EXPECT_EQ(copy.GetNumUndoMementos(), 1);
  EXPECT_EQ(copy.GetNumRedoMementos(), 1);
  // The copy needs clones: with shared pointers both documents would delete the same mementos.
  EXPECT_NE(copy.GetFirstUndoMemento(), doc.GetFirstUndoMemento());
  EXPECT_FALSE(copy.IsUndoEnabledFor("A"));
  TDocument assigned;
  assigned = doc;
  EXPECT_EQ(Names(assigned), Names(doc));
  // Deleted through the base.
  TUndoable* owned = new TDocument(doc);
  // Needs a virtual destructor in the base; the live count shows whether the cloned mementos were
  // released.
  delete owned;
}
