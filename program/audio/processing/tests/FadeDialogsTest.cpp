// The fade and crossfade dialogs worked as a person would, over a document
// that the test makes the active one: what they open on, what they save,
// the preview they hand the wave view, the control rules of the crossfade
// page and the refusals of the crossfade's apply.
#include "program/audio/processing/FadeDialogs.h"

#include "framework/window/tests/TestInput.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// The wave the dialogs are told is active; SetUp fills it, a test may change its selection, and
// TearDown sets it back to null.
TWave* g_active = nullptr;
// Copies of the previews in the order they arrived, so back() is the latest one handed over.
std::vector<FadePreview> g_shown;
int g_cleared = 0;
int g_compatibilityChecks = 0;

TWave* ActiveForTest() {
  return g_active;
}

// Stands in for the wave view: a non-null preview is copied, and null, which takes the preview
// away, is only counted.
void RecordPreview(FadePreview const* preview) {
  if (preview != nullptr)
    g_shown.push_back(*preview);
  else
    ++g_cleared;
}

// Counts the call and agrees only when both the rate and the size check are asked for, so an apply
// that left one out would be told the waves do not match.
bool CompatibleForTest(TWave*, TWave*, bool checkRate, bool checkSize) {
  ++g_compatibilityChecks;
  return checkRate && checkSize;
}

// The control of that id anywhere in the dialog (the pages are child
// dialogs).
HWND FindControl(HWND root, int id) {
  return UvelleTest::FindVisibleControl(root, id);
}

