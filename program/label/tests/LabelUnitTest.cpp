/*
 * Exercises a label unit from construction through selection, copying, snapping, drawing and
 * storage to variable conditions. A unit is a list that starts with its own frame, so the expected
 * counts are one higher than the objects a test adds. Objects are placed with y up and so have
 * negative y values, while the rectangles given to snapping have y down. The storage tests write a
 * unit to a block in memory and read it back into another unit.
 */
#include "program/label/TLabelUnit.h"

#include "foundation/persistence/TTaggedStream.h"
#include "program/label/LabelObjectFactory.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelOptions.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TUserVariableSet.h"
#include "program/label/tests/LabelTestSupport.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using LabelTest::TCanvas;

// A pane whose logical units per pixel the test chooses.
class TTestPane : public TLabelPaneServices {
public:
  // The same value serves both directions. Snapping multiplies it by three to get its reach, so a
  // test sets the reach through this one number.
  explicit TTestPane(int perPixel) : PerPixel(perPixel, perPixel) {}
  // Points are left as they are in both conversions, so no test may rely on them for real pixel
  // positions.
  void LogicalUnitsToPixels(TPoint*, int) override {}
  void PixelsToLogicalUnits(TPoint*, int) override {}
  TSize GetUnitsPerPixel() const override { return PerPixel; }
  // Counts instead of drawing, which lets the drawing test see how often the frame asks for its
  // grid.
  void DrawGrid(TDC&, TLabelDrawContext const&) override { ++GridCalls; }
  TSize PerPixel;
  int GridCalls = 0;
};

// Every test starts from the built-in layouts: no last-used layout files.
class LabelUnit : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    // Layout files left behind by an earlier run would change the default sizes that nearly all
    // numbers below rest on.
    ProgramTest::RemoveFolderTree(Root);
  }
  void TearDown() override {
    ProgramTest::RemoveFolderTree(Root);
    TLanguageFilesTest::TearDown();
  }
  // Appends a circle with the rectangle (y up).
  static TLabelObject* Add(TLabelUnit& unit, TRect const& r) {
    // The unit takes over the new object, so tests keep the returned pointer for checks and do not
    // delete it.
    return unit.Append(new TLabelCircle(r));
  }
  std::string const Root = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
};

TEST_F(LabelUnit, NewUnitsHoldOnlyTheirFrameSizedByTheDefaultLayouts) {
  struct Case {
    int kind;
    TRect rect;
    long classId;
  };
  // The frames are ten times the default sizes. The back is widened by a spine on both sides:
  // (1380 + 2 × 65) × 10 = 15100. The disc is a square of 1170 × 10, and its second number, 380,
  // becomes the hole inset of 3800.
  Case const cases[] = {
      {kCaseFront, TRect(0, 0, 12050, -11950), kLabelCaseFrontFrameClass},
      {kCaseBack, TRect(0, 0, 15100, -11780), kLabelCaseBackFrameClass},
      {kDisc, TRect(0, 0, 11700, -11700), kLabelDiskFrameClass},
  };
  for (Case const& c : cases) {
    TLabelUnit unit(c.kind);
    ASSERT_EQ(1, unit.GetCount()) << c.kind;
    TLabelFrame const* frame = unit.GetFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(c.rect, frame->Rect) << c.kind;
    EXPECT_EQ(c.classId, frame->ClassId);
    EXPECT_TRUE(frame->IsFrame);
  }
  TLabelUnit back(kCaseBack);
  EXPECT_EQ(650, static_cast<TLabelCaseBackFrame*>(back.GetFrame())->SpineWidth);
  TLabelUnit disc(kDisc);
  EXPECT_EQ(3800, static_cast<TLabelDiskFrame*>(disc.GetFrame())->HoleInset);
}

