// The wave window's small dialogs run modally and worked from a timer as a
// person would: texts typed into their edits, buttons clicked, OK or Cancel,
// and the answers read back.
#include "program/audio/views/WaveDialogs.h"

#include "framework/frames/TFloatingFrame.h"
#include "framework/valueedit/PopupSlider.h"
#include "framework/valueedit/TSpinEdit.h"
#include "program/audio/document/Decibels.h"
#include "program/audio/views/TimeSpinEdit.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <functional>
#include <string>

namespace {

using namespace RulerTest;
using UvelleTest::PumpFor;

// Gives null for an id the dialog lacks; messages sent to a null window do nothing, so a wrong id
// shows up as an empty text or an unchecked button, not as a crash.
HWND Control(HWND dialog, int id) {
  return ::GetDlgItem(dialog, id);
}

// The buffer starts zeroed, so a failed read gives an empty string; longer texts are cut at 255
// characters, far beyond what these edits and buttons hold.
std::string TextOf(HWND control) {
  char text[256] = {};
  ::GetWindowTextA(control, text, sizeof text);
  return text;
}

// Replaces the edit's text as typed keys would.
void TypeInto(HWND edit, char const* text) {
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SendMessageA(edit, WM_CLEAR, 0, 0);
  // Each character goes through the edit's own WM_CHAR handling, so a filter on typed keys sees
  // it, which setting the window text at once would bypass. The 1 is the repeat count.
  for (char const* p = text; *p != 0; ++p)
    ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*p), 1);
}

