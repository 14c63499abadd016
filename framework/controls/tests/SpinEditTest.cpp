/*
 * Tests the numeric and list spin edits together with the spinner attached to them, from attribute
 * setup through formatting and parsing to keys, wheel, menu and mouse. A test builds its edits on
 * the fixture's host and sets their attributes first; Show then creates the windows, and the
 * edit's text or value is read back after each action. A recording subclass notes when a step was
 * requested and still lets the base class carry it out. Wheel movement is accumulated in
 * per-thread state, which outlives a test and is cleared at teardown.
 */
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/valueedit/ValueEditThreadState.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

// Records when the spinner asked for a step.
class TRecordingSpinEdit : public TRangeSpinEdit {
public:
  using TRangeSpinEdit::TRangeSpinEdit;
  // Tick counts are kept instead of a plain counter, so the auto-repeat test can measure the delay
  // before the first step.
  std::vector<DWORD> Ups;
  std::vector<DWORD> Downs;
  void SpinUp(double step) override {
    Ups.push_back(GetTickCount());
    TRangeSpinEdit::SpinUp(step);
  }
  void SpinDown(double step) override {
    Downs.push_back(GetTickCount());
    TRangeSpinEdit::SpinDown(step);
  }
};

std::string Text(TWindow& window) {
  return TWindow::GetWindowText(window.GetHandle()).c_str();
}

class SpinEditTest : public ::testing::Test {
protected:
  void TearDown() override {
    ReleaseInput();
    // The wheel test ends with a remainder of -30. Left in place, it would turn the next two half
    // notches into 90, short of the 120 that makes a step. The state may not exist for the thread,
    // hence the null check.
    if (TValueEditThreadState* const data = GetValueEditThreadState()) {
      data->MouseWheelRemainder = 0;
    }
    RestoreApp();
  }
  // A range spin edit 60 x 22 at (20, 20); the host is created after the
  // attributes are set, as dialogs do.
  TRecordingSpinEdit* MakeRange(char const* format, double low, double high, int id = 200) {
    auto* const edit = new TRecordingSpinEdit(&Host, id, "", 20, 20, 60, 22);
    edit->SpinAttr.SetFormat(format);
    edit->SpinAttr.SetRange(low, high);
    return edit;
  }
  // Call this once the attributes are set. Bringing the host to the foreground lets simulated keys
  // reach it, and the short pump handles the messages this causes. A failed ASSERT leaves only
  // this helper, not the calling test.
  void Show() {
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  // A screen point inside the spinner's up arrow.
  static TPoint OnUpArrow(TSpinner& spinner) {
    TRect const up = spinner.GetArrowRect(true);
    TPoint onUp(up.left + 4, up.top + 4);
    spinner.ClientToScreen(onUp);
    return onUp;
  }
  THost Host;
};

TEST_F(SpinEditTest, TheSpinnerTakesTheRightmostFifteenPixelsOfTheEdit) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  Show();
  TSpinner* const spinner = edit->GetSpinner();
  ASSERT_NE(spinner->GetHandle(), nullptr);
  TRect const e = edit->GetWindowRect();
  TRect const s = spinner->GetWindowRect();
  // The requested 60 pixels are shared out: 45 stay with the edit and 15 go to the spinner, which
  // sits directly against its right edge.
  EXPECT_EQ(e.Width(), 45);
  EXPECT_EQ(s.Width(), 15);
  EXPECT_EQ(s.left, e.right);
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(s.Height(), 22);
  EXPECT_TRUE(spinner->UseRightMouseButton());
  EXPECT_TRUE(edit->UseRightMouseButton());
  // A 2-pixel frame around the arrows, split in the middle.
  EXPECT_EQ(spinner->GetArrowRect(true), TRect(2, 2, 13, 11));
  EXPECT_EQ(spinner->GetArrowRect(false), TRect(2, 11, 13, 20));
  EXPECT_EQ(spinner->GetArrowAtPoint(TPoint(1, 5)), -1);
  // Moving the edit takes the spinner along.
  edit->MoveWindow(40, 60, 45, 22, true);
  PumpFor(20);
  EXPECT_EQ(spinner->GetWindowRect().left, edit->GetWindowRect().right);
  EXPECT_EQ(spinner->GetWindowRect().top, edit->GetWindowRect().top);
}

