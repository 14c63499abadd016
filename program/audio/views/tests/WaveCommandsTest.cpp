// The wave window's command table used as a person uses it: commands sent to
// the frame as its menu sends them, keys through the system's input queue,
// enable requests asked of the frame as its menus ask them, and the state
// of the document and its views read back.
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveDialogs.h"
#include "program/audio/views/WaveMouseTool.h"
#include "program/audio/views/WaveNavigationCommands.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveStylePresets.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/WaveStyleTestShell.h"
#include "program/shell/CommandIds.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using WaveStyleTest::TStyleShell;
using WaveStyleTest::TStyleWindowTest;

// What the frame's menus learn of one command.
class TRecordingEnabler : public TCommandEnabler {
public:
  TRecordingEnabler(unsigned id, HWND frame) : TCommandEnabler(id, frame) {}
  // The base call has to stay: the handler sweep further down reads GetHandled(), which nothing in
  // this class sets.
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  // The text is copied into a string, so it can still be compared after the handler's buffer is
  // gone.
  void SetText(char const* text) override { Text = text; }
  void SetCheck(bool check) override { Checked = check; }
  void SetImage(int image) override { Image = image; }
  // Plain and radio marks share one flag, so a test reads Checked without knowing which kind the
  // handler sets.
  void SetRadioCheck(bool check) override { Checked = check; }
  bool Enabled = false;
  bool Checked = false;
  // -1 means that no handler chose an image.
  int Image = -1;
  std::string Text;
};

class WaveCommands : public TStyleWindowTest {
protected:
  // These three are globals that outlive a test's window. The key layout test leaves HalcyraKeys
  // on and the tool test changes the mouse tool, so they are put back here, where it also happens
  // after a failed assertion.
  void TearDown() override {
    HalcyraKeys = false;
    StoreZoomMode = false;
    WaveMouseTool() = kWaveToolSelect;
    TStyleWindowTest::TearDown();
  }
  static void Command(TStyleShell& shell, unsigned id) {
    ::SendMessageA(shell.Frame->GetHandle(), WM_COMMAND, id, 0);
    // SendMessage returns once the frame has handled the command, but work that the handler posted
    // is still queued; the short pump lets it run before the test reads any state.
    UvelleTest::PumpFor(20);
  }
  // What the frame's menu would show of the command.
  static TRecordingEnabler Ask(TStyleShell& shell, unsigned id) {
    // Each question gets a fresh enabler, so a command that nobody answers reads as disabled,
    // unchecked, without image and with empty text.
    TRecordingEnabler enabler(id, shell.Frame->GetHandle());
    shell.Frame->EvCommandEnable(enabler);
    return enabler;
  }
  // False covers two cases, a handler that disabled the command and no answer at all; GetHandled()
  // tells them apart where that matters.
  static bool Enabled(TStyleShell& shell, unsigned id) { return Ask(shell, id).Enabled; }
  DoubleView* OpenStereo(TStyleShell& shell, long frames) {
    // A failure is only recorded here, since the ASSERT macros cannot be used in a function that
    // returns a value. Callers therefore assert the pointer themselves before using it.
    DoubleView* const view = shell.Open(MakeWave("commands.wav", 2, frames), RECT{0, 0, 700, 420});
    EXPECT_NE(view, nullptr);
    return view;
  }
};

// The messages as the application's loop runs them: the keys go through
// the accelerators of the window they reach and of its parents.
void AppPumpFor(TApplication& app, DWORD ms) {
  // The tick count wraps at 32 bits, so the loop tests the signed difference and not the order of
  // the two values. Started at 0xFFFFFFF0 with 300 ms, end wraps to 0x11C; at tick 0xFFFFFFF8 the
  // difference is still 292 and the loop goes on.
  DWORD const end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message the application has taken must not be dispatched as well, or a key that was an
      // accelerator would also reach the window as an ordinary key.
      if (app.ProcessAppMsg(msg))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(2);
  } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

// Every id of the table that a person can choose, collected from the menu
// (popups with ids included) and the keys.
void CollectMenuIds(HMENU menu, std::set<unsigned>& ids) {
  // For an invalid menu handle the count is -1, so the loop does not run.
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info{};
    // GetMenuItemInfo refuses a structure whose size is not filled in.
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    ::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    // Items with id 0, such as separators, name no command. A popup can have both an id and a
    // submenu, so the two tests are independent.
    if (info.wID != 0)
      ids.insert(info.wID);
    if (info.hSubMenu != nullptr)
      CollectMenuIds(info.hSubMenu, ids);
  }
}

