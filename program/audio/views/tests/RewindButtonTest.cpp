// The rewind and forward buttons held with the mouse on a bar, as on the
// main frame's tool bar, over an audio object that records how its view was
// scrolled.
#include "program/audio/views/TRewindButton.h"

#include "framework/gadgets/TControlBar.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// Stands in for a wave as the active audio object. Each ScrollView call is appended to Scrolls in
// order, so a test reads direction from the sign (rewind -20, forward 20) and timing from the
// growth of the list.
class TScrolledAudio : public TAudioObject {
public:
  TScrolledAudio() : TAudioObject(TSamplePattern(kSfInt16LE, 2, true, 44100)) {}
  bool HasSelectionOnChannel(bool) const override { return false; }
  // Does nothing because the tests hold this object as a local variable, which must not free
  // itself.
  void Delete() override {}
  TFileName GetFileName() const override { return TFileName(); }
  std::int64_t GetLength() const override { return 100000; }
  void ScrollView(int amount) override { Scrolls.push_back(amount); }
  std::vector<int> Scrolls;
};

// The main frame enables both buttons while a wave is active; the host
// enables them always, so that only the buttons decide what a press does.
class TEnablingHost : public TWindow {
public:
  TEnablingHost() : TWindow(nullptr, "rewind") {}
  void EvCommandEnable(TCommandEnabler& enabler) override { enabler.Enable(true); }
};

// Builds a fresh host, bar and pair of buttons for each test. RunningTimer is static and so shared
// by both buttons, which is why every test ends its presses and expects 0 again.
class RewindButton : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    UvelleTest::CreateBound(Host, "rewind");
    ::MoveWindow(Host.GetHandle(), 40, 40, 300, 120, TRUE);
    ::ShowWindow(Host.GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Host.GetHandle());
    Bar = new TControlBar(&Host);
    Bar->GetAttr().W = 280;
    Rewind = new TRewindButton(TBitmapPattern{TResId(0), 0}, 133);
    Forward = new TRewindButton(TBitmapPattern{TResId(0), 0}, 134);
    for (TRewindButton* const button : {Rewind, Forward}) {
      // Borders of 12 on each side add 24 to the width and height, leaving the pointer a centre to
      // hit whatever the bitmap contributes.
      TGadget::TBorders borders;
      borders.Left = borders.Right = borders.Top = borders.Bottom = 12;
      button->SetBorders(borders, false);
      Bar->InsertGadget(*button);
    }
    // A fatal failure here makes Google Test skip the test body, while TearDown still runs.
    ASSERT_TRUE(Bar->Create());
    UvelleTest::PumpFor(40);
  }
  void TearDown() override {
    // Comes first because a failed ASSERT can leave a test body with the mouse button or Shift
    // still held.
    UvelleTest::ReleaseInput();
    // The audio object was a local of the test body and is gone by now, so the pointer to it is
    // cleared before the host is destroyed.
    SetActiveAudioObject(nullptr);
    Host.Destroy();
    ProgramTest::TLanguageFilesTest::TearDown();
  }
  POINT ScreenCentre(TGadget const& gadget) {
    EXPECT_GT(gadget.GetBounds().Width(), 4);
    TPoint centre = gadget.GetBounds().CenterPoint();
    Bar->ClientToScreen(centre);
    // Another window lying over the bar would take the press instead, so the point is checked
    // before use.
    EXPECT_EQ(Bar->GetHandle(), ::WindowFromPoint(centre));
    return centre;
  }
  TEnablingHost Host;
  TControlBar* Bar = nullptr;
  TRewindButton* Rewind = nullptr;
  TRewindButton* Forward = nullptr;
};