TEST_F(LabelUnit, TwoPageSwitchDoublesTheFrontAndKeepsItsFrame) {
  TLabelUnit unit(kCaseFront);
  TLabelFrame* const frame = unit.GetFrame();
  Add(unit, TRect(10, -10, 20, -20));
  // Setting the flag is not enough, the frame follows when RebuildFrame is called.
  unit.PageLayout.TwoPageFront = true;
  unit.RebuildFrame();
  // The frame is changed in place, so pointers to it stay valid. Its width goes from 12050 to
  // 24100.
  EXPECT_EQ(frame, unit.GetFrame());
  EXPECT_EQ(TRect(0, 0, 24100, -11950), frame->Rect);
  EXPECT_TRUE(static_cast<TLabelCaseFrontFrame*>(frame)->TwoPages);
  EXPECT_EQ(2, unit.GetCount());
}

TEST_F(LabelUnit, RebuildPutsTheFrameFirstAndReplacesOneOfTheWrongKind) {
  TLabelUnit unit(kCaseBack);
  TLabelObject* const circle = Add(unit, TRect(0, 0, 10, -10));
  unit.MoveToFront(circle);
  unit.RebuildFrame();
  EXPECT_TRUE(unit.GetFirst()->IsFrame);
  EXPECT_EQ(circle, unit.GetNext(unit.GetFirst()));
  // A disc frame in a case back unit is not the unit's frame.
  TLabelObject* const old = unit.GetFirst();
  // Detach hands the object back to the caller, who then has to delete it.
  unit.Detach(old)->Delete();
  unit.Prepend(new TLabelDiskFrame(TRect(0, 0, 5, -5), 1));
  unit.RebuildFrame();
  EXPECT_EQ(kLabelCaseBackFrameClass, unit.GetFirst()->ClassId);
  // The foreign frame was replaced and not merely pushed back: the new frame and the circle make
  // two.
  EXPECT_EQ(2, unit.GetCount());
}

TEST_F(LabelUnit, GroupsAreSelectedTogetherAndTheFrameNever) {
  TLabelUnit unit(kCaseFront);
  TLabelObject* a = Add(unit, TRect(0, 0, 10, -10));
  TLabelObject* b = Add(unit, TRect(20, 0, 30, -10));
  TLabelObject* c = Add(unit, TRect(40, 0, 50, -10));
  // One shared id is enough to tie two objects together, and b also belongs to a second group that
  // a is not in.
  a->GroupIds = {7};
  b->GroupIds = {7, 2};
  unit.SelectObject(a, false);
  EXPECT_TRUE(a->Selected && b->Selected);
  EXPECT_FALSE(c->Selected);
  EXPECT_EQ(2, unit.SelectedCount);
  EXPECT_EQ(a, unit.FindSelectedObject());
  // With true, a call on an object that is already selected takes the selection away again, from
  // its whole group.
  unit.SelectObject(a, true);
  EXPECT_FALSE(a->Selected || b->Selected);
  EXPECT_EQ(nullptr, unit.FindSelectedObject());
  // The request is ignored without an error, so callers need not test for the frame first.
  unit.SetObjectSelected(unit.GetFrame(), true);
  EXPECT_FALSE(unit.GetFrame()->Selected);
  unit.SelectAll(true);
  EXPECT_EQ(3, unit.SelectedCount);
  EXPECT_FALSE(unit.GetFrame()->Selected);
}

TEST_F(LabelUnit, NormalizeMakesTheLastSelectedCurrentAndCompletesGroups) {
  TLabelUnit unit(kCaseFront);
  TLabelObject* a = Add(unit, TRect(0, 0, 10, -10));
  TLabelObject* b = Add(unit, TRect(20, 0, 30, -10));
  TLabelObject* c = Add(unit, TRect(40, 0, 50, -10));
  a->GroupIds = {1};
  c->GroupIds = {1};
  // Writing the flags directly bypasses the unit's bookkeeping. The count and the current object
  // are right again after NormalizeSelection.
  a->Selected = true;
  b->Selected = true;
  unit.NormalizeSelection();
  // The order of the steps matters: c comes after b in the list, so completing the groups first
  // would have made c the current object.
  EXPECT_EQ(b->Id, unit.CurrentObjectId) << "the last selected before groups complete";
  EXPECT_TRUE(c->Selected) << "joined through its group";
  EXPECT_EQ(3, unit.SelectedCount);
}