// The window's rectangle comes in screen coordinates and is mapped, as two points, to the client
// area of the parent, which is the system SetWindowPos uses for a child.
RECT RectInParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM data) {
  // TRUE keeps the enumeration going to the last window.
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

// The top windows of this thread (a modeless dialog may show itself later).
std::vector<HWND> ThreadDialogs() {
  // Hidden windows are listed too, so a caller finds a new dialog by comparing the lists from
  // before and after a command.
  std::vector<HWND> found;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(WaveCommands, TheMenuAndTheKeysCarryEveryIdOfTheTableAndTheKeysReachTheWindow) {
  InWindow([&](TStyleShell& shell) {
    std::set<unsigned> ids;
    // The menu is loaded from the localized module and the keys from the common one, both under
    // resource number 2. The two sets are merged, so an id passes when either of them carries it.
    HMENU const menu = ::LoadMenuA(shell.Localized->GetHandle(), MAKEINTRESOURCEA(2));
    ASSERT_NE(menu, nullptr);
    CollectMenuIds(menu, ids);
    ::DestroyMenu(menu);
    HACCEL const keys = ::LoadAcceleratorsA(shell.Common->GetHandle(), MAKEINTRESOURCEA(2));
    ASSERT_NE(keys, nullptr);
    ACCEL table[128];
    // The return value is the number of entries really copied, at most the 128 the array holds.
    int const count = ::CopyAcceleratorTableA(keys, table, 128);
    for (int i = 0; i < count; ++i)
      ids.insert(table[i].cmd);
    ::DestroyAcceleratorTable(keys);
    // The ids that do something when chosen, and the enabler-only ids.
    std::vector<std::pair<unsigned, unsigned>> const rows = {
        {110, 117},     {141, 141},    {151, 152},   {160, 162},   {165, 165},     {183, 183},
        {185, 185},     {196, 196},    {204, 208},   {210, 210},   {213, 213},     {249, 252},
        {278, 284},     {320, 332},    {340, 349},   {352, 353},   {361, 367},     {370, 370},
        {383, 384},     {457, 458},    {469, 469},   {481, 482},   {484, 484},     {573, 584},
        {587, 590},     {607, 607},    {628, 631},   {885, 885},   {895, 898},     {903, 903},
        {910, 911},     {920, 922},    {924, 925},   {930, 932},   {976, 976},     {981, 983},
        {985, 985},     {987, 997},    {999, 999},   {1003, 1004}, {1007, 1007},   {1010, 1012},
        {1482, 1482},   {1935, 1935},  {1970, 1970}, {2047, 2047}, {20000, 20000}, {20011, 20011},
        {20021, 20024}, {20109, 20109}};
    // Both ends of a row belong to it: {110, 117} stands for eight ids and {141, 141} for one.
    for (auto const& row : rows)
      for (unsigned id = row.first; id <= row.second; ++id)
        EXPECT_TRUE(ids.count(id)) << id;

    // The keys come with the window: Ctrl+A selects everything.
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    ::SetFocus(view->GetHandle());
    // The order makes the chord: Ctrl has to be down when A arrives, and both are released so that
    // no key stays pressed for later tests.
    UvelleTest::SendKey(VK_CONTROL, true);
    UvelleTest::SendKey('A', true);
    UvelleTest::SendKey('A', false);
    UvelleTest::SendKey(VK_CONTROL, false);
    // The application's own loop is needed here, because the accelerator is recognized in
    // ProcessAppMsg and a bare translate and dispatch would not turn Ctrl+A into a command.
    AppPumpFor(*shell.Frame->GetApplication(), 300);
    EXPECT_EQ(0, view->GetWave().SelectionStart);
    // The end of a selection is the last frame inside it, so all of 44100 frames is 0..44099.
    EXPECT_EQ(44099, view->GetWave().SelectionEnd);
  });
}

// A named command the wave window no longer handles would be a menu item
// that does nothing. The window's table answers for its commands and popups,
// for the command or for its enabler; the zoom memories, the mouse tools and
// the views' and panes' own commands are taken in code, where their enablers
// answer beside the commands.
TEST_F(WaveCommands, EveryNamedCommandHasAHandlerInTheWindow) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    WaveView& main = *view->GetMainView();
    ASSERT_NE(main.GetFirstPane(), nullptr);
    // Two ways count as taken. The view's table is searched for a command or an enabler entry;
    // failing that, the view, its main view and the first pane are asked in turn, and one that
    // marks the enabler as handled is enough.
    auto taken = [&](unsigned id) {
      // A menu command's entry has the notification code 0 in place of a message.
      TEventHandler::TEventInfo command(0, id);
      TEventHandler::TEventInfo enabler(kCommandEnableMessage, id);
      if (view->FindCommand(command) || view->FindCommand(enabler))
        return true;
      for (TWindow* const window : {static_cast<TWindow*>(view), static_cast<TWindow*>(&main),
                                    static_cast<TWindow*>(main.GetFirstPane())}) {
        // The enabler is made anew for each window, so a handled mark can only come from the
        // window just asked.
        TRecordingEnabler asked(id, shell.Frame->GetHandle());
        window->EvCommandEnable(asked);
        if (asked.GetHandled())
          return true;
      }
      return false;
    };
    std::vector<unsigned> ids(std::begin(kNamedWaveCommands), std::end(kNamedWaveCommands));
    ids.insert(ids.end(), std::begin(kNamedPlayModeCommands), std::end(kNamedPlayModeCommands));
    // First and Last are bounds and not commands themselves: a range with First 10 and Last 13
    // adds 11 and 12.
    for (TNamedCommandRange const& range : kNamedCommandRanges)
      for (unsigned id = range.First + 1; id < range.Last; ++id)
        ids.push_back(id);
    for (EDocumentCommand const id : kNamedDocumentCommands)
      if (id != kCmNewLabel && id != kCmOpenLabel)
        ids.push_back(static_cast<unsigned>(id));
    // A double click on a marker's line posts this to the frame, and no
    // window takes it today.
    std::set<unsigned> const untaken = {kCmSetMarkerHere};
    // What a view posts itself at its first size: its command code takes it,
    // and nothing asks its enabler.
    std::set<unsigned> const withoutEnabler = {kCmZoomAll};
    for (unsigned const id : ids) {
      if (withoutEnabler.count(id) == 0) {
        // The comparison works both ways. An id listed in untaken fails as soon as a window starts
        // to take it, so the set has to be kept in step with the handlers.
        EXPECT_EQ(untaken.count(id) == 0, taken(id)) << id;
      }
    }
    // The lent tools' ids are neither commands nor enabled here.
    for (unsigned const id : {209u, 211u, 212u})
      EXPECT_FALSE(taken(id)) << id;
  });
}