TEST_F(RewindButton, HoldingWithNoWaveActiveStartsNoTimer) {
  SetActiveAudioObject(nullptr);
  UvelleTest::MoveMouseTo(ScreenCentre(*Rewind));
  UvelleTest::LeftButton(true);
  EXPECT_TRUE(Rewind->IsPressed());
  EXPECT_EQ(0u, TRewindButton::RunningTimer());
  UvelleTest::PumpFor(150);
  UvelleTest::LeftButton(false);
  EXPECT_EQ(0u, TRewindButton::RunningTimer());
}

TEST_F(RewindButton, HeldRewindScrollsBackUntilReleasedAndShiftQuadruples) {
  TScrolledAudio audio;
  SetActiveAudioObject(&audio);
  UvelleTest::MoveMouseTo(ScreenCentre(*Rewind));
  UvelleTest::LeftButton(true);
  EXPECT_EQ(1132u, TRewindButton::RunningTimer());
  // Three steps from a single press show that the timer repeats; they also guarantee that front()
  // below was recorded before Shift went down.
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return audio.Scrolls.size() >= 3; }, 2000));
  UvelleTest::Key(VK_SHIFT, true);
  std::size_t const plain = audio.Scrolls.size();
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return audio.Scrolls.size() >= plain + 2; }, 2000));
  UvelleTest::Key(VK_SHIFT, false);
  UvelleTest::LeftButton(false);
  EXPECT_EQ(0u, TRewindButton::RunningTimer());
  std::size_t const released = audio.Scrolls.size();
  UvelleTest::PumpFor(200);
  EXPECT_EQ(released, audio.Scrolls.size()) << "the release stops the scrolling";
  EXPECT_EQ(-20, audio.Scrolls.front());
  // The second step after the count is read, leaving one step for the key change to take effect: 4
  // * -20 = -80. The wait for plain + 2 entries makes this index valid.
  EXPECT_EQ(-80, audio.Scrolls[plain + 1]);
}

TEST_F(RewindButton, ForwardWhileRewindRunsReplacesItsTimer) {
  TScrolledAudio audio;
  SetActiveAudioObject(&audio);
  TPoint point(1, 1);
  // The buttons are pressed by direct calls, since one mouse cannot hold both at once.
  Rewind->BeginPressed(point);
  EXPECT_EQ(1132u, TRewindButton::RunningTimer());
  Forward->BeginPressed(point);
  EXPECT_EQ(1133u, TRewindButton::RunningTimer());
  // Drops whatever the rewind recorded before the switch, so a -20 found below could only come
  // from a timer still running.
  audio.Scrolls.clear();
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return audio.Scrolls.size() >= 3; }, 2000));
  for (int const amount : audio.Scrolls) {
    EXPECT_EQ(20, amount) << "the rewind timer no longer runs";
  }
  // These presses did not come from the mouse, so releasing the input in TearDown would not end
  // them.
  Forward->CancelPressed(point, false);
  Rewind->CancelPressed(point, false);
  EXPECT_EQ(0u, TRewindButton::RunningTimer());
}

TEST_F(RewindButton, ReleasingOutsideTheButtonStopsScrolling) {
  TScrolledAudio audio;
  SetActiveAudioObject(&audio);
  UvelleTest::MoveMouseTo(ScreenCentre(*Forward));
  UvelleTest::LeftButton(true);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !audio.Scrolls.empty(); }, 2000));
  RECT frame{};
  ::GetWindowRect(Host.GetHandle(), &frame);
  // With the host at 40, 40 and sized 300 by 120, its corner is 340, 160 and the release falls at
  // 370, 190, clear of the button and the whole window.
  UvelleTest::DragTo(Bar->GetHandle(), POINT{frame.right + 30, frame.bottom + 30});
  UvelleTest::LeftButton(false);
  EXPECT_EQ(0u, TRewindButton::RunningTimer());
  std::size_t const released = audio.Scrolls.size();
  UvelleTest::PumpFor(200);
  EXPECT_EQ(released, audio.Scrolls.size());
  EXPECT_FALSE(Forward->IsPressed());
}

} // namespace
