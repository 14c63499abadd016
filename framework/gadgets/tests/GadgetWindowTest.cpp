/*
 * Checks gadgets and the windows that hold them, first without creating a window (margins,
 * borders, list order, hit testing, layout, capture) and then with bars created on a host (size,
 * repainting, tooltips, mouse routing, bitmaps, embedded controls). The layout tests have
 * LayoutGadgets fill a TLayoutInfo and compare its rectangles with places worked out by hand. That
 * works because TBox has a fixed size; it also logs the mouse events that reach it, which the
 * routing test reads. Tests on a bar insert gadgets before Create where the first layout matters,
 * and pump messages before they look at what arrives later.
 */
#include "framework/controls/TEdit.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCelArray.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UvelleTest;

// A gadget of a fixed size that records what reaches it.
class TBox : public TGadget {
public:
  TBox(int w, int h, int id = 1, TBorderStyle style = None) : TGadget(id, style) {
    // With shrink-wrapping off on both axes the desired size is the size set on the next line, so
    // the layout tests can rely on it.
    SetShrinkWrap(false, false);
    SetSize(TSize(w, h));
  }
  void LButtonDown(unsigned modKeys, TPoint& point) override {
    // Logged before the base class is called, so the entry does not depend on what the base does
    // with the press or its point.
    Events.push_back('D');
    Points.push_back(point);
    TGadget::LButtonDown(modKeys, point);
  }
  void LButtonUp(unsigned modKeys, TPoint& point) override {
    Events.push_back('U');
    TGadget::LButtonUp(modKeys, point);
  }
  void MouseEnter(unsigned modKeys, TPoint& point) override {
    Events.push_back('E');
    TGadget::MouseEnter(modKeys, point);
  }
  void MouseLeave(unsigned modKeys, TPoint& point) override {
    Events.push_back('L');
    TGadget::MouseLeave(modKeys, point);
  }
  // One letter for each call, in order of arrival: D press, U release, E enter, L leave.
  std::vector<char> Events;
  // Where each press came, measured from the gadget's own corner.
  std::vector<TPoint> Points;
};

// A bar that counts its layout sessions.
class TCountingBar : public TGadgetWindow {
public:
  explicit TCountingBar(TWindow* parent, TTileDirection direction = Horizontal)
      : TGadgetWindow(parent, direction) {}
  void LayoutSession() override {
    ++Sessions;
    TGadgetWindow::LayoutSession();
  }
  int Sessions = 0;
};