// A null control handle makes SendMessage return 0, so a control that is not found reads as
// unchecked rather than stopping the test.
bool Checked(HWND dialog, int id) {
  return ::SendMessageA(FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id) {
  return ::IsWindowEnabled(FindControl(dialog, id)) != FALSE;
}

void Click(HWND dialog, int id) {
  ::SendMessageA(FindControl(dialog, id), BM_CLICK, 0, 0);
}

// What the modal loop does once the queue is empty: the control rules run.
void Idle(HWND dialog) {
  // The rules run only through this call, so a test that needs their effect at a known moment
  // calls it after the click.
  if (TWindow* const window = GetWindowPtr(dialog))
    window->OnIdle();
}

std::string TextOf(HWND control) {
  // Zero-filled, so a failed read gives an empty string; text beyond 255 characters is cut.
  char text[256] = {};
  ::GetWindowTextA(control, text, sizeof text);
  return text;
}

// Every sample at 24-bit scale.
std::vector<std::int32_t> Samples(TWave& wave) {
  // The result is not interleaved: each block of up to 4096 frames adds its first channel, then
  // its second. That is enough for comparing two states of the same wave.
  std::vector<std::int32_t> out;
  TSampleCollector collector(wave, wave.GetChannelMask(), kSfFloat32LE);
  collector.AddRange(0, wave.GetLength());
  // Two buffers, so the wave may have at most two channels.
  std::vector<float> a(4096), b(4096);
  float* blocks[] = {a.data(), b.data()};
  // Reads until the collector returns no more frames. Multiplying by 2^23 turns 0.5 into 4194304.
  for (long got; (got = collector.ReadOrThrow(blocks, 4096)) > 0;)
    for (int c = 0; c < wave.GetChannelCount(); ++c)
      for (long i = 0; i < got; ++i)
        out.push_back(static_cast<std::int32_t>(blocks[c][i] * 8388608.0f));
  return out;
}

// Puts the recording functions above in place of the program's hooks for each test, and prepares
// an active wave with a selection and a clipboard. The dialogs then run without a real wave view.
class FadeDialogs : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // Copied before the hooks are overwritten, since TearDown restores them from this copy.
    Saved = FadeDialogHooks();
    FadeDialogHooks().ActiveWave = &ActiveForTest;
    FadeDialogHooks().SetPreview = &RecordPreview;
    FadeDialogHooks().AreWavesCompatible = &CompatibleForTest;
    g_shown.clear();
    g_cleared = 0;
    g_compatibilityChecks = 0;
    g_active = OpenWave("active.wav", 2, 4000, &TWaveTest::Ramp);
    // The crossfade's OK needs audio on the clipboard.
    g_active->SetSelection(0, 999, 3, false);
    // The copy takes the selection current at this moment, so it must come before the next
    // SetSelection. The clipboard gets frames 0 to 999, 1000 in all, while the selection left for
    // the tests is 100 to 899, or 800 frames.
    g_active->CopyToClipboard(false);
    g_active->SetSelection(100, 899, 3, false);
  }
  void TearDown() override {
    g_active = nullptr;
    FadeDialogHooks() = Saved;
    // The clipboard outlives a single wave, so it is removed here to keep one test's audio from
    // reaching the next.
    DeleteClipboardWave();
    TWaveTest::TearDown();
  }
  // Runs a dialog modally; act works on it once it shows, then OK.
  static void RunModal(char const* title, std::function<bool()> run,
                       std::function<void(HWND)> act) {
    // Armed before run() is called, because run() does not return until the modal dialog closes.
    // OK is posted, not sent, so this callback finishes before the dialog handles it.
    ProgramTest::AnswerWhenShown(ProgramTest::Titled(title), [act](HWND dialog) {
      UvelleTest::PumpFor(80);
      act(dialog);
      ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(run());
    // Confirms that the dialog appeared and was answered, so that the values act collected can be
    // relied on.
    EXPECT_TRUE(ProgramTest::Answered());
  }
  TFadeDialogHooks Saved;
};

TEST_F(FadeDialogs, TheFadeDialogOpensOnItsBlockAndAlwaysSavesInvFalse) {
  FadeOpcodes block;
  block.dB = 3;
  block.Time = 2;
  block.FadeIn = false;
  block.Inv = true;
  // Both flags start opposite to what is expected, so a callback that never ran cannot pass.
  bool in = true;
  bool out = false;
  std::string curve, time;
  RunModal(
      "Fade", [&] { return RunFadeDialog(&block, true, true, nullptr, nullptr); },
      [&](HWND dialog) {
        in = Checked(dialog, kFadeInButton);
        out = Checked(dialog, kFadeOutButton);
        curve = TextOf(FindControl(dialog, kFadeCurveSpin));
        time = TextOf(FindControl(dialog, kFadeTimeSpin));
      });
  EXPECT_FALSE(in);
  EXPECT_TRUE(out);
  EXPECT_EQ(curve, "-3 dB");
  // Time is an index, not a percentage: 2 is shown as 30 %. The curve index 3 is shown as -3 dB.
  EXPECT_EQ(time, "30 %");
  EXPECT_EQ(block.dB, 3);
  EXPECT_EQ(block.Time, 2);
  EXPECT_FALSE(block.FadeIn);
  // Inv went in as true, so this shows that OK overwrites it.
  EXPECT_FALSE(block.Inv);
  ASSERT_FALSE(g_shown.empty());
  EXPECT_EQ(g_shown.back().CurveIndex[0], 3);
  EXPECT_EQ(g_shown.back().TimeParameter[0], 2);
  EXPECT_FALSE(g_shown.back().FadeIn[0]);
  EXPECT_FALSE(g_shown.back().Crossfade);
}

// The preview follows the curve as it changes and goes when another window
// takes the activation.
TEST_F(FadeDialogs, ThePreviewFollowsTheCurveAndLeavesWithTheActivation) {
  FadeOpcodes block;
  // -1 stands for no preview seen at all, which differs from the expected 9.
  int shownCurve = -1;
  int clearedBefore = 0;
  int clearedAfter = 0;
  RunModal(
      "Fade", [&] { return RunFadeDialog(&block, true, true, nullptr, nullptr); },
      [&](HWND dialog) {
        ::SetWindowTextA(FindControl(dialog, kFadeCurveSpin), "-9 dB");
        UvelleTest::PumpFor(50);
        shownCurve = g_shown.empty() ? -1 : g_shown.back().CurveIndex[0];
        clearedBefore = g_cleared;
        // Activating a second top-level window deactivates the dialog, which is what should take
        // the preview away. The dialog is activated again before OK is posted.
        HWND const other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                                             50, nullptr, nullptr, nullptr, nullptr);
        ::SetActiveWindow(other);
        UvelleTest::PumpFor(50);
        clearedAfter = g_cleared;
        ::DestroyWindow(other);
        ::SetActiveWindow(dialog);
        UvelleTest::PumpFor(50);
      });
  EXPECT_EQ(shownCurve, 9);
  EXPECT_EQ(clearedBefore, 0);
  // At least one, since the number of clearing calls is not part of the rule.
  EXPECT_GE(clearedAfter, 1);
  EXPECT_EQ(block.dB, 9);
}