bool Checked(HWND dialog, int id) {
  return ::SendMessageA(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Runs act on the dialog once it shows, then presses OK or Cancel.
void WhenShown(char const* caption, std::function<void(HWND)> act, bool ok = true) {
  // This only registers the answer and returns; it has to come before the modal call, which does
  // not return until the dialog closes. The inner lambda therefore holds act and ok by value,
  // while whatever act itself captured by reference must live until that modal call is over.
  ProgramTest::AnswerWhenShown(ProgramTest::Titled(caption), [act, ok](HWND dialog) {
    PumpFor(60);
    act(dialog);
    // Lets the dialog handle what act caused before it closes. The closing command is then posted,
    // not sent, so this callback returns before the dialog acts on it.
    PumpFor(30);
    ::PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

class WaveDialogs : public TRulerWindowTest {
protected:
  // Runs a test body inside the window environment of InWindow for tests that need no wave window:
  // the shell is made but not handed on.
  template <class Body> void WithLanguage(Body&& body) {
    InWindow([&](TWaveShell&) { body(); });
  }
};

TEST_F(WaveDialogs, TheZoomDialogOpensOnTheZoomedSideAndGivesTheChosenCode) {
  WithLanguage([] {
    // Zoomed in at 4 pixels a sample: button 1 with 4; 8 chosen gives code 8.
    bool zoomedIn = false;
    // Shared by the first two dialogs: each callback writes it while its dialog is open, and it is
    // read only after Execute has returned.
    std::string shown;
    WhenShown("Zoom", [&](HWND dialog) {
      zoomedIn = Checked(dialog, TZoomDialog::kZoomedIn);
      shown = TextOf(Control(dialog, kWaveDialogEdit));
      TypeInto(Control(dialog, kWaveDialogEdit), "8");
    });
    // The factor counts samples per pixel, so 0.25 is shown as 4 pixels a sample. The last two
    // arguments are the limits in either direction: the third dialog below, given 64 pixels a
    // sample, stops at 16.
    TZoomDialog in(nullptr, 0.25, 4096, 16);
    ASSERT_EQ(IDOK, in.Execute());
    EXPECT_TRUE(ProgramTest::Answered());
    EXPECT_TRUE(zoomedIn);
    EXPECT_EQ(4.0, std::atof(shown.c_str()));
    // Typing 8 pixels a sample makes the result 1/8 = 0.125, which turns into the positive code 8.
    EXPECT_EQ(8, ZoomResultToCode(in.GetResult()));

    // At 1:1 button 0 with 1, and OK gives code 1.
    bool zoomedOut = false;
    WhenShown("Zoom", [&](HWND dialog) {
      zoomedOut = Checked(dialog, TZoomDialog::kZoomedOut);
      shown = TextOf(Control(dialog, kWaveDialogEdit));
    });
    TZoomDialog one(nullptr, 1.0, 4096, 16);
    ASSERT_EQ(IDOK, one.Execute());
    EXPECT_TRUE(zoomedOut);
    EXPECT_EQ(1.0, std::atof(shown.c_str()));
    EXPECT_EQ(1, ZoomResultToCode(one.GetResult()));

    // Switching to pixels per sample limits the factor to the finest step.
    WhenShown("Zoom", [&](HWND dialog) {
      ::SendMessageA(Control(dialog, TZoomDialog::kZoomedIn), BM_CLICK, 0, 0);
      // The click has to take effect first, so that 64 is entered as pixels per sample and meets
      // the limit of 16, not the 4096 of the other side.
      PumpFor(30);
      TypeInto(Control(dialog, kWaveDialogEdit), "64");
    });
    TZoomDialog limited(nullptr, 2.0, 4096, 16);
    ASSERT_EQ(IDOK, limited.Execute());
    EXPECT_EQ(16, ZoomResultToCode(limited.GetResult()));
  });
}

// Above 1 the code is minus the samples per pixel, below 1 it is the pixels per sample, and 1:1
// gives 1. Halves are the delicate cases: 1.5 and 2.5 both give -2, and 0.4, whose reciprocal is
// 2.5, gives 2. That fits rounding halves to the even number; cutting off would give -1 for 1.5,
// rounding halves up -3 for 2.5.
TEST_F(WaveDialogs, ZoomResultsTurnIntoCodes) {
  struct {
    double Result;
    std::int32_t Code;
  } const cases[] = {{2.5, -2},     {1.0, 1}, {0.125, 8}, {0.25, 4},
                     {4096, -4096}, {0.4, 2}, {1.5, -2}};
  for (auto const& c : cases)
    EXPECT_EQ(c.Code, ZoomResultToCode(c.Result)) << c.Result;
}

// Entries outside 1 to 1000 move to the nearer end and still count as accepted. Cancel gives -1
// even with a valid 5 typed, a value no accepted count can take.
TEST_F(WaveDialogs, MultiPasteGivesACountWithinItsRangeOrMinusOne) {
  WithLanguage([] {
    struct {
      char const* Typed;
      bool Ok;
      int Expected;
    } const cases[] = {{"12", true, 12}, {"0", true, 1}, {"1001", true, 1000}, {"5", false, -1}};
    for (auto const& c : cases) {
      // The lambda copies this pointer; it points at a string literal, so it stays valid however
      // late the timer runs the callback.
      char const* const typed = c.Typed;
      WhenShown(
          "Paste several times",
          [typed](HWND dialog) { TypeInto(Control(dialog, kWaveDialogEdit), typed); }, c.Ok);
      EXPECT_EQ(c.Expected, RunMultiPasteDialog(nullptr)) << typed;
    }
  });
}

TEST_F(WaveDialogs, TheMixLevelsStartAtZeroDecibelsWithinMinus60AndPlus48) {
  WithLanguage([] {
    float clipboard = 0;
    float destination = 0;
    // Nothing is typed, so the values read below are the ones the dialog starts with.
    WhenShown("Mix", [](HWND) {});
    {
      TMixDialog dialog(nullptr);
      ASSERT_EQ(IDOK, dialog.Execute());
      // The levels are read after Execute has returned but while the dialog object still lives,
      // hence the block around it. They arrive as linear gains: 0 dB reads as 1.0.
      dialog.GetClipboardLevel()->GetValue(&clipboard, true);
      dialog.GetDestinationLevel()->GetValue(&destination, true);
    }
    EXPECT_FLOAT_EQ(1.0f, clipboard);
    EXPECT_FLOAT_EQ(1.0f, destination);
    // Both entries lie outside the range: -80 stops at -60 dB and 60 at +48 dB. The focus moves to
    // OK at the end because the posted IDOK alone would not take it from the destination edit, as
    // a real click does.
    WhenShown("Mix", [](HWND dialog) {
      TypeInto(Control(dialog, TMixDialog::kClipboardLevel), "-80");
      TypeInto(Control(dialog, TMixDialog::kDestinationLevel), "60");
      ::SetFocus(Control(dialog, IDOK));
    });
    {
      TMixDialog dialog(nullptr);
      ASSERT_EQ(IDOK, dialog.Execute());
      dialog.GetClipboardLevel()->GetValue(&clipboard, true);
      dialog.GetDestinationLevel()->GetValue(&destination, true);
    }
    EXPECT_NEAR(DecibelsToGain(-60), clipboard, 1e-6);
    // The gain at +48 dB is in the hundreds, so it gets a wider tolerance than the small one at
    // -60 dB.
    EXPECT_NEAR(DecibelsToGain(48), destination, 1e-2);
  });
}

TEST_F(WaveDialogs, TheMoveCaretDialogTakesAPositionUpToAMinutePastTheEnd) {
  TWave* const wave = MakeWave("caret.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    main.GetTimeRuler()->GetStyle().Unit = kTimeUnitSamples;
    main.GetTimeRuler()->SetOffset(1000);
    // The display settings are shared beyond this test. The unit is put back at the end, and no
    // ASSERT stands in between that could return early and leave it changed.
    int const kept = TimeDisplay().DialUnit;
    TimeDisplay().DialUnit = kTimeUnitFollowRuler;
    wave->SetCursor(wave->GetActiveChannels(), 3000, false, true);
    // Cleared so that a place other than 0,0 after the first run proves that the dialog stored
    // one.
    MoveCaretDialog::LastPosition() = POINT{0, 0};

    // The entry counts from the ruler's origin, in the ruler's unit.
    std::string shown;
    WhenShown("Move the cursor", [&](HWND dialog) {
      shown = TextOf(Control(dialog, kWaveDialogEdit));
      TypeInto(Control(dialog, kWaveDialogEdit), std::to_string(44100 + 60 * 44100).c_str());
    });
    // The cursor at 3000 shows as 2000 with the origin at 1000, and the typed number gets the 1000
    // added back: 2690100 becomes 2691100. The limit applies to the number in the edit, before the
    // origin is added, which is why 99999999 below ends at the same position.
    EXPECT_EQ(44100 + 60 * 44100 + 1000, RunMoveCaretDialog(main));
    EXPECT_EQ(2000.0, std::atof(shown.c_str()));
    POINT const remembered = MoveCaretDialog::LastPosition();
    EXPECT_TRUE(remembered.x != 0 || remembered.y != 0);

    // Beyond the minute the entry stops at it; Cancel gives -1 and still
    // remembers the place, where the dialog opens the next time.
    WhenShown("Move the cursor",
              [](HWND dialog) { TypeInto(Control(dialog, kWaveDialogEdit), "99999999"); });
    EXPECT_EQ(44100 + 60 * 44100 + 1000, RunMoveCaretDialog(main));
    RECT placed{};
    // The rectangle is taken while the dialog is open, in screen coordinates, the same ones the
    // remembered place is compared in.
    WhenShown(
        "Move the cursor", [&](HWND dialog) { ::GetWindowRect(dialog, &placed); }, false);
    EXPECT_EQ(-1, RunMoveCaretDialog(main));
    EXPECT_EQ(remembered.x, placed.left);
    EXPECT_EQ(remembered.y, placed.top);
    TimeDisplay().DialUnit = kept;
  });
}

TEST_F(WaveDialogs, TheCursorPositionDialogCountsFromTheOffset) {
  WithLanguage([] {
    TTimeRulerOffset record;
    // The sign works opposite to the ruler's origin in the test before: here the offset is part of
    // the shown number and is taken off again, so 1500 typed gives position 500.
    record.Offset = 1000;
    record.Unit = 0x4; // samples
    record.Metrics = TTimeMetrics(44100);
    WhenShown("Move the cursor",
              [&](HWND dialog) { TypeInto(Control(dialog, kWaveDialogEdit), "1500"); });
    EXPECT_EQ(500, RunCursorPositionDialog(nullptr, 200, 10000, record));
    // Beyond the range's end the entry stops at it.
    WhenShown("Move the cursor",
              [&](HWND dialog) { TypeInto(Control(dialog, kWaveDialogEdit), "99999"); });
    EXPECT_EQ(10000, RunCursorPositionDialog(nullptr, 200, 10000, record));
    WhenShown(
        "Move the cursor", [](HWND) {}, false);
    EXPECT_EQ(-1, RunCursorPositionDialog(nullptr, 200, 10000, record));
  });
}

TEST_F(WaveDialogs, TheOffsetDialogOffersNoneMinusThePositionOrItsOwn) {
  WithLanguage([] {
    TTimeRulerOffset record;
    // Equal to minus the position 3000 passed below, which is why the dialog starts with that
    // choice and not with the own value.
    record.Offset = -3000;
    record.Unit = 0x4;
    record.Metrics = TTimeMetrics(44100);
    // Minus the position is chosen at start; the own value's controls are
    // off until their choice is made.
    bool minusChosen = false;
    bool editOff = false;
    bool editOn = false;
    bool minusSign = false;
    std::string positionText;
    // The control rules run when the dialog's own loop idles: the own
    // value is typed at the next look, after the click.
    ProgramTest::AnswerWhenShown(ProgramTest::Titled("Time ruler origin"), [&](HWND dialog) {
      PumpFor(60);
      // Read before the click, as this is the state the dialog opened with.
      minusChosen = Checked(dialog, TDialog_TimeRulerOffset::kMinusPosition);
      editOff = !::IsWindowEnabled(Control(dialog, TDialog_TimeRulerOffset::kEdit));
      positionText = TextOf(Control(dialog, TDialog_TimeRulerOffset::kMinusPosition));
      ::SendMessageA(Control(dialog, TDialog_TimeRulerOffset::kOwnOffset), BM_CLICK, 0, 0);
      // A second answer is registered from within the first, which then returns without closing
      // the dialog. That gives the dialog's loop its idle time to enable the edit; the second
      // callback finds the same dialog by its caption, types the value and presses OK.
      WhenShown("Time ruler origin", [&](HWND again) {
        editOn = ::IsWindowEnabled(Control(again, TDialog_TimeRulerOffset::kEdit)) != FALSE;
        // The sign comes from the record's own offset, which is negative, so 250 typed without a
        // sign becomes -250.
        minusSign = Checked(again, TDialog_TimeRulerOffset::kMinus);
        TypeInto(Control(again, TDialog_TimeRulerOffset::kEdit), "250");
      });
    });
    // The record is changed in place, and the return value tells whether its offset became another
    // one, not merely whether OK was pressed. The runs below build on the offset this one leaves.
    EXPECT_TRUE(RunTimeRulerOffsetDialog(nullptr, 3000, 44100, record));
    EXPECT_TRUE(minusChosen);
    EXPECT_TRUE(editOff);
    EXPECT_TRUE(editOn);
    EXPECT_TRUE(minusSign);
    EXPECT_NE(std::string::npos, positionText.find("3000")) << positionText;
    EXPECT_EQ(-250, record.Offset);

    // No offset: 0; the same value again is no change; Cancel changes nothing.
    WhenShown("Time ruler origin", [](HWND dialog) {
      ::SendMessageA(Control(dialog, TDialog_TimeRulerOffset::kNoOffset), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(RunTimeRulerOffsetDialog(nullptr, 3000, 44100, record));
    EXPECT_EQ(0, record.Offset);
    WhenShown("Time ruler origin", [](HWND) {});
    EXPECT_FALSE(RunTimeRulerOffsetDialog(nullptr, 3000, 44100, record));
    WhenShown(
        "Time ruler origin",
        [](HWND dialog) {
          ::SendMessageA(Control(dialog, TDialog_TimeRulerOffset::kMinusPosition), BM_CLICK, 0, 0);
        },
        false);
    // Had the choice been taken over, the offset would now be -3000.
    EXPECT_FALSE(RunTimeRulerOffsetDialog(nullptr, 3000, 44100, record));
    EXPECT_EQ(0, record.Offset);
  });
}

// The increments are in the unit's own count. In the time unit they are sample frames: 44.1 for a
// millisecond plus 1, and 44100 for a second. In CD frames the small step is one frame and the
// large one a second, 75 frames.
TEST_F(WaveDialogs, TheTimeSpinEditBuildsTheDigitSlidersOfItsUnit) {
  WithLanguage([] {
    struct {
      int Unit;
      int Sliders;
      double Increment;
      double Large;
    } const cases[] = {
        {kTimeUnitTime, 6, 44.1 + 1, 44100},
        {kTimeUnitCdFrames, 3, 1, 75},
        {kTimeUnitSamples, 10, 1, 100},
    };
    for (auto const& c : cases) {
      TimeSpinEdit edit(nullptr, c.Unit, 44100, 0, 0, 100, 20);
      edit.SetUnit(c.Unit);
      ASSERT_NE(nullptr, edit.SpinAttr.GetSliders());
      EXPECT_EQ(c.Sliders, edit.SpinAttr.GetSliders()->GetCount()) << c.Unit;
      EXPECT_DOUBLE_EQ(c.Increment, edit.SpinAttr.GetIncrement()) << c.Unit;
      EXPECT_DOUBLE_EQ(c.Large, edit.SpinAttr.GetLargeIncrement()) << c.Unit;
      // Building again replaces the list.
      edit.SetUnit(c.Unit);
      EXPECT_EQ(c.Sliders, edit.SpinAttr.GetSliders()->GetCount());
    }
    // Timecode at 25 frames a second: frames weigh 44100 / 25 + 1.
    TimeDisplaySettings& d = TimeDisplay();
    double const rate = d.FrameRate;
    d.FrameRate = 25;
    TimeSpinEdit timecode(nullptr, kTimeUnitTimecode, 44100, 0, 0, 100, 20);
    timecode.SetUnit(kTimeUnitTimecode);
    EXPECT_EQ(4, timecode.SpinAttr.GetSliders()->GetCount());
    // 44100 / 25 = 1764, plus 1.
    EXPECT_DOUBLE_EQ(1765, timecode.SpinAttr.GetIncrement());
    d.FrameRate = rate;
  });
}

// The first fader's maximum is the range divided by its step: 13500 / 4500 = 3 minutes, with 60 x
// 75 = 4500 CD frames a minute, and 88200 / 4410 = 20 tenths of a second. Of the time unit's six
// sliders three remain.
TEST_F(WaveDialogs, ClockUnitsKeepTheirCoarseDigitSlidersDownToARangeOfOne) {
  InWindow([](TWaveShell& shell) {
    // Three minutes of CD frames: minutes (0..3), seconds and frames; in
    // the time unit two seconds drop the hours, minutes and seconds, and
    // the tenths fit the range.
    struct {
      int Unit;
      double High;
      int Faders;
      double FirstStep;
      int FirstMax;
    } const cases[] = {
        {kTimeUnitCdFrames, 3 * 4500, 3, 4500, 3},
        {kTimeUnitTime, 2 * 44100, 3, 4410, 20},
    };
    for (auto const& c : cases) {
      SCOPED_TRACE(c.Unit);
      auto* const edit = new TimeSpinEdit(shell.Frame, c.Unit, 44100, 20, 20, 140, 22);
      // Range and start value are set before the edit is created, and the unit, which builds the
      // sliders, after it.
      edit->SpinAttr.SetRange(0.0, c.High);
      edit->SpinAttr.SetInitial(c.High / 2);
      ASSERT_TRUE(edit->Create());
      edit->SetUnit(c.Unit);
      PopupFrame* const frame = PopupSlider::CreateInstance(edit, false, true);
      ASSERT_NE(nullptr, frame);
      PumpFor(30);
      auto* const popup = dynamic_cast<PopupSlider*>(frame->GetClientWindow());
      ASSERT_NE(nullptr, popup);
      EXPECT_EQ(c.Faders, popup->GetSliderCount());
      ASSERT_NE(nullptr, popup->GetDefinition(0));
      EXPECT_DOUBLE_EQ(c.FirstStep, popup->GetDefinition(0)->Step);
      EXPECT_EQ(c.FirstMax, popup->GetDefinition(0)->Max);
      // The popup works on this edit, so it is closed and its messages are served before the edit
      // is destroyed and deleted.
      popup->CloseWindow(0);
      PumpFor(30);
      edit->Destroy();
      delete edit;
    }
  });
}

} // namespace
