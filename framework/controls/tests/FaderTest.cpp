/*
 * Checks how faders translate between values, positions and pixels, and how they react to keys and
 * the mouse. Input reaches the fader, which sends a scroll message to its parent; TScrollHost
 * notes it and passes it on, and only then does the framework move the fader. Most expected
 * numbers follow from one sum: the track is the window's length less a margin of 3 at each end and
 * the thumb's 11 pixels. Positions count from 0 at the range's minimum, whereas values lie in the
 * range itself. The mouse and pixel tests work on the real screen, so the host has to be visible.
 */
#include "framework/controls/Slider.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UvelleTest;

// Records the faders' scroll messages before the framework moves them.
class TScrollHost : public THost {
public:
  struct TNote {
    UINT Msg;
    int Code;
    int Position;
    DWORD Tick;
  };
  std::vector<TNote> Notes;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
      // The cast to short keeps the sign of the 16-bit position: 0xFFFF becomes -1, not 65535.
      Notes.push_back({msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), GetTickCount()});
    }
    return THost::WindowProc(msg, wParam, lParam);
  }
  // Hides the host's two-argument Count, so a call on a TScrollHost counts scroll codes.
  int Count(int code) const {
    int n = 0;
    for (TNote const& note : Notes) {
      n += note.Code == code ? 1 : 0;
    }
    return n;
  }
};

class FaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  void TearDown() override {
    ReleaseInput();
    // A tracking text may still be open after a test; it is hidden before the pumping so that its
    // messages are handled before the next test.
    TPopupText::Hide(nullptr);
    PumpFor(100);
    RestoreApp();
  }
  // A vertical fader 30 x 200 at (20, 20) with the first colour's thumb.
  VerticalSlider* MakeVertical(int min, int max) {
    auto* const slider = new VerticalSlider(&Host, 300, 20, 20, 30, 200, 22013);
    slider->SetRange(min, max);
    slider->SetSlotStyle(Slider::PlainSlot, 3, 3, 3);
    EXPECT_TRUE(slider->Create());
    return slider;
  }
  POINT Screen(TWindow& window, int x, int y) {
    TPoint p(x, y);
    window.ClientToScreen(p);
    return p;
  }

  // Declared before Host and therefore destroyed after it, so the bitmaps outlast the faders that
  // draw with them.
  GraphicsTest::TCommonRscScope Resources;
  TScrollHost Host;
};

TEST_F(FaderTest, TheThumbComesFromAThirdOfTheBitmapAndTheCaretSitsInIt) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  // The vertical thumbs are 21 x 11, centred across the 30 pixels.
  EXPECT_EQ(slider->GetThumbRect().Width(), 21);
  EXPECT_EQ(slider->GetThumbRect().Height(), 11);
  // (30 - 21) / 2 is 4.5, rounded up to 5.
  EXPECT_EQ(slider->GetThumbRect().left, 5);
  // Counted from the thumb's own corner: 2 pixels in from either side of its 21, on row 5, the
  // middle one of its 11.
  EXPECT_EQ(slider->GetCaretRect(), TRect(2, 5, 19, 6));
  EXPECT_TRUE(slider->IsVertical());
}

