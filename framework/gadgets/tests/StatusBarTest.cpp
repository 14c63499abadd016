/*
 * Checks a status bar's panes, hints and size grip on real windows, with real key presses and
 * mouse moves. Most tests build a bar under the host window, insert panes, create it and then
 * compare what changed. Two signals tell cheap updates from costly ones: the counted layout
 * sessions and the window's pending update area, which tests empty before the step they watch.
 * Input tests bring the window to the front and pump messages before they look.
 */
#include "framework/gadgets/StatusBar.h"
#include "framework/base/UvelleStrings.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using namespace UvelleTest;

// A status bar that counts its layout sessions.
class TCountingStatusBar : public StatusBar {
public:
  // The border style is fixed to recessed, so tests choose the modes alone.
  TCountingStatusBar(TWindow* parent, unsigned modes)
      : StatusBar(parent, TGadget::Recessed, modes) {}
  // Counts and then runs the real layout, so bounds read afterwards are true ones.
  void LayoutSession() override {
    ++Sessions;
    StatusBar::LayoutSession();
  }
  // Creating a bar may lay it out too, so tests take a reading after Create and compare with that
  // instead of with 0.
  int Sessions = 0;
};

class StatusBarTest : public THostTest {
protected:
  // Returns the bar before its window exists, so that a test can insert panes first and call
  // Create itself.
  TCountingStatusBar* NewBar(unsigned modes = 0) {
    auto* const bar = new TCountingStatusBar(&Host, modes);
    bar->GetAttr().W = 380;
    return bar;
  }
  // Asking with FALSE neither erases nor validates anything, so the question does not change the
  // answer to the next one.
  static bool NeedsPaint(TWindow& window) {
    RECT r{};
    return GetUpdateRect(window.GetHandle(), &r, FALSE) != FALSE;
  }
  void TearDown() override {
    // The mode texts are static and would otherwise give the bars of later tests mode panes that
    // they do not expect.
    TStatusBar::SetModeTexts(nullptr);
    THostTest::TearDown();
  }
};

// Caps Lock as a person toggles it; the pane follows at the bar's idle.
TEST_F(StatusBarTest, ModePanesFollowToggleKeysAndHeldKeysAtIdle) {
  TCountingStatusBar* const bar = NewBar();
  auto* const caps = new TModeGadget(VK_CAPITAL, "CAPS");
  auto* const shift = new TModeGadget(VK_SHIFT, "SHIFT");
  bar->InsertGadget(*caps);
  bar->InsertGadget(*shift);
  ASSERT_TRUE(bar->Create());
  SetForegroundWindow(Host.GetHandle());
  PumpFor(20);
  // The low bit of GetKeyState is the toggle, the high bit tells whether the key is held. Caps
  // Lock may be on or off when the test starts, so what follows is compared with this reading.
  bool const wasOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
  auto toggleCaps = [] {
    Key(VK_CAPITAL, true);
    Key(VK_CAPITAL, false);
  };
  bar->OnIdle();
  EXPECT_EQ(wasOn, caps->GetEnabled());
  // Caps Lock is toggled twice in all, which leaves the keyboard as it was found.
  toggleCaps();
  bar->OnIdle();
  EXPECT_NE(wasOn, caps->GetEnabled()) << "the toggle's state, not whether it is held";
  toggleCaps();
  bar->OnIdle();
  EXPECT_EQ(wasOn, caps->GetEnabled());

  // Shift has no lasting state to show, so its pane is on just while the key is down.
  EXPECT_FALSE(shift->GetEnabled());
  Key(VK_SHIFT, true);
  bar->OnIdle();
  EXPECT_TRUE(shift->GetEnabled()) << "held";
  Key(VK_SHIFT, false);
  bar->OnIdle();
  EXPECT_FALSE(shift->GetEnabled());
}

