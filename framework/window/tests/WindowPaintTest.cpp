/*
 * Checks how windows fill their backgrounds and report painting: recoloured and tiled slot
 * bitmaps, the erase and control colour handlers, nested redraw blocking and a minimised frame.
 * Most of the colour checks draw into a memory bitmap and read single pixels back, so they need
 * nothing visible on the screen. Probe windows record the calls that reach them, and the tests
 * compare those records afterwards. Background slots and system colours outlive a single test, so
 * the fixture resets both after each one.
 */
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The grey bitmap of the test program's resources (data/README.md): pixel
// column x shows palette entry x mod 5.
constexpr INT_PTR kGreyBitmap = 400;

class TPaintTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The recolouring test replaces these two entries; writing back what GetSysColor reports
    // undoes that for later tests.
    for (int index : {COLOR_3DSHADOW, COLOR_3DLIGHT}) {
      SetSystemColor(index, GetSysColor(index));
    }
    // Resource 0 empties a slot. Clearing every index lets a test fill whichever slot it likes
    // without cleaning up, even when an assertion ends it early.
    for (int i = 0; i < kBackgroundBitmapCount; ++i) {
      SetBackgroundBitmap(0, static_cast<EBackgroundBitmap>(i), 0);
    }
    UvelleTest::RestoreApp();
  }
};

// The memory context lives only for this call, because GDI lets a bitmap be selected into one
// device context at a time. The bitmap must therefore not be selected elsewhere when this is
// called.
COLORREF PixelOf(TBitmap& bitmap, int x, int y) {
  TMemoryDC dc(bitmap);
  return GetPixel(dc, x, y);
}

TEST_F(TPaintTest, BackgroundBitmapsAreRecolouredToTheSystemColours) {
  struct TCase {
    int SysIndex;
    COLORREF SysColor;
    int Grey;
    // Expected colours of pixel columns 0 to 3, one for each of the first four palette entries.
    COLORREF Column[4];
  };
  // Fractions are cut off: with 0x40 over 0x80, 223 becomes 111 (0x6F) and 255 becomes 127 (0x7F).
  // With 255 over 223, 128 becomes 146 (0x92), while 223 and everything brighter ends at 255.
  TCase const cases[] = {
      // Exactly the reference grey: loaded unchanged.
      {COLOR_3DSHADOW, 0x808080, 128, {0x808080, 0xFFFFFF, 0xDFDFDF, 0xF0F0F0}},
      // Each channel x 0x40 / 0x80: 128 -> 64, 255 -> 127.
      {COLOR_3DSHADOW, 0x404040, 128, {0x404040, 0x7F7F7F, 0x6F6F6F, 0x787878}},
      // Each channel x 0xFF / 0xDF, capped at 255.
      {COLOR_3DLIGHT, 0xFFFFFF, 223, {0x929292, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      // Another grey level is never recoloured.
      {COLOR_3DSHADOW, 0x404040, 100, {0x808080, 0xFFFFFF, 0xDFDFDF, 0xF0F0F0}},
  };
  for (TCase const& c : cases) {
    SetSystemColor(c.SysIndex, c.SysColor);
    // Force is needed because each row loads the same resource into the same slot; otherwise the
    // bitmap of the row before would stay.
    SetBackgroundBitmap(kGreyBitmap, BkgndSlot6, c.Grey, true);
    TSize size(0, 0);
    TBitmap* const bitmap = GetBackgroundBitmap(BkgndSlot6, &size);
    ASSERT_NE(bitmap, nullptr) << c.Grey;
    EXPECT_EQ(size, TSize(16, 16));
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(PixelOf(*bitmap, x, 5), c.Column[x]) << c.Grey << " column " << x;
    }
  }
  // The same resource again without force keeps the slot as it is.
  TBitmap* const before = GetBackgroundBitmap(BkgndSlot6);
  // The last row loaded with grey 100, so this request differs in its grey and is still ignored:
  // the resource number alone decides whether the slot is reloaded.
  SetBackgroundBitmap(kGreyBitmap, BkgndSlot6, 128);
  EXPECT_EQ(GetBackgroundBitmap(BkgndSlot6), before);
  SetBackgroundBitmap(0, BkgndSlot6, 0);
  EXPECT_EQ(GetBackgroundBitmap(BkgndSlot6), nullptr);
  // A missing resource leaves the slot empty.
  SetBackgroundBitmap(4242, BkgndSlot6, 128, true);
  EXPECT_EQ(GetBackgroundBitmap(BkgndSlot6), nullptr);
}

// A 16 x 16 bitmap whose every pixel tells where it is.
HBITMAP MakePositionBitmap() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  // A negative height makes the rows run from top to bottom in memory, so index y * 16 + x
  // addresses the pixel at (x, y).
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* const pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // A 32-bit DIB pixel holds red in bits 16 to 23, green in 8 to 15 and blue in the lowest
      // byte. Pixel (10, 3) becomes 0x641E4D. The largest value is 150, so no channel spills into
      // its neighbour.
      pixels[y * 16 + x] = (static_cast<std::uint32_t>(x * 10) << 16) | ((y * 10) << 8) | 77;
    }
  }
  return bitmap;
}