TEST_F(FaderTest, AnEmptyRangeKeepsTheThumbAtTheTopAndMapsEveryPointToZero) {
  VerticalSlider* const slider = MakeVertical(0, 0);
  EXPECT_EQ(slider->GetThumbRect().top, 3);
  for (int y : {-5, 0, 50, 100, 199, 400}) {
    // PointToPos moves the point it is given onto the track, so each round starts with a fresh
    // one. The list includes points above and below the window.
    TPoint p(10, y);
    EXPECT_EQ(slider->SnapPos(slider->PointToPos(p)), 0) << y;
  }
  slider->SetValue(0);
  EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(FaderTest, ATrackWithoutRoomMapsEveryPointToTheTopWithoutDividingByZero) {
  // 20 pixels high: 20 - 3 - 11 - 3 = 3; 12 pixels: -5.
  for (int height : {17, 12}) {
    auto* const slider = new VerticalSlider(&Host, 301, 60, 20, 30, height, 22013);
    slider->SetRange(-10, 10);
    ASSERT_TRUE(slider->Create());
    if (slider->TrackLength() > 0) {
      continue;
    }
    for (int y : {0, 5, 11}) {
      TPoint p(10, y);
      // 20 is a position, not a value: the range from -10 to 10 has positions 0 to 20, and the top
      // stands for the largest.
      EXPECT_EQ(slider->PointToPos(p), 20) << y;
      EXPECT_EQ(p.y, 3);
    }
    EXPECT_EQ(slider->PosToPoint(0).y, 3);
    slider->SetPosition(5);
    EXPECT_EQ(slider->GetThumbRect().top, 3);
  }
}

TEST_F(FaderTest, PositionsSnapToTheRulerStep) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  slider->SetRuler(10, true);
  // The nearest multiple of the step wins and a half goes up, so 14 gives 10 and 15 gives 20.
  // Results outside the range are brought back to its ends.
  EXPECT_EQ(slider->SnapPos(14), 10);
  EXPECT_EQ(slider->SnapPos(15), 20);
  EXPECT_EQ(slider->SnapPos(-3), 0);
  EXPECT_EQ(slider->SnapPos(130), 100);
  slider->SetPosition(14);
  EXPECT_EQ(slider->GetPosition(), 10);
  // With false the step stays at 10 but positions are no longer snapped to it, so 14 is kept.
  slider->SetRuler(10, false);
  slider->SetPosition(14);
  EXPECT_EQ(slider->GetPosition(), 14);
  // The value counts from the range's minimum.
  slider->SetRange(-60, 0);
  slider->SetValue(-30);
  // -30 - (-60) = 30.
  EXPECT_EQ(slider->GetPosition(), 30);
  EXPECT_EQ(slider->GetValue(), -30);
  // Both start with values other than the expected ones, so the checks fail unless GetRange writes
  // them. It reports positions, 0 to 60, and not -60 to 0.
  int min = 1;
  int max = 0;
  slider->GetRange(min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 60);
}

TEST_F(FaderTest, TheTopIsTheMaximumOfAVerticalFader) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  // Track: 200 - 3 - 11 - 3 = 183 pixels.
  EXPECT_EQ(slider->TrackLength(), 183);
  EXPECT_EQ(slider->PosToPoint(100).y, 3);
  // The thumb's top edge travels from 3 to 3 + 183 = 186, and position 0 is at the lower end.
  EXPECT_EQ(slider->PosToPoint(0).y, 186);
  TPoint top(10, -20);
  EXPECT_EQ(slider->PointToPos(top), 100);
  EXPECT_EQ(top.y, 3);
  TPoint bottom(10, 500);
  EXPECT_EQ(slider->PointToPos(bottom), 0);
  slider->SetPosition(50);
  // Half of 183 is 91.5, rounded to 92.
  EXPECT_EQ(slider->GetThumbRect().top, 3 + 92);
}

TEST_F(FaderTest, AHorizontalFaderMapsItsTrackLeftToRight) {
  // 200 pixels of track: 3 + 11 + 3 + 200.
  auto* const slider = new HorizontalSlider(&Host, 302, 20, 240, 217, 19, 22019);
  slider->SetRange(0, 100);
  ASSERT_TRUE(slider->Create());
  EXPECT_FALSE(slider->IsVertical());
  EXPECT_EQ(slider->TrackLength(), 200);
  EXPECT_EQ(slider->PosToPoint(50).x, 3 + 100);
  TPoint left(-5, 5);
  EXPECT_EQ(slider->PointToPos(left), 0);
  TPoint right(400, 5);
  EXPECT_EQ(slider->PointToPos(right), 100);
  // Left of the start zone steps down, right of the end zone up, between
  // the thumb centres on the point.
  slider->SetPosition(50);
  EXPECT_EQ(slider->GetThumbRect().left, 103);
  // The centre of the thumb can lie between 3 + 5 = 8 and 203 + 5 = 208, so 7 and 209 are just
  // outside.
  TPoint a(7, 9);
  EXPECT_EQ(slider->HitTest(a), Slider::StepToMin);
  TPoint b(209, 9);
  EXPECT_EQ(slider->HitTest(b), Slider::StepToMax);
  TPoint c(60, 9);
  EXPECT_EQ(slider->HitTest(c), Slider::ThumbSet);
  // HitTest changes the point into the new left edge of the thumb: 60 less the 5 pixels to its
  // centre.
  EXPECT_EQ(c.x, 55);
  // The thumb covers 103 to 113 at position 50, so 108 hits it and begins a drag instead of a
  // jump.
  TPoint d(108, 9);
  EXPECT_EQ(slider->HitTest(d), Slider::ThumbDragged);
}