TEST_F(StatusBarTest, HintsShowTheirFirstLineAndTheSameTextTwiceRepaintsNothing) {
  TCountingStatusBar* const bar = NewBar();
  ASSERT_TRUE(bar->Create());
  PumpFor(20);
  bar->SetHintText("a\nb");
  EXPECT_STREQ("a", bar->GetHintText());
  EXPECT_TRUE(NeedsPaint(*bar));
  // Empties the update area, so that the next NeedsPaint speaks of the next call alone.
  ValidateRect(bar->GetHandle(), nullptr);
  char buffer[16] = "a";
  bar->SetHintText(buffer);
  EXPECT_FALSE(NeedsPaint(*bar)) << "the same text from another buffer";
  // The address stays the same and the content changes. A comparison of pointers would miss this
  // text and would have repainted for the equal one before it.
  std::strcpy(buffer, "c");
  bar->SetHintText(buffer);
  EXPECT_STREQ("c", bar->GetHintText()) << "a reused buffer's new text is seen";
  EXPECT_TRUE(NeedsPaint(*bar));
  bar->SetHintText(nullptr);
  EXPECT_EQ(nullptr, bar->GetHintText());

  // With wide hints off, the hint replaces the pane's text, again cut at the line break, and
  // GetHintText has nothing to give.
  bar->SetWideHints(false);
  bar->SetHintText("pane\nmore");
  EXPECT_STREQ("pane", bar->GetText()) << "narrow hints go into the text pane";
  EXPECT_EQ(nullptr, bar->GetHintText());
  bar->UseTips();
  bar->SetHintText("tip");
  EXPECT_STREQ("tip", bar->GetText());
}

// A pane that notes whether the thread's hints were on while the mouse
// reached it.
class THintWatch : public TTextGadget {
public:
  THintWatch() : TTextGadget(72, TGadget::Recessed, TTextGadget::Left, 8, "watch") {}
  // The flag is read during the call itself, because it is off again by the time a test could
  // look. Entries and entries with hints are counted apart so that the two can be compared.
  void MouseEnter(unsigned modKeys, TPoint& point) override {
    TTextGadget::MouseEnter(modKeys, point);
    ++Entered;
    if (GetUIThreadData()->HintsEnabled) {
      ++EnteredWithHints;
    }
  }
  int Entered = 0;
  int EnteredWithHints = 0;
};

TEST_F(StatusBarTest, ATipsBarTurnsHintsOnOnlyWhileItHandlesAMouseMove) {
  for (bool const tips : {false, true}) {
    SCOPED_TRACE(tips ? "tips" : "plain");
    TCountingStatusBar* const bar = NewBar();
    auto* const watch = new THintWatch;
    bar->InsertGadget(*watch);
    // UseTips is called before the window is created, and the plain round leaves it out as the
    // control case.
    if (tips) {
      bar->UseTips();
    }
    ASSERT_TRUE(bar->Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(20);
    ASSERT_FALSE(GetUIThreadData()->HintsEnabled);
    // Pane bounds are in the bar's client coordinates, while the mouse is moved in screen
    // coordinates.
    TPoint centre = watch->GetBounds().CenterPoint();
    bar->ClientToScreen(centre);
    MoveMouseTo(centre);
    PumpUntil([&] { return watch->Entered > 0; }, 1000);
    // The display's late echoes of the move may make it leave and enter again.
    EXPECT_GE(watch->Entered, 1);
    // With tips, each entry has to have seen the hints on; without, none may. The number of
    // entries itself is left open.
    EXPECT_EQ(tips ? watch->Entered : 0, watch->EnteredWithHints);
    EXPECT_FALSE(GetUIThreadData()->HintsEnabled) << "off again after the move";
    // Takes the mouse off the pane, so that the next round begins with a fresh entry.
    MoveMouseTo(ScreenOf(Host, 5, 250));
    // Out of the way of the next bar at the same place.
    bar->ShowWindow(SW_HIDE);
  }
}

TEST_F(StatusBarTest, TheSizeGripFollowsMaximizeAndRestore) {
  TCountingStatusBar* const bar = NewBar(TStatusBar::SizeGrip);
  ASSERT_TRUE(bar->Create());
  ASSERT_NE(nullptr, bar->GetSizeGrip());
  EXPECT_TRUE(bar->GetSizeGrip()->IsVisible());
  // The grip counts as a mode indicator, although no text pane belongs to it.
  EXPECT_EQ(1u, bar->GetNumModeIndicators());
  TRect const grip = bar->GetSizeGrip()->GetBounds();
  EXPECT_EQ(bar->GetClientRect().right, grip.right + bar->LayoutUnitsToPixels(1));
  // The bottom of a rectangle lies just outside it, hence the - 1. The x is left at grip.right,
  // one pixel past the grip, so the margin beside it has to answer as the corner too.
  TPoint corner(grip.right, grip.bottom - 1);
  bar->ClientToScreen(corner);
  EXPECT_EQ(static_cast<LRESULT>(HTBOTTOMRIGHT),
            SendMessageA(bar->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)));

  // Sent straight to the bar, with the kind of size change in wParam, so the host window keeps its
  // size. The grip is taken out and made anew, so a pointer to it must not be kept across this
  // message.
  SendMessageA(bar->GetHandle(), kFrameSizeMessage, SIZE_MAXIMIZED, 0);
  EXPECT_EQ(nullptr, bar->GetSizeGrip());
  EXPECT_EQ(0u, bar->GetNumModeIndicators());
  SendMessageA(bar->GetHandle(), kFrameSizeMessage, SIZE_RESTORED, 0);
  EXPECT_NE(nullptr, bar->GetSizeGrip());

  TCountingStatusBar* const plain = NewBar();
  ASSERT_TRUE(plain->Create());
  SendMessageA(plain->GetHandle(), kFrameSizeMessage, SIZE_RESTORED, 0);
  EXPECT_EQ(nullptr, plain->GetSizeGrip()) << "never without the bit";
}

