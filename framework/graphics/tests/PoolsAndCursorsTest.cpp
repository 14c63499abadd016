/*
 * Checks what the graphics code shares between its users: pooled off-screen bitmaps, a cache of
 * recently loaded cursors, and cursor and icon handles that a wrapper may or may not own. Pool and
 * cache outlive a single test, so the tests first bring them to a known point, by emptying the
 * pool or by loading more cursors than the cache holds. They then read counts, slots and entries
 * directly. Pictures from the resource modules are checked by size and by a few pixels.
 */
#include "foundation/system/TModule.h"
#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using GraphicsTest::TCommonRscScope;

namespace {

// A missing bitmap reads as 0 x 0, so it fails the size comparison instead of crashing the test.
TSize BitmapSize(TOutputBitmap const& output) {
  return output.GetBitmap() ? output.GetBitmap()->Size() : TSize(0, 0);
}

} // namespace

TEST(TOutputBitmapTest, PoolFitsRegrowsAndOverflows) {
  TScreenDC screen;
  // Earlier tests painted through the pool (value editors draw their lines
  // there): start from an empty one.
  TermBitmapPools();
  InitBitmapPools();
  int const slots = GetBitmapPoolCount();
  ASSERT_EQ(slots, 0) << "the pool starts empty";
  {
    // Both are alive at the same time, so they cannot share an entry and the pool gets two.
    TOutputBitmap small(screen, TSize(300, 200), "Label");
    TOutputBitmap large(screen, TSize(800, 600), "WavePane");
    EXPECT_EQ(BitmapSize(small), TSize(300, 200));
    EXPECT_EQ(BitmapSize(large), TSize(800, 600));
  }
  int smallSlot;
  {
    TOutputBitmap again(screen, TSize(300, 200));
    EXPECT_EQ(BitmapSize(again), TSize(300, 200)) << "the smallest fitting entry";
    // Remembered for the single-use check further down, which expects this same entry.
    smallSlot = again.GetSlot();
    // With the small entry busy, only 800 x 600 is free: it grows to 900 x 600.
    TOutputBitmap wider(screen, TSize(900, 500));
    // Each dimension grows on its own: the larger of 800 and 900 by the larger of 600 and 500. The
    // bitmap can therefore be bigger than the size asked for.
    EXPECT_EQ(BitmapSize(wider), TSize(900, 600));
    EXPECT_NE(wider.GetSlot(), smallSlot);
  }
  // Growing replaces the bitmap inside its entry, so there are still two.
  EXPECT_EQ(GetBitmapPoolCount(), 2);
  {
    std::vector<std::unique_ptr<TOutputBitmap>> busy;
    // Five held at once: two take the existing entries and three are new. Their sizes are not
    // checked, because a reused entry may be larger than 50 x 50.
    for (int i = 0; i < 5; ++i) {
      busy.push_back(std::make_unique<TOutputBitmap>(screen, TSize(50, 50)));
      EXPECT_GE(busy.back()->GetSlot(), 0);
    }
    TOutputBitmap sixth(screen, TSize(50, 50));
    // With five entries busy, the sixth gets a bitmap outside the pool. Slot -1 marks it, it has
    // exactly the size asked for, and the count stays at five.
    EXPECT_EQ(sixth.GetSlot(), -1);
    EXPECT_EQ(BitmapSize(sixth), TSize(50, 50));
    EXPECT_EQ(GetBitmapPoolCount(), 5);
  }
  EXPECT_EQ(GetBitmapPoolCount(), 5);
  {
    // Only two entries are large enough, 300 x 200 and 900 x 600, and the smaller one wins. The
    // final argument makes the entry give up its bitmap after use, though the slot remains.
    TOutputBitmap once(screen, TSize(300, 200), "Once", true);
    EXPECT_EQ(once.GetSlot(), smallSlot);
  }
  EXPECT_EQ(GetBitmapPoolEntrySize(smallSlot), TSize(0, 0)) << "released after use";

  // A view's paint: bitmap, memory DC, copy.
  TOutputBitmap output(screen, TSize(20, 10), "View");
  ASSERT_NE(output.GetBitmap(), nullptr);
  TMemoryDC dc(*output.GetBitmap());
  dc.FillSolidRect(TRect(0, 0, 20, 10), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(5, 5).GetValue(), RGB(1, 2, 3));
}

