/*
 * Drives the value edit fields in real windows with simulated mouse and keyboard input, then
 * checks the value, the shown tokens, the pixels and the messages the parent got. Most tests share
 * one fixture: they create a control under Host, clear Host.Received just before the step they
 * measure and count what arrives while messages are pumped. Menus and common dialogs run loops of
 * their own, so a thread timer started beforehand acts inside them, and globals carry its orders
 * and findings. Popup sliders are closed first and deleted later by DeleteCondemned, an order many
 * tests follow at their end.
 */
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/time/TMusicTiming.h"
#include "framework/base/UvelleMessages.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/THistoryGroup.h"
#include "framework/valueedit/TPopupSlider.h"
#include "framework/valueedit/TTimeEditUnits.h"
#include "framework/valueedit/TValueEditUnits.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/valueedit/tests/EditTestFixture.h"
#include "framework/window/TPopupText.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace UvelleTest;
using WString = TString<unsigned short>;

// What a thread timer read from the open popup menu before closing it.
struct TMenuSeen {
  // Stays -1 when the timer finds no menu window, so a menu that did not open differs from one
  // with any number of entries.
  int Count = -1;
  UINT State = 0;
  std::string Text;
};
// A timer procedure has no parameter for user data, so the result travels through this global.
// Tests assign a fresh TMenuSeen before they start the timer, otherwise an earlier menu's text
// could satisfy their checks.
TMenuSeen gMenuSeen;

// Runs inside the menu's own message loop, while the call that opened the menu has not returned
// yet. The timer belongs to no window and would repeat, so the procedure first stops it by the id
// it receives.
void CALLBACK ReadMenuAndClose(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (HWND const window = ::FindWindowA("#32768", nullptr)) {
    // The menu window hands out its HMENU through this message. The handle is used before Escape
    // goes out, because the menu may be gone once it closes.
    auto const menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
    gMenuSeen.Count = ::GetMenuItemCount(menu);
    gMenuSeen.State = ::GetMenuState(menu, 0, MF_BYPOSITION);
    char text[128] = "";
    ::GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    gMenuSeen.Text = text;
  }
  // Escape closes the menu without a choice, which lets the opening call return. It is sent even
  // when no menu was found.
  SendKey(VK_ESCAPE, true);
  SendKey(VK_ESCAPE, false);
}

// The common dialog a browse button opened, found among the thread's
// top-level windows.
HWND gDialog = nullptr;
// Enumeration stops at the first hit, because FALSE ends it. A dialog that exists but is not
// visible yet is passed over, so that it is not answered before it is ready for the user.
BOOL CALLBACK FindCommonDialog(HWND window, LPARAM) {
  char name[16] = "";
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window)) {
    gDialog = window;
    return FALSE;
  }
  return TRUE;
}

// How a timer answers the dialog once it is up: the text typed into its file
// name box first (none for the folder chooser), then OK; or Cancel.
std::string gDialogFileName;
// Read by AnswerCommonDialog together with the file name. Browse sets both before it starts the
// timer.
bool gDialogOk = true;
// Called again at each tick until a dialog is up: while none is found it returns with the timer
// still running, and it stops the timer once it has one. It works within the dialog's modal loop.
void CALLBACK AnswerCommonDialog(HWND, UINT, UINT_PTR id, DWORD) {
  // The enumeration writes gDialog only on a hit, so a handle left from an earlier dialog must be
  // cleared first or it would pass for a new one.
  gDialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindCommonDialog, 0);
  if (gDialog == nullptr) {
    return;
  }
  ::KillTimer(nullptr, id);
  // The name is sent, so it is in place before the button command that follows. That command is
  // posted instead, which lets this procedure return before the dialog begins to close.
  if (!gDialogFileName.empty()) {
    for (int box : {0x47C, 0x480}) {
      ::SendMessageA(gDialog, CDM_SETCONTROLTEXT, box,
                     reinterpret_cast<LPARAM>(gDialogFileName.c_str()));
    }
  }
  ::PostMessageA(gDialog, WM_COMMAND, gDialogOk ? IDOK : IDCANCEL, 0);
}

// Paths that come back from the shell can differ in letter case from the ones passed in, so the
// tests compare them in lower case.
std::string Lower(std::string text) {
  for (char& c : text) {
    // tolower is undefined for negative values other than EOF, and a plain char above 127 can be
    // negative. The cast to unsigned char keeps the argument in range.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

class ValueEditorsTest : public TEditControlFixture<> {
protected:
  // Presses the browse button as a person does while a timer answers the
  // dialog it opens.
  void Browse(TEditControl& control, char const* fileName, bool ok) {
    // Both orders must be in the globals before the click, since the dialog reads them through the
    // timer while the click is still being handled.
    gDialogFileName = fileName;
    gDialogOk = ok;
    TRect const window = control.GetWindowRect();
    TRect const button = control.GetButtonRect(TEditControl::ActionButton);
    // Button rectangles are relative to the control's window, and the mouse needs screen
    // coordinates. A button centred at 270 in a window whose left edge is at 400 is clicked at
    // 670.
    MoveMouseTo(POINT{window.left + button.CenterPoint().x, window.top + button.CenterPoint().y});
    // Started before the click, because the dialog's loop holds up this function until something
    // answers it. The timer is stopped once more after the click: if no dialog ever came up, the
    // procedure would not have stopped it itself.
    UINT_PTR const timer = ::SetTimer(nullptr, 0, 200, AnswerCommonDialog);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    ::KillTimer(nullptr, timer);
    PumpFor(30);
  }
  // One number token of 0 to 999 in a control of the given range.
  TTestNumericControl* Number(double value, double min, double max, TRect const& rect) {
    TNumberOptions options;
    // This is the limit of the token, apart from the control's own max. It leaves room to type a
    // number such as 150 into a control that ends at 100, which the out-of-range test needs.
    options.Max = 999;
    return new TTestNumericControl(&Host, 300, rect, 0, TTestNumericControl::Number, options, value,
                                   min, max);
  }
  // The value counts seconds: 65 shows as one minute and five seconds, and the maximum 3599 is 59
  // * 60 + 59. Tests that change the seconds token therefore expect sums such as 60 + 15 = 75.
  TTestNumericControl* Clock(TRect const& rect) {
    TNumberOptions minutes;
    minutes.Fill = '0';
    return new TTestNumericControl(&Host, 301, rect, 0, TTestNumericControl::Clock, minutes, 65, 0,
                                   3599);
  }
  // A level field in dB showing a gain of 0.5.
  TAudioLevelEditControl* HalfGainLevel(TRect const& rect) {
    TAudioLevelEditControl::TAttr attr;
    attr.Id = 304;
    // Unit 1 shows decibels and unit 2 percent. The value itself is a linear gain in both: 20 *
    // log10(0.5) is about -6.02, hence the text "-6.02 dB".
    attr.Unit = 1;
    attr.Value = 0.5;
    return TAudioLevelEditControl::New(&Host, rect, attr);
  }
  // A real click, so it also runs the field's mouse handling: the first click into a number field
  // selects the whole value, and digits typed next replace it. A second call on the same field
  // within the double-click time would count as a double click.
  void FocusByClick(TWindow& control) {
    MoveMouseTo(CentreOf(control.GetHandle()));
    LeftButton(true);
    LeftButton(false);
    PumpFor(30);
  }
  // Joins the texts of the unit's tokens in order, separators and unit names included. It reads
  // the control's state and not the screen, so it needs no repaint.
  static std::string Shown(TEditControl& control) {
    std::string s;
    for (TEditToken* t = control.GetEditUnit()->FirstToken(); t; t = TEditUnit::Next(t)) {
      s += t->GetText().to_astr().c_str();
    }
    return s;
  }
  // The caller gives the exact number of bytes, with the terminating zero if there is to be one:
  // "17" takes 3. The ASSERT leaves only this helper when the clipboard cannot be opened, and the
  // calling test goes on.
  void PutOnClipboard(void const* bytes, std::size_t size) {
    ASSERT_TRUE(::OpenClipboard(Host.GetHandle()));
    ::EmptyClipboard();
    // The clipboard requires movable memory. Once SetClipboardData has taken the block it belongs
    // to the system, so it is not freed here.
    HGLOBAL const memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(memory), bytes, size);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_TEXT, memory);
    ::CloseClipboard();
  }
};