TEST_F(WaveCommands, LentIdsAreEnabledWithoutAHandlerAndThePresetItemsCarryTheirNames) {
  InWindow([&](TStyleShell& shell) {
    ASSERT_NE(OpenStereo(shell, 44100), nullptr);
    // The lent range is probed at both ends and inside, and the next loop takes its direct
    // neighbours 4999 and 6000, so a bound that is off by one shows up.
    for (unsigned id : {5000u, 5473u, 5999u})
      EXPECT_TRUE(Enabled(shell, id)) << id;
    for (unsigned id : {4999u, 6000u, 209u, 211u, 212u})
      EXPECT_FALSE(Enabled(shell, id)) << id;
    // The preset's index is the id less 278, so 278 carries the text of preset 0 and 283 that of
    // preset 5.
    TRecordingEnabler const first = Ask(shell, 278);
    EXPECT_TRUE(first.Enabled);
    EXPECT_EQ(first.Text, GetWaveStylePresetMenuText(0).c_str());
    TRecordingEnabler const last = Ask(shell, 283);
    EXPECT_TRUE(last.Enabled);
    EXPECT_EQ(last.Text, GetWaveStylePresetMenuText(5).c_str());
  });
}

TEST_F(WaveCommands, WithTheOtherKeyLayoutTheLeftAndRightCommandsChangePlaces) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    WaveView& main = *view->GetMainView();
    // The cursor starts about halfway through the 441000 frames, so a step either way has room and
    // is not cut off at an end.
    std::int64_t const middle = 220000;
    struct TCase {
      unsigned Id;
      bool Halcyra;
      int Direction;
      bool Extends;
    } const cases[] = {{322, false, -1, false}, {323, false, 1, false}, {322, true, 1, false},
                       {323, true, -1, false},  {324, true, 1, false},  {325, true, -1, false},
                       {342, false, -1, true},  {342, true, 1, true},   {343, true, -1, true},
                       {344, true, 1, true},    {345, true, -1, true}};
    for (TCase const& c : cases) {
      HalcyraKeys = c.Halcyra;
      // Selection and cursor are reset for each row; otherwise a selection left by an extending
      // command would make the next plain move look like an extension.
      wave.ClearSelection(true);
      wave.SetCursor(3, middle, false, true);
      Command(shell, c.Id);
      std::int64_t const moved = wave.Cursor - middle;
      EXPECT_EQ(c.Direction, moved > 0 ? 1 : moved < 0 ? -1 : 0) << c.Id << " " << c.Halcyra;
      // Only these two are held to an exact distance, the arrow step converted to samples at the
      // present zoom. Multiplying by the direction makes a move to the left positive for the
      // comparison.
      if (c.Id == 322 || c.Id == 323) {
        EXPECT_EQ(main.PixelsToSampleStep(view->GetArrowStep()), moved * c.Direction) << c.Id;
      }
      // An empty selection has its end before its start, while a single selected frame has the two
      // equal, so this comparison is true exactly when something is selected.
      EXPECT_EQ(c.Extends, wave.SelectionEnd >= wave.SelectionStart) << c.Id;
    }
    // The zoom slider steps too: toward the slider's end zooms in, and the
    // other layout turns 573 into that step.
    HalcyraKeys = true;
    // A greater code is a closer zoom: negative codes count samples to a pixel and positive ones
    // above 1 count pixels to a sample.
    std::int32_t const before = main.TimeZoom.Code;
    Command(shell, 573);
    EXPECT_GT(main.TimeZoom.Code, before);
  });
}

