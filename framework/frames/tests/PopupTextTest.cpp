/*
 * Drives real windows on the screen and checks where hints and arrow tips land, when they appear
 * and what makes them go. The popup tests share an owner window at a fixed place, so expected
 * coordinates can be worked out by hand, and they read GetUIThreadData()->CurrentPopupText to see
 * which popup is current. Tests that read pixels call UpdateWindow first, so that painting has
 * happened. The tests that need an application object of their own run inside
 * UvelleTest::OnAppThread. The last ones cover the library-wide switches and the menu descriptors
 * cached by an application.
 */
#include "foundation/system/TSystem.h"
#include "framework/base/CallbackGuard.h"
#include "framework/controls/ScrollBar.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class TOwnAppForMenus : public TApplication {
public:
  TOwnAppForMenus() : TApplication("menus", gMenusModule, false) {}
  // Static because it is passed to the base constructor, which runs before any non-static member
  // of this class exists.
  static TModule* gMenusModule;
};
TModule* TOwnAppForMenus::gMenusModule = nullptr;

// A visible top-level owner at a known place of the screen.
class TOwner : public TWindow {
public:
  // The cast picks the constructor that takes a parent window; a bare nullptr could fit other
  // pointer types. WS_POPUP without a border or caption puts the client origin at the window's
  // corner, so screen (150, 150) is client (50, 50).
  TOwner() : TWindow(static_cast<TWindow*>(nullptr), "owner") {
    GetAttr().Style = WS_POPUP | WS_VISIBLE;
    GetAttr().X = 100;
    GetAttr().Y = 100;
    GetAttr().W = 200;
    GetAttr().H = 150;
  }
};

// Gives screen coordinates with exclusive right and bottom edges. If the call fails, the rectangle
// stays all zeros.
RECT ScreenRect(TWindow* window) {
  RECT rect{};
  GetWindowRect(window->GetHandle(), &rect);
  return rect;
}

using UvelleTest::MoveCursor;
using UvelleTest::PumpFor;

class TPopupTextTest : public ::testing::Test {
protected:
  // Creation sits here and not in a constructor because a fatal assertion in SetUp makes
  // GoogleTest skip the test body.
  void SetUp() override { ASSERT_TRUE(Owner.Create()); }
  void TearDown() override {
    // A null owner hides the popup whoever owns it. This runs while Owner still exists, and keeps
    // a popup of one test from reaching the next.
    TPopupText::Hide(nullptr);
    EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
    EXPECT_FALSE(HasPendingException());
  }
  TOwner Owner;
};

TEST_F(TPopupTextTest, APopupGoesNextToItsPointAndStaysOnTheScreen) {
  struct TCase {
    TPoint Point;
    ERelativePosition Where;
    int Left; // -1: centred on the point
    // Negative values are codes: -2 is above the point, -3 is centred on its height, and -4 is
    // pushed up from the screen's bottom.
    int Top;
  };
  int const screenBottom = TSystem::GetVirtualScreenRect().bottom;
  for (TCase const& c : {TCase{TPoint(300, 300), RelativeAbove, -1, -2},
                         TCase{TPoint(300, 300), RelativeRight, 310, -3},
                         TCase{TPoint(5, 300), RelativeAbove, 2, -2},
                         TCase{TPoint(300, screenBottom - 5), RelativeBelow, -1, -4}}) {
    TPopupText* const popup =
        TPopupText::Show("a hint", &Owner, c.Point, c.Where, 10, nullptr, -1, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup->GetHandle()));
    RECT const r = ScreenRect(popup);
    int const w = r.right - r.left;
    int const h = r.bottom - r.top;
    // With Point.x = 5 a centred popup would start left of the screen, so the expected left edge
    // is 2 instead.
    EXPECT_EQ(r.left, c.Left == -1 ? c.Point.x - w / 2 : c.Left) << c.Where;
    // For a screen bottom of 1080 the point is at 1075; placed below, the popup would start at
    // 1085, past the edge, so 1043 is expected.
    int const top = c.Top == -2   ? c.Point.y - 10 - h
                    : c.Top == -3 ? c.Point.y - h / 2
                                  : c.Point.y + 10 - 42; // below would pass the bottom
    EXPECT_EQ(r.top, top) << c.Where;
    TPopupText::Hide(&Owner);
    EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
  }
}