TEST_F(ValueEditorsTest, AnOutOfRangeEntryShowsInvalidThenSettlesAtTheBound) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  FocusByClick(*control);
  ASSERT_EQ(::GetFocus(), control->GetHandle());
  Host.Received.clear();
  // The click selected the 5, so the digits replace it. 150 fits the token but not the control's
  // range of 0 to 100, and it stays on show as invalid until the pause after the last key is over.
  Type("150");
  EXPECT_EQ(Shown(*control), "150");
  EXPECT_FALSE(control->IsValueValid());
  EXPECT_EQ(::GetFocus(), control->GetHandle());
  EXPECT_TRUE(PumpUntil([&] { return Count(kEditValueChanged) > 0; }, 2500));
  // Pumping a little longer gives a second report time to arrive, so that the count of exactly one
  // means something.
  PumpFor(100);
  EXPECT_EQ(Count(kEditValueChanged), 1);
  EXPECT_EQ(Shown(*control), "100");
  EXPECT_TRUE(control->IsValueValid());
  double value = 0;
  control->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 100);
}

TEST_F(ValueEditorsTest, ValuesBoundsAndTheUnmodifiedRead) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  // With the last argument true, the read below still yields the 5 the control was made with. The
  // same call with false makes 40 the value that is read.
  control->SetValue(40.0, false, false, true);
  double value = 0;
  control->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 5);
  control->SetValue(40.0, false, false, false);
  int whole = 0;
  control->GetValue(&whole, false);
  EXPECT_EQ(whole, 40);
  TRealNumberEditControl* const real =
      TRealNumberEditControl::New(&Host, 304, TRect(20, 60, 160, 84), nullptr, 0, -100, 100, 1);
  ASSERT_TRUE(real->Create());
  real->SetValue(-7.9, false, false, false);
  short truncated = 0;
  real->GetValue(&truncated, false);
  // Reading into an integer type cuts towards zero: -7.9 gives -7, where rounding or flooring
  // would give -8.
  EXPECT_EQ(truncated, -7);
  // A minimum above the value takes it along without a word to the parent.
  control->SetValue(40.0, false, false, false);
  Host.Received.clear();
  control->SetMin(60);
  EXPECT_DOUBLE_EQ(control->GetValue(), 60);
  EXPECT_EQ(Shown(*control), "60");
  EXPECT_EQ(Count(kEditValueChanged) + Count(kEditValueTracking), 0);
  // The new maximum lies below the minimum of 60 set above. The bound set last decides, and the
  // value comes down from 60 to 50.
  control->SetMax(50);
  EXPECT_DOUBLE_EQ(control->GetValue(), 50);
}

TEST_F(ValueEditorsTest, ACancelledEditShowsAndReportsTheInitialValueFromThenOn) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  // Moves the value away from the 5 given at construction. The cancel below must go back to that 5
  // and not to the last value set.
  control->SetValue(40.0, false, false, false);
  Host.Received.clear();
  control->SetCancelMode();
  EXPECT_EQ(Shown(*control), "5");
  EXPECT_DOUBLE_EQ(control->GetValue(), 5);
  ASSERT_EQ(Count(kEditValueChanged), 1);
  // Later values are not taken: the initial one shows and is reported.
  control->SetValue(70.0, true, false, false);
  // The count rises to two although the value did not move: the call is answered with a report,
  // and the value behind it is still 5.
  EXPECT_EQ(Shown(*control), "5");
  EXPECT_DOUBLE_EQ(control->GetValue(), 5);
  EXPECT_EQ(Count(kEditValueChanged), 2);
}

TEST_F(ValueEditorsTest, LeavingTheFieldAcceptsTypedDigitsAndReportsOnlyAChange) {
  TTestNumericControl* const field = Number(5, 0, 100, TRect(20, 20, 160, 44));
  TTestNumericControl* const other = Number(7, 0, 100, TRect(20, 60, 160, 84));
  ASSERT_TRUE(field->Create());
  ASSERT_TRUE(other->Create());
  // In and out without a change: no value reaches the parent.
  FocusByClick(*field);
  Host.Received.clear();
  FocusByClick(*other);
  ASSERT_EQ(::GetFocus(), other->GetHandle());
  EXPECT_EQ(Count(kEditValueChanged), 0);
  // Digits typed and left before the key timer's second: taken at once. (A
  // second click at once would be the field's double click.)
  PumpFor(::GetDoubleClickTime() + 50);
  FocusByClick(*field);
  Type("42");
  // Cleared between typing and leaving, so that the count covers what the loss of focus reports
  // and nothing sent while the digits were typed.
  Host.Received.clear();
  FocusByClick(*other);
  EXPECT_FALSE(field->IsBeingTyped());
  double read = 0;
  field->GetValue(&read, false);
  EXPECT_DOUBLE_EQ(read, 42);
  EXPECT_EQ(Count(kEditValueChanged), 1);
  // The key timer has nothing left to report.
  PumpFor(1200);
  EXPECT_EQ(Count(kEditValueChanged), 1);
}

TEST_F(ValueEditorsTest, DraggingUpAnInchStepsTheTokenAndBackRestoresIt) {
  TTestNumericControl* const clock = Clock(TRect(20, 200, 160, 224));
  ASSERT_TRUE(clock->Create());
  HDC const screen = ::GetDC(nullptr);
  int const inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // The drag starts to count only after this many pixels. The tests add it to each distance, so
  // that a move of inch + dead pixels is worth exactly one inch.
  int const dead = ::GetSystemMetrics(SM_CYDRAG) / 2;
  // The seconds token, right of the middle.
  TRect const window = clock->GetWindowRect();
  // Three quarters of the width lies on the seconds, and the token under the pointer at the press
  // is the one that the drag changes.
  POINT const start{window.left + window.Width() * 3 / 4, window.top + window.Height() / 2};
  MoveMouseTo(start);
  Host.Received.clear();
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  ASSERT_EQ(::GetCapture(), clock->GetHandle());
  DragTo(clock->GetHandle(), {start.x, start.y - inch - dead});
  PumpFor(30);
  // 0..59: fifty a inch; 1:05 becomes 1:55.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 115);
  DragTo(clock->GetHandle(), start);
  PumpFor(30);
  // Back at the starting point the value is 65 again, because the drag measures from the press and
  // does not add up single moves.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 65);
  DragTo(clock->GetHandle(), {start.x, start.y - inch / 5 - dead});
  PumpFor(30);
  MouseButton(MOUSEEVENTF_LEFTUP);
  PumpFor(30);
  // Integer arithmetic, as in the drag itself. At 96 pixels an inch, inch / 5 is 19, and 19 * 50 /
  // 96 is 9, so the result is 74. Dividing before multiplying would give 0.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 65 + (inch / 5) * 50 / inch);
  // Three moves and one release give a single changed message. A report for each move would show
  // up here as a higher count.
  EXPECT_EQ(Count(kEditValueChanged), 1);
}

