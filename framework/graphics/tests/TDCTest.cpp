#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using GraphicsTest::TCanvas;
using GraphicsTest::TSplitDC;

namespace {

COLORREF const kBlack = RGB(0, 0, 0);
COLORREF const kWhite = RGB(255, 255, 255);

} // namespace

TEST(TDCTest, SelectionsAreCountedAndPutBack) {
  TCanvas canvas(4, 4);
  TMemoryDC& dc = canvas.DC();
  HGDIOBJ const original = dc.GetCurrentObject(OBJ_PEN);
  TPen a(TColor(RGB(10, 20, 30)), 2, 0);
  TPen b(TColor(RGB(30, 20, 10)), 2, 0);
  int const countA = TGdiObject::RefCount(a.GetHandle());
  int const countB = TGdiObject::RefCount(b.GetHandle());

  dc.Select(a);
  EXPECT_EQ(TGdiObject::RefCount(a.GetHandle()), countA + 1);
  dc.Select(a);
  EXPECT_EQ(TGdiObject::RefCount(a.GetHandle()), countA + 1) << "the same pen twice counts once";
  dc.Select(b);
  EXPECT_EQ(TGdiObject::RefCount(a.GetHandle()), countA);
  EXPECT_EQ(TGdiObject::RefCount(b.GetHandle()), countB + 1);
  dc.RestorePen();
  EXPECT_EQ(dc.GetCurrentObject(OBJ_PEN), original);
  EXPECT_EQ(TGdiObject::RefCount(a.GetHandle()), countA);
  EXPECT_EQ(TGdiObject::RefCount(b.GetHandle()), countB);
}

TEST(TDCTest, APenDestroyedWhileSelectedGoesWithTheDC) {
  TScreenDC screen;
  TBitmap bitmap(screen, 4, 4);
  HPEN handle = nullptr;
  {
    TMemoryDC dc(bitmap);
    auto pen = std::make_unique<TPen>(::CreatePen(PS_SOLID, 1, RGB(1, 2, 3)), OwnHandle);
    handle = *pen;
    dc.Select(*pen);
    pen.reset();
    EXPECT_NE(::GetObjectType(handle), 0u);
    EXPECT_EQ(TGdiObject::RefCount(handle), 1);
  }
  EXPECT_EQ(::GetObjectType(handle), 0u);
}

TEST(TDCTest, StockObjectsAboveSeventeenAreNotRestored) {
  TCanvas canvas(4, 4);
  TMemoryDC& dc = canvas.DC();
  HGDIOBJ const original = dc.GetCurrentObject(OBJ_PEN);
  dc.SelectStockObject(DC_PEN); // 19
  dc.RestoreObjects();
  EXPECT_EQ(dc.GetCurrentObject(OBJ_PEN), ::GetStockObject(DC_PEN));
  dc.SelectStockObject(BLACK_PEN);
  dc.RestoreObjects();
  EXPECT_EQ(dc.GetCurrentObject(OBJ_PEN), ::GetStockObject(DC_PEN));
  ::SelectObject(dc, original);
}

TEST(TDCTest, FramesSegmentsAndFills) {
  TCanvas canvas(16, 16);
  TMemoryDC& dc = canvas.DC();
  TPen black(TColor::Black, 1, 0);
  dc.Select(black);
  ASSERT_TRUE(dc.DrawFrame(TRect(0, 0, 10, 5)));
  EXPECT_EQ(canvas.Pixel(10, 2), kBlack);
  EXPECT_EQ(canvas.Pixel(4, 5), kBlack);
  EXPECT_EQ(canvas.Pixel(10, 5), kBlack);
  EXPECT_EQ(canvas.Pixel(5, 2), kWhite);

  ::PatBlt(dc, 0, 0, 16, 16, WHITENESS);
  TPoint const points[] = {TPoint(0, 8),  TPoint(4, 8),  TPoint(6, 8),
                           TPoint(10, 8), TPoint(12, 8), TPoint(15, 8)};
  ASSERT_TRUE(dc.PolyPolyline(points, 3));
  EXPECT_EQ(canvas.Pixel(2, 8), kBlack);
  EXPECT_EQ(canvas.Pixel(5, 8), kWhite) << "segments are not joined";
  EXPECT_EQ(canvas.Pixel(8, 8), kBlack);
  EXPECT_EQ(canvas.Pixel(11, 8), kWhite);
  EXPECT_EQ(canvas.Pixel(13, 8), kBlack);

  dc.FillSolidRect(TRect(1, 1, 3, 3), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(3, 3), kWhite);
  TBrush red(TColor::LtRed, -1);
  dc.UvelleFastWindowFrame(red, TRect(4, 4, 12, 12), 2, 2);
  EXPECT_EQ(canvas.Pixel(4, 11), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(11, 4), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(7, 7), kWhite);
}

TEST(TDCTest, StateSettersReachBothContexts) {
  TScreenDC screen;
  HDC const attribute = ::CreateCompatibleDC(screen);
  {
    TSplitDC dc(attribute);
    ASSERT_NE(dc.GetHDC(), attribute);
    ::SetMapMode(attribute, MM_TWIPS);
    EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TWIPS);
    EXPECT_EQ(::GetMapMode(dc.GetHDC()), MM_LOMETRIC);
    EXPECT_EQ(::GetMapMode(attribute), MM_LOMETRIC);
    EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
    dc.SetMapMode(MM_TEXT);
    TColor const old = dc.SetTextColor(TColor::LtGreen);
    EXPECT_EQ(dc.SetTextColor(old), TColor(RGB(0, 255, 0)));
  }
  ::DeleteDC(attribute);
}

