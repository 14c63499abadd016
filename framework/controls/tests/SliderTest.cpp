/*
 * Exercises the slider controls in live windows: the mapping between positions and pixels,
 * snapping to ticks, ruler painting, mouse and key handling, and the mode that uses the system
 * trackbar. The fixture puts sliders on a host window that records incoming scroll messages and
 * then passes them to its base class, so a test can check both what was reported and where the
 * slider ended up. Whether a slider is native is a static setting, which the fixture resets around
 * each test and which has to be chosen before the slider is created.
 */
#include "framework/controls/TSlider.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UvelleTest;

// Records the scroll messages its sliders send.
class TScrollHost : public THost {
public:
  struct TScroll {
    UINT Msg;
    int Code;
    int Pos;
  };
  std::vector<TScroll> Scrolls;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
      // The position travels in the high word as 16 bits. The cast to short restores its sign, so
      // 0xFFFF is recorded as -1 and not 65535.
      Scrolls.push_back({msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
    }
    // Recording must not swallow the message: the slider takes its new position when the parent
    // hands the scroll message back to it.
    return THost::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (TScroll const& s : Scrolls) {
      codes.push_back(s.Code);
    }
    return codes;
  }
};

class SliderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The setting is shared by the whole class, so a test that leaves it at nuAlways would change
    // the sliders of later tests.
    TSlider::SetNativeUse(nuNever);
    ASSERT_TRUE(Host.Create());
  }
  void TearDown() override {
    TSlider::SetNativeUse(nuNever);
    ReleaseInput();
    RestoreApp();
  }
  // Sets the range before the window exists. The failure check is EXPECT because an ASSERT macro
  // returns without a value and cannot be used in a function that returns a pointer.
  THSlider* Horizontal(int w, int min = 0, int max = 100) {
    auto* const slider = new THSlider(&Host, 700, 20, 20, w, 0);
    slider->SetRange(min, max);
    EXPECT_TRUE(slider->Create());
    return slider;
  }
  POINT Screen(TWindow* window, int x, int y) {
    TPoint point(x, y);
    window->ClientToScreen(point);
    return {point.x, point.y};
  }
  // The thumb picture comes from the common resources.
  GraphicsTest::TCommonRscScope Resources;
  // Declared after Resources, so the host is built later and destroyed earlier, and the resources
  // outlast the sliders on it.
  TScrollHost Host;
};

TEST_F(SliderTest, PositionsSnapToTheTicksAndStayInTheRange) {
  THSlider* const slider = Horizontal(220, 5, 105);
  slider->SetRuler(10, true);
  struct TCase {
    int From, To;
  };
  // Ticks count from the minimum, not from zero: 5, 15, 25 up to 105. So 14 goes to 15 and 9 to 5,
  // while 10 lies halfway and goes up to 15. Values outside the range end at its nearer bound.
  for (TCase const c : {TCase{14, 15}, TCase{9, 5}, TCase{10, 15}, TCase{-3, 5}, TCase{104, 105},
                        TCase{300, 105}}) {
    EXPECT_EQ(slider->SnapPos(c.From), c.To) << c.From;
  }
  // With the end at 100, the value 100 lies halfway between ticks 95 and 105. Rounding up gives
  // 105, which must then be cut back to 100.
  slider->SetRange(5, 100);
  EXPECT_EQ(slider->SnapPos(100), 100) << "the nearest tick, 105, lies past the end";
  slider->SetRuler(0, true);
  PumpFor(50); // a ruler without a gap paints its first tick only
  EXPECT_EQ(slider->SnapPos(14), 14) << "no gap, nothing to snap to";
  slider->SetRuler(10, false);
  EXPECT_EQ(slider->SnapPos(14), 14);
  slider->SetPosition(33);
  EXPECT_EQ(slider->GetPosition(), 33);
}

TEST_F(SliderTest, AnEmptyRangeCountsAsOneAndEveryPointMapsToItsMinimum) {
  // Minimum and maximum are equal, so the plain difference is 0. Reporting 1 gives callers a
  // length they can divide by.
  THSlider* const slider = Horizontal(200, 7, 7);
  EXPECT_EQ(slider->GetRangeLength(), 1);
  for (int x : {0, 1, 50, 199}) {
    EXPECT_EQ(slider->PointToPos(TPoint(x, 5)), 7) << x;
  }
  EXPECT_EQ(slider->PosToPoint(7).x, 1);
}