TEST_F(FaderTest, KeysNotifyTheParentWhichMovesTheFader) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  slider->SetRuler(0, false);
  slider->SetPosition(50);
  slider->SetFocus();
  PumpFor(30);
  Key(VK_UP, true);
  Key(VK_UP, false);
  // Press and release together give one note. An ASSERT, because the next lines index the list.
  ASSERT_EQ(Host.Notes.size(), 1u);
  EXPECT_EQ(Host.Notes[0].Msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(Host.Notes[0].Code, Slider::StepToMax);
  EXPECT_EQ(slider->GetPosition(), 51);
  Key(VK_HOME, true);
  Key(VK_HOME, false);
  // Home goes to the maximum because that is at the top of a vertical fader; End goes to 0. Page
  // Down takes 5 off, from 100 to 95.
  EXPECT_EQ(Host.Notes.back().Code, Slider::ToMax);
  EXPECT_EQ(slider->GetPosition(), 100);
  Key(VK_NEXT, true);
  Key(VK_NEXT, false);
  EXPECT_EQ(Host.Notes.back().Code, Slider::PageToMin);
  EXPECT_EQ(slider->GetPosition(), 95);
  Key(VK_END, true);
  Key(VK_END, false);
  EXPECT_EQ(Host.Notes.back().Code, Slider::ToMin);
  EXPECT_EQ(slider->GetPosition(), 0);
  // A fader without the keyboard leaves the arrows alone.
  slider->DisableKeyboard(true);
  size_t const before = Host.Notes.size();
  Key(VK_UP, true);
  Key(VK_UP, false);
  EXPECT_EQ(Host.Notes.size(), before);
}

TEST_F(FaderTest, AnEndZoneHeldNotifiesAtOnceThenEveryTenthFromThreeTenths) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  slider->SetRuler(0, false);
  slider->SetPosition(50);
  // Row 1 is above the track, which begins at 3, so the press lands in the zone that steps to the
  // maximum.
  MoveMouseTo(Screen(*slider, 15, 1));
  // Taken before the press: the differences below are unsigned and would wrap around if a note
  // were older than this.
  DWORD const down = GetTickCount();
  LeftButton(true);
  PumpFor(720);
  LeftButton(false);
  std::vector<DWORD> steps;
  for (auto const& note : Host.Notes) {
    if (note.Code == Slider::StepToMax) {
      steps.push_back(note.Tick - down);
    }
  }
  // Steps are due at 0, 300, 400, 500, 600 and 700 ms, six in all. The bounds of 4 and 7 and the
  // loose times leave room for timer jitter and a busy machine.
  ASSERT_GE(steps.size(), 4u);
  EXPECT_LT(steps[0], 150u);
  EXPECT_GE(steps[1], 250u);
  // 300, 400, 500, 600, 700 ms: a slow machine may miss the last ones.
  EXPECT_LE(steps.size(), 7u);
  // One position for each note: six steps end at 56.
  EXPECT_EQ(slider->GetPosition(), 50 + static_cast<int>(steps.size()));
  EXPECT_EQ(Host.Count(Slider::ActionEnd), 1);
  // Released: nothing more comes.
  size_t const after = Host.Notes.size();
  PumpFor(250);
  EXPECT_EQ(Host.Notes.size(), after);
}

TEST_F(FaderTest, AClickBetweenTheZonesJumpsAndDraggingOnDragsTheThumb) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  slider->SetRuler(0, false);
  slider->SetPosition(100);
  // Centre of the thumb under the cursor: y = 100 is the thumb top 94.5.
  MoveMouseTo(Screen(*slider, 15, 100));
  LeftButton(true);
  ASSERT_GE(Host.Notes.size(), 1u);
  EXPECT_EQ(Host.Notes[0].Code, Slider::ThumbSet);
  int const jumped = Host.Notes[0].Position;
  // The top edge 94.5 is 91.5 pixels down the track, which gives 100 - 91.5 x 100 / 183 = 50. Half
  // a pixel cannot be hit, hence the tolerance of 1.
  EXPECT_NEAR(jumped, 50, 1);
  EXPECT_EQ(slider->GetPosition(), jumped);
  // The first move grabs the thumb that is now under the cursor.
  DragTo(slider->GetHandle(), Screen(*slider, 15, 101));
  DragTo(slider->GetHandle(), Screen(*slider, 15, 60));
  EXPECT_EQ(Host.Count(Slider::DragStart), 1);
  EXPECT_TRUE(slider->IsTracking());
  int const dragged = slider->GetPosition();
  // From 101 up to 60 is 41 pixels, about 22 positions, so more than 15 must have been gained.
  EXPECT_GT(dragged, jumped + 15);
  LeftButton(false);
  EXPECT_FALSE(slider->IsTracking());
  EXPECT_EQ(Host.Notes.back().Code, Slider::ActionEnd);
  // The release sends two notes, the final position first and then the end of the action.
  EXPECT_EQ(Host.Notes[Host.Notes.size() - 2].Code, Slider::ThumbSet);
  EXPECT_EQ(slider->GetPosition(), dragged);
}