TEST(TDCTest, PooledContextsComeBackClean) {
  HDC first;
  {
    TMemoryDC dc;
    first = dc;
    ASSERT_FALSE(dc.GetOwnsHandle());
    TRegion clip(TRect(0, 0, 3, 3));
    dc.SelectClipRgn(clip);
    dc.SetTextAlign(TA_BOTTOM | TA_RIGHT);
    // Modes, a transform, a miter limit and a raster operation of its own.
    ::SetGraphicsMode(dc, GM_ADVANCED);
    XFORM const scale{2, 0, 0, 2, 5, 7};
    ::SetWorldTransform(dc, &scale);
    ::SetMapMode(dc, MM_LOMETRIC);
    ::SetMiterLimit(dc, 3.0f, nullptr);
    ::SetROP2(dc, R2_XORPEN);
    ::SetBkMode(dc, TRANSPARENT);
  }
  {
    TMemoryDC dc;
    EXPECT_EQ(static_cast<HDC>(dc), first);
    HRGN const probe = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetClipRgn(dc, probe), 0) << "no clip region";
    ::DeleteObject(probe);
    EXPECT_EQ(::GetTextAlign(dc), GetPoolDefaultTextAlign());
    EXPECT_EQ(::GetGraphicsMode(dc), GM_COMPATIBLE);
    XFORM transform{};
    ASSERT_TRUE(::GetWorldTransform(dc, &transform));
    EXPECT_EQ(transform.eM11, 1.0f);
    EXPECT_EQ(transform.eDx, 0.0f);
    EXPECT_EQ(::GetMapMode(dc), MM_TEXT);
    FLOAT limit = 0;
    ASSERT_TRUE(::GetMiterLimit(dc, &limit));
    EXPECT_EQ(limit, 10.0f);
    EXPECT_EQ(::GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(::GetBkMode(dc), OPAQUE);
    // A point drawn at (1, 1) lands at (1, 1).
    POINT point{1, 1};
    ::LPtoDP(dc, &point, 1);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 1);
  }

  // A bitmap memory DC gives the pool context's own bitmap back.
  TScreenDC screen;
  TBitmap bitmap(screen, 4, 4);
  HGDIOBJ before;
  {
    TMemoryDC probe;
    before = probe.GetCurrentObject(OBJ_BITMAP);
  }
  {
    TMemoryDC dc(bitmap);
    EXPECT_EQ(dc.GetCurrentObject(OBJ_BITMAP), bitmap.GetGdiHandle());
    EXPECT_EQ(TGdiObject::RefCount(bitmap.GetHandle()), 2);
  }
  EXPECT_EQ(TGdiObject::RefCount(bitmap.GetHandle()), 1);
  {
    TMemoryDC probe;
    EXPECT_EQ(probe.GetCurrentObject(OBJ_BITMAP), before);
  }
}

TEST(TDCTest, SixteenthMemoryDCHasItsOwnContext) {
  std::vector<std::unique_ptr<TMemoryDC>> dcs;
  for (int i = 0; i < 16; ++i) {
    dcs.push_back(std::make_unique<TMemoryDC>());
  }
  for (int i = 0; i < 15; ++i) {
    EXPECT_FALSE(dcs[static_cast<std::size_t>(i)]->GetOwnsHandle()) << i;
  }
  HDC const own = *dcs[15];
  EXPECT_TRUE(dcs[15]->GetOwnsHandle());
  EXPECT_EQ(GetPoolDCCount(), 15);
  dcs.clear();
  EXPECT_EQ(::GetObjectType(own), 0u) << "deleted";
  EXPECT_EQ(GetPoolDCCount(), 15);

  // A borrowed foreign context is cleaned like a pooled one and left alive.
  HDC const foreign = ::CreateCompatibleDC(nullptr);
  {
    TMemoryDC dc(foreign, BorrowHandle);
    TRegion clip(TRect(0, 0, 2, 2));
    dc.SelectClipRgn(clip);
    dc.SetTextAlign(TA_UPDATECP);
  }
  EXPECT_NE(::GetObjectType(foreign), 0u);
  EXPECT_EQ(::GetTextAlign(foreign), GetPoolDefaultTextAlign());
  ::DeleteDC(foreign);
  EXPECT_EQ(GetPoolDCCount(), 15);
}

namespace {

int gPaints = 0;

LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    TPaintDC dc(window);
    ++gPaints;
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(TDCTest, PaintDCEndsThePaintItBegan) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PaintProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "GraphicsPaintTest";
  ::RegisterClassA(&wc);
  HWND const window =
      ::CreateWindowA("GraphicsPaintTest", "paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80,
                      nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ::InvalidateRect(window, nullptr, TRUE);
  ::UpdateWindow(window);
  EXPECT_GE(gPaints, 1);
  RECT update{};
  EXPECT_FALSE(::GetUpdateRect(window, &update, FALSE));
  {
    TClientDC client(window);
    TWindowDC whole(window);
    EXPECT_NE(client.GetHDC(), nullptr);
    EXPECT_NE(whole.GetHDC(), nullptr);
  }
  ::DestroyWindow(window);
}