// The frame's own size changes reach the bar, as a person maximizes it.
TEST_F(StatusBarTest, AFramesMaximizeAndRestoreTakeTheGripAwayAndBringItBack) {
  TFrameWindow frame(nullptr, "grip");
  frame.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  frame.GetAttr().X = 120;
  frame.GetAttr().Y = 120;
  frame.GetAttr().W = 400;
  frame.GetAttr().H = 250;
  // The bar has no Create call of its own: it is a child of the frame and comes up with it.
  auto* const bar = new StatusBar(&frame, TGadget::Recessed, TStatusBar::SizeGrip);
  bar->GetAttr().W = 380;
  ASSERT_TRUE(frame.Create());
  PumpFor(30);
  ASSERT_NE(nullptr, bar->GetSizeGrip());
  frame.ShowWindow(SW_MAXIMIZE);
  // The wait can run out without the condition being met, so the state is checked again
  // afterwards.
  PumpUntil([&] { return bar->GetSizeGrip() == nullptr; }, 1000);
  EXPECT_TRUE(IsZoomed(frame.GetHandle()));
  EXPECT_EQ(nullptr, bar->GetSizeGrip()) << "no grip while maximized";
  frame.ShowWindow(SW_RESTORE);
  PumpUntil([&] { return bar->GetSizeGrip() != nullptr; }, 1000);
  EXPECT_NE(nullptr, bar->GetSizeGrip()) << "back when restored";
  frame.Destroy();
}

