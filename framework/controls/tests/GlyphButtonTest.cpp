/*
 * Drives glyph buttons and auto-repeat buttons with simulated mouse and keyboard input and checks
 * what the parent receives, what is drawn and which state flags are set. Host records each message
 * with its arrival time; Clicks counts the commands of one button, and CommandTicks extracts their
 * times so that repeat rates can be measured. Tests of layout, glyph storage and bitmap colours
 * call the classes directly and need no input. Several tests depend on real time, so their limits
 * are tolerances and not exact values.
 */
#include "framework/controls/TAutoRepeatButton.h"
#include "framework/controls/TGlyphButton.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace UvelleTest;

class GlyphButtonTest : public THostTest {
protected:
  // BN_CLICKED is zero, so the WPARAM of a click command equals the bare control id and can be
  // matched whole.
  int Clicks(int id) const { return Host.Count(WM_COMMAND, static_cast<WPARAM>(id)); }
};

TEST_F(GlyphButtonTest, OnlyAReleaseInsideTheButtonClicks) {
  auto* const button = new TGlyphButton(&Host, 701, "Glyph", 20, 20, 100, 30);
  ASSERT_TRUE(button->Create());
  POINT const inside = ScreenOf(*button, 50, 15);
  // 80 is below the 30-pixel-high button, so this point is outside it but still over the host.
  POINT const outside = ScreenOf(*button, 50, 80);
  MoveMouseTo(inside);
  LeftButton(true);
  EXPECT_EQ(button->SendMessage(BM_GETSTATE) & BST_PUSHED, BST_PUSHED);
  DragTo(button->GetHandle(), outside);
  EXPECT_EQ(button->SendMessage(BM_GETSTATE) & BST_PUSHED, 0);
  LeftButton(false);
  EXPECT_EQ(Clicks(701), 0);

  // Leaving while pressed does not cancel the press for good: coming back before the release makes
  // it a click again, exactly one in total.
  MoveMouseTo(inside);
  LeftButton(true);
  DragTo(button->GetHandle(), outside);
  DragTo(button->GetHandle(), inside);
  LeftButton(false);
  EXPECT_EQ(Clicks(701), 1);
  EXPECT_EQ(GetFocus(), button->GetHandle());

  // The space bar clicks too.
  Key(VK_SPACE, true);
  Key(VK_SPACE, false);
  EXPECT_EQ(Clicks(701), 2);
}

TEST_F(GlyphButtonTest, ACheckableButtonShowsTheCheckedLookWhilePressedWithoutToggling) {
  // The two system colours are made clearly different, so a single background pixel tells the
  // normal look from the checked one.
  SetSystemColor(COLOR_3DLIGHT, RGB(0, 200, 0));
  SetSystemColor(COLOR_3DFACE, RGB(0, 0, 200));
  auto* const button = new TGlyphButton(&Host, 702, "", 20, 20, 80, 30);
  button->SetCheckable(true);
  ASSERT_TRUE(button->Create());
  button->UpdateWindow();
  EXPECT_EQ(ScreenPixel(button->GetHandle(), 10, 10), RGB(0, 0, 200));
  // BM_SETSTATE only presses the button. The look changes with it, but the checked flag must stay
  // clear; SetCheck below gives the same look for good.
  button->SendMessage(BM_SETSTATE, 1);
  button->UpdateWindow();
  EXPECT_EQ(ScreenPixel(button->GetHandle(), 10, 10), RGB(0, 200, 0));
  button->SendMessage(BM_SETSTATE, 0);
  button->UpdateWindow();
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagChecked, 0u);
  EXPECT_EQ(ScreenPixel(button->GetHandle(), 10, 10), RGB(0, 0, 200));
  button->SetCheck(true);
  button->UpdateWindow();
  EXPECT_EQ(ScreenPixel(button->GetHandle(), 10, 10), RGB(0, 200, 0));
}