TEST_F(SpinEditTest, TheValueTextTakesTheNumberAndCopiesTheRestOfTheFormat) {
  TRecordingSpinEdit* const edit = MakeRange(".1 dB", -60, 0);
  Show();
  // The digit after the point gives the decimals, and the rest of the format is the tail. One
  // decimal makes the increment 0.1 and the large increment five times that.
  EXPECT_EQ(edit->SpinAttr.GetDecimals(), 1);
  EXPECT_DOUBLE_EQ(edit->SpinAttr.GetIncrement(), 0.1);
  EXPECT_DOUBLE_EQ(edit->SpinAttr.GetLargeIncrement(), 0.5);
  EXPECT_STREQ(edit->GetFormat().c_str(), "%.1lf dB");
  // No initial value was given, and the field starts at the lower bound.
  EXPECT_EQ(Text(*edit), "-60.0 dB");
  edit->SetValue(-6);
  EXPECT_EQ(Text(*edit), "-6.0 dB");
  // Halves round away from zero, as the system's runtime does.
  EXPECT_STREQ(edit->GetValueText(-2.25).c_str(), "-2.3 dB");
  edit->SetWindowText("-7.5 dB");
  EXPECT_DOUBLE_EQ(edit->GetCurrentValue(), -7.5);
  edit->SetWindowText("loud");
  // Text without a number reads as 0.
  EXPECT_DOUBLE_EQ(edit->GetCurrentValue(), 0);
  edit->SetWindowText("-100");
  bool inRange = true;
  // With the flag passed in, the typed number comes back as it is and the flag tells that it is
  // out of range. Without it, the same text is clamped to the lower bound, -60.
  EXPECT_DOUBLE_EQ(edit->GetCurrentValue(&inRange), -100);
  EXPECT_FALSE(inRange);
  EXPECT_DOUBLE_EQ(edit->GetCurrentValue(), -60);

  // The tail is text: "%%" is one "%", any other "%" shows as itself.
  struct TCase {
    char const* Format;
    double Value;
    char const* Text;
  };
  // Without a decimals part the value is cut towards zero, so 2.9 shows as 2 and -2.9 as -2. The
  // tail with %s and %n must come out literally: treated as a printf format, it would read
  // arguments that were never passed.
  for (TCase const& c : {TCase{" %%", 5, "5 %"}, TCase{"", 2.9, "2"}, TCase{"", -2.9, "-2"},
                         TCase{" %s %d %n", 7, "7 %s %d %n"}, TCase{".2%", 1.5, "1.50%"},
                         TCase{".0 Hz", 440.4, "440 Hz"}}) {
    edit->SpinAttr.SetFormat(c.Format);
    EXPECT_STREQ(edit->GetValueText(c.Value).c_str(), c.Text) << c.Format;
  }
  edit->SpinAttr.SetFormat(" %%");
  EXPECT_STREQ(edit->GetFormat().c_str(), "%ld %%");
  edit->SpinAttr.SetFormat(nullptr);
  EXPECT_STREQ(edit->GetFormat().c_str(), "%ld");
  // A long tail does not overflow anything.
  std::string const tail(5000, 'x');
  edit->SpinAttr.SetFormat(tail.c_str());
  // One digit for the value 3 plus the 5000 characters of the tail.
  EXPECT_EQ(edit->GetValueText(3).GetLength(), 5001);
}