TEST_F(FadeDialogs, TheFadeCommandAtFrameZeroOpensOnFadeIn) {
  FadeOpcodes block;
  block.FadeIn = false;
  // The selection starts at frame 0, which makes the command turn the block's false FadeIn into
  // true.
  g_active->SetSelection(0, 499, 3, false);
  FadeCommand(*g_active, block);
  EXPECT_TRUE(block.FadeIn);
  HWND dialog = nullptr;
  // The command returns with its dialog still open, so the window is looked up by title while
  // messages are pumped.
  UvelleTest::PumpUntil([&] { return (dialog = ::FindWindowA(nullptr, "Fade")) != nullptr; });
  ASSERT_NE(dialog, nullptr);
  UvelleTest::PumpFor(80);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  EXPECT_TRUE(Checked(dialog, kFadeInButton));
  EXPECT_FALSE(Checked(dialog, kFadeOutButton));
  // Apply fades the selection in, one step.
  std::vector<std::int32_t> const before = Samples(*g_active);
  ::SendMessageA(dialog, WM_COMMAND, kApplyCommand, 0);
  EXPECT_EQ(g_active->GetNumUndoMementos(), 1);
  std::vector<std::int32_t> const after = Samples(*g_active);
  EXPECT_NE(after, before);
  ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  // Waits until the window is gone, so that no later search by title finds it.
  UvelleTest::PumpUntil([] { return ::FindWindowA(nullptr, "Fade") == nullptr; });
  EXPECT_EQ(::FindWindowA(nullptr, "Fade"), nullptr);
}

TEST_F(FadeDialogs, AClipboardShorterThanTheSelectionShowsTheErrorBox) {
  TWave* const source = OpenWave("clip.wav", 2, 3000, &TWaveTest::Ramp);
  // Only 100 frames go to the clipboard, against a selection of 800 in the active wave, so the
  // apply must refuse.
  source->SetSelection(0, 99, 3, false);
  source->CopyToClipboard(false);
  XFadeOpcodes block;
  OkApplyTabDialog* shown = nullptr;
  // With false as the second argument the call returns while the dialog is open and hands it back
  // through shown, so OnApply can be called directly.
  ASSERT_TRUE(RunXFadeDialog(&block, false, true, nullptr, &shown));
  auto* const dialog = dynamic_cast<XFadeDialog*>(shown);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::int32_t> const before = Samples(*g_active);
  {
    // Records message boxes while it is in scope; the block ends before the apply that should
    // succeed.
    ProgramTest::TBoxRecorder boxes;
    dialog->OnApply();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, ProgramText(kTextXFadeClipboardShort));
    EXPECT_EQ(boxes.Boxes[0].Type, unsigned(MB_ICONHAND));
  }
  EXPECT_EQ(Samples(*g_active), before);
  EXPECT_EQ(g_active->GetNumUndoMementos(), 0);
  // The length is refused before the compatibility hook is asked, hence zero calls.
  EXPECT_EQ(g_compatibilityChecks, 0);

  // Long enough: checked, crossfaded with the rest inserted, one step.
  source->SetSelection(0, 999, 3, false);
  source->CopyToClipboard(false);
  dialog->OnApply();
  EXPECT_EQ(g_compatibilityChecks, 1);
  EXPECT_EQ(g_active->GetNumUndoMementos(), 1);
  // 1000 clipboard frames over 800 selected ones leave 200 to insert, so 4000 becomes 4200.
  EXPECT_EQ(g_active->GetLength(), 4000 + 200);
  ::SendMessageA(dialog->GetHandle(), WM_COMMAND, IDCANCEL, 0);
  UvelleTest::PumpFor(50);
}

