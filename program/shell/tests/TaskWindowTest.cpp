// The task window as a person uses it: opened and toggled by the desktop's
// commands, a row per task with its cells, the context menu's commands on
// the focused row, the settings of "StatusWindow", and the load graph's
// drawing worked out for given samples.
#include "program/shell/TaskWindow.h"

#include "foundation/persistence/TConfig.h"
#include "framework/controls/TSftKits.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/BackgroundTasks.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/BackgroundTestTask.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

using TaskTest::TGate;
using TaskTest::TTestTask;
using TaskTest::WaitUntil;

namespace {

// Once a popup menu is open, a timer reads it and clicks the item with the
// id: the menu opens under the pointer, where the keyboard's first step
// would not be the first item.
UINT ClickChoice = 0;
std::vector<ProgramTest::TMenuItemSeen>* ClickSeen = nullptr;
bool ClickDone = false;

// Timer callback that runs inside the menu's own message loop, which holds up the test's code
// until the menu closes. Each tick looks for an open popup; once one is found the timer is killed,
// the items are read before anything is clicked, and the item with ClickChoice is clicked with
// real mouse input.
void CALLBACK ClickFromPopup(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND window = nullptr;
  // "#32768" is the window class of popup menus. The search goes on past each hidden window of
  // that class until a visible one or none is found.
  do {
    window = ::FindWindowExA(nullptr, window, "#32768", nullptr);
  } while (window && !::IsWindowVisible(window));
  // No menu is open yet; the timer stays alive and the next tick tries again.
  if (!window) {
    return;
  }
  ::KillTimer(nullptr, timer);
  auto const menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
  *ClickSeen = ProgramTest::ReadMenu(menu);
  // Says that the menu was seen, not that its command has arrived; ChooseAt goes on pumping for
  // the latter.
  ClickDone = true;
  int const count = ::GetMenuItemCount(menu);
  // When no item has the id, the loop runs out and Escape closes the menu, which would otherwise
  // keep its message loop running.
  for (int position = 0; position < count; ++position) {
    if (::GetMenuItemID(menu, position) != ClickChoice) {
      continue;
    }
    RECT item{};
    ::GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &item);
    INPUT input[2] = {};
    for (INPUT& in : input) {
      in.type = INPUT_MOUSE;
      // Absolute mouse input counts from 0 to 65535 across the primary screen. On a width of 1920,
      // an item centred at 960 gives 960 * 65535 / 1919 = 32784.
      in.mi.dx = ((item.left + item.right) / 2) * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
      in.mi.dy = ((item.top + item.bottom) / 2) * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    // The pointer moves onto the item first, so that the press lands there; the second entry is
    // then reused for the release.
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    ::SendInput(2, input, sizeof(INPUT));
    input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &input[1], sizeof(INPUT));
    return;
  }
  ::keybd_event(VK_ESCAPE, 0, 0, 0);
  ::keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
}