TEST_F(SliderTest, AWideRangeMapsOntoTheWholeTrack) {
  // The bounds lie 4,000,000,000 apart, more than a signed 32-bit int can hold, so a plain int
  // subtraction would overflow here.
  THSlider* const slider = Horizontal(220, -2000000000, 2000000000);
  // The track is the window width less the thumb and one pixel at either end. The thumb's left
  // edge therefore runs from 1 to track + 1, with position 0 at the middle of this range.
  int const track = 220 - slider->GetThumbRect().Width() - 2;
  EXPECT_EQ(slider->PosToPoint(-2000000000).x, 1);
  EXPECT_EQ(slider->PosToPoint(0).x, track / 2 + 1);
  EXPECT_EQ(slider->PosToPoint(2000000000).x, track + 1);
  EXPECT_EQ(slider->PointToPos(TPoint(1, 5)), -2000000000);
  EXPECT_EQ(slider->PointToPos(TPoint(track + 1, 5)), 2000000000);
  EXPECT_EQ(slider->PointToPos(TPoint(219, 5)), 2000000000) << "past the end";
  EXPECT_EQ(slider->SnapPos(1999999999), 2000000000);
  // A tick every position: the ruler paints at most one per pixel, at once.
  slider->SetRuler(1, false);
  DWORD const start = GetTickCount();
  PumpFor(50);
  UpdateWindow(slider->GetHandle());
  EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST_F(SliderTest, AWindowWithoutRoomForTheTrackKeepsTheThumbAtItsStart) {
  THSlider* const probe = Horizontal(200);
  int const thumb = probe->GetThumbRect().Width();
  ASSERT_GT(thumb, 0) << "the thumb bitmap comes from the common resources";
  // The track length is w - thumb - 2, so these widths give zero, -2 and 1 - thumb. None leaves
  // room to move, and dividing by such a length must be avoided.
  for (int w : {thumb + 2, thumb, 3}) {
    THSlider* const slider = Horizontal(w);
    for (int x : {0, 1, 5, 40}) {
      EXPECT_EQ(slider->PointToPos(TPoint(x, 5)), 0) << w;
    }
    EXPECT_EQ(slider->PosToPoint(100).x, 1) << w;
    slider->SetPosition(60);
    EXPECT_EQ(slider->GetThumbRect().left, 1) << w;
  }
  // The same case along the other axis: a height of 10 is too short for the track. The width is
  // passed as 0, and the created window is 32 pixels wide.
  auto* const vertical = new TVSlider(&Host, 701, 250, 20, 0, 10);
  ASSERT_TRUE(vertical->Create());
  EXPECT_EQ(vertical->GetWindowRect().Width(), 32);
  EXPECT_NE(GetWindowLongA(vertical->GetHandle(), GWL_STYLE) & TBS_VERT, 0);
  EXPECT_EQ(vertical->PointToPos(TPoint(5, 8)), 0);
  EXPECT_EQ(vertical->PosToPoint(80).y, 1);
}

TEST_F(SliderTest, OnlyTicksInsideTheRangeAreKeptAndPainted) {
  THSlider* const slider = Horizontal(220, 10, 90);
  int const tics[] = {0, 30, 50, 95, 200};
  slider->SetRuler(tics, 5, false);
  ASSERT_EQ(slider->GetTicCount(), 2);
  EXPECT_EQ(slider->GetTic(0), 30);
  EXPECT_EQ(slider->GetTic(1), 50);
  PumpFor(100);
  TRect const thumb = slider->GetThumbRect();
  // Ticks are drawn below the thumb, so a row two pixels under its bottom edge crosses them
  // without touching the thumb.
  int const y = thumb.bottom + 2;
  COLORREF const text = GetSysColor(COLOR_BTNTEXT);
  // PosToPoint gives the thumb's left edge, while a tick sits under the thumb's centre, hence the
  // added half width.
  auto tickAt = [&](int position) { return slider->PosToPoint(position).x + thumb.Width() / 2; };
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), tickAt(30), y), text);
  EXPECT_EQ(ScreenPixel(slider->GetHandle(), tickAt(50), y), text);
  EXPECT_NE(ScreenPixel(slider->GetHandle(), tickAt(70), y), text);
}

