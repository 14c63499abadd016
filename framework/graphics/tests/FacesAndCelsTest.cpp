/*
 * Checks the painted faces, cel arrays, image lists and the drag action by drawing into small
 * canvases and reading single pixels back. The bitmaps come from MakeGlyph and Solid or from the
 * test resource module, so the expected colours follow from known coordinates. Some tests change
 * state shared by the whole process, such as the system colours, the DrawState entry or the
 * running drag, and put it back before they end. Others read such state first, because an earlier
 * test may have changed it.
 */
#include "framework/base/TXUvelle.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCelArray.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TImageList.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/graphics/TUIFace.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TDragImageListAction.h"

#include <gtest/gtest.h>

#include <memory>

using GraphicsTest::TCanvas;
using GraphicsTest::TCommonRscScope;

namespace {

COLORREF const kWhite = RGB(255, 255, 255);
COLORREF const kBlack = RGB(0, 0, 0);

// Asked anew at each call, through the library's GetSystemColor, so glyph and expectation use the
// same source as the overrides made with SetSystemColor.
COLORREF FaceColor() {
  return GetSystemColor(COLOR_BTNFACE);
}

// An 8 x 8 glyph: the button face colour around a black 4 x 4 square at (2, 2).
std::unique_ptr<TBitmap> MakeGlyph() {
  // The memory context is a local and is gone when the caller gets the glyph. GDI lets a bitmap be
  // selected into only one memory context at a time, so the painters could not select it
  // otherwise.
  TScreenDC screen;
  auto glyph = std::make_unique<TBitmap>(screen, 8, 8);
  TMemoryDC dc(*glyph);
  dc.FillSolidRect(TRect(0, 0, 8, 8), FaceColor());
  dc.FillSolidRect(TRect(2, 2, 6, 6), kBlack);
  return glyph;
}

// A bitmap of one colour, w x h.
std::unique_ptr<TBitmap> Solid(int w, int h, COLORREF colour) {
  TScreenDC screen;
  auto bitmap = std::make_unique<TBitmap>(screen, w, h);
  TMemoryDC dc(*bitmap);
  dc.FillSolidRect(TRect(0, 0, w, h), colour);
  return bitmap;
}

int gDrawStateCalls = 0;
// Fails the way a system without DrawState would, with the error code that says so, and not as a
// drawing that merely went wrong.
BOOL WINAPI DrawStateNotThere(HDC, HBRUSH, DRAWSTATEPROC, LPARAM, WPARAM, int, int, int, int,
                              UINT) {
  ++gDrawStateCalls;
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

} // namespace

// The glyph is painted at (4, 4) and its black square starts at 2, so ink is expected from 4 + 2 =
// 6 on and the face-coloured rim at 5. An unfilled face leaves the canvas white around the glyph.
TEST(TUIFaceTest, NormalFaceFillsOnlyWhenAskedAndPressedMovesByOnePixel) {
  auto const glyph = MakeGlyph();
  TColor const grey(RGB(0xC0, 0xC0, 0xC0)); // no colour mapping
  struct {
    char const* Name;
    TUIFace::TState State;
    bool FillFace;
    COLORREF Corner; // (0, 0), outside the glyph
    int InkFrom;     // the black square's first column and row
  } const cases[] = {
      {"normal, no fill", TUIFace::Normal, false, kWhite, 6},
      {"normal, fill", TUIFace::Normal, true, FaceColor(), 6},
      {"plain", TUIFace::Plain, false, kWhite, 6},
  };
  for (auto const& c : cases) {
    TCanvas canvas(20, 20);
    TUIFace face(TRect(0, 0, 16, 16), *glyph, TColor::Sys3dFace, grey);
    face.Paint(canvas.DC(), TPoint(4, 4), c.State, false, c.FillFace);
    EXPECT_EQ(canvas.Pixel(0, 0), c.Corner) << c.Name;
    EXPECT_EQ(canvas.Pixel(c.InkFrom, c.InkFrom), kBlack) << c.Name;
    EXPECT_EQ(canvas.Pixel(c.InkFrom - 1, c.InkFrom - 1), FaceColor()) << c.Name;
    EXPECT_EQ(canvas.Pixel(17, 17), kWhite) << c.Name << ": nothing outside the face";
  }

  // Pressed: one pixel down and right, and cut at the face's edges.
  TCanvas pressed(20, 20);
  // The face is only 10 wide and high, while the pressed glyph covers 5 to 12 and its black square
  // 7 to 10. Pixel (10, 10) would be black without the clipping, and (11, 7) would show the rim.
  TUIFace small(TRect(0, 0, 10, 10), *glyph, TColor::Sys3dFace, grey);
  small.Paint(pressed.DC(), TPoint(4, 4), TUIFace::Normal, true, true);
  EXPECT_EQ(pressed.Pixel(7, 7), kBlack);
  EXPECT_NE(pressed.Pixel(6, 6), kBlack);
  EXPECT_EQ(pressed.Pixel(10, 10), kWhite) << "cut at the face";
  EXPECT_EQ(pressed.Pixel(11, 7), kWhite);
}

// A background of TColor::None switches transparency off. The Pressed state alone shifts the glyph
// and brings the dither, although the pressed argument is false here.
TEST(TUIFaceTest, TransparentGlyphPixelsShowTheDitherUnlessTheSwitchIsNone) {
  auto const glyph = MakeGlyph();
  TColor const grey(RGB(0xC0, 0xC0, 0xC0));
  COLORREF const hilight = GetSystemColor(COLOR_BTNHIGHLIGHT);
  for (bool opaque : {false, true}) {
    TCanvas canvas(20, 20);
    TUIFace face(TRect(0, 0, 16, 16), *glyph, opaque ? TColor::None : TColor::Sys3dFace, grey);
    face.Paint(canvas.DC(), TPoint(4, 4), TUIFace::Pressed, false, true);
    // The glyph's face-coloured rim lies at 5..12 after the press; its
    // first row is 5.
    int hilights = 0;
    // Row 5 holds rim pixels only, so a highlight pixel there can come from nothing but the dither
    // behind the glyph.
    for (int x = 5; x < 13; ++x) {
      hilights += canvas.Pixel(x, 5) == hilight;
    }
    if (opaque) {
      EXPECT_EQ(hilights, 0) << "the whole glyph is opaque";
    } else {
      EXPECT_GT(hilights, 0) << "the dither shows through";
    }
    EXPECT_EQ(canvas.Pixel(8, 8), kBlack);
    // The dither alternates its two colours, and the test leaves open which of two neighbours gets
    // the highlight.
    EXPECT_TRUE(canvas.Pixel(0, 0) == hilight || canvas.Pixel(1, 0) == hilight)
        << "dither outside the glyph";
  }
}

// The embossing draws the black square twice: the shadow at its own place, 6 to 9, and the
// highlight one pixel further, 7 to 10. At (10, 10) only the highlight is left to see.
TEST(TUIFaceTest, DisabledGlyphIsEmbossedAndFillMapsLightGrey) {
  auto const glyph = MakeGlyph();
  TCanvas canvas(20, 20);
  TUIFace face(TRect(0, 0, 16, 16), *glyph, TColor::Sys3dFace, TColor::Sys3dFace);
  face.Paint(canvas.DC(), TPoint(4, 4), TUIFace::Disabled, false, true);
  EXPECT_EQ(canvas.Pixel(6, 6), GetSystemColor(COLOR_3DSHADOW)) << "shadow on top";
  EXPECT_EQ(canvas.Pixel(10, 10), GetSystemColor(COLOR_3DHILIGHT)) << "highlight below right";
  EXPECT_EQ(canvas.Pixel(0, 0), FaceColor());

  // Light grey glyph pixels take the fill colour.
  TScreenDC screen;
  TBitmap greyGlyph(screen, 4, 4);
  {
    // The inner scope ends the memory context, which frees the bitmap to be selected by the
    // painter.
    TMemoryDC dc(greyGlyph);
    dc.FillSolidRect(TRect(0, 0, 4, 4), RGB(0xC0, 0xC0, 0xC0));
  }
  TCanvas filled(8, 8);
  // With TColor::None no pixel is transparent, so the red at (1, 1) must come from mapping the
  // light grey to the fill colour.
  TUIFace red(TRect(0, 0, 8, 8), greyGlyph, TColor::None, TColor(RGB(255, 0, 0)));
  red.Paint(filled.DC(), TPoint(0, 0), TUIFace::Plain, false, false);
  EXPECT_EQ(filled.Pixel(1, 1), RGB(255, 0, 0));
}

TEST(TUIFaceTest, TextFacesPaintNothingAndEtchedMeasuringDrawsNothing) {
  TCanvas canvas(40, 20);
  TUIFace text(TRect(0, 0, 40, 20), "Abc");
  text.Paint(canvas.DC(), TPoint(0, 0), TUIFace::Normal, false, true);
  TRect r(0, 0, 40, 20);
  // DT_CALCRECT asks for the measure alone. The scan below runs before the real drawing, so one
  // pass proves that neither the text face nor the measuring left a mark.
  int const height =
      TUIFace::DrawTextEtched(canvas.DC(), "Abc", -1, r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(height, 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(canvas.Pixel(x, y), kWhite) << x << "," << y;
    }
  }
  TUIFace::DrawTextEtched(canvas.DC(), "Abc", -1, r, DT_SINGLELINE);
  // Glyph shapes depend on the font, so a single pixel in the shadow colour is enough.
  bool inked = false;
  for (int y = 0; y < 20 && !inked; ++y) {
    for (int x = 0; x < 40 && !inked; ++x) {
      inked = canvas.Pixel(x, y) == GetSystemColor(COLOR_BTNSHADOW);
    }
  }
  EXPECT_TRUE(inked);
}

// The mask is shared and never shrinks, so its size depends on what ran before; the test reads it
// and works with differences.
TEST(TUIFaceTest, SharedMaskGrowsPerDimensionAndDitherFollowsTheColours) {
  TSize const base = TUIFace::GetGlyphMask(TSize(1, 1)).Size();
  // Each dimension grows by itself. From a base of 32 x 32 this call gives 48 x 48, and asking for
  // 56 x 40 next gives 56 x 48: the width grows and the height stays.
  TUIFace::GetGlyphMask(TSize(base.cx + 16, base.cy + 16));
  EXPECT_EQ(TUIFace::GetGlyphMask(TSize(base.cx + 24, base.cy + 8)).Size(),
            TSize(base.cx + 24, base.cy + 16));

  // The overrides reach the brushes asked for with false; with true the brush takes the colours of
  // ::GetSysColor. In the inverted brush (4, 5, 6) becomes (251, 250, 249).
  SetSystemColor(COLOR_BTNFACE, RGB(1, 2, 3));
  SetSystemColor(COLOR_BTNHIGHLIGHT, RGB(4, 5, 6));
  EXPECT_EQ(TUIFace::GetDitherBrush(false).GetForeColor(), RGB(1, 2, 3));
  EXPECT_EQ(TUIFace::GetDitherBrush(false).GetBackColor(), RGB(4, 5, 6));
  EXPECT_EQ(TUIFace::GetDitherBrushInvert(false).GetBackColor(), RGB(4, 5, 6) ^ 0xFFFFFFu);
  EXPECT_EQ(TUIFace::GetDitherBrush(true).GetForeColor(), ::GetSysColor(COLOR_BTNFACE));
  // Later tests compare with the real colours, so the overrides must go. The check after it also
  // shows that the shared brush is rebuilt and not kept.
  ResetSystemColors();
  EXPECT_EQ(TUIFace::GetDitherBrush(false).GetForeColor(), ::GetSysColor(COLOR_BTNFACE));
}

// The first failure must switch DrawState off for good: three draws fail, but only one reaches the
// replaced function.
TEST(TUIFaceTest, ASystemWithoutDrawStateIsAskedOnce) {
  ResetSystemDrawing(nullptr, DrawStateNotThere);
  gDrawStateCalls = 0;
  TCanvas canvas(8, 8);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(TUIFace::Draw(canvas.DC(), nullptr, 0, 0, 0, 0, 8, 8, DST_COMPLEX));
  }
  EXPECT_EQ(gDrawStateCalls, 1);
  EXPECT_FALSE(SystemDrawStateEnabled());
  // Puts the system's own entry back, or later tests would go on drawing without DrawState.
  ResetSystemDrawing();
}