TEST_F(TPopupTextTest, ShowingTheSameAgainKeepsThePopupAndAnotherOwnerReplacesIt) {
  TPopupText* const first =
      TPopupText::Show("same", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0);
  // The handle is kept by value, so the later check for a destroyed window needs no access to the
  // replaced popup object.
  HWND const handle = first->GetHandle();
  EXPECT_EQ(TPopupText::Show("same", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0),
            first);
  EXPECT_EQ(first->GetHandle(), handle);
  TPopupText::Show("changed", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0);
  EXPECT_STREQ(first->GetText().c_str(), "changed");
  TOwner other;
  ASSERT_TRUE(other.Create());
  TPopupText* const second =
      TPopupText::Show("other", &other, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0);
  EXPECT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, second);
  // Hiding for a window that does not own it leaves it.
  TPopupText::Hide(&Owner);
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, second);
  // A null text hides the current popup and returns null. It also removes the popup before its
  // owner, the local window, goes out of scope.
  EXPECT_EQ(TPopupText::Show(nullptr, &other, TPoint(0, 0), RelativeAbove, 10, nullptr, -1, 0),
            nullptr);
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
}

// A delay of -1 shows a popup at once, as the other tests rely on, while 0 means the default wait.
// The popup exists from the start but must still be hidden after 350 ms, and be visible by 350 +
// 600 = 950 ms.
TEST_F(TPopupTextTest, ADelayOfZeroWaitsAbout600Milliseconds) {
  TPopupText* const popup =
      TPopupText::Show("later", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, 0, 0);
  EXPECT_FALSE(IsWindowVisible(popup->GetHandle()));
  PumpFor(350);
  EXPECT_FALSE(IsWindowVisible(popup->GetHandle()));
  PumpFor(600);
  EXPECT_TRUE(IsWindowVisible(popup->GetHandle()));
}

TEST_F(TPopupTextTest, ABoundPopupGoesAtIdleOnceThePointerHasLeftItsRectangle) {
  MoveCursor(150, 150); // client (50, 50) of the owner
  TPopupText* const popup = TPopupText::Show("bound", &Owner, TRect(0, 0, 100, 100), -1, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(TPopupText::IsCurrentPopupTextAttachedToBoundRegion());
  EXPECT_TRUE(IsWindowVisible(popup->GetHandle()));
  // Called directly in place of the idle processing, so the result does not depend on when the
  // message loop falls idle.
  popup->PossiblyKill();
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, popup);
  MoveCursor(250, 150); // client (150, 50): outside
  popup->PossiblyKill();
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
  EXPECT_FALSE(TPopupText::IsCurrentPopupTextAttachedToBoundRegion());
}

TEST_F(TPopupTextTest, TheFirstColourFlagChoosesTheBackground) {
  TPopupText* const popup =
      TPopupText::Show("red", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 6);
  UpdateWindow(popup->GetHandle());
  HDC const dc = GetDC(popup->GetHandle());
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red.
  EXPECT_EQ(GetPixel(dc, 2, 2), static_cast<COLORREF>(0x0000FF));
  ReleaseDC(popup->GetHandle(), dc);
}

// Measures 40 x 20 and paints green.
int DrawGreen(TPopupText::EOpcode opcode, void* what, void* userData) {
  // The user data is the test's call counter, passed through unchanged by Show.
  ++*static_cast<int*>(userData);
  // The opcode decides what the untyped pointer is: a TSize to fill in when measuring, otherwise
  // the HDC to paint on.
  if (opcode == TPopupText::OpMeasure) {
    *static_cast<TSize*>(what) = TSize(40, 20);
  } else {
    HBRUSH const brush = CreateSolidBrush(0x00FF00);
    RECT const all{0, 0, 40, 20};
    FillRect(static_cast<HDC>(what), &all, brush);
    DeleteObject(brush);
  }
  return 0;
}