TEST_F(ValueEditorsTest, ASmallTokenDragsByTenAnInchAndShiftMultipliesTheStep) {
  HDC const screen = ::GetDC(nullptr);
  int const inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  int const dead = ::GetSystemMetrics(SM_CYDRAG) / 2;
  auto drag = [&](TWindow& control, int pixels, bool shift) {
    TRect const window = control.GetWindowRect();
    POINT const start{window.left + window.Width() * 3 / 4, window.top + window.Height() / 2};
    MoveMouseTo(start);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    // Shift goes down after the press and comes up after the release, so the whole movement takes
    // place with it held while the press itself is a plain one.
    if (shift) {
      Key(VK_SHIFT, true);
    }
    DragTo(control.GetHandle(), {start.x, start.y - pixels - dead});
    PumpFor(30);
    MouseButton(MOUSEEVENTF_LEFTUP);
    if (shift) {
      Key(VK_SHIFT, false);
    }
    PumpFor(30);
  };
  // A token of 0..9 moves ten a inch, not fifty: half an inch is 5.
  TNumberOptions digit;
  digit.Max = 9;
  auto* const small = new TTestNumericControl(&Host, 300, TRect(20, 20, 160, 44), 0,
                                              TTestNumericControl::Number, digit, 3, 0, 9);
  ASSERT_TRUE(small->Create());
  drag(*small, inch / 2, false);
  // At 96 pixels an inch this is 48 * 10 / 96 = 5, so 3 becomes 8 and stays inside the token's 0
  // to 9.
  EXPECT_DOUBLE_EQ(small->GetValue(), 3 + (inch / 2) * 10 / inch);
  // Shift asks ten times as much of a 0..59 token.
  TTestNumericControl* const clock = Clock(TRect(20, 200, 160, 224));
  ASSERT_TRUE(clock->Create());
  drag(*clock, inch / 10, true);
  // The steps are cut to a whole number before the factor of ten applies: at 96 pixels an inch, 9
  // * 50 / 96 is 4, times ten 40, giving 105. Multiplying by ten first would give 46 steps.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 65 + (inch / 10) * 50 / inch * 10);
}

TEST_F(ValueEditorsTest, CtrlSpinsByTheLargeStepAndCtrlShiftToTheTokensMaximum) {
  TNumberOptions minutes;
  minutes.Fill = '0';
  auto* const clock =
      new TTestNumericControl(&Host, 301, TRect(20, 20, 160, 44), TEditControl::StyleSpinButtons,
                              TTestNumericControl::Clock, minutes, 65, 0, 3599);
  ASSERT_TRUE(clock->Create());
  ASSERT_TRUE(clock->IsButtonVisible(TEditControl::SpinUpButton));
  TRect const window = clock->GetWindowRect();
  TRect const up = clock->GetButtonRect(TEditControl::SpinUpButton);
  TRect const down = clock->GetButtonRect(TEditControl::SpinDownButton);
  // Holds the modifiers over both the press and the release, then lets them go so that they cannot
  // affect the next click.
  auto press = [&](TRect const& button, std::initializer_list<WORD> modifiers) {
    MoveMouseTo({window.left + button.CenterPoint().x, window.top + button.CenterPoint().y});
    for (WORD m : modifiers) {
      Key(m, true);
    }
    MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    MouseButton(MOUSEEVENTF_LEFTUP, 0);
    for (WORD m : modifiers) {
      Key(m, false);
    }
    PumpFor(30);
  };
  // The seconds of 1:05.
  press(up, {VK_CONTROL});
  // The large step is ten: the seconds go from 5 to 15, so 65 becomes 75.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 75);
  press(up, {VK_CONTROL, VK_SHIFT});
  // The seconds jump to 59 and the minute stays, which makes 60 + 59 = 119. The same keys on the
  // down button take the seconds to 0, which leaves 60.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 119);
  press(down, {VK_CONTROL, VK_SHIFT});
  EXPECT_DOUBLE_EQ(clock->GetValue(), 60);
}

TEST_F(ValueEditorsTest, ValuesGoToTheClipboardAndShortTextsComeBack) {
  TTestNumericControl* const control = Number(42, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  FocusByClick(*control);
  Key(VK_CONTROL, true);
  Key('C', true);
  Key('C', false);
  Key(VK_CONTROL, false);
  PumpFor(30);
  ASSERT_TRUE(::OpenClipboard(Host.GetHandle()));
  // The handle still belongs to the clipboard: it is locked for reading and unlocked, but not
  // freed. The text carries eight decimals although the field shows a plain 42.
  HANDLE const data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<char const*>(::GlobalLock(data)), "42.00000000");
  ::GlobalUnlock(data);
  ::CloseClipboard();

  // The pastes run in order on one control, so each result depends on the one before. The long
  // text is expected to leave the 17 of the first paste, while "abc" is taken and reads as 0.
  struct {
    char const* Bytes;
    std::size_t Size;
    double Value;
  } const pastes[] = {
      {"17", 3, 17},
      // 50 bytes or more are ignored.
      {"12345678901234567890123456789012345678901234567890", 51, 17},
      {"abc", 4, 0},
  };
  for (auto const& p : pastes) {
    PutOnClipboard(p.Bytes, p.Size);
    Key(VK_CONTROL, true);
    Key('V', true);
    Key('V', false);
    Key(VK_CONTROL, false);
    PumpFor(30);
    EXPECT_DOUBLE_EQ(control->GetValue(), p.Value) << p.Bytes;
  }
}

TEST_F(ValueEditorsTest, APastedTextIsMeasuredInsideItsBlock) {
  // Each block is followed by digits that belong to no text.
  struct {
    // Memory runs on past Block on purpose: a reader that ignored the block's size would take 2599
    // from the second case instead of refusing it. The literals are split after the zero because
    // "\077" written in one piece would be a single octal escape.
    char const* Memory;
    // A text is accepted only if its terminating zero lies inside the block, so two bytes "25" are
    // refused and a lone zero reads as 0. The size limit falls between 50 bytes, 49 digits and the
    // zero, and 51 bytes.
    std::size_t Block;
    bool Read;
    double Value;
  } const cases[] = {
      {"12.5\0"
       "99",
       5, true, 12.5},
      {"25"
       "99",
       2, false, 0},
      {"", 0, false, 0},
      {"\0"
       "77",
       1, true, 0},
      {"1234567890123456789012345678901234567890123456789\0"
       "9",
       50, true, 1234567890123456789012345678901234567890123456789.0},
      {"12345678901234567890123456789012345678901234567890\0"
       "9",
       51, false, 0},
  };
  for (auto const& c : cases) {
    // Compared only when the read succeeds, so a refused block makes no promise about what is left
    // in the variable.
    double value = -1;
    EXPECT_EQ(TNumericEditControl::ReadPastedNumber(c.Memory, c.Block, &value), c.Read) << c.Block;
    if (c.Read) {
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Block;
    }
  }
}