TEST(TCelArrayTest, StatePatternSlotsAndTransparentDrawing) {
  ASSERT_NE(GraphicsTest::TestResources(), nullptr);
  TCommonRscScope scope(GraphicsTest::TestResources());
  // Each set bit of the pattern takes the next cell: 0x43 has bits 0, 1 and 6, so slots 0, 1 and 6
  // get cells 0, 1 and 2 and the others -1. Slot 6 is the mask. A pattern without bits has no
  // cells and throws.
  TCelArray cells(TBitmapPattern{TResId(300), 0x43});
  EXPECT_EQ(cells.GetNumCells(), 3);
  EXPECT_EQ(cells.GetCellSize(), TSize(16, 16));
  int const expected[TCelArray::kStateSlots] = {0, 1, -1, -1, -1, -1, 2};
  for (int k = 0; k < TCelArray::kStateSlots; ++k) {
    EXPECT_EQ(cells.GetStateCel(k), expected[k]) << k;
  }
  EXPECT_THROW(TCelArray(TBitmapPattern{TResId(300), 0}), TXBase);

  // Masked: the left half (white in the mask) shows the background.
  TCanvas canvas(40, 20);
  canvas.DC().FillSolidRect(TRect(0, 0, 40, 20), RGB(255, 255, 0));
  cells.BitBlt(0, canvas.DC(), 0, 0);
  EXPECT_EQ(canvas.Pixel(2, 5), RGB(255, 255, 0));
  EXPECT_EQ(canvas.Pixel(12, 5), RGB(0, 0, 255));

  // A copy keeps the mask slot and still draws transparently.
  TCelArray const copy(cells);
  EXPECT_EQ(copy.GetStateCel(TCelArray::kMaskSlot), 2);
  TCelArray copied(copy);
  copied.BitBlt(1, canvas.DC(), 20, 0);
  EXPECT_EQ(canvas.Pixel(22, 5), RGB(255, 255, 0));
  EXPECT_EQ(canvas.Pixel(32, 5), RGB(0, 255, 0));

  // Unmasked over the same bitmap: opaque.
  TBitmap* const plain = new TBitmap(GraphicsTest::TestResources(), TResId(300));
  TCelArray opaque(plain, 3);
  canvas.DC().FillSolidRect(TRect(0, 0, 40, 20), RGB(255, 255, 0));
  opaque.BitBlt(0, canvas.DC(), 0, 0);
  EXPECT_EQ(canvas.Pixel(2, 5), RGB(0, 0, 255));
}