TEST_F(WaveCommands, TheKeyOnlyCommandIsTakenAndChangesNothing) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 88200);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    // The selection, the cursor, the scroll position and the zoom are all noted or set beforehand,
    // so a side effect on one of them is seen in the checks after the command.
    wave.SetSelection(1000, 5000, 3, true);
    wave.SetCursor(3, 2000, false, true);
    WaveView& main = *view->GetMainView();
    std::int64_t const left = main.GetLeftSample();
    std::int32_t const zoom = main.TimeZoom.Code;
    EXPECT_TRUE(Enabled(shell, 1482));
    Command(shell, 1482);
    EXPECT_EQ(1000, wave.SelectionStart);
    EXPECT_EQ(5000, wave.SelectionEnd);
    EXPECT_EQ(2000, wave.Cursor);
    EXPECT_EQ(88200, wave.GetLength());
    EXPECT_EQ(left, main.GetLeftSample());
    EXPECT_EQ(zoom, main.TimeZoom.Code);
  });
}

TEST_F(WaveCommands, EnablersFollowTheSelectionCursorAndChannels) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    // Most rows sit on either side of a limit. A negative Start means no selection, and Channels
    // is a bit mask, 1 for the first channel and 3 for both. Command 1003 is off with Start 0 and
    // on with 1; 347 is off with the cursor at 44100, just past the last frame, and on at 44099.
    struct TCase {
      std::int64_t Start;
      std::int64_t End;
      std::uint32_t Channels;
      std::int64_t Cursor;
      unsigned Id;
      bool Enabled;
    } const cases[] = {{-1, -2, 3, 100, 329, false},   {10, 20, 3, 100, 329, true},
                       {10, 20, 3, 100, 1970, true},   {-1, -2, 3, 100, 1970, false},
                       {-1, -2, 3, 0, 346, false},     {-1, -2, 3, 5, 346, true},
                       {-1, -2, 3, 44100, 347, false}, {-1, -2, 3, 44099, 347, true},
                       {0, 20, 3, 5, 1003, false},     {1, 20, 3, 5, 1003, true},
                       {5, 44099, 3, 5, 1004, true},   {5, 44099, 3, 5, 1010, false},
                       {5, 44099, 3, 5, 1011, true},   {5, 20, 1, 5, 1011, false},
                       {5, 20, 1, 5, 1012, true},      {-1, -2, 3, 5, 206, false},
                       {5, 20, 3, 5, 207, true},       {-1, -2, 3, 5, 210, true},
                       {-1, -2, 3, 5, 1007, false},    {-1, -2, 3, 5, 985, false}};
    for (TCase const& c : cases) {
      if (c.Start < 0)
        wave.ClearSelection(true);
      else
        wave.SetSelection(c.Start, c.End, c.Channels, true);
      // The channels now active are passed back in, so placing the cursor does not ask for both
      // channels in the rows that selected only the first.
      wave.SetCursor(wave.GetActiveChannels(), c.Cursor, false, true);
      EXPECT_EQ(c.Enabled, Enabled(shell, c.Id)) << c.Id << " " << c.Start << ".." << c.End;
    }
    // A selection up to the last frame stays as it is and 1004 stays on.
    wave.SetSelection(5, 44099, 3, true);
    Command(shell, 1004);
    EXPECT_EQ(5, wave.SelectionStart);
    EXPECT_EQ(44099, wave.SelectionEnd);
    // The channel choice keeps the range.
    Command(shell, 1012);
    // Mask 2 is the second channel alone, which is what 1012 chooses.
    EXPECT_EQ(2u, wave.GetActiveChannels());
    EXPECT_EQ(5, wave.SelectionStart);
  });
}

TEST_F(WaveCommands, TheNearerEdgeMovesOntoTheCursorAndTheMiddleMovesTheStart) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    // With 1000..3000 selected, cursor 2001 is 999 from the end and 1001 from the start, so the
    // end moves, to 2000, the last frame before the cursor. Cursor 1500 is nearer the start, which
    // moves onto it exactly. At 2000 the distances are equal and the start gives way.
    struct TCase {
      std::int64_t Cursor;
      std::int64_t Start;
      std::int64_t End;
    } const cases[] = {{2000, 2000, 3000}, {2001, 1000, 2000}, {1500, 1500, 3000}};
    for (TCase const& c : cases) {
      wave.SetSelection(1000, 3000, 3, true); // middle 2000
      wave.SetCursor(3, c.Cursor, false, true);
      Command(shell, 1007);
      EXPECT_EQ(c.Start, wave.SelectionStart) << c.Cursor;
      EXPECT_EQ(c.End, wave.SelectionEnd) << c.Cursor;
    }
  });
}