TEST_F(LabelUnit, SelectionByRectangleSizeAndLock) {
  TLabelUnit unit(kCaseFront);
  TLabelObject* a = Add(unit, TRect(0, 0, 100, -100));
  TLabelObject* b = Add(unit, TRect(100, 0, 200, -50));
  // The rectangle ends at x = 100, exactly where b begins, while it covers the right half of a.
  unit.SelectInRect(TRect(50, -10, 100, -60), true);
  EXPECT_TRUE(a->Selected);
  EXPECT_FALSE(b->Selected) << "touching edges do not overlap";
  unit.SelectAll(false);
  // Sizes are positive although y runs downwards into negative values: b is 100 wide and 50 high,
  // a is 100 by 100.
  TSize const size(100, 50);
  unit.SelectAll(true, nullptr, &size);
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);
  unit.SelectAll(false);
  EXPECT_FALSE(unit.IsSelectionLocked()) << "nothing selected";
  a->Selected = b->Selected = true;
  // One unlocked object among the selected ones is enough to leave the selection unlocked.
  a->Locked = true;
  EXPECT_FALSE(unit.IsSelectionLocked());
  b->Locked = true;
  EXPECT_TRUE(unit.IsSelectionLocked());
  EXPECT_EQ(a, unit.FindByRect(TRect(0, 0, 100, -100)));
  EXPECT_EQ(b, unit.FindById(b->Id));
}

TEST_F(LabelUnit, CollectCopiesOrDetachesWhatIsAsked) {
  TLabelUnit unit(kCaseFront);
  TLabelObject* a = Add(unit, TRect(0, 0, 10, -10));
  TLabelObject* b = unit.Append(new TLabelLine(TRect(0, 0, 10, -10)));
  TLabelObject* c = Add(unit, TRect(0, 0, 10, -10));
  a->Selected = b->Selected = c->Selected = true;
  c->Locked = true;
  TLabelObjectList clones;
  // Asks for clones that keep their ids. The locked c is left out, and the class filter drops the
  // line b, which leaves a alone.
  unit.CollectSelected(clones, true, nullptr, false, true, kLabelCircleClass);
  ASSERT_EQ(1, clones.GetCount());
  EXPECT_EQ(a->Id, clones.GetFirst()->Id);
  TLabelObjectList taken;
  // Saved beforehand because the call gives b its new id in place, in the same object.
  std::uint32_t const oldId = b->Id;
  // Now the objects themselves are moved out, locked ones included. The third argument names an
  // object to spare, so a stays although it is selected.
  unit.CollectSelected(taken, false, a, true);
  EXPECT_EQ(2, taken.GetCount());
  EXPECT_EQ(2, unit.GetCount()) << "frame and a stay";
  EXPECT_EQ(b, taken.GetFirst());
  EXPECT_NE(oldId, b->Id) << "detached without keep ids: a new id";
}

TEST_F(LabelUnit, CopyClonesWithNewIdsAndAFreshHistory) {
  TLabelUnit unit(kCaseBack);
  TLabelObject* a = Add(unit, TRect(0, 0, 10, -10));
  a->GroupIds = {4};
  a->Selected = true;
  TLabelUnit copy(unit);
  ASSERT_EQ(2, copy.GetCount());
  TLabelObject const* b = copy.GetLast();
  EXPECT_NE(a->Id, b->Id);
  EXPECT_EQ(a->Rect, b->Rect);
  EXPECT_TRUE(b->Selected);
  // One above the highest group id in use, 4, so a new group cannot merge with a copied one.
  EXPECT_EQ(5, copy.NextGroupId);
  // The clones have new ids, so the old unit's current id would point at nothing here. The
  // selected flags are carried over all the same.
  EXPECT_EQ(0u, copy.CurrentObjectId);
  EXPECT_FALSE(copy.CanUndoOperation());
  EXPECT_EQ(kLabelCaseBackFrameClass, copy.GetFirst()->ClassId);
}

// --- Snapping ------------------------------------------------------------------

struct TSnap {
  // Used both ways: on entry 1 marks an edge that moves, on return it stays 1 if that edge snapped
  // and becomes 0 if not.
  std::int32_t Edges[4];
  // The edge's position minus the line it snaps to, so subtracting the offset lands on the line:
  // 5100 - 100 = 5000.
  std::int32_t Offsets[4];
};