// Gives each test default settings and a visible desk window at the screen's corner. Mouse input
// is real, so the windows must be on screen, and messages must be pumped for a click to have an
// effect.
class TaskWindow : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    // The settings are shared by all tests, so what an earlier one left, such as LastTab or a
    // moved placement, is cleared here. Loading from an empty config then fills in the defaults.
    TaskWindowSettings() = TTaskWindowSettings();
    TConfig empty("Carvossa", TConfig::M_None);
    LoadStatusWindowSettings(empty);
    Desk = new TWindow(nullptr, "desk");
    Desk->GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Desk->GetAttr().X = 0;
    Desk->GetAttr().Y = 0;
    Desk->GetAttr().W = 700;
    Desk->GetAttr().H = 500;
    ASSERT_TRUE(Desk->Create());
  }
  void TearDown() override {
    // The task window is closed and its messages pumped while Desk still exists, because it is
    // looked up through Desk.
    ShowTaskWindow(Desk, -1, false, nullptr, true);
    UvelleTest::PumpFor(50);
    Desk->Destroy();
    delete Desk;
    // A test that stopped early may leave tasks waiting at the gate. They were given a pointer to
    // Gate, so they are let through and must have ended before the fixture is destroyed.
    Gate.Release(100);
    EXPECT_TRUE(WaitUntil([] { return TaskQueue::RunningCount() == 0; }));
    TLanguageFilesTest::TearDown();
  }
  // Looked up anew on each call, because closing and reopening makes another window. Null while
  // the task window is closed.
  TStatusClientWindow* Client() {
    BackgroundTaskWindow* const window = FindTaskWindow(Desk);
    return window ? window->GetStatusClient() : nullptr;
  }
  // Clicks a tab of the strip as a person does.
  void ClickTab(int index) {
    HWND const tabs = Client()->GetTabs()->GetHandle();
    SFTTABS_TAB tab{};
    ASSERT_TRUE(::SendMessageA(tabs, SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(&tab)));
    POINT point{tab.Left + tab.Width / 2, tab.Top + tab.Height / 2};
    ::ClientToScreen(tabs, &point);
    UvelleTest::MoveMouseTo(point);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
  }
  // Right-clicks the first row and chooses the command from the menu as a
  // person does; answers the menu's items as they were shown.
  std::vector<ProgramTest::TMenuItemSeen> ChooseOnRow(UINT command) {
    ODListWindow* const list = Client()->GetList();
    TRect row;
    EXPECT_TRUE(list->GetItemRect(0, row, LVIR_BOUNDS));
    POINT point{row.left + 30, (row.top + row.bottom) / 2};
    ::ClientToScreen(list->GetHandle(), &point);
    return ChooseAt(point, command);
  }
  // Right-clicks the screen point and chooses the command from the menu
  // that opens there.
  std::vector<ProgramTest::TMenuItemSeen> ChooseAt(POINT point, UINT command) {
    std::vector<ProgramTest::TMenuItemSeen> seen;
    ClickChoice = command;
    ClickSeen = &seen;
    ClickDone = false;
    // Set before the right click, since the menu's message loop holds the test once the menu
    // opens. If no menu opens, the timer is still running after the wait; killing it then keeps a
    // late tick from writing through ClickSeen once seen is gone.
    UINT_PTR const timer = ::SetTimer(nullptr, 0, 60, &ClickFromPopup);
    UvelleTest::MoveMouseTo(point);
    UvelleTest::MouseButton(MOUSEEVENTF_RIGHTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(UvelleTest::PumpUntil([] { return ClickDone; }));
    ::KillTimer(nullptr, timer);
    UvelleTest::PumpFor(150);
    return seen;
  }
  TWindow* Desk = nullptr;
  TGate Gate;
};

} // namespace

TEST(TaskWindowSettingsFile, DefaultsAndAStoredRectangleOffEveryMonitor) {
  TaskWindowSettings() = TTaskWindowSettings();
  TConfig config("Carvossa", TConfig::M_None);
  LoadStatusWindowSettings(config);
  TTaskWindowSettings const& s = TaskWindowSettings();
  EXPECT_EQ(100, s.Zoom);
  EXPECT_TRUE(s.Dir);
  // All four option bits are set: 1, 2 and 4 for the three components and 8 for smoothing.
  EXPECT_EQ(15, s.Options);
  EXPECT_EQ(100, s.Placement.rcNormalPosition.left);
  EXPECT_EQ(100, s.Placement.rcNormalPosition.top);
  EXPECT_EQ(500, s.Placement.rcNormalPosition.right);
  EXPECT_EQ(350, s.Placement.rcNormalPosition.bottom);
  EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), s.Placement.showCmd);
  int const columns[4] = {100, 100, 100, 150};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(columns[i], s.Columns[i]);
  }
  config.MoveDown("StatusWindow");
  // A 400 by 300 rectangle beginning at 30000, 30000 lies off the monitors. The whole default
  // rectangle comes back, yet Zoom and ColBoost of the same group are still taken.
  config.SetValue(30000, "X");
  config.SetValue(30000, "Y");
  config.SetValue(30400, "X2");
  config.SetValue(30300, "Y2");
  config.SetValue(200, "Zoom");
  config.SetValue(120, "ColBoost");
  config.MoveUp();
  LoadStatusWindowSettings(config);
  EXPECT_EQ(100, s.Placement.rcNormalPosition.left) << "a rectangle off every monitor";
  EXPECT_EQ(350, s.Placement.rcNormalPosition.bottom);
  EXPECT_EQ(200, s.Zoom);
  EXPECT_EQ(120, s.Columns[3]);
  TConfig saved("Carvossa", TConfig::M_None);
  TaskWindowSettings().Columns[1] = 77;
  SaveStatusWindowSettings(saved);
  saved.MoveDown("StatusWindow");
  EXPECT_EQ(77, saved.GetValue(0, "ColProg"));
  EXPECT_EQ(200, saved.GetValue(0, "Zoom"));
  // The rectangle saved is the one in use, so X2 is 500 and not the rejected 30400.
  EXPECT_EQ(500, saved.GetValue(0, "X2"));
}

