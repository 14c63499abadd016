/*
 * Checks the popup of faders that a spin edit opens beside itself: which faders it builds from the
 * edit's range and slider definitions, how a fader's move becomes text in the edit, and what
 * closes it. A test makes an edit on Host, fills its SpinAttr, calls Show to create the windows
 * and then Open, which keeps the popup's frame and handle. Notify stands in for a fader by sending
 * the popup a scroll message. The handle, not the frame pointer, tells afterwards whether the
 * popup is still there.
 */
#include "framework/valueedit/PopupSlider.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace UvelleTest;

std::string Text(TWindow& window) {
  return TWindow::GetWindowText(window.GetHandle()).c_str();
}

// FindWindowExA looks at direct children, so the popup slider has to sit directly in its frame. A
// hidden frame is passed over. FALSE ends the enumeration at the first hit.
BOOL CALLBACK FindInTopLevel(HWND top, LPARAM data) {
  HWND const inner = FindWindowExA(top, nullptr, "PopupSlider", nullptr);
  if (inner && IsWindowVisible(top)) {
    *reinterpret_cast<HWND*>(data) = inner;
    return FALSE;
  }
  return TRUE;
}

// The popup slider window inside any top-level window of this thread.
HWND FindPopupSlider() {
  HWND found = nullptr;
  // The enumeration finishes before the call returns, so the callback may write to this local. It
  // stays null when nothing matches.
  EnumThreadWindows(GetCurrentThreadId(), FindInTopLevel, reinterpret_cast<LPARAM>(&found));
  return found;
}

class PopupSliderTest : public ::testing::Test {
protected:
  // Frame keeps its old value after the popup has gone, so IsWindow decides whether Popup() may
  // still be called. The pump lets the close finish before input and application state are
  // restored.
  void TearDown() override {
    if (Frame && IsWindow(FrameHandle)) {
      Popup()->CloseWindow(0);
    }
    PumpFor(30);
    ReleaseInput();
    RestoreApp();
  }
  TRangeSpinEdit* MakeRange(char const* format, double low, double high) {
    auto* const edit = new TRangeSpinEdit(&Host, 200, "", 250, 120, 80, 22);
    edit->SpinAttr.SetFormat(format);
    edit->SpinAttr.SetRange(low, high);
    return edit;
  }
  // The foreground is needed by the tests that look at the focus or press keys.
  void Show() {
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  void Open(TSpinEdit* edit, bool horizontal = false, bool autoCustom = true) {
    Frame = PopupSlider::CreateInstance(edit, horizontal, autoCustom);
    ASSERT_NE(Frame, nullptr);
    // Taken while the frame surely exists, because Closed() and TearDown have to ask about it
    // after the popup may have gone.
    FrameHandle = Frame->GetHandle();
    PumpFor(30);
  }
  // Goes through Frame, so it may be called only between Open and the closing of the popup.
  PopupSlider* Popup() { return dynamic_cast<PopupSlider*>(Frame->GetClientWindow()); }
  // What a fader tells the popup when it is set to a position.
  void Notify(int index, int code, int position) {
    Slider* const fader = Popup()->GetSlider(index);
    UINT const msg = fader->IsVertical() ? WM_VSCROLL : WM_HSCROLL;
    // MAKEWPARAM keeps 16 bits of the position, enough for the largest one used here, 25002. The
    // handle in lParam names the fader that speaks.
    SendMessageA(Popup()->GetHandle(), msg, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(fader->GetHandle()));
  }
  bool Closed() { return !IsWindow(FrameHandle); }

  // Declared before Host, so it is built first and outlives the host window.
  GraphicsTest::TCommonRscScope Resources;
  THost Host;
  PopupFrame* Frame = nullptr;
  HWND FrameHandle = nullptr;
};

TEST_F(PopupSliderTest, ARangeWithoutDefinitionsGetsOneFaderOverIt) {
  TRangeSpinEdit* const edit = MakeRange(".1 dB", -60, 0);
  Show();
  Open(edit);
  PopupSlider* const popup = Popup();
  ASSERT_EQ(popup->GetSliderCount(), 1);
  Slider* const fader = popup->GetSlider(0);
  EXPECT_EQ(fader->GetId(), PopupSlider::kMasterId);
  EXPECT_TRUE(fader->IsVertical());
  int min = 0;
  int span = 0;
  fader->GetRange(min, span);
  EXPECT_EQ(span, 60);
  // Positions start at 0 and the base offset turns them into values: position 30 stands for -60 +
  // 30 = -30.
  EXPECT_EQ(fader->GetBaseOffset(), -60);
  EXPECT_EQ(fader->GetRulerStep(), 3);
  EXPECT_FALSE(fader->IsSnapping());
  EXPECT_EQ(fader->GetThumbBitmapId(), 22014);
  EXPECT_EQ(fader->GetValue(), -60);
  // The middle writes -30 at once.
  Notify(0, Slider::ThumbDragged, 30);
  EXPECT_EQ(fader->GetPosition(), 30);
  EXPECT_EQ(Text(*edit), "-30.0 dB");
  // The fader has the focus; the popup lies left of the edit.
  EXPECT_EQ(GetFocus(), fader->GetHandle());
  EXPECT_LT(Frame->GetWindowRect().right, edit->GetWindowRect().left);
}

TEST_F(PopupSliderTest, AWideMasterStepsSoThatItsPositionsFitAFader) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 100000);
  edit->SpinAttr.AddMasterSlider();
  edit->SpinAttr.SetInitial(50000);
  Show();
  Open(edit);
  PopupSlider* const popup = Popup();
  ASSERT_EQ(popup->GetSliderCount(), 1);
  EXPECT_EQ(popup->GetMasterIndex(), 0);
  SpinSliderFactory const* const master = popup->GetDefinition(0);
  ASSERT_NE(master, nullptr);
  // A step of 4 makes 25000 steps of the range, and the definition adds one at either end. The top
  // step, 25001, would be 100004 and the bottom one, -1, would be -4, so the popup has to hold
  // both to the bounds.
  EXPECT_DOUBLE_EQ(master->Step, 4);
  EXPECT_EQ(master->Min, -1);
  EXPECT_EQ(master->Max, 25001);
  EXPECT_EQ(popup->GetSlider(0)->GetThumbBitmapId(), 22015);
  // The ends write the bounds.
  Notify(0, Slider::ThumbDragged, 25002);
  EXPECT_EQ(Text(*edit), "100000");
  Notify(0, Slider::ThumbDragged, 0);
  EXPECT_EQ(Text(*edit), "0");
}

