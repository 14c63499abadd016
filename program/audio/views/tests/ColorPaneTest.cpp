// The colour pane clicked as a person does, the colour chooser answered from
// a timer, the pixels read back from the screen.
#include "program/audio/views/TColorPane.h"

#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Recognises the chooser by its red (706) and blue (708) edits; 707 between them is green.
bool IsColorChooser(HWND window) {
  return ::GetDlgItem(window, 706) != nullptr && ::GetDlgItem(window, 708) != nullptr;
}

class ColorPane : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    UvelleTest::CreateBound(Host, "panes");
    ::MoveWindow(Host.GetHandle(), 40, 40, 240, 160, TRUE);
    ::ShowWindow(Host.GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Host.GetHandle());
  }
  void TearDown() override {
    UvelleTest::ReleaseInput();
    Host.Destroy();
    ProgramTest::TLanguageFilesTest::TearDown();
  }
  TColorPane* Make(bool editable) {
    auto* const pane = new TColorPane(&Host, 104, editable);
    EXPECT_TRUE(pane->Create());
    ::MoveWindow(pane->GetHandle(), 20, 20, 40, 40, TRUE);
    // Lets the pane's pending messages run, so that it has painted before a test reads its pixels.
    UvelleTest::PumpFor(30);
    return pane;
  }
  // Sends real mouse input, which reaches the pane only while messages are pumped. A chooser
  // opened by the click is modal and holds control until it closes, so its answer has to be
  // arranged before this call.
  void Click(TColorPane& pane) {
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(pane.GetHandle()));
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    UvelleTest::PumpFor(60);
  }
  TWindow Host{nullptr, "panes"};
};

TEST_F(ColorPane, TransparentShowsACrossedFaceAndAPickedColourFillsIt) {
  TColorPane& pane = *Make(true);
  // The bits are WS_CHILD, WS_VISIBLE and WS_BORDER; the mask leaves other styles out of the
  // comparison.
  EXPECT_EQ(0x50800000u,
            static_cast<unsigned>(::GetWindowLongA(pane.GetHandle(), GWL_STYLE)) & 0x50800000u);
  pane.SetColor(TColor::Transparent);
  RECT client{};
  ::GetClientRect(pane.GetHandle(), &client);
  // The diagonals cross in the middle; the corners' neighbours off them
  // show the face.
  int const midX = client.right / 2;
  int const midY = client.bottom / 2;
  // Only in a square client does the diagonal from the corner run through (3, 3), the point
  // sampled below.
  ASSERT_EQ(client.right, client.bottom);
  EXPECT_EQ(RGB(0, 0, 0), UvelleTest::ScreenPixel(pane.GetHandle(), midX, midY));
  EXPECT_EQ(RGB(0, 0, 0), UvelleTest::ScreenPixel(pane.GetHandle(), 3, 3));
  // In row 2 the diagonals are still close to the left and right edges, so the middle column shows
  // the bare face.
  EXPECT_EQ(::GetSysColor(COLOR_3DFACE), UvelleTest::ScreenPixel(pane.GetHandle(), midX, 2));

  ProgramTest::AnswerWhenShown(IsColorChooser, [](HWND chooser) {
    ::SetDlgItemTextA(chooser, 706, "10");
    ::SetDlgItemTextA(chooser, 707, "200");
    ::SetDlgItemTextA(chooser, 708, "30");
    ::PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDOK)));
  });
  Click(pane);
  ASSERT_TRUE(ProgramTest::Answered());
  EXPECT_EQ(RGB(10, 200, 30), pane.Color.GetValue());
  // The stored colour is already right here; the extra pumping gives the repaint time to reach the
  // screen.
  UvelleTest::PumpFor(60);
  EXPECT_EQ(RGB(10, 200, 30), UvelleTest::ScreenPixel(pane.GetHandle(), midX, midY));
}

TEST_F(ColorPane, CancelKeepsTheColourAndAFixedPaneIgnoresClicks) {
  TColorPane& pane = *Make(true);
  pane.SetColor(TColor(RGB(200, 10, 10)));
  ProgramTest::AnswerWhenShown(IsColorChooser, [](HWND chooser) {
    ::SetDlgItemTextA(chooser, 706, "0");
    ::PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDCANCEL)));
  });
  Click(pane);
  // Without this check the test would also pass if no chooser had opened, since the colour would
  // be unchanged then too.
  ASSERT_TRUE(ProgramTest::Answered());
  EXPECT_EQ(RGB(200, 10, 10), pane.Color.GetValue());

  // Make puts every pane at (20, 20), so this one is moved clear of the first, which ends at x 60,
  // to receive the click itself.
  TColorPane& fixed = *Make(false);
  ::MoveWindow(fixed.GetHandle(), 100, 20, 40, 40, TRUE);
  fixed.SetColor(TColor(RGB(1, 2, 3)));
  Click(fixed);
  EXPECT_EQ(RGB(1, 2, 3), fixed.Color.GetValue());
  // An unchanged colour alone would not show that the chooser stayed closed, so its window is
  // looked for by title.
  EXPECT_EQ(nullptr, ::FindWindowA(nullptr, "Color"));
}

} // namespace