TEST_F(WaveCommands, CentringOnTheEndOfAnEmptyDocumentCentresOnZero) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const empty =
        shell.Open(NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100)), RECT{0, 0, 600, 400});
    ASSERT_NE(empty, nullptr);
    // With no frames there is no last frame to centre on, and half a pane to the left of it would
    // be negative; both the left sample and the scroll position must come out as 0.
    Command(shell, 362);
    EXPECT_EQ(0, empty->GetMainView()->GetLeftSample());
    EXPECT_EQ(0, empty->GetMainView()->GetScrollPosition());

    DoubleView* const view = OpenStereo(shell, 4410000);
    ASSERT_NE(view, nullptr);
    WaveView& main = *view->GetMainView();
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    Command(shell, 362);
    std::int64_t const half = main.GetPaneWidthInSamples() / 2;
    // The last frame, 4409999, lands in the middle of the pane, so the left edge is half a pane
    // before it. One pixel covers 64 samples here, and that is the tolerance.
    EXPECT_NEAR(double(4410000 - 1 - half), double(main.GetLeftSample()), 64.0);
    Command(shell, 361);
    EXPECT_EQ(0, main.GetLeftSample());
  });
}

TEST_F(WaveCommands, AZoomMemoryRecalledAfterTheDocumentShrankStartsAtZero) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    WaveView& main = *view->GetMainView();
    EXPECT_FALSE(Enabled(shell, 111));
    // The view is moved far to the right first, so that the position to be stored lies beyond the
    // 100000 frames that remain after the deletion.
    main.SetZoom(-16, false, true, 300000, -1, false, nullptr);
    ASSERT_EQ(-16, main.TimeZoom.Code);
    ASSERT_GT(main.GetLeftSample(), 200000);
    // While this flag is on, a zoom memory command stores the view instead of recalling it.
    // Storing switches the flag off again, so the same command sent later recalls.
    StoreZoomMode = true;
    TRecordingEnabler const storing = Ask(shell, 111);
    EXPECT_TRUE(storing.Enabled);
    // Command 111 is memory 1, counted from 110, and the image is a base plus that number: 72
    // while storing and 80 once the memory is filled.
    EXPECT_EQ(72 + 1, storing.Image);
    Command(shell, 111);
    EXPECT_FALSE(StoreZoomMode);
    TRecordingEnabler const stored = Ask(shell, 111);
    EXPECT_TRUE(stored.Enabled);
    EXPECT_EQ(80 + 1, stored.Image);
    ASSERT_TRUE(wave.HasBookmarks());
    // Values[1] keeps the zoom code, and the bookmarks are indexed by the number of the memory.
    EXPECT_EQ(-16, wave.GetBookmarks()[1].Values[1]);

    // Another zoom is set in between, so the -16 found after the recall can only have come from
    // the memory.
    main.SetZoom(-512, false, true, 0, -1, false, nullptr);
    // The end of the range is included: removing 100000..440999 leaves 100000 frames.
    wave.DeleteRange(3, 100000, wave.GetLength() - 1, true);
    UvelleTest::PumpFor(50);
    ASSERT_EQ(100000, wave.GetLength());
    Command(shell, 111);
    EXPECT_EQ(-16, main.TimeZoom.Code);
    // At 16 samples to a pixel 100000 frames need 6250 pixels, more than the window has, so the 0
    // is not simply a document that fits. A stored position past the end starts the view over at
    // the beginning instead of at the last page.
    EXPECT_EQ(0, main.GetLeftSample());
    EXPECT_EQ(0, wave.GetBookmarks()[1].Values[0]);
  });
}

