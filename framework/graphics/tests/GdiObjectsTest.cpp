/*
 * Checks the colour, brush, pen, font and error-text classes against real GDI calls, together with
 * the per-thread state behind them. Two mechanisms run through most of the pen and brush tests: a
 * table that counts references per GDI handle, where RefCount answers -1 for a handle it does not
 * know, and caches that hold one reference of their own to what they keep. An object's expected
 * count is therefore its live wrappers and DC selections plus one while a cache holds it. Several
 * tests change state that outlives them, such as the system colour override, the measured font
 * heights and the thread's GDI resources, so they put back what they can before ending.
 */
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using GraphicsTest::TCanvas;

TEST(TColorTest, ValuesKindsAndCounts) {
  // COLORREF keeps red in the low byte, so red 1, green 2, blue 3 reads as 0x030201.
  EXPECT_EQ(TColor(1, 2, 3).GetValue(), 0x030201u);
  EXPECT_EQ(TColor(7).GetStoredValue(), 0x01000007u); // an int is a palette index
  EXPECT_TRUE(TColor::None == TColor(static_cast<COLORREF>(0xFF000000u)));
  EXPECT_TRUE(TColor::Transparent.IsSpecialColor());
  EXPECT_TRUE(TColor::Sys3dFace.IsSysColor());
  EXPECT_EQ(TColor::Sys3dLightEdge, TColor::Sys3dHilight);
  // White is 0xFFFFFF and the inverse flips those 24 bits, which leaves 0 with no kind bits in the
  // top byte.
  EXPECT_EQ(TColor::White.GetInverse().GetStoredValue(), 0u);
  EXPECT_EQ(TColor::Sys3dFace.GetValue(true), ::GetSysColor(COLOR_BTNFACE));

  // From 16 bits up there is no colour table, hence 0 colours; a depth the function does not know
  // answers -1, so callers have to tell the two apart.
  struct {
    std::uint16_t Bits;
    int Colors;
  } const counts[] = {{1, 2},  {4, 16}, {8, 256}, {16, 0}, {24, 0},
                      {32, 0}, {2, -1}, {0, -1},  {5, -1}};
  for (auto const& c : counts) {
    EXPECT_EQ(NColors(c.Bits), c.Colors) << c.Bits;
  }
  // The depth is the smallest whose palette can hold the colours: 16 still fits 4 bits, 17 needs
  // 8, and 257 is past a byte and goes to 16.
  struct {
    long Colors;
    std::uint16_t Bits;
  } const bits[] = {{2, 1},   {3, 4},    {16, 4},     {17, 8},
                    {256, 8}, {257, 16}, {65536, 16}, {65537, 24}};
  for (auto const& b : bits) {
    EXPECT_EQ(NBits(b.Colors), b.Bits) << b.Colors;
  }
}

// Index 30 is COLOR_MENUBAR, so the first two reads ask for the same colour in two ways. Setting
// it, or setting -1, must neither store anything nor throw the switch that the next test needs
// untouched.
TEST(TColorTest, SystemColourIndicesOutsideTheTableAreTheSystems) {
  bool const before = UseAltSystemColors();
  SetSystemColor(30, RGB(1, 2, 3));
  SetSystemColor(-1, RGB(1, 2, 3));
  EXPECT_EQ(GetSystemColor(30), ::GetSysColor(30));
  EXPECT_EQ(GetSystemColor(COLOR_MENUBAR), ::GetSysColor(COLOR_MENUBAR));
  EXPECT_EQ(UseAltSystemColors(), before);
}

