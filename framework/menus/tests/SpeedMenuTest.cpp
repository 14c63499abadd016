/*
 * Checks speed menus against the Win32 menus they build, reading the result back through the HMENU
 * instead of trusting the wrapper. Table-built menus report to Record, which logs calls in gCalls
 * and alters items through the enabler; the tests compare that log and the menu's flattened text.
 * The last test runs a tracked menu: timers queue key strokes before Execute blocks, TakeCommand
 * then looks for a posted command, and Settle must run before the next menu so that old timers and
 * input cannot disturb it.
 */
#include "framework/menus/TSpeedMenu.h"

#include "foundation/system/TModule.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The items' texts, "-" for a separator and a popup's items in brackets.
std::string Items(HMENU menu) {
  std::string text;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char item[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
    // The popup test must come before the separator test. For a popup, GetMenuState puts the item
    // count in the high byte, so a popup of eight items gives 0x800, the same bit as MF_SEPARATOR.
    if (HMENU const popup = GetSubMenu(menu, i)) {
      text += std::string(item) + "[" + Items(popup) + "]";
    } else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      text += "-";
    } else {
      text += item;
    }
  }
  return text;
}

// GetMenuState answers -1, with all flag bits set, for an id it cannot find, so a flag test means
// something only for an id known to be in the menu.
UINT State(HMENU menu, UINT id) {
  return GetMenuState(menu, id, MF_BYCOMMAND);
}

// Opcode and index of each Record call, in order. It is shared by the tests, so a test that
// compares the whole log clears it first.
std::vector<std::pair<int, int>> gCalls;
bool gExecuteAnswer = false;

// The callback of the table menus. For MenuExecute the answer tells whether the command was dealt
// with here; for other opcodes it is true.
bool Record(LONG_PTR userData, int index, EMenuOpcode opcode, void*, TSpeedMenuEnabler* enabler,
            TSpeedMenu*) {
  EXPECT_EQ(userData, static_cast<LONG_PTR>(0x1234));
  gCalls.emplace_back(opcode, index);
  if (opcode == MenuSetUpItem && enabler) {
    // An enabler starts unhandled, and a single setter call is enough to mark it handled. Ids
    // other than 10, 11 and 12 return early because nothing was set on them.
    EXPECT_FALSE(enabler->GetHandled());
    if (enabler->GetId() == 10) {
      enabler->SetCheck(true);
    } else if (enabler->GetId() == 11) {
      enabler->Enable(false);
      enabler->SetText("Eleven");
    } else if (enabler->GetId() == 12) {
      enabler->SetRadioCheck(true);
    } else {
      return true;
    }
    EXPECT_TRUE(enabler->GetHandled());
  }
  if (opcode == MenuExecute) {
    return gExecuteAnswer;
  }
  return true;
}

char const* const kTenText = "Ten";

