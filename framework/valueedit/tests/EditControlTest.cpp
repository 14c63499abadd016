/*
 * Drives live edit controls with simulated mouse and keyboard input and checks values, focus,
 * notifications and painting. The fixture builds a clock control or a text control inside a host
 * window that records the messages it gets. A typical test creates the control, gives it the
 * focus, clears the record and then sends input, pumping messages so that timers and posted
 * messages take effect. The drawing tests go further and read the painted runs or the pixels on
 * the screen, so the windows must really be visible and uncovered.
 */
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/valueedit/tests/EditTestFixture.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;
using WString = TString<unsigned short>;

// The id the host reports as its default button, also given to the OK button in the dialog test.
int const kDefaultButton = 1;

// A host that stands for a dialog: it names a default push button and keeps
// the navigation and close requests its controls post instead of acting.
class TDialogHost : public THost {
public:
  // Kept apart from Received, so tests can count navigation requests alone.
  std::vector<TReceived> Navigation;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The reply Windows defines for this message: the button's id in the low word and DC_HASDEFID
    // in the high word.
    if (msg == DM_GETDEFID) {
      return MAKELRESULT(kDefaultButton, DC_HASDEFID);
    }
    // Recorded and not passed on. The default handling of WM_CLOSE would destroy the host in the
    // middle of a test.
    if (msg == WM_NEXTDLGCTL || msg == WM_CLOSE) {
      Navigation.push_back({msg, wParam, lParam, GetTickCount()});
      return 0;
    }
    return THost::WindowProc(msg, wParam, lParam);
  }
  // For WM_NEXTDLGCTL a wParam of 0 asks for the next control and 1 for the previous one.
  int CountNavigation(UINT msg, WPARAM wParam) const {
    return static_cast<int>(
        std::count_if(Navigation.begin(), Navigation.end(),
                      [&](TReceived const& r) { return r.Msg == msg && r.WParam == wParam; }));
  }
};

// A clock control that records its button actions.
class TButtonClock : public TTestNumericControl {
public:
  using TTestNumericControl::TTestNumericControl;
  int Actions = 0;
  // Counts the action button and still hands each press to the base, so the control behaves as it
  // would without the counter.
  void OnButton(EButton button, TRect const& rect) override {
    if (button == ActionButton) {
      ++Actions;
    }
    TTestNumericControl::OnButton(button, rect);
  }
};

class EditControlTest : public TEditControlFixture<TDialogHost> {
protected:
  // A minutes:seconds control of 0 to 59:59 at 1:05.
  TButtonClock* Clock(int style, TRect const& rect = TRect(20, 20, 160, 44)) {
    TNumberOptions minutes;
    minutes.Fill = '0';
    auto* const control =
        new TButtonClock(&Host, 300, rect, style, TTestNumericControl::Clock, minutes, 65, 0, 3599);
    return control;
  }
  // The null argument is the colour table: the text is drawn without coloured characters.
  TTestStringControl* Text(char const* text, TRect const& rect = TRect(20, 60, 220, 84)) {
    return new TTestStringControl(&Host, 301, rect, text, nullptr);
  }
  // Mouse input and hit tests take screen points, while the tests reckon in client coordinates.
  static POINT Screen(TWindow& w, int x, int y) {
    TPoint p(x, y);
    w.ClientToScreen(p);
    return p;
  }
  // The painted cell of a token in client coordinates.
  static TRect TokenCell(TEditControl& control, int id) {
    // The cells come from the last painting, so the control is repainted first.
    control.Invalidate(false);
    control.UpdateWindow();
    TRect cell(0, 0, 0, 0);
    for (TLineElement* e = control.GetLinePainting().GetFirstElement(); e;
         e = TLinePainting::Next(e)) {
      // A token may be drawn as several runs. The first one found sets the cell, and later ones
      // stretch it to their right edge. A token that was not painted gives an empty rectangle,
      // which callers can detect by its width.
      if (e->Owner && e->Owner->GetIndex() == id) {
        cell = cell.Width() == 0 ? e->Rect
                                 : TRect(cell.left, e->Rect.top, e->Rect.right, e->Rect.bottom);
      }
    }
    return cell;
  }
  void Click(TWindow& w, int x, int y) {
    MoveMouseTo(Screen(w, x, y));
    LeftButton(true);
    LeftButton(false);
  }
  // The modifier goes down first and comes up last, so the key's press and release both happen
  // while it is held.
  void Chord(WORD modifier, WORD key) {
    Key(modifier, true);
    Key(key, true);
    Key(key, false);
    Key(modifier, false);
    PumpFor(20);
  }
  // Sends the presses without pumping between them, then pumps briefly once for all of them.
  void Press(WORD key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Key(key, true);
      Key(key, false);
    }
    PumpFor(20);
  }
  // The std::string copies the characters before the temporary narrow string is gone.
  static std::string Narrow(WString const& s) { return std::string(s.to_astr().c_str()); }
};