// Capacity starts at 10 and grows by 5. Cells 0 to 9 fit, and adding cell 10 raises the capacity
// to 15.
TEST(TCelArrayTest, GrowthRemovalAndBorrowedBitmaps) {
  TCelArray cells(TSize(4, 4), 0, 10, 5);
  EXPECT_EQ(cells.GetNumCells(), 0);
  EXPECT_EQ(cells.GetCapacity(), 10);
  COLORREF const colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 12; ++i) {
    auto const cell = Solid(4, 4, colours[i % 3]);
    EXPECT_EQ(cells.Add(*cell), i);
    EXPECT_EQ(cells.GetCapacity(), i < 10 ? 10 : 15) << "after cell " << i;
  }
  // Draws into a fresh canvas at each call, so it reports the cell as it is now and not as it was
  // before a removal.
  auto cellColour = [&](int i) {
    TCanvas canvas(4, 4);
    cells.BitBlt(i, canvas.DC(), 0, 0);
    return canvas.Pixel(1, 1);
  };
  EXPECT_EQ(cellColour(10), colours[1]) << "growth kept the cells";
  // The old cell 1 becomes cell 0 and the old cell 10 becomes cell 9; both are green, as 1 % 3 and
  // 10 % 3 are 1. Eleven cells are left, so index 11 is the first one out of range.
  EXPECT_TRUE(cells.Remove(0));
  EXPECT_EQ(cells.GetNumCells(), 11);
  EXPECT_EQ(cellColour(0), colours[1]) << "the cells below moved up";
  EXPECT_EQ(cellColour(9), colours[1]);
  EXPECT_FALSE(cells.Remove(11));
  EXPECT_FALSE(cells.Replace(11, *Solid(4, 4, 0)));
  EXPECT_TRUE(cells.RemoveAll());
  EXPECT_EQ(cells.GetNumCells(), 0);

  // A growth step of 0 is refused at construction and a negative one in the setter.
  EXPECT_THROW(TCelArray(TSize(4, 4), 0, 10, 0), TXBase);
  EXPECT_THROW(cells.SetNGrowBy(-1), TXBase);

  // Borrowed and full: no growth.
  auto const bitmap = Solid(4, 8, colours[0]);
  TCelArray borrowed(bitmap.get(), 2, TSize(4, 4), TPoint(0, 0), BorrowHandle);
  EXPECT_EQ(borrowed.Add(*Solid(4, 4, 0)), -1);
  EXPECT_EQ(borrowed.GetNumCells(), 2);
}