int FontHeightOf(TFont& font) {
  HDC const dc = GetDC(nullptr);
  // Text metrics describe the font selected in the DC. The old font is put back before the DC is
  // released, so the tested font is not left selected in it.
  HGDIOBJ const old = SelectObject(dc, font.GetGdiHandle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

TEST(GadgetMargins, LayoutUnitsAreEighthsOfTheFontHeightRoundedAndBorderUnitsMetrics) {
  struct TCase {
    TGadgetMargins Margins;
    int Height;
    int Left, Right, Top, Bottom;
  };
  int const cx = GetSystemMetrics(SM_CXBORDER);
  int const cy = GetSystemMetrics(SM_CYBORDER);
  // In layout units 4 at height 13 is 4 * 13 / 8 = 6.5, rounded to 7; 1 is 1.6 and gives 2; 2 is
  // 3.25 and gives 3. The pixel margin of 300 is expected back as 44, which is 300 - 256: only its
  // low eight bits survive, while -2 keeps its sign.
  TCase const cases[] = {
      {TGadgetMargins(TGadgetMargins::LayoutUnits, 8, 8, 4, 4), 13, 13, 13, 7, 7},
      {TGadgetMargins(TGadgetMargins::LayoutUnits, -1, 0, 1, 2), 13, -1, 0, 2, 3},
      {TGadgetMargins(TGadgetMargins::Pixels, 3, -2, 300, 0), 13, 3, -2, 44, 0},
      {TGadgetMargins(TGadgetMargins::BorderUnits, 2, 1, 3, 0), 13, 2 * cx, cx, 3 * cy, 0},
  };
  for (TCase const& c : cases) {
    int l = 0;
    int r = 0;
    int t = 0;
    int b = 0;
    c.Margins.GetPixels(l, r, t, b, c.Height);
    EXPECT_EQ(TRect(l, t, r, b), TRect(c.Left, c.Top, c.Right, c.Bottom)) << c.Margins.Units;
  }
  TGadgetMargins odd(static_cast<TGadgetMargins::TUnits>(7), 1, 1, 1, 1);
  // A value that none of the margins would give, so it shows whether GetPixels wrote anything.
  int l = 42;
  int r = 42;
  int t = 42;
  int b = 42;
  odd.GetPixels(l, r, t, b, 13);
  EXPECT_EQ(TRect(42, 42, 42, 42), TRect(l, t, r, b)) << "an unknown unit leaves them alone";
}

TEST(Gadget, StylesSetBorderWidthsAndAGadgetOutsideAWindowHasNoOuterSizes) {
  struct TCase {
    TGadget::TBorderStyle Style;
    int Width;
  };
  // The last case is a number that none of the other styles listed here has; it must give no
  // border.
  for (TCase const c : {TCase{TGadget::None, 0}, TCase{TGadget::Plain, 1},
                        TCase{TGadget::Recessed, 1}, TCase{TGadget::Embossed, 2},
                        TCase{TGadget::WndRecessed, 2}, TCase{TGadget::TBorderStyle(12), 0}}) {
    TGadget gadget(5, c.Style);
    EXPECT_EQ(c.Width, gadget.GetBorders().Left);
    EXPECT_EQ(c.Width, gadget.GetBorders().Bottom);
    // Starting from 1 shows that the sizes are really set to zero and not merely left alone.
    int l = 1;
    int r = 1;
    int t = 1;
    int b = 1;
    gadget.GetOuterSizes(l, r, t, b);
    EXPECT_EQ(0, l + r + t + b);
  }
  TBox box(30, 12);
  TSize desired;
  box.GetDesiredSize(desired, true);
  EXPECT_EQ(TSize(30, 12), desired) << "without shrink-wrapping, the current size";
  EXPECT_EQ(5, TGadget(5).GetAltCommand());
}

TEST(Gadget, ReservedIdsAreTheFrameworksOwn) {
  // Tries both ends of the range from 30000 to 30999 and a number inside it; the second loop tries
  // the neighbours just outside. Of the small numbers tried, 0 and -1 are reserved, but 1 and -2
  // are not.
  for (int id : {0, -1, 30000, 30500, 30999}) {
    EXPECT_TRUE(TGadget::IsReservedId(id)) << id;
  }
  for (int id : {1, -2, 29999, 31000}) {
    EXPECT_FALSE(TGadget::IsReservedId(id)) << id;
  }
}

TEST(GadgetList, InsertsAroundSiblingsRemovesAndMovesWholeLists) {
  TGadgetWindow window;
  auto* const a = new TBox(10, 10, 1);
  auto* const b = new TBox(10, 10, 2);
  auto* const c = new TBox(10, 10, 3);
  window.InsertGadget(*a);
  window.InsertGadget(*c);
  // Without a placement a gadget goes to the end, and Before without a sibling puts it at the
  // front. The order becomes first, a, b, c, with the ids 0, 1, 2, 3.
  window.InsertGadget(*b, TGadgetList::Before, c);
  auto* const first = new TBox(10, 10, 0);
  window.InsertGadget(*first, TGadgetList::Before);
  ASSERT_EQ(4, window.GadgetCount());
  EXPECT_EQ(first, window[0]);
  EXPECT_EQ(b, window[2]);
  EXPECT_EQ(c, window.GadgetWithId(3));
  EXPECT_EQ(&window, b->GetGadgetWindow());

  TBox stranger(5, 5, 9);
  // The stranger is in no list, so nothing may be removed and the answer is null.
  EXPECT_EQ(nullptr, window.Remove(stranger));
  EXPECT_EQ(4, window.GadgetCount());
  b->SetSize(TSize(10, 10));
  // Removal gives the gadget back without deleting it, which lets b go into another window below.
  EXPECT_EQ(b, window.Remove(*b));
  EXPECT_EQ(3, window.GadgetCount());
  EXPECT_EQ(nullptr, b->GetGadgetWindow());
  EXPECT_EQ(TPoint(0, 0), b->GetBounds().TopLeft());

  TGadgetWindow other;
  other.InsertGadget(*b);
  other.InsertGadget(*new TBox(10, 10, 7));
  // The gadgets keep their order as they move: first, b, the one with id 7, a, c.
  window.InsertGadgetFrom(other, TGadgetList::After, first);
  EXPECT_EQ(0, other.GadgetCount());
  ASSERT_EQ(5, window.GadgetCount());
  EXPECT_EQ(b, window[1]);
  EXPECT_EQ(7, window[2]->GetId());
  EXPECT_EQ(&window, b->GetGadgetWindow());
  TGadgetWindow empty;
  // An empty source has to leave the target as it was.
  window.InsertGadgetFrom(empty);
  EXPECT_EQ(5, window.GadgetCount());
  delete c;
  EXPECT_EQ(4, window.GadgetCount()) << "a deleted gadget leaves its window";
}

TEST(GadgetList, HitsOnlyVisibleGadgetsInsideTheirRightAndBottomEdges) {
  TGadgetWindow window;
  auto* const box = new TBox(10, 10);
  window.InsertGadget(*box);
  // No layout runs in this test, so the box is placed by hand. It covers x from 20 to 29 and y
  // from 5 to 14.
  box->SetBounds(TRect(20, 5, 30, 15));
  EXPECT_EQ(box, window.GadgetFromPoint(TPoint(20, 5)));
  EXPECT_EQ(box, window.GadgetFromPoint(TPoint(29, 14)));
  EXPECT_EQ(nullptr, window.GadgetFromPoint(TPoint(30, 10)));
  EXPECT_EQ(nullptr, window.GadgetFromPoint(TPoint(25, 15)));
  box->SetVisible(false);
  EXPECT_EQ(nullptr, window.GadgetFromPoint(TPoint(25, 10)));
}

TEST(SeparatorGadget, AsksForItsSizeAlongTheBarAndTheFrameAcross) {
  int const frame = 2 * GetSystemMetrics(SM_CXSIZEFRAME);
  TGadgetWindow horizontal(nullptr, TGadgetWindow::Horizontal);
  TGadgetWindow vertical(nullptr, TGadgetWindow::Vertical);
  // The negative size asks for 12 pixels along the bar, whichever way that runs: it becomes the
  // width in the horizontal window and the height in the vertical one, with the frame size on the
  // other axis.
  auto* const h = new TSeparatorGadget(false, -12);
  auto* const v = new TSeparatorGadget(false, -12);
  horizontal.InsertGadget(*h);
  vertical.InsertGadget(*v);
  TSize size;
  h->GetDesiredSize(size, true);
  EXPECT_EQ(TSize(12, frame), size);
  v->GetDesiredSize(size, false);
  EXPECT_EQ(TSize(frame, 12), size);
  // A positive size is taken as the separator's own width at once, with a height of 100, and is
  // not kept as a request.
  TSeparatorGadget plain(false, 6);
  EXPECT_EQ(0, plain.GetRequestedSize()) << "a positive size asks for nothing";
  EXPECT_EQ(TRect(0, 0, 6, 100), plain.GetBounds());
  EXPECT_FALSE(plain.GetEnabled());
}

class GadgetLayoutTest : public ::testing::Test {
protected:
  // A horizontal window 300 pixels wide without margins.
  void SetUp() override {
    Window.GetAttr().W = 300;
    Window.SetMargins(TGadgetMargins(TGadgetMargins::Pixels, 0, 0, 0, 0));
  }
  TGadgetWindow::TLayoutInfo Layout(TGadgetWindow::TTileDirection direction) {
    // The layout needs a slot for each gadget, so this is sized from the count after the test has
    // inserted them all.
    TGadgetWindow::TLayoutInfo layout(static_cast<unsigned>(Window.GadgetCount()));
    Window.LayoutGadgets(direction, layout);
    return layout;
  }
  TBox* Add(int w, int h, bool wide = false, TGadget::TBorderStyle style = TGadget::None) {
    auto* const box = new TBox(w, h, 1, style);
    box->SetWideAsPossible(wide);
    Window.InsertGadget(*box);
    return box;
  }
  TGadgetWindow Window;
};

TEST_F(GadgetLayoutTest, WideGadgetsShareTheSpareWidthAndNeverShrink) {
  Add(200, 10);
  Add(10, 20, true);
  Add(10, 10, true);
  Add(10, 10, true);
  ASSERT_EQ(3, Window.GetWideCount());
  auto const layout = Layout(TGadgetWindow::Horizontal);
  // The 200 pixels of the first gadget leave 100 of 300, and three wide gadgets share them: 33
  // each, with one pixel over that may go to any of them. The row is 20 high, so the first gadget,
  // 10 high, starts at (20 - 10) / 2 = 5.
  for (unsigned i = 1; i < 4; ++i) {
    EXPECT_GE(layout.GadgetBounds[i].Width(), 33) << i;
  }
  EXPECT_EQ(TRect(0, 5, 200, 15), layout.GadgetBounds[0]) << "centred in the row's height";
  EXPECT_EQ(200, layout.GadgetBounds[1].left);

  // The first gadget alone is now wider than the window, so there is nothing to share out.
  Window.GetAttr().W = 150;
  auto const narrow = Layout(TGadgetWindow::Horizontal);
  EXPECT_EQ(10, narrow.GadgetBounds[1].Width()) << "no room left: the desired width";
}

TEST_F(GadgetLayoutTest, PlainNeighboursShareABorderAndStretchSpansTheRow) {
  Add(20, 10, false, TGadget::Plain);
  Add(20, 30, false, TGadget::Plain);
  auto* const stretch = Add(5, 4);
  stretch->SetStretch(true);
  auto const layout = Layout(TGadgetWindow::Horizontal);
  int const cx = GetSystemMetrics(SM_CXBORDER);
  // Two plain borders that meet are drawn as one, so the second gadget starts one border width
  // early and ends at 40 - cx. The third has no border and starts right there; stretched, it takes
  // the row's height of 30 in place of its own 4.
  EXPECT_EQ(20 - cx, layout.GadgetBounds[1].left);
  EXPECT_EQ(TRect(40 - cx, 0, 45 - cx, 30), layout.GadgetBounds[2]);
  EXPECT_EQ(TSize(45 - cx, 30), layout.DesiredSize);

  Window.SetDirection(TGadgetWindow::Vertical);
  auto const column = Layout(TGadgetWindow::Vertical);
  int const cy = GetSystemMetrics(SM_CYBORDER);
  // In a column the heights add up instead: 10 + 30 less one shared border puts the third gadget
  // at 40 - cy. Stretching now means the column's width of 20.
  EXPECT_EQ(10 - cy, column.GadgetBounds[1].top);
  EXPECT_EQ(TRect(0, 40 - cy, 20, 44 - cy), column.GadgetBounds[2]);
}

TEST_F(GadgetLayoutTest, RowsPutEveryGadgetAloneWhenTheWidestPairDoesNotFit) {
  Window.SetRectangularDimensions(100, 0);
  Add(60, 10);
  Add(70, 12);
  Add(20, 10);
  auto const layout = Layout(TGadgetWindow::Rectangular);
  // 60 + 70 is more than 100, so no gadget shares a row. That holds for 70 and 20 too, although
  // these would fit together. The tops are the heights added up: 0, 10, 10 + 12.
  EXPECT_EQ(TRect(0, 0, 60, 10), layout.GadgetBounds[0]);
  EXPECT_EQ(TRect(0, 10, 70, 22), layout.GadgetBounds[1]);
  EXPECT_EQ(TRect(0, 22, 20, 32), layout.GadgetBounds[2]);
  EXPECT_EQ(-60, layout.RowExtents[0]) << "a row of one records its negated width";
  EXPECT_TRUE(Window[0]->IsEndOfRow());
  // The last gadget has no row after it and is not marked.
  EXPECT_FALSE(Window[2]->IsEndOfRow());
}

TEST_F(GadgetLayoutTest, RowsBreakAtSeparatorsAndALoneStretchingSeparatorSpansTheRow) {
  Window.SetRectangularDimensions(130, 0);
  Add(40, 10);
  Add(40, 14);
  auto* const separator = new TSeparatorGadget(false, -6);
  Window.InsertGadget(*separator);
  // A hidden separator still ends the row but takes no height itself. The rows around it hold two
  // and three gadgets, at most 120 of the 130 pixels.
  separator->SetVisible(false);
  Add(40, 10);
  Add(40, 10);
  Add(40, 10);
  auto layout = Layout(TGadgetWindow::Rectangular);
  EXPECT_EQ(14, layout.RowExtents[0]) << "a row of two records its height";
  EXPECT_EQ(0, layout.RowExtents[2]) << "invisible";
  // Centred in a row 14 high: (14 - 10) / 2 = 2.
  EXPECT_EQ(TRect(0, 2, 40, 12), layout.GadgetBounds[0]);
  // The height of the first row plus a row margin of 4.
  int const second = 14 + 4;
  EXPECT_EQ(second, layout.GadgetBounds[3].top) << "the row margin follows an invisible break";
  EXPECT_EQ(TRect(0, second, 40, second + 10), layout.GadgetBounds[3]);
  EXPECT_EQ(80, layout.GadgetBounds[5].left);

  // A visible separator between rows of one stands alone and spans them.
  TGadgetWindow rows;
  rows.SetMargins(TGadgetMargins(TGadgetMargins::Pixels, 0, 0, 0, 0));
  // The first box is 90 wide and may exceed the 50 given here, because it is alone in its row. The
  // separator then takes its width from that box and not from the limit.
  rows.SetRectangularDimensions(50, 0);
  rows.InsertGadget(*new TBox(90, 10));
  auto* const line = new TSeparatorGadget(false, -6);
  rows.InsertGadget(*line);
  rows.InsertGadget(*new TBox(30, 10));
  TGadgetWindow::TLayoutInfo split(3);
  rows.LayoutGadgets(TGadgetWindow::Rectangular, split);
  EXPECT_EQ(0, split.GadgetBounds[1].left);
  EXPECT_EQ(90, split.GadgetBounds[1].right) << "the widest single row so far";
  EXPECT_EQ(-90, split.RowExtents[1]);
}

TEST_F(GadgetLayoutTest, DirectionSwapsShrinkWrappingAndAnEmptyBarIsZeroHigh) {
  // A horizontal window wraps its height only; turning it to vertical, at the end, exchanges the
  // two flags.
  EXPECT_FALSE(Window.GetShrinkWrapWidth());
  EXPECT_TRUE(Window.GetShrinkWrapHeight());
  TSize size;
  Window.GetDesiredSize(size);
  EXPECT_EQ(0, size.cy);
  // Tiling clears the dirty mark, without which the next check could not tell whether setting the
  // same direction marks the layout again.
  Window.TileGadgets();
  EXPECT_FALSE(Window.IsLayoutDirty());
  Window.SetDirection(TGadgetWindow::Horizontal);
  EXPECT_FALSE(Window.IsLayoutDirty()) << "the same direction and a clean layout: nothing";
  EXPECT_TRUE(Window.GetShrinkWrapHeight());
  Window.SetDirection(TGadgetWindow::Vertical);
  EXPECT_TRUE(Window.GetShrinkWrapWidth());
  EXPECT_FALSE(Window.GetShrinkWrapHeight());
}

TEST(GadgetWindow, CaptureBelongsToOneGadgetAtATime) {
  TGadgetWindow window;
  auto* const a = new TBox(10, 10, 1);
  auto* const b = new TBox(10, 10, 2);
  window.InsertGadget(*a);
  window.InsertGadget(*b);
  EXPECT_TRUE(window.GadgetSetCapture(*a));
  // While one gadget holds the capture another can neither take it nor, as the release below
  // shows, give it up in the holder's place.
  EXPECT_FALSE(window.GadgetSetCapture(*b));
  EXPECT_EQ(a, window.GetCapture());
  window.GadgetReleaseCapture(*b);
  EXPECT_EQ(a, window.GetCapture());
  window.Remove(*a);
  EXPECT_EQ(nullptr, window.GetCapture()) << "a removed gadget gives the capture up";
  // Once removed the gadget is no longer the window's, so the test deletes it.
  delete a;
}

TEST(GadgetWindowFont, IsTheInterfaceFontWhateverTheSize) {
  // Neither the size nor the two flags have an effect: height and face must match those of the
  // interface font.
  TGadgetWindowFont big(24, true, true);
  LOGFONTA asked{};
  LOGFONTA gui{};
  GetObjectA(big.GetGdiHandle(), sizeof asked, &asked);
  GetObjectA(GetFont(FontGui).GetGdiHandle(), sizeof gui, &gui);
  EXPECT_EQ(gui.lfHeight, asked.lfHeight);
  EXPECT_STREQ(gui.lfFaceName, asked.lfFaceName);
  TGadgetWindow window;
  EXPECT_EQ(FontHeightOf(window.GetFont()), window.GetFontHeight());
  // Repeats the rounding to the nearest eighth: at a font height of 13 four units are (4 * 13 + 4)
  // / 8 = 7.
  EXPECT_EQ((4u * window.GetFontHeight() + 4) / 8,
            static_cast<unsigned>(window.LayoutUnitsToPixels(4)));
}

// --- Bars on a window ----------------------------------------------------------------

class GadgetBarTest : public THostTest {
protected:
  TCountingBar* NewBar(TGadgetWindow::TTileDirection direction = TGadgetWindow::Horizontal) {
    auto* const bar = new TCountingBar(&Host, direction);
    // Only the width is set. The bar is returned uncreated so that a test can fill it before its
    // first layout.
    bar->GetAttr().W = 300;
    return bar;
  }
  // Marks the whole client area as painted, so that NeedsPaint afterwards reports only what was
  // invalidated since.
  static void Validate(TWindow& window) { ValidateRect(window.GetHandle(), nullptr); }
  static bool NeedsPaint(TWindow& window) {
    RECT r{};
    // FALSE keeps the query from erasing the background, so asking changes nothing.
    return GetUpdateRect(window.GetHandle(), &r, FALSE) != FALSE;
  }
};

TEST_F(GadgetBarTest, ShrinkWrapsItsHeightAndLaysOutWhenCreated) {
  TCountingBar* const bar = NewBar();
  bar->SetMargins(TGadgetMargins(TGadgetMargins::LayoutUnits, 8, 8, 4, 4));
  auto* const box = new TBox(40, 20);
  bar->InsertGadget(*box);
  ASSERT_TRUE(bar->Create());
  // Four layout units are half the font height, rounded, and eight are exactly the font height.
  // The bar wraps its height round the box and these margins but keeps the width of 300 it was
  // given.
  int const vertical = (4 * bar->GetFontHeight() + 4) / 8;
  int const horizontal = bar->GetFontHeight();
  EXPECT_EQ(20 + 2 * vertical, bar->GetClientRect().Height());
  EXPECT_EQ(TRect(horizontal, vertical, horizontal + 40, vertical + 20), box->GetBounds());
  EXPECT_EQ(300, bar->GetClientRect().Width());
}

TEST_F(GadgetBarTest, EnablingToTheSameValueRepaintsNothing) {
  TCountingBar* const bar = NewBar();
  auto* const box = new TBox(40, 20);
  bar->InsertGadget(*box);
  ASSERT_TRUE(bar->Create());
  // Lets the painting that follows creation finish first; otherwise it could be taken for the
  // effect of SetEnabled.
  PumpFor(20);
  Validate(*bar);
  box->SetEnabled(true);
  EXPECT_FALSE(NeedsPaint(*bar));
  box->SetEnabled(false);
  EXPECT_TRUE(NeedsPaint(*bar));
}

TEST_F(GadgetBarTest, ReservedIdsGetNoTooltipTool) {
  TCountingBar* const bar = NewBar();
  bar->InsertGadget(*new TBox(20, 20, 0));
  bar->InsertGadget(*new TBox(20, 20, 30500));
  bar->InsertGadget(*new TBox(20, 20, 31000));
  ASSERT_TRUE(bar->Create());
  // The tools are added by a posted message after the bar is created, so the count is taken only
  // after pumping.
  PumpFor(30);
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  ASSERT_NE(nullptr, tooltip);
  ASSERT_NE(nullptr, tooltip->GetHandle());
  // The tooltip is shared by the thread and may hold tools of other windows, so the test compares
  // differences and no total.
  int const before = tooltip->GetToolCount();
  auto* const late = new TBox(20, 20, 31001);
  bar->InsertGadget(*late);
  EXPECT_EQ(before + 1, tooltip->GetToolCount()) << "a gadget inserted later gets its tool";
  bar->InsertGadget(*new TBox(20, 20, 30001));
  EXPECT_EQ(before + 1, tooltip->GetToolCount());
  delete late;
  EXPECT_EQ(before, tooltip->GetToolCount());
  TToolInfo tool;
  // A tool is found by its window and id. Its rectangle must follow the bounds of the gadget with
  // that id.
  tool.SetToolInfo(bar->GetHandle(), 31000);
  TToolInfo found = tool;
  tooltip->GetToolInfo(found);
  EXPECT_EQ(bar->GadgetWithId(31000)->GetBounds(), TRect(found.rect));
}

struct TGadgetAction {
  EGadgetAction Action;
  TGadget* Gadget;
  int Id;
};
// The hook is a plain function without a context, so it records into a global, which the test
// empties first.
std::vector<TGadgetAction> gGadgetActions;

int RecordGadgetAction(EGadgetAction action, TGadget* gadget, int id) {
  gGadgetActions.push_back(TGadgetAction{action, gadget, id});
  return 0;
}

TEST_F(GadgetBarTest, GadgetsTellTheDockingSetupManagerOnlyWhenTheThreadHasOne) {
  gGadgetActions.clear();
  // The hook is in place from the start, so the silence of the first part comes from the flag
  // alone.
  SetGadgetActionHook(&RecordGadgetAction);
  TGadgetsThreadState* const data = GetGadgetsThreadState();
  ASSERT_NE(nullptr, data);
  ASSERT_FALSE(data->DockingSetupRunning) << "none until the program makes one";
  TCountingBar* const bar = NewBar();
  bar->InsertGadget(*new TBox(20, 20, 41));
  ASSERT_TRUE(bar->Create());
  auto* const quiet = new TBox(20, 20, 42);
  bar->InsertGadget(*quiet);
  delete quiet;
  EXPECT_TRUE(gGadgetActions.empty());

  // The gadgets only pass the manager's existence on; they never touch it.
  data->DockingSetupRunning = true;
  auto* const heard = new TBox(20, 20, 43);
  bar->InsertGadget(*heard);
  delete heard;
  // Flag and hook are put back before the assertion below, which can end the test early and would
  // leave them set for later tests.
  data->DockingSetupRunning = false;
  SetGadgetActionHook(nullptr);
  ASSERT_EQ(2u, gGadgetActions.size());
  EXPECT_EQ(GadgetCreated, gGadgetActions[0].Action);
  EXPECT_EQ(43, gGadgetActions[0].Id);
  // The gadget is already deleted; its address may be compared but not followed.
  EXPECT_EQ(heard, gGadgetActions[0].Gadget);
  EXPECT_EQ(GadgetRemoved, gGadgetActions[1].Action);
  EXPECT_EQ(43, gGadgetActions[1].Id);
}

TEST_F(GadgetBarTest, TheMouseGoesToTheGadgetUnderItInItsOwnCoordinates) {
  TCountingBar* const bar = NewBar();
  auto* const a = new TBox(40, 20, 1);
  auto* const b = new TBox(40, 20, 2);
  bar->InsertGadget(*a);
  bar->InsertGadget(*b);
  ASSERT_TRUE(bar->Create());
  // In the bar's coordinates this is 5 right of and 6 below the corner of b, so b has to receive
  // (5, 6).
  TPoint point(b->GetBounds().left + 5, b->GetBounds().top + 6);
  // The move comes first so that b is entered before it is pressed, which gives the order E, D.
  bar->EvMouseMove(0, point);
  bar->EvLButtonDown(0, point);
  EXPECT_EQ(std::vector<char>({'E', 'D'}), b->Events);
  ASSERT_EQ(1u, b->Points.size());
  EXPECT_EQ(TPoint(5, 6), b->Points[0]);
  b->SetEnabled(false);
  bar->EvLButtonDown(0, point);
  EXPECT_EQ(1u, b->Points.size()) << "a disabled gadget gets no press";
  TPoint onA(a->GetBounds().left + 1, 3);
  // By now b is disabled, yet it still hears that the mouse has left it.
  bar->EvMouseMove(0, onA);
  EXPECT_EQ('L', b->Events.back());
  EXPECT_EQ('E', a->Events.back());
  EXPECT_EQ(a, bar->GetGadgetAtMouse());
}

// A shared strip of four 12 x 12 cells in four colours.
TCelArray* FourColourStrip(COLORREF const (&colours)[4]) {
  HDC const screen = GetDC(nullptr);
  HDC const dc = CreateCompatibleDC(screen);
  // Made to match the screen DC, because a new memory DC holds a monochrome bitmap and would lose
  // the colours. The four cells lie one below another, cell i starting at y = 12 * i.
  HBITMAP const bitmap = CreateCompatibleBitmap(screen, 12, 48);
  HGDIOBJ const old = SelectObject(dc, bitmap);
  for (int i = 0; i < 4; ++i) {
    RECT const cell{0, 12 * i, 12, 12 * i + 12};
    HBRUSH const brush = CreateSolidBrush(colours[i]);
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
  }
  // The bitmap must be out of the DC before the DC is deleted and before TBitmap takes the handle
  // over.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return new TCelArray(new TBitmap(bitmap, AutoDelete), 4, TSize(12, 12));
}

TEST_F(GadgetBarTest, ABitmapGadgetOfTheSharedStripShowsTheCellsFromItsBase) {
  COLORREF const colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  TCountingBar* const bar = NewBar();
  bar->SetCelArray(FourColourStrip(colours));
  // The number in TResId is here the first cell of the gadget in the shared strip: image 0 is cell
  // 2, blue, and image 1 is cell 3, yellow.
  auto* const image = new TBitmapGadget(TResId(2), 40, TGadget::None, 2, 0, true);
  bar->InsertGadget(*image);
  TSize size;
  image->GetDesiredSize(size, true);
  EXPECT_EQ(TSize(12, 12), size) << "the strip's cell size";
  ASSERT_TRUE(bar->Create());
  bar->UpdateWindow();
  PumpFor(30);
  // The middle of a 12 x 12 cell, away from its edges.
  TPoint const inside = image->GetBounds().TopLeft() + TSize(6, 6);
  EXPECT_EQ(colours[2], ScreenPixel(bar->GetHandle(), inside.x, inside.y)) << "base 2, image 0";

  // Returns the image shown until now. With true the new one is on the screen at once, so the
  // pixel is read without pumping.
  EXPECT_EQ(0, image->SelectImage(1, true));
  EXPECT_EQ(colours[3], ScreenPixel(bar->GetHandle(), inside.x, inside.y));
  Validate(*bar);
  EXPECT_EQ(1, image->SelectImage(1, false));
  EXPECT_FALSE(NeedsPaint(*bar)) << "the current image again repaints nothing";
}

// Control bars made, shown and removed by the thousand, half of them
// deleted with their window still up, leave no tool in the thread's tooltip
// and no window. Where the system counts its objects (Wine reports none),
// they leave no GDI or USER object either.
TEST_F(GadgetBarTest, ControlBarsMadeAndRemovedLeaveNoToolsOrObjectsBehind) {
  // ASSERT_TRUE leaves the function it stands in, so this lambda must return nothing, and a
  // failure ends only the round.
  auto round = [&](int bars) {
    for (int i = 0; i < bars; ++i) {
      auto* const bar = new TControlBar(&Host);
      for (int id = 0; id < 3; ++id) {
        bar->InsertGadget(*new TButtonGadget(0, 400 + id, TButtonGadget::Command, true));
      }
      bar->InsertGadget(*new TControlGadget(*new TEdit(nullptr, 410, "", 0, 0, 60, 20)));
      ASSERT_TRUE(bar->Create());
      bar->ShowWindow(SW_SHOWNA);
      // The tools come with a posted message once the bar is up.
      Pump();
      // Odd bars lose their window first; even ones are deleted while it is still up.
      if (i % 2) {
        bar->Destroy(0);
      }
      delete bar;
    }
  };
  // A first round creates the tooltip and fills the caches, so that the counts taken after it are
  // a steady base.
  round(50);
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  ASSERT_NE(nullptr, tooltip);
  int const tools = tooltip->GetToolCount();
  HANDLE const process = GetCurrentProcess();
  DWORD const gdi = GetGuiResources(process, GR_GDIOBJECTS);
  DWORD const user = GetGuiResources(process, GR_USEROBJECTS);
  std::size_t const committed = UvelleTest::CommittedMemory();
  constexpr int kBars = 2000;
  round(kBars);
  // 32 KiB over 2000 bars is about 16 bytes for each, so even a small block kept by every bar
  // would show.
  EXPECT_LT(UvelleTest::CommittedMemory(), committed + 32 * 1024) << "bytes kept by 2000 bars";
  EXPECT_EQ(tools, tooltip->GetToolCount());
  // The host has no child window left, which covers both ways of removing a bar.
  EXPECT_EQ(nullptr, GetWindow(Host.GetHandle(), GW_CHILD));
  // A few objects of caches filled late; a kept font, bitmap or window of
  // each bar would be thousands.
  EXPECT_LE(GetGuiResources(process, GR_GDIOBJECTS), gdi + 16);
  EXPECT_LE(GetGuiResources(process, GR_USEROBJECTS), user + 16);
}

TEST_F(GadgetBarTest, AControlGadgetPlacesItsControlInsideItsBorders) {
  TCountingBar* const bar = NewBar();
  // Made without a parent; the bar becomes its parent when the bar is created.
  auto* const edit = new TEdit(nullptr, 321, "text", 0, 0, 80, 22);
  auto* const gadget = new TControlGadget(*edit, TGadget::Recessed);
  EXPECT_EQ(321, gadget->GetId()) << "the control's id";
  bar->InsertGadget(*new TBox(30, 10));
  bar->InsertGadget(*gadget);
  ASSERT_TRUE(bar->Create());
  PumpFor(20);
  ASSERT_NE(nullptr, edit->GetHandle()) << "made with the bar";
  EXPECT_EQ(bar->GetHandle(), GetParent(edit->GetHandle()));
  EXPECT_TRUE(IsWindowVisible(edit->GetHandle()));

  int l = 0;
  int r = 0;
  int t = 0;
  int b = 0;
  gadget->GetOuterSizes(l, r, t, b);
  TSize size;
  gadget->GetDesiredSize(size, true);
  // The control's own 80 by 22 plus what borders and margins add on each side.
  EXPECT_EQ(TSize(80 + l + r, 22 + t + b), size);
  TRect placed = edit->GetWindowRect();
  // The control's rectangle is in screen coordinates and the gadget's bounds are in the bar's, so
  // one has to be converted before they are compared.
  bar->ScreenToClient(placed);
  TRect const& bounds = gadget->GetBounds();
  // Half of each sum is the share of one side, so the control must sit centred inside the gadget.
  EXPECT_EQ(TRect(bounds.left + (l + r) / 2, bounds.top + (t + b) / 2, bounds.right - (l + r) / 2,
                  bounds.bottom - (t + b) / 2),
            placed);

  // Stands for the whole gadget: the answer is 50, not 50 plus the outer sizes, while the height
  // is still worked out from the control.
  gadget->DesiredWidth = 50;
  gadget->GetDesiredSize(size, true);
  EXPECT_EQ(50, size.cx) << "a fixed desired width wins";
  EXPECT_EQ(22 + t + b, size.cy);
}

} // namespace