// Checks the registered window class, since its flags decide which messages Windows sends to the
// control.
TEST_F(EditControlTest, TheControlIsItsOwnClassWithoutDoubleClicksOrBrush) {
  TButtonClock* const clock = Clock(0);
  ASSERT_TRUE(clock->Create());
  char name[64] = {};
  ::GetClassNameA(clock->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, "QzEditControl");
  WNDCLASSA info{};
  // GetClassInfo looks a class up by module. The program itself is tried first, then the module
  // that made the window, in case the class was registered by a library.
  ASSERT_TRUE(::GetClassInfoA(::GetModuleHandleA(nullptr), "QzEditControl", &info) ||
              ::GetClassInfoA(reinterpret_cast<HINSTANCE>(
                                  ::GetWindowLongPtrA(clock->GetHandle(), GWLP_HINSTANCE)),
                              "QzEditControl", &info));
  // CS_DBLCLKS is absent, so Windows sends no double-click messages and the control has to
  // recognise double clicks itself.
  EXPECT_EQ(info.style, static_cast<UINT>(CS_PARENTDC));
  // Without a class brush Windows does not fill the background before the control paints.
  EXPECT_EQ(info.hbrBackground, nullptr);
  LONG const style = ::GetWindowLongA(clock->GetHandle(), GWL_STYLE);
  // The style is masked, so other style bits do not matter here.
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP),
            static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
}

// Typed digits are provisional: they count once the key timer runs out or a read flushes them, and
// they are reported a single time.
TEST_F(EditControlTest, TypedDigitsWaitForTheKeyTimerThenNotifyOnce) {
  TButtonClock* const clock = Clock(0);
  ASSERT_TRUE(clock->Create());
  // Token 0 is the minutes, token 1 the seconds.
  TRect const seconds = TokenCell(*clock, 1);
  ASSERT_GT(seconds.Width(), 0);
  Click(*clock, seconds.left + 2, seconds.top + seconds.Height() / 2);
  ASSERT_EQ(::GetFocus(), clock->GetHandle());
  // Drops what creation and the click caused, so the counts below belong to the typing.
  Host.Received.clear();
  Type("12");
  // Still only typed: shown, not accepted.
  EXPECT_TRUE(clock->IsBeingTyped());
  EXPECT_EQ(Count(kEditValueChanged), 0);
  // Leaves the key timer up to 2.5 seconds; the further 100 ms would let a second notification
  // show up.
  EXPECT_TRUE(PumpUntil([&] { return Count(kEditValueChanged) > 0; }, 2500));
  PumpFor(100);
  EXPECT_EQ(Count(kEditValueChanged), 1);
  double value = 0;
  clock->GetValue(&value, true);
  // The seconds became 12 and the minute stayed: 60 + 12 = 72.
  EXPECT_DOUBLE_EQ(value, 72);
  EXPECT_FALSE(clock->IsBeingTyped());
  // A read with flush accepts pending digits at once.
  Type("3");
  clock->GetValue(&value, true);
  // Now 1:03, that is 63, without waiting for the timer.
  EXPECT_DOUBLE_EQ(value, 63);
}

// Walks one control through a chain of keys, so each expected value builds on the one before it.
TEST_F(EditControlTest, TokenModeKeysStepJumpAndMoveTheFocusedToken) {
  TButtonClock* const clock = Clock(0);
  ASSERT_TRUE(clock->Create());
  TRect const seconds = TokenCell(*clock, 1);
  Click(*clock, seconds.left + 2, seconds.top + seconds.Height() / 2);
  ASSERT_EQ(::GetFocus(), clock->GetHandle());
  // The small step belongs to the arrow keys, the large one to Page Up and Page Down.
  clock->SetStep(1, 10);
  // From 1:05 with the seconds focused; each key's value and the token that
  // has the focus afterwards.
  struct TStep {
    WORD Modifier;
    WORD Key;
    double Value;
    int Focused;
  };
  // Home takes the focused token to its highest value and End to its lowest: 1:59 is 119 and 1:00
  // is 60. After Left the minutes have the focus, so Up adds a whole minute, 60 to 120.
  // Ctrl+Insert brings back 65, the value the control was made with.
  TStep const steps[] = {
      {0, VK_UP, 66, 1},     {0, VK_DOWN, 65, 1},
      {0, VK_PRIOR, 75, 1},  {0, VK_NEXT, 65, 1},
      {0, VK_HOME, 119, 1},  {0, VK_END, 60, 1},
      {0, VK_LEFT, 60, 0},   {0, VK_UP, 120, 0},
      {0, VK_RIGHT, 120, 1}, {VK_CONTROL, VK_INSERT, 65, 1},
  };
  for (TStep const& step : steps) {
    Host.Received.clear();
    if (step.Modifier) {
      Chord(step.Modifier, step.Key);
    } else {
      Press(step.Key);
    }
    EXPECT_DOUBLE_EQ(clock->GetValue(), step.Value) << "key " << step.Key;
    // Stepping leaves the focus where it was; Left and Right move it without touching the value.
    EXPECT_EQ(clock->GetEditUnit()->GetFocusedTokenIndex(), step.Focused) << "key " << step.Key;
    // A step is a final value at once; a move of the focus reports nothing.
    bool const moves = step.Key == VK_LEFT || step.Key == VK_RIGHT;
    EXPECT_EQ(Count(kEditValueChanged), moves ? 0 : 1) << "key " << step.Key;
    // The key timer a key restarted is settled before the next key.
    double settled = 0;
    clock->GetValue(&settled, true);
    EXPECT_DOUBLE_EQ(settled, step.Value) << "key " << step.Key;
  }
  // Space empties the focused token; the empty seconds read as 0.
  Press(VK_SPACE);
  // The emptied token shows one blank instead of nothing.
  EXPECT_EQ(Narrow(clock->GetEditUnit()->FindToken(1)->GetText()), " ");
  double value = 0;
  clock->GetValue(&value, true);
  EXPECT_DOUBLE_EQ(value, 60);
}