TEST_F(GlyphButtonTest, ABlinkingButtonSwitchesItsPhaseOnEveryTick) {
  auto* const button = new TGlyphButton(&Host, 706, "blink", 20, 20, 80, 30);
  ASSERT_TRUE(button->Create());
  button->SetBlinking(true, 50);
  // The phase is on as soon as blinking starts, before the first tick.
  EXPECT_NE(button->GetFlags() & TGlyphButton::FlagBlinkPhase, 0u);
  int changes = 0;
  std::uint32_t last = button->GetFlags() & TGlyphButton::FlagBlinkPhase;
  DWORD const end = GetTickCount() + 400;
  while (GetTickCount() < end) {
    PumpFor(10);
    std::uint32_t const now = button->GetFlags() & TGlyphButton::FlagBlinkPhase;
    // Counts changes of the phase and not ticks. A 50 ms period over 400 ms gives about 8, with 3
    // either way for timer jitter; polling every 10 ms is fine enough not to miss a change.
    changes += now != last ? 1 : 0;
    last = now;
  }
  EXPECT_NEAR(changes, 8, 3);
  button->SetBlinking(false);
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagBlinkPhase, 0u);
  // More than two periods pass, so a timer still running would have switched the phase on again.
  PumpFor(120);
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagBlinkPhase, 0u);
}

TEST_F(GlyphButtonTest, GlyphsOfTypesOneAndTwoAreNotKept) {
  auto* const button = new TGlyphButton(&Host, 703, "x", 20, 20, 80, 30);
  TScreenDC screen;
  // Both calls hand over a fresh bitmap that the test does not delete afterwards, although the
  // button does not keep it.
  button->SetGlyph(new TBitmap(screen, 8, 8), TGlyphButton::GlyphType1);
  button->SetGlyph(new TBitmap(screen, 8, 8), TGlyphButton::GlyphType2);
  EXPECT_EQ(button->GetGlyph(TGlyphButton::GlyphType1), nullptr);
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagHasGlyph, 0u);
  // A pressed glyph alone does not count as having a glyph; the flag follows the normal one, and a
  // null normal glyph clears it again.
  button->SetGlyph(new TBitmap(screen, 8, 8), TGlyphButton::GlyphPressed);
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagHasGlyph, 0u);
  button->SetGlyph(new TBitmap(screen, 8, 8), TGlyphButton::GlyphNormal);
  EXPECT_NE(button->GetFlags() & TGlyphButton::FlagHasGlyph, 0u);
  button->SetGlyph(static_cast<TBitmap*>(nullptr), TGlyphButton::GlyphNormal);
  EXPECT_EQ(button->GetFlags() & TGlyphButton::FlagHasGlyph, 0u);
  // Create was not called for this button, so the test deletes the object itself.
  delete button;
}

TEST(GlyphButtonLayout, TextAndGlyphArePlacedByTheLayoutStyle) {
  struct TCase {
    TGlyphButton::TLayoutStyle Style;
    int TextWidth, GlyphWidth;
    TRect Text, Glyph;
  };
  TRect const face(2, 2, 102, 26);
  TRect const none(0, 0, 0, 0);
  // The face is 100 wide with its centre at x = 52, y = 14. A text of 30 starts at 52 - 15 = 37,
  // and a side glyph stands 4 pixels in from the edge. A text of 70 would start at 17, inside the
  // glyph that ends at 22, so it moves to 22 + 3 = 25. The glyph of 120 ends at the face's right
  // edge, 102, and so begins at -18.
  TCase const cases[] = {
      {TGlyphButton::LayoutSpread, 30, 16, {52, 7, 82, 21}, {21, 6, 37, 22}},
      {TGlyphButton::LayoutGlyphLeft, 30, 16, {37, 7, 67, 21}, {6, 6, 22, 22}},
      // The centred text would meet the glyph: it follows it.
      {TGlyphButton::LayoutGlyphLeft, 70, 16, {25, 7, 95, 21}, {6, 6, 22, 22}},
      {TGlyphButton::LayoutGlyphRight, 30, 16, {37, 7, 67, 21}, {82, 6, 98, 22}},
      // Text alone is centred; a glyph wider than the face ends at its right.
      {TGlyphButton::LayoutGlyphLeft, 30, 0, {37, 7, 67, 21}, none},
      {TGlyphButton::LayoutGlyphLeft, 0, 120, none, {-18, 6, 102, 22}},
  };
  TWindow parent(static_cast<TWindow*>(nullptr), "none");
  for (TCase const& c : cases) {
    TGlyphButton button(&parent, 704, "", 0, 0, 10, 10);
    button.SetLayoutStyle(c.Style);
    // The rectangles carry sizes in and positions out. A width of zero stands for a missing part,
    // passed as an empty rectangle that must come back empty.
    TRect text = c.TextWidth ? TRect(0, 0, c.TextWidth, 14) : none;
    TRect glyph = c.GlyphWidth ? TRect(0, 0, c.GlyphWidth, 16) : none;
    button.LayoutTextGlyph(face, text, glyph);
    EXPECT_EQ(text, c.Text) << c.Style << " " << c.TextWidth;
    EXPECT_EQ(glyph, c.Glyph) << c.Style << " " << c.TextWidth;
  }
}