TEST_F(PopupSliderTest, AutomaticCustomRangesDropTooCoarseDigitsAndFitTheFirstKept) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 2000);
  for (double step : {1.0, 10.0, 100.0, 1000.0}) {
    edit->SpinAttr.AddSlider(0, 9, step);
  }
  edit->SpinAttr.SetInitial(1234);
  Show();
  Open(edit);
  PopupSlider* const popup = Popup();
  // The thousands fader is dropped, as 2000 holds just two of its steps. The hundreds come first
  // although they were added after the units, and their range grows from 9 to 2000 / 100 = 20.
  ASSERT_EQ(popup->GetSliderCount(), 3);
  EXPECT_EQ(popup->GetMasterIndex(), -1);
  EXPECT_DOUBLE_EQ(popup->GetDefinition(0)->Step, 100);
  EXPECT_EQ(popup->GetDefinition(0)->Min, 0);
  EXPECT_EQ(popup->GetDefinition(0)->Max, 20);
  EXPECT_EQ(popup->GetDefinition(1)->Max, 9);
  EXPECT_EQ(popup->GetDefinition(2)->Max, 9);
  // Hundreds, tens and units show the value, and write it back piecewise.
  EXPECT_EQ(popup->GetSlider(0)->GetValue(), 12);
  EXPECT_EQ(popup->GetSlider(1)->GetValue(), 3);
  EXPECT_EQ(popup->GetSlider(2)->GetValue(), 4);
  EXPECT_EQ(popup->GetSlider(0)->GetId(), PopupSlider::kFirstFaderId);
  // Replaces the tens digit alone: 1234 - 30 + 70 = 1274.
  Notify(1, Slider::ThumbDragged, 7);
  EXPECT_EQ(Text(*edit), "1274");
}

TEST_F(PopupSliderTest, KeysMoveTheFaderOrCloseThePopup) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 10);
  edit->SpinAttr.SetInitial(5);
  Show();
  for (WORD closer : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
    Open(edit);
    Slider* const fader = Popup()->GetSlider(0);
    ASSERT_EQ(GetFocus(), fader->GetHandle());
    Key(VK_UP, true);
    Key(VK_UP, false);
    // The second round starts from the 6 that the first one left, so the 7 also shows that Escape
    // keeps the value instead of taking it back.
    EXPECT_EQ(Text(*edit), closer == VK_ESCAPE ? "6" : "7");
    EXPECT_FALSE(Closed());
    Key(closer, true);
    Key(closer, false);
    PumpFor(30);
    EXPECT_TRUE(Closed());
  }
}

TEST_F(PopupSliderTest, AClickOutsideClosesThePopup) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 10);
  Show();
  Open(edit);
  ASSERT_FALSE(Closed());
  TPoint outside(20, 250);
  Host.ClientToScreen(outside);
  // Real input, because the popup has to notice a press that lands on another window.
  MoveMouseTo(outside);
  LeftButton(true);
  LeftButton(false);
  PumpFor(50);
  EXPECT_TRUE(Closed());
}