// Holds the up button for 600 ms and compares the times of the tracking notifications with the
// repeat rate, with room for a busy machine.
TEST_F(EditControlTest, AHeldSpinButtonStepsAtThePressThenRepeatsAndReportsOnceAtRelease) {
  TButtonClock* const clock = Clock(TEditControl::StyleSpinButtons);
  ASSERT_TRUE(clock->Create());
  // The button rectangle is relative to the window, so the window's position is added to get the
  // mouse point.
  TRect const window = clock->GetWindowRect();
  TRect const up = clock->GetButtonRect(TEditControl::SpinUpButton);
  ASSERT_TRUE(clock->IsButtonVisible(TEditControl::SpinUpButton));
  EXPECT_EQ(up.Width(), 14);
  // At the right in dialog mode.
  EXPECT_EQ(up.right, window.Width() - clock->GetNcMargin());
  Host.Received.clear();
  MoveMouseTo({window.left + up.left + 7, window.top + up.top + 3});
  // Taken just before the press, so the recorded ticks can be turned into delays.
  DWORD const pressed = GetTickCount();
  MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
  PumpFor(600);
  MouseButton(MOUSEEVENTF_LEFTUP, 0);
  PumpFor(60);
  std::vector<DWORD> steps;
  // The notification code travels in the high word of wParam. Tracking codes mark the single
  // steps, and the final change is counted separately below.
  for (TReceived const& r : Host.Received) {
    if (r.Msg == WM_COMMAND && HIWORD(r.WParam) == kEditValueTracking) {
      steps.push_back(r.Tick - pressed);
    }
  }
  ASSERT_GE(steps.size(), 3u);
  // One at the press, the first repeat about 240 ms later, then every 60.
  EXPECT_LT(steps[0], 150u);
  EXPECT_GE(steps[1], 200u);
  EXPECT_LE(steps[1], 400u);
  // One step at the press and repeats at 240, 300 and so on up to 600 ms make 8, so 9 leaves room
  // for one more.
  EXPECT_LE(steps.size(), 9u);
  // The repeats are reported as tracking; the final change comes once, at release.
  EXPECT_EQ(Count(kEditValueChanged), 1);
  double value = 0;
  clock->GetValue(&value, false);
  // Each reported step added one second to the starting 65, so no step was lost or made silently.
  EXPECT_DOUBLE_EQ(value, 65 + static_cast<double>(steps.size()));
}

// A press alone does nothing; the action comes at the release, and only if the mouse is over the
// button then.
TEST_F(EditControlTest, TheActionButtonActsOnReleaseOnlyOverIt) {
  TButtonClock* const clock = Clock(0);
  clock->ShowButton(TEditControl::ActionButton, true, TEditControl::kActionBitmap);
  ASSERT_TRUE(clock->Create());
  TRect const window = clock->GetWindowRect();
  TRect const action = clock->GetButtonRect(TEditControl::ActionButton);
  ASSERT_GE(action.Width(), 14);
  POINT const over{window.left + action.left + 4, window.top + action.top + 4};
  MoveMouseTo(over);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(clock->Actions, 0);
  EXPECT_TRUE(clock->IsButtonPushed());
  // Away: drawn up; released there: nothing.
  DragTo(clock->GetHandle(), {window.left - 30, window.top + 5});
  PumpFor(30);
  EXPECT_FALSE(clock->IsButtonPushed());
  MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(clock->Actions, 0);
  // The same press, this time released over the button, must count once.
  MoveMouseTo(over);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(clock->Actions, 1);
}