TEST_F(TaskWindow, ToggleReopensAtTheLastTabAndTheStoredPlacement) {
  BackgroundTaskWindow* const window = ShowTaskWindow(Desk, -1, true, nullptr, true);
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, window->GetHandle());
  EXPECT_TRUE(TaskWindowSettings().Open);
  EXPECT_EQ(kTaskWindowId, ::GetWindowLongPtrA(window->GetHandle(), GWLP_ID));
  char title[64] = {};
  ::GetWindowTextA(window->GetHandle(), title, sizeof title);
  EXPECT_STREQ(ProgramText(589), title);
  RECT opened;
  ::GetWindowRect(window->GetHandle(), &opened);
  EXPECT_EQ(100, opened.left) << "the default rectangle";
  EXPECT_EQ(500, opened.right);
  ASSERT_NE(nullptr, Client()->GetList());
  ClickTab(1);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return Client()->GetGraph() != nullptr; }));
  EXPECT_EQ(nullptr, Client()->GetList()) << "one page at a time";
  ::MoveWindow(window->GetHandle(), 150, 120, 420, 300, TRUE);
  EXPECT_EQ(nullptr, ShowTaskWindow(Desk, -1, false, nullptr, true));
  // The window goes away while messages are pumped. Its placement and tab are kept: left 150 plus
  // width 420 gives the right edge of 570 expected on reopening.
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return FindTaskWindow(Desk) == nullptr; }));
  EXPECT_FALSE(TaskWindowSettings().Open);
  EXPECT_EQ(1, TaskWindowSettings().LastTab);
  BackgroundTaskWindow* const again = ShowTaskWindow(Desk, -1, true, nullptr, true);
  ASSERT_NE(nullptr, again);
  RECT reopened;
  ::GetWindowRect(again->GetHandle(), &reopened);
  EXPECT_EQ(150, reopened.left);
  EXPECT_EQ(120, reopened.top);
  EXPECT_EQ(570, reopened.right);
  EXPECT_NE(nullptr, Client()->GetGraph()) << "the last selected tab";
  EXPECT_EQ(1, ::SendMessageA(Client()->GetTabs()->GetHandle(), SFTTABSM_GETCURRENTTAB, 0, 0));
  // The show-tasks command on the open window selects the first tab.
  EXPECT_EQ(again, ShowTaskWindow(Desk, 0, true, nullptr, true));
  EXPECT_NE(nullptr, Client()->GetList());
  EXPECT_EQ(0, TaskWindowSettings().LastTab);
}

TEST_F(TaskWindow, RowsShowEachTasksCellsAndFollowTheRegistry) {
  ShowTaskWindow(Desk, 0, true, nullptr, true);
  ODListWindow* const list = Client()->GetList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, list->GetItemCount());
  // The task has four steps, so a Done of 2 shows 50.00 %, and a Done of 4 replaces the percentage
  // by a text.
  auto* const task = new TTestTask("Saving song.wav", &Gate, 4);
  EnqueueTask(task);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return list->GetItemCount() == 1; }, 3000));
  EXPECT_EQ(reinterpret_cast<LPARAM>(ThreadRegistry::At(0)),
            TListWindItem(*list, 0, 0, LVIF_PARAM).GetItemData())
      << "the row carries its controller's whole address";
  EXPECT_STREQ("Saving song.wav", GetTaskColumnText(0, 0, nullptr).c_str());
  float progress = -1;
  EXPECT_STREQ("0.00 %", GetTaskColumnText(0, 1, &progress).c_str());
  EXPECT_EQ(0.0f, progress);
  EXPECT_STREQ("?", GetTaskColumnText(0, 2, nullptr).c_str()) << "no prediction yet";
  EXPECT_STREQ(ProgramText(587), GetTaskColumnText(0, 3, nullptr).c_str());
  task->Done = 2;
  EXPECT_STREQ("50.00 %", GetTaskColumnText(0, 1, nullptr).c_str());
  task->Done = 4;
  EXPECT_STREQ(ProgramText(583), GetTaskColumnText(0, 1, &progress).c_str());
  EXPECT_EQ(1.0f, progress);
  EXPECT_STREQ("", GetTaskColumnText(1, 0, nullptr).c_str());
  Gate.Release(1);
  EXPECT_TRUE(UvelleTest::PumpUntil([&] { return list->GetItemCount() == 0; }, 3000))
      << "a task that ends leaves the list";
}