TEST(SpeedMenuTest, AGermTableBuildsItsItemsThroughTheCallback) {
  TSpeedMenuGerm const germs[] = {
      {10, &kTenText, nullptr, 0, 0, nullptr, nullptr},
      {TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr},
      {11, nullptr, "Plain", 0, TSpeedMenu::ItemDefault, nullptr, nullptr},
      {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
  };
  gCalls.clear();
  TSpeedMenu menu(Record, germs, 0x1234, nullptr);
  // Opcode 1 comes for each of the four rows, separator and end mark included. Opcode 0 follows
  // only for rows 0 and 2, the two that are commands.
  EXPECT_EQ(gCalls,
            (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {1, 1}, {1, 2}, {0, 2}, {1, 3}}));
  // The callback's "Eleven" has replaced the table's "Plain".
  EXPECT_EQ(Items(menu.Handle()), "Ten-Eleven");
  EXPECT_NE(State(menu.Handle(), 10) & MF_CHECKED, 0u);
  EXPECT_NE(State(menu.Handle(), 11) & MF_GRAYED, 0u);
  // Item 11 is greyed, and without GMDI_USEDISABLED the search would pass over disabled items.
  EXPECT_EQ(GetMenuDefaultItem(menu.Handle(), FALSE, GMDI_USEDISABLED), 11u);

  // A submenu germ makes a child speed menu with the same user data.
  TSpeedMenuGerm const inner[] = {
      {12, nullptr, "Twelve", 0, 0, nullptr, nullptr},
      {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
  };
  TSpeedMenuGerm const outer[] = {
      {TSpeedMenuGerm::SubMenu, nullptr, "More", 0, 0, Record, inner},
      {13, nullptr, "Owner", 1, 0, nullptr, nullptr},
      {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
  };
  TSpeedMenu nested(Record, outer, 0x1234, nullptr);
  // The owner-drawn item 13 has no string for GetMenuStringA to return, so it adds nothing here.
  EXPECT_EQ(Items(nested.Handle()), "More[Twelve]");
  ASSERT_NE(nested.GetSubMenu(0), nullptr);
  EXPECT_EQ(nested.GetSubMenu(0)->Handle(), GetSubMenu(nested.Handle(), 0));
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoA(nested.GetSubMenu(0)->Handle(), 0, TRUE, &info));
  EXPECT_NE(info.fType & MFT_RADIOCHECK, 0u);
  EXPECT_NE(info.fState & MFS_CHECKED, 0u);
  // An owner-drawn item carries the speed menu in its item data.
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoA(nested.Handle(), 13, FALSE, &info));
  EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
  EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&nested));
}

TEST(SpeedMenuTest, ItemsChangeByCommandAndSeparatorsAreTrimmed) {
  TSpeedMenu menu(static_cast<TWindow*>(nullptr));
  menu.AppendSeparator();
  menu.Append(1, "A");
  menu.AppendSeparator();
  menu.AppendSeparator();
  menu.Append(2, "B");
  menu.AppendSeparator();
  menu.TrimSeparator();
  // The order built was -A--B-: the outer separators are gone and the double one counts once.
  EXPECT_EQ(Items(menu.Handle()), "A-B");

  menu.Append(3, "C", TSpeedMenu::ItemNewColumn);
  menu.Check(1, TSpeedMenu::RadioChecked);
  menu.Check(2, TSpeedMenu::Checked);
  menu.Disable(3);
  menu.SetString(3, "Three");
  EXPECT_EQ(std::string(menu.GetString(3).c_str()), "Three");
  EXPECT_NE(State(menu.Handle(), 1) & MF_CHECKED, 0u);
  EXPECT_NE(State(menu.Handle(), 2) & MF_CHECKED, 0u);
  EXPECT_NE(State(menu.Handle(), 3) & MF_GRAYED, 0u);
  EXPECT_NE(State(menu.Handle(), 3) & MF_MENUBARBREAK, 0u);
  menu.Remove(2);
  EXPECT_EQ(Items(menu.Handle()), "A-Three");
  // Remove takes a command id, RemoveAt a position. Taking A away leaves its separator in front.
  menu.RemoveAt(0);
  EXPECT_EQ(Items(menu.Handle()), "-Three");
  // An item with a text stays, though it starts a column.
  menu.TrimSeparator();
  EXPECT_EQ(Items(menu.Handle()), "Three");
}

TEST(SpeedMenuTest, FilesBecomeATreeOfTheirFolders) {
  TFlexList<TFileName> files;
  files.Append(new TFileName("C:\\a\\y.lab"));
  files.Append(new TFileName("C:\\a\\x.lab"));
  files.Append(new TFileName("C:\\b.lab"));
  TSpeedMenu menu(static_cast<TWindow*>(nullptr));
  unsigned short const extension[] = {'.', 'l', 'a', 'b', 0};
  menu.AppendFileTree(files, 200, extension);
  EXPECT_EQ(Items(menu.Handle()), "C:[a[xy]b]");
  HMENU const a = GetSubMenu(GetSubMenu(menu.Handle(), 0), 0);
  // Ids follow the list, not the menu: y.lab was appended first and has 200 + 0, x.lab has 200 +
  // 1, yet x is shown before y.
  EXPECT_EQ(GetMenuItemID(a, 0), 201u);
  EXPECT_EQ(GetMenuItemID(a, 1), 200u);
  EXPECT_EQ(menu.FindPopupMenu(0), 0);
  // -1 asks for the last popup, which is also the first here; a popup that does not exist gives
  // -1.
  EXPECT_EQ(menu.FindPopupMenu(-1), 0);
  EXPECT_EQ(menu.FindPopupMenu(1), -1);
  menu.RemoveSubMenu(0);
  EXPECT_EQ(Items(menu.Handle()), "");
  EXPECT_EQ(menu.GetSubMenu(0), nullptr);
}

