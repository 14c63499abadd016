// The small dialog controls, the wait cursor and window placement.
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/CenterWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace UvelleTest;

// The pointer moves here: the display's late echoes of those moves are taken
// in before the next test.
class SmallDialogControlsTest : public THostTest {
protected:
  void TearDown() override {
    ReleaseInput();
    PumpFor(150);
    THostTest::TearDown();
  }
};

// A dialog that counts the commands that reach it.
class TCountingDialog : public TTestDialog {
public:
  using TTestDialog::TTestDialog;
  // Indexed by command id, which is why EvCommand checks the id against 1000 before counting.
  int Commands[1000] = {};
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // Counts commands with notification code 0 that come without a control or carry an id from 130
    // up, the range the tests use for the controls they add. Everything is still passed on to the
    // base class, counted or not.
    if (id < 1000 && code == 0 && (control == nullptr || id >= 130)) {
      ++Commands[id];
    }
    return TTestDialog::EvCommand(id, control, code);
  }
};

unsigned Upper(EditControl&, unsigned character) {
  return static_cast<unsigned>(std::toupper(static_cast<int>(character)));
}

// Returning 0 drops the character, so a1b22c arrives as abc.
unsigned NoDigits(EditControl&, unsigned character) {
  return character >= '0' && character <= '9' ? 0u : character;
}

TEST_F(SmallDialogControlsTest, TheFilterDecidesWhatTheEditGets) {
  struct TCase {
    TEditFilter Filter;
    char const* Typed;
    char const* Expected;
  } const cases[] = {{Upper, "ab c1", "AB C1"}, {NoDigits, "a1b22c", "abc"}, {nullptr, "x9", "x9"}};
  for (TCase const& c : cases) {
    auto* const dialog = new TTestDialog(&Host);
    // The control is attached before Create, so that its window exists by the time it is given the
    // focus.
    auto* const edit = new EditControl(dialog, 140, c.Filter);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    // Simulated typing goes to the focused window of the foreground thread, so both must be set
    // and pumped through before the first key.
    SetForegroundWindow(dialog->GetHandle());
    SetFocus(edit->GetHandle());
    PumpFor(20);
    Type(c.Typed);
    // The typed characters wait in the message queue; the edit holds them after the queue has been
    // pumped.
    PumpFor(30);
    EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), c.Expected) << c.Typed;
    dialog->Destroy(IDCANCEL);
  }
}

TEST_F(SmallDialogControlsTest, APassiveCheckBoxTakesNeitherClickNorFocus) {
  auto* const dialog = new TTestDialog(&Host);
  // Created checked, so a click that got through would show as a cleared box.
  PassiveCheckBox* const box = dialog->CreatePassiveCheckBox(103, true);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  SetForegroundWindow(dialog->GetHandle());
  HWND const edit = dialog->GetDlgItem(100);
  SetFocus(edit);
  PumpFor(20);
  MoveMouseTo(CentreOf(box->GetHandle()));
  LeftButton(true);
  LeftButton(false);
  PumpFor(30);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(GetFocus(), edit);
  // Given the focus, it hands it straight back.
  SetFocus(box->GetHandle());
  EXPECT_EQ(GetFocus(), edit);
  dialog->Destroy(IDCANCEL);
}

// Each press adds one command while the button is still down, and the release adds none: the count
// reads 1, 1, 2, 2 over the two presses.
TEST_F(SmallDialogControlsTest, AnInstantButtonSendsOneCommandPerPressAndOnThePress) {
  auto* const dialog = new TCountingDialog(&Host);
  // Id 132 lies in the range that TCountingDialog counts for controls.
  new InstantButton(dialog, 132);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  SetForegroundWindow(dialog->GetHandle());
  PumpFor(20);
  MoveMouseTo(CentreOf(dialog->GetDlgItem(132)));
  for (int press = 1; press <= 2; ++press) {
    LeftButton(true);
    PumpFor(40);
    EXPECT_EQ(dialog->Commands[132], press) << "on the press";
    LeftButton(false);
    PumpFor(40);
    EXPECT_EQ(dialog->Commands[132], press) << "not again on the release";
  }
  dialog->Destroy(IDCANCEL);
}

TEST_F(SmallDialogControlsTest, AnIconControlShowsItsIconAndLoadsAnother) {
  // Declared first so that the common resources are there for both icon loads and outlast them.
  GraphicsTest::TCommonRscScope resources;
  auto* const dialog = new TTestDialog(&Host);
  TIconControl* const icon = dialog->CreateIconControl(150, 16012, true, ::GetCommonRsc());
  ASSERT_TRUE(dialog->Create());
  ASSERT_NE(icon->GetIcon(), nullptr);
  EXPECT_GT(icon->GetIconSize().cx, 0);
  EXPECT_FALSE(icon->IsFlagSet(TWindow::FlagSubclassedClass));
  // Kept to show that the reset really brings in a different icon handle and not just a new id.
  HICON const first = icon->GetIcon();
  dialog->ResetIconControl(150, 16026, ::GetCommonRsc());
  EXPECT_NE(icon->GetIcon(), nullptr);
  EXPECT_NE(icon->GetIcon(), first);
  EXPECT_EQ(icon->GetIconId(), 16026);
  dialog->Destroy(IDCANCEL);
}

