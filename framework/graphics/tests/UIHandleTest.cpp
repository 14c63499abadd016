/*
 * Checks the handle rectangle: which part of it a point hits, which cursor id each part gets, how
 * moving and sizing change its coordinates, and what painting does to pixels. The first three
 * tests work on numbers alone. The painting tests draw on a memory bitmap and compare copies of
 * its pixels taken before and after, so they need no window.
 */
#include "framework/graphics/TDC.h"
#include "framework/graphics/TUIHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TUIHandleTest, HitTestFindsGripsEdgesAndBody) {
  struct TCase {
    unsigned Style;
    TPoint Point;
    TUIHandle::TWhere Expected;
  };
  // Right and bottom are exclusive: x runs from 10 to 59 and y from 10 to 39. That is why (59, 39)
  // still hits the bottom-right grip while (60, 25) is outside.
  TRect const rect(10, 10, 60, 40);
  unsigned const grips = TUIHandle::Grips;
  unsigned const outside = TUIHandle::Grips | TUIHandle::HandlesOutside;
  unsigned const text = TUIHandle::TextInside;
  for (TCase const c : {
           // With grips of 5 the top-left one covers 10 to 14 both ways. The top grip sits around
           // the middle, x = 35, so (20, 12) lies between two grips and counts as body.
           TCase{grips, TPoint(10, 10), TUIHandle::TopLeft},
           TCase{grips, TPoint(35, 12), TUIHandle::Top},
           TCase{grips, TPoint(20, 12), TUIHandle::Inside},
           TCase{grips, TPoint(58, 25), TUIHandle::Right},
           TCase{grips, TPoint(59, 39), TUIHandle::BottomRight},
           TCase{grips, TPoint(60, 25), TUIHandle::Outside},
           TCase{grips, TPoint(12, 37), TUIHandle::BottomLeft},
           TCase{grips, TPoint(30, 25), TUIHandle::Inside},
           TCase{outside, TPoint(5, 5), TUIHandle::TopLeft},
           TCase{outside, TPoint(64, 44), TUIHandle::BottomRight},
           // Without grips the border is body too; a text handle's inner
           // area is text.
           TCase{0, TPoint(10, 10), TUIHandle::Inside},
           TCase{text, TPoint(30, 25), TUIHandle::TextArea},
           TCase{text, TPoint(10, 10), TUIHandle::Inside},
       }) {
    // With HandlesOutside the grips lie beyond the rectangle, so (5, 5) and (64, 44) are the
    // outermost pixels that still hit.
    TUIHandle const handle(rect, c.Style, 5);
    EXPECT_EQ(c.Expected, handle.HitTest(c.Point))
        << c.Style << " " << c.Point.x << "," << c.Point.y;
  }
}

TEST(TUIHandleTest, CursorsFollowThePlace) {
  // The ids are written as plain numbers, so a changed mapping fails here; 0 goes with a point off
  // the handle.
  EXPECT_EQ(0, TUIHandle::GetCursorId(TUIHandle::Outside));
  EXPECT_EQ(32512, TUIHandle::GetCursorId(TUIHandle::Inside));
  EXPECT_EQ(32513, TUIHandle::GetCursorId(TUIHandle::TextArea));
  EXPECT_EQ(32642, TUIHandle::GetCursorId(TUIHandle::TopLeft));
  EXPECT_EQ(32644, TUIHandle::GetCursorId(TUIHandle::Right));
  EXPECT_EQ(32645, TUIHandle::GetCursorId(TUIHandle::Bottom));
}

TEST(TUIHandleTest, MovingAndSizingActOnTheRectangle) {
  TUIHandle handle(TRect(10, 10, 60, 40), TUIHandle::Grips | TUIHandle::HandlesOutside, 4);
  handle.Move(5, -5);
  EXPECT_EQ(TRect(15, 5, 65, 35), handle.Rect);
  // MoveTo keeps the size and Size keeps the top-left corner, so the 50 x 30 rectangle ends as (0,
  // 0, 20, 30). The outside grips of 4 then widen the bounding rectangle by 4 on each side.
  handle.MoveTo(0, 0);
  handle.Size(20, 30);
  EXPECT_EQ(TRect(0, 0, 20, 30), handle.Rect);
  EXPECT_EQ(TRect(-4, -4, 24, 34), handle.GetBoundingRect());
}

