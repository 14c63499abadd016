/*
 * Drives menu buttons, menu bars and menu gadgets with real mouse input, and checks how tool boxes
 * and popups are built from their lists. A pointer test puts a bar on the fixture's host window
 * and hands Gesture a press point and a list of steps. A timer runs those steps through RunStep,
 * even inside a menu's own loop, and they send the pointer moves and buttons. MenuCallback notes
 * in globals which menus opened and which commands were chosen, and the test compares these once
 * the gesture has ended. The other tests build their objects directly and read back texts, numbers
 * and bounds.
 */
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TMenuBar.h"
#include "framework/gadgets/TToolBox.h"
#include "framework/window/TMenu.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

// A gadget of a given size, so that the grid tests can work out the cells in advance. Shrink
// wrapping is off in both directions, so that the size set here is kept instead of being fitted to
// the contents.
class TBox : public TGadget {
public:
  TBox(int w, int h) : TGadget(1) {
    SetShrinkWrap(false, false);
    SetSize(TSize(w, h));
  }
};

std::string ItemText(HMENU menu, int position) {
  // The buffer starts empty, so a position without a text gives an empty string. A text longer
  // than 63 characters is cut.
  char text[64] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// --- A person at a menu bar ----------------------------------------------------
//
// A menu's own loop runs while a menu is open, so the person's moves and
// buttons come from a thread timer that the loop dispatches: one step every
// 150 ms. The last step ends any menu still open, so that a lost gesture
// fails the test instead of blocking it.

std::vector<int> gOpened;   // the cookies of the menus shown, in order
std::vector<int> gExecuted; // the commands chosen
// FirstItem measures this menu, so it is usable once MenuCallback has seen a menu about to show.
// When a second menu opens, its handle replaces the first one's.
HMENU gShownMenu = nullptr;

// Serves both menu buttons; the cookie, 1 or 2 as given to the button in NewBar, tells whose menu
// is opening. The handle is kept at that moment because the steps need it later to find the items
// on the screen.
bool MenuCallback(LONG_PTR cookie, int id, EMenuOpcode opcode, void* menu, TSpeedMenuEnabler*,
                  TSpeedMenu*) {
  if (opcode == MenuBeforeShow) {
    gOpened.push_back(static_cast<int>(cookie));
    gShownMenu = static_cast<HMENU>(menu);
  } else if (opcode == MenuExecute) {
    gExecuted.push_back(id);
    return true;
  }
  return false;
}
// The tables are passed without a length, so a row of nulls closes the list. The two tables use
// separate number ranges, 101 and up and 201 and up, so that a recorded command also shows which
// menu it came from.
TSpeedMenuGerm const kOneGerms[] = {{101, nullptr, "Alpha", 0, 0, nullptr, nullptr},
                                    {102, nullptr, "Beta", 0, 0, nullptr, nullptr},
                                    {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};
TSpeedMenuGerm const kTwoGerms[] = {{201, nullptr, "Gamma", 0, 0, nullptr, nullptr},
                                    {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};

std::vector<std::function<void()>> gSteps;
// Runs from 0 to the number of steps while they are being played, and is set one past that number
// when the final tick has closed any menu.
std::size_t gNextStep = 0;
bool gMenuOpenAtEnd = false;

void SendPointer(POINT const& at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute mouse input spans 0 to 65535 across the primary screen, whatever its resolution. On a
  // screen 1920 wide, x = 1919 gives 65535 and x = 960 gives 32785, as MulDiv rounds to the
  // nearest value.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

bool AMenuIsShown() {
  // "#32768" is the window class the system uses for popup menus. Visibility is tested as well,
  // because finding a window of that class does not prove that it is on the screen.
  HWND const menu = FindWindowA("#32768", nullptr);
  return menu && IsWindowVisible(menu);
}

void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD) {
  if (gNextStep < gSteps.size()) {
    // The index moves on before the step runs, so a tick that arrives while a step is still busy
    // takes the following step instead of repeating this one.
    gSteps[gNextStep++]();
    return;
  }
  KillTimer(nullptr, timer);
  // This has to be read before EndMenu, which would close the very menu the tests ask about.
  gMenuOpenAtEnd = AMenuIsShown();
  EndMenu();
  gNextStep = gSteps.size() + 1;
}

// The first item of the menu last shown, in screen coordinates.
POINT FirstItem() {
  RECT item{};
  // With a null window, the call finds the popup's own window from the menu handle. That works
  // while the menu is shown, so the tests call this from within a step, not while building the
  // list of steps.
  GetMenuItemRect(nullptr, gShownMenu, 0, &item);
  return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

class MenuBarTest : public TPointerTest {
protected:
  void SetUp() override {
    // The records are globals and outlive a test, so what an earlier test left would otherwise be
    // counted here. The steps and their index are set by Gesture instead.
    gOpened.clear();
    gExecuted.clear();
    gShownMenu = nullptr;
    gMenuOpenAtEnd = false;
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  template <class Bar> Bar* NewBar() {
    auto* const bar = new Bar(&Host);
    bar->GetAttr().W = 300;
    One = new TMenuButtonGadget("One", &MenuCallback, kOneGerms, 1);
    Two = new TMenuButtonGadget("Two", &MenuCallback, kTwoGerms, 2);
    bar->InsertGadget(*One);
    bar->InsertGadget(*Two);
    // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(bar->Create());
    PumpFor(30);
    // Gadget bounds are relative to the bar, while SendPointer wants screen coordinates. The
    // conversion needs the bar's window, so it comes after Create.
    TPoint one = One->GetBounds().CenterPoint();
    TPoint two = Two->GetBounds().CenterPoint();
    bar->ClientToScreen(one);
    bar->ClientToScreen(two);
    AtOne = one;
    AtTwo = two;
    return bar;
  }
  // Presses the left button at the point and runs the steps from the
  // menus' loops; comes back when every step and the final end have run.
  void Gesture(POINT const& pressAt, std::vector<std::function<void()>> steps) {
    gSteps = std::move(steps);
    gNextStep = 0;
    MoveMouseTo(pressAt);
    // The timer must be running before the press is handled, since the menu's loop holds this
    // thread until the menu closes and the ticks are what work it. Without a window the system
    // picks the timer's number, which RunStep receives and uses to kill it.
    SetTimer(nullptr, 0, 150, &RunStep);
    SendPointer(pressAt, MOUSEEVENTF_LEFTDOWN);
    // Waiting for "greater than" includes the final tick: with four steps, ticks one to four leave
    // the index at 4 and the fifth sets it to 5. Eight steps take nine ticks, about 1.4 seconds,
    // well inside the limit.
    PumpUntil([] { return gNextStep > gSteps.size(); }, 8000);
    PumpFor(100);
  }
  POINT ScreenOfHost(int x, int y) {
    TPoint point(x, y);
    Host.ClientToScreen(point);
    return point;
  }
  THost Host;
  TMenuButtonGadget* One = nullptr;
  TMenuButtonGadget* Two = nullptr;
  POINT AtOne{};
  POINT AtTwo{};
};

TEST_F(MenuBarTest, SlidingOntoAnotherTitleSwitchesToItsMenu) {
  auto* const bar = NewBar<TMenuBar>();
  // The move to the second title carries no button flag, so a menu opening there cannot come from
  // a click. The two empty steps give it 300 ms to appear before the final tick looks.
  Gesture(AtOne, {[&] { SendPointer(AtOne, MOUSEEVENTF_LEFTUP); }, [&] { SendPointer(AtTwo, 0); },
                  [] {}, [] {}});
  EXPECT_EQ((std::vector<int>{1, 2}), gOpened) << "the second menu opened without a click";
  EXPECT_TRUE(gMenuOpenAtEnd) << "and stayed open";
  EXPECT_TRUE(gExecuted.empty());
  // By now EndMenu has closed the second menu, so these lines check that the bar has let go of
  // both buttons.
  EXPECT_EQ(nullptr, bar->GetOpenGadget());
  EXPECT_EQ(TButtonGadget::Up, One->GetButtonState());
  EXPECT_EQ(TButtonGadget::Up, Two->GetButtonState());
}

TEST_F(MenuBarTest, PressDragAndReleaseOnAnItemSendsItsCommand) {
  NewBar<TMenuBar>();
  // The button stays down from Gesture's press until the fifth step. The first two steps do
  // nothing, so that the menu is up before FirstItem asks for its place; the item hit is 101, the
  // first row of the table.
  Gesture(AtOne, {[] {}, [] {}, [] { SendPointer(FirstItem(), 0); }, [] {},
                  [] { SendPointer(FirstItem(), MOUSEEVENTF_LEFTUP); }, [] {}});
  EXPECT_EQ((std::vector<int>{1}), gOpened);
  EXPECT_EQ((std::vector<int>{101}), gExecuted);
  EXPECT_FALSE(gMenuOpenAtEnd);
}

TEST_F(MenuBarTest, PressDragAndReleaseOutsideTheMenuClosesIt) {
  NewBar<TMenuBar>();
  // To the right of the bar, which is 300 wide. The pointer first visits an item, so the release
  // comes after a drag that has really been inside the menu.
  POINT const away = ScreenOfHost(340, 200);
  Gesture(AtOne,
          {[] {}, [] {}, [] { SendPointer(FirstItem(), 0); }, [] {}, [&] { SendPointer(away, 0); },
           [&] { SendPointer(away, MOUSEEVENTF_LEFTUP); }, [] {}, [] {}});
  EXPECT_EQ((std::vector<int>{1}), gOpened);
  EXPECT_TRUE(gExecuted.empty());
  EXPECT_FALSE(gMenuOpenAtEnd) << "the release outside closed the menu";
}

// The click that closes a menu reaches the button under it as well.
TEST_F(MenuBarTest, AClickThatClosesAMenuDoesNotReopenItButOpensAnotherOne) {
  NewBar<TControlBar>();
  Gesture(AtOne, {[&] { SendPointer(AtOne, MOUSEEVENTF_LEFTUP); },
                  [&] { SendPointer(AtOne, MOUSEEVENTF_LEFTDOWN); },
                  [&] { SendPointer(AtOne, MOUSEEVENTF_LEFTUP); }, [] {}});
  EXPECT_EQ((std::vector<int>{1}), gOpened) << "its own menu stays closed";
  EXPECT_FALSE(gMenuOpenAtEnd);

  // Emptied so that the second gesture's list starts at its own first menu and can be compared as
  // a whole.
  gOpened.clear();
  PumpFor(300);
  Gesture(AtOne, {[&] { SendPointer(AtOne, MOUSEEVENTF_LEFTUP); },
                  [&] { SendPointer(AtTwo, MOUSEEVENTF_LEFTDOWN); },
                  [&] { SendPointer(AtTwo, MOUSEEVENTF_LEFTUP); }, [] {}});
  EXPECT_EQ((std::vector<int>{1, 2}), gOpened) << "another button's menu opens";
  EXPECT_TRUE(gMenuOpenAtEnd);
}

TEST(MultiPopup, BuildsNestedPopupsNumberedInListOrder) {
  TFlexList<LString<char>> texts;
  for (char const* text : {"Edit\\Copy", "Edit\\Paste", "File", "\\\\", "edit\\\\Cut", "Edit"}) {
    texts.Append(new LString<char>(text));
  }
  // Numbers follow the list, starting at 100: Copy 100, Paste 101, File 102, the backslashes alone
  // 103, Cut 104 and the plain Edit 105. The last argument, 102, is the number of the item to be
  // checked, here File.
  MultiPopup popup(texts, 100, 102);
  HMENU const menu = popup.GetPopup()->GetHandle();
  ASSERT_EQ(3, GetMenuItemCount(menu));
  EXPECT_EQ("Edit", ItemText(menu, 0)) << "a folder sorts before an item of its name";
  HMENU const edit = GetSubMenu(menu, 0);
  ASSERT_NE(nullptr, edit);
  ASSERT_EQ(3, GetMenuItemCount(edit));
  EXPECT_EQ("Copy", ItemText(edit, 0));
  EXPECT_EQ(100u, GetMenuItemID(edit, 0));
  EXPECT_EQ("Cut", ItemText(edit, 1)) << "runs of backslashes count as one, case ignored";
  EXPECT_EQ(104u, GetMenuItemID(edit, 1)) << "the blank text still took its number";
  EXPECT_EQ(101u, GetMenuItemID(edit, 2));
  EXPECT_EQ("Edit", ItemText(menu, 1));
  EXPECT_EQ(105u, GetMenuItemID(menu, 1));
  EXPECT_EQ("File", ItemText(menu, 2));
  EXPECT_EQ(102u, GetMenuItemID(menu, 2));
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(edit, 0, MF_BYPOSITION) & MF_CHECKED);
  // The index is the place in the list counted from 0, not the menu number, and the answer is the
  // part after the last backslash.
  EXPECT_STREQ("Paste", MultiPopup::GetToken(texts, 1).c_str());
  EXPECT_STREQ("File", MultiPopup::GetToken(texts, 2).c_str());
}

TEST(ToolBox, LaysItsGadgetsOutInAGridOfEqualCells) {
  // Three columns are fixed and -1 leaves the rows to follow from the count: seven gadgets need
  // three rows, the last holding one. Widths run from 10 to 16 and heights from 20 down to 14, so
  // the cells are 16 by 20.
  TToolBox box(nullptr, 3, -1);
  for (int i = 0; i < 7; ++i) {
    box.InsertGadget(*new TBox(10 + i, 20 - i));
  }
  EXPECT_EQ(3, box.GetNumRows());
  EXPECT_EQ(3, box.GetNumColumns());
  TSize size;
  box.GetDesiredSize(size);
  EXPECT_EQ(TSize(3 * 16, 3 * 20), size);
  // There is no window here to supply a size, so the desired one is stored by hand before tiling.
  box.GetAttr().W = size.cx;
  box.GetAttr().H = size.cy;
  box.TileGadgets();
  EXPECT_EQ(TRect(16, 0, 32, 20), box[1]->GetBounds());
  EXPECT_EQ(TRect(0, 40, 16, 60), box[6]->GetBounds());

  TToolBox pair(nullptr, 2, -1);
  for (int i = 0; i < 4; ++i) {
    auto* const button = new TButtonGadget(0, 10 + i, TButtonGadget::Command, true);
    pair.InsertGadget(*button);
    EXPECT_FALSE(button->GetNotchCorners());
  }
  pair.SetDirection(TGadgetWindow::Vertical);
  EXPECT_EQ(2, pair.GetNumRows()) << "two columns become two rows";
  EXPECT_EQ(2, pair.GetNumColumns());
}

TEST_F(MenuBarTest, AMenuGadgetOpensItsCopyAtItsCornerAndSendsTheChoiceToItsTarget) {
  TMenu menu(AutoDelete);
  menu.AppendMenu(MF_STRING, 301, "Recent");
  menu.AppendMenu(MF_STRING, 302, "Other");
  auto* const bar = new TControlBar(&Host);
  bar->GetAttr().W = 300;
  auto* const gadget = new TMenuGadget(menu, &Host, 9, TGadget::Raised, nullptr);
  bar->InsertGadget(*gadget);
  ASSERT_TRUE(bar->Create());
  PumpFor(30);
  TPoint corner = gadget->GetBounds().TopLeft();
  bar->ClientToScreen(corner);
  TPoint centre = gadget->GetBounds().CenterPoint();
  bar->ClientToScreen(centre);
  // The handle comes from the gadget's popup, not from the menu above, since the gadget shows its
  // own copy. MenuCallback has no part in this test, so FirstItem could not find the item.
  HMENU const popup = gadget->GetPopup()->GetHandle();
  RECT first{};
  // Besides giving the point to click, this leaves the rectangle in first, which the corner checks
  // read after the menu has gone and can no longer be measured.
  auto item = [&] {
    GetMenuItemRect(nullptr, popup, 0, &first);
    return POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  };
  Gesture(centre,
          {[&] { SendPointer(centre, MOUSEEVENTF_LEFTUP); }, [&] { SendPointer(item(), 0); },
           [&] { SendPointer(item(), MOUSEEVENTF_LEFTDOWN); },
           [&] { SendPointer(item(), MOUSEEVENTF_LEFTUP); }, [] {}});
  EXPECT_FALSE(gMenuOpenAtEnd);
  PumpUntil([&] { return Host.CountCommands(301) == 1; }, 1000);
  EXPECT_EQ(1, Host.CountCommands(301)) << "the chosen item went to the target";
  // Allows for the popup's frame between its corner and its first item; with an edge of 2 pixels
  // this is 6.
  int const slack = 2 * GetSystemMetrics(SM_CXEDGE) + 2;
  EXPECT_GE(first.left, corner.x);
  EXPECT_LE(first.left, corner.x + slack) << "the popup opened at the gadget's corner";
  EXPECT_GE(first.top, corner.y);
  EXPECT_LE(first.top, corner.y + slack);
}

TEST_F(MenuBarTest, ABitmapMenuButtonRunsItsOwnCommandBeforeTheChosenOne) {
  auto* const bar = new TControlBar(&Host);
  bar->GetAttr().W = 300;
  auto* const button = new TBitmapButtonGadgetForMenu(TResId(0), 77, &MenuCallback, kOneGerms, 1);
  button->SetText("Both");
  bar->InsertGadget(*button);
  ASSERT_TRUE(bar->Create());
  PumpFor(30);
  TPoint centre = button->GetBounds().CenterPoint();
  bar->ClientToScreen(centre);
  Gesture(centre, {[] {}, [] { SendPointer(FirstItem(), 0); },
                   [] { SendPointer(FirstItem(), MOUSEEVENTF_LEFTUP); }, [] {}});
  EXPECT_EQ((std::vector<int>{1}), gOpened);
  // Both numbers arrive through MenuCallback: 77 is the button's own and 101 the first item's, so
  // the order in the list is the order of the calls.
  EXPECT_EQ((std::vector<int>{77, 101}), gExecuted) << "its own command first";
  EXPECT_FALSE(gMenuOpenAtEnd);
}

class ToolBoxWindowTest : public THostTest {};

TEST_F(ToolBoxWindowTest, AToolBoxWindowTakesTheSizeOfItsGridAsItGrows) {
  auto* const box = new TToolBox(&Host, 3, -1);
  for (int i = 0; i < 7; ++i) {
    box->InsertGadget(*new TBox(10 + i, 20 - i));
  }
  ASSERT_TRUE(box->Create());
  PumpFor(20);
  EXPECT_EQ(3 * 16, box->GetClientRect().Width());
  EXPECT_EQ(3 * 20, box->GetClientRect().Height());

  // The eighth gadget still fits in three rows, but its width of 30 widens the cells from 16 to
  // 30, while its height of 5 leaves them at 20. Index 7 is row 2, column 1, hence the corner at
  // 30, 40.
  box->InsertGadget(*new TBox(30, 5));
  box->LayoutSession();
  EXPECT_EQ(3 * 30, box->GetClientRect().Width()) << "the widest gadget sets the cells";
  EXPECT_EQ(3 * 20, box->GetClientRect().Height());
  EXPECT_EQ(TRect(30, 40, 60, 60), (*box)[7]->GetBounds()) << "row by row";
}

TEST(MenuGadget, TakesItsTextFromTheMenusFirstItem) {
  TMenu menu(AutoDelete);
  menu.AppendMenu(MF_STRING, 301, "Recent");
  menu.AppendMenu(MF_STRING, 302, "Other");
  // No target and no window are needed, because the text and the copied menu are read straight
  // from the gadget.
  TMenuGadget gadget(menu, nullptr, 7, TGadget::Raised, nullptr);
  EXPECT_STREQ("Recent", gadget.GetText());
  EXPECT_EQ(2, gadget.GetPopup()->GetMenuItemCount());
}

} // namespace