TEST_F(WaveCommands, ToolsPreviousZoomAndTheSnapshotComeBack) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    WaveView& main = *view->GetMainView();
    wave.SetSelection(1000, 2000, 3, true);
    // The ids do not follow the numbers of the tools, so each pair is spelled out. 208 comes last
    // and leaves tool 0 chosen for the rest of the test.
    struct TTool {
      unsigned Id;
      int Tool;
    } const tools[] = {{206, 3}, {207, 4}, {210, 1}, {213, 2}, {208, 0}};
    for (TTool const& t : tools) {
      Command(shell, t.Id);
      EXPECT_EQ(t.Tool, WaveMouseTool()) << t.Id;
    }

    // The play-scroll mode: 161 and 162 toggle it, their marks show it.
    int const mode = WaveViewSettings().Wpsm;
    // The mode starts at 1 so that 161 has something to change. It then runs 1, 0 after 161, 1
    // after 162 and 0 after 162 again.
    WaveViewSettings().Wpsm = 1;
    Command(shell, 161);
    EXPECT_EQ(0, WaveViewSettings().Wpsm);
    EXPECT_TRUE(Ask(shell, 161).Checked);
    EXPECT_FALSE(Ask(shell, 162).Checked);
    Command(shell, 162);
    EXPECT_EQ(1, WaveViewSettings().Wpsm);
    EXPECT_TRUE(Ask(shell, 162).Checked);
    Command(shell, 162);
    EXPECT_EQ(0, WaveViewSettings().Wpsm);
    // TearDown does not reset this setting, so the test puts back the value it found.
    WaveViewSettings().Wpsm = mode;

    // 985 exchanges the present zoom with the previous one: 987 goes from start to 1, the first
    // 985 returns to start and the second to 1 again.
    std::int32_t const start = main.TimeZoom.Code;
    Command(shell, 987);
    EXPECT_EQ(1, main.TimeZoom.Code);
    EXPECT_TRUE(Enabled(shell, 985));
    Command(shell, 985);
    EXPECT_EQ(start, main.TimeZoom.Code);
    Command(shell, 985);
    EXPECT_EQ(1, main.TimeZoom.Code);

    wave.SetCursor(3, 1500, false, true);
    // 628 takes the snapshot and 629 brings it back. Selection, cursor and zoom are all changed in
    // between, so each check after 629 proves that its part was stored; the zoom is still 1 from
    // the last 985.
    Command(shell, 628);
    wave.SetSelection(5000, 9000, 3, true);
    wave.SetCursor(3, 7000, false, true);
    main.SetZoom(-256, false, true, 0, -1, false, nullptr);
    Command(shell, 629);
    EXPECT_EQ(1000, wave.SelectionStart);
    EXPECT_EQ(2000, wave.SelectionEnd);
    EXPECT_EQ(1500, wave.Cursor);
    EXPECT_EQ(1, main.TimeZoom.Code);
    // A snapshot without a selection clears the one there is.
    wave.ClearSelection(true);
    Command(shell, 628);
    wave.SetSelection(5000, 9000, 3, true);
    Command(shell, 629);
    EXPECT_LT(wave.SelectionEnd, wave.SelectionStart);
  });
}

// The pane's context menu as the right button opens it: in a main view the
// overview's items are gone, and the frame's enablers ran over it.
TEST_F(WaveCommands, TheRightButtonOpensThePanesMenuWithoutTheOverviewsItems) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    view->GetWave().SetSelection(1000, 20000, 3, true);
    WavePane* const pane = view->GetMainView()->GetPane(0);
    ASSERT_NE(pane, nullptr);
    // The starting values are the failing ones, so a menu that never opens cannot pass the checks
    // at the end.
    bool shadowItems = true;
    bool zoomEnabled = false;
    int items = 0;
    // The answer is set up before the click because an open popup menu runs its own message loop,
    // and the test does not get control back until the menu closes.
    UvelleTest::AnswerWhenShown(
        [](HWND window) {
          char name[16] = {};
          ::GetClassNameA(window, name, sizeof name);
          // This is the class name Windows gives to its menu windows.
          return std::string(name) == "#32768";
        },
        [&](HWND window) {
          // The menu window hands out the handle of the menu it shows, which lets the test read
          // the items without knowing how the pane built them.
          auto const menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
          items = ::GetMenuItemCount(menu);
          std::set<unsigned> ids;
          CollectMenuIds(menu, ids);
          shadowItems = ids.count(459) != 0 || ids.count(460) != 0;
          // For an id that is not in the menu GetMenuState returns -1, in which the grayed bit is
          // set too, so a missing item counts as not enabled.
          zoomEnabled = (::GetMenuState(menu, 469, MF_BYCOMMAND) & MF_GRAYED) == 0;
          // Escape ends the menu's loop; without it the pump below would not return.
          UvelleTest::SendKey(VK_ESCAPE, true);
          UvelleTest::SendKey(VK_ESCAPE, false);
        });
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(pane->GetHandle()));
    UvelleTest::MouseButton(MOUSEEVENTF_RIGHTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_RIGHTUP);
    UvelleTest::PumpFor(100);
    EXPECT_TRUE(UvelleTest::Answered());
    EXPECT_GT(items, 5);
    EXPECT_FALSE(shadowItems);
    EXPECT_TRUE(zoomEnabled);
    // The owner is recorded only while the menu is open and has to be cleared once it closes.
    EXPECT_EQ(nullptr, ContextMenuOwner);
  });
}

