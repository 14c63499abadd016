/*
 * Checks three combo boxes: one filled from a table, one with an editable field and levels, and
 * one that acts as a menu button. Small subclasses expose the picture store or count clicks. The
 * tests follow each box from its settings before Create, through selection by item value, to what
 * it still answers after Destroy, when the window's state must have been saved in the object or
 * given up.
 */
#include "framework/controls/TComboBoxEx.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/ControlKits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace UvelleTest;

// The test program's pictures: 32 x 8 and 8 x 24.
constexpr int kWidePicture = 401;
constexpr int kTallPicture = 402;

// Kit boxes whose pictures the tests can count.
class TSeenComboEx : public TComboBoxEx {
public:
  using TComboBoxEx::TComboBoxEx;
  // Opens the inherited store for reading, so the tests can see how many pictures are held and
  // when they are released.
  TKitPictures const& GetPictures() const { return Pictures; }
};

class TSeenComboEdit : public TComboEditBox {
public:
  using TComboEditBox::TComboEditBox;
  TKitPictures const& GetPictures() const { return Pictures; }
};

class TMenuCombo : public TComboForMenu {
public:
  using TComboForMenu::TComboForMenu;
  void OnComboClick() override { ++Clicks; }
  int Clicks = 0;
};

class KitComboTest : public THostTest {
protected:
  // Takes client coordinates, moves the real pointer there and sends a press and a release. The
  // final pumping lets the messages arrive before the caller checks.
  void ClickAt(HWND window, int x, int y, bool right) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    MoveMouseTo(p);
    MouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    MouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    PumpFor(60);
  }
};

TEST_F(KitComboTest, ANullTableGivesAnEmptyBoxWithItsColumnAndLines) {
  auto* const box = new TComboBoxEx(&Host, 601, 10, 10, 150, 24, nullptr, 5);
  // Like Sorted in the next test, this is set before Create, which reads it when it builds the
  // list.
  box->ItemLines = 2;
  ASSERT_TRUE(box->Create());
  HWND const handle = box->GetHandle();
  // The kind of box is held in the two lowest style bits.
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & 3, SFTBOX_KIND_DROPDOWNLIST);
  EXPECT_EQ(SftBox_GetCount(handle), 0);
  SFTBOX_COLUMN column{};
  ASSERT_EQ(SftBox_GetColumns(handle, &column), 1);
  EXPECT_EQ(column.Width, 400);
  EXPECT_EQ(column.TextColor, -1);
  EXPECT_EQ(column.SelBackColor, -1);
  EXPECT_EQ(column.Shown, 1);
  EXPECT_EQ(SftBox_GetItemLines(handle), 2);
  EXPECT_EQ(box->GetItemId(), 5);
}

TEST_F(KitComboTest, TableItemsShareTheirPictureAndSelectTheStoredValue) {
  TComboItemGerm const table[] = {
      {10, kWidePicture, "wide one"},
      {20, kWidePicture, "wide again"},
      {30, kTallPicture, "tall"},
      {40, 0, "plain"},
      {},
  };
  auto* const box = new TSeenComboEx(&Host, 602, 10, 10, 150, 24, table, 30);
  box->Sorted = true;
  ASSERT_TRUE(box->Create());
  HWND const handle = box->GetHandle();
  EXPECT_EQ(SftBox_GetCount(handle), 4);
  // Three items have pictures, but two of them name the same one, so it is loaded once: two
  // pictures for four items. The empty entry ends the table and is not an item.
  EXPECT_EQ(box->GetPictures().GetCount(), 2);
  // The tall one is taller than the wide one: the largest.
  ASSERT_NE(box->GetPictures().GetLargest(), nullptr);
  EXPECT_EQ(box->GetPictures().GetLargest()->Height(), 24);
  // Sorted by text, the selection on its item.
  EXPECT_EQ(SftBox_GetItemData(handle, 0), 40u);
  EXPECT_EQ(box->GetItemId(), 30);
  box->SelectItem(20);
  EXPECT_EQ(box->GetItemId(), 20);
  // An unknown value leaves the selection alone but is remembered, which is why GetItemId answers
  // 99 once the selection is removed.
  box->SelectItem(99);
  EXPECT_EQ(box->GetItemId(), 20);

  // With nothing selected, the stored value: the last one asked for.
  SftBox_SetCurSel(handle, -1);
  EXPECT_EQ(box->GetItemId(), 99);
  SftBox_SetCurSel(handle, SftBox_FindItem(handle, 0, 10));
  // Destroying the window stores the selected item's value first, so GetItemId goes on answering
  // 10, and the pictures are released.
  box->Destroy();
  EXPECT_EQ(box->GetItemId(), 10);
  EXPECT_EQ(box->GetPictures().GetCount(), 0);
}