TEST_F(FadeDialogs, NoFadeOnOneSideClearsTheOtherSidesMirrorAndDisablesItsCurve) {
  XFadeOpcodes block;
  block.Inv[1] = true;
  bool mirrorBefore = false, mirrorAfter = true;
  // Each starts opposite to its expected value, so an untouched flag fails the test.
  bool curve0 = true, time0 = true, mirror0 = true, curve1 = false;
  RunModal(
      "Crossfade", [&] { return RunXFadeDialog(&block, true, true, nullptr, nullptr); },
      [&](HWND dialog) {
        // Side 1's controls have the ids of side 0 plus one.
        mirrorBefore = Checked(dialog, kXFadeMirrorCheck + 1);
        Click(dialog, kXFadeNoFadeCheck);
        UvelleTest::PumpFor(50);
        // The enabled states and the cleared mirror are read only after the control rules have
        // run.
        Idle(dialog);
        mirrorAfter = Checked(dialog, kXFadeMirrorCheck + 1);
        curve0 = Enabled(dialog, kXFadeCurveSpin);
        time0 = Enabled(dialog, kXFadeTimeSpin);
        mirror0 = Enabled(dialog, kXFadeMirrorCheck);
        curve1 = Enabled(dialog, kXFadeCurveSpin + 1);
      });
  EXPECT_TRUE(mirrorBefore);
  EXPECT_FALSE(mirrorAfter);
  EXPECT_FALSE(curve0);
  EXPECT_FALSE(time0);
  EXPECT_FALSE(mirror0);
  EXPECT_TRUE(curve1);
  EXPECT_TRUE(block.NoFade[0]);
  EXPECT_FALSE(block.Inv[1]);
  ASSERT_FALSE(g_shown.empty());
  // A side without a fade is marked in the preview by curve index -1.
  EXPECT_EQ(g_shown.back().CurveIndex[0], -1);
  EXPECT_TRUE(g_shown.back().Crossfade);
}

TEST_F(FadeDialogs, AMirroringSideTakesTheOtherSidesCurveWithTheComplement) {
  XFadeOpcodes block;
  // Side 1 gets values of its own, so that finding 10 and 7 on side 0 afterwards proves they were
  // taken over.
  block.dB[1] = 10;
  block.Time[1] = 7;
  RunModal(
      "Crossfade", [&] { return RunXFadeDialog(&block, true, true, nullptr, nullptr); },
      [&](HWND dialog) { Click(dialog, kXFadeMirrorCheck); });
  EXPECT_TRUE(block.Inv[0]);
  // The taken-over curve and time are saved in the block as well as shown in the preview.
  EXPECT_EQ(block.dB[0], 10);
  EXPECT_EQ(block.Time[0], 7);
  ASSERT_FALSE(g_shown.empty());
  FadePreview const& preview = g_shown.back();
  EXPECT_TRUE(preview.Crossfade);
  EXPECT_TRUE(preview.Inverted[0]);
  EXPECT_EQ(preview.CurveIndex[0], 10);
  // Mirroring copies the curve but not the direction: side 0 still fades in while side 1 fades
  // out.
  EXPECT_TRUE(preview.FadeIn[0]);
  EXPECT_FALSE(preview.FadeIn[1]);
}

} // namespace
} // namespace AudioTest
