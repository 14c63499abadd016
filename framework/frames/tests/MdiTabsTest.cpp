/*
 * Checks that the tab strip of an MDI frame and the frame's child windows stay in step in both
 * directions: clicks and drags on tabs activate children, while opening, closing, renaming and
 * activating children change the tabs. A helper shell builds the frame with its desktop for a
 * chosen edge, opens and closes children and translates tab positions into screen points. The
 * bodies run on an application thread and use real mouse and keyboard input, so they have to pump
 * messages before they look at a result. Geometry is compared in screen coordinates, against the
 * MDI client where the strip's place is concerned.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDropTarget.h"
#include "framework/frames/TMdiTabControl.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/shell/OnTheFlyActivation.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "kits/tabrix/SftTabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MdiTest;
using UvelleTest::LeftButton;
using UvelleTest::MouseButton;
using UvelleTest::MoveMouseTo;
using UvelleTest::PumpUntil;

// MDI children live on the document manager's desktop.
class TTabsApp : public TDocManager {
public:
  TTabsApp() : TDocManager("tabs", gModule, false) {}
  // The constructor reads this pointer once and passes it on, so a value stored after the
  // application was constructed does not reach the base class.
  static TModule* gModule;
};
TModule* TTabsApp::gModule = nullptr;

// A decorated MDI frame with its desktop, shown at a fixed place.
struct TTabbedShell {
  explicit TTabbedShell(EAbsolutePosition edge) {
    Client = new MDIClient;
    Frame = new FrameWindow("tabbed", TResId(0), *Client, true);
    // Before Create this only records the edge; the strip itself comes into being with the frame's
    // window. The first test shows that state on a frame that was never created: the mode is set,
    // the control still null.
    Frame->SetTabMode(edge);
    Frame->GetAttr().X = 10;
    Frame->GetAttr().Y = 10;
    Frame->GetAttr().W = 600;
    Frame->GetAttr().H = 420;
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    PumpFor(30);
  }
  ~TTabbedShell() {
    delete Frame;
    Pump();
    // The frame's preferences switched the library-wide tooltips on.
    EnableToolTips(false);
  }
  // The close message is handled before SendMessage returns, and the pump then lets posted
  // follow-ups reach the strip. The child must be treated as gone afterwards; no test uses the
  // pointer again.
  void Close(MDIChild* child) {
    ::SendMessageA(child->GetHandle(), WM_CLOSE, 0, 0);
    Pump();
  }
  MDIChild* Open(char const* title) {
    auto* const child = new MDIChild(new TWindow(nullptr, "view"));
    child->SetCaption(title);
    // An ASSERT would not compile here either, as the function returns a value; a failed creation
    // is recorded and the test goes on.
    EXPECT_TRUE(child->Create());
    Pump();
    return child;
  }
  // Asks the MDI client window itself which child is active, so the answer does not depend on what
  // the strip believes.
  HWND Active() {
    return reinterpret_cast<HWND>(::SendMessageA(Client->GetHandle(), WM_MDIGETACTIVE, 0, 0));
  }
  // Dereferences the frame's pointer without a check, so it may be called only while a strip
  // exists, not in mode PosNone. A change of edge builds a new strip, so a reference kept from
  // before must be fetched again.
  TMdiTabControl& Strip() { return *Frame->GetTabControl(); }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int i = 0; i < Strip().GetTabCount(); ++i) {
      titles.push_back(Strip().GetTabText(i));
    }
    return titles;
  }
  // The centre of a tab on the screen.
  POINT TabCentre(int index) {
    // The rectangle is relative to the strip: a tab from 10 to 70 has its centre at 40, which is
    // then moved to the screen. A tab scrolled out of view answers an empty rectangle, so the
    // result is useful only for tabs in view.
    TRect const tab = Strip().GetTabRect(index);
    POINT centre{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ::ClientToScreen(Strip().GetHandle(), &centre);
    return centre;
  }
  MDIClient* Client;
  FrameWindow* Frame;
};

RECT ScreenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

class MdiTabsTest : public ::testing::Test {
protected:
  void TearDown() override {
    // A test that stopped at a failed assertion may have left a key or button down. Releasing it
    // before the pump lets the resulting messages be handled here and not in the next test.
    UvelleTest::ReleaseInput();
    Pump();
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(MdiTabsTest, TheStripShowsWhileChildrenExistAndHoldsOneTabEach) {
  // A failed ASSERT in this body returns from the lambda only; the shell is then still destroyed
  // on the way out.
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    auto* const desktop = new MDIClient;
    TDecoratedMDIFrame before("stored", TResId(0), *desktop);
    before.SetTabMode(PosBottom);
    EXPECT_EQ(PosBottom, before.GetTabMode());
    EXPECT_EQ(nullptr, before.GetTabControl());

    TTabbedShell shell(PosTop);
    ASSERT_NE(nullptr, shell.Frame->GetTabControl());
    TMdiTabControl& strip = shell.Strip();
    // The strip exists from the start but stays hidden without children. Its margins are reserved
    // all the same, as the next checks show.
    EXPECT_FALSE(::IsWindowVisible(strip.GetHandle()));
    EXPECT_EQ(0, strip.GetTabCount());
    int const thickness = strip.GetRowThickness();
    EXPECT_GT(thickness, 10);
    TMargins const& margins = shell.Frame->GetTabbedClientMargins();
    // The strip's side takes the row thickness plus 6, the other sides 4. With a thickness of 20
    // the top margin is 26, so a client starting at 100 gives a tabbed rectangle starting at 74.
    EXPECT_EQ(TMargins(4, thickness + 6, 4, 4), margins);
    RECT const client = ScreenRect(shell.Client->GetHandle());
    TRect const tabbed = shell.Frame->GetTabbedClientRect();
    EXPECT_EQ(
        TRect(client.left - 4, client.top - thickness - 6, client.right + 4, client.bottom + 4),
        tabbed);

    MDIChild* const alpha = shell.Open("Alpha");
    EXPECT_TRUE(::IsWindowVisible(strip.GetHandle()));
    MDIChild* const beta = shell.Open("Beta");
    MDIChild* const gamma = shell.Open("Gamma");
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Gamma"}), shell.Titles());
    EXPECT_EQ(alpha, strip.GetTabChild(0));
    EXPECT_EQ(gamma, strip.GetTabChild(2));
    // A newly opened child becomes the active one, so the current tab is the last of the three.
    EXPECT_EQ(2, strip.GetCurrentTab());
    // The strip runs above the client, as wide as it.
    RECT const row = ScreenRect(strip.GetHandle());
    EXPECT_EQ(client.left, row.left);
    EXPECT_EQ(client.right, row.right);
    // Of the 6 spare pixels 2 lie between the strip and the client and 4 beyond the strip: with a
    // client at 100 and a thickness of 20 the strip runs from 78 to 98.
    EXPECT_EQ(client.top - 2, row.bottom);
    EXPECT_EQ(thickness, row.bottom - row.top);

    beta->SetCaption("Beta renamed");
    Pump();
    EXPECT_EQ("Beta renamed", strip.GetTabText(1));
    // A null caption empties the tab's text but does not remove the tab.
    beta->SetCaption(nullptr);
    Pump();
    EXPECT_EQ("", strip.GetTabText(1));

    // Closing the child in the middle, which is not active, moves Gamma's tab from index 2 to 1.
    // Gamma must stay active and its tab current under the new index.
    shell.Close(beta);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Gamma"}), shell.Titles());
    EXPECT_EQ(gamma->GetHandle(), shell.Active());
    EXPECT_EQ(1, strip.GetCurrentTab());
    shell.Close(gamma);
    shell.Close(alpha);
    EXPECT_EQ(0, strip.GetTabCount());
    EXPECT_FALSE(::IsWindowVisible(strip.GetHandle()));
  });
}

// The program's commands that share an id with one of the frame's own
// children (the strip is 100) or with a child that is no decoration stay the
// program's: the menu shows no check mark for them and choosing them hides
// nothing.
TEST_F(MdiTabsTest, ProgramCommandsSharingAChildsIdToggleNothing) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    MDIChild* const child = shell.Open("Alpha");
    TMdiTabControl& strip = shell.Strip();
    ASSERT_EQ(kMdiTabControlId, strip.GetId());
    ASSERT_TRUE(::IsWindowVisible(strip.GetHandle()));
    int const plainId = 101;
    // This window is a direct child of the frame but was not inserted as a decoration, so the
    // frame must not offer to show or hide it although a menu item carries its id.
    auto* const plain = new TWindow(shell.Frame, "plain");
    plain->GetAttr().Id = plainId;
    plain->GetAttr().Style = WS_CHILD | WS_VISIBLE;
    plain->GetAttr().W = 8;
    plain->GetAttr().H = 8;
    ASSERT_TRUE(plain->Create());
    HMENU const file = ::CreatePopupMenu();
    ::AppendMenuA(file, MF_STRING, kMdiTabControlId, "&Open...");
    ::AppendMenuA(file, MF_STRING, plainId, "&Plain");
    HMENU const bar = ::CreateMenu();
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    ::SetMenu(shell.Frame->GetHandle(), bar);
    ::SetForegroundWindow(shell.Frame->GetHandle());
    Pump();

    // Alt+F drops the menu down (its items enabled and checked on the way),
    // Escape twice closes it.
    for (WORD key : {WORD(VK_MENU), WORD('F')}) {
      UvelleTest::SendKey(key, true);
    }
    for (WORD key : {WORD('F'), WORD(VK_MENU), WORD(VK_ESCAPE), WORD(VK_ESCAPE)}) {
      // F and Alt are released here, in the reverse order of their pressing. For Escape the same
      // call is the press, and the release follows below.
      UvelleTest::SendKey(key, key == VK_ESCAPE);
      if (key == VK_ESCAPE) {
        UvelleTest::SendKey(key, false);
      }
    }
    PumpFor(300);
    // The enabling pass has run by now, because the menu was opened. A check mark would mean that
    // the frame had taken the command for the switch of a visible decoration.
    EXPECT_EQ(0u, ::GetMenuState(file, kMdiTabControlId, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(0u, ::GetMenuState(file, plainId, MF_BYCOMMAND) & MF_CHECKED);

    // Alt+F, P chooses Plain; Alt+F, O chooses Open.
    for (WORD item : {WORD('P'), WORD('O')}) {
      for (WORD key : {WORD(VK_MENU), WORD('F')}) {
        UvelleTest::SendKey(key, true);
      }
      for (WORD key : {WORD('F'), WORD(VK_MENU)}) {
        UvelleTest::SendKey(key, false);
      }
      UvelleTest::SendKey(item, true);
      UvelleTest::SendKey(item, false);
      PumpFor(300);
    }
    EXPECT_TRUE(::IsWindowVisible(plain->GetHandle()));
    EXPECT_TRUE(::IsWindowVisible(strip.GetHandle()));
    ::SetMenu(shell.Frame->GetHandle(), nullptr);
    ::DestroyMenu(bar);
    shell.Close(child);
  });
}

TEST_F(MdiTabsTest, ClickingATabActivatesItsChildAndActivatingAChildSelectsItsTab) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosBottom);
    MDIChild* const alpha = shell.Open("Alpha");
    MDIChild* const beta = shell.Open("Beta");
    MDIChild* const gamma = shell.Open("Gamma");
    TMdiTabControl& strip = shell.Strip();
    ASSERT_EQ(3, strip.GetTabCount());
    EXPECT_EQ(gamma->GetHandle(), shell.Active());

    MoveMouseTo(shell.TabCentre(0));
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    // Mouse input arrives through the message queue, so the activation cannot be expected right
    // after the button calls. The wait ends as soon as the child is active, and the check after it
    // reports a wait that ran out.
    PumpUntil([&] { return shell.Active() == alpha->GetHandle(); });
    EXPECT_EQ(alpha->GetHandle(), shell.Active());
    EXPECT_EQ(0, strip.GetCurrentTab());

    // Activated another way (as by the window menu): only its tab follows.
    ::SendMessageA(shell.Client->GetHandle(), WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(beta->GetHandle()), 0);
    Pump();
    EXPECT_EQ(1, strip.GetCurrentTab());
    EXPECT_EQ(beta->GetHandle(), shell.Active());
    // The flag marks an activation that comes from the frame. It must be down again once that
    // activation is over.
    EXPECT_FALSE(strip.IsActivatingFromFrame());

    // The point lookup: tabs give their children, the strip's far lines and
    // its empty part give none.
    POINT const centre = shell.TabCentre(2);
    EXPECT_EQ(gamma, shell.Frame->GetMdiChildFromTab(TPoint(centre.x, centre.y)));
    RECT const row = ScreenRect(strip.GetHandle());
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(centre.x, row.bottom)));
    EXPECT_NE(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(centre.x, row.bottom - 1)));
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(row.right - 2, centre.y)));
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(row.right, centre.y)));
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(centre.x, row.top - 1)));
  });
}

// The tab kit's hover tip window, shown or hidden, when one was made.
bool TabTipShows(char const* text) {
  // The lookup goes by window class alone and finds the window whether it is shown or not, so
  // visibility has to be asked separately.
  HWND const tip = ::FindWindowA("QzTabTip", nullptr);
  if (tip == nullptr || !::IsWindowVisible(tip)) {
    return false;
  }
  char shown[512] = {};
  ::GetWindowTextA(tip, shown, sizeof shown);
  return std::string(shown) == text;
}

// This is not the opposite of TabTipShows: a visible tip with another text satisfies neither. A
// tip window that does not exist counts as hidden.
bool TabTipHidden() {
  HWND const tip = ::FindWindowA("QzTabTip", nullptr);
  return tip == nullptr || !::IsWindowVisible(tip);
}

TEST_F(MdiTabsTest, APointerRestingOnATabShowsItsFileNamesAsATip) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    MDIChild* const alpha = shell.Open("Alpha");
    MDIChild* const beta = shell.Open("Beta");
    // The file names are given directly with the title notification, so no document is needed.
    // Beta gets no such call and therefore has an empty tip.
    shell.Frame->OnNewMDIChildTitle(alpha, "Alpha", "C:\\labels\\alpha.cdl | C:\\x\\b.cdl");
    TMdiTabControl& strip = shell.Strip();
    EXPECT_EQ("C:\\labels\\alpha.cdl | C:\\x\\b.cdl", strip.GetTabTip(0));
    EXPECT_EQ("", strip.GetTabTip(1));

    MoveMouseTo(shell.TabCentre(0));
    // The clock starts once the pointer is on the tab. The tip must take at least half the
    // double-click time, so with 500 ms it may not be seen before 250 ms. The unsigned difference
    // stays right when the tick count wraps.
    DWORD const rested = ::GetTickCount();
    EXPECT_TRUE(
        PumpUntil([] { return TabTipShows("C:\\labels\\alpha.cdl | C:\\x\\b.cdl"); }, 3000));
    EXPECT_GE(::GetTickCount() - rested, ::GetDoubleClickTime() / 2) << "after a rest";
    // Below the pointer, not over the tab.
    RECT tip{};
    ::GetWindowRect(::FindWindowA("QzTabTip", nullptr), &tip);
    EXPECT_GT(tip.top, shell.TabCentre(0).y);

    // A tab without a tip shows none; the first tab's goes at once.
    MoveMouseTo(shell.TabCentre(1));
    EXPECT_TRUE(PumpUntil(TabTipHidden, 1000));
    // Waits longer than the double-click time, 700 ms for a setting of 500, so that a tip wrongly
    // started for this tab would have had time to appear.
    PumpFor(::GetDoubleClickTime() + 200);
    EXPECT_TRUE(TabTipHidden());

    // Back on the first tab, then a press: the tip goes with the press.
    MoveMouseTo(shell.TabCentre(0));
    // The tip must really be up before the press, or the check that the press removes it would
    // pass without showing anything.
    ASSERT_TRUE(PumpUntil([] { return !TabTipHidden(); }, 3000));
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil(TabTipHidden, 1000));
    EXPECT_TRUE(PumpUntil([&] { return shell.Active() == alpha->GetHandle(); }));

    // Leaving the strip takes the tip away.
    MoveMouseTo(shell.TabCentre(0));
    PumpFor(::GetDoubleClickTime() + 400);
    RECT const client = ScreenRect(shell.Client->GetHandle());
    MoveMouseTo(POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
    EXPECT_TRUE(PumpUntil(TabTipHidden, 1000));
    (void)beta;
  });
}

TEST_F(MdiTabsTest, TabsThatDoNotFitScrollAndTheCurrentOneIsAlwaysInView) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    std::vector<MDIChild*> children;
    for (int i = 0; i < 16; ++i) {
      // Sixteen long titles are far more than a frame 600 pixels wide can hold, which forces the
      // strip to scroll.
      children.push_back(shell.Open(("A label with a long name " + std::to_string(i)).c_str()));
    }
    TMdiTabControl& strip = shell.Strip();
    ASSERT_EQ(16, strip.GetTabCount());
    SFTTABS_SCROLL scroll{};
    // The kit fills the structure once, in coordinates of the strip. It does not follow later
    // changes, so it is asked for again after each action.
    ASSERT_TRUE(strip.Kit(SFTTABSM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&scroll)));
    ASSERT_TRUE(scroll.Scrolling);
    RECT const row = ScreenRect(strip.GetHandle());
    int const rowLength = row.right - row.left;
    // The current tab, the last one, shows whole before the arrows; the
    // first is scrolled away and answers an empty rectangle.
    EXPECT_EQ(15, strip.GetCurrentTab());
    TRect const last = strip.GetTabRect(15);
    EXPECT_GT(last.Width(), 0);
    // The scroll arrows stand at the end of the row, so a tab shown whole has to end where the
    // back arrow begins at the latest.
    EXPECT_LE(last.right, scroll.Back.left);
    EXPECT_LE(scroll.Forward.right, rowLength);
    EXPECT_EQ(0, strip.GetTabRect(0).Width());
    EXPECT_GT(scroll.First, 0);
    // No tab lies under the arrows.
    POINT arrow{(scroll.Back.left + scroll.Back.right) / 2,
                (scroll.Back.top + scroll.Back.bottom) / 2};
    ::ClientToScreen(strip.GetHandle(), &arrow);
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(arrow.x, arrow.y)));

    // A click on the back arrow scrolls by one tab and activates nothing.
    HWND const active = shell.Active();
    // Kept aside because the next query overwrites the structure.
    int const first = scroll.First;
    MoveMouseTo(arrow);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    PumpFor(50);
    strip.Kit(SFTTABSM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(first - 1, scroll.First);
    EXPECT_EQ(active, shell.Active());
    // A double click on the strip maximizes the current child, so this makes sure that a click on
    // an arrow is not taken for one. The lambda is called on the spot to keep the placement
    // structure local.
    EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), [&] {
      WINDOWPLACEMENT placement{};
      // GetWindowPlacement requires the length to be filled in before the call.
      placement.length = sizeof placement;
      ::GetWindowPlacement(active, &placement);
      return placement.showCmd;
    }());

    // Activating the first child another way brings its tab into view.
    ::SendMessageA(shell.Client->GetHandle(), WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(children[0]->GetHandle()), 0);
    Pump();
    strip.Kit(SFTTABSM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&scroll));
    // Tab 0 can be in view only when the strip is scrolled back completely, so the first shown
    // index has to be 0.
    EXPECT_EQ(0, scroll.First);
    EXPECT_EQ(0, strip.GetCurrentTab());
    EXPECT_GT(strip.GetTabRect(0).Width(), 0);
    POINT const firstTab = shell.TabCentre(0);
    EXPECT_EQ(children[0], shell.Frame->GetMdiChildFromTab(TPoint(firstTab.x, firstTab.y)));

    // Closing children until the rest fit takes the arrows away.
    for (int i = 15; i >= 4; --i) {
      shell.Close(children[static_cast<std::size_t>(i)]);
    }
    strip.Kit(SFTTABSM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_FALSE(scroll.Scrolling);
    EXPECT_EQ(0, scroll.First);
    EXPECT_GT(strip.GetTabRect(3).Width(), 0);
  });
}

TEST_F(MdiTabsTest, ADoubleClickOnTheStripMaximizesOrRestoresTheCurrentChild) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    shell.Open("Alpha");
    MDIChild* const beta = shell.Open("Beta");
    auto showCmd = [&] {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      ::GetWindowPlacement(beta->GetHandle(), &placement);
      return placement.showCmd;
    };
    auto doubleClick = [&] {
      // Tab 1 belongs to Beta, which is already active, so the first of the two clicks changes
      // nothing. The centre is computed anew for each call, since maximizing may move the strip.
      MoveMouseTo(shell.TabCentre(1));
      MouseButton(MOUSEEVENTF_LEFTDOWN, 5);
      MouseButton(MOUSEEVENTF_LEFTUP, 5);
      MouseButton(MOUSEEVENTF_LEFTDOWN, 5);
      MouseButton(MOUSEEVENTF_LEFTUP, 30);
      PumpFor(50);
    };
    EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), showCmd());
    doubleClick();
    EXPECT_EQ(static_cast<UINT>(SW_SHOWMAXIMIZED), showCmd());
    doubleClick();
    EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), showCmd());
    ::ShowWindow(beta->GetHandle(), SW_MINIMIZE);
    Pump();
    ::SendMessageA(shell.Client->GetHandle(), WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(beta->GetHandle()), 0);
    Pump();
    ASSERT_EQ(1, shell.Strip().GetCurrentTab());
    // Beta is minimized at this point although its tab is current. A double click then brings it
    // back to normal size; it maximizes only a child that is shown at normal size.
    doubleClick();
    EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), showCmd());
  });
}

TEST_F(MdiTabsTest, AnotherEdgeRebuildsTheStripWithEveryChildAndOffRemovesIt) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    MDIChild* const alpha = shell.Open("Alpha");
    shell.Open("Beta");
    shell.Open("Gamma");
    ::SendMessageA(shell.Client->GetHandle(), WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(alpha->GetHandle()), 0);
    Pump();
    TMdiTabControl* const first = shell.Frame->GetTabControl();
    shell.Frame->SetTabMode(PosTop);
    // Asking for the edge already in use must keep the existing control, so the pointer itself is
    // compared.
    EXPECT_EQ(first, shell.Frame->GetTabControl());

    // Each edge is paired with the margin member that has to make room for the strip. The shell
    // starts at the top and the list ends there, so every round is a real change of edge.
    struct {
      EAbsolutePosition Edge;
      int TMargins::*Side;
    } const edges[] = {{PosLeft, &TMargins::left},
                       {PosRight, &TMargins::right},
                       {PosBottom, &TMargins::bottom},
                       {PosTop, &TMargins::top}};
    for (auto const& e : edges) {
      shell.Frame->SetTabMode(e.Edge);
      Pump();
      ASSERT_NE(nullptr, shell.Frame->GetTabControl()) << e.Edge;
      // Fetched in every round because the previous strip was replaced along with the edge.
      TMdiTabControl& strip = shell.Strip();
      EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Gamma"}), shell.Titles()) << e.Edge;
      // Alpha was activated before the first change, so its tab must be current in each new strip,
      // although Gamma was opened last.
      EXPECT_EQ(0, strip.GetCurrentTab()) << e.Edge;
      EXPECT_TRUE(::IsWindowVisible(strip.GetHandle())) << e.Edge;
      TMargins const margins = shell.Frame->GetTabbedClientMargins();
      EXPECT_EQ(strip.GetRowThickness() + 6, margins.*e.Side) << e.Edge;
      RECT const client = ScreenRect(shell.Client->GetHandle());
      RECT const row = ScreenRect(strip.GetHandle());
      // The gap to the client is 2 pixels on each edge. The left strip is also checked for sharing
      // the client's top and the right one for sharing its bottom.
      switch (e.Edge) {
      case PosLeft:
        EXPECT_EQ(client.left - 2, row.right);
        EXPECT_EQ(client.top, row.top);
        break;
      case PosRight:
        EXPECT_EQ(client.right + 2, row.left);
        EXPECT_EQ(client.bottom, row.bottom);
        break;
      case PosBottom:
        EXPECT_EQ(client.bottom + 2, row.top);
        break;
      default:
        EXPECT_EQ(client.top - 2, row.bottom);
        break;
      }
      // A tab of a side strip still names its child.
      POINT const centre = shell.TabCentre(0);
      EXPECT_EQ(alpha, shell.Frame->GetMdiChildFromTab(TPoint(centre.x, centre.y))) << e.Edge;
    }

    shell.Frame->SetTabMode(PosNone);
    Pump();
    // Without a strip the margins fall to 0, the client takes the full width of the frame again
    // and the point lookup finds no child anywhere, even inside the client.
    EXPECT_EQ(nullptr, shell.Frame->GetTabControl());
    EXPECT_EQ(TMargins(0, 0, 0, 0), shell.Frame->GetTabbedClientMargins());
    RECT frameClient{};
    ::GetClientRect(shell.Frame->GetHandle(), &frameClient);
    RECT const client = ScreenRect(shell.Client->GetHandle());
    EXPECT_EQ(frameClient.right - frameClient.left, client.right - client.left);
    EXPECT_EQ(nullptr, shell.Frame->GetMdiChildFromTab(TPoint(client.left + 5, client.top + 5)));
    EXPECT_EQ(TRect(client), shell.Frame->GetTabbedClientRect());
  });
}

TEST_F(MdiTabsTest, SomethingDraggedOverATabActivatesItsChild) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    MDIChild* const alpha = shell.Open("Alpha");
    MDIChild* const beta = shell.Open("Beta");
    EXPECT_EQ(beta->GetHandle(), shell.Active());
    TDropableItem item(nullptr, 1, nullptr);
    BeginDragAndDropAction();
    // The activation during a drag is set up inside the drag action and ended before it, so the
    // two pairs of calls are nested.
    InitOnTheFlyMdiActivate();
    MoveMouseTo(shell.TabCentre(0));
    HICON cursor = nullptr;
    // A tab answers with an activation region: it brings its child to the front but does not
    // accept the drop itself.
    EXPECT_EQ(ActivationRegion, FindDropTarget(item, 17014, &cursor, false));
    // The checks on the active child and the current tab come only after the queued messages have
    // been handled.
    Pump();
    EXPECT_EQ(alpha->GetHandle(), shell.Active());
    EXPECT_EQ(0, shell.Strip().GetCurrentTab());
    // Past the tabs the strip offers nothing.
    RECT const row = ScreenRect(shell.Strip().GetHandle());
    MoveMouseTo(POINT{row.right - 3, (row.top + row.bottom) / 2});
    EXPECT_EQ(NoDropRegion, FindDropTarget(item, 17014, &cursor, false));
    EndOnTheFlyMdiActivate();
    EndDragAndDropAction();
    // Ending the drag without a drop does not bring Beta back; the child activated on the way
    // stays active.
    EXPECT_EQ(alpha->GetHandle(), shell.Active());
  });
}

TEST_F(MdiTabsTest, RestoringALayoutStopsTheStripsRedrawing) {
  UvelleTest::OnAppThread<TTabsApp>([](TTabsApp&) {
    TTabbedShell shell(PosTop);
    shell.Open("Alpha");
    HWND const strip = shell.Strip().GetHandle();
    EXPECT_TRUE(::IsWindowVisible(strip));
    // Switching redrawing off with WM_SETREDRAW also clears a window's visible style, so
    // IsWindowVisible can observe it. The two calls form a pair, and the strip is visible again
    // only after the second.
    shell.Frame->DoBeforeRestoringLayout();
    EXPECT_FALSE(::IsWindowVisible(strip));
    shell.Frame->DoAfterRestoringLayout();
    EXPECT_TRUE(::IsWindowVisible(strip));
  });
}

} // namespace
