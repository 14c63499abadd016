// The editing commands of a unit and the undo operations behind them: each
// command is one undo step, or none when nothing changed, and undo and redo
// find objects by id.
#include "program/label/LabelOperations.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a front unit that holds only its frame, so every expected count includes one for
// the frame. Rectangles have their top at or above their bottom on an axis that runs negative
// downwards.
class LabelEditing : public ProgramTest::TLanguageFilesTest {
protected:
  // The layout folder is emptied before the unit is made, so a layout left there cannot change the
  // sizes the tests expect, such as the front's width of 12050.
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ProgramTest::RemoveFolderTree(Root);
    Unit.reset(new TLabelUnit(kCaseFront));
    Notifications = 0;
    Unit->Subscribe(nullptr, 0, &LabelEditing::Count, this);
  }
  // The clipboard outlives the unit and is shared by all tests, so it has to be emptied here:
  // DeleteIsUndoable expects to find it empty.
  void TearDown() override {
    Unit.reset();
    LabelClipboard().DeleteAll();
    ProgramTest::RemoveFolderTree(Root);
    TLanguageFilesTest::TearDown();
  }
  // Subscribe takes a plain function pointer, so this is static and gets the fixture back through
  // the pointer handed over as the last argument in SetUp.
  static void Count(long, long, long, long, void* self, TEventPublisher*, long) {
    ++static_cast<LabelEditing*>(self)->Notifications;
  }
  // Appends directly instead of submitting an operation, so no undo step is counted. Selected is
  // set by hand, which is why CountSelected must follow. The current object stays unset; tests
  // that need a reference call SelectObject.
  TLabelObject* Add(TRect const& r, bool selected = true) {
    TLabelObject* o = Unit->Append(new TLabelCircle(r));
    o->Selected = selected;
    Unit->CountSelected();
    return o;
  }
  int Steps() const { return Unit->GetNumUndoableOperations(); }
  bool Undo() { return Unit->UndoOperation(1, nullptr); }
  bool Redo() { return Unit->RedoOperation(1, nullptr); }
  // Left edges in list order without the frame. Tests give their objects distinct lefts, so one
  // comparison shows both the order and the positions.
  std::vector<int> Lefts() const {
    std::vector<int> v;
    for (TLabelObject const* o : *Unit) {
      if (!o->IsFrame) {
        v.push_back(o->Rect.left);
      }
    }
    return v;
  }

  std::string const Root = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
  std::unique_ptr<TLabelUnit> Unit;
  int Notifications = 0;
};

TEST_F(LabelEditing, CreatingAnObjectUndoesAndRedoesWithItsSelection) {
  TLabelObjectList made;
  made.Append(new TLabelCircle(TRect(0, 0, 100, -100)));
  // The id is read from the caller's object before the submit, and the copy in the unit has to
  // carry the same one for the checks on CurrentObjectId to hold.
  std::uint32_t const id = made.GetFirst()->Id;
  EXPECT_TRUE(SubmitCreateLabelObject(*Unit, made, 0));
  EXPECT_EQ(1, made.GetCount()) << "the caller's list is copied";
  ASSERT_EQ(2, Unit->GetCount());
  EXPECT_EQ(id, Unit->CurrentObjectId);
  EXPECT_GT(Notifications, 0);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(1, Unit->GetCount());
  EXPECT_EQ(0, Unit->SelectedCount);
  EXPECT_EQ(nullptr, Unit->FindSelectedObject());
  ASSERT_TRUE(Redo());
  ASSERT_EQ(2, Unit->GetCount());
  EXPECT_EQ(id, Unit->CurrentObjectId);
  EXPECT_EQ(1, Unit->SelectedCount);
}