TEST_F(SliderTest, TheMouseAndTheKeysReportAsScrollMessages) {
  THSlider* const slider = Horizontal(220);
  slider->SetRuler(10, true);
  PumpFor(50);
  TRect const thumb = slider->GetThumbRect();
  // In the ruler area under the track: a jump to the snapped place.
  int const x = slider->PosToPoint(40).x + thumb.Width() / 2 + 2;
  MoveMouseTo(Screen(slider, x, thumb.bottom + 3));
  LeftButton(true);
  LeftButton(false);
  ASSERT_GE(Host.Scrolls.size(), 2u);
  EXPECT_EQ(Host.Scrolls[0].Code, SB_THUMBPOSITION);
  EXPECT_EQ(Host.Scrolls[0].Pos, 40);
  EXPECT_EQ(Host.Scrolls.back().Code, SB_ENDSCROLL);
  EXPECT_EQ(slider->GetPosition(), 40) << "the parent hands the message back to the slider";

  // Dragging the thumb.
  Host.Scrolls.clear();
  TRect const at = slider->GetThumbRect();
  MoveMouseTo(Screen(slider, at.left + 2, at.top + 5));
  LeftButton(true);
  // The pointer travels as far as the thumb has to go from 40 to 70. The grab offset of 2 pixels
  // stays in the sum, otherwise the thumb would land beside the target.
  MoveMouseTo(Screen(slider, at.left + 2 + (slider->PosToPoint(70).x - at.left), at.top + 5));
  LeftButton(false);
  std::vector<int> const codes = Host.Codes();
  ASSERT_GE(codes.size(), 5u);
  EXPECT_EQ(codes[0], TSlider::kBeginTrack);
  EXPECT_EQ(codes[1], SB_THUMBTRACK);
  // The number of track messages depends on how many mouse moves arrive, so the closing pair is
  // counted from the end of the list.
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  EXPECT_EQ(slider->GetPosition(), 70);

  // Keys, with their repeat count, then one end of scrolling.
  slider->SetRuler(10, false);
  Host.Scrolls.clear();
  slider->SetFocus();
  Key(VK_RIGHT, true);
  Key(VK_RIGHT, false);
  Key(VK_HOME, true);
  Key(VK_HOME, false);
  PumpFor(50);
  std::vector<int> const keys = Host.Codes();
  // A key press gives its scroll code and the release gives the end of scrolling, so two keys make
  // four messages.
  EXPECT_EQ(keys, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
  EXPECT_EQ(slider->GetPosition(), 0);
  EXPECT_EQ(SendMessageA(slider->GetHandle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(SliderTest, WithTheNativeSettingItRunsAsTheSystemTrackbar) {
  TSlider::SetNativeUse(nuAlways);
  auto* const slider = new THSlider(&Host, 702, 20, 100, 200, 0);
  // The system trackbar keeps a selection only with this style.
  slider->GetAttr().Style |= TBS_ENABLESELRANGE;
  // Range and ruler are set while there is no window yet. The trackbar's own answers below show
  // that creation passes the range on.
  slider->SetRange(10, 60);
  slider->SetRuler(5, false);
  ASSERT_TRUE(slider->Create());
  ASSERT_TRUE(slider->IsNative());
  char name[64] = {};
  GetClassNameA(slider->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, TRACKBAR_CLASSA);
  EXPECT_EQ(SendMessageA(slider->GetHandle(), TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(SendMessageA(slider->GetHandle(), TBM_GETRANGEMAX, 0, 0), 60);
  slider->SetPosition(33);
  EXPECT_EQ(SendMessageA(slider->GetHandle(), TBM_GETPOS, 0, 0), 33);
  slider->SetSel(20, 40, false);
  int start = 0;
  int end = 0;
  slider->GetSel(start, end);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(end, 40);
}

} // namespace