TEST(CursorTest, ProgramCursorsComeFromTheCommonModuleThroughTheCache) {
  ASSERT_NE(GraphicsTest::CommonResources(), nullptr);
  TCommonRscScope scope;
  TUIThreadData* const data = GetUIThreadData();
  bool const saved = data->UseColorCursors;
  data->UseColorCursors = true;
  HCURSOR const colour = ::LoadCursorA(GraphicsTest::CommonResources(), MAKEINTRESOURCEA(17016));
  ASSERT_NE(colour, nullptr);
  // Handles can be compared because the system returns the same shared cursor each time a resource
  // is loaded. The odd number 17015 gives its colour version 17016, and 17016 gives itself.
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(17015), colour);
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(17016), colour);
  data->UseColorCursors = false;
  // The coloured cursor was cached for this number a moment ago. It must not come back once colour
  // cursors are off.
  HCURSOR const plain = Uvelle::LoadFrameworkCursor(17015);
  EXPECT_NE(plain, colour);
  EXPECT_EQ(plain, ::LoadCursorA(GraphicsTest::CommonResources(), MAKEINTRESOURCEA(17015)));
  data->UseColorCursors = saved;

  // Numbers from 32000 stand for system cursors, here the arrow and the "no" sign. 32011 and 4242
  // have no cursor and give null.
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(32000), ::LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(32010), ::LoadCursorA(nullptr, IDC_NO));
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(32011), nullptr);
  EXPECT_EQ(Uvelle::LoadFrameworkCursor(4242), nullptr);

  HCURSOR loaded = nullptr;
  Uvelle::SetFrameworkCursor(32007, &loaded);
  EXPECT_EQ(loaded, ::LoadCursorA(nullptr, IDC_IBEAM));
  // Like the system's SetCursor, the call returns the cursor shown before, here the I-beam, while
  // the new one goes to the pointer argument.
  EXPECT_EQ(Uvelle::SetFrameworkCursor(32011, &loaded), ::LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(::GetCursor(), nullptr) << "a number without cursor hides it";

  // The drag cursor stays while it shows.
  ASSERT_NE(Uvelle::LoadFrameworkCursor(17014), nullptr);
  Uvelle::SetFrameworkCursor(17014);
  // A marker value that is only compared, never used as a cursor. Finding it unchanged shows that
  // the request was turned down before anything was loaded.
  HCURSOR untouched = reinterpret_cast<HCURSOR>(1);
  Uvelle::SetFrameworkCursor(17037, &untouched);
  EXPECT_EQ(untouched, reinterpret_cast<HCURSOR>(1));
  ::SetCursor(nullptr);
}

TEST(CursorTest, CursorsLoadedFromResourcesAreNotDestroyed) {
  HINSTANCE const module = GraphicsTest::CommonResources();
  { TCursor cursor(module, TResId(17017)); }
  HCURSOR const again = ::LoadCursorA(module, MAKEINTRESOURCEA(17017));
  ICONINFO info{};
  // GetIconInfo fails for a destroyed cursor. On success it creates bitmaps that the caller must
  // delete; the colour one is null for a monochrome cursor.
  ASSERT_TRUE(::GetIconInfo(again, &info)) << "the shared cursor survived its wrapper";
  ::DeleteObject(info.hbmMask);
  if (info.hbmColor) {
    ::DeleteObject(info.hbmColor);
  }
  // The inner wrapper only borrows the handle, but copying makes a new cursor that the copy owns
  // and may destroy.
  TCursor copy(nullptr, TCursor(again, BorrowHandle));
  EXPECT_TRUE(copy.GetOwnsHandle());
  EXPECT_NE(static_cast<HCURSOR>(copy), again);
}

TEST(CursorTest, RectangleHandlesAndTheCacheSize) {
  // With eight handles, opposite corners share a cursor: 0 with 4, and 2 with 6. The meaning of a
  // number depends on the mode, so handle 2 gives 32005 among eight and 32003 among four. A number
  // outside the mode's range falls back to the arrow, 32000.
  struct {
    int Handle;
    TRect::EHandleMode Mode;
    int Cursor;
  } const cases[] = {
      {0, TRect::eEightHandles, 32006},     {4, TRect::eEightHandles, 32006},
      {1, TRect::eEightHandles, 32003},     {2, TRect::eEightHandles, 32005},
      {6, TRect::eEightHandles, 32005},     {7, TRect::eEightHandles, 32004},
      {9, TRect::eEightHandles, 32000},     {2, TRect::eFourHandles, 32003},
      {3, TRect::eFourHandles, 32004},      {5, TRect::eFourHandles, 32000},
      {0, TRect::eLeftRightHandles, 32004}, {1, TRect::eTopBottomHandles, 32003},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(GetCursorIdFromRectHandle(c.Handle, c.Mode), c.Cursor) << c.Handle << " " << c.Mode;
  }
  // 21 distinct numbers: the first falls off the end of the 20 entries.
  for (int n = 32000; n <= 32010; ++n) {
    Uvelle::LoadFrameworkCursor(n);
  }
  for (int n = 40000; n < 40010; ++n) {
    Uvelle::LoadFrameworkCursor(n);
  }
  TGdiThreadState const* const state = GetGdiThreadState();
  ASSERT_EQ(state->CursorCount, 20);
  // The newest entry comes first. 32000 was loaded first and has dropped out, which leaves 32001
  // in the last place.
  EXPECT_EQ(state->CursorCache[0].Number, 40009);
  EXPECT_EQ(state->CursorCache[19].Number, 32001);
}