TEST(TCelArrayTest, AssignmentKeepsTheUsedCellsWithinTheNewCapacity) {
  TCelArray big(TSize(4, 4), 0, 12, 1);
  for (int i = 0; i < 12; ++i) {
    big.Add(*Solid(4, 4, RGB(i, 0, 0)));
  }
  TCelArray small(TSize(4, 4), 0, 3, 1);
  // The source holds no cells, yet the target counts 3 afterwards: its own 12 used cells are cut
  // to the new capacity of 3. Without the cut the next Add would aim at cell 12, far outside the
  // bitmap.
  big = small;
  EXPECT_EQ(big.GetCapacity(), 3);
  EXPECT_EQ(big.GetNumCells(), 3);
  EXPECT_EQ(big.Add(*Solid(4, 4, 0)), 3) << "the next cell lands inside the grown bitmap";
}

TEST(TImageListTest, StripsMasksStylesAndColours) {
  TScreenDC screen;
  TBitmap strip(screen, 64, 16);
  {
    TMemoryDC dc(strip);
    dc.FillSolidRect(TRect(0, 0, 64, 16), GetSystemColor(COLOR_BTNFACE));
    dc.FillSolidRect(TRect(4, 4, 12, 12), RGB(0, 0, 255));
  }
  // Four images share the 64 pixels, which makes each 16 wide and puts image 2 at 32 to 48. The
  // blue square lies in image 0.
  TImageList list(strip, ILC_COLOR24 | ILC_MASK, 4, 1);
  EXPECT_EQ(list.GetImageSize(), TSize(16, 16));
  EXPECT_EQ(list.GetImageCount(), 4);
  EXPECT_EQ(list.GetImageRect(2), TRect(32, 0, 48, 16));
  TCanvas canvas(16, 16);
  EXPECT_TRUE(list.Draw(0, canvas.DC(), 0, 0));
  EXPECT_EQ(canvas.Pixel(1, 1), kWhite) << "face-coloured pixels are transparent";
  EXPECT_EQ(canvas.Pixel(6, 6), RGB(0, 0, 255));

  EXPECT_EQ(TImageList::DrawStyle(ILD_TRANSPARENT, 0), unsigned(ILD_TRANSPARENT));
  // The overlay index goes into the bits from 8 up: 2 << 8 is 0x200.
  EXPECT_EQ(TImageList::DrawStyle(ILD_TRANSPARENT, 2), unsigned(ILD_TRANSPARENT | 0x200));
  EXPECT_EQ(TImageList::SystemColor(TColor::None), CLR_NONE);
  EXPECT_EQ(TImageList::SystemColor(TColor(RGB(1, 2, 3))), RGB(1, 2, 3));
  EXPECT_EQ(TImageList::SystemColor(TColor::Sys3dFace), GetSystemColor(COLOR_BTNFACE));
}