TEST(SpeedMenuTest, AResourceMenuIsCopiedWithItsSubmenus) {
  TModule* const previous = GetLocalizedRsc();
  TModule program("test", GetModuleHandleA(nullptr));
  SetLocalizedRsc(&program, false);
  {
    TSpeedMenu menu(300, nullptr);
    EXPECT_EQ(menu.GetMenuId(), 300);
    EXPECT_EQ(Items(menu.Handle()), "&File[&Open]");
    ASSERT_NE(menu.GetSubMenu(-1), nullptr);
    EXPECT_EQ(menu.GetSubMenu(-1)->Handle(), GetSubMenu(menu.Handle(), 0));
    menu.DisableSubMenu(0);
    EXPECT_NE(GetMenuState(menu.Handle(), 0, MF_BYPOSITION) & MF_GRAYED, 0u);
  }
  // The inner block has already destroyed the menu, and program is still alive, when the earlier
  // module is put back.
  SetLocalizedRsc(previous, false);
}

TEST(SpeedMenuTest, TheBreakerSplitsLongMenusIntoColumns) {
  int const rows = GetSystemMetrics(SM_CYSCREEN) / (GetSystemMetrics(SM_CYMENU) + 1);
  // Counting from 1, two screens of items need two or three columns.
  TMenuItemBreaker breaker(1, rows * 2);
  // With 40 rows to a screen there are 80 items: 80 / 40 + 1 = 3 columns and 81 / 3 + 1 = 28 per
  // column. As counting starts at 1, the first break falls at i = 27.
  int const perColumn = (1 + rows * 2) / ((rows * 2) / rows + 1) + 1;
  std::vector<int> breaks;
  for (int i = 0; i < rows * 2; ++i) {
    if (breaker.ShouldBreak()) {
      breaks.push_back(i);
    }
  }
  ASSERT_FALSE(breaks.empty());
  EXPECT_EQ(breaks[0], perColumn - 1);
  EXPECT_LE(breaks.size(), 2u);
  // Counting from 0 never breaks.
  TMenuItemBreaker none(0, rows * 2);
  EXPECT_FALSE(none.ShouldBreak());
  EXPECT_FALSE(none.ShouldBreak());
}

// Keys typed once the tracked menu shows; a menu still open a second later
// is ended, so that a lost key fails the test instead of blocking it.
std::vector<WORD> gKeys;
// A timer without a window is dispatched by whichever message loop is running, here the menu's
// own. Killing it first makes it fire once.
void CALLBACK PressKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (WORD key : gKeys) {
    INPUT input[2] = {};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      input[i].ki.wVk = key;
      input[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  }
}
void CALLBACK EndTheMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EndMenu();
}
void TypeInMenu(std::vector<WORD> keys) {
  // A timer procedure gets no user data, so the keys travel through the global.
  gKeys = std::move(keys);
  SetTimer(nullptr, 0, 300, PressKeys);
  SetTimer(nullptr, 0, 1300, EndTheMenu);
}
// Lets the timers of the last menu end and its leftover input go.
void Settle() {
  // The closing timer is due 1000 ms after the keys, so 1200 ms outlasts it.
  DWORD const end = GetTickCount() + 1200;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Leftover commands are dropped, so the owner never acts on them.
      if (msg.message != WM_COMMAND) {
        DispatchMessageA(&msg);
      }
    }
    Sleep(10);
  }
}