// Gives the same colour as MakePositionBitmap stores for (x, y), but as a COLORREF, which keeps
// red in the lowest byte.
COLORREF Source(int x, int y) {
  return RGB(x * 10, y * 10, 77);
}

TEST_F(TPaintTest, TilesAreAlignedWithTheContextsOrigin) {
  TBitmap tile(MakePositionBitmap(), OwnHandle);
  TScreenDC screen;
  TBitmap target(screen, 64, 32);
  TMemoryDC dc(target);
  // A new bitmap has no defined contents; black makes every pixel the tiling leaves alone read as
  // 0.
  dc.PatBlt(0, 0, 64, 32, BLACKNESS);
  CopyBitmapOverRect(dc, tile, TSize(16, 16), TRect(10, 10, 40, 20));
  struct TCase {
    int X;
    int Y;
    COLORREF Expected;
  };
  // Pixel (x, y) shows tile pixel (x mod 16, y mod 16), counted from the context's origin and not
  // from the rectangle's corner: (39, 19) gives (7, 3). The right and bottom edges, 40 and 20, lie
  // outside the filled area.
  TCase const cases[] = {
      {10, 10, Source(10, 10)},
      {15, 15, Source(15, 15)}, // the first 6 x 6 block
      {16, 10, Source(0, 10)},
      {10, 16, Source(10, 0)},
      {39, 19, Source(7, 3)},
      {40, 10, 0},
      {9, 10, 0},
      {20, 20, 0},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(GetPixel(dc, c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  }
}

TEST_F(TPaintTest, AnEmptySlotIsFilledWithTheShadowOrFaceColour) {
  TScreenDC screen;
  TBitmap target(screen, 8, 8);
  TMemoryDC dc(target);
  // False means that no bitmap was drawn, although the rectangle has been filled with a plain
  // colour. ErasingUsesTheBitmapThenTheColour relies on this difference.
  EXPECT_FALSE(PaintBitmapBackground(dc, BkgndShadow, TRect(0, 0, 4, 8)));
  EXPECT_FALSE(PaintBitmapBackground(dc, BkgndSlot3, TRect(4, 0, 8, 8)));
  EXPECT_EQ(GetPixel(dc, 1, 1), TColor::Sys3dShadow.GetValue());
  EXPECT_EQ(GetPixel(dc, 5, 1), TColor::Sys3dFace.GetValue());
  EXPECT_FALSE(PaintBitmapBackground(dc, BkgndNone, TRect(0, 0, 8, 8)));
  SetBackgroundBitmap(kGreyBitmap, BkgndSlot3, 0);
  EXPECT_TRUE(PaintBitmapBackground(dc, BkgndSlot3, TRect(0, 0, 8, 8)));
  // Column 1 of the grey bitmap is white, which shows that the bitmap covered the earlier shadow
  // fill.
  EXPECT_EQ(GetPixel(dc, 1, 1), 0xFFFFFFu);
}

TEST_F(TPaintTest, TheGraphicsTeardownEmptiesTheSlots) {
  SetBackgroundBitmap(kGreyBitmap, BkgndSlot10, 0);
  ASSERT_NE(GetBackgroundBitmap(BkgndSlot10), nullptr);
  TermThreadGdiResources();
  EXPECT_EQ(GetBackgroundBitmap(BkgndSlot10), nullptr);
  // Later tests run in the same process and need these resources again.
  InitThreadGdiResources();
}

// Records what the painting handlers see.
class TPaintProbe : public TWindow {
public:
  TPaintProbe() : TWindow(static_cast<TWindow*>(nullptr), "paint") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.W = 200;
    Attr.H = 150;
  }
  void Paint(TDC&, bool, TRect& area, TPrintHelper const*) override {
    ++Paints;
    Area = area;
  }
  // Notes the type and then lets the base class answer, so the tests still see the framework's own
  // brush and colours.
  HBRUSH EvCtlColor(HDC dc, HWND control, unsigned type) {
    Types.push_back(type);
    return TWindow::EvCtlColor(dc, control, type);
  }
  void EvSetRedraw(bool redraw) {
    Redraws.push_back(redraw);
    // Passes the message on, so that recording it does not stop its normal effect.
    DefaultProcessing();
  }
  void SetBitmap(int index) { BkgndBitmap = index; }
  int Paints = 0;
  TRect Area;
  std::vector<unsigned> Types;
  std::vector<bool> Redraws;
  DECLARE_RESPONSE_TABLE(TPaintProbe);
};
// The separate WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC messages both arrive at the one EvCtlColor
// entry, told apart by the type argument.
DEFINE_RESPONSE_TABLE1(TPaintProbe, TWindow)
EV_MESSAGE(0x0019, EvCtlColor, U_U_U_U),
    EV_MESSAGE(WM_SETREDRAW, EvSetRedraw, v_WPARAM), END_RESPONSE_TABLE;

TEST_F(TPaintTest, PaintGetsTheInvalidArea) {
  TPaintProbe window;
  ASSERT_TRUE(window.Create());
  // Gets the paint caused by creation out of the way before the counter is reset.
  UpdateWindow(window.GetHandle());
  window.Paints = 0;
  TRect const area(10, 10, 30, 20);
  ::InvalidateRect(window.GetHandle(), &area, FALSE);
  // UpdateWindow sends WM_PAINT straight to the window procedure, so Paint has already run when it
  // returns and no message loop is needed.
  UpdateWindow(window.GetHandle());
  EXPECT_EQ(window.Paints, 1);
  EXPECT_EQ(window.Area, area);
}

TEST_F(TPaintTest, ErasingUsesTheBitmapThenTheColour) {
  TScreenDC screen;
  TBitmap target(screen, 8, 8);
  TMemoryDC dc(target);
  auto erase = [&](TPaintProbe& window) {
    // Starts each erase from black, so a pixel that still reads 0 was not painted.
    dc.PatBlt(0, 0, 8, 8, BLACKNESS);
    return window.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()));
  };
  TPaintProbe window;
  ASSERT_TRUE(window.Create());
  window.SetBkgndColor(TColor(RGB(200, 10, 10)));
  EXPECT_EQ(erase(window), 1);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(200, 10, 10));
  window.SetBkgndColor(TColor::Transparent);
  // A transparent colour paints nothing, yet the answer is still 1, which tells Windows that
  // erasing is done.
  EXPECT_EQ(erase(window), 1);
  EXPECT_EQ(GetPixel(dc, 3, 3), 0u);
  // An empty slot fills but lets the colour paint over it.
  window.SetBitmap(BkgndSlot2);
  window.SetBkgndColor(TColor(RGB(0, 0, 200)));
  EXPECT_EQ(erase(window), 1);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 200));
  SetBackgroundBitmap(kGreyBitmap, BkgndSlot2, 0);
  EXPECT_EQ(erase(window), 1);
  // The window keeps its slot number, so filling the slot is enough: the bitmap's white column 1
  // now wins over the blue.
  EXPECT_EQ(GetPixel(dc, 1, 3), 0xFFFFFFu);
}