TEST_F(TaskWindow, ContextMenuCommandsActOnTheFocusedTask) {
  ShowTaskWindow(Desk, 0, true, nullptr, true);
  ODListWindow* const list = Client()->GetList();
  auto* const task = new TTestTask("work", &Gate);
  task->StopAtGate = false;
  EnqueueTask(task);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return list->GetItemCount() == 1; }, 3000));
  // Usable until the gate is released and the task ends, so each check of the controller comes
  // before that.
  TThreadController* const controller = ThreadRegistry::At(0);
  std::vector<ProgramTest::TMenuItemSeen> seen = ChooseOnRow(kCmTaskPause);
  EXPECT_FALSE(controller->IsRunning()) << "755 pauses the focused task";
  ASSERT_NE(nullptr, ProgramTest::FindMenuItem(seen, kCmTaskPause));
  EXPECT_EQ(ProgramText(582), ProgramTest::FindMenuItem(seen, kCmTaskPause)->Text);
  EXPECT_FALSE(ProgramTest::FindMenuItem(seen, kCmTaskStop)->Grayed);
  EXPECT_STREQ(ProgramText(585), GetTaskColumnText(0, 3, nullptr).c_str());
  // The menu's other commands reach the client as the menu sends them.
  HWND const client = Client()->GetHandle();
  // Posted messages are handled while pumping, so the effect can be checked when the lambda
  // returns.
  auto command = [&](int id) {
    ::PostMessageA(client, WM_COMMAND, static_cast<WPARAM>(id), 0);
    UvelleTest::PumpFor(50);
  };
  command(kCmTaskLevel2);
  EXPECT_TRUE(controller->IsRunning()) << "a new priority resumes a paused task";
  EXPECT_EQ(2, controller->GetPriorityLevel());
  command(kCmTaskPauseAll);
  EXPECT_FALSE(controller->IsRunning());
  command(kCmTaskPauseAll);
  EXPECT_TRUE(controller->IsRunning()) << "756 resumes all when all are paused";
  command(kCmTaskStop);
  EXPECT_TRUE(controller->IsStopRequested());
  EXPECT_STREQ(ProgramText(584), GetTaskColumnText(0, 3, nullptr).c_str());
  // Stop has been requested but the gate still holds the task, so there is time to show that pause
  // and the other two levels change nothing: it keeps running at level 2.
  for (int id : {kCmTaskPause, kCmTaskLevel0, kCmTaskLevel1}) {
    command(id);
  }
  EXPECT_TRUE(controller->IsRunning()) << "a stopping task ignores pause";
  EXPECT_EQ(2, controller->GetPriorityLevel()) << "and priorities";
  Gate.Release(1);
  EXPECT_TRUE(UvelleTest::PumpUntil([&] { return list->GetItemCount() == 0; }, 3000));
  EXPECT_EQ(1, Gate.Stopped());
}