// Overriding a system colour switches the framework's colours for good, so
// everything that depends on the switch is checked here in order.
TEST(TColorTest, OverriddenSystemColourReachesBrushesAndDibs) {
  // Stops here if the switch is already thrown, because the system brush expected just below is
  // handed out only while the framework still uses the system's colours.
  ASSERT_FALSE(UseAltSystemColors());
  {
    TBrush face(TColor::Sys3dFace, false);
    EXPECT_EQ(face.GetHandle(), ::GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_FALSE(face.GetOwnsHandle());
    EXPECT_TRUE(TColor::Sys3dFace == ::GetSysColor(COLOR_BTNFACE));
  }
  // Read before the override, both to compare with GetValue(true), which goes on asking the
  // system, and to restore the entry at the end.
  COLORREF const system = ::GetSysColor(COLOR_BTNFACE);
  COLORREF const v = RGB(12, 34, 56);
  SetSystemColor(COLOR_BTNFACE, v);
  EXPECT_EQ(TColor::Sys3dFace.GetValue(), v);
  EXPECT_EQ(TColor::Sys3dFace.GetValue(true), system);
  {
    TBrush face(TColor::Sys3dFace, false);
    // With the override in force the system's brush would paint the wrong colour, so a brush of
    // the framework's own is made, counted and cached. Passing true as the second argument still
    // gets the system's brush.
    EXPECT_NE(face.GetHandle(), ::GetSysColorBrush(COLOR_BTNFACE));
    LOGBRUSH record{};
    ASSERT_TRUE(face.GetObjectA(record));
    EXPECT_EQ(record.lbColor, v);
    EXPECT_EQ(TGdiObject::RefCount(face.GetHandle()), 2); // cache entry and wrapper
    TBrush real(TColor::Sys3dFace, true);
    EXPECT_EQ(real.GetHandle(), ::GetSysColorBrush(COLOR_BTNFACE));

    // Entries 3 and 5 get the same light gray to show that mapping stops at the first match: 3
    // becomes the overridden face colour and 5 stays. The light yellow in entry 6 takes the
    // background passed in.
    TDib dib(2, 2, 16);
    dib.SetColor(3, TColor::LtGray);
    dib.SetColor(5, TColor::LtGray);
    dib.SetColor(6, TColor::LtYellow);
    TColor const background(RGB(9, 8, 7));
    dib.MapUIColors(TDib::MapFace, &background);
    EXPECT_EQ(dib.GetColor(3).GetValue(), v);
    EXPECT_EQ(dib.GetColor(5).GetValue(), TColor::LtGray.GetValue()); // only the first
    EXPECT_EQ(dib.GetColor(6).GetValue(), background.GetValue());
  }
  // Puts the face colour back for later tests; the switch itself stays thrown.
  SetSystemColor(COLOR_BTNFACE, system);
}

TEST(HandleTableTest, PensShareOneCountedHandle) {
  HANDLE handle = nullptr;
  {
    TPen a(TColor(255, 1, 2), 1, 0);
    TPen b(TColor(255, 1, 2), 1, 0);
    handle = a.GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(b.GetHandle(), handle);
    // Three references: the pen cache and the wrappers a and b. The copy adds a fourth without
    // creating another GDI pen.
    EXPECT_EQ(TGdiObject::RefCount(handle), 3);
    TPen copy(a);
    EXPECT_EQ(TGdiObject::RefCount(handle), 4);
  }
  // The wrappers are gone and the cache's reference remains, so GDI still recognises the handle.
  EXPECT_EQ(TGdiObject::RefCount(handle), 1);
  EXPECT_NE(::GetObjectType(handle), 0u);
}

TEST(HandleTableTest, LastReferenceDeletesAndUnknownHandlesAreIgnored) {
  HPEN const pen = ::CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  // RefAdd enters the pen with a count of 1, so the single RefDec below brings it to zero, which
  // deletes the GDI object and drops the table entry.
  TGdiObject::RefAdd(pen, TGdiObject::Pen);
  EXPECT_EQ(TGdiObject::RefCount(pen), 1);
  TGdiObject::RefDec(pen, false);
  EXPECT_EQ(TGdiObject::RefCount(pen), -1);
  EXPECT_EQ(::GetObjectType(pen), 0u);

  HBRUSH const brush = ::CreateSolidBrush(RGB(3, 2, 1));
  EXPECT_EQ(TGdiObject::RefCount(brush), -1);
  // The brush was never entered in the table. RefDec must not delete it and RefInc must not enter
  // it, so the count stays -1 and the object stays alive.
  TGdiObject::RefDec(brush, true);
  TGdiObject::RefInc(brush);
  EXPECT_EQ(TGdiObject::RefCount(brush), -1);
  EXPECT_NE(::GetObjectType(brush), 0u);
  TGdiObject::RefAdd(nullptr, TGdiObject::Brush);
  EXPECT_EQ(TGdiObject::RefFind(nullptr), nullptr);
  TGdiObject::RefAdd(brush, TGdiObject::Brush);
  TGdiObject::RefRemove(brush);
  EXPECT_EQ(TGdiObject::RefCount(brush), -1);
  EXPECT_NE(::GetObjectType(brush), 0u); // removed, not deleted
  ::DeleteObject(brush);
}

// The cache holds 20 entries, new ones going in at the front, and this test follows their
// positions. A hit in the back half (10 to 19) moves the entry to position 0, a hit in the front
// half leaves it alone. The steps build on each other: moving one brush changes the positions that
// the next step expects.
TEST(HandleTableTest, EvictionKeepsHeldBrushesAndBackHalfHitsClimb) {
  TGdiHandleCache<TBrushKey>& cache = *GetGdiThreadState()->BrushCache;
  auto key = [](int i) { return TBrushKey{LOGBRUSH{BS_SOLID, RGB(200, 7, i), 0}}; };
  auto held = std::make_unique<TBrush>(TColor(RGB(200, 7, 0)), -1);
  // Each wrapper dies at the end of its turn, so brushes 1 to 19 are kept by the cache alone,
  // while brush 0 also has `held`. Twenty new brushes push out whatever earlier tests left behind,
  // which puts brush i at position 19 - i.
  for (int i = 1; i < 20; ++i) {
    TBrush brush(TColor(RGB(200, 7, i)), -1);
  }
  ASSERT_EQ(cache.GetCount(), 20);
  EXPECT_EQ(cache.Find(key(0)), 19);
  EXPECT_EQ(cache.Find(key(19)), 0);

  // Position 12 holds brush 7: a hit moves it to the front.
  ASSERT_EQ(cache.Find(key(7)), 12);
  { TBrush again(TColor(RGB(200, 7, 7)), -1); }
  // Moving brush 7 from 12 to 0 shifts the entries before it back by one, so brush 11 goes from 8
  // to 9.
  EXPECT_EQ(cache.Find(key(7)), 0);
  // Position 9 is in the front half: a hit leaves it in place.
  ASSERT_EQ(cache.Find(key(11)), 9);
  { TBrush again(TColor(RGB(200, 7, 11)), -1); }
  EXPECT_EQ(cache.Find(key(11)), 9);

  // The 21st distinct brush evicts the last entry, brush 0, which the
  // wrapper still holds.
  { TBrush brush(TColor(RGB(200, 7, 20)), -1); }
  EXPECT_EQ(cache.Find(key(0)), -1);
  // Eviction gives up the cache's reference and no more. The wrapper's own one keeps the handle
  // valid, as the fill below proves, and releasing it finally deletes the brush.
  EXPECT_EQ(TGdiObject::RefCount(held->GetHandle()), 1);
  TCanvas canvas(4, 4);
  EXPECT_TRUE(canvas.DC().FillRect(TRect(0, 0, 4, 4), *held));
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(200, 7, 0));
  HANDLE const handle = held->GetHandle();
  held.reset();
  EXPECT_EQ(::GetObjectType(handle), 0u);
}