// A unit menu with a single entry offers no choice, so its button stays hidden.
TEST_F(EditControlTest, OnlyTwoUnitsOrMoreShowTheUnitButtonAndAChoiceIsPosted) {
  TEditUnitGerm const one[] = {{7, "Seconds"}, {0, nullptr}};
  TEditUnitGerm const two[] = {{7, "Seconds"}, {8, "Frames"}, {0, nullptr}};
  TButtonClock* const single = Clock(0);
  single->InitUnitGerms(one);
  ASSERT_TRUE(single->Create());
  EXPECT_FALSE(single->IsButtonVisible(TEditControl::UnitButton));
  TButtonClock* const clock = Clock(0, TRect(20, 100, 180, 124));
  clock->InitUnitGerms(two);
  // Starts on unit 7, so that choosing the second entry is a real change to 8.
  clock->SelectEditUnit(7, false);
  ASSERT_TRUE(clock->Create());
  ASSERT_TRUE(clock->IsButtonVisible(TEditControl::UnitButton));
  TRect const window = clock->GetWindowRect();
  TRect const unit = clock->GetButtonRect(TEditControl::UnitButton);
  // Rightmost.
  EXPECT_EQ(unit.right, window.Width() - clock->GetNcMargin());
  Host.Received.clear();
  // The menu runs its own loop: the keys go from a timer.
  UINT_PTR const timer = ::SetTimer(nullptr, 0, 300, ChooseSecondMenuItem);
  // The timer is already running at this point, because code that opens a menu waits until the
  // menu closes. The timer belongs to no window, so the menu's own message loop can run its
  // callback.
  MoveMouseTo({window.left + unit.left + 5, window.top + unit.top + 5});
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  ::KillTimer(nullptr, timer);
  // The notification is posted, so it arrives through the message queue after the menu has closed
  // and needs pumping.
  EXPECT_TRUE(PumpUntil([&] { return Host.Count(kEditUnitChanged, 300) > 0; }, 1500));
  ASSERT_EQ(Host.Count(kEditUnitChanged, 300), 1);
  for (TReceived const& r : Host.Received) {
    if (r.Msg == kEditUnitChanged) {
      // The message carries the id of the chosen unit, not its position in the menu.
      EXPECT_EQ(r.LParam, 8);
    }
  }
  EXPECT_EQ(clock->GetCurrentEditUnitId(), 8);
}

// Checks the layout used outside dialogs: the spin buttons at the left in the non-client area, and
// the text area filling the remaining width.
TEST_F(EditControlTest, InNonDialogModeTheSpinButtonsSitLeftAndTheWholeLineIsClient) {
  TButtonClock* const clock = Clock(TEditControl::StyleSpinButtons);
  clock->SetNonDialogMode(true);
  ASSERT_TRUE(clock->Create());
  EXPECT_EQ(clock->GetLeftMargin(), 4);
  EXPECT_EQ(clock->GetNcMargin(), 1);
  TRect const up = clock->GetButtonRect(TEditControl::SpinUpButton);
  // One pixel in, just inside the border.
  EXPECT_EQ(up.left, 1);
  TRect const window = clock->GetWindowRect();
  TRect const client = clock->GetClientRect();
  // What is left after one border pixel at each side and the 14 pixels of the spin buttons.
  EXPECT_EQ(client.Width(), window.Width() - 2 - 14);
  // The first and the last client column, so a margin wrongly taken from the client area would
  // show.
  POINT first = Screen(*clock, 0, 5);
  POINT last = Screen(*clock, client.right - 1, 5);
  EXPECT_EQ(::SendMessageA(clock->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(first.x, first.y)),
            HTCLIENT);
  EXPECT_EQ(::SendMessageA(clock->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(last.x, last.y)),
            HTCLIENT);
  POINT const spin{window.left + up.left + 3, window.top + up.top + 3};
  // The buttons answer as border, so mouse input over them reaches the control as non-client
  // messages.
  EXPECT_EQ(::SendMessageA(clock->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(spin.x, spin.y)),
            HTBORDER);
}

