/*
 * Drives push buttons, check boxes, radio buttons and a group box as real windows on the fixture's
 * host. A test builds its controls on the host, changes their attributes or flags, calls Create,
 * and then works them by message, method or simulated mouse. Results are read from two sides: from
 * the control itself, and from the messages the host has recorded. Because the host keeps adding
 * to that record, tests that count a later step clear it first.
 */
#include "framework/controls/TButton.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace UvelleTest;

class ButtonTest : public THostTest {};

TEST_F(ButtonTest, AThreeStateBoxStepsThroughIndeterminateAndATwoStateBoxAlternates) {
  auto* const three = new TCheckBox(&Host, 301, "three", 10, 10, 120, 20);
  // The low four bits of a button style are one number, the type, and not separate flags. They are
  // cleared first, because or-ing BS_AUTO3STATE (6) onto BS_AUTOCHECKBOX (3), for example, would
  // give 7, the group box type.
  three->GetAttr().Style = (three->GetAttr().Style & ~0xFu) | BS_AUTO3STATE;
  auto* const two = new TCheckBox(&Host, 302, "two", 10, 40, 120, 20);
  ASSERT_TRUE(three->Create());
  ASSERT_TRUE(two->Create());
  // The box starts unchecked; the fourth step shows that the cycle wraps round to checked.
  LRESULT const steps[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED};
  for (LRESULT expected : steps) {
    three->Toggle();
    EXPECT_EQ(three->SendMessage(BM_GETCHECK), expected);
  }
  for (LRESULT expected : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
    two->Toggle();
    EXPECT_EQ(two->SendMessage(BM_GETCHECK), expected);
  }
}

TEST_F(ButtonTest, AnIndeterminateBoxTransfersTwoAndSettingTwoChecksIt) {
  auto* const box = new TCheckBox(&Host, 303, "box", 10, 10, 120, 20);
  box->GetAttr().Style = (box->GetAttr().Style & ~0xFu) | BS_AUTO3STATE;
  ASSERT_TRUE(box->Create());
  box->SendMessage(BM_SETCHECK, BST_INDETERMINATE);
  // 99 is no check state, so the 2 read below must have been written by Transfer.
  std::uint32_t value = 99;
  // Transfer answers the number of bytes it moved: 4, the size of the 32-bit value, in both
  // directions.
  EXPECT_EQ(box->Transfer(&value, tdGetData), 4u);
  EXPECT_EQ(value, 2u);
  // Unchecked first, so that the checked state below can come only from the transfer. The value
  // still holds the 2 read above, so a trip out and back turns indeterminate into checked.
  box->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  EXPECT_EQ(box->Transfer(&value, tdSetData), 4u);
  EXPECT_EQ(box->SendMessage(BM_GETCHECK), BST_CHECKED);
}

TEST_F(ButtonTest, ARadioClickNotifiesItsGroupOnceWithItsId) {
  auto* const group = new TGroupBox(&Host, 310, "group", 5, 5, 200, 120);
  TRadioButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    // The radios are children of the host and not of the group, which they get as their last
    // argument. Their ids run from 311 to 313 and their tops are 25, 50 and 75.
    radios[i] = new TRadioButton(&Host, 311 + i, "radio", 15, 25 + 25 * i, 150, 20, group);
  }
  ASSERT_TRUE(group->Create());
  for (TRadioButton* radio : radios) {
    ASSERT_TRUE(radio->Create());
  }
  // Checking the first radio gives the click something to clear. The record is emptied after the
  // pump, so that the counts below hold the click alone.
  radios[0]->SendMessage(BM_SETCHECK, BST_CHECKED);
  PumpFor(50);
  Host.Received.clear();
  MoveMouseTo(CentreOf(radios[1]->GetHandle()));
  LeftButton(true);
  LeftButton(false);
  PumpFor(100);
  EXPECT_EQ(radios[1]->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(radios[0]->SendMessage(BM_GETCHECK), BST_UNCHECKED);
  EXPECT_EQ(Host.CountCommands(310), 1);
  // The group's message carries its own id, 310, in the low word and the id of the clicked radio,
  // 312, in the high word.
  EXPECT_EQ(Host.Count(WM_COMMAND, MAKEWPARAM(310, 312)), 1);
  // The system's own click reaches the parent too.
  EXPECT_EQ(Host.Count(WM_COMMAND, MAKEWPARAM(312, BN_CLICKED)), 1);

  // With the notification off, checking another radio brings the host no command from the group.
  group->SetNotifyParent(false);
  Host.Received.clear();
  radios[2]->SetCheck(true);
  PumpFor(50);
  EXPECT_EQ(Host.CountCommands(310), 0);
}