TEST_F(KitComboTest, GetItemIdWithoutASelectionAnswersTheConstructionValue) {
  TComboItemGerm const table[] = {{1, 0, "one"}, {2, 0, "two"}, {}};
  auto* const box = new TComboBoxEx(&Host, 603, 10, 10, 150, 24, table, 77);
  ASSERT_TRUE(box->Create());
  // 77 is in no table row, so nothing gets selected and the value given at construction is the
  // answer.
  EXPECT_LT(SftBox_GetCurSel(box->GetHandle()), 0);
  EXPECT_EQ(box->GetItemId(), 77);
}

TEST_F(KitComboTest, TheEditBoxKeepsDataLevelsPicturesAndItsTextAfterTheWindow) {
  GraphicsTest::TCommonRscScope resources;
  auto* const box = new TSeenComboEdit(&Host, 604, 10, 10, 200, 150);
  // The host was made before the scope: the box takes the module itself.
  box->SetCommonRsc(GetCommonRsc());
  ASSERT_TRUE(box->Create());
  HWND const handle = box->GetHandle();
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & 3, SFTBOX_KIND_EDIT);
  EXPECT_EQ(SftBox_GetColumns(handle, nullptr), 1);
  // The items are added between StartItemInit and EndItemInit. Add takes the text, the value, the
  // level and the picture, and answers the new row's index.
  box->StartItemInit();
  // Common resource pictures: the corner (22210) and the sort arrow (22211).
  EXPECT_EQ(box->Add("root", 100, 0, 22210), 0);
  EXPECT_EQ(box->Add("child", 200, 1, 22211), 1);
  EXPECT_EQ(box->Add("grandchild", 300, 2, 22210), 2);
  box->EndItemInit();
  // The root and the grandchild share picture 22210, so three rows hold two pictures.
  EXPECT_EQ(box->GetPictures().GetCount(), 2);
  long data = 0;
  EXPECT_LT(box->GetSelectedItem(&data), 0);
  box->SelectItem(200);
  EXPECT_EQ(box->GetSelectedItem(&data), 1);
  EXPECT_EQ(data, 200);
  // Unlike the table box, an unknown value here clears the selection, and GetSelectedItem answers
  // a negative index.
  box->SelectItem(999);
  EXPECT_LT(box->GetSelectedItem(&data), 0);
  box->EnableItem(0, false);
  box->SelectItem(300);
  box->SetEditedString("edited");
  EXPECT_STREQ(box->GetEditedString().c_str(), "edited");
  // The selection and the edited text are copied into members as the window goes, since the
  // control can no longer be asked.
  box->Destroy();
  EXPECT_TRUE(box->HadSelection);
  EXPECT_EQ(box->SelectedData, 300);
  EXPECT_STREQ(box->EditedText.c_str(), "edited");
}

TEST_F(KitComboTest, TheMenuComboClicksWithoutDroppingAndIgnoresOtherButtons) {
  Host.AddTemplateControl("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 605,
                          TRect(10, 10, 160, 120));
  // Only the id is passed, because the combo attaches to the control that the template line above
  // describes.
  auto* const combo = new TMenuCombo(&Host, 605);
  ASSERT_TRUE(combo->Create());
  HWND const handle = combo->GetHandle();
  combo->SetComboTitle("Menu");
  EXPECT_EQ(combo->GetCount(), 1);
  EXPECT_EQ(combo->GetSelIndex(), 0);
  combo->AddString("extra");
  // Setting the title again while there are two entries must neither add a second title nor remove
  // the other entry.
  combo->SetComboTitle("Menu");
  EXPECT_EQ(combo->GetCount(), 2);

  ClickAt(handle, 20, 10, true);
  EXPECT_EQ(combo->Clicks, 0);
  EXPECT_FALSE(combo->GetDroppedState());
  ClickAt(handle, 20, 10, false);
  EXPECT_EQ(combo->Clicks, 1);
  // The left click reaches OnComboClick instead of opening the list, so the box works as a button.
  EXPECT_FALSE(combo->GetDroppedState());

  combo->Destroy();
  EXPECT_STREQ(combo->GetComboTitle().c_str(), "");
  // Without a window there is nowhere to keep the title: the setter must do nothing and the getter
  // answers an empty string.
  combo->SetComboTitle("After");
  EXPECT_STREQ(combo->GetComboTitle().c_str(), "");
}

} // namespace