// The one-pixel extension snaps its moved edge only while the view is
// zoomed in (with the zoom option on); the cursor snap puts the cursor on
// the ruler's grid and then on a rising zero crossing before it.
TEST_F(WaveCommands, OnePixelExtensionsAndTheCursorSnapFollowTheSnapSettings) {
  InWindow([&](TStyleShell& shell) {
    // The toggles are shared by all views, so a full copy is kept and written back at the end.
    TWaveToggles const saved = WaveToggles();
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    WaveView& main = *view->GetMainView();
    WaveToggles().Snap = true;
    WaveToggles().SnapHZoom = true;
    main.SetZoom(1, false, true, 0, -1, false, nullptr);
    wave.ClearSelection(true);
    wave.SetCursor(3, 100, false, true);
    // At this zoom one pixel is one sample, and extending by it selects the single frame 100, so
    // start and end are equal. With snapping at work the end would have moved on to a crossing.
    Command(shell, 341);
    EXPECT_EQ(100, wave.SelectionStart);
    EXPECT_EQ(100, wave.SelectionEnd) << "at 1:1 the edge stays where the pixel put it";

    main.SetZoom(4, false, true, 0, -1, false, nullptr);
    wave.ClearSelection(true);
    wave.SetCursor(3, 100, false, true);
    Command(shell, 341);
    EXPECT_EQ(100, wave.SelectionStart);
    EXPECT_GT(wave.SelectionEnd, 100) << "zoomed in the end goes to the next crossing";

    // 885: seconds on the ruler, time snapping on: 66150 goes to the grid at
    // 44100 and from there back to a crossing at most the scan range away.
    WaveToggles().SnapTime = true;
    // Unit 0 counts seconds and 1 counts samples; only a unit with a grid for snapping keeps 885
    // enabled.
    main.GetDisplayStyle().TimeRuler.Unit = 0;
    EXPECT_TRUE(Enabled(shell, 885));
    wave.SetCursor(3, 66150, false, true);
    Command(shell, 885);
    EXPECT_LE(wave.Cursor, 44100);
    // The scan range is in thousandths of the 44100 samples: a range of 10 allows 441 samples
    // back, so the cursor may stand anywhere from 43659 to 44100.
    EXPECT_GE(wave.Cursor, 44100 - 44100 * WaveToggles().ScanRange / 1000);
    main.GetDisplayStyle().TimeRuler.Unit = 1;
    EXPECT_FALSE(Enabled(shell, 885)) << "samples do not snap";
    WaveToggles() = saved;
  });
}

TEST_F(WaveCommands, ClearingTheSelectionRemembersItForTheSameCommand) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    TWave& wave = view->GetWave();
    // With neither a selection to clear nor one to bring back, the command has nothing to do.
    EXPECT_FALSE(Enabled(shell, 353));
    wave.SetSelection(300, 900, 3, true);
    Command(shell, 353);
    EXPECT_LT(wave.SelectionEnd, wave.SelectionStart);
    // Nothing is selected now, but the cleared range is remembered, and that alone keeps the
    // command enabled so that a second use restores 300..900.
    EXPECT_TRUE(Enabled(shell, 353));
    Command(shell, 353);
    EXPECT_EQ(300, wave.SelectionStart);
    EXPECT_EQ(900, wave.SelectionEnd);
  });
}

TEST_F(WaveCommands, WholeDocumentOverviewAndDesktopWidthArrangeTheWindow) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    WaveView& main = *view->GetMainView();
    std::int32_t const before = main.TimeZoom.Code;
    Command(shell, 575);
    int const width = main.GetPaneWidth();
    // The quotient is the samples for each pixel, rounded so that the whole document fits. For a
    // pane of 640 pixels, 441640 / 640 gives 690, and 690 * 640 = 441600 covers the 441000 frames,
    // where 689 would leave some out.
    EXPECT_EQ(-(width + 441000) / width, main.TimeZoom.Code);
    EXPECT_EQ(0, main.GetLeftSample());
    EXPECT_EQ(before, main.PreviousZoom);

    // The overview may be open or closed at the start, so the test only asks that one command
    // flips it and a second flips it back.
    bool const open = view->IsOverviewOpen();
    Command(shell, 630);
    EXPECT_NE(open, view->IsOverviewOpen());
    Command(shell, 630);
    EXPECT_EQ(open, view->IsOverviewOpen());

    // The view's parent is the window that gets arranged, and that window's own parent supplies
    // the width to fill.
    HWND const child = view->GetParentO()->GetHandle();
    HWND const desktop = ::GetParent(child);
    RECT area{};
    ::GetClientRect(desktop, &area);
    ::SetWindowPos(child, nullptr, 40, 30, 300, 250, SWP_NOZORDER);
    // Only the horizontal extent changes: the window keeps its top at 30 and its height of 250, so
    // the bottom stays at 280.
    Command(shell, 183);
    RECT placed = RectInParent(child);
    EXPECT_EQ(0, placed.left);
    EXPECT_EQ(area.right, placed.right);
    EXPECT_EQ(30, placed.top);
    EXPECT_EQ(280, placed.bottom);
  });
}