TEST_F(SpinEditTest, KeysStepByTheIncrementTheLargeIncrementOrTheUpperBound) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  Show();
  edit->SetFocus();
  PumpFor(20);
  // Starting at 0, Up adds 1, Shift+Up adds the large increment 5 to make 6, and Down takes 1 off
  // to make 5. Ctrl+Shift+Up then adds the upper bound, 5 + 100, and the result is clamped to 100.
  Key(VK_UP, true);
  Key(VK_UP, false);
  EXPECT_EQ(Text(*edit), "1");
  Key(VK_SHIFT, true);
  Key(VK_UP, true);
  Key(VK_UP, false);
  Key(VK_SHIFT, false);
  EXPECT_EQ(Text(*edit), "6");
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  EXPECT_EQ(Text(*edit), "5");
  Key(VK_CONTROL, true);
  Key(VK_SHIFT, true);
  Key(VK_UP, true);
  Key(VK_UP, false);
  Key(VK_SHIFT, false);
  Key(VK_CONTROL, false);
  EXPECT_EQ(Text(*edit), "100");
  // At the upper bound Up leaves the value and the up arrow stays disabled.
  EXPECT_FALSE(edit->GetSpinner()->IsButtonEnabled(true));
  EXPECT_TRUE(edit->GetSpinner()->IsButtonEnabled(false));
  Key(VK_UP, true);
  Key(VK_UP, false);
  EXPECT_EQ(Text(*edit), "100");
  EXPECT_FALSE(edit->GetSpinner()->IsButtonEnabled(true));
  // The initial value follows the current one, so it has moved from the start of the range to 100.
  EXPECT_DOUBLE_EQ(edit->SpinAttr.GetInitial(), 100);
}

// A click that brings the focus, like Tab, selects the whole value, and so
// does Ctrl+A: what is typed replaces it (before, the click put the caret in
// the middle of "0.000 dB" and "-3" made -0.030 dB).
TEST_F(SpinEditTest, AClickIntoTheFieldOrCtrlASelectsTheWholeValueForTyping) {
  TRecordingSpinEdit* const edit = MakeRange("%.3f dB", -100, 100);
  TRecordingSpinEdit* const other = MakeRange("", 0, 100, 201);
  other->GetAttr().Y = 60;
  Show();
  edit->SetValue(0, false, false);
  // Another field has to hold the focus first, otherwise the click would only place the caret and
  // the value would not be selected.
  other->SetFocus();
  PumpFor(20);
  TRect const client = edit->GetClientRect();
  // A third of the way in lies over the value text, where a mere caret would insert the typed
  // characters between the old ones.
  TPoint middle(client.Width() / 3, client.Height() / 2);
  edit->ClientToScreen(middle);
  MoveMouseTo(POINT{middle.x, middle.y});
  LeftButton(true);
  LeftButton(false);
  PumpFor(30);
  ASSERT_EQ(::GetFocus(), edit->GetHandle());
  Type("-3");
  EXPECT_EQ(Text(*edit), "-3");
  // A click in the focused field places the caret; Ctrl+A selects all.
  LeftButton(true);
  LeftButton(false);
  Key(VK_CONTROL, true);
  Key('A', true);
  Key('A', false);
  Key(VK_CONTROL, false);
  Type("12");
  EXPECT_EQ(Text(*edit), "12");
}

TEST_F(SpinEditTest, CtrlShiftStepsByTheUpperBoundNotTheRangeWidth) {
  // The upper bound is 0, so the largest step is 0 and the value stays at -30. Stepping by the
  // width of the range, 60, would have moved it to the upper bound.
  TRecordingSpinEdit* const edit = MakeRange("", -60, 0);
  edit->SpinAttr.SetInitial(-30);
  Show();
  EXPECT_EQ(Text(*edit), "-30");
  edit->SetFocus();
  PumpFor(20);
  Key(VK_CONTROL, true);
  Key(VK_SHIFT, true);
  Key(VK_UP, true);
  Key(VK_UP, false);
  Key(VK_SHIFT, false);
  Key(VK_CONTROL, false);
  EXPECT_EQ(Text(*edit), "-30");
}