TEST_F(PopupSliderTest, TheRightButtonOpensThePopupUnlessTheMenuIsAsked) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 10);
  edit->SpinAttr.UseHorizontalFaders(true);
  Show();
  SendMessageA(edit->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  PumpFor(30);
  // The edit opens this popup itself and hands out no pointer, so the window is searched for.
  HWND const popup = FindPopupSlider();
  ASSERT_NE(popup, nullptr);
  PopupSlider* const slider = dynamic_cast<PopupSlider*>(GetWindowPtr(popup));
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->HasVerticalFaders());
  EXPECT_EQ(slider->GetSlider(0)->GetThumbBitmapId(), 22020);
  // Below the edit, centred on it.
  TRect const frame = GetWindowPtr(GetParent(popup))->GetWindowRect();
  TRect const r = edit->GetWindowRect();
  EXPECT_GT(frame.top, r.bottom);
  // Both centres are halved in whole pixels, hence the tolerance.
  EXPECT_NEAR((frame.left + frame.right) / 2, (r.left + r.right) / 2, 2);
  // Frame is still null in this test, so TearDown would not close the popup.
  slider->CloseWindow(0);
  PumpFor(30);
  EXPECT_FALSE(IsWindow(popup));
  // An empty range opens nothing.
  edit->SpinAttr.SetRange(3.0, 3.0);
  SendMessageA(edit->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  PumpFor(30);
  EXPECT_EQ(FindPopupSlider(), nullptr);
}

TEST_F(PopupSliderTest, TheCallbackFormReportsItsValueAndItsEnd) {
  Show();
  static int changed;
  static int closed;
  // Statics can be used by lambdas without a capture, but they keep their values when the test is
  // repeated, so both are set anew. -1 lies outside the range 0 to 10 and means that no report has
  // come.
  changed = -1;
  closed = 0;
  Frame = PopupSlider::CreateInstance(
      5, 0, 10, [](int value) { changed = value; }, [] { ++closed; }, false);
  FrameHandle = Frame->GetHandle();
  PumpFor(30);
  EXPECT_EQ(Popup()->GetSlider(0)->GetValue(), 5);
  EXPECT_EQ(Popup()->GetSlider(0)->GetRulerStep(), 1);
  EXPECT_TRUE(Popup()->GetSlider(0)->IsSnapping());
  Notify(0, Slider::ThumbDragged, 8);
  EXPECT_EQ(changed, 8);
  Popup()->CloseWindow(0);
  PumpFor(30);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(Closed());
}

TEST_F(PopupSliderTest, AListSpinEditGetsAFaderOverItsItems) {
  auto* const edit = new TListSpinEdit(&Host, 201, "", 250, 120, 80, 22);
  for (char const* item : {"Low", "Mid", "High"}) {
    edit->AddString(item);
  }
  edit->SpinAttr.SetInitial(1);
  Show();
  Open(edit);
  Slider* const fader = Popup()->GetSlider(0);
  EXPECT_EQ(fader->GetValue(), 1);
  // A position is an item's index, counted from 0, so 2 is the third string.
  Notify(0, Slider::ThumbDragged, 2);
  EXPECT_EQ(Text(*edit), "High");
}

} // namespace

namespace {

TEST_F(PopupSliderTest, AMasterAndThreeDigitFadersShowTheValueOnTheFaceColour) {
  TRangeSpinEdit* const edit = MakeRange("", 0, 999);
  edit->SpinAttr.SetInitial(472);
  edit->SpinAttr.AddSlider(0, 9, 1.0);
  edit->SpinAttr.AddSlider(0, 9, 10.0, Slider::Yellow);
  edit->SpinAttr.AddSlider(0, 9, 100.0, Slider::Red);
  edit->SpinAttr.AddMasterSlider();
  Show();
  // Without the automatic custom ranges the three digit faders stay as they were defined.
  Open(edit, false, false);
  PopupSlider* const popup = Popup();
  ASSERT_EQ(popup->GetSliderCount(), 4);
  // Left of the edit: the master goes last, nearest to it.
  EXPECT_EQ(popup->GetMasterIndex(), 3);
  EXPECT_EQ(popup->GetSlider(3)->GetValue(), 472);
  // The digits of 472 run from the hundreds down, the reverse of the order in which the faders
  // were added.
  EXPECT_EQ(popup->GetSlider(0)->GetValue(), 4);
  EXPECT_EQ(popup->GetSlider(1)->GetValue(), 7);
  EXPECT_EQ(popup->GetSlider(2)->GetValue(), 2);
  EXPECT_EQ(popup->GetSlider(0)->GetThumbBitmapId(), 22014);
  EXPECT_EQ(popup->GetSlider(1)->GetThumbBitmapId(), 22017);
  EXPECT_EQ(popup->GetSlider(2)->GetThumbBitmapId(), 22014);
  TRect const first = popup->GetSlider(0)->GetWindowRect();
  TRect const last = popup->GetSlider(3)->GetWindowRect();
  EXPECT_LT(first.right, last.left);
  EXPECT_EQ(first.top, last.top);
  // ScreenPixel reads what is on the screen, so the popup must have painted first.
  popup->UpdateWindow();
  PumpFor(50);
  EXPECT_EQ(ScreenPixel(popup->GetHandle(), 1, 1), GetSystemColor(COLOR_BTNFACE));
  // The digits write the value piecewise; the master follows at the end.
  Notify(1, Slider::ThumbDragged, 2);
  EXPECT_EQ(Text(*edit), "422");
  Notify(1, Slider::ActionEnd, 2);
  EXPECT_EQ(popup->GetSlider(3)->GetValue(), 422);
}

} // namespace