TEST_F(GlyphButtonTest, ANewFontWithoutRedrawLeavesTheButtonAsItIs) {
  auto* const button = new TGlyphButton(&Host, 705, "font", 20, 20, 80, 30);
  ASSERT_TRUE(button->Create());
  // Painting first empties the update region, so whatever GetUpdateRect reports later comes from
  // the font message.
  button->UpdateWindow();
  HFONT const font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  // The low word of LPARAM asks for a redraw. With FALSE the font must still be stored, as
  // WM_GETFONT shows, but nothing may be invalidated.
  button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(button->GetHandle(), &update, FALSE));
  EXPECT_EQ(button->SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(font));
  button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_TRUE(GetUpdateRect(button->GetHandle(), &update, FALSE));
}

TEST_F(GlyphButtonTest, AButtonBitmapTakesTheSystemFaceColour) {
  TScreenDC screen;
  TBitmap source(screen, 4, 1);
  {
    // The drawing DC lives in its own block because GDI lets a bitmap be selected into one DC at a
    // time; it must let go of the source before the bitmap is used below.
    TMemoryDC dc(source);
    SetPixel(dc, 0, 0, RGB(192, 192, 192));
    SetPixel(dc, 1, 0, RGB(10, 20, 30));
    SetPixel(dc, 2, 0, RGB(192, 192, 192));
    SetPixel(dc, 3, 0, RGB(255, 0, 0));
  }
  // Light grey is the colour to be replaced: pixels 0 and 2 take the button face colour, the
  // others keep theirs. The handle is only borrowed, so source has to outlive this object.
  TBtnBitmap bitmap(static_cast<HBITMAP>(source.GetHandle()), TColor::LtGray, BorrowHandle);
  TMemoryDC dc(bitmap);
  COLORREF const face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(GetPixel(dc, 0, 0), face);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 2, 0), face);
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(bitmap.GetFaceColor().GetValue(), face);
}

// --- Auto-repeat --------------------------------------------------------------

class AutoRepeatTest : public GlyphButtonTest {
protected:
  // Gives the arrival times of one button's commands in the order received, so differences between
  // neighbours are the repeat intervals.
  std::vector<DWORD> CommandTicks(int id) const {
    std::vector<DWORD> ticks;
    for (TReceived const& r : Host.Received) {
      if (r.Msg == WM_COMMAND && r.WParam == static_cast<WPARAM>(id)) {
        ticks.push_back(r.Tick);
      }
    }
    return ticks;
  }
};