TEST_F(ButtonTest, AnOwnerDrawnButtonAnswersItsDefaultLookAsDialogCode) {
  auto* const owner = new TButton(&Host, 320, "owner", 10, 10, 100, 24);
  owner->GetAttr().Style |= BS_OWNERDRAW;
  auto* const plain = new TButton(&Host, 321, "plain", 10, 40, 100, 24);
  ASSERT_TRUE(owner->Create());
  ASSERT_TRUE(plain->Create());
  owner->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // 0x2010 is DLGC_BUTTON (0x2000) with DLGC_DEFPUSHBUTTON (0x10); the 0x2020 further down has
  // DLGC_UNDEFPUSHBUTTON (0x20) instead.
  EXPECT_EQ(owner->SendMessage(WM_GETDLGCODE), 0x2010);
  EXPECT_TRUE(owner->GetIsCurrentDefPB());
  // The system control never saw it: the button is still owner-drawn.
  EXPECT_EQ(owner->GetWindowLongA(GWL_STYLE) & 0xF, BS_OWNERDRAW);
  owner->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(owner->SendMessage(WM_GETDLGCODE), 0x2020);
  // Another button's style goes to the system control.
  plain->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(plain->GetWindowLongA(GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  EXPECT_EQ(plain->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
}

TEST_F(ButtonTest, AnOwnerDrawnDefaultButtonMakesItselfItsParentsDefault) {
  auto* const owner = new TButton(&Host, 322, "owner", 10, 10, 100, 24);
  owner->GetAttr().Style |= BS_OWNERDRAW;
  owner->SetIsDefPB(true);
  auto* const plain = new TButton(&Host, 323, "plain", 10, 40, 100, 24);
  plain->SetIsDefPB(true);
  ASSERT_TRUE(owner->Create());
  ASSERT_TRUE(plain->Create());
  // Both buttons were marked as default before Create, but only the owner-drawn one sends
  // DM_SETDEFID, with its id in wParam.
  EXPECT_EQ(Host.Count(DM_SETDEFID, 322), 1);
  EXPECT_EQ(Host.Count(DM_SETDEFID, 323), 0);
}

TEST_F(ButtonTest, AnIconButtonShowsItsIconUntilItGoes) {
  GraphicsTest::TCommonRscScope resources;
  auto* const button = new TButton(&Host, 324, "", 10, 10, 40, 40);
  // The host was made before the scope: the button takes the module itself.
  button->SetCommonRsc(GetCommonRsc());
  button->SetIconId(16019);
  button->GetAttr().Style |= BS_ICON;
  ASSERT_TRUE(button->Create());
  auto* const icon = reinterpret_cast<HICON>(button->SendMessage(BM_GETIMAGE, IMAGE_ICON));
  ASSERT_NE(icon, nullptr);
  // GetIconInfo serves as a probe of whether the icon handle is still alive. When it succeeds it
  // makes two bitmaps that the caller owns, hence the two deletions; the failing call after
  // Destroy makes none.
  ICONINFO info{};
  EXPECT_TRUE(GetIconInfo(icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  button->Destroy();
  EXPECT_FALSE(GetIconInfo(icon, &info)) << "destroyed with the button";
  delete button;
}

TEST_F(ButtonTest, AClickMovesTheFocusOnlyWhenATargetIsGiven) {
  auto* const button = new TButton(&Host, 330, "go", 10, 10, 100, 24);
  auto* const other = new TButton(&Host, 331, "target", 10, 40, 100, 24);
  ASSERT_TRUE(button->Create());
  ASSERT_TRUE(other->Create());
  // A null target leaves the focus with the clicked button, even though switching is turned on.
  button->ForceFocusSwitch(true, nullptr);
  button->Click();
  PumpFor(30);
  EXPECT_EQ(GetFocus(), button->GetHandle());
  button->ForceFocusSwitch(true, other->GetHandle());
  button->Click();
  PumpFor(30);
  EXPECT_EQ(GetFocus(), other->GetHandle());
  // The record was not cleared between the clicks: both notify the host, whether or not the focus
  // moves on.
  EXPECT_EQ(Host.Count(WM_COMMAND, MAKEWPARAM(330, BN_CLICKED)), 2);
}

TEST_F(ButtonTest, EnablingABoxRepaintsTheParentBehindItOnlyOverABackgroundBitmap) {
  auto* const box = new TCheckBox(&Host, 340, "box", 20, 20, 120, 20);
  ASSERT_TRUE(box->Create());
  // -1 means no background bitmap; 3 stands for a host that has one.
  for (int index : {-1, 3}) {
    Host.SetBitmapIndex(index);
    box->EnableWindow(false);
    // Painting the host now empties its update region, so that whatever is pending below comes
    // from enabling the box.
    Host.UpdateWindow();
    box->EnableWindow(true);
    RECT update{};
    bool const pending = GetUpdateRect(Host.GetHandle(), &update, FALSE) != FALSE;
    EXPECT_EQ(pending, index != -1) << index;
    if (pending) {
      // The box's own rectangle in the host: left 20 plus width 120 is 140, top 20 plus height 20
      // is 40.
      EXPECT_EQ(TRect(update), TRect(20, 20, 140, 40));
    }
  }
  Host.SetBitmapIndex(-1);
}

} // namespace