TEST_F(ValueEditorsTest, NumericHistoriesKeepTheirLimitInTheConfiguration) {
  TTestNumericControl* const control = Number(0, 0, 100, TRect(20, 20, 160, 44));
  control->AllowHistory("Gain", 5, true);
  ASSERT_TRUE(control->Create());
  EXPECT_TRUE(control->IsButtonVisible(TEditControl::HistoryButton));
  TConfig config("root", TConfig::M_None);
  // The host's settings live in a group of their own, where the history's
  // groups are made and where the tree is left.
  TConfigKey* const dialog = config.MoveDown("Dialog");
  // Seven values go through a history limited to five, each save adding the current one, so that
  // both the limit and the order can be seen afterwards.
  for (int i = 1; i <= 7; ++i) {
    control->SetValue(static_cast<double>(i * 10), false, false, false);
    Host.OnSaveConfig(config, 0);
    ASSERT_EQ(config.GetCurrentKey(), dialog);
  }
  // The newest equals the value: no second copy.
  Host.OnSaveConfig(config, 0);
  // The control itself still holds all seven entries; the limit applies to what is written. The
  // configuration keeps 70, 60, 50, 40 and 30, so index 4 is 30 and index 5 does not exist.
  ASSERT_EQ(control->GetHistory().size(), 7u);
  EXPECT_DOUBLE_EQ(control->GetHistory()[0], 70);
  ASSERT_TRUE(config.MoveDownIfExist("Gain"));
  ASSERT_TRUE(config.MoveDownIfExist("History"));
  EXPECT_DOUBLE_EQ(config.GetValue(0.0, "Item"), 70);
  EXPECT_DOUBLE_EQ(config.GetValue(0.0, "Item", 4), 30);
  EXPECT_FALSE(config.ExistValue("Item", 5));
  config.MoveTo(dialog);

  // A new control reads the history and, asked to, takes the newest value.
  control->Destroy();
  // The window is destroyed before the object is deleted. With the first control gone, the load
  // below reaches only the new one that uses the same history name.
  delete control;
  TTestNumericControl* const fresh = Number(0, 0, 100, TRect(20, 20, 160, 44));
  fresh->AllowHistory("Gain", 5, true);
  ASSERT_TRUE(fresh->Create());
  // Looks for the "Gain" group from the current one, which is why the tree was moved back to the
  // dialog's group after the checks above had stepped down into the history.
  Host.OnLoadConfig(config, 0);
  EXPECT_EQ(config.GetCurrentKey(), dialog);
  ASSERT_EQ(fresh->GetHistory().size(), 5u);
  double value = 0;
  fresh->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 70);
  // The menu offers the entries, newest first; choosing one sets it.
  Host.Received.clear();
  ::SetTimer(nullptr, 0, 150, ChooseSecondMenuItem);
  // Does not return until the menu is closed, so the timer that makes the choice has to be running
  // already. The second entry is 60, after the newest, 70.
  fresh->ShowHistoryMenu(fresh->GetWindowRect(), true);
  PumpFor(30);
  fresh->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 60);
  EXPECT_EQ(Count(kEditValueChanged), 1);
}

TEST_F(ValueEditorsTest, CtrlHeldAtCreationOpensThePopupSlidersOnlyOutsideADialog) {
  struct TCase {
    bool NonDialog;
    bool Ctrl;
    bool Opens;
  };
  for (TCase const& c :
       {TCase{true, true, true}, TCase{true, false, false}, TCase{false, true, false}}) {
    TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
    control->SetNonDialogMode(c.NonDialog);
    if (c.Ctrl) {
      Key(VK_CONTROL, true);
    }
    ASSERT_TRUE(control->Create());
    // Ctrl is released before the posted request is handled, and the sliders still open. What
    // counts is the state of the key when the control was created.
    if (c.Ctrl) {
      SendKey(VK_CONTROL, false);
    }
    // The request is posted: nothing opens before the messages run.
    EXPECT_EQ(control->GetPopupSliders(), nullptr);
    PumpFor(50);
    EXPECT_EQ(control->GetPopupSliders() != nullptr, c.Opens)
        << "non-dialog " << c.NonDialog << ", Ctrl " << c.Ctrl;
    // The frame is shut down, the messages run and the closed frame is deleted before the control
    // goes, so each round of the loop starts without a popup.
    if (PopupFrame* const popup = control->GetPopupSliders()) {
      popup->ShutDownWindow(0);
    }
    PumpFor(30);
    App().DeleteCondemned();
    control->Destroy();
    delete control;
  }
}

TEST(HistoryGroupTest, TheTreeIsBackInItsGroupAfterAnExceptionOrAMissingGroup) {
  TConfig config("root", TConfig::M_None);
  TConfigKey* const dialog = config.MoveDown("Dialog");
  // The group object lives inside the lambda, so the exception destroys it on the way out. Its
  // destructor is what moves the tree back, and the check after the throw relies on that.
  auto writeThenFail = [&config] {
    THistoryGroup const group(config, "Gain", THistoryGroup::CreateMissing);
    config.SetValue(1.5, "Item");
    throw std::runtime_error("disk full");
  };
  EXPECT_THROW(writeThenFail(), std::runtime_error);
  EXPECT_EQ(config.GetCurrentKey(), dialog);
  {
    THistoryGroup const group(config, "Gain", THistoryGroup::ExistingOnly);
    ASSERT_TRUE(group.IsEntered());
    EXPECT_DOUBLE_EQ(config.GetValue(0.0, "Item"), 1.5);
  }
  EXPECT_EQ(config.GetCurrentKey(), dialog);
  // A key group without "History" is entered no further and nothing is made.
  config.MoveDown("Bare");
  // MoveDown both makes the group and enters it, so the tree has to be moved back before the next
  // group object starts from the dialog's level.
  config.MoveTo(dialog);
  {
    THistoryGroup const group(config, "Bare", THistoryGroup::ExistingOnly);
    EXPECT_FALSE(group.IsEntered());
  }
  EXPECT_EQ(config.GetCurrentKey(), dialog);
  ASSERT_TRUE(config.MoveDownIfExist("Bare"));
  EXPECT_FALSE(config.ExistGroup("History"));
}

TEST_F(ValueEditorsTest, StringHistoriesFoldLetterCaseWhenAsked) {
  auto* const text = new TSimpleEditControl(&Host, 302, TRect(20, 60, 220, 84), WString("Take"));
  text->AllowHistory("Names", 10, false, true, false);
  ASSERT_TRUE(text->Create());
  TConfig config("root", TConfig::M_None);
  TConfigKey* const dialog = config.MoveDown("Dialog");
  // "Take" and "TAKE" count as one entry when case is folded, and the later spelling wins. Three
  // saves therefore leave two entries, newest first: "mix", then "TAKE".
  for (char const* entry : {"Take", "TAKE", "mix"}) {
    text->SetText(WString(entry));
    Host.OnSaveConfig(config, 0);
    ASSERT_EQ(config.GetCurrentKey(), dialog);
  }
  ASSERT_EQ(text->GetHistory().size(), 2u);
  EXPECT_EQ(std::string(text->GetHistory()[0].to_astr().c_str()), "mix");
  EXPECT_EQ(std::string(text->GetHistory()[1].to_astr().c_str()), "TAKE");
  // Sorted menu: "mix", "TAKE"; the second replaces the text and reports.
  text->SetText(WString("x"));
  Host.Received.clear();
  ::SetTimer(nullptr, 0, 150, ChooseSecondMenuItem);
  text->ShowHistoryMenu(text->GetWindowRect(), false);
  PumpFor(30);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "TAKE");
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