TEST(PenTest, StockCachedAndExtendedPens) {
  EXPECT_EQ(TPen(TColor::Black, 1, 0).GetHandle(), ::GetStockObject(BLACK_PEN));
  EXPECT_EQ(TPen(TColor::White, 1, 0).GetHandle(), ::GetStockObject(WHITE_PEN));
  // A system colour does not take the stock pen, even where its current value is black; it gets a
  // counted pen, held by the cache and this wrapper.
  TPen windowText(TColor::SysWindowText, 1, 0);
  EXPECT_NE(windowText.GetHandle(), ::GetStockObject(BLACK_PEN));
  EXPECT_EQ(TGdiObject::RefCount(windowText.GetHandle()), 2);
  TPen wide(TColor::Black, 2, 0);
  // LOGPEN stores the width as a POINT of which only x counts, so the cache key for a pen 2 wide
  // is {2, 0}.
  EXPECT_NE(GetGdiThreadState()->PenCache->Find(TPenKey{LOGPEN{PS_SOLID, {2, 0}, 0}}), -1);

  LOGBRUSH const brush{BS_SOLID, RGB(0, 0, 255), 0};
  // The two patterns differ only in the last gap, 2 against 3. The dash lengths must be part of
  // the cache key, or b would be given a's pen.
  DWORD const dashA[] = {4, 2};
  DWORD const dashB[] = {4, 3};
  TPen a(PS_GEOMETRIC | PS_USERSTYLE, 2, brush, 2, dashA);
  TPen a2(PS_GEOMETRIC | PS_USERSTYLE, 2, brush, 2, dashA);
  TPen b(PS_GEOMETRIC | PS_USERSTYLE, 2, brush, 2, dashB);
  ASSERT_NE(a.GetHandle(), nullptr);
  EXPECT_EQ(a.GetHandle(), a2.GetHandle());
  EXPECT_NE(a.GetHandle(), b.GetHandle());
}