// A 100 x 80 memory surface with a pattern that every inversion changes.
class TSurface {
public:
  TSurface() : Dc(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 100;
    // A negative height makes the bitmap top-down, so pixel (x, y) is Bits[y * 100 + x]. At 32
    // bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -80;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    Bitmap =
        CreateDIBSection(Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
    Old = SelectObject(Dc, Bitmap);
    for (int i = 0; i < 100 * 80; ++i) {
      // The largest step, 96, gives 0x70E150, so the top byte stays zero.
      Bits[i] = 0x00102030u + static_cast<std::uint32_t>(i % 97) * 0x010203u;
    }
  }
  ~TSurface() {
    // A bitmap must be out of the device context before it can be deleted, so the old one goes
    // back first.
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  std::vector<std::uint32_t> Pixels() const {
    // GDI may hold drawing calls back in a batch; without the flush the bits could be read before
    // the painting reaches them.
    GdiFlush();
    return std::vector<std::uint32_t>(Bits, Bits + 100 * 80);
  }
  HDC Dc;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  std::uint32_t* Bits = nullptr;
};

TEST(TUIHandleTest, PaintingTwiceLeavesThePixelsAsTheyWere) {
  for (unsigned style : {TUIHandle::Grips | TUIHandle::HatchBorder,
                         TUIHandle::Grips | TUIHandle::HatchRect | TUIHandle::DashFramed,
                         TUIHandle::HatchBorder | TUIHandle::HandlesOutside}) {
    TSurface surface;
    std::vector<std::uint32_t> const before = surface.Pixels();
    TDC dc(surface.Dc);
    TUIHandle const handle(TRect(20, 15, 70, 55), style, 5);
    handle.Paint(dc);
    // Without this check a Paint that draws nothing would pass the comparison after the second
    // call.
    EXPECT_NE(before, surface.Pixels()) << style;
    handle.Paint(dc);
    EXPECT_EQ(before, surface.Pixels()) << style;
    UIHandle const same(TRect(20, 15, 70, 55), style & ~TUIHandle::DashFramed, 5);
    same.Paint(dc);
    same.Paint(dc);
    EXPECT_EQ(before, surface.Pixels()) << style;
  }
}

TEST(TUIHandleTest, GripsInvertTheirCornersInsideTheFrame) {
  TSurface surface;
  std::vector<std::uint32_t> const before = surface.Pixels();
  TDC dc(surface.Dc);
  TUIHandle const handle(TRect(20, 15, 70, 55), TUIHandle::Grips, 5);
  handle.Paint(dc);
  std::vector<std::uint32_t> const after = surface.Pixels();
  auto at = [](std::vector<std::uint32_t> const& p, int x, int y) {
    // Only the three colour bytes count; the unused top byte is masked off.
    return p[y * 100 + x] & 0xFFFFFFu;
  };
  // Top-left grip from (20, 15), 5 x 5; the pixel beside it is untouched.
  EXPECT_EQ(at(before, 20, 15) ^ 0xFFFFFFu, at(after, 20, 15));
  // The grip covers x 20 to 24 and y 15 to 19, so this is its last pixel and x = 25 is the first
  // one beyond it.
  EXPECT_EQ(at(before, 24, 19) ^ 0xFFFFFFu, at(after, 24, 19));
  EXPECT_EQ(at(before, 25, 15), at(after, 25, 15));
  // Bottom-right grip ends at the rectangle's last pixel.
  EXPECT_EQ(at(before, 69, 54) ^ 0xFFFFFFu, at(after, 69, 54));
  // A point in the body, away from the grips, keeps its colour because this style draws no
  // hatching.
  EXPECT_EQ(at(before, 40, 30), at(after, 40, 30));
}

} // namespace