TEST_F(TPopupTextTest, ACallbackMeasuresAndPaintsItsPopup) {
  MoveCursor(150, 150);
  int calls = 0;
  TPopupText* const popup =
      TPopupText::Show(DrawGreen, &calls, &Owner, TRect(0, 0, 100, 100), -1, 0);
  ASSERT_NE(popup, nullptr);
  UpdateWindow(popup->GetHandle());
  RECT const r = ScreenRect(popup);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 20);
  // The popup's bottom is 10 above y = 150, and its height of 20 comes from the callback, so its
  // top is 120.
  EXPECT_EQ(r.top, 150 - 10 - 20);
  HDC const dc = GetDC(popup->GetHandle());
  EXPECT_EQ(GetPixel(dc, 5, 5), static_cast<COLORREF>(0x00FF00));
  ReleaseDC(popup->GetHandle(), dc);
  // At least one call to measure and one to paint.
  EXPECT_GE(calls, 2);
  // The same owner and rectangle keep it; a null callback hides it.
  EXPECT_EQ(TPopupText::Show(DrawGreen, &calls, &Owner, TRect(0, 0, 100, 100), -1, 0), popup);
  // Hiding here also matters for lifetime: the popup holds the address of the local counter, which
  // is gone by the time TearDown runs.
  EXPECT_EQ(TPopupText::Show(nullptr, nullptr, &Owner, TRect(0, 0, 100, 100), -1, 0), nullptr);
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
}