TEST_F(AutoRepeatTest, HoldingRepeatsSlowlyThenFastAndAnnouncesThePress) {
  auto* const button = new TAutoRepeatButton(&Host, 710, "+", 20, 20, 60, 30);
  ASSERT_TRUE(button->Create());
  MoveMouseTo(CentreOf(button->GetHandle()));
  Host.Received.clear();
  DWORD const start = GetTickCount();
  LeftButton(true);
  // The wait is counted from before the press, so the hold lasts about 1500 ms however long the
  // press took. That makes room for the first command at 300 ms, ten slow intervals up to about
  // 1300 ms and a few fast ones.
  PumpFor(1500 - (GetTickCount() - start));
  LeftButton(false);
  PumpFor(50);
  std::vector<DWORD> ticks = CommandTicks(710);
  // The last one is the system button's own click at the release.
  ASSERT_GE(ticks.size(), 14u);
  // The release click does not belong to the repeat rhythm and would distort the fast average. At
  // least 13 times remain.
  ticks.pop_back();
  EXPECT_NEAR(static_cast<double>(ticks[0] - start), 300.0, 80.0);
  double const slow = static_cast<double>(ticks[10] - ticks[0]) / 10.0;
  EXPECT_NEAR(slow, 100.0, 25.0);
  // From entry 10 to the last there are size - 11 intervals; with at least 13 entries that is 2 or
  // more, so the divisor cannot be zero.
  double const fast =
      static_cast<double>(ticks.back() - ticks[10]) / static_cast<double>(ticks.size() - 11);
  EXPECT_NEAR(fast, 33.0, 20.0);
  // However many commands were sent, the press and its end are each announced once, with 1 and 0.
  EXPECT_EQ(Host.Count(kAutoRepeatMessage, 1), 1);
  EXPECT_EQ(Host.Count(kAutoRepeatMessage, 0), 1);
}

TEST_F(AutoRepeatTest, TheCommandsStopWhileTheCursorIsOffTheButton) {
  auto* const button = new TAutoRepeatButton(&Host, 713, "+", 20, 20, 60, 30);
  ASSERT_TRUE(button->Create());
  POINT const on = CentreOf(button->GetHandle());
  MoveMouseTo(on);
  Host.Received.clear();
  LeftButton(true);
  PumpFor(600);
  EXPECT_GE(CommandTicks(713).size(), 2u);
  MoveMouseTo(ScreenOf(*button, 30, 120));
  // The count is taken after the move, while the button is still held down; it must not grow
  // during the next 400 ms, which is long enough for several repeats.
  std::size_t const off = CommandTicks(713).size();
  PumpFor(400);
  EXPECT_EQ(CommandTicks(713).size(), off);
  // Back on the button they resume (under X the pointer may take a moment
  // to settle there, so one is enough).
  MoveMouseTo(on);
  PumpFor(500);
  EXPECT_GT(CommandTicks(713).size(), off);
  LeftButton(false);
}

TEST_F(AutoRepeatTest, AShortClickSendsOnlyTheButtonsOwnClick) {
  auto* const button = new TAutoRepeatButton(&Host, 711, "+", 20, 20, 60, 30);
  ASSERT_TRUE(button->Create());
  MoveMouseTo(CentreOf(button->GetHandle()));
  Host.Received.clear();
  LeftButton(true);
  LeftButton(false);
  // Pumping on after the release gives a repeat timer left running the chance to show itself as a
  // second command.
  PumpFor(300);
  EXPECT_EQ(CommandTicks(711).size(), 1u);
  EXPECT_EQ(Host.Count(kAutoRepeatMessage, 1), 1);
  EXPECT_EQ(Host.Count(kAutoRepeatMessage, 0), 1);
}

TEST_F(AutoRepeatTest, ACaptureTakenAwayEarlySendsTheCommandOnce) {
  auto* const button = new TAutoRepeatButton(&Host, 712, "+", 20, 20, 60, 30);
  ASSERT_TRUE(button->Create());
  MoveMouseTo(CentreOf(button->GetHandle()));
  Host.Received.clear();
  // The capture is taken away straight after the press, long before the first repeat is due at 300
  // ms. The button must end the press by itself, sending one command and one end message without
  // seeing a release.
  LeftButton(true);
  ::SetCapture(Host.GetHandle());
  // Longer than the first delay, so a repeat that was not cancelled would raise the count above
  // one.
  PumpFor(400);
  EXPECT_EQ(CommandTicks(712).size(), 1u);
  EXPECT_EQ(Host.Count(kAutoRepeatMessage, 0), 1);
  ::ReleaseCapture();
  LeftButton(false);
}

} // namespace