TEST_F(SpinEditTest, TheWheelStepsOncePerNotchWhateverTheDelta) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  Show();
  TPoint point(0, 0);
  // A notch is 120. The first 60 is only stored, and the second completes the notch and makes one
  // step, leaving no remainder.
  EXPECT_TRUE(edit->EvMouseWheel(0, 60, point));
  EXPECT_EQ(Text(*edit), "0");
  EXPECT_TRUE(edit->EvMouseWheel(0, 60, point));
  EXPECT_EQ(Text(*edit), "1");
  EXPECT_EQ(GetValueEditThreadState()->MouseWheelRemainder, 0);
  // Two notches in one message still make a single step, and the extra notch is dropped instead of
  // being kept as remainder.
  EXPECT_TRUE(edit->EvMouseWheel(0, 240, point));
  EXPECT_EQ(Text(*edit), "2");
  EXPECT_EQ(GetValueEditThreadState()->MouseWheelRemainder, 0);
  EXPECT_TRUE(edit->EvMouseWheel(0, -150, point));
  EXPECT_EQ(Text(*edit), "1");
  // Of the -150, one notch of -120 was used for the step down, and -30 waits for the next message.
  EXPECT_EQ(GetValueEditThreadState()->MouseWheelRemainder, -30);
  // The wheel holds no capture afterwards.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SpinEditTest, TheValueMenuOffersEveryValueTheCommandAccepts) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 10);
  edit->SpinAttr.SetInitial(4);
  Show();
  // A fresh menu's item at a position: its text.
  auto itemText = [edit](int position) {
    // MakeValueMenu hands over a new menu on each call, and the caller has to destroy it.
    HMENU const menu = edit->MakeValueMenu();
    char text[32] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    DestroyMenu(menu);
    return std::string(text);
  };
  // An item's command and the text it leaves.
  auto choose = [edit](WPARAM id) {
    // The command is sent directly, as a menu choice would send it, so no menu has to be opened on
    // screen.
    SendMessageA(edit->GetHandle(), WM_COMMAND, id, 0);
    return Text(*edit);
  };
  HMENU menu = edit->MakeValueMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 11);
  for (int i = 0; i <= 10; ++i) {
    // Item ids are 10000 plus the position, and the check mark belongs to the current value, here
    // 4.
    EXPECT_EQ(GetMenuItemID(menu, i), static_cast<UINT>(10000 + i));
    EXPECT_EQ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == 4);
  }
  DestroyMenu(menu);
  EXPECT_EQ(itemText(10), "10");
  EXPECT_EQ(choose(10007), "7");
  // An id past the range is not the menu's.
  EXPECT_EQ(choose(10011), "7");

  // 0 ... 2.3 by 0.1: 2.0 to 2.3 are offered too, the last command works.
  edit->SpinAttr.SetFormat(".1");
  edit->SpinAttr.SetRange(0.0, 2.3);
  // In binary floating point 2.3 / 0.1 comes out slightly below 23. Cutting that off would give 22
  // steps and lose the last item; the right count is 23 steps plus the item for 0.0.
  EXPECT_EQ(edit->GetMenuItemCount(), 24);
  EXPECT_EQ(itemText(23), "2.3");
  EXPECT_EQ(choose(10023), "2.3");

  // A wide range offers no more items than the commands answer.
  edit->SpinAttr.SetFormat("");
  edit->SpinAttr.SetRange(0.0, 100000.0);
  // The range holds 100001 values, but the menu stops at 1000 items, with ids 10000 to 10999. The
  // last of them therefore stands for 999.
  EXPECT_EQ(edit->GetMenuItemCount(), 1000);
  menu = edit->MakeValueMenu();
  EXPECT_EQ(GetMenuItemCount(menu), 1000);
  EXPECT_EQ(GetMenuItemID(menu, 999), 10999u);
  DestroyMenu(menu);
  EXPECT_EQ(choose(10999), "999");
}

