// The time-format dialog run modally with its pages worked from a timer as a
// person would: buttons clicked, the focus and the sample text read back.
#include "program/audio/views/TimeFormatDialog.h"

#include "foundation/time/TimeToString.h"
#include "framework/window/tests/TestInput.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace {

// The control of that id anywhere in the dialog (the pages are child
// dialogs).
HWND FindControl(HWND root, int id) {
  return UvelleTest::FindVisibleControl(root, id);
}

bool Checked(HWND dialog, int id) {
  return ::SendMessageA(FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_CLICK acts as a press and release, so the dialog is notified as for a user's click; setting
// the check state directly would skip that.
void Click(HWND dialog, int id) {
  ::SendMessageA(FindControl(dialog, id), BM_CLICK, 0, 0);
}

std::string TextOf(HWND control) {
  // Filled with zeros, so a failed read gives an empty string; longer texts are cut at 255
  // characters.
  char text[256] = {};
  ::GetWindowTextA(control, text, sizeof text);
  return text;
}

// Only the frame rate and the drop option vary between the tests; the sample rate and music timing
// are fixed.
TTimeRulerSettings Settings(double frameRate, bool drop) {
  TTimeRulerSettings s;
  s.Init(44100);
  s.Metrics.SetFrameRate(frameRate);
  s.Metrics.SetDropMode(drop);
  s.Metrics.SetMusicTiming(TMusicTiming(120, 480, 4, 4));
  return s;
}

// Runs the dialog; act works on it once it shows, then OK or Cancel.
bool RunDialog(TTimeRulerSettings& settings, std::function<void(HWND)> act, bool ok = true) {
  // Arranged before the dialog is run, because the modal call below does not return until the
  // dialog has been closed.
  ProgramTest::AnswerWhenShown(ProgramTest::Titled("Time formats"), [act, ok](HWND dialog) {
    UvelleTest::PumpFor(60);
    act(dialog);
    ::PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
  bool const result = RunTimeFormatDialog(nullptr, settings);
  // Tells a dialog that never appeared from one that was cancelled, as both could give false.
  EXPECT_TRUE(ProgramTest::Answered());
  return result;
}

class TimeFormatDialog : public ProgramTest::TLanguageFilesTest {};

TEST_F(TimeFormatDialog, DropFrameOpensOnItsButtonAndSavesBack) {
  TTimeRulerSettings settings = Settings(29.97, true);
  // The flags start at the opposite of what is expected, so the test also fails if the callback
  // never runs.
  bool button = false;
  bool plain = true;
  ASSERT_TRUE(RunDialog(settings, [&](HWND dialog) {
    button = Checked(dialog, 105);
    plain = Checked(dialog, 104);
  }));
  EXPECT_TRUE(button);
  EXPECT_FALSE(plain);
  EXPECT_DOUBLE_EQ(29.97, settings.Metrics.GetFrameRate());
  EXPECT_TRUE(settings.Metrics.IsDropMode());
  EXPECT_EQ(2u, settings.TimecodeFormat);

  // 25 chosen: the option goes.
  ASSERT_TRUE(RunDialog(settings, [](HWND dialog) { Click(dialog, 103); }));
  EXPECT_DOUBLE_EQ(25, settings.Metrics.GetFrameRate());
  EXPECT_FALSE(settings.Metrics.IsDropMode());
}

TEST_F(TimeFormatDialog, ACustomRateOpensWithTheFocusInItsEdit) {
  TTimeRulerSettings settings = Settings(48, false);
  bool custom = false;
  bool focused = false;
  bool enabled = false;
  ASSERT_TRUE(RunDialog(settings, [&](HWND dialog) {
    custom = Checked(dialog, 108);
    HWND const edit = FindControl(dialog, 200);
    // Read before anything else in the callback can move the focus.
    focused = ::GetFocus() == edit;
    enabled = ::IsWindowEnabled(edit) != FALSE;
    // Typed over the selected text, as the keys would arrive.
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    // With the whole text selected, the first character replaces the old rate and the second
    // follows it, which makes 50.
    for (char const c : {'5', '0'}) {
      ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
    }
  }));
  EXPECT_TRUE(custom);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(enabled);
  EXPECT_DOUBLE_EQ(50, settings.Metrics.GetFrameRate());
}

TEST_F(TimeFormatDialog, FrameFractionsClearEachOtherAndTheSampleFollows) {
  TTimeRulerSettings settings = Settings(25, false);
  settings.TimecodeFormat = 2 | 0x800;
  bool quartersAfter = true;
  bool hundredthsAfter = false;
  bool hundredthsBack = true;
  std::string sample;
  ASSERT_TRUE(RunDialog(settings, [&](HWND dialog) {
    // The two boxes exclude each other: checking 123 clears 122, and checking 122 again clears
    // 123. Both directions are read back, and the last click leaves 0x800 in the saved format.
    Click(dialog, 123);
    quartersAfter = Checked(dialog, 122);
    hundredthsAfter = Checked(dialog, 123);
    Click(dialog, 122);
    hundredthsBack = Checked(dialog, 123);
    Click(dialog, 160);
    sample = TextOf(FindControl(dialog, 500));
  }));
  EXPECT_FALSE(quartersAfter);
  EXPECT_TRUE(hundredthsAfter);
  EXPECT_FALSE(hundredthsBack);
  EXPECT_EQ(0x2C002u | 0x800u, settings.TimecodeFormat);
  // The expected sample is built from the saved format, 0x2C002 | 0x800 = 0x2C802. 3930.5 seconds
  // are 1 h 5 min 30.5 s, and at 25 frames a second the half second is 12.5 frames, so the
  // fraction of a frame matters.
  TString<char> const time =
      TimeToString(44100 * 3930.5, static_cast<long>(0x2C802), settings.Metrics, 0);
  EXPECT_EQ(std::string("Sample : ") + time.c_str(), sample);
}

// The click changes only what the dialog holds; the caller's settings are written on OK, so after
// Cancel the rate is still 30.
TEST_F(TimeFormatDialog, CancelLeavesTheSettings) {
  TTimeRulerSettings settings = Settings(30, false);
  EXPECT_FALSE(RunDialog(
      settings, [](HWND dialog) { Click(dialog, 107); }, false));
  EXPECT_DOUBLE_EQ(30, settings.Metrics.GetFrameRate());
}

} // namespace