TEST_F(TPopupTextTest, ARectangleHintShowsItsNewTextAndATabbedTextDoesNotFlicker) {
  MoveCursor(150, 150);
  TPopupText* const popup = TPopupText::Show("one", &Owner, TRect(0, 0, 100, 100), -1, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(TPopupText::Show("two", &Owner, TRect(0, 0, 100, 100), -1, 0), popup);
  EXPECT_STREQ(popup->GetText().c_str(), "two");
  TPopupText::Hide(nullptr);

  TPopupText* const tabbed =
      TPopupText::Show("a\tb", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0);
  // Paints now and so empties the update region; otherwise the check after the second Show could
  // not tell a fresh invalidation from the first paint.
  UpdateWindow(tabbed->GetHandle());
  RECT update{};
  EXPECT_EQ(TPopupText::Show("a\tb", &Owner, TPoint(300, 300), RelativeAbove, 10, nullptr, -1, 0),
            tabbed);
  EXPECT_FALSE(GetUpdateRect(tabbed->GetHandle(), &update, FALSE));
  EXPECT_STREQ(tabbed->GetText().c_str(), "a\tb");
}

class TMenuLoopApp : public TDocManager {
public:
  TMenuLoopApp() : TDocManager("loop", gLoopModule, false) {}
  static TModule* gLoopModule;
};
TModule* TMenuLoopApp::gLoopModule = nullptr;

TEST(PopupTextMenuLoopTest, ABoundPopupGoesWhenAMenuLoopRuns) {
  UvelleTest::OnAppThread<TMenuLoopApp>([](TMenuLoopApp& app) {
    GetUIThreadData()->DocManager = &app;
    TOwner owner;
    ASSERT_TRUE(owner.Create());
    MoveCursor(150, 150);
    TPopupText* const popup = TPopupText::Show("bound", &owner, TRect(0, 0, 100, 100), -1, 0);
    ASSERT_NE(popup, nullptr);
    // The pointer is inside the rectangle and no menu loop runs, so the popup must survive this
    // call.
    popup->PossiblyKill();
    EXPECT_EQ(GetUIThreadData()->CurrentPopupText, popup);
    EXPECT_EQ(SendMessageA(owner.GetHandle(), WM_NULL, 0, 0), 0);
    app.EvEnterMenuLoop(0, 0);
    EXPECT_TRUE(app.IsInMenuLoop());
    // The pointer has not moved; being in a menu loop is alone enough to remove the popup.
    popup->PossiblyKill();
    EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
    app.EvExitMenuLoop(0, 0);
    EXPECT_FALSE(app.IsInMenuLoop());
    // Cleared before the application object goes away, so the thread data keeps no dangling
    // pointer.
    GetUIThreadData()->DocManager = nullptr;
  });
  UvelleTest::RestoreApp();
}

TEST_F(TPopupTextTest, ArrowTipsLandOnTheirPoint) {
  TPopupArrow* const right =
      TPopupArrow::Show("right", TPopupArrow::PointsRight, TPopupArrow::Red, TPoint(400, 300));
  TPopupArrow* const left =
      TPopupArrow::Show("left", TPopupArrow::PointsLeft, TPopupArrow::Yellow, TPoint(400, 300));
  RECT const r = ScreenRect(right);
  RECT const l = ScreenRect(left);
  EXPECT_TRUE(IsWindowVisible(right->GetHandle()));
  // The right edge is exclusive: a tip on pixel 400 gives 401.
  EXPECT_EQ(r.right, 401); // the tip is the rightmost pixel
  EXPECT_EQ(l.left, 400);
  EXPECT_EQ(r.top, l.top);
  // The tip's row counted from the window's top, as window regions use window coordinates.
  int const half = 300 - r.top; // H / 2 + 1
  // The regions are the outlines: a tip corner is outside, the tip inside.
  HRGN const region = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into an existing region, hence the empty one made above, which is reused
  // for the second arrow.
  ASSERT_NE(GetWindowRgn(left->GetHandle(), region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 2, half));
  ASSERT_NE(GetWindowRgn(right->GetHandle(), region), ERROR);
  EXPECT_FALSE(PtInRegion(region, r.right - r.left - 1, 0));
  EXPECT_TRUE(PtInRegion(region, 2, 2));
  DeleteObject(region);
  UpdateWindow(right->GetHandle());
  HDC const dc = GetDC(right->GetHandle());
  EXPECT_EQ(GetPixel(dc, 1, half), static_cast<COLORREF>(0x0000FF));
  ReleaseDC(right->GetHandle(), dc);
  right->MoveTo(TPoint(420, 310));
  RECT const moved = ScreenRect(right);
  EXPECT_EQ(moved.right, 421);
  EXPECT_EQ(moved.right - moved.left, r.right - r.left);
  // Both arrows were alive together and belong to the caller, who destroys the window first and
  // then deletes the object.
  right->Destroy();
  left->Destroy();
  delete right;
  delete left;
}

// The switches outlast a test, so each is set back to false for the tests that follow.
TEST(SwitchesTest, TooltipsAndAutoScrollSuspensionAreLibraryWideSwitches) {
  EXPECT_FALSE(CanShowToolTips());
  EnableToolTips(true);
  EXPECT_TRUE(CanShowToolTips());
  EnableToolTips(false);
  EXPECT_FALSE(IsAutoScrollSuspended());
  SetAutoScrollSuspended(true);
  EXPECT_TRUE(IsAutoScrollSuspended());
  SetAutoScrollSuspended(false);
}

TEST(MenuDescrTest, TheApplicationCachesOneDescriptorPerMenuAndEndsThem) {
  // Declared outside the lambda so that the handle can be checked after the application has ended,
  // when its menu must no longer exist.
  HMENU loaded = nullptr;
  UvelleTest::OnAppThread<TOwnAppForMenus>([&](TOwnAppForMenus& app) {
    TMenuDescr* const descr = TMenuDescr::GetInstance(app, 300, GetDefModule());
    EXPECT_EQ(TMenuDescr::GetInstance(app, 300, GetDefModule()), descr);
    EXPECT_NE(TMenuDescr::GetInstance(app, 301, GetDefModule()), descr);
    EXPECT_EQ(descr->GetModule(), GetDefModule());
    loaded = descr->GetHandle();
    EXPECT_EQ(GetMenuItemCount(loaded), 1);
  });
  EXPECT_FALSE(IsMenu(loaded));
}

} // namespace