TEST(IconTest, SystemIconsAreNotOwnedAndSizesAreMeasured) {
  TIcon system(nullptr, TResId(reinterpret_cast<char const*>(IDI_APPLICATION)));
  ASSERT_NE(static_cast<HICON>(system), nullptr);
  // The system's icon is shared and must not be destroyed; one loaded from a module belongs to its
  // wrapper.
  EXPECT_FALSE(system.GetOwnsHandle());
  TIcon quarters(GraphicsTest::TestResources(), TResId(100));
  ASSERT_NE(static_cast<HICON>(quarters), nullptr);
  EXPECT_TRUE(quarters.GetOwnsHandle());
  EXPECT_EQ(quarters.GetSize(), TSize(32, 32));
  TIcon copy(nullptr, quarters);
  EXPECT_EQ(copy.GetSize(), TSize(32, 32));
  // The copy has the same picture but a handle of its own, and the comparison tells them apart.
  EXPECT_FALSE(copy == quarters);
  GraphicsTest::TCanvas canvas(32, 32);
  EXPECT_TRUE(canvas.DC().DrawIconEx(0, 0, quarters));
  // One point in the middle of each 16 x 16 quarter, so a flipped or shifted picture would show.
  EXPECT_EQ(canvas.Pixel(8, 8), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(24, 8), RGB(0, 255, 0));
  EXPECT_EQ(canvas.Pixel(8, 24), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(24, 24), RGB(0, 255, 255));
}

TEST(CommonPicturesTest, BarDialogAndBoxPicturesLoadAtTheSizesTheirUsersExpect) {
  // Glyphs lie on light grey, the face colour that glyph buttons recolour;
  // the others fill their whole cell.
  struct TPicture {
    int Id;
    TSize Size;
    bool OnFace;
  };
  TPicture const bitmaps[] = {
      {22025, TSize(16, 16), true}, {22026, TSize(11, 11), true}, {22027, TSize(16, 8), false},
      {22028, TSize(16, 8), false}, {22029, TSize(8, 16), false}, {22030, TSize(9, 9), true},
      {22040, TSize(12, 10), true}, {22041, TSize(10, 7), true},  {22209, TSize(9, 6), true},
      {23016, TSize(12, 12), true}, {23017, TSize(12, 12), true},
  };
  HINSTANCE const module = GraphicsTest::CommonResources();
  for (TPicture const& picture : bitmaps) {
    SCOPED_TRACE(picture.Id);
    TBitmap bitmap(module, TResId(picture.Id));
    ASSERT_NE(static_cast<HBITMAP>(bitmap), nullptr);
    EXPECT_EQ(bitmap.Size(), picture.Size);
    if (picture.OnFace) {
      TMemoryDC pixels(bitmap);
      // The corner has to be exactly this grey, since recolouring looks for that colour.
      EXPECT_EQ(::GetPixel(pixels, 0, 0), RGB(192, 192, 192));
    }
  }
  // Icons: 32 x 32, their corners transparent, a picture in between: drawn
  // on white and on black, the opaque pixels come out the same.
  for (int const id : {16012, 16026, 16027, 16028, 16029}) {
    SCOPED_TRACE(id);
    TIcon icon(module, TResId(id));
    ASSERT_NE(static_cast<HICON>(icon), nullptr);
    EXPECT_EQ(icon.GetSize(), TSize(32, 32));
    // A canvas starts out white, so only the second one needs filling.
    GraphicsTest::TCanvas white(32, 32);
    GraphicsTest::TCanvas black(32, 32);
    ::PatBlt(black.DC(), 0, 0, 32, 32, BLACKNESS);
    EXPECT_TRUE(white.DC().DrawIconEx(0, 0, icon));
    EXPECT_TRUE(black.DC().DrawIconEx(0, 0, icon));
    // A transparent corner shows the ground behind it, and so differs between the two canvases.
    EXPECT_NE(white.Pixel(0, 0), black.Pixel(0, 0));
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Adds 1 for each pixel that is the same on both grounds. More than 400 of the 1024 must
        // match, so an empty icon fails.
        opaque += white.Pixel(x, y) == black.Pixel(x, y);
      }
    }
    EXPECT_GT(opaque, 400);
  }
}