// Moves are given in tenths of a millimetre and rectangles in hundredths: a move of 5 turns a top
// of 0 into 50, and a move of -5 turns a left of 0 into -50.
TEST_F(LabelEditing, MoveIsOneStepAndUndoFindsTheObjectsById) {
  TLabelObject* a = Add(TRect(0, 0, 100, -100));
  TLabelObject* b = Add(TRect(200, 0, 300, -100));
  std::uint32_t const ida = a->Id, idb = b->Id;
  Unit->MoveSelection(0, 5);
  EXPECT_EQ(1, Steps());
  EXPECT_EQ(50, Unit->FindById(ida)->Rect.top) << "half a millimetre up";
  EXPECT_EQ(-50, Unit->FindById(idb)->Rect.bottom);
  Unit->MoveSelection(-5, 0);
  EXPECT_EQ(-50, Unit->FindById(ida)->Rect.left);
  // Two moves were two steps, so two undos lead back to the start. The single redo after them
  // brings back only the first move, the one upwards.
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(TRect(0, 0, 100, -100), Unit->FindById(ida)->Rect);
  EXPECT_EQ(TRect(200, 0, 300, -100), Unit->FindById(idb)->Rect);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(50, Unit->FindById(ida)->Rect.top);
  Unit->SelectAll(false);
  int const before = Steps();
  Unit->MoveSelection(1, 1);
  EXPECT_EQ(before, Steps()) << "nothing selected, nothing submitted";
}

TEST_F(LabelEditing, AlignKeepsSizesAndNeedsAReference) {
  TLabelObject* a = Add(TRect(100, -100, 300, -200));
  TLabelObject* b = Add(TRect(500, -500, 600, -900));
  TLabelObject* c = Add(TRect(1000, -50, 1400, -60));
  // All three objects are selected but none is current, so there is nothing to align to and no
  // step may appear.
  Unit->AlignSelection(TLabelUnit::kAlignLeft);
  EXPECT_EQ(0, Steps()) << "no current object";
  Unit->SelectObject(a, false);
  struct Case {
    int mode;
    TRect b, c;
  };
  // Worked from a, which spans 100 to 300 with its centre at 200: b is 100 wide and goes to 150 to
  // 250, c is 400 wide and goes to 0 to 400. Vertically a's centre is -150, so b, 400 high, spans
  // 50 to -350. Results may lie outside the frame.
  Case const cases[] = {
      {TLabelUnit::kAlignLeft, TRect(100, -500, 200, -900), TRect(100, -50, 500, -60)},
      {TLabelUnit::kAlignRight, TRect(200, -500, 300, -900), TRect(-100, -50, 300, -60)},
      {TLabelUnit::kAlignHorizontalCentre, TRect(150, -500, 250, -900), TRect(0, -50, 400, -60)},
      {TLabelUnit::kAlignTop, TRect(500, -100, 600, -500), TRect(1000, -100, 1400, -110)},
      {TLabelUnit::kAlignBottom, TRect(500, 200, 600, -200), TRect(1000, -190, 1400, -200)},
      {TLabelUnit::kAlignVerticalCentre, TRect(500, 50, 600, -350), TRect(1000, -145, 1400, -155)},
  };
  for (Case const& k : cases) {
    Unit->AlignSelection(k.mode);
    EXPECT_EQ(k.b, b->Rect) << k.mode;
    EXPECT_EQ(k.c, c->Rect) << k.mode;
    EXPECT_EQ(TRect(100, -100, 300, -200), a->Rect);
    ASSERT_TRUE(Undo());
    // Undo put the snapshot objects back: find them again by id.
    b = Unit->FindById(b->Id);
    c = Unit->FindById(c->Id);
    a = Unit->FindById(a->Id);
  }
  int const before = Steps();
  Unit->AlignSelection(8);
  EXPECT_EQ(before, Steps()) << "an unknown mode changes nothing";
}