TEST_F(SmallDialogControlsTest, TheWaitCursorLastsItsScope) {
  HCURSOR const arrow = LoadCursor(nullptr, IDC_ARROW);
  // Sets a known cursor first, so the last check can tell that the previous one came back.
  // Comparing handles works because LoadCursor returns the same shared handle for a system cursor.
  SetCursor(arrow);
  {
    TWaitCursor wait;
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(GetCursor(), arrow);
}

// --- Placement --------------------------------------------------------------------------

TEST_F(SmallDialogControlsTest, PlacedWindowsKeepTwoScrollBarWidthsInsideTheScreen) {
  int const cx = GetSystemMetrics(SM_CXVSCROLL);
  int const cy = GetSystemMetrics(SM_CYHSCROLL);
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the structure's size is filled in beforehand.
  info.cbSize = sizeof info;
  POINT cursor;
  GetCursorPos(&cursor);
  GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info);
  TRect const screen = info.rcMonitor;
  auto* const dialog = new TTestDialog(&Host, kSmallTemplate);
  ASSERT_TRUE(dialog->Create());
  TRect const size = dialog->GetWindowRect();
  // Ten pixels from the right edge leaves no room for the dialog, so it is pushed left until the
  // margin is kept. With a 17 pixel scroll bar on a screen ending at 1920, its right edge lands on
  // 1886. The top needs no correction and stays at 100.
  TPoint const nearRight(screen.right - 10, 100);
  CenterWindow(*dialog, TopLeftAtPoint, &nearRight);
  EXPECT_EQ(dialog->GetWindowRect().right, screen.right - 2 * cx);
  EXPECT_EQ(dialog->GetWindowRect().top, 100);
  // Centring on the corner would put part of the dialog off the screen, so both coordinates are
  // raised to the margin.
  TPoint const corner(0, 0);
  CenterWindow(*dialog, CenterOnPoint, &corner);
  EXPECT_EQ(dialog->GetWindowRect().TopLeft(), TPoint(2 * cx, 2 * cy));
  // A mode outside the enumeration leaves the window where the previous step put it.
  CenterWindow(*dialog, static_cast<CenterMode>(9), nullptr);
  EXPECT_EQ(dialog->GetWindowRect().TopLeft(), TPoint(2 * cx, 2 * cy));
  CenterWindow(*dialog, CenterOnParent, nullptr);
  TRect const host = Host.GetWindowRect();
  TRect const placed = dialog->GetWindowRect();
  // The tolerance of one pixel allows for halving odd widths.
  EXPECT_NEAR(placed.left + placed.Width() / 2, (host.left + host.right) / 2, 1);
  EXPECT_EQ(placed.Size(), size.Size());
  dialog->Destroy(IDCANCEL);
}

// The rectangle is both input and output, so each call starts from the previous result; its size
// of 100 by 60 never changes. Without a reference, CenterOnPoint uses the rectangle's own top left
// as the point: 300 - 50 and 200 - 30 give 250, 170. The reference rectangle has its centre at
// 200, 150, which gives 150, 120. CenterOnParent without a reference falls back to the margin
// corner.
TEST_F(SmallDialogControlsTest, CentredRectanglesFollowTheirMode) {
  int const cx = GetSystemMetrics(SM_CXVSCROLL);
  int const cy = GetSystemMetrics(SM_CYHSCROLL);
  int const width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int const left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  TRect rect(300, 200, 400, 260);
  GetCenteredRect(TopLeftAtPoint, rect, nullptr);
  EXPECT_EQ(rect, TRect(300, 200, 400, 260));
  GetCenteredRect(CenterOnPoint, rect, nullptr);
  EXPECT_EQ(rect, TRect(250, 170, 350, 230));
  TRect const reference(100, 100, 300, 200);
  GetCenteredRect(CenterOnReference, rect, &reference);
  EXPECT_EQ(rect, TRect(150, 120, 250, 180));
  GetCenteredRect(CenterOnParent, rect, nullptr);
  EXPECT_EQ(rect.TopLeft(), TPoint(2 * cx, 2 * cy));
  GetCenteredRect(CenterOnCursorScreen, rect, nullptr);
  // The horizontal centre is that of the whole virtual screen, whose left edge can be negative
  // when a monitor stands left of the primary one.
  EXPECT_EQ(rect.left, left + (width - 100) / 2);
  EXPECT_EQ(rect.Size(), TSize(100, 60));
}

} // namespace