class TSpeedApp : public TApplication {
public:
  TSpeedApp() : TApplication("speed", gSpeedModule, false) {}
  using TApplication::SetMainWindow;
  static TModule* gSpeedModule;
};
TModule* TSpeedApp::gSpeedModule = nullptr;

// Records what a tracked menu tells its owner.
class TMenuOwner : public TFrameWindow {
public:
  TMenuOwner() : TFrameWindow(nullptr, "owner") {
    GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    GetAttr().X = 100;
    GetAttr().Y = 100;
    GetAttr().W = 300;
    GetAttr().H = 200;
  }
  void EvCommandEnable(TCommandEnabler& enabler) override {
    Enabled.push_back(enabler.GetId());
    TFrameWindow::EvCommandEnable(enabler);
  }
  std::vector<unsigned> Enabled;
};

// Waits about half a second for a posted command and removes it undispatched; 0 means none came.
// For a menu command the high word of wParam is zero, so wParam equals the id.
int TakeCommand(HWND window) {
  MSG msg;
  for (int i = 0; i < 50; ++i) {
    if (PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      return static_cast<int>(msg.wParam);
    }
    Sleep(10);
  }
  return 0;
}

TEST(SpeedMenuTest, ATrackedMenuAnswersOrSendsTheChosenCommand) {
  UvelleTest::OnAppThread<TSpeedApp>([](TSpeedApp& app) {
    TMenuOwner owner;
    ASSERT_TRUE(owner.Create());
    app.SetMainWindow(&owner);
    SetForegroundWindow(owner.GetHandle());
    SetCursorPos(200, 200);
    TSpeedMenuGerm const germs[] = {
        {10, nullptr, "Ten", 0, 0, nullptr, nullptr},
        {TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {11, nullptr, "Eleven", 0, 0, nullptr, nullptr},
        {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    // 11 is greyed by the callback: the first item is chosen.
    gExecuteAnswer = false;
    gCalls.clear();
    TypeInMenu({VK_DOWN, VK_RETURN});
    TSpeedMenu::Execute(&owner, Record, germs, 0x1234);
    // Not executed by the callback: the main window gets it.
    EXPECT_EQ(TakeCommand(owner.GetHandle()), 10);
    // Six calls build the table, as in the first test, and two come from tracking.
    ASSERT_EQ(gCalls.size(), 8u);
    // Opcode 7 arrives even when the menu is cancelled; opcode 2 follows only after a choice and
    // carries the command id instead of a row.
    EXPECT_EQ(gCalls[6], (std::pair<int, int>{7, 0}));
    EXPECT_EQ(gCalls[7], (std::pair<int, int>{2, 10}));
    // A table menu asks no enabler, and its flag is down again.
    EXPECT_TRUE(owner.Enabled.empty());
    EXPECT_FALSE(GetUIThreadData()->SpeedMenuRunning);
    Settle();
    // Executed by the callback: nothing is posted.
    gExecuteAnswer = true;
    TypeInMenu({VK_DOWN, VK_RETURN});
    TSpeedMenu::Execute(&owner, Record, germs, 0x1234);
    EXPECT_EQ(gCalls.back(), (std::pair<int, int>{2, 10}));
    EXPECT_EQ(TakeCommand(owner.GetHandle()), 0);
    Settle();

    // Cancelled: nothing.
    gCalls.clear();
    TypeInMenu({VK_ESCAPE});
    TSpeedMenu::Execute(&owner, Record, germs, 0x1234);
    EXPECT_EQ(gCalls.back(), (std::pair<int, int>{7, 0}));
    EXPECT_EQ(TakeCommand(owner.GetHandle()), 0);
    Settle();
    // The owner is a local, so the application must let go of it before it is destroyed.
    app.SetMainWindow(nullptr);
    owner.Destroy();
  });
  UvelleTest::RestoreApp();
}

} // namespace