// The centres divide the width into five equal parts: 12050 / 5 = 2410, then 4820, 7230 and 9640.
// The starting lefts of 0, 10, 20 and 30 rise in list order, so the centres can be compared in
// that order too.
TEST_F(LabelEditing, DistributeFourObjectsOverTheFrontsWidth) {
  for (int i = 0; i < 4; ++i) {
    Add(TRect(i * 10, 0, i * 10 + 1000, -500));
  }
  Unit->DistributeSelection(TLabelUnit::kHorizontally);
  std::vector<int> centres;
  for (TLabelObject const* o : *Unit) {
    if (!o->IsFrame) {
      centres.push_back((o->Rect.left + o->Rect.right) / 2);
      EXPECT_EQ(1000, o->Rect.right - o->Rect.left);
    }
  }
  EXPECT_EQ((std::vector<int>{2410, 4820, 7230, 9640}), centres);
  EXPECT_EQ(1, Steps());
}

// The order comes from the tops, not from the list: c at -2000 goes before b at -3000 although b
// was added first. Each object keeps its left edge and height and starts where the one above ends:
// c at -1500 to -1600, then b, 200 high, at -1600 to -1800.
TEST_F(LabelEditing, StackHangsObjectsUnderTheHighest) {
  TLabelObject* a = Add(TRect(0, -1000, 100, -1500));
  TLabelObject* b = Add(TRect(300, -3000, 400, -3200));
  TLabelObject* c = Add(TRect(600, -2000, 700, -2100));
  Unit->SelectObject(a, false);
  Unit->StackSelection();
  EXPECT_EQ(TRect(0, -1000, 100, -1500), a->Rect);
  EXPECT_EQ(TRect(600, -1500, 700, -1600), c->Rect) << "-2000 was next highest";
  EXPECT_EQ(TRect(300, -1600, 400, -1800), b->Rect);
}

TEST_F(LabelEditing, MatchSizeCentreAndCopyStyle) {
  TLabelObject* a = Add(TRect(0, 0, 400, -300));
  TLabelObject* b = Add(TRect(1000, -1000, 1100, -1100));
  TLabelLine* line = static_cast<TLabelLine*>(Unit->Append(new TLabelLine(TRect(0, 0, 10, -1))));
  line->Selected = true;
  Unit->SelectObject(a, false);
  // b grows from its top left corner: 1000 + 400 gives the right edge 1400, and -1000 - 300 gives
  // the bottom -1300.
  Unit->MatchSize(TLabelUnit::kMatchWidth | TLabelUnit::kMatchHeight);
  EXPECT_EQ(TRect(1000, -1000, 1400, -1300), b->Rect);
  // The colour is set directly on the reference and reaches b only through CopyStyleFromCurrent.
  // The selected line is there to show that an object of another class keeps its own colour.
  static_cast<TLabelCircle*>(a)->BorderColor = RGB(9, 9, 9);
  Unit->CopyStyleFromCurrent();
  EXPECT_EQ(RGB(9, 9, 9), static_cast<TLabelCircle*>(b)->BorderColor);
  EXPECT_EQ(RGB(0, 0, 0), line->Color) << "other classes take no style";
  Unit->CenterSelection(TLabelUnit::kHorizontally);
  EXPECT_EQ(5825, a->Rect.left) << "(12050 / 2) - 400 / 2";
  EXPECT_EQ(400, a->Rect.right - a->Rect.left);
}

TEST_F(LabelEditing, CenterUsesThePanelOfTheReference) {
  // This replaces the unit from SetUp and nothing subscribes to it, so Notifications stays still
  // in this test.
  Unit.reset(new TLabelUnit(kCaseBack));
  TLabelObject* spine = Add(TRect(100, -1000, 300, -2000));
  Unit->SelectObject(spine, false);
  // The reference lies within the left spine, so the spine's middle counts and not that of the
  // whole back: 650 / 2 = 325, less half the object's width of 200, gives 225.
  Unit->CenterSelection(TLabelUnit::kHorizontally);
  EXPECT_EQ(225, spine->Rect.left) << "centred on the left spine (0 to 650)";
  Unit->CenterSelection(2);
  EXPECT_EQ(-5390, spine->Rect.top) << "11780 / 2 - 1000 / 2 on the negated axis";
}