// Inside a dialog the control must hand these keys on, as it has the keyboard while it is focused.
TEST_F(EditControlTest, InADialogEnterEscapeAndShiftTabGoToTheDialog) {
  HWND const button =
      Host.AddTemplateControl("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                              kDefaultButton, TRect(250, 20, 330, 44));
  TButtonClock* const clock = Clock(0);
  ASSERT_TRUE(clock->Create());
  clock->SetFocus();
  PumpFor(30);
  // Clears what creation and the focus change sent.
  Host.Received.clear();
  Press(VK_RETURN);
  EXPECT_EQ(Host.CountCommands(kDefaultButton), 1);
  // A disabled default button is not clicked.
  ::EnableWindow(button, FALSE);
  Press(VK_RETURN);
  // The count stays at 1, so the second Enter added no click.
  EXPECT_EQ(Host.CountCommands(kDefaultButton), 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(Host.CountNavigation(WM_CLOSE, 0), 1);
  Chord(VK_SHIFT, VK_TAB);
  // Shift+Tab asks for the previous control, the plain Tab below for the next.
  EXPECT_EQ(Host.CountNavigation(WM_NEXTDLGCTL, 1), 1);
  Press(VK_TAB);
  EXPECT_EQ(Host.CountNavigation(WM_NEXTDLGCTL, 0), 1);
}

// Undo works on a whole run of like edits, and a second Ctrl+Z takes the undo back.
TEST_F(EditControlTest, InsertModeTypingUndoesAndRedoesInOneStep) {
  TTestStringControl* const text = Text("one");
  ASSERT_TRUE(text->Create());
  text->SetFocus();
  PumpFor(30);
  Type("abc");
  // The letters land after the old text, so the caret stood at its end when the control got the
  // focus.
  EXPECT_EQ(Narrow(text->GetText()), "oneabc");
  Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(Narrow(text->GetText()), "one");
  Chord(VK_CONTROL, 'Z');
  // The same key now restores all three letters.
  EXPECT_EQ(Narrow(text->GetText()), "oneabc");
  // Three Backspaces come back with one Ctrl+Z.
  Press(VK_END);
  Press(VK_BACK, 3);
  EXPECT_EQ(Narrow(text->GetText()), "one");
  Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(Narrow(text->GetText()), "oneabc");
  // Three Deletes at one place come back in their order.
  Press(VK_HOME);
  // Takes away o, n and e in turn from the start; undo must put them back as "one", not reversed.
  Press(VK_DELETE, 3);
  EXPECT_EQ(Narrow(text->GetText()), "abc");
  Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(Narrow(text->GetText()), "oneabc");
  // The parent heard of every change.
  EXPECT_GT(Count(kEditStringChanged), 0);
}

// A parent that takes the string reports itself.
class TStringParent : public THost {
public:
  // Each string with its tracking flag, in the order of arrival.
  std::vector<std::pair<std::string, bool>> Strings;
  // Returning true tells the control that the parent has dealt with the string; for other ids it
  // returns false, as not taken.
  bool OnNewControlString(int id, TString<unsigned short> const* text, bool tracking) override {
    if (id != 301) {
      return false;
    }
    Strings.emplace_back(text->to_astr().c_str(), tracking);
    return true;
  }
};

// Uses a parent of its own instead of Host, since Host does not take strings.
TEST_F(EditControlTest, AParentThatTakesTheStringGetsNoCommand) {
  TStringParent parent;
  ASSERT_TRUE(parent.Create());
  auto* const text = new TTestStringControl(&parent, 301, TRect(10, 10, 200, 34), "ab", nullptr);
  ASSERT_TRUE(text->Create());
  text->SetFocus();
  PumpFor(30);
  Type("c");
  text->SetText(WString("xyz"), false, true, false);
  // Two reports in all: the typed letter arrives as tracking, the set text as final.
  ASSERT_EQ(parent.Strings.size(), 2u);
  EXPECT_EQ(parent.Strings[0], std::make_pair(std::string("abc"), true));
  EXPECT_EQ(parent.Strings[1], std::make_pair(std::string("xyz"), false));
  // A string the parent took must not be announced a second time through WM_COMMAND.
  EXPECT_EQ(parent.Count(WM_COMMAND, MAKEWPARAM(301, kEditStringChanged)), 0);
  parent.Destroy();
}

// The words start at 0, 7 and 12 and the text is 17 characters long. The two blanks after "alpha"
// check that a word move skips a whole gap.
TEST_F(EditControlTest, CtrlArrowsMoveByWordsAndShiftSelects) {
  TTestStringControl* const text = Text("alpha  beta gamma");
  ASSERT_TRUE(text->Create());
  text->SetFocus();
  PumpFor(30);
  Press(VK_HOME);
  Press(VK_RIGHT, 2);
  EXPECT_EQ(text->GetCaretPosition(), 2);
  // From within "alpha", over both blanks, to the start of "beta".
  Chord(VK_CONTROL, VK_RIGHT);
  EXPECT_EQ(text->GetCaretPosition(), 7);
  Chord(VK_CONTROL, VK_RIGHT);
  EXPECT_EQ(text->GetCaretPosition(), 12);
  Press(VK_RIGHT, 2);
  // The caret is at 14, inside "gamma", so the move goes to the start of that same word.
  Chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(text->GetCaretPosition(), 12);
  Press(VK_END);
  EXPECT_EQ(text->GetCaretPosition(), 17);
  // Shift stays down during the five moves, and Press pumps before it is released, so the control
  // sees it held.
  Key(VK_SHIFT, true);
  Press(VK_LEFT, 5);
  Key(VK_SHIFT, false);
  EXPECT_EQ(text->GetSelection(), TInterval<int>(12, 17));
  // Typing replaces the selection.
  Type("x");
  EXPECT_EQ(Narrow(text->GetText()), "alpha  beta x");
}

// Two limits apply to a paste: a fixed cap of 999 characters and the maximum length of the token.
TEST_F(EditControlTest, PastingTakesAtMost999CharactersThenTheMaximumLength) {
  TTestStringControl* const text = Text("");
  ASSERT_TRUE(text->Create());
  text->SetFocus();
  PumpFor(30);
  std::string const big(2000, 'q');
  ASSERT_TRUE(::OpenClipboard(Host.GetHandle()));
  ::EmptyClipboard();
  // One byte more for the ending zero that CF_TEXT requires. The clipboard needs a movable block
  // and owns it once it is set, so the test does not free it.
  HGLOBAL const block = ::GlobalAlloc(GMEM_MOVEABLE, big.size() + 1);
  std::memcpy(::GlobalLock(block), big.c_str(), big.size() + 1);
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_TEXT, block);
  ::CloseClipboard();
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(text->GetText().GetLength(), 999u);
  EXPECT_EQ(text->GetCaretPosition(), 999);
  // Emptied first, so the whole new maximum is available to the second paste.
  text->SetText(WString(), false, false, false);
  text->GetStringUnit()->FocusedToken()->SetMaxLength(10);
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(text->GetText().GetLength(), 10u);
  // Copy and cut put the selection back on the clipboard.
  text->SetText(WString("copy me"), true, false, false);
  // The cut removes the entire text, because the true flag in the call above left it selected.
  Chord(VK_CONTROL, 'X');
  EXPECT_EQ(text->GetText().GetLength(), 0u);
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(Narrow(text->GetText()), "copy me");
}

// The window class gets no double clicks from Windows, so this checks that the control times the
// two presses itself.
TEST_F(EditControlTest, ItsOwnDoubleClickSelectsAWordInInsertMode) {
  TTestStringControl* const text = Text("first second");
  ASSERT_TRUE(text->Create());
  TRect const cell = TokenCell(*text, 0);
  // The font the text is painted in, so the measured width matches the screen.
  TFont const& font = GetFont(FontGui);
  TScreenDC screen;
  ::SelectObject(screen, static_cast<HFONT>(font));
  SIZE before{};
  ::GetTextExtentPoint32A(screen, "first sec", 9, &before);
  // The point after "first sec", inside the second word, which spans positions 6 to 12.
  int const x = cell.left + before.cx;
  // The clicks are about 20 ms apart at the same place, well within the double-click time.
  Click(*text, x, cell.top + 3);
  PumpFor(20);
  Click(*text, x, cell.top + 3);
  EXPECT_EQ(text->GetSelection(), TInterval<int>(6, 12));
  // Slower than the double-click time: two single clicks.
  PumpFor(::GetDoubleClickTime() + 50);
  Click(*text, x, cell.top + 3);
  // A single click just places the caret, and the word is no longer selected.
  EXPECT_TRUE(text->GetSelection().IsEmpty());
}

// The control follows its text in both directions, with the width it was created with as the
// floor.
TEST_F(EditControlTest, AutoSizeGrowsWhileTypingButNeverBelowTheCreationWidth) {
  TTestStringControl* const text = Text("ab", TRect(20, 60, 80, 84));
  text->SetAutoSize(true);
  ASSERT_TRUE(text->Create());
  text->SetFocus();
  PumpFor(30);
  int const created = text->GetWindowRect().Width();
  EXPECT_EQ(created, 60);
  // Makes 16 letters, too wide for the 60 pixels.
  Type("cdefghijklmnop");
  PumpFor(30);
  int const grown = text->GetWindowRect().Width();
  EXPECT_GT(grown, created);
  // Ten letters remain, so the width must fall.
  Press(VK_BACK, 6);
  PumpFor(30);
  int const shrunk = text->GetWindowRect().Width();
  EXPECT_LT(shrunk, grown);
  // Removes the remaining ten. An empty text needs hardly any room, so it is the floor that sets
  // the width.
  Press(VK_BACK, 10);
  PumpFor(30);
  EXPECT_EQ(text->GetWindowRect().Width(), created);
}

// The focused token is highlighted; the whole value selected (Ctrl+A) is
// highlighted whole.
TEST_F(EditControlTest, TheFocusedTokenIsHighlightedAndADisabledControlIsGrey) {
  // The focus comes from SetFocus here, without a click, and it is the seconds token that ends up
  // focused.
  TButtonClock* const clock = Clock(0);
  ASSERT_TRUE(clock->Create());
  clock->SetFocus();
  PumpFor(30);
  clock->FocusedDisplay();
  TLineElement* focused = nullptr;
  TLineElement* other = nullptr;
  for (TLineElement* e = clock->GetLinePainting().GetFirstElement(); e;
       e = TLinePainting::Next(e)) {
    (e->Owner->GetIndex() == 1 ? focused : other) = e;
  }
  ASSERT_NE(focused, nullptr);
  ASSERT_NE(other, nullptr);
  clock->UpdateWindow();
  // The runs of these controls are text elements, which the casts in this test rely on.
  auto* const text = static_cast<TTextElement*>(focused);
  EXPECT_EQ(text->GetBackground(), TColor::SysHighlight);
  EXPECT_EQ(text->GetTextColor(), TColor::SysHighlightText);
  EXPECT_EQ(static_cast<TTextElement*>(other)->GetBackground(), TColor::Transparent);
  // With the whole value selected, the separator between the tokens must be highlighted too.
  clock->SelectWhole(true);
  clock->FocusedDisplay();
  clock->UpdateWindow();
  int highlighted = 0;
  for (TLineElement* e = clock->GetLinePainting().GetFirstElement(); e;
       e = TLinePainting::Next(e)) {
    auto* const run = static_cast<TTextElement*>(e);
    EXPECT_EQ(run->GetBackground(), TColor::SysHighlight);
    EXPECT_EQ(run->GetTextColor(), TColor::SysHighlightText);
    ++highlighted;
  }
  // Guards the loop above: with no runs its checks would pass without testing anything.
  EXPECT_GT(highlighted, 1);
  clock->EnableWindow(false);
  PumpFor(30);
  // Repainted after disabling, and the first run is fetched anew, as the runs belong to the last
  // painting.
  clock->Invalidate(false);
  clock->UpdateWindow();
  TTextElement* const grey = static_cast<TTextElement*>(clock->GetLinePainting().GetFirstElement());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetTextColor(), TColor::SysGrayText);
  // A point near the upper right corner, away from the text, shows the background alone.
  EXPECT_EQ(ScreenPixel(clock->GetHandle(), clock->GetClientRect().right - 2, 2),
            GetSystemColor(COLOR_BTNFACE));
}

