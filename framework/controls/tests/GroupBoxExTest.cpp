/*
 * Checks a group box that may carry a check box in its title. Make puts the box on top of its
 * siblings, and the tests then click through it, press and release its check box, and compare its
 * title geometry. Notes counts the change notifications at the parent, so each state change can be
 * matched with exactly one message. The mouse tests clear the host's record after the set-up, so
 * that only the input under test is counted.
 */
#include "framework/controls/TButton.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace UvelleTest;

class GroupBoxExTest : public THostTest {
protected:
  // Moving the box to the top of the z-order matters for the click-through test: the box then
  // covers the button, and the button can be reached only if the box lets the hit pass.
  TGroupBoxEx* Make(int style, char const* title, bool checked = false) {
    auto* const box = new TGroupBoxEx(&Host, 601, 10, 10, 250, 150, style, checked);
    EXPECT_TRUE(box->Create());
    box->SetWindowText(title);
    ::SetWindowPos(box->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(30);
    return box;
  }
  // Every box from Make has the id 601, so with several boxes in one test this counts them
  // together.
  int Notes() const { return Host.Count(WM_COMMAND, MAKEWPARAM(601, kGroupBoxCheckChanged)); }
};

TEST_F(GroupBoxExTest, AClickInsideTheFrameOutsideTheTitleReachesTheControlBeneath) {
  auto* const button = new TButton(&Host, 602, "beneath", 40, 60, 120, 30);
  ASSERT_TRUE(button->Create());
  TGroupBoxEx* const box = Make(TGroupBoxEx::StyleCheckBox, "Options");
  Host.Received.clear();
  MoveMouseTo(CentreOf(button->GetHandle()));
  // Asks the system directly which window is hit. The box surrounds this point, so the answer
  // shows that its inside is transparent to the mouse before any click is tried.
  EXPECT_EQ(WindowFromPoint(CentreOf(button->GetHandle())), button->GetHandle());
  LeftButton(true);
  LeftButton(false);
  PumpFor(50);
  EXPECT_EQ(Host.Count(WM_COMMAND, MAKEWPARAM(602, BN_CLICKED)), 1);
  EXPECT_EQ(Notes(), 0);
  EXPECT_FALSE(box->IsChecked());
}

TEST_F(GroupBoxExTest, PressingTheCheckBoxTogglesOnReleaseInsideOnly) {
  TGroupBoxEx* const box = Make(TGroupBoxEx::StyleCheckBox, "Options");
  TRect const check = box->GetCheckRect();
  POINT const inside =
      ScreenOf(*box, (check.left + check.right) / 2, (check.top + check.bottom) / 2);
  Host.Received.clear();
  MoveMouseTo(inside);
  LeftButton(true);
  EXPECT_TRUE(box->IsPressed());
  EXPECT_EQ(GetFocus(), box->GetHandle());
  LeftButton(false);
  PumpFor(30);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(Notes(), 1);

  // Released outside: nothing changes and nothing is sent.
  MoveMouseTo(inside);
  LeftButton(true);
  // Still within the box's frame but away from the check box: it is the check rectangle that
  // counts, not the window.
  POINT const outside = ScreenOf(*box, 120, 100);
  DragTo(box->GetHandle(), outside);
  EXPECT_FALSE(box->IsPressed());
  // The real pointer too: the box reads the cursor where the capture ends.
  MoveMouseTo(outside);
  LeftButton(false);
  PumpFor(30);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(Notes(), 1);

  // The current state again sends nothing; the space bar switches.
  box->SetCheck(true);
  // SetCheck with the state already held must stay silent, so the count is still the one from the
  // first click.
  EXPECT_EQ(Notes(), 1);
  box->SetFocus();
  Key(VK_SPACE, true);
  EXPECT_TRUE(box->IsPressed());
  Key(VK_SPACE, false);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Notes(), 2);
}

TEST_F(GroupBoxExTest, WithoutTheCheckBoxTheBoxIsStaticAndTransparent) {
  TGroupBoxEx* const box = Make(0, "&Plain");
  EXPECT_EQ(box->SendMessage(WM_GETDLGCODE), DLGC_STATIC);
  EXPECT_EQ(box->GetUnderlineRect(), TRect(0, 0, 0, 0));
  EXPECT_STREQ(box->GetShownTitle().c_str(), "Plain");
  TRect const title = box->GetTitleRect();
  // WM_NCHITTEST carries screen coordinates. Even the title lets the mouse through when there is
  // no check box to press.
  POINT const onTitle = ScreenOf(*box, title.left + 2, title.top + 2);
  EXPECT_EQ(box->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onTitle.x, onTitle.y)), HTTRANSPARENT);
  TGroupBoxEx* const checkBox = Make(TGroupBoxEx::StyleCheckBox, "x");
  EXPECT_EQ(checkBox->SendMessage(WM_GETDLGCODE), DLGC_BUTTON);
}

TEST_F(GroupBoxExTest, TheMnemonicIsUnderlinedAndABoldTitleLosesItsLeadingBlank) {
  TGroupBoxEx* const first = Make(TGroupBoxEx::StyleCheckBox, "&Tracks");
  EXPECT_STREQ(first->GetShownTitle().c_str(), "Tracks");
  TRect const a = first->GetUnderlineRect();
  // The text begins 2 pixels inside the title rectangle, and T is the first character, so the
  // underline begins there too.
  EXPECT_EQ(a.left, first->GetTitleRect().left + 2);
  EXPECT_GT(a.right, a.left);

  // Dropping the blank moves every later character one place to the left. The mnemonic's position
  // has to move with it, or the underline would fall under the r.
  TGroupBoxEx* const bold =
      Make(TGroupBoxEx::StyleCheckBox | TGroupBoxEx::StyleBoldTitle, " &Tracks");
  EXPECT_STREQ(bold->GetShownTitle().c_str(), "Tracks");
  TRect const b = bold->GetUnderlineRect();
  EXPECT_EQ(b.left, bold->GetTitleRect().left + 2) << "still under the T";
  // The frame's top runs through the middle of the title.
  EXPECT_EQ(bold->GetFrameRect().top, bold->GetTitleRect().Height() / 2);
}

} // namespace