TEST_F(TPaintTest, ControlColoursComeFromTheBackgroundExceptForEditsAndLists) {
  TPaintProbe window;
  ASSERT_TRUE(window.Create());
  window.SetBkgndColor(TColor(RGB(0, 128, 0)));
  HWND const edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                  window.GetHandle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  HDC const dc = GetDC(edit);
  // The default procedure's answer serves as the reference: an edit must get the same brush in
  // spite of the green background.
  LRESULT const system =
      DefWindowProcA(window.GetHandle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(window.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(edit)),
            system);
  // The edit's handle is sent again on purpose; the message, not the control's class, selects the
  // treatment.
  auto* const brush = reinterpret_cast<HBRUSH>(window.SendMessage(
      WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  LOGBRUSH record{};
  ASSERT_NE(GetObjectA(brush, sizeof record, &record), 0);
  EXPECT_EQ(record.lbColor, RGB(0, 128, 0));
  // The text background must match the brush, or the text would stand in boxes of another colour.
  EXPECT_EQ(GetBkColor(dc), RGB(0, 128, 0));
  // The type is the message's distance from WM_CTLCOLORMSGBOX: 1 for the edit message, 6 for the
  // static one.
  EXPECT_EQ(window.Types, (std::vector<unsigned>{1, 6}));
  ReleaseDC(edit, dc);
}

TEST_F(TPaintTest, NestedStopRedrawSendsOneOffAndOneOn) {
  TPaintProbe window;
  ASSERT_TRUE(window.Create());
  {
    TStopRedraw outer(window);
    {
      TStopRedraw inner(window);
      EXPECT_EQ(window.GetStopRedrawCount(), 2);
    }
    // The end of the inner object only lowers the count from 2 to 1; drawing resumes when the
    // outer one brings it to 0.
    EXPECT_EQ(window.Redraws, (std::vector<bool>{false}));
  }
  EXPECT_EQ(window.Redraws, (std::vector<bool>{false, true}));
  EXPECT_EQ(window.GetStopRedrawCount(), 0);
}

// Records the paints that reach it and the window of their context.
class TPaintedClient : public TWindow {
public:
  TPaintedClient() : TWindow(static_cast<TWindow*>(nullptr), "painted") {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.W = 200;
    Attr.H = 100;
  }
  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    ++Paints;
    // Taken from the context itself, since it may belong to a window other than this one.
    PaintedWindow = WindowFromDC(dc.GetHDC());
  }
  int Paints = 0;
  HWND PaintedWindow = nullptr;
};

TEST_F(TPaintTest, AMinimisedFramePaintsThroughItsClient) {
  auto* client = new TPaintedClient;
  TFrameWindow frame(nullptr, "frame", client);
  frame.GetAttr().X = 30;
  frame.GetAttr().Y = 30;
  frame.GetAttr().W = 300;
  frame.GetAttr().H = 200;
  ASSERT_TRUE(frame.Create());
  ShowWindow(frame.GetHandle(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(frame.GetHandle()));
  // Creating and minimising may already have painted the client, so counting starts here.
  client->Paints = 0;
  SendMessageA(frame.GetHandle(), WM_PAINT, 0, 0);
  EXPECT_EQ(1, client->Paints);
  // The client does the drawing, but into a context that belongs to the frame.
  EXPECT_EQ(frame.GetHandle(), client->PaintedWindow);
}

} // namespace