// Where the ink of a coloured character and of the plain character before
// it lie on the screen, and where the font's extents put them: the extent of
// the text before the coloured character (each character measured in the
// font its run uses) from the line's start, less the plain character's
// trailing bearing, plus the coloured glyph's leading one.
struct TInk {
  // Client columns. An end is the last inked column and a start the first. The found ones stay at
  // -1 when no ink was seen.
  int ExpectedEnd;
  int FoundEnd;
  int ExpectedStart;
  int FoundStart;
};

// Bounds instead of exact colours, because font smoothing blends the edges of a glyph with its
// background. The three tests exclude one another, so ink can be told apart by colour.
bool IsRed(COLORREF c) {
  return GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

bool IsBlue(COLORREF c) {
  return GetBValue(c) > 150 && GetRValue(c) < 90 && GetGValue(c) < 90;
}

bool IsBlack(COLORREF c) {
  return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

// Measures where two neighbouring glyphs should be and looks for them on the screen. The index
// must be at least 1, since the character before it is read, and that one must be drawn plain and
// black.
TInk InkAround(TEditControl& control, std::string const& text, std::size_t at, char const* marked,
               TFont const& plain, TFont const& colouredFont, bool (*isColour)(COLORREF)) {
  HDC const screen = GetDC(nullptr);
  HGDIOBJ const old = SelectObject(screen, plain);
  // Starts from the scroll offset, as a scrolled line does not begin at column 0.
  int x = control.GetScrollOffset();
  for (std::size_t i = 0; i < at; ++i) {
    bool const coloured = std::strchr(marked, text[i]) != nullptr;
    // Bold glyphs are wider, so measuring them in the plain font would shift the later positions.
    SelectObject(screen, coloured ? colouredFont : plain);
    SIZE one{};
    GetTextExtentPoint32A(screen, &text[i], 1, &one);
    x += one.cx;
  }
  // Through unsigned char, so that a character above 127 does not turn into a negative code.
  auto const before = static_cast<unsigned char>(text[at - 1]);
  auto const mark = static_cast<unsigned char>(text[at]);
  ABC previous{};
  SelectObject(screen, plain);
  GetCharABCWidthsA(screen, before, before, &previous);
  ABC own{};
  SelectObject(screen, colouredFont);
  GetCharABCWidthsA(screen, mark, mark, &own);
  // The old font goes back before the shared screen context is released.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // The cell boundary is x. With x = 40, a trailing bearing of 1 puts the last black column at 38,
  // and a leading bearing of 1 puts the first coloured column at 41. Negative bearings, where a
  // glyph reaches past its cell, count as 0.
  TInk ink{x - std::max(0, previous.abcC) - 1, -1, x + std::max(0, own.abcA), -1};
  TRect const client = control.GetClientRect();
  // Looks down the whole height of the client area, as a comma has ink near the bottom only.
  auto columnHas = [&](int column, bool (*is)(COLORREF)) {
    for (int y = 0; y < client.bottom; ++y) {
      if (is(ScreenPixel(control.GetHandle(), column, y))) {
        return true;
      }
    }
    return false;
  };
  // Only this pair's ink: each search stays within a few columns of the
  // boundary between them.
  for (int column = x - 1; column >= x - 8 && ink.FoundEnd < 0; --column) {
    // Runs leftwards from the boundary, so the first hit is the right edge of the plain glyph.
    if (columnHas(column, &IsBlack)) {
      ink.FoundEnd = column;
    }
  }
  // Begins three columns before the boundary, so a separator drawn too far left is found as well.
  for (int column = x - 3; column < x + 8 && column < client.right && ink.FoundStart < 0;
       ++column) {
    if (columnHas(column, isColour)) {
      ink.FoundStart = column;
    }
  }
  return ink;
}

// A separator in its own colour (and its own bold font) sits right after
// the text before it, where the extents put both: no gap opens before it, as
// when runs were drawn narrower than they were measured.
TEST_F(EditControlTest, ColouredSeparatorsSitWhereTheExtentsOfTheTextPutThem) {
  // The set ends with 0 and the table with an entry whose set is null.
  static unsigned short const punctuation[] = {',', ';', 0};
  static TColoredToken const table[] = {{punctuation, TColor(RGB(200, 0, 0)), TColor::None,
                                         TColoredToken::AnyOfSet | TColoredToken::Bold},
                                        {nullptr, TColor::Black, TColor::None, 0}};
  // The separators lie at 5, 11 and 17, each right after a letter.
  std::string const words = "alpha, beta,gamma; delta";
  auto* const text =
      new TTestStringControl(&Host, 302, TRect(20, 60, 260, 84), words.c_str(), table);
  std::string const folders = "C:\\windows\\system32";
  auto* const path =
      TFilePathEditControl::New(&Host, 303, TRect(20, 100, 260, 124), TFileName(folders.c_str()));
  ASSERT_TRUE(text->Create());
  ASSERT_TRUE(path->Create());
  // Clicked into, as a person edits it: the focused display with its caret.
  Click(*text, text->GetClientRect().right - 10, 10);
  PumpFor(30);
  // Both are painted again, so the pixels show their final state.
  text->Invalidate(false);
  text->UpdateWindow();
  path->Invalidate(false);
  path->UpdateWindow();
  struct TCase {
    TEditControl* Control;
    std::string const* Text;
    std::size_t At;
    char const* Marked;
    EFontType Coloured;
    bool (*IsColour)(COLORREF);
  };
  // The path control's own table has no bold flag, so its separators are measured in the plain
  // font. In the path, 1 is the colon and 10 the second backslash; the backslash at 2 is left out
  // because it follows another separator, not a plain character.
  TCase const cases[] = {{text, &words, 5, ",;", FontGuiBold, &IsRed},
                         {text, &words, 11, ",;", FontGuiBold, &IsRed},
                         {text, &words, 17, ",;", FontGuiBold, &IsRed},
                         {path, &folders, 1, ":\\", FontGui, &IsBlue},
                         {path, &folders, 10, ":\\", FontGui, &IsBlue}};
  for (TCase const& c : cases) {
    TInk const ink = InkAround(*c.Control, *c.Text, c.At, c.Marked, GetFont(FontGui),
                               GetFont(c.Coloured), c.IsColour);
    // Names the case by the text up to and including the separator.
    std::string const where = "'" + c.Text->substr(0, c.At + 1) + "'";
    // One pixel of slack for smoothing and rounding.
    EXPECT_NEAR(ink.ExpectedEnd, ink.FoundEnd, 1) << "the text before " << where;
    EXPECT_NEAR(ink.ExpectedStart, ink.FoundStart, 1) << "the separator of " << where;
  }
}

// Reads the runs of the line instead of pixels: each colour change must start a new run.
TEST_F(EditControlTest, AColourTableColoursItsCharactersUnlessDisabled) {
  static unsigned short const commas[] = {',', ';', 0};
  static TColoredToken const table[] = {
      {commas, TColor(RGB(200, 0, 0)), TColor::None, TColoredToken::AnyOfSet},
      {nullptr, TColor::Black, TColor::None, 0}};
  auto* const text = new TTestStringControl(&Host, 302, TRect(20, 60, 220, 84), "a,b;c", table);
  ASSERT_TRUE(text->Create());
  text->Invalidate(false);
  text->UpdateWindow();
  std::string runs;
  for (TLineElement* e = text->GetLinePainting().GetFirstElement(); e; e = TLinePainting::Next(e)) {
    auto* const run = static_cast<TTextElement*>(e);
    runs += Narrow(run->GetText());
    // Marks a red run with ! and another with |, so a single string shows both the split and the
    // colours.
    runs += run->GetTextColor() == TColor(RGB(200, 0, 0)) ? "!" : "|";
  }
  EXPECT_EQ(runs, "a|,!b|;!c|");
  text->EnableWindow(false);
  PumpFor(30);
  text->Invalidate(false);
  text->UpdateWindow();
  int count = 0;
  for (TLineElement* e = text->GetLinePainting().GetFirstElement(); e; e = TLinePainting::Next(e)) {
    ++count;
  }
  // A disabled control ignores the table, so the line is no longer split and comes out as one run.
  EXPECT_EQ(count, 1);
}

} // namespace