TEST_F(LabelEditing, ReorderThatChangesNothingAddsNoStep) {
  TLabelObject* a = Add(TRect(1, 0, 2, -1), false);
  TLabelObject* b = Add(TRect(2, 0, 3, -1), false);
  TLabelObject* c = Add(TRect(3, 0, 4, -1));
  // The end of the list is the front. c was appended last, so bringing it to the front changes
  // nothing and must not leave an empty step.
  Unit->ReorderSelection(TLabelUnit::kToFront);
  EXPECT_EQ(0, Steps()) << "already on top";
  // Mode 0 sends c behind a and b, but never behind the frame, which has to remain the first
  // object of the list.
  Unit->ReorderSelection(0);
  EXPECT_EQ(1, Steps());
  EXPECT_EQ((std::vector<int>{3, 1, 2}), Lefts());
  EXPECT_TRUE(Unit->GetFirst()->IsFrame);
  ASSERT_TRUE(Undo());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Lefts());
  ASSERT_TRUE(Redo());
  EXPECT_EQ((std::vector<int>{3, 1, 2}), Lefts());
  (void)a;
  (void)b;
  (void)c;
}

TEST_F(LabelEditing, CutFillsTheClipboardAndPastesLandOnFreeOffsets) {
  Add(TRect(1000, -1000, 2000, -2000));
  Unit->CutOrDeleteSelection(true);
  EXPECT_EQ(1, Unit->GetCount());
  ASSERT_EQ(1, LabelClipboard().GetCount());
  // The first paste finds the cut object's place free and lands at 1000. The second finds 1000
  // taken and goes to 1200, the third to 1400.
  for (int i = 0; i < 3; ++i) {
    Unit->Paste(LabelClipboard(), 200);
  }
  EXPECT_EQ((std::vector<int>{1000, 1200, 1400}), Lefts());
  EXPECT_EQ(4, Steps());
  EXPECT_EQ(1, LabelClipboard().GetCount()) << "paste leaves the clipboard";
  // Each undo takes away the latest paste, 1400 first. The fourth reaches the cut and brings the
  // original object back at 1000.
  ASSERT_TRUE(Undo());
  EXPECT_EQ((std::vector<int>{1000, 1200}), Lefts());
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ((std::vector<int>{1000}), Lefts()) << "the cut undone";
}

// The circle's right edge is 12000, so an offset of 200 would put it at 12200, beyond the front's
// 12050. Both pastes therefore land on the same spot. The group id 3 of the source is not carried
// over to the pasted objects.
TEST_F(LabelEditing, PasteThatWouldLeaveTheFrameLandsAtOffsetZero) {
  TLabelObjectList source;
  source.Append(new TLabelCircle(TRect(11000, -1000, 12000, -2000)));
  source.GetFirst()->GroupIds = {3};
  Unit->Paste(source, 200);
  Unit->Paste(source, 200);
  EXPECT_EQ((std::vector<int>{11000, 11000}), Lefts());
  for (TLabelObject const* o : *Unit) {
    EXPECT_TRUE(o->GroupIds.empty());
  }
}

TEST_F(LabelEditing, DeleteIsUndoable) {
  TLabelObject* a = Add(TRect(1, 0, 2, -1));
  std::uint32_t const id = a->Id;
  // False deletes without filling the clipboard; the cut test passes true for the other behaviour.
  Unit->CutOrDeleteSelection(false);
  EXPECT_EQ(1, Unit->GetCount());
  EXPECT_TRUE(LabelClipboard().IsEmpty());
  ASSERT_TRUE(Undo());
  EXPECT_NE(nullptr, Unit->FindById(id));
}

