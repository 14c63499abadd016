/*
 * Moves the real mouse pointer over four popup windows and checks which drop target becomes
 * current, which cursor comes back and in what order the targets are called. Three of the windows
 * answer a fixed region and append their calls to one shared log, while the fourth is an ordinary
 * window that is no target. The current target lives in the global g_currentDropTarget, so a test
 * has to put its lookups between BeginDragAndDropAction and EndDragAndDropAction and then compares
 * the log as a whole, order included.
 */
#include "framework/frames/TDropTarget.h"

#include "framework/controls/tests/ControlTestSupport.h"

#include "framework/graphics/TIcon.h"
#include "framework/window/TWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

// A visible top-level window at a known place whose target answers a fixed
// region and logs every call.
class TTargetWindow : public TWindow, public TDropTarget {
public:
  TTargetWindow(char const* name, int x, EDropRegionType region, int cursor = 0)
      : TWindow(static_cast<TWindow*>(nullptr), name), TDropTarget(this), Name(name),
        Region(region), Cursor(cursor) {
    GetAttr().Style = WS_POPUP | WS_VISIBLE;
    GetAttr().X = x;
    GetAttr().Y = 100;
    GetAttr().W = 100;
    GetAttr().H = 100;
  }
  EDropRegionType FindDropRegion(TDropableItem const&, TPoint const& point) override {
    LastPoint = point;
    // The lookup itself is not logged. For a DropRegion target it leaves the code 7, so a later -1
    // from the same window can only have been set when the target was left.
    DropCode = Region == DropRegion ? 7 : -1;
    return Region;
  }
  int MapRegionToCursorId(TDropableItem const&) const override { return Cursor; }
  void FreeRegion() override { gLog.push_back(Name + " free"); }
  void OnEnteringDropRegion(TDropableItem const&, TPoint const&) override {
    gLog.push_back(Name + " enter");
  }
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* point) override {
    // A null point is the request to switch feedback off and carries no useful item, so the type
    // is logged for real moves only: type 5 gives "T1 move 5".
    gLog.push_back(Name + (point ? " move " + std::to_string(item.Type) : " feedback off"));
  }
  void OnLeavingDropRegion() override { gLog.push_back(Name + " leave"); }
  void OnDropSource(TDropableItem const& item, long) override {
    gLog.push_back(Name + " drop " + std::to_string(item.Type));
  }

  std::string Name;
  EDropRegionType Region;
  // With 0 here the lookup falls back to the cursor id its caller passed.
  int Cursor;
  TPoint LastPoint;
};

void MoveCursor(int x, int y) {
  UvelleTest::MoveMouseTo(POINT{x, y});
}

class DropTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The log is global and outlives the fixture, so entries of the previous test would otherwise
    // spoil the comparison.
    gLog.clear();
    Plain.GetAttr().Style = WS_POPUP | WS_VISIBLE;
    Plain.GetAttr().X = 400;
    Plain.GetAttr().Y = 100;
    Plain.GetAttr().W = 100;
    Plain.GetAttr().H = 100;
    ASSERT_TRUE(First.Create());
    ASSERT_TRUE(Second.Create());
    ASSERT_TRUE(Activating.Create());
    ASSERT_TRUE(Plain.Create());
    UvelleTest::PumpFor(50);
  }
  // The windows stand side by side, each 100 wide and starting at y 100, so y 150 hits them all: x
  // 150 is over First, 250 over Second, 350 over Activating and 420 over Plain.
  TTargetWindow First{"T1", 100, DropRegion};
  TTargetWindow Second{"T2", 200, DropRegion, 17012};
  TTargetWindow Activating{"T3", 300, ActivationRegion};
  TWindow Plain{static_cast<TWindow*>(nullptr), "plain"};
};

