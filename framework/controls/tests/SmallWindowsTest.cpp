/*
 * Checks three small controls on a live host window: a picture window, a size grip and a splitter.
 * Pictures and splitter bands are verified by reading pixels back from the screen, the grip by the
 * size its target takes during a drag. The splitter is watched through a subclass that logs its
 * notifications as strings, so both their order and their positions can be compared.
 */
#include "framework/controls/TPictureWindow.h"
#include "framework/controls/TSizeGrip.h"
#include "framework/controls/TSplitter.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

// A 24-bit picture of one colour.
TDib* MakeDib(int w, int h, COLORREF color) {
  TScreenDC screen;
  TBitmap bitmap(screen, w, h);
  {
    // The inner scope ends the memory DC before the bitmap is converted. Windows requires that a
    // bitmap is not selected into a DC while its bits are fetched.
    TMemoryDC dc(bitmap);
    dc.FillSolidRect(TRect(0, 0, w, h), color);
  }
  return new TDib(bitmap, 24);
}

// Declared early because the fixture returns a pointer to it, while MakeSplitter needs the full
// class and is defined after it.
class TRecordingSplitter;

class SmallWindowsTest : public THostTest {
protected:
  // An 8-pixel horizontal bar across the host at y = 100.
  TRecordingSplitter* MakeSplitter();
};

TEST_F(SmallWindowsTest, AStretchedPictureWindowStartsAtThePicturesSize) {
  auto* const stretched =
      new TPictureWindow(&Host, MakeDib(100, 50, RGB(255, 0, 0)), TPictureWindow::Stretch);
  ASSERT_TRUE(stretched->Create());
  // No width or height was set, so the window takes both from the picture. The pixel at (99, 49)
  // is the last one inside.
  EXPECT_EQ(stretched->GetWindowRect().Size(), TSize(100, 50));
  stretched->UpdateWindow();
  EXPECT_EQ(ScreenPixel(stretched->GetHandle(), 99, 49), RGB(255, 0, 0));
}

TEST_F(SmallWindowsTest, ACentredPictureSitsInTheMiddle) {
  auto* const centred =
      new TPictureWindow(&Host, MakeDib(20, 10, RGB(0, 0, 255)), TPictureWindow::Center);
  centred->GetAttr().X = 10;
  centred->GetAttr().Y = 10;
  centred->GetAttr().W = 100;
  centred->GetAttr().H = 50;
  ASSERT_TRUE(centred->Create());
  centred->UpdateWindow();
  // The free space is halved on both sides: (100 - 20) / 2 = 40 across and (50 - 10) / 2 = 20
  // down. The picture covers columns 40 to 59 and rows 20 to 29, and the pixels just outside must
  // differ.
  EXPECT_EQ(ScreenPixel(centred->GetHandle(), 40, 20), RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(centred->GetHandle(), 59, 29), RGB(0, 0, 255));
  EXPECT_NE(ScreenPixel(centred->GetHandle(), 39, 20), RGB(0, 0, 255));
  EXPECT_NE(ScreenPixel(centred->GetHandle(), 60, 30), RGB(0, 0, 255));
  // SetDib gives the previous picture back, and the caller then owns it and has to delete it.
  TDib* const old = centred->SetDib(nullptr);
  ASSERT_NE(old, nullptr);
  delete old;
}

TEST_F(SmallWindowsTest, TheSizeGripResizesItsTargetWithinTheParent) {
  auto* const target = new TWindow(&Host, "target");
  target->GetAttr().Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  target->GetAttr().X = 10;
  target->GetAttr().Y = 10;
  target->GetAttr().W = 150;
  target->GetAttr().H = 100;
  ASSERT_TRUE(target->Create());
  // The target is passed twice, as the grip's parent and as the window to resize.
  auto* const grip = new TSizeGrip(target, target);
  grip->GetAttr().X = 130;
  grip->GetAttr().Y = 70;
  grip->GetAttr().W = 16;
  grip->GetAttr().H = 16;
  ASSERT_TRUE(grip->Create());
  MoveMouseTo(ScreenOf(*grip, 8, 8));
  LeftButton(true);
  // The pointer moves by (30, 20) from where it grabbed, so 150 x 100 becomes 180 x 120.
  DragTo(grip->GetHandle(), ScreenOf(*grip, 38, 28));
  EXPECT_EQ(target->GetWindowRect().Size(), TSize(180, 120));
  // Far beyond the parent: kept to its client area.
  DragTo(grip->GetHandle(), ScreenOf(*grip, 400, 400));
  TRect client = Host.GetClientRect();
  // The target starts at (10, 10), so the largest size that fits is the host's client area less 10
  // in both directions.
  EXPECT_EQ(target->GetWindowRect().Size(), TSize(client.right - 10, client.bottom - 10));
  LeftButton(false);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SmallWindowsTest, TheGripOfAMaximizedWindowDoesNothing) {
  TWindow top(static_cast<TWindow*>(nullptr), "maximized");
  top.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  ASSERT_TRUE(top.Create());
  top.ShowWindow(SW_MAXIMIZE);
  PumpFor(50);
  auto* const grip = new TSizeGrip(&top, &top);
  grip->GetAttr().X = 100;
  grip->GetAttr().Y = 100;
  grip->GetAttr().W = 16;
  grip->GetAttr().H = 16;
  ASSERT_TRUE(grip->Create());
  // The message is sent straight to the grip, without real mouse input. A grip that started
  // resizing would hold the capture, so no capture means the press was ignored.
  grip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  EXPECT_EQ(GetCapture(), nullptr);
}