TEST_F(LabelEditing, ToggleLockLocksAllThenUnlocksAll) {
  TLabelObject* a = Add(TRect(1, 0, 2, -1));
  TLabelObject* b = Add(TRect(2, 0, 3, -1));
  // A mixed selection: one object is still unlocked, so the first toggle locks both, and only the
  // second, which finds all of them locked, unlocks them.
  a->Locked = true;
  Unit->ToggleLockSelection();
  EXPECT_TRUE(a->Locked && b->Locked);
  Unit->ToggleLockSelection();
  EXPECT_FALSE(a->Locked || b->Locked);
  EXPECT_EQ(2, Steps());
}

TEST_F(LabelEditing, GroupingAndUngroupingRestoresGroups) {
  TLabelObject* a = Add(TRect(1, 0, 2, -1));
  TLabelObject* b = Add(TRect(2, 0, 3, -1));
  a->GroupIds = {0};
  b->GroupIds = {1};
  // The ids were written straight into the objects, so the unit's counter has to be brought past
  // the highest, from 1 to 2, before a new group may take its number.
  Unit->UpdateNextGroupId();
  Unit->GroupSelection();
  // The newest and outermost group stands first in the list, so ungrouping takes off the front id
  // and the earlier groups come to light again.
  EXPECT_EQ((std::vector<std::int32_t>{2, 0}), a->GroupIds);
  EXPECT_EQ((std::vector<std::int32_t>{2, 1}), b->GroupIds);
  int const steps = Steps();
  Unit->GroupSelection();
  EXPECT_EQ(steps, Steps()) << "one group already";
  EXPECT_EQ(3, Unit->NextGroupId);
  Unit->UngroupSelection();
  EXPECT_EQ((std::vector<std::int32_t>{0}), a->GroupIds);
  EXPECT_EQ((std::vector<std::int32_t>{1}), b->GroupIds);
}

TEST_F(LabelEditing, CycleSkipsTheFrameAndWraps) {
  TLabelObject* a = Add(TRect(1, 0, 2, -1), false);
  TLabelObject* b = Add(TRect(2, 0, 3, -1), false);
  // Nothing is current yet, so the first step forward picks the first object behind the frame.
  // Stepping back from that object passes over the frame as well and comes to the last one.
  Unit->CycleSelection(1);
  EXPECT_EQ(a->Id, Unit->CurrentObjectId);
  Unit->CycleSelection(1);
  EXPECT_EQ(b->Id, Unit->CurrentObjectId);
  EXPECT_FALSE(a->Selected);
  Unit->CycleSelection(1);
  EXPECT_EQ(a->Id, Unit->CurrentObjectId) << "wrapped past the frame";
  Unit->CycleSelection(-1);
  EXPECT_EQ(b->Id, Unit->CurrentObjectId);
  EXPECT_EQ(0, Steps()) << "not undoable";
}

TEST_F(LabelEditing, PageLayoutChangeUndoesWithItsFrame) {
  TLabelPageLayout same(Unit->PageLayout);
  EXPECT_FALSE(SubmitChangePageLayout(*Unit, same));
  EXPECT_EQ(0, Steps());
  TLabelPageLayout twoPages(Unit->PageLayout);
  // One front page is 12050 wide, so two give 24100. The layout and the frame built from it must
  // change together in one step, otherwise an undo would leave a frame that does not fit its
  // layout.
  twoPages.TwoPageFront = true;
  EXPECT_TRUE(SubmitChangePageLayout(*Unit, twoPages));
  EXPECT_EQ(24100, Unit->GetFrame()->Rect.right);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(12050, Unit->GetFrame()->Rect.right);
  EXPECT_FALSE(Unit->PageLayout.TwoPageFront);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(24100, Unit->GetFrame()->Rect.right);
}

TEST_F(LabelEditing, ChangeThatChangesNothingIsNotKept) {
  Add(TRect(1, 0, 2, -1));
  TLabelObjectList snapshot;
  // Nothing is edited between taking the snapshot and submitting it, so both states are equal and
  // the submit reports false instead of adding a step.
  Unit->CollectSelected(snapshot, true);
  EXPECT_FALSE(SubmitChangeLabelObject(*Unit, snapshot));
  EXPECT_EQ(0, Steps());
}

} // namespace