// The processor commands open their dialogs (modeless, on the processors'
// current blocks).
TEST_F(WaveCommands, TheProcessorCommandsOpenTheirDialogs) {
  // The registry has to be filled before a processor command is sent, and it is deleted again only
  // after the window is gone.
  RegisterBuiltinProcessors();
  InWindow([&](TStyleShell& shell) {
    // The processors' dialogs stand on the program's main window.
    struct TMainWindowAccess : TApplication {
      using TApplication::SetMainWindow;
    };
    // The using declaration makes SetMainWindow nameable here, while the pointer's type still
    // belongs to TApplication, so it can be called on the running application without a cast.
    auto const setMain = &TMainWindowAccess::SetMainWindow;
    TApplication& app = *shell.Frame->GetApplication();
    (app.*setMain)(shell.Frame);
    // The destructor takes the main window away again even when an assertion leaves the lambda
    // early, so the application does not keep a pointer to a destroyed frame.
    struct TNoMainWindow {
      TApplication& App;
      TFrameWindow* (TApplication::*Set)(TFrameWindow*);
      ~TNoMainWindow() { (App.*Set)(nullptr); }
    } const restore{app, setMain};
    DoubleView* const view = OpenStereo(shell, 44100);
    ASSERT_NE(view, nullptr);
    view->GetWave().SetSelection(0, 999, 3, true);
    for (unsigned id : {204u, 607u, 457u, 482u, 484u}) {
      // The list is taken anew for each command, so a window that is already there is not mistaken
      // for the dialog.
      std::vector<HWND> before = ThreadDialogs();
      Command(shell, id);
      UvelleTest::PumpFor(50);
      std::vector<HWND> after = ThreadDialogs();
      HWND opened = nullptr;
      for (HWND window : after)
        if (std::find(before.begin(), before.end(), window) == before.end())
          opened = window;
      EXPECT_NE(opened, nullptr) << id;
      EXPECT_TRUE(opened != nullptr && ::IsWindowVisible(opened)) << id;
      // Each dialog is cancelled before the next command, so they do not pile up on one another.
      if (opened != nullptr)
        ::SendMessageA(opened, WM_COMMAND, IDCANCEL, 0);
      UvelleTest::PumpFor(50);
    }
  });
  DeleteProcessorRegistry();
}

// The zoom dialog applies its factor and remembers the zoom it left; the
// view's popup menu greys what cannot be done and sends the chosen item.
TEST_F(WaveCommands, TheZoomDialogAndTheViewMenuZoomTheMainView) {
  InWindow([&](TStyleShell& shell) {
    DoubleView* const view = OpenStereo(shell, 441000);
    ASSERT_NE(view, nullptr);
    WaveView& main = *view->GetMainView();
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    // The answer is set up before the command, since Command does not return until the handler of
    // 981 has finished with its dialog.
    ProgramTest::AnswerWhenShown(ProgramTest::Titled("Zoom"), [](HWND dialog) {
      UvelleTest::PumpFor(60);
      ::SendMessageA(::GetDlgItem(dialog, TZoomDialog::kZoomedIn), BM_CLICK, 0, 0);
      // The choice of direction is allowed to settle before the factor is typed, in case the
      // dialog rewrites the edit field in response.
      UvelleTest::PumpFor(30);
      HWND const edit = ::GetDlgItem(dialog, kWaveDialogEdit);
      ::SetFocus(edit);
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      ::SendMessageA(edit, WM_CLEAR, 0, 0);
      ::SendMessageA(edit, WM_CHAR, '8', 1);
      // The typed text is handled first. OK is then posted and not sent, so this callback has
      // returned before the dialog starts to close.
      UvelleTest::PumpFor(30);
      ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    Command(shell, 981);
    EXPECT_TRUE(ProgramTest::Answered());
    // Factor 8 in the zoomed in direction gives the positive code 8, and the -64 that was left
    // becomes the previous zoom.
    EXPECT_EQ(8, main.TimeZoom.Code);
    EXPECT_EQ(-64, main.PreviousZoom);

    // The dialog has just set a previous zoom, which would enable 985. Removing it, and the
    // selection that 469 needs, makes both items grey in the menu.
    main.PreviousZoom = WaveView::kNoPreviousZoom;
    view->GetWave().ClearSelection(true);
    std::vector<ProgramTest::TMenuItemSeen> seen;
    // The items are recorded in seen as the popup shows them, and 987 is then chosen, so one
    // opening serves both the grey checks and the zoom check.
    ProgramTest::ChooseFromPopupWhenOpen(987, &seen);
    Command(shell, 982);
    UvelleTest::PumpFor(50);
    EXPECT_TRUE(ProgramTest::PopupSeen());
    ProgramTest::TMenuItemSeen const* const previous = ProgramTest::FindMenuItem(seen, 985);
    ProgramTest::TMenuItemSeen const* const selection = ProgramTest::FindMenuItem(seen, 469);
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(previous->Grayed);
    EXPECT_TRUE(selection->Grayed);
    EXPECT_EQ(1, main.TimeZoom.Code) << "987 chosen: 1:1";
    EXPECT_EQ(8, main.PreviousZoom);
  });
}

} // namespace