TEST_F(ValueEditorsTest, AStringFieldRefusesForbiddenCharactersAndKeepsItsLengthAndCase) {
  auto* const text = new TSimpleEditControl(&Host, 302, TRect(20, 60, 260, 84), WString(""));
  unsigned short const forbidden[] = {'1', 0};
  text->SetForbiddenChar(forbidden);
  text->SetMaxLength(5);
  text->SetOnlyUpperCase(true);
  ASSERT_TRUE(text->Create());
  FocusByClick(*text);
  Host.Received.clear();
  // The digit 1 is refused, a to e are taken in upper case, and f and g no longer fit the length
  // of 5. That makes five reports for eight keys.
  Type("ab1cdefg");
  PumpFor(30);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "ABCDE");
  // Each accepted character was reported, nothing else.
  EXPECT_EQ(Count(kEditStringChanged), 5);
  // No limit: the text grows on.
  text->SetMaxLength(-1);
  Type("hij");
  PumpFor(30);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "ABCDEHIJ");
  EXPECT_EQ(Count(kEditStringChanged), 8);
}

TEST_F(ValueEditorsTest, ALevelFieldSwitchesToPercentFromItsUnitMenu) {
  TAudioLevelEditControl* const level = HalfGainLevel(TRect(20, 20, 200, 44));
  ASSERT_TRUE(level->Create());
  ASSERT_TRUE(level->IsButtonVisible(TEditControl::UnitButton));
  EXPECT_EQ(Shown(*level), "-6.02 dB");
  TRect const window = level->GetWindowRect();
  TRect const button = level->GetButtonRect(TEditControl::UnitButton);
  Host.Received.clear();
  // The menu runs its own loop: the keys go from a timer.
  UINT_PTR const timer = ::SetTimer(nullptr, 0, 300, ChooseSecondMenuItem);
  MoveMouseTo({window.left + button.CenterPoint().x, window.top + button.CenterPoint().y});
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  ::KillTimer(nullptr, timer);
  // The new unit need not be in place when the click returns, so the messages are pumped until it
  // is, for 1.5 seconds at most.
  ASSERT_TRUE(PumpUntil([&] { return level->GetCurrentEditUnitId() == 2; }, 1500));
  EXPECT_NE(dynamic_cast<TPercentEditUnit*>(level->GetUnit()), nullptr);
  // The value stays; only its face changes.
  EXPECT_DOUBLE_EQ(level->GetValue(), 0.5);
  EXPECT_EQ(Shown(*level).substr(0, 2), "50");
  EXPECT_NE(Shown(*level).find('%'), std::string::npos);
}

// A number field as a person meets it: a click into it (here on its
// decimals) or Ctrl+A selects the whole value, shown as one selection, and
// what is typed replaces it. Before, the click picked the decimals and
// typing 7.3 there gave 7.73; -3 into a level of 0 dB gave -0.03 dB.
TEST_F(ValueEditorsTest, AClickOrCtrlASelectsTheWholeNumberAndTypingReplacesIt) {
  TRealNumberEditControl* const real =
      TRealNumberEditControl::New(&Host, 305, TRect(20, 20, 160, 44), nullptr, 7, 0, 100, 2);
  TAudioLevelEditControl* const level = HalfGainLevel(TRect(20, 60, 200, 84));
  ASSERT_TRUE(real->Create());
  ASSERT_TRUE(level->Create());
  auto clickNearTheRightEnd = [](TWindow& control) {
    TRect const client = control.GetClientRect();
    // Twelve pixels in from the right edge, so that the click falls on the decimals and not on the
    // number as a whole.
    POINT p{client.right - 12, client.Height() / 2};
    ::ClientToScreen(control.GetHandle(), &p);
    MoveMouseTo(p);
    LeftButton(true);
    LeftButton(false);
    PumpFor(30);
  };
  clickNearTheRightEnd(*real);
  ASSERT_EQ(::GetFocus(), real->GetHandle());
  EXPECT_TRUE(real->IsWholeSelected());
  Type("7.3");
  double value = 0;
  // Read straight after typing, without waiting for the pause that ends an entry. With true as the
  // second argument the digits typed so far count.
  real->GetValue(&value, true);
  EXPECT_DOUBLE_EQ(value, 7.3);
  EXPECT_FALSE(real->IsWholeSelected());

  // A second click in the focused field picks a token; Ctrl+A takes all.
  PumpFor(::GetDoubleClickTime() + 50);
  clickNearTheRightEnd(*real);
  EXPECT_FALSE(real->IsWholeSelected());
  Key(VK_CONTROL, true);
  Key('A', true);
  Key('A', false);
  Key(VK_CONTROL, false);
  PumpFor(30);
  EXPECT_TRUE(real->IsWholeSelected());
  Type("12.5");
  real->GetValue(&value, true);
  EXPECT_DOUBLE_EQ(value, 12.5);

  // An arrow steps one token: the selection goes.
  Key(VK_CONTROL, true);
  Key('A', true);
  Key('A', false);
  Key(VK_CONTROL, false);
  Key(VK_UP, true);
  Key(VK_UP, false);
  PumpFor(30);
  EXPECT_FALSE(real->IsWholeSelected());

  clickNearTheRightEnd(*level);
  ASSERT_EQ(::GetFocus(), level->GetHandle());
  EXPECT_TRUE(level->IsWholeSelected());
  Type("-3");
  double gain = 0;
  level->GetValue(&gain, true);
  // -3 dB is a gain of 10 ^ (-3 / 20), about 0.708. The typed minus sign belongs to the entry and
  // replaces the old value along with the digits.
  EXPECT_NEAR(gain, std::pow(10.0, -3.0 / 20.0), 1e-3) << Shown(*level);
  EXPECT_EQ(Shown(*level).substr(0, 5), "-3.00");
}

TEST_F(ValueEditorsTest, AStringFieldOffersItsHistoryOnDownAndStaysInInsertMode) {
  auto* const text = new TSimpleEditControl(&Host, 302, TRect(20, 60, 220, 84), WString("mix"));
  text->AllowHistory("Takes", 5, false, false, false);
  ASSERT_TRUE(text->Create());
  TConfig config("root", TConfig::M_None);
  // Each save puts the text of that moment into the history. The two saves leave "take" ahead of
  // "mix", the order the menu must show.
  Host.OnSaveConfig(config, 0);
  text->SetText(WString("take"));
  Host.OnSaveConfig(config, 0);
  FocusByClick(*text);
  ASSERT_EQ(::GetFocus(), text->GetHandle());
  EXPECT_TRUE(text->InsertMode());
  // Insert does not leave insert mode in a string field.
  Key(VK_INSERT, true);
  Key(VK_INSERT, false);
  EXPECT_TRUE(text->InsertMode());
  // Down drops the history, newest first.
  gMenuSeen = TMenuSeen();
  ::SetTimer(nullptr, 0, 150, ReadMenuAndClose);
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  PumpFor(30);
  EXPECT_EQ(gMenuSeen.Count, 2);
  EXPECT_EQ(gMenuSeen.Text, "take");
  // The menu was closed with Escape, so the text stays as it was although an entry was on offer.
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "take");
}

TEST_F(ValueEditorsTest, TheTreeEditorsCallSelectsTheWholeText) {
  auto* const text = TSimpleEditControl::New(&Host, 302, TRect(20, 60, 220, 84), WString("a"));
  ASSERT_TRUE(text->Create());
  Host.Received.clear();
  text->SetText(WString("label"), true);
  EXPECT_EQ(text->GetSelection(), TInterval<int>(0, 5));
  EXPECT_EQ(text->GetCaretPosition(), 5);
  EXPECT_EQ(Count(kEditStringChanged), 0);
  // A position below zero inserts at the start. The inserted three characters become the
  // selection, and unlike SetText above the call is reported to the parent.
  text->InsertText(WString("my "), -4, true);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "my label");
  EXPECT_EQ(text->GetSelection(), TInterval<int>(0, 3));
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