// Each command builds on the state left by the one before, so the order of the cases matters. The
// component commands clear bits 1, 2 and 4, and smoothing clears 8: 15 becomes 14, 12, 8 and 0.
// Zoom and direction end where they began, which the check marks tested after the loop rely on.
TEST_F(TaskWindow, EveryGraphCommandOfItsMenuChangesTheSettingItChecks) {
  ShowTaskWindow(Desk, 1, true, nullptr, true);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return Client()->GetGraph() != nullptr; }));
  TTaskWindowSettings const& s = TaskWindowSettings();
  ASSERT_EQ(15, s.Options);
  ASSERT_EQ(100, s.Zoom);
  struct TCase {
    UINT Id;
    int Options;
    int Zoom;
    bool Dir;
  } const cases[] = {
      {kCmGraphComponent1, 14, 100, true}, {kCmGraphComponent2, 12, 100, true},
      {kCmGraphComponent3, 8, 100, true},  {kCmGraphSmooth, 0, 100, true},
      {kCmGraphZoom50, 0, 50, true},       {kCmGraphZoom200, 0, 200, true},
      {kCmGraphZoom400, 0, 400, true},     {kCmGraphZoom100, 0, 100, true},
      {kCmGraphColumns, 0, 100, false},    {kCmGraphRows, 0, 100, true},
  };
  for (TCase const& c : cases) {
    RECT graph{};
    ::GetWindowRect(Client()->GetGraph()->GetHandle(), &graph);
    std::vector<ProgramTest::TMenuItemSeen> const seen =
        ChooseAt(POINT{(graph.left + graph.right) / 2, (graph.top + graph.bottom) / 2}, c.Id);
    // Items are read before the click, so their marks show the state before the command; the
    // effect is read from s instead.
    ProgramTest::TMenuItemSeen const* const item = ProgramTest::FindMenuItem(seen, c.Id);
    ASSERT_NE(nullptr, item) << c.Id;
    EXPECT_FALSE(item->Grayed) << c.Id;
    EXPECT_EQ(c.Options, s.Options) << c.Id;
    EXPECT_EQ(c.Zoom, s.Zoom) << c.Id;
    EXPECT_EQ(c.Dir, s.Dir) << c.Id;
  }
  // The menu shows the state it left (and closes, asked for an id it
  // lacks): the last choices checked, the components cleared.
  RECT graph{};
  ::GetWindowRect(Client()->GetGraph()->GetHandle(), &graph);
  std::vector<ProgramTest::TMenuItemSeen> const seen =
      ChooseAt(POINT{(graph.left + graph.right) / 2, (graph.top + graph.bottom) / 2}, 1);
  struct TMark {
    UINT Id;
    bool Checked;
  } const marks[] = {{kCmGraphRows, true},        {kCmGraphColumns, false},
                     {kCmGraphZoom100, true},     {kCmGraphZoom400, false},
                     {kCmGraphComponent1, false}, {kCmGraphSmooth, false}};
  for (TMark const& mark : marks) {
    ProgramTest::TMenuItemSeen const* const item = ProgramTest::FindMenuItem(seen, mark.Id);
    ASSERT_NE(nullptr, item) << mark.Id;
    EXPECT_EQ(mark.Checked, item->Checked) << mark.Id;
  }
}

TEST_F(TaskWindow, ColumnWidthsAreReadBackWhenThePageGoes) {
  ShowTaskWindow(Desk, 0, true, nullptr, true);
  ODListWindow* const list = Client()->GetList();
  EXPECT_EQ(150, list->GetColumnWidth(3));
  list->SetColumnWidth(0, 180);
  // Selecting tab 1 replaces the list page. The changed width has to be taken from the control at
  // that point, since it goes with the page.
  ShowTaskWindow(Desk, 1, true, nullptr, true);
  EXPECT_EQ(180, TaskWindowSettings().Columns[0]);
}