TEST_F(SpinEditTest, AListSpinEditMatchesItsTextAgainstTheItems) {
  // The entry with a null name ends the table, as RegisterEntries is given no count.
  static SpinListData const table[] = {{"Alpha", 10}, {"Beta", 20}, {nullptr, 0}};
  auto* const edit = new TListSpinEdit(&Host, 201, "", 20, 60, 80, 22);
  edit->RegisterEntries(table);
  EXPECT_TRUE(edit->SpinAttr.GetShowMenu());
  Show();
  EXPECT_EQ(Text(*edit), "Alpha");
  bool exact = true;
  edit->SetWindowText("B");
  // GetCurrentValue returns the index of the item, and GetIndexedValue the number stored with it.
  // A prefix such as "B" finds index 1 but does not count as exact, and the stored number then
  // falls back to the first entry's 10.
  EXPECT_EQ(edit->GetCurrentValue(&exact), 1);
  EXPECT_FALSE(exact);
  EXPECT_EQ(edit->GetIndexedValue(&exact), 10);
  // Case does not matter: "beta" is an exact match for "Beta".
  edit->SetWindowText("beta");
  EXPECT_EQ(edit->GetCurrentValue(&exact), 1);
  EXPECT_TRUE(exact);
  EXPECT_EQ(edit->GetIndexedValue(), 20);
  edit->SetWindowText("Gamma");
  EXPECT_EQ(edit->GetCurrentValue(&exact), 0);
  EXPECT_FALSE(exact);
  // Stepping and the menu.
  edit->SetValue(0);
  edit->SpinUp(1);
  EXPECT_EQ(Text(*edit), "Beta");
  EXPECT_FALSE(edit->GetSpinner()->IsButtonEnabled(true));
  edit->SpinUp(1);
  EXPECT_EQ(Text(*edit), "Beta");
  // Index 5 lies past the two items and is clamped to the last one.
  edit->SetValue(5);
  EXPECT_EQ(Text(*edit), "Beta");
  HMENU const menu = edit->MakeValueMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_NE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  DestroyMenu(menu);
  SendMessageA(edit->GetHandle(), WM_COMMAND, 10000, 0);
  EXPECT_EQ(Text(*edit), "Alpha");
  // With two items the valid ids are 10000 and 10001, so this one is ignored and the text stays.
  SendMessageA(edit->GetHandle(), WM_COMMAND, 10002, 0);
  EXPECT_EQ(Text(*edit), "Alpha");
}

TEST_F(SpinEditTest, ValuesStayReadableAfterTheWindowIsGone) {
  TRecordingSpinEdit* const range = MakeRange(".1 dB", -60, 0);
  auto* const list = new TListSpinEdit(&Host, 201, "", 20, 60, 80, 22);
  list->AddString("Alpha");
  list->AddString("Beta");
  Show();
  range->SetWindowText("-7.5 dB");
  list->SetWindowText("beta");
  // Destroys the windows while the edit objects live on. The typed text has to be saved by then,
  // because there is no handle left to read it from.
  Host.Destroy();
  PumpFor(20);
  ASSERT_EQ(range->GetHandle(), nullptr);
  EXPECT_DOUBLE_EQ(range->GetCurrentValue(), -7.5);
  double value = 0;
  range->GetValue(&value);
  EXPECT_DOUBLE_EQ(value, -7.5);
  int whole = 0;
  range->GetValue(&whole);
  // The int overload cuts towards zero, so -7.5 becomes -7 and not -8.
  EXPECT_EQ(whole, -7);
  EXPECT_EQ(list->GetCurrentValue(), 1);
  // A new window shows the last value set.
  ASSERT_TRUE(Host.Create());
  PumpFor(20);
  // Set while a window exists, then carried over to the next window, which must not fall back to
  // the older -7.5 or the lower bound.
  range->SetValue(-12.0);
  Host.Destroy();
  PumpFor(20);
  ASSERT_TRUE(Host.Create());
  PumpFor(20);
  EXPECT_EQ(Text(*range), "-12.0 dB");
}