// The list behind a drag belongs to the system, so a wrapper around it may not destroy it. The
// inner scope ends the wrapper while the drag still runs, and the handle must stay usable after
// that.
TEST(TImageListTest, TheSystemsDragImageOutlivesItsWrapper) {
  TImageList list(TSize(16, 16), ILC_COLOR24, 1, 1);
  ASSERT_GE(list.Add(*Solid(16, 16, RGB(0, 0, 255))), 0);
  ASSERT_TRUE(list.BeginDrag(0, TPoint(0, 0)));
  TPoint point, hotspot;
  HIMAGELIST handle;
  {
    TImageList drag(point, hotspot);
    handle = drag;
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(drag.OwnsHandle());
  }
  TPoint again, hotspotAgain;
  EXPECT_EQ(::ImageList_GetDragImage(&again, &hotspotAgain), handle);
  EXPECT_EQ(::ImageList_GetImageCount(handle), 1) << "still alive";
  // The drag is one per process; left running, it would get in the way of the next test's
  // BeginDrag.
  TImageList::EndDrag();
}

// The flags never contain ILC_MASK, so whether the list has a mask bitmap depends on the colour
// alone: CLR_NONE gives none, a real colour gives one.
TEST(TImageListTest, ResourceListsTakeAMaskOnlyWithAColour) {
  HINSTANCE const module = GraphicsTest::TestResources();
  for (COLORREF mask : {CLR_NONE, RGB(0, 255, 0)}) {
    ImageList list(module, TResId(300), mask, 16, 16, 3, ILC_COLOR24, 1);
    ASSERT_NE(static_cast<HIMAGELIST>(list), nullptr);
    EXPECT_EQ(::ImageList_GetImageCount(list), 1);
    IMAGEINFO info{};
    ASSERT_TRUE(::ImageList_GetImageInfo(list, 0, &info));
    EXPECT_EQ(info.hbmMask != nullptr, mask != CLR_NONE) << mask;
  }
}