TEST_F(FaderTest, TheTrackingTextShowsOnAMereMoveOverAnEnabledFader) {
  VerticalSlider* const slider = MakeVertical(-60, 0);
  slider->SetValue(-20);
  // Static so that the lambda can count without a capture; it is reset because a static keeps its
  // value when the test is repeated in one run.
  static int calls;
  calls = 0;
  slider->SetTrackingTextCallback(
      [](long position, void*) {
        ++calls;
        TString<char> text;
        text.Format("%ld dB", position);
        return text;
      },
      nullptr);
  MoveMouseTo(Screen(*slider, 15, 150));
  MoveMouseTo(Screen(*slider, 16, 152));
  ASSERT_GT(calls, 0);
  TUIThreadData const* const data = GetUIThreadData();
  ASSERT_NE(data->CurrentPopupText, nullptr);
  // The callback receives the value, -20, not the position 40, and not the place under the
  // pointer.
  EXPECT_STREQ(data->CurrentPopupText->GetText().c_str(), "-20 dB");
  // A disabled fader shows nothing.
  TPopupText::Hide(nullptr);
  PumpFor(30);
  slider->EnableWindow(false);
  int const before = calls;
  MoveMouseTo(Screen(*slider, 15, 120));
  EXPECT_EQ(calls, before);
}

TEST_F(FaderTest, ThePaintedFaderShowsItsThumbAndSlot) {
  VerticalSlider* const slider = MakeVertical(0, 100);
  slider->SetPosition(100);
  slider->UpdateWindow();
  PumpFor(50);
  // The thumb's white centre line and black outline, the slot's shadow.
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 5, 8), RGB(0, 0, 0));
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 10, 8), RGB(255, 255, 255));
  COLORREF const thumbColour = ScreenPixel(slider->GetHandle(), 10, 6);
  EXPECT_EQ(thumbColour, RGB(170, 50, 170));
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 14, 100), GetSystemColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 2, 100), GetSystemColor(COLOR_BTNFACE));
  // Disabled: the third image, grey.
  slider->EnableWindow(false);
  slider->UpdateWindow();
  PumpFor(50);
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 10, 6), RGB(160, 160, 160));
}

// Without a ruler of its own a short range keeps every value: 4 of 10 is
// not snapped to the default range's step of 10 (the bottom).
TEST_F(FaderTest, AShortRangeWithoutARulerShowsItsValueWhereItIs) {
  VerticalSlider* const slider = MakeVertical(0, 10);
  slider->EnableWindow(false);
  slider->SetValue(4);
  EXPECT_EQ(slider->GetValue(), 4);
  EXPECT_EQ(slider->GetRulerStep(), 1);
  slider->UpdateWindow();
  PumpFor(50);
  // Track 183: (10 - 4) x 183 / 10 rounds to 110 below the top margin.
  int const top = 3 + 110;
  EXPECT_EQ(slider->GetThumbRect().top, top);
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), 10, top + 3), RGB(160, 160, 160));
  // Row 189 is where the thumb would show if 4 had been snapped down to 0.
  EXPECT_NE(ScreenPixel(slider->GetHandle(), 10, 186 + 3), RGB(160, 160, 160));
  // A ruler set before the range stays.
  slider->SetRuler(5, true);
  slider->SetRange(0, 100);
  slider->SetValue(12);
  // The step of 5 outlives the new range: 12 is nearer to 10 than to 15.
  EXPECT_EQ(slider->GetValue(), 10);
}

} // namespace
