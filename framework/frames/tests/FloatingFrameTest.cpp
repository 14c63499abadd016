/*
 * Creates small-captioned windows, floating frames and popup frames and checks them through the
 * styles, measurements and message replies that they give back. Commands and enabling requests are
 * handed to a frame and observed in its owner, while dragging and activation are judged by the
 * answers to hit-test and mouse-activation messages. The fixture finishes each test by pumping the
 * remaining messages, restoring the application and making sure that no exception is still pending
 * from a callback.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/controls/TTinyCaption.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace MdiTest;

class TCaptioned : public TTinyCaption {
public:
  // The style has to be in Attr before EnableTinyCaption runs, because that call works from it and
  // changes it. The tests read the result straight from Attr and never create these windows.
  TCaptioned(std::uint32_t style, bool closeBox) {
    TWindow::Init(nullptr, "tiny", nullptr);
    Attr.Style = style;
    Attr.W = 120;
    Attr.H = 80;
    EnableTinyCaption(99, closeBox);
  }
  using TTinyCaption::GetCaptionRect;
};

// The owner of the floating frames: it takes command 500 and enables it.
class TOwner : public TWindow {
public:
  TOwner() : TWindow(nullptr, "owner") { Attr.Style = WS_POPUP | WS_VISIBLE; }
  void CmFive() { ++Commands; }
  void CeFive(TCommandEnabler& enabler) { enabler.Enable(true); }
  int Commands = 0;
  DECLARE_RESPONSE_TABLE(TOwner);
};
// Id 500 is bound twice, so both routes can be told apart: as a command it raises the counter, as
// an enabling request it is answered with Enable(true).
DEFINE_RESPONSE_TABLE1(TOwner, TWindow)
EV_COMMAND(500, CmFive), EV_COMMAND_ENABLE(500, CeFive), END_RESPONSE_TABLE;

class FloatingFrameTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Messages still queued are handled while the test's application state is in place, so an
    // exception they raise is also seen by the check below.
    Pump();
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(FloatingFrameTest, TheTinyCaptionMakesACaptionedToolWindow) {
  TCaptioned bordered(WS_POPUP | WS_BORDER, true);
  std::uint32_t const style = bordered.GetAttr().Style;
  // WS_CAPTION consists of two bits, one of which is WS_BORDER. The whole mask is compared because
  // a test for nonzero would already pass with the border style given above.
  EXPECT_EQ(static_cast<std::uint32_t>(WS_CAPTION), style & WS_CAPTION);
  EXPECT_NE(0u, style & WS_SYSMENU);
  EXPECT_NE(0u, bordered.GetAttr().ExStyle & WS_EX_TOOLWINDOW);
  EXPECT_EQ(bordered.GetBorderSize(), bordered.GetFrameSize());
  // The caption lies directly under the frame, so its bottom is the frame height plus the small
  // caption height: a frame of 3 and a caption of 20 would give 23.
  EXPECT_EQ(bordered.GetFrameSize().cy + GetSystemMetrics(SM_CYSMCAPTION),
            bordered.GetCaptionRect().bottom);

  TCaptioned sizable(WS_POPUP | WS_THICKFRAME, false);
  // The frame measure follows the border style: WS_THICKFRAME uses the sizing-frame metrics,
  // WS_DLGFRAME below the fixed-frame ones.
  EXPECT_EQ(TSize(GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME)),
            sizable.GetFrameSize());
  EXPECT_EQ(0u, sizable.GetAttr().Style & WS_SYSMENU);

  TCaptioned dialog(WS_POPUP | WS_DLGFRAME, false);
  EXPECT_EQ(TSize(GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)),
            dialog.GetFrameSize());
}

TEST_F(FloatingFrameTest, CommandsAndEnablersGoToTheParentAndStayUnansweredWithout) {
  TOwner owner;
  ASSERT_TRUE(owner.Create());
  auto* const floating = new TFloatingFrame(&owner, "floating", nullptr);
  ASSERT_TRUE(floating->Create());
  EXPECT_EQ(owner.GetHandle(), floating->GetCommandTarget());
  floating->HandleMessage(WM_COMMAND, 500, 0);
  EXPECT_EQ(1, owner.Commands);
  // The enabler travels as an address in lParam and is answered before HandleMessage returns, so a
  // local object is enough. GetHandled tells whether anyone answered, Enabled what the answer was.
  TStateEnabler routed(500);
  floating->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&routed));
  EXPECT_TRUE(routed.GetHandled());
  EXPECT_TRUE(routed.Enabled);

  // Without a parent there is no command target, so the same request must come back unhandled
  // rather than be answered by the frame itself.
  TFloatingFrame alone(nullptr, "alone", nullptr);
  ASSERT_TRUE(alone.Create());
  EXPECT_EQ(nullptr, alone.GetCommandTarget());
  TStateEnabler unanswered(500);
  alone.HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&unanswered));
  EXPECT_FALSE(unanswered.GetHandled());
}

TEST_F(FloatingFrameTest, APaletteDragsByItsMarginsAndNeverTakesTheActivation) {
  TFloatingFrame palette(nullptr, "palette", nullptr, false, 0, true);
  ASSERT_TRUE(palette.Create());
  // The palette style keeps WS_CLIPCHILDREN, which a frame with a client
  // gets in any case.
  LONG_PTR const style = GetWindowLongPtrA(palette.GetHandle(), GWL_STYLE);
  EXPECT_NE(0, style & WS_CLIPCHILDREN);
  EXPECT_NE(0, GetWindowLongPtrA(palette.GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT window{};
  GetWindowRect(palette.GetHandle(), &window);
  POINT inside{10, 10};
  // WM_NCHITTEST takes screen coordinates, so the client point has to be converted before it is
  // packed into lParam.
  ClientToScreen(palette.GetHandle(), &inside);
  EXPECT_EQ(HTCLIENT,
            SendMessageA(palette.GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
  // The bottom-right corner of the border: dragging, not sizing.
  EXPECT_EQ(HTCAPTION, SendMessageA(palette.GetHandle(), WM_NCHITTEST, 0,
                                    MAKELPARAM(window.right - 1, window.bottom - 1)));
  RECT client{};
  GetClientRect(palette.GetHandle(), &client);
  // A one-pixel border on both sides would take 2 pixels, so only a client narrower than the
  // window less 2 shows that margins were added.
  EXPECT_LT(client.right, window.right - window.left - 2) << "the margins narrow the client";
  EXPECT_EQ(MA_NOACTIVATE, SendMessageA(palette.GetHandle(), WM_MOUSEACTIVATE,
                                        reinterpret_cast<WPARAM>(palette.GetHandle()),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  // The message is sent directly, which changes what the frame believes about the application
  // without a real switch to another program.
  SendMessageA(palette.GetHandle(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(palette.IsAppActive());
  SendMessageA(palette.GetHandle(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(palette.IsAppActive());
}

TEST_F(FloatingFrameTest, AFloatingWindowAskedOffTheScreenOpensWithItsCornerOnIt) {
  char title[] = "floating";
  // The position asked for is meant to lie beyond the screen. At least 20 pixels to the right of
  // and below the corner must remain on it, so on a screen 1920 wide the corner may end up at 1900
  // at most.
  FloatingWindow window(nullptr, title, nullptr, TPoint(5000, 4000));
  window.GetAttr().W = 150;
  window.GetAttr().H = 100;
  ASSERT_TRUE(window.Create());
  TPoint corner;
  window.GetPosition(corner);
  int const width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int const height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EXPECT_LE(corner.x + 20, width);
  EXPECT_LE(corner.y + 20, height);
  EXPECT_GE(corner.x, 0);
  EXPECT_GE(corner.y, 0);
}

TEST_F(FloatingFrameTest, APopupFrameIsAnOrdinaryCaptionedPopup) {
  auto* const client = new TWindow(nullptr, "slider");
  client->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  // This width comes back below as the popup's client width, which shows that the frame sized
  // itself to its client.
  client->GetAttr().W = 80;
  client->GetAttr().H = 30;
  PopupFrame popup(client, "popup", PopupFrame::Slider);
  ASSERT_TRUE(popup.Create());
  EXPECT_EQ(PopupFrame::Slider, popup.GetPopupStyle());
  LONG_PTR const style = GetWindowLongPtrA(popup.GetHandle(), GWL_STYLE);
  // Both styles are compared as a full mask, since either one of the caption's two bits alone
  // would not make a caption.
  EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION), style & (WS_POPUP | WS_CAPTION));
  EXPECT_NE(0, style & WS_SYSMENU);
  EXPECT_NE(0, GetWindowLongPtrA(popup.GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT area{};
  GetClientRect(popup.GetHandle(), &area);
  EXPECT_EQ(80, area.right) << "shrunk to its client, no margins";
  // It does not answer the activation question itself.
  EXPECT_NE(MA_NOACTIVATE, SendMessageA(popup.GetHandle(), WM_MOUSEACTIVATE,
                                        reinterpret_cast<WPARAM>(popup.GetHandle()),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
}

} // namespace