// The action takes over the list made with new, and End lets go of it together with the drag; that
// is why the test never deletes the list.
TEST(TImageListTest, DragActionMovesTheImageAndEndsTheDragOnce) {
  auto* const list = new TImageList(TSize(16, 16), ILC_COLOR24, 1, 1);
  ASSERT_GE(list->Add(*Solid(16, 16, RGB(0, 0, 255))), 0);
  ASSERT_TRUE(list->BeginDrag(0, TPoint(0, 0)));
  EXPECT_TRUE(TImageList::DragEnter(::GetDesktopWindow(), TPoint(20, 20)));
  {
    TDragImageListAction action(list);
    TMouseSubAction& sub = action;
    sub.OnMouseMove(TPoint(30, 30), nullptr);
    // Hiding and showing again must neither end the drag nor move it: the position read below is
    // still the one of the last mouse move.
    sub.Show(false);
    sub.Show(true);
    TPoint point, hotspot;
    EXPECT_NE(::ImageList_GetDragImage(&point, &hotspot), nullptr) << "dragging";
    EXPECT_EQ(point, TPoint(30, 30));
    sub.End();
    EXPECT_EQ(action.GetList(), nullptr) << "the list went with the drag";
    EXPECT_EQ(::ImageList_GetDragImage(&point, &hotspot), nullptr) << "the drag ended";
  } // destroying it after End does nothing more
}