TEST(BrushTest, HatchPatternsPaintFromTheTopLeft) {
  TCanvas canvas(8, 8);
  THatch8x8Brush checker(THatch8x8Brush::Hatch11F1, TColor::White, TColor::Black);
  canvas.DC().FillRect(TRect(0, 0, 8, 8), checker);
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.Pixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(0, 1), RGB(0, 0, 0));

  // Hatch13F1's top row is 88: pixels 0 and 4 set.
  THatch8x8Brush diagonal(THatch8x8Brush::Hatch13F1, TColor::LtRed, TColor::White);
  canvas.DC().FillRect(TRect(0, 0, 8, 8), diagonal);
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(4, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(diagonal.GetForeColor(), RGB(255, 0, 0));
}

TEST(BrushTest, ReconstructLeavesASelectedHandleToTheDC) {
  TCanvas canvas(8, 8);
  THatch8x8Brush brush(THatch8x8Brush::Hatch22F1, TColor::White, TColor::Black);
  HANDLE const old = brush.GetHandle();
  canvas.DC().Select(brush);
  brush.Reconstruct(THatch8x8Brush::Hatch22B1, TColor::LtBlue, TColor::White);
  EXPECT_NE(brush.GetHandle(), old);
  // Reconstruct gives up the wrapper's reference to the old handle, and the one left belongs to
  // the DC that has it selected. RestoreBrush releases that last one, and only then is the old
  // brush deleted.
  EXPECT_EQ(TGdiObject::RefCount(old), 1);
  EXPECT_NE(::GetObjectType(old), 0u);
  canvas.DC().RestoreBrush();
  EXPECT_EQ(::GetObjectType(old), 0u);
  EXPECT_EQ(brush.GetBackColor(), RGB(255, 255, 255));
}