// Option 2 draws the second component alone. At 200 percent zoom the plot's 388 pixels stand for a
// load of 50 percent, so 0.5 * 2 * 388 = 388 and the bar runs from 13 to 401. The labels divide 50
// percent into quarters. Five samples leave 5 - 1 - 1 = 3 rows, 2 pixels apart. The value text
// gives the load itself, not the zoomed length.
TEST(PerfGraph, AtTwoHundredPercentHalfLoadReachesTheEndOfThePlot) {
  std::vector<TPerfSample> samples(5, TPerfSample{0, 0.5f, 0});
  TPerfGraphPlan const plan = PlanPerfGraph(samples.data(), 5, 412, 300, 2, 200, true);
  std::vector<std::string> const expected = {"0%", "12.5%", "25%", "37.5%", "50%"};
  ASSERT_EQ(5u, plan.LabelBoxes.size());
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(expected[k], plan.Labels[k]);
  }
  EXPECT_EQ(412 - 12, plan.GridLines[4].left) << "the last label sits at the plot's end";
  ASSERT_EQ(3u, plan.Fills.size()) << "n - w - 1 rows";
  EXPECT_EQ(13, plan.Fills[0].Rect.left);
  EXPECT_EQ(13 + 388, plan.Fills[0].Rect.right);
  EXPECT_EQ(17, plan.Fills[0].Rect.top);
  EXPECT_EQ(19, plan.Fills[1].Rect.top);
  EXPECT_STREQ("50.0%", plan.ValueText.c_str());
}

// Rows are n - w - 1, with w 7 when bit 8 asks for smoothing and 1 otherwise: 9 smoothed samples
// give 1 row and 8 give none; unsmoothed, 3 give 1 and 2 give none. The value text needs at least
// two samples. A row has one fill for each of the three components.
TEST(PerfGraph, SmoothingNeedsNineSamplesAndOneSampleHasNoValue) {
  std::vector<TPerfSample> samples(9, TPerfSample{0.1f, 0.1f, 0.1f});
  struct TCase {
    int Count;
    int Options;
    size_t Rows;
    bool Text;
  };
  for (TCase const c : {TCase{8, 15, 0, true}, TCase{9, 15, 1, true}, TCase{1, 7, 0, false},
                        TCase{0, 7, 0, false}, TCase{2, 7, 0, true}, TCase{3, 7, 1, true}}) {
    TPerfGraphPlan const plan =
        PlanPerfGraph(samples.data(), c.Count, 300, 200, c.Options, 100, true);
    EXPECT_EQ(c.Rows * 3, plan.Fills.size()) << c.Count << " samples, options " << c.Options;
    EXPECT_EQ(c.Text, plan.HasValueText) << c.Count;
  }
  TPerfGraphPlan const none = PlanPerfGraph(samples.data(), 9, 300, 200, 8, 100, true);
  // With the components off, the plan may hold no fills or fills of zero width; both draw nothing.
  EXPECT_TRUE(none.Fills.empty() || none.Fills[0].Rect.right == none.Fills[0].Rect.left);
  EXPECT_STREQ("0.0%", none.ValueText.c_str()) << "all three components off";
}

// Direction false draws columns. The grid runs from 212 up to 12, so 200 pixels are 100 percent
// and 0.25 takes 50: the first fill spans 211 to 161 and the second stands on it. Four samples
// give 4 - 1 - 1 = 2 columns of two components, hence four fills, with the second column 2 pixels
// to the left.
TEST(PerfGraph, ColumnsGrowUpwardAndANarrowWindowDrawsOnlyWhatFits) {
  std::vector<TPerfSample> samples(4, TPerfSample{0.25f, 0.25f, 0});
  TPerfGraphPlan const plan = PlanPerfGraph(samples.data(), 4, 300, 220, 3, 100, false);
  ASSERT_EQ(5u, plan.LabelBoxes.size());
  EXPECT_EQ(212, plan.GridLines[0].top);
  EXPECT_EQ(12, plan.GridLines[4].top);
  ASSERT_EQ(4u, plan.Fills.size());
  EXPECT_EQ(270, plan.Fills[0].Rect.left);
  EXPECT_EQ(211, plan.Fills[0].Rect.bottom);
  EXPECT_EQ(211 - 50, plan.Fills[0].Rect.top);
  EXPECT_EQ(plan.Fills[0].Rect.top, plan.Fills[1].Rect.bottom) << "stacked";
  EXPECT_EQ(268, plan.Fills[2].Rect.left);
  // Without samples the scale is still planned: all five labels at a width of 40, none at 20.
  EXPECT_EQ(5u, PlanPerfGraph(samples.data(), 0, 40, 200, 7, 100, true).LabelBoxes.size());
  EXPECT_EQ(0u, PlanPerfGraph(samples.data(), 0, 20, 200, 7, 100, true).LabelBoxes.size());
}