TEST_F(DropTargetTest, MovingFromOneTargetToAnotherLeavesTheFirstBeforeEnteringTheSecond) {
  TDropableItem const item(nullptr, 5, nullptr);
  BeginDragAndDropAction();
  MoveCursor(150, 150);
  HICON cursor = nullptr;
  EXPECT_EQ(FindDropTarget(item, 17014, &cursor, false), DropRegion);
  EXPECT_EQ(g_currentDropTarget, static_cast<TDropTarget*>(&First));
  EXPECT_EQ(First.GetDropCode(), 7);
  // The target receives client coordinates: screen x 150 less the window's left edge at 100 is 50,
  // as a popup without a border has its client origin at its corner.
  EXPECT_EQ(First.LastPoint.x, 50);
  // No cursor of its own: the caller's.
  EXPECT_EQ(cursor, Uvelle::LoadFrameworkCursor(17014));
  // A second lookup without a move does not enter again. It only repeats the move call, hence the
  // two "T1 move 5" entries in the log.
  EXPECT_EQ(FindDropTarget(item, 17014, &cursor, false), DropRegion);
  MoveCursor(250, 150);
  EXPECT_EQ(FindDropTarget(item, 17014, &cursor, false), DropRegion);
  EXPECT_EQ(cursor, Uvelle::LoadFrameworkCursor(17012));
  EXPECT_EQ(First.GetDropCode(), -1);
  EXPECT_EQ(g_currentDropTarget, static_cast<TDropTarget*>(&Second));
  EXPECT_EQ(gLog, (std::vector<std::string>{"T1 enter", "T1 move 5", "T1 move 5", "T1 feedback off",
                                            "T1 leave", "T1 free", "T2 enter", "T2 move 5"}));

  // The drop, as a drag source makes it.
  gLog.clear();
  g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  g_currentDropTarget->OnDropSource(item, 0);
  // Ending the drag switches feedback off, leaves and frees the target that is still current. That
  // is why "T2 feedback off" appears twice below, once from the explicit call and once from here.
  EndDragAndDropAction();
  EXPECT_EQ(g_currentDropTarget, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"T2 feedback off", "T2 drop 5", "T2 feedback off",
                                            "T2 leave", "T2 free"}));
}

TEST_F(DropTargetTest, OutsideTheTargetsTheNoDropCursorShowsUnlessTheCallerKeepsItsOwn) {
  TDropableItem const item(nullptr, 1, nullptr);
  BeginDragAndDropAction();
  MoveCursor(150, 150);
  HICON cursor = nullptr;
  FindDropTarget(item, 17014, &cursor, false);
  // A plain framework window is no target: the current one is left.
  POINT const plain{Plain.GetAttr().X + 20, Plain.GetAttr().Y + 20};
  MoveCursor(plain.x, plain.y);
  // If another window covered this point, the lookup after it would prove nothing about a plain
  // framework window, so the test stops here in that case.
  ASSERT_EQ(WindowFromPoint(plain), Plain.GetHandle());
  EXPECT_EQ(FindDropTarget(item, -1, &cursor, false), NoDropRegion);
  EXPECT_EQ(g_currentDropTarget, nullptr);
  EXPECT_EQ(First.GetDropCode(), -1);
  EXPECT_EQ(gLog.back(), "T1 free");
  EXPECT_EQ(cursor, Uvelle::LoadFrameworkCursor(17037));
  // The last argument decides who supplies the cursor outside a target: false gives the
  // framework's no-drop cursor, true gives null and leaves the choice to the caller.
  EXPECT_EQ(FindDropTarget(item, -1, &cursor, true), NoDropRegion);
  EXPECT_EQ(cursor, nullptr);

  // An activation region gives feedback but never becomes current, and is
  // not left until the next drag.
  gLog.clear();
  MoveCursor(350, 150);
  EXPECT_EQ(FindDropTarget(item, 17014, &cursor, true), ActivationRegion);
  EXPECT_EQ(g_currentDropTarget, nullptr);
  MoveCursor(150, 150);
  FindDropTarget(item, 17014, &cursor, true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"T3 enter", "T3 move 1", "T1 enter", "T1 move 1"}));
  EndDragAndDropAction();

  // Without a current target the end only ends.
  gLog.clear();
  EndDragAndDropAction();
  EXPECT_TRUE(gLog.empty());
}

} // namespace