TEST(FontTest, CacheKeysAndInterfaceFonts) {
  TFont a("Arial", -12);
  TFont b("Arial", -12);
  TFont lower("arial", -12);
  ASSERT_NE(a.GetHandle(), nullptr);
  EXPECT_EQ(a.GetHandle(), b.GetHandle());
  // The key compares face names by case, so "arial" gets a handle of its own although GDI itself
  // ignores case.
  EXPECT_NE(a.GetHandle(), lower.GetHandle());

  // 9 lies beyond the last interface font, and such a type falls back to the stock GUI font.
  EXPECT_EQ(GetFont(static_cast<EFontType>(9)).GetHandle(), ::GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(GetFont(FontGui).GetHandle(), ::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA bold{};
  ASSERT_TRUE(GetFont(FontGuiBold).GetObjectA(bold));
  EXPECT_EQ(bold.lfWeight, 700);
  ASSERT_TRUE(GetFont(FontLargeBold).GetObjectA(bold));
  EXPECT_EQ(bold.lfWeight, 700);
  EXPECT_EQ(bold.lfHeight, -12);
  EXPECT_STREQ(GetFont(FontSmall).GetFaceName().c_str(), "Small Fonts");

  // LOGFONT has room for 32 characters including the terminator, so a 40-character name is cut to
  // its first 31.
  char const* const longFace = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; // 40 characters
  TFont longFont(longFace, -10);
  EXPECT_EQ(std::string(longFont.GetFaceName().c_str()), std::string(longFace, 31));
}

TEST(FontTest, HeightsAndBestFont) {
  TScreenDC screen;
  int const dpi = screen.GetDeviceCaps(LOGPIXELSY);
  EXPECT_EQ(TFont::LogicalHeightFromPixelSize(12), ::MulDiv(12, dpi, 72));
  if (dpi == 96) {
    // At 96 dots per inch 12 points give 12 * 96 / 72 = 16.
    EXPECT_EQ(TFont::LogicalHeightFromPixelSize(12), 16);
  }
  EXPECT_EQ(TFont::LogicalHeightFromPixelSize(12), ::MulDiv(12, dpi, 72)); // from the cache
  std::unique_ptr<TFont> pixel(TFont::CreateWithPixelHeight("Arial", 12));
  LOGFONTA record{};
  ASSERT_TRUE(pixel->GetObjectA(record));
  // A negative lfHeight asks GDI for the character height rather than the cell height, hence the
  // minus sign.
  EXPECT_EQ(record.lfHeight, -::MulDiv(12, dpi, 72));

  EXPECT_GT(GetFontHeight(FontGui), 0);
  EXPECT_EQ(GetFontHeight(FontGui), GetFont(FontGui).GetHeight());
  EXPECT_GT(GetDefaultFontAverageWidth(), 0);

  // The four heights stand for the small, medium, large and GUI fonts, types 0, 1, 3 and 5; the
  // bold types are not chosen. The tallest that fits wins: 12 takes the 11 high type 0, 15 takes
  // type 3, 40 takes type 5. Nothing fits 10, which answers -1 if that is allowed and type 0
  // otherwise.
  SetMeasuredFontHeights(11, 13, 15, 16);
  struct {
    int Height;
    bool AllowNone;
    int Type;
  } const cases[] = {{10, true, -1}, {10, false, 0}, {12, true, 0},
                     {13, true, 1},  {15, true, 3},  {40, true, 5}};
  for (auto const& c : cases) {
    EXPECT_EQ(GetBestFontForHeight(c.Height, c.AllowNone), c.Type) << c.Height;
  }
  // Clears the invented heights so that they do not outlast this test.
  SetMeasuredFontHeights(0, 0, 0, 0);
}

TEST(TXGdiTest, TextsComeFromTheLibrarysOwnTable) {
  // A null handle prints as a plain 0: handles are written in upper-case hexadecimal without
  // prefix or padding.
  TXGdi dib(kInvalidDibText, nullptr);
  EXPECT_STREQ(dib.why().c_str(), "Internal error: Invalid DIB handle 0");
  EXPECT_EQ(dib.GetErrorCode(), static_cast<unsigned>(kInvalidDibText));
  // Going through an unsigned integer keeps a 64-bit handle from being sign-extended, which would
  // print leading Fs.
  HANDLE const big = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0xABCDEF12u));
  EXPECT_STREQ(TXGdi::Msg(kGdiDeleteText, big).c_str(),
               "Internal error: GDI object ABCDEF12 delete failure");
  EXPECT_STREQ(TXGdi().why().c_str(), "Internal error: GDI failure");
  try {
    TXGdi::Raise(kGdiFileReadText);
    // Reached only if Raise returns, which it must not do.
    FAIL();
  } catch (TXGdi const& e) {
    EXPECT_STREQ(e.why().c_str(), "Internal error: GDI file read failure");
  }
}

TEST(GdiResourcesTest, TeardownFreesAndStartUpRemakes) {
  ASSERT_NE(GetSharedUIResources(), nullptr);
  TermThreadGdiResources();
  EXPECT_EQ(GetGdiThreadState(), nullptr);
  EXPECT_EQ(GetSharedUIResources(), nullptr);
  // With the state gone there is no table to ask, and the count answers -1 as for an unknown
  // handle instead of failing.
  EXPECT_EQ(TGdiObject::RefCount(::GetStockObject(BLACK_PEN)), -1);
  InitThreadGdiResources();
  // Fetched after the restart, since the earlier state no longer exists.
  TGdiThreadState* const state = GetGdiThreadState();
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state->HandleTable, nullptr);
  EXPECT_NE(state->CursorCache, nullptr);
  EXPECT_NE(state->MemoryDCPool, nullptr);
  ASSERT_NE(GetSharedUIResources(), nullptr);
  // The dither brush's colours are those of the framework at start-up.
  EXPECT_EQ(GetSharedUIResources()->DitherBrush.GetForeColor(), TColor::Sys3dFace.GetValue());
  // The exclusive or flips the three colour bytes: a face of 0xC0C0C0 would give 0x3F3F3F.
  EXPECT_EQ(GetSharedUIResources()->InvertedDitherBrush.GetForeColor(),
            TColor::Sys3dFace.GetValue() ^ 0xFFFFFFu);
  // Every interface font but the stock one came through the font cache.
  EXPECT_EQ(state->FontCache->GetCount(), 6);
}