TSnap Snap(TLabelUnit& unit, TLabelOptions const& options, int perPixel, TRect const& r,
           std::initializer_list<int> moving) {
  TTestPane pane(perPixel);
  TSnap s = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  for (int e : moving) {
    s.Edges[e] = 1;
  }
  unit.SnapRect(pane, options, r, s.Edges, s.Offsets);
  return s;
}

// Turns the other two sources of snap lines off, since both are on by default and could win over
// the grid.
TLabelOptions GridOnly() {
  TLabelOptions o;
  o.GridShown = true;
  o.SnapToObjects = false;
  o.SnapToFrameLines = false;
  return o;
}

TEST_F(LabelUnit, GridSnapsAnEdgeWithinReachToTheNearestLine) {
  TLabelUnit unit(kCaseFront);
  struct Case {
    int x, perPixel;
    int flag, offset;
  };
  // Reach is three pixels: 3 × units per pixel, compared strictly.
  Case const cases[] = {
      {5100, 34, 1, 100}, {5100, 33, 0, 0}, {5300, 67, 1, -200}, {5300, 66, 0, 0}, {5000, 1, 1, 0},
  };
  for (Case const& c : cases) {
    TSnap const s = Snap(unit, GridOnly(), c.perPixel, TRect(c.x, 9000, c.x + 1000, 9100),
                         {TLabelUnit::kSnapLeft});
    EXPECT_EQ(c.flag, s.Edges[TLabelUnit::kSnapLeft]) << c.x << " " << c.perPixel;
    EXPECT_EQ(c.offset, s.Offsets[TLabelUnit::kSnapLeft]) << c.x << " " << c.perPixel;
    // At 34 per pixel the right edge at 6100 is within reach of 6000 as well, but it was not
    // marked as moving.
    EXPECT_EQ(0, s.Edges[TLabelUnit::kSnapRight]) << "edges that do not move never snap";
  }
  TLabelOptions hidden = GridOnly();
  hidden.GridShown = false;
  // The reach is 300 here, so this edge would snap to 5000 if the grid were shown.
  EXPECT_EQ(0, Snap(unit, hidden, 100, TRect(5100, 0, 6000, 10), {0}).Edges[0])
      << "no grid while it is hidden";
  TLabelOptions zero = GridOnly();
  zero.GridSize = TSize(0, 0);
  EXPECT_EQ(0, Snap(unit, zero, 100, TRect(5100, 0, 6000, 10), {0}).Edges[0])
      << "a grid of size 0 has no lines";
}

TEST_F(LabelUnit, OnEqualDistancesTheGridBeatsAnObjectAndAnOppositeEdgeASameEdge) {
  TLabelUnit unit(kCaseFront);
  // Its right edge at 5200 is as far from a left edge at 5100 as the grid
  // line 5000.
  Add(unit, TRect(4000, -20000, 5200, -20100));
  TLabelOptions both = GridOnly();
  both.SnapToObjects = true;
  // The sign tells the winner: 5100 - 5000 = 100 is the grid, 5100 - 5200 = -100 would be the
  // object. The object lies far away vertically, which does not matter for a vertical edge.
  TSnap s = Snap(unit, both, 100, TRect(5100, 0, 9000, 10), {TLabelUnit::kSnapLeft});
  EXPECT_EQ(100, s.Offsets[TLabelUnit::kSnapLeft]);

  // Opposite edge (right at 5200) and same edge (left at 5000) both 100 away.
  TLabelUnit objects(kCaseFront);
  Add(objects, TRect(4000, -20000, 5200, -20100));
  Add(objects, TRect(5000, -30000, 5600, -30100));
  // The grid keeps its default, which is off. Were it on, its line at 5000 would win this tie with
  // +100.
  TLabelOptions only;
  only.SnapToFrameLines = false;
  s = Snap(objects, only, 100, TRect(5100, 0, 9000, 10), {TLabelUnit::kSnapLeft});
  EXPECT_EQ(-100, s.Offsets[TLabelUnit::kSnapLeft]) << "the opposite edge at 5200";
  // A strictly nearer same edge still wins.
  Add(objects, TRect(5150, -40000, 5600, -40100));
  s = Snap(objects, only, 100, TRect(5100, 0, 9000, 10), {TLabelUnit::kSnapLeft});
  // 5100 - 5150 = -50, half the distance of the opposite edge, so the preference for opposite
  // edges decides ties and nothing more.
  EXPECT_EQ(-50, s.Offsets[TLabelUnit::kSnapLeft]);
}