// The field draws no bar behind its digits (it looked like a selection of
// part of the value); the range label shows where the value lies.
TEST_F(ValueEditorsTest, TheRangeLabelShowsTheRatioAndTheFieldNoBar) {
  // Client width 101 (dialog margins of 2).
  TRealNumberEditControl* const control =
      TRealNumberEditControl::New(&Host, 303, TRect(20, 20, 125, 44), nullptr, 25, 0, 100, 0);
  ASSERT_TRUE(control->Create());
  // The width of 105 loses a margin of 2 on each side. The pixel positions below rest on this 101.
  ASSERT_EQ(control->GetClientRect().Width(), 101);
  control->Invalidate(false);
  control->UpdateWindow();
  PumpFor(30);
  // A bar for 25 out of 0 to 100 would reach about a quarter of the way, up to x = 25, while x =
  // 90 lies well beyond it. Equal colours in this row above the digits mean that no bar is drawn.
  EXPECT_EQ(ScreenPixel(control->GetHandle(), 25, 1), ScreenPixel(control->GetHandle(), 90, 1));
  EXPECT_EQ(ScreenPixel(control->GetHandle(), 1, 1), GetSystemColor(COLOR_WINDOW));

  TSize size(0, 0);
  TNumericEditUnit* const unit = control->GetUnit();
  // The first argument selects the job: 0 measures the label into a size, 1 paints it into a
  // device context, 2 returns its text. Measuring comes first because the canvas is made to that
  // size.
  unit->CB_RangeLabel(0, &size);
  EXPECT_GT(size.cx, 10);
  GraphicsTest::TCanvas canvas(size.cx, size.cy);
  unit->CB_RangeLabel(1, static_cast<HDC>(canvas.DC()));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 0));
  // Inside a frame one pixel wide on each side, a quarter of the width is blue, rounded up. For a
  // label 102 wide that is (100 + 3) / 4 = 25, so pixels 1 to 25 are blue and 26 is grey.
  int const blue = (size.cx - 2 + 3) / 4;
  EXPECT_EQ(canvas.Pixel(1, size.cy - 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(blue, size.cy - 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(blue + 1, size.cy - 2), TColor::LtGray.GetValue());
  // The shown tokens are back as they were.
  EXPECT_EQ(Shown(*control), "25");
}

// The caption, each bound with its unit, the slash between them.
TEST_F(ValueEditorsTest, TheRangeLabelReadsCaptionAndBothBoundsWithTheirUnit) {
  TAudioLevelEditControl::TAttr attr;
  attr.Id = 304;
  attr.Unit = 1;
  // Applies to the field's own digits; the bounds in the label are still expected without
  // decimals, as "-60 dB" and "0 dB".
  attr.Decimals = 3;
  attr.Value = 0.5;
  attr.Minimum = std::pow(10.0, -3.0); // -60 dB
  attr.Maximum = 1.0;
  TAudioLevelEditControl* const level =
      TAudioLevelEditControl::New(&Host, TRect(20, 20, 200, 44), attr);
  ASSERT_TRUE(level->Create());
  TString<unsigned short> text;
  level->GetUnit()->CB_RangeLabel(2, &text);
  // Taken from the loaded string table, so the expected text follows the language in use and is
  // not fixed here.
  std::string const caption = GetStaticString(kMsgRangeCaption);
  EXPECT_EQ(std::string(text.to_astr().c_str()), caption + " -60 dB  /  0 dB");
}

TEST_F(ValueEditorsTest, RightClickOpensThePopupSlidersOnlyForARange) {
  // Minimum and maximum are equal, so there is nothing to slide over and a right click must leave
  // the field without a popup.
  TTestNumericControl* const flat = Number(5, 5, 5, TRect(20, 20, 160, 44));
  ASSERT_TRUE(flat->Create());
  MoveMouseTo(CentreOf(flat->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(flat->GetPopupSliders(), nullptr);

  TTestNumericControl* const ranged = Number(5, 0, 100, TRect(20, 60, 160, 84));
  ASSERT_TRUE(ranged->Create());
  MoveMouseTo(CentreOf(ranged->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_NE(ranged->GetPopupSliders(), nullptr);
  // A right click on the field while its sliders are open closes them, and the field drops its
  // pointer at once. The closed frame itself is deleted by DeleteCondemned below.
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(ranged->GetPopupSliders(), nullptr);
  PumpFor(30);
  App().DeleteCondemned();
}

// A popup closed by a key waits for the loop to delete it: its field and
// unit may go first, and neither is touched again.
TEST_F(ValueEditorsTest, AClosedPopupSliderLetsItsFieldGoBeforeItIsDeleted) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 60, 160, 84));
  ASSERT_TRUE(control->Create());
  MoveMouseTo(CentreOf(control->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  PopupFrame* const frame = control->GetPopupSliders();
  ASSERT_NE(frame, nullptr);
  // The window handle is kept from the time the popup is open, so that its end can be checked
  // without asking the closed frame.
  HWND const popup = frame->GetHandle();
  // The key reaches the focused fader as the loop hands it over; no loop
  // runs after it, so the closed frame still waits to be deleted.
  ASSERT_TRUE(::IsChild(popup, ::GetFocus()));
  ::SendMessageA(::GetFocus(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(::IsWindow(popup)) << "closed";
  EXPECT_EQ(control->GetPopupSliders(), nullptr) << "the field let go of it at once";
  // The field and its unit go before the frame that served them is deleted, the reverse of the
  // order in the other tests. Any access to them from the frame's destructor would touch freed
  // memory.
  control->Destroy(0);
  delete control;
  App().DeleteCondemned();
}

TEST_F(ValueEditorsTest, PopupSlidersOpenBesideTheFieldWithEachThumbAtItsTokensValue) {
  TTimeMetrics metrics;
  metrics.SetSampleRate(44100);
  TTimeEditControl::TAttr attr;
  attr.Id = 310;
  attr.Metrics = &metrics;
  attr.Unit = kTimeUnitClock | kTimeUnitMinutes | kTimeUnitSeconds | kTimeUnitMilliseconds;
  attr.Maximum = 44100.0 * 3600 * 2;
  // Times are counted in samples: 83.25 seconds at 44100 a second make 3671325, and the maximum
  // above is two hours.
  attr.Value = 44100.0 * 83.25;
  TTimeEditControl* const field = TTimeEditControl::New(&Host, TRect(190, 120, 380, 144), attr);
  ASSERT_TRUE(field->Create());
  // 0 h 1 mn 23 s 250 ms: what each token's faders must show.
  std::map<int, int> const shown = {{1, 0}, {2, 1}, {3, 23}, {4, 250}};
  // Six horizontal dialog units. One unit is a quarter of the base width, so a base of 8 pixels
  // gives a gap of 12.
  int const margin = ::MulDiv(6, LOWORD(::GetDialogBaseUnits()), 4);
  // The orientation is a process-wide preference: the next test gets it back.
  struct TOrientation {
    bool Saved = TPopupSlider::s_horizontal;
    // Restored by a destructor because a failed ASSERT leaves the test early, and a plain
    // assignment at the end would then be skipped.
    ~TOrientation() { TPopupSlider::s_horizontal = Saved; }
  } const orientation;
  for (bool horizontal : {false, true}) {
    TPopupSlider::s_horizontal = horizontal;
    MoveMouseTo(CentreOf(field->GetHandle()));
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    PumpFor(30);
    PopupFrame* const frame = field->GetPopupSliders();
    ASSERT_NE(frame, nullptr) << horizontal;
    TRect const around = field->GetWindowRect();
    TRect const popup = frame->GetWindowRect();
    if (horizontal) {
      EXPECT_EQ(popup.top, around.bottom + margin);
      // Comparing the sums of both edges compares the centres without halving. A difference of 1
      // is half a pixel, which an odd width cannot avoid.
      EXPECT_NEAR(popup.left + popup.right, around.left + around.right, 1);
    } else {
      EXPECT_EQ(popup.right, around.left - margin);
      EXPECT_NEAR(popup.top + popup.bottom, around.top + around.bottom, 1);
    }
    auto* const sliders = dynamic_cast<TPopupSlider*>(frame->GetClientWindow());
    ASSERT_NE(sliders, nullptr);
    ASSERT_EQ(sliders->GetSliderCount(), 4);
    for (int i = 0; i < sliders->GetSliderCount(); ++i) {
      Slider* const fader = sliders->GetSlider(i);
      // Makes sure the token is in the table, since at() below would throw for an unknown one. It
      // also shows that no fader belongs to any other token.
      ASSERT_EQ(shown.count(fader->GetToken()), 1u) << fader->GetToken();
      int const value = shown.at(fader->GetToken());
      EXPECT_EQ(fader->GetValue(), value) << "token " << fader->GetToken();
      // The thumb lies where the value puts it along the track: margins of
      // 3, the minimum at the bottom or at the left.
      int low = 0;
      int span = 0;
      fader->GetRange(low, span);
      TRect const client = fader->GetClientRect();
      TRect const thumb = fader->GetThumbRect();
      double const share = static_cast<double>(value - fader->GetBaseOffset()) / span;
      if (horizontal) {
        // The thumb's left edge can travel the client width less the two margins and the thumb's
        // own width. A share of 0 puts it at 3 and a share of 1 at the far end.
        int const track = client.Width() - 6 - thumb.Width();
        EXPECT_NEAR(thumb.left, 3 + share * track, 1) << "token " << fader->GetToken();
      } else {
        int const track = client.Height() - 6 - thumb.Height();
        // Screen coordinates grow downwards, so the share is turned round: a token at its minimum
        // has its thumb at the bottom, at 3 + track.
        EXPECT_NEAR(thumb.top, 3 + (1 - share) * track, 1) << "token " << fader->GetToken();
      }
    }
    // Opening changed nothing.
    EXPECT_DOUBLE_EQ(field->GetValue(), 44100.0 * 83.25);
    // Closes the popup again, so that the next round opens a new one with the other orientation
    // instead of just shutting this one.
    MoveMouseTo(CentreOf(field->GetHandle()));
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    PumpFor(30);
    App().DeleteCondemned();
    EXPECT_EQ(field->GetPopupSliders(), nullptr);
  }
}

TEST_F(ValueEditorsTest, OutsideADialogTheFocusGoesToTheParentWhenThePopupSlidersClose) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  control->SetNonDialogMode(true);
  ASSERT_TRUE(control->Create());
  MoveMouseTo(CentreOf(control->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  PopupFrame* const frame = control->GetPopupSliders();
  ASSERT_NE(frame, nullptr);
  // The popup goes; as on Windows, the field that opened it has the
  // keyboard again before the messages run.
  frame->ShutDownWindow(0);
  App().DeleteCondemned();
  EXPECT_EQ(control->GetPopupSliders(), nullptr);
  control->SetFocus();
  // The focus is still on the field before the messages run, which shows that the hand-over
  // checked below happens later and not inside SetFocus.
  ASSERT_EQ(::GetFocus(), control->GetHandle());
  PumpFor(50);
  // A field of a bar hands the keyboard back to the window it serves.
  EXPECT_EQ(::GetFocus(), Host.GetHandle());
  EXPECT_DOUBLE_EQ(control->GetValue(), 5);
}

TEST_F(ValueEditorsTest, ALevelFieldsFadersShowItsDecibelsAndGiveThemBack) {
  TAudioLevelEditControl* const level = HalfGainLevel(TRect(190, 120, 380, 144));
  ASSERT_TRUE(level->Create());
  level->SetFocus();
  level->CreateSliderPopup();
  PopupFrame* const frame = level->GetPopupSliders();
  ASSERT_NE(frame, nullptr);
  auto* const sliders = dynamic_cast<TPopupSlider*>(frame->GetClientWindow());
  ASSERT_NE(sliders, nullptr);
  // -6.02 dB: the whole decibels on a fader from -145 dB (its offset), the
  // hundredths on one of their own.
  ASSERT_EQ(sliders->GetSliderCount(), 2);
  Slider* const whole = sliders->GetSlider(0);
  Slider* const hundredths = sliders->GetSlider(1);
  // A fader's position starts at 0, and the definition's offset gives the decibels at that point.
  // From -145, position 139 stands for -6.
  EXPECT_EQ(whole->GetValue() + sliders->GetDefinition(0)->Offset, -6);
  // The hundredths are those of the amount without its sign: 6.02 gives 2, and the minus sign
  // belongs to the value as a whole.
  EXPECT_EQ(hundredths->GetValue(), 2);
  // Moving the hundredths to 50 gives -6.50 dB.
  ::SendMessageA(sliders->GetHandle(), WM_VSCROLL, MAKEWPARAM(Slider::ThumbDragged, 50),
                 reinterpret_cast<LPARAM>(hundredths->GetHandle()));
  EXPECT_NEAR(20 * std::log10(level->GetValue()), -6.5, 1e-9);
  // Whole decibels of 0 keep the sign: -0.50 dB, then -0.25 dB.
  ::SendMessageA(sliders->GetHandle(), WM_VSCROLL,
                 MAKEWPARAM(Slider::ThumbDragged, -sliders->GetDefinition(0)->Offset),
                 reinterpret_cast<LPARAM>(whole->GetHandle()));
  // A position of -Offset puts the whole decibels at 0, while the hundredths stay at the 50 set
  // before. A 0 carries no sign, so the minus must come from the earlier value.
  EXPECT_NEAR(20 * std::log10(level->GetValue()), -0.5, 1e-9);
  ::SendMessageA(sliders->GetHandle(), WM_VSCROLL, MAKEWPARAM(Slider::ThumbDragged, 25),
                 reinterpret_cast<LPARAM>(hundredths->GetHandle()));
  EXPECT_NEAR(20 * std::log10(level->GetValue()), -0.25, 1e-9);
  frame->ShutDownWindow(0);
  PumpFor(30);
  App().DeleteCondemned();
}

TEST_F(ValueEditorsTest, AnEmptyHistoryMenuShowsOneGreyedNotice) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  // Nothing has been saved into this history, so the menu has no entry of its own to show. The
  // string field below repeats the case under another name.
  control->AllowHistory("Empty", 5, false);
  ASSERT_TRUE(control->Create());
  Host.Received.clear();
  gMenuSeen = TMenuSeen();
  ::SetTimer(nullptr, 0, 150, ReadMenuAndClose);
  control->ShowHistoryMenu(control->GetWindowRect(), true);
  PumpFor(30);
  EXPECT_EQ(gMenuSeen.Count, 1);
  EXPECT_NE(gMenuSeen.State & MF_GRAYED, 0u);
  EXPECT_EQ(gMenuSeen.Text, GetStaticString(19026));
  EXPECT_DOUBLE_EQ(control->GetValue(), 5);
  EXPECT_EQ(Count(kEditValueChanged), 0);

  auto* const text = new TSimpleEditControl(&Host, 302, TRect(20, 60, 220, 84), WString("Take"));
  text->AllowHistory("EmptyNames", 5, false, false, false);
  ASSERT_TRUE(text->Create());
  gMenuSeen = TMenuSeen();
  ::SetTimer(nullptr, 0, 150, ReadMenuAndClose);
  text->ShowHistoryMenu(text->GetWindowRect(), false);
  PumpFor(30);
  EXPECT_EQ(gMenuSeen.Count, 1);
  EXPECT_NE(gMenuSeen.State & MF_GRAYED, 0u);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "Take");
  EXPECT_EQ(Count(kEditStringChanged), 0);
}

TEST_F(ValueEditorsTest, ARestingMouseShowsTheRangeLabelAfterASecond) {
  TRealNumberEditControl* const control =
      TRealNumberEditControl::New(&Host, 303, TRect(20, 20, 160, 44), nullptr, 25, 0, 100, 0);
  ASSERT_TRUE(control->Create());
  TSize measured(0, 0);
  control->GetUnit()->CB_RangeLabel(0, &measured);
  // The label's window may exist while hidden, so finding it is not enough and its visibility is
  // checked as well.
  auto shown = [] {
    HWND const label = ::FindWindowA("QzPoputText", nullptr);
    return label != nullptr && ::IsWindowVisible(label);
  };
  // The label's second runs from the first move over the control; the cursor
  // may already rest where the control now is, so it moves twice.
  POINT const centre = CentreOf(control->GetHandle());
  // Taken before the first move, so the time measured is at least as long as the label's own
  // delay. The limit of 900 leaves some room below the full second for coarse clocks.
  DWORD const start = ::GetTickCount();
  MoveMouseTo(POINT{centre.x - 1, centre.y});
  MoveMouseTo(centre);
  PumpFor(300);
  EXPECT_FALSE(shown());
  ASSERT_TRUE(PumpUntil(shown, 2500));
  EXPECT_GE(::GetTickCount() - start, 900u);
  TRect label;
  ::GetWindowRect(::FindWindowA("QzPoputText", nullptr), &label);
  EXPECT_EQ(label.Width(), measured.cx);
  EXPECT_EQ(label.Height(), measured.cy);
  // The label borrowed the tokens; they are back.
  EXPECT_EQ(Shown(*control), "25");
  // Moves the pointer off the field and hides the label, so that it does not stay on the screen
  // during later tests.
  MoveMouseTo(POINT{centre.x, centre.y + 200});
  TPopupText::Hide(control);
  PumpFor(30);
}

TEST_F(ValueEditorsTest, DoubleClickingATokenOpensThePopupSlidersOnlyForARange) {
  auto doubleClick = [](TWindow& control) {
    MoveMouseTo(CentreOf(control.GetHandle()));
    for (int i = 0; i < 2; ++i) {
      MouseButton(MOUSEEVENTF_LEFTDOWN, 10);
      MouseButton(MOUSEEVENTF_LEFTUP, 10);
    }
    PumpFor(50);
  };
  TTestNumericControl* const flat = Number(5, 5, 5, TRect(20, 20, 160, 44));
  ASSERT_TRUE(flat->Create());
  doubleClick(*flat);
  EXPECT_EQ(flat->GetPopupSliders(), nullptr);
  PumpFor(::GetDoubleClickTime() + 50);

  TTestNumericControl* const ranged = Number(5, 0, 100, TRect(20, 60, 160, 84));
  ASSERT_TRUE(ranged->Create());
  doubleClick(*ranged);
  ASSERT_NE(ranged->GetPopupSliders(), nullptr);
  // The sliders do not change the value by opening.
  EXPECT_DOUBLE_EQ(ranged->GetValue(), 5);
  MoveMouseTo(CentreOf(ranged->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(ranged->GetPopupSliders(), nullptr);
  PumpFor(30);
  App().DeleteCondemned();
}

TEST_F(ValueEditorsTest, ThePathBrowseButtonTakesTheChosenFolderAndACancelKeepsTheText) {
  auto* const path = TFilePathEditControl::New(&Host, 305, TRect(20, 20, 300, 44),
                                               TFileName("C:\\windows\\system32\\"));
  ASSERT_TRUE(path->Create());
  Host.Received.clear();
  Browse(*path, "", false);
  EXPECT_EQ(std::string(path->GetText().to_astr().c_str()), "C:\\windows\\system32\\");
  EXPECT_EQ(Count(kEditStringChanged), 0);
  // OK keeps the folder the chooser opened at, as the shell names it.
  Browse(*path, "", true);
  // The text began with a backslash at its end, and the folder comes back without one. The shell
  // may also change the letter case, hence the comparison in lower case.
  EXPECT_EQ(Lower(path->GetText().to_astr().c_str()), "c:\\windows\\system32");
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

TEST_F(ValueEditorsTest, TheFileNameBrowseButtonRunsTheSelectorFromTheTextsFolder) {
  TFileSelector selector;
  auto* const name =
      TFileNameEditControl::New(&Host, 306, TFileName("C:\\windows\\win.ini"), selector);
  ASSERT_TRUE(name->Create());
  // This New takes no rectangle, so the field gets its place only now. It needs one before its
  // browse button can be clicked.
  name->MoveWindow(TRect(20, 20, 300, 44), true);
  Host.Received.clear();
  Browse(*name, "", false);
  EXPECT_EQ(selector.m_owner, Host.GetHandle());
  // rfind with position 0 can match only at the very start, so this tests for a prefix and allows
  // for whatever follows the folder's name.
  EXPECT_EQ(Lower(selector.m_initialFolder.GetName().to_astr().c_str()).rfind("c:\\windows", 0),
            0u);
  EXPECT_EQ(std::string(name->GetText().to_astr().c_str()), "C:\\windows\\win.ini");
  EXPECT_EQ(Count(kEditStringChanged), 0);
  Browse(*name, "C:\\windows\\system.ini", true);
  EXPECT_EQ(Lower(name->GetText().to_astr().c_str()), "c:\\windows\\system.ini");
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

TEST_F(ValueEditorsTest, APathsSeparatorsAreBlueOnTheFieldsOwnBackground) {
  auto* const path =
      TFilePathEditControl::New(&Host, 305, TRect(20, 20, 300, 44), TFileName("C:\\Sounds\\Takes"));
  ASSERT_TRUE(path->Create());
  path->Invalidate(false);
  path->UpdateWindow();
  PumpFor(30);
  int separators = 0;
  for (TLineElement* e = path->GetLinePainting().GetFirstElement(); e; e = TLinePainting::Next(e)) {
    // Relies on the elements in a path field's painting being text elements, since the cast is not
    // checked at run time.
    auto* const text = static_cast<TTextElement*>(e);
    if (text->GetTextColor() != RGB(0, 0, 255)) {
      continue;
    }
    ++separators;
    // The top row of the cell holds no ink: it shows what lies behind.
    EXPECT_EQ(ScreenPixel(path->GetHandle(), e->Rect.right - 1, e->Rect.top),
              GetSystemColor(COLOR_WINDOW))
        << text->GetText().to_astr().c_str();
  }
  // "C:\Sounds\Takes" holds two backslashes, each painted as an element of its own. The count also
  // keeps the test from passing when no blue element was found and the loop checked nothing.
  EXPECT_EQ(separators, 2);
}

} // namespace