class TRecordingSplitter : public TSplitter {
public:
  using TSplitter::TSplitter;
  std::vector<std::string> Calls;
  // The three overrides log the call and do not pass it on to TSplitter.
  void OnSpliting(int position) override { Calls.push_back("split " + std::to_string(position)); }
  void OnStartSpliting() override { Calls.push_back("start"); }
  void OnEndSpliting() override { Calls.push_back("end"); }
};

TRecordingSplitter* SmallWindowsTest::MakeSplitter() {
  auto* const splitter = new TRecordingSplitter(&Host, true, &Host);
  splitter->GetAttr().X = 0;
  splitter->GetAttr().Y = 100;
  splitter->GetAttr().W = 300;
  splitter->GetAttr().H = 8;
  // Failure is reported as null because ASSERT cannot be used in a function that returns a value;
  // the tests check the pointer instead.
  return splitter->Create() ? splitter : nullptr;
}

TEST_F(SmallWindowsTest, AnEightPixelSplitterPaintsItsBands) {
  SetSystemColor(COLOR_3DHILIGHT, RGB(250, 0, 0));
  SetSystemColor(COLOR_3DFACE, RGB(0, 250, 0));
  SetSystemColor(COLOR_3DSHADOW, RGB(0, 0, 250));
  TRecordingSplitter* const splitter = MakeSplitter();
  ASSERT_NE(splitter, nullptr);
  splitter->UpdateWindow();
  // From top to bottom: a black line, two rows each of highlight, face and shadow, and a closing
  // black line. The three system colours are set to distinct values so that no band can pass for
  // another.
  COLORREF const rows[8] = {0,
                            RGB(250, 0, 0),
                            RGB(250, 0, 0),
                            RGB(0, 250, 0),
                            RGB(0, 250, 0),
                            RGB(0, 0, 250),
                            RGB(0, 0, 250),
                            0};
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(ScreenPixel(splitter->GetHandle(), 150, y), rows[y]) << y;
  }
}

TEST_F(SmallWindowsTest, ASplitterAnnouncesOnlyTheMovesItMakes) {
  TRecordingSplitter* const splitter = MakeSplitter();
  ASSERT_NE(splitter, nullptr);
  MoveMouseTo(ScreenOf(*splitter, 150, 4));
  LeftButton(true);
  LeftButton(false);
  // A press without movement never announces a start or a split, yet the release still reports the
  // end.
  EXPECT_EQ(splitter->Calls, std::vector<std::string>{"end"});

  // Elsewhere, so that the second press is no double click.
  splitter->Calls.clear();
  MoveMouseTo(ScreenOf(*splitter, 200, 4));
  LeftButton(true);
  DragTo(splitter->GetHandle(), ScreenOf(*splitter, 200, 24));
  LeftButton(false);
  // The bar's top, 100 in the client area, moved by 20 and shrunk by 1, from
  // the container's window corner.
  TPoint origin(0, 0);
  Host.ClientToScreen(origin);
  // The client origin less the window's top is the height of caption and frame. If that were 30,
  // the reported position would be 30 + 100 + 20 + 1 = 151.
  int const top = origin.y - Host.GetWindowRect().top + 100 + 20 + 1;
  EXPECT_EQ(splitter->Calls,
            (std::vector<std::string>{"start", "split " + std::to_string(top), "end"}));

  splitter->Calls.clear();
  splitter->ToggleSplit();
  // Toggling reports a split at 0 and an end, with no start, since nothing is dragged.
  EXPECT_EQ(splitter->Calls, (std::vector<std::string>{"split 0", "end"}));
  auto* const fixed = new TRecordingSplitter(&Host, false, &Host, true);
  fixed->ToggleSplit();
  EXPECT_TRUE(fixed->Calls.empty());
}

} // namespace