TEST_F(SpinEditTest, AClickStepsOnReleaseOverTheArrowAndNotElsewhere) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  Show();
  TSpinner* const spinner = edit->GetSpinner();
  TPoint const onUp = OnUpArrow(*spinner);
  MoveMouseTo(onUp);
  LeftButton(true);
  // The press alone shows the arrow as pressed but makes no step; a short click steps when the
  // button is released.
  EXPECT_TRUE(spinner->IsButtonPressed(true));
  EXPECT_TRUE(edit->Ups.empty());
  LeftButton(false);
  EXPECT_EQ(edit->Ups.size(), 1u);
  EXPECT_EQ(Text(*edit), "1");
  // Pressed, dragged off and released elsewhere: nothing.
  MoveMouseTo(onUp);
  LeftButton(true);
  // While the button is held, the spinner follows the pointer outside its window. Leaving the
  // arrow lifts it, and a release there cancels the click.
  DragTo(spinner->GetHandle(), POINT{onUp.x + 60, onUp.y + 60});
  EXPECT_FALSE(spinner->IsButtonPressed(true));
  LeftButton(false);
  EXPECT_EQ(edit->Ups.size(), 1u);
  EXPECT_FALSE(spinner->IsButtonPressed(true));
  // Dragged off and back: pressed again, and the release steps.
  MoveMouseTo(onUp);
  LeftButton(true);
  DragTo(spinner->GetHandle(), POINT{onUp.x + 60, onUp.y});
  DragTo(spinner->GetHandle(), onUp);
  EXPECT_TRUE(spinner->IsButtonPressed(true));
  LeftButton(false);
  EXPECT_EQ(edit->Ups.size(), 2u);
  EXPECT_EQ(GetCapture(), nullptr);
  // The frame is no arrow.
  TPoint frame(0, 5);
  spinner->ClientToScreen(frame);
  MoveMouseTo(frame);
  LeftButton(true);
  LeftButton(false);
  // Ups and downs are summed, so a press on the frame may not count for either arrow; the 2 are
  // the earlier steps.
  EXPECT_EQ(edit->Ups.size() + edit->Downs.size(), 2u);
}

TEST_F(SpinEditTest, AnArrowHeldStepsFromThreeTenthsEveryTenthAndOnceOnRelease) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  Show();
  TSpinner* const spinner = edit->GetSpinner();
  TPoint const onUp = OnUpArrow(*spinner);
  MoveMouseTo(onUp);
  // Taken before the press, so the measured times include the handling of the press itself.
  DWORD const down = GetTickCount();
  LeftButton(true);
  PumpFor(1000 - (GetTickCount() - down));
  size_t const held = edit->Ups.size();
  LeftButton(false);
  // 300, 400, ..., 1000 ms: 8 steps, a late timer may lose the last.
  EXPECT_GE(held, 6u);
  EXPECT_LE(held, 8u);
  ASSERT_GE(held, 1u);
  // The first step is due after 300 ms; 250 leaves some room for the coarse tick count.
  EXPECT_GE(edit->Ups[0] - down, 250u);
  EXPECT_EQ(edit->Ups.size(), held + 1);
  // Each step adds 1 to a start of 0, so the text equals the repeated steps plus the one on
  // release.
  EXPECT_EQ(Text(*edit), std::to_string(held + 1));
}

TEST_F(SpinEditTest, ADisabledEditDisablesBothArrowsAndTheirClicks) {
  TRecordingSpinEdit* const edit = MakeRange("", 0, 100);
  // A value away from both bounds, because at a bound one arrow would be disabled for that reason
  // already.
  edit->SpinAttr.SetInitial(50);
  Show();
  TSpinner* const spinner = edit->GetSpinner();
  EXPECT_TRUE(spinner->IsButtonEnabled(true));
  EXPECT_TRUE(spinner->IsButtonEnabled(false));
  // Only the edit is disabled here; the spinner has to follow by itself, in both directions.
  edit->EnableWindow(false);
  PumpFor(20);
  EXPECT_FALSE(spinner->IsButtonEnabled(true));
  EXPECT_FALSE(spinner->IsButtonEnabled(false));
  EXPECT_FALSE(spinner->IsWindowEnabled());
  TRect const up = spinner->GetArrowRect(true);
  // The point lies inside the up arrow, yet a disabled arrow is not reported as hit, so a click
  // there finds nothing to press.
  EXPECT_EQ(spinner->GetArrowAtPoint(TPoint(up.left + 3, up.top + 3)), -1);
  edit->EnableWindow(true);
  PumpFor(20);
  EXPECT_TRUE(spinner->IsButtonEnabled(true));
}

} // namespace