TEST_F(LabelUnit, ObjectsAndFrameLinesSnapOnTheNegatedAxis) {
  TLabelUnit unit(kCaseBack);
  // With y down this object reaches from 2000 to 3000, the form in which its edges are compared
  // with the moving rectangle.
  TLabelObject* other = Add(unit, TRect(0, -2000, 1000, -3000));
  TLabelObject* moving = Add(unit, TRect(0, 0, 10, -10));
  moving->Selected = true;
  TLabelOptions options;
  options.SnapToFrameLines = false;
  // Top at 3040 (y down) lies 40 below the other's bottom at 3000.
  TSnap s = Snap(unit, options, 20, TRect(5000, 3040, 6000, 4000), {TLabelUnit::kSnapTop});
  EXPECT_EQ(1, s.Edges[TLabelUnit::kSnapTop]);
  // 3040 - 3000 = 40, inside the reach of 3 × 20 = 60.
  EXPECT_EQ(40, s.Offsets[TLabelUnit::kSnapTop]);
  // The object that supplied the line is marked as a side effect of the snap.
  EXPECT_TRUE(other->SnapMark);
  EXPECT_FALSE(moving->SnapMark) << "selected objects are no candidates";
  TLabelOptions frameOnly;
  frameOnly.SnapToObjects = false;
  // The spine line at 650 and the bottom edge at 11780.
  s = Snap(unit, frameOnly, 20, TRect(690, 5000, 1000, 11750),
           {TLabelUnit::kSnapLeft, TLabelUnit::kSnapBottom});
  // 690 - 650 = 40 from the spine and 11750 - 11780 = -30 from the bottom. Both edges are handled
  // in one call, each with its own offset.
  EXPECT_EQ(40, s.Offsets[TLabelUnit::kSnapLeft]);
  EXPECT_EQ(-30, s.Offsets[TLabelUnit::kSnapBottom]);
}

TEST_F(LabelUnit, CtrlHeldSnapsNothing) {
  TLabelUnit unit(kCaseFront);
  BYTE keys[256];
  // The whole key table is saved and put back right after the snap, so that later tests do not run
  // with Ctrl down.
  ASSERT_TRUE(::GetKeyboardState(keys));
  BYTE held[256];
  std::copy(keys, keys + 256, held);
  // The high bit of an entry means that the key is down.
  held[VK_CONTROL] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(held));
  TSnap const s = Snap(unit, GridOnly(), 100, TRect(5100, 0, 6000, 10), {0, 1, 2, 3});
  ::SetKeyboardState(keys);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(0, s.Edges[e]) << e;
  }
}

// --- Drawing ---------------------------------------------------------------------

