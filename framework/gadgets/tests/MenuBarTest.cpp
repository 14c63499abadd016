#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TMenuBar.h"
#include "framework/gadgets/TToolBox.h"
#include "framework/menus/TMenu.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace UvelleTest;

class TBox : public TGadget {
public:
  TBox(int w, int h) : TGadget(1) {
    SetShrinkWrap(false, false);
    SetSize(TSize(w, h));
  }
};

std::string ItemText(HMENU menu, int position) {
  char text[64] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST(MultiPopup, BuildsNestedPopupsNumberedInListOrder) {
  TFlexList<LString<char>> texts;
  for (char const* text : {"Edit\\Copy", "Edit\\Paste", "File", "\\\\", "edit\\\\Cut", "Edit"}) {
    texts.Append(new LString<char>(text));
  }
  MultiPopup popup(texts, 100, 102);
  HMENU const menu = popup.GetPopup()->GetHandle();
  ASSERT_EQ(3, GetMenuItemCount(menu));
  EXPECT_EQ("Edit", ItemText(menu, 0)) << "a folder sorts before an item of its name";
  HMENU const edit = GetSubMenu(menu, 0);
  ASSERT_NE(nullptr, edit);
  ASSERT_EQ(3, GetMenuItemCount(edit));
  EXPECT_EQ("Copy", ItemText(edit, 0));
  EXPECT_EQ(100u, GetMenuItemID(edit, 0));
  EXPECT_EQ("Cut", ItemText(edit, 1)) << "runs of backslashes count as one, case ignored";
  EXPECT_EQ(104u, GetMenuItemID(edit, 1)) << "the blank text still took its number";
  EXPECT_EQ(101u, GetMenuItemID(edit, 2));
  EXPECT_EQ("Edit", ItemText(menu, 1));
  EXPECT_EQ(105u, GetMenuItemID(menu, 1));
  EXPECT_EQ("File", ItemText(menu, 2));
  EXPECT_EQ(102u, GetMenuItemID(menu, 2));
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(edit, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_STREQ("Paste", MultiPopup::GetToken(texts, 1).c_str());
  EXPECT_STREQ("File", MultiPopup::GetToken(texts, 2).c_str());
}

TEST(ToolBox, LaysItsGadgetsOutInAGridOfEqualCells) {
  TToolBox box(nullptr, 3, -1);
  for (int i = 0; i < 7; ++i) {
    box.InsertGadget(*new TBox(10 + i, 20 - i));
  }
  EXPECT_EQ(3, box.GetNumRows());
  EXPECT_EQ(3, box.GetNumColumns());
  TSize size;
  box.GetDesiredSize(size);
  EXPECT_EQ(TSize(3 * 16, 3 * 20), size);
  box.GetAttr().W = size.cx;
  box.GetAttr().H = size.cy;
  box.TileGadgets();
  EXPECT_EQ(TRect(16, 0, 32, 20), box[1]->GetBounds());
  EXPECT_EQ(TRect(0, 40, 16, 60), box[6]->GetBounds());

  TToolBox pair(nullptr, 2, -1);
  for (int i = 0; i < 4; ++i) {
    auto* const button = new TButtonGadget(0, 10 + i, TButtonGadget::Command, true);
    pair.InsertGadget(*button);
    EXPECT_FALSE(button->GetNotchCorners());
  }
  pair.SetDirection(TGadgetWindow::Vertical);
  EXPECT_EQ(2, pair.GetNumRows()) << "two columns become two rows";
  EXPECT_EQ(2, pair.GetNumColumns());
}

TEST(MenuGadget, TakesItsTextFromTheMenusFirstItem) {
  TMenu menu(AutoDelete);
  menu.AppendMenu(MF_STRING, 301, "Recent");
  menu.AppendMenu(MF_STRING, 302, "Other");
  TMenuGadget gadget(menu, nullptr, 7, TGadget::Raised, nullptr);
  EXPECT_STREQ("Recent", gadget.GetText());
  EXPECT_EQ(2, gadget.GetPopup()->GetMenuItemCount());
}

} // namespace