// Dragging the grip sizes the frame the bar sits in, as a system status
// bar's grip does, not the bar inside an unchanged frame.
TEST_F(StatusBarTest, DraggingTheGripSizesTheFrame) {
  TFrameWindow frame(nullptr, "grip");
  frame.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  frame.GetAttr().X = 120;
  frame.GetAttr().Y = 120;
  frame.GetAttr().W = 400;
  frame.GetAttr().H = 250;
  auto* const bar = new StatusBar(&frame, TGadget::Recessed, TStatusBar::SizeGrip);
  bar->GetAttr().W = 380;
  ASSERT_TRUE(frame.Create());
  SetForegroundWindow(frame.GetHandle());
  PumpFor(50);
  ASSERT_NE(nullptr, bar->GetSizeGrip());
  TRect const grip = bar->GetSizeGrip()->GetBounds();
  TPoint from((grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2);
  bar->ClientToScreen(from);
  // Both sizes are taken before the button goes down, since the sizing loop changes them while it
  // runs.
  TSize const frameBefore = frame.GetWindowRect().Size();
  TSize const barBefore = bar->GetWindowRect().Size();
  MoveMouseTo(from);
  // The press starts the system's sizing loop, which runs the messages
  // itself: the rest of the drag comes from another hand meanwhile.
  int const sw = GetSystemMetrics(SM_CXSCREEN) - 1;
  int const sh = GetSystemMetrics(SM_CYSCREEN) - 1;
  // SendInput takes absolute positions from 0 to 65535 across the primary screen. On a screen 1920
  // wide, sw is 1919 and x = 960 becomes 960 * 65535 / 1919 = 32784.
  auto send = [sw, sh](TPoint const& at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = at.x * 65535 / sw;
    input.mi.dy = at.y * 65535 / sh;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
  };
  // This thread sends input and touches no window object. It waits 300 ms so that the press below
  // comes first, moves in two steps and lets go at the second point. The lambda send is held by
  // reference and has to live until the join.
  std::thread hand([&send, from] {
    Sleep(300);
    send(TPoint(from.x + 30, from.y + 20), 0);
    Sleep(100);
    send(TPoint(from.x + 60, from.y + 40), 0);
    Sleep(100);
    send(TPoint(from.x + 60, from.y + 40), MOUSEEVENTF_LEFTUP);
  });
  send(from, MOUSEEVENTF_LEFTDOWN);
  // The 900 ms cover the pauses of the other thread, which add up to 500 ms. Without its release
  // of the button, the sizing loop would not end.
  PumpFor(900);
  hand.join();
  PumpFor(300);
  // The frame grows by the whole way of the drag, 60 across and 40 down.
  EXPECT_EQ(frame.GetWindowRect().Size(), TSize(frameBefore.cx + 60, frameBefore.cy + 40));
  EXPECT_EQ(bar->GetWindowRect().Height(), barBefore.cy) << "the bar keeps its height";
  frame.Destroy();
}

TEST_F(StatusBarTest, ModePanesComeFromTheTextsAndNewPanesGoBeforeThem) {
  TCountingStatusBar* const none = NewBar(TStatusBar::CapsLock);
  EXPECT_EQ(nullptr, none->GadgetWithId(30002)) << "no texts, no pane";
  // The state of an indicator is kept even when it has no pane to show it.
  none->SetModeIndicator(TStatusBar::CapsLock, true);
  EXPECT_TRUE(none->GetModeIndicator(TStatusBar::CapsLock));

  // The loaded string is a temporary that dies with this statement, so SetModeTexts must not hold
  // on to the pointer.
  TStatusBar::SetModeTexts(GetUvelleModule()->LoadStringA(kStatusModeNames).c_str());
  ASSERT_EQ(6u, TStatusBar::GetModeTexts().size());
  TCountingStatusBar* const bar = NewBar(TStatusBar::CapsLock | TStatusBar::NumLock |
                                         TStatusBar::Record | TStatusBar::SizeGrip);
  // The five are the bar's text pane, Caps Lock, Num Lock, Record and the grip.
  // GetNumModeIndicators leaves the text pane out and gives 4.
  ASSERT_EQ(5, bar->GadgetCount());
  auto* const caps = dynamic_cast<TModeGadget*>(bar->GadgetWithId(30002));
  ASSERT_NE(nullptr, caps);
  EXPECT_STREQ("CAPS", caps->GetText());
  EXPECT_EQ(VK_CAPITAL, caps->GetVirtualKey());
  // Record has no key to follow, so it is looked for as a text pane and starts switched off.
  auto* const record = dynamic_cast<TTextGadget*>(bar->GadgetWithId(30006));
  ASSERT_NE(nullptr, record);
  EXPECT_FALSE(record->GetEnabled());
  EXPECT_EQ(4u, bar->GetNumModeIndicators());

  auto* const pane = new TextGadget(77);
  // No position is given, so the pane goes behind the text pane at index 0 and in front of the
  // mode panes.
  bar->InsertGadget(*pane);
  EXPECT_EQ(pane, (*bar)[1]) << "before the mode panes";
  EXPECT_EQ(TGadget::Recessed, pane->GetBorderStyle());
  bar->SetModeIndicator(TStatusBar::NumLock, false);
  EXPECT_FALSE(bar->GadgetWithId(30003)->GetEnabled());

  ASSERT_TRUE(bar->Create());
  int const spacing = bar->LayoutUnitsToPixels(2);
  EXPECT_EQ(pane->GetBounds().right + spacing, caps->GetBounds().left) << "mode panes are spaced";
}

TEST_F(StatusBarTest, TextPanesSizeByCharactersAndRelayOutOnlyOnBigChanges) {
  TCountingStatusBar* const bar = NewBar();
  auto* const status = new TextGadget(60, TGadget::Recessed, TTextGadget::Left, 10, "0123456789");
  // The width is not wrapped to the text, so it comes from the character count of 10 given to the
  // constructor.
  status->SetShrinkWrap(false, true);
  bar->InsertGadget(*status);
  auto* const wide = new TTextGadget(61, TGadget::Recessed, TTextGadget::Left, 10);
  wide->SetShrinkWrap(false, true);
  bar->InsertGadget(*wide);
  ASSERT_TRUE(bar->Create());

  HDC const dc = GetDC(nullptr);
  // The metrics have to come from the bar's own font. The old font is selected again before the DC
  // is released.
  HGDIOBJ const old = SelectObject(dc, bar->GetFont().GetGdiHandle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int l = 0;
  int r = 0;
  int t = 0;
  int b = 0;
  wide->GetOuterSizes(l, r, t, b);
  TSize size;
  wide->GetDesiredSize(size, true);
  // The two classes reckon differently: TTextGadget takes the widest character of the font,
  // TextGadget the average one. Both panes have the same border and margins, so l and r serve for
  // both.
  EXPECT_EQ(10 * metrics.tmMaxCharWidth + l + r, size.cx);
  status->GetDesiredSize(size, true);
  EXPECT_EQ(10 * metrics.tmAveCharWidth + l + r, size.cx);

  int const sessions = bar->Sessions;
  // From 10 characters to 8 is a small change, and the width stays. From 8 to 3 below is five
  // fewer and lays the bar out again, while the repeated text in between does nothing.
  status->SetText("01234567");
  EXPECT_EQ(sessions, bar->Sessions) << "two characters fewer: repaint only";
  status->SetText("01234567");
  status->SetText("012");
  EXPECT_EQ(sessions + 1, bar->Sessions) << "five fewer: relayout";
  // One character more is enough for a TTextGadget, which does not have the tolerance of the other
  // class.
  wide->SetText("x");
  EXPECT_EQ(sessions + 2, bar->Sessions);
  wide->SetText("x");
  EXPECT_EQ(sessions + 2, bar->Sessions) << "the same text changes nothing";

  char buffer[16] = "abcdefgh";
  status->SetText(buffer);
  std::strcpy(buffer, "abcdefgX");
  status->SetText(buffer);
  EXPECT_STREQ("abcdefgX", status->GetText()) << "a reused buffer's new text is seen";
  ValidateRect(bar->GetHandle(), nullptr);
  status->SetText("abcdefgX");
  EXPECT_FALSE(NeedsPaint(*bar)) << "the same text from elsewhere repaints nothing";
}

// A level "0 dB" that becomes "6.02 dB" grows by three characters only, yet
// no longer fits: the pane widens so that the unit stays in sight.
TEST_F(StatusBarTest, ATextPaneWidensForATextThatNoLongerFits) {
  TCountingStatusBar* const bar = NewBar();
  auto* const level = new TextGadget(62, TGadget::Recessed, TTextGadget::Center, 10, "0 dB");
  bar->InsertGadget(*level);
  ASSERT_TRUE(bar->Create());
  int const sessions = bar->Sessions;
  // From 4 characters to 7 the count alone would mean a repaint. The measured width of the text
  // forces the layout.
  level->SetText("6.02 dB");
  EXPECT_EQ(sessions + 1, bar->Sessions);
  HDC const dc = GetDC(nullptr);
  HGDIOBJ const old = SelectObject(dc, bar->GetFont().GetGdiHandle());
  SIZE extent{};
  GetTextExtentPoint32A(dc, "6.02 dB", 7, &extent);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  TRect inner;
  level->GetInnerRect(inner);
  // The text is measured in the bar's font and compared with the room inside border and margins.
  EXPECT_GE(inner.Width(), extent.cx);
  // Three characters fewer, and the pane is wide enough already, so the count of sessions stays.
  level->SetText("6 dB");
  EXPECT_EQ(sessions + 1, bar->Sessions) << "a shorter text that fits: repaint only";
}

// The zoom pane's "x 1: 1024" became "x 1: 512" with a dot after the 2: the
// old text reached into the pane's margins, which the new one left alone.
TEST_F(StatusBarTest, AShorterTextRepaintsAllOfThePaneTheOldOneCouldReach) {
  TCountingStatusBar* const bar = NewBar();
  auto* const zoom = new TextGadget(63, TGadget::Recessed, TTextGadget::Center, 13, "x 1: 1024");
  bar->InsertGadget(*zoom);
  ASSERT_TRUE(bar->Create());
  bar->ShowWindow(SW_SHOW);
  // Paints the old text and then empties the update area, so that what is found below comes from
  // SetText alone.
  bar->UpdateWindow();
  ValidateRect(bar->GetHandle(), nullptr);
  zoom->SetText("x 1: 512");
  // GetUpdateRgn fills a region that already exists, so an empty one is made for it and deleted at
  // the end.
  HRGN const update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, GetUpdateRgn(bar->GetHandle(), update, FALSE));
  TRect const& bounds = zoom->GetBounds();
  int const border = GetSystemMetrics(SM_CXBORDER);
  int const y = (bounds.top + bounds.bottom) / 2;
  // Checks each pixel column between the borders at half height, so a margin left out on either
  // side fails with its column number.
  for (int x = bounds.left + border; x < bounds.right - border; ++x)
    EXPECT_TRUE(PtInRegion(update, x, y)) << "column " << x - bounds.left << " of the pane";
  DeleteObject(update);
}

} // namespace