TEST_F(LabelUnit, DrawingLayersClipPlaceholdersGridAndSelection) {
  TLabelUnit unit(kCaseFront);
  TLabelCircle* inside = static_cast<TLabelCircle*>(Add(unit, TRect(1000, -1000, 3000, -3000)));
  inside->BackgroundColor = RGB(0, 200, 0);
  // Reaches over the frame's right edge at 12050, so one test point falls on the visible part and
  // one on the part that is cut off.
  TLabelCircle* crossing = static_cast<TLabelCircle*>(Add(unit, TRect(11000, -5000, 13000, -7000)));
  crossing->BackgroundColor = RGB(0, 200, 0);
  TLabelObject* hidden = Add(unit, TRect(5000, -5000, 7000, -7000));
  hidden->ShowCondition = true;
  hidden->ConditionVariable = "EMPTY";
  TUserVariableSet variables;
  // Has to run before Draw, because it sets the Hidden flag that drawing goes by. The set has no
  // variable of that name, which counts as empty.
  unit.EvaluateVariables(false, variables, 0);
  ASSERT_TRUE(hidden->Hidden);
  // The selected object also becomes the current one, whose handles are the red ones checked
  // below.
  unit.SelectObject(inside, false);

  TTestPane pane(26);
  TCanvas canvas(560, 560);
  TLabelDrawContext context = LabelTest::ScreenContext();
  context.GridPainter = &pane;
  unit.Draw(canvas.Gdi(), context);
  EXPECT_EQ(RGB(0, 200, 0), canvas.At(2000, -2000));
  EXPECT_EQ(RGB(0, 200, 0), canvas.At(11800, -6000));
  EXPECT_NE(RGB(0, 200, 0), canvas.At(12600, -6000)) << "clipped at the frame's edge";
  EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), canvas.At(5000, -6000)) << "placeholder";
  // This point is just inside the circle's left edge at half its height, where a handle covers the
  // fill.
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(1050, -2000)) << "the current object's handle";
  EXPECT_EQ(1, pane.GridCalls) << "the frame asks for the grid once";

  TCanvas printed(560, 560);
  // The same unit is drawn again with other settings, and the same points are then read, so a
  // difference comes from the settings alone.
  context.Printing = true;
  context.DrawSelection = false;
  context.PrintCropMarks = true;
  unit.Draw(printed.Gdi(), context);
  EXPECT_EQ(RGB(255, 255, 255), printed.At(5000, -6000)) << "no placeholder when printing";
  EXPECT_EQ(RGB(0, 200, 0), printed.At(1050, -2000)) << "no handles when printing";
  // Left of the frame, so crop marks must not fall under the clipping that cuts the circle.
  EXPECT_EQ(RGB(0, 0, 0), printed.At(-550, 0)) << "crop mark";
}

// --- Storage ---------------------------------------------------------------------

std::string WriteUnit(TLabelUnit const& unit) {
  TTaggedOutputStream out(true, "Test");
  unit.WriteState(out, 0, "cdf", 0);
  out.CloseWriting();
  return std::string(out.GetStart(), out.GetSize());
}

TEST_F(LabelUnit, StateRoundTripsEveryObjectWithNewIds) {
  TLabelUnit unit(kCaseFront);
  TLabelCircle* circle = static_cast<TLabelCircle*>(Add(unit, TRect(1, -2, 3, -4)));
  circle->BorderThickness = 7;
  circle->GroupIds = {3, 1};
  TLabelLine* line = static_cast<TLabelLine*>(unit.Append(new TLabelLine(TRect(5, -5, 50, -6))));
  line->Color = RGB(1, 2, 3);
  // Assigning group ids directly does not move this counter, so it is set above the highest id, 3,
  // by hand.
  unit.NextGroupId = 4;
  std::string block = WriteUnit(unit);

  TLabelUnit read(kCaseFront);
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  ASSERT_TRUE(read.RestoreState(in, 0, "cdf", 0));
  // The new unit had a frame of its own. Three objects and not four show that reading replaces the
  // list instead of adding to it.
  ASSERT_EQ(3, read.GetCount());
  TLabelObject const* expected = unit.GetFirst();
  for (TLabelObject* o : read) {
    EXPECT_NE(expected->Id, o->Id);
    // Objects get new ids on reading, so the id is evened out first and the comparison is about
    // everything else.
    o->Id = expected->Id;
    EXPECT_TRUE(o->IsEqual(*expected)) << o->ClassId;
    // Both lists are walked in step, which relies on the equal counts asserted above and on the
    // order being kept.
    expected = unit.GetNext(expected);
  }
  EXPECT_EQ(4, read.NextGroupId);

  TTaggedInputStream check(true, &block[0], static_cast<long>(block.size()), false);
  // Looks at the stored form itself: the number of objects under Siz, then one class id for each
  // index, starting with the frame's.
  ASSERT_TRUE(check.MoveDown("cdf/obj"));
  EXPECT_EQ(3, check.GetValue(0, "Siz"));
  EXPECT_EQ(1, check.GetValue(0, "ID"));
  EXPECT_EQ(102, check.GetValue(0, "ID", 1));
  EXPECT_EQ(103, check.GetValue(0, "ID", 2));
  EXPECT_TRUE(check.MoveDown("E/E/E"));
  EXPECT_EQ(16, check.GetBinarySize("rec"));
}

TEST_F(LabelUnit, UnknownClassIdEndsTheListKeepingWhatCameBefore) {
  TLabelUnit unit(kCaseFront);
  Add(unit, TRect(1, -1, 2, -2));
  Add(unit, TRect(3, -3, 4, -4));
  Add(unit, TRect(5, -5, 6, -6));
  std::string block = WriteUnit(unit);
  // Turn the class id of entry 2 into 99 in place: a copy of the tree with
  // that one value changed.
  TTaggedOutputStream out(true, "Test");
  {
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    TLabelUnit source(kCaseFront);
    ASSERT_TRUE(source.RestoreState(in, 0, "cdf", 0));
    // Opens two groups in one call, which is why two MoveUp calls follow the loop.
    out.MoveDown("cdf/obj");
    // The full count is kept, frame included, so the reader cannot learn from it that the list
    // will end early.
    out.SetValue(4, "Siz");
    int i = 0;
    for (TLabelObject const* o : source) {
      // Index 2 is the second circle, as the frame has index 0. The class id stands outside the
      // object's own group, so it can be changed without touching the object.
      out.SetValue(i == 2 ? 99 : static_cast<int>(o->ClassId), "ID", i);
      o->WriteState(out, 0, "E", i);
      ++i;
    }
    out.MoveUp();
    out.MoveUp();
  }
  out.CloseWriting();
  std::string changed(out.GetStart(), out.GetSize());
  TLabelUnit read(kCaseFront);
  TTaggedInputStream in(true, &changed[0], static_cast<long>(changed.size()), false);
  ASSERT_TRUE(read.RestoreState(in, 0, "cdf", 0));
  // The last circle is lost too, although its entry is intact, because reading stops at the first
  // unknown id. RestoreState still reports success.
  EXPECT_EQ(2, read.GetCount()) << "the frame and the first circle";
  EXPECT_TRUE(read.GetFirst()->IsFrame);
}

TEST_F(LabelUnit, MissingGroupLeavesTheUnitAsItWas) {
  TLabelUnit unit(kCaseFront);
  Add(unit, TRect(1, -1, 2, -2));
  TTaggedOutputStream out(true, "Test");
  out.CloseWriting();
  std::string block(out.GetStart(), out.GetSize());
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  // Failure is reported before the list is touched, so the circle and the frame both survive.
  EXPECT_FALSE(unit.RestoreState(in, 0, "cdf", 0));
  EXPECT_EQ(2, unit.GetCount());
}

TEST_F(LabelUnit, VariablesHideAndShowObjectsByTheirCondition) {
  TLabelUnit unit(kCaseFront);
  TLabelObject* o = Add(unit, TRect(1, -1, 2, -2));
  o->ShowCondition = true;
  o->ConditionVariable = "TITLE";
  TUserVariableSet variables;
  // The set is still empty: a variable that does not exist hides the object just as an empty one
  // does.
  unit.EvaluateVariables(false, variables, 0);
  EXPECT_TRUE(o->Hidden);
  unit.EvaluateVariables(true, variables, 0);
  EXPECT_FALSE(o->Hidden) << "show codes never hide";
  TUserVariable title;
  title.Code = TString<unsigned short>("TITLE");
  title.Type = kUserText;
  variables.Append(title);
  unit.EvaluateVariables(false, variables, 0);
  EXPECT_TRUE(o->Hidden) << "still empty";
  // The text goes to the entry in the set, found by its code, and not to the local title that was
  // appended.
  variables.FindByCode(TString<unsigned short>("TITLE").c_str())->Text =
      TString<unsigned short>("Songs");
  // Changing a variable does not update the object by itself, the flag follows at the next
  // evaluation.
  unit.EvaluateVariables(false, variables, 0);
  EXPECT_FALSE(o->Hidden) << "shown once the variable has a value";
}

} // namespace
