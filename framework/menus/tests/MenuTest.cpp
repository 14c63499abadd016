/*
 * Tests the menu wrapper, the menu descriptors with their item groups, and the enable requests
 * sent when a popup opens. MenuOf builds real system menus from short lists and Items turns a menu
 * back into one string, so a whole structure is checked by a single comparison. The later tests
 * load a descriptor from a resource, check the menu exception and send a window the message for an
 * opening popup.
 */
#include "framework/window/TMenu.h"
#include "framework/window/TMenuDescr.h"

#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A popup of the items in order (null: a separator), ids from first up.
HMENU MenuOf(std::initializer_list<char const*> items, UINT first = 1) {
  HMENU const menu = CreatePopupMenu();
  for (char const* item : items) {
    if (item == nullptr) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      // Separators use up no id: A, B, separator, C get the ids 1, 2, none and 3.
      AppendMenuA(menu, MF_STRING, first++, item);
    }
  }
  return menu;
}

// The items' texts, "-" for a separator and a popup's items in brackets.
std::string Items(HMENU menu) {
  std::string text;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Popups are handled before the separator test because GetMenuState puts a popup's item count
    // in the high byte: eight items would give 0x800, the value of MF_SEPARATOR.
    if (HMENU const popup = GetSubMenu(menu, i)) {
      char name[32] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
      text += std::string(name) + "[" + Items(popup) + "]";
      continue;
    }
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      text += "-";
      continue;
    }
    char item[32] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
    text += item;
  }
  return text;
}

TEST(MenuTest, PopupItemIdIsItsFirstItemsIdLessOne) {
  TMenu menu(MenuOf({"A"}, 5), AutoDelete);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(MenuOf({"X", "Y"}, 100)), "Pop");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "Empty");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  EXPECT_EQ(menu.GetMenuItemID(0), 5);
  // The popup's first item has id 100, so the popup answers 99. The empty popup and the separator
  // answer 0.
  EXPECT_EQ(menu.GetMenuItemID(1), 99);
  EXPECT_EQ(menu.GetMenuItemID(2), 0);
  EXPECT_EQ(menu.GetMenuItemID(3), 0);
}

TEST(MenuTest, DeepCopiesKeepStatesDefaultsAndPopups) {
  TMenu source(MenuOf({"A", "B", nullptr, "C"}), AutoDelete);
  CheckMenuItem(source, 0, MF_BYPOSITION | MF_CHECKED);
  EnableMenuItem(source, 1, MF_BYPOSITION | MF_GRAYED);
  // The default item is set by position: 3 is C, after A, B and the separator. C's id is also 3,
  // which is why both checks on the copy expect 3.
  SetMenuDefaultItem(source, 3, TRUE);
  HMENU const popup = MenuOf({"X"}, 100);
  AppendMenuA(source, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Pop");
  EnableMenuItem(source, 4, MF_BYPOSITION | MF_GRAYED);

  TMenu copy(source, AutoDelete);
  EXPECT_EQ(Items(copy), "AB-CPop[X]");
  EXPECT_NE(GetMenuState(copy, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_NE(GetMenuState(copy, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuDefaultItem(copy, TRUE, 0), 3u);
  EXPECT_EQ(GetMenuItemID(copy, 3), 3u);
  // The popup is a new menu, its item state not copied.
  EXPECT_NE(GetSubMenu(copy, 4), popup);
  EXPECT_EQ(GetMenuState(copy, 4, MF_BYPOSITION) & MF_GRAYED, 0u);

  TMenu part(AutoDelete);
  // The last two arguments are the first source position and the count: from position 1, two
  // items, B and the separator.
  TMenu::DeepCopy(part, source, 1, 2);
  EXPECT_EQ(Items(part), "B-");
  // Here the number after the target is the insert position: C and Pop go in at position 1,
  // between B and the separator. Below, -1 appends at the end.
  TMenu::DeepCopy(part, 1, source, 3, 2);
  EXPECT_EQ(Items(part), "BCPop[X]-");
  TMenu::DeepCopy(part, -1, source, 0, 1);
  EXPECT_EQ(Items(part), "BCPop[X]-A");

  // A copy into a menu without handle does nothing.
  TMenu none(static_cast<HMENU>(nullptr), NoAutoDelete);
  TMenu::DeepCopy(none, source);
  EXPECT_FALSE(none.IsOK());

  // Assignment replaces the five items gathered so far instead of adding to them.
  part = source;
  EXPECT_EQ(Items(part), "AB-CPop[X]");
}

TEST(MenuTest, DescriptorGroupsComeFromSeparators) {
  TMenuDescr grouped(MenuOf({"A", "B", nullptr, "C", "D", "E"}), 0, 0, 0, 0, 0, 0, 0, 0);
  // The separator ends group 0 after A and B, leaving C, D and E for group 1. It is then gone from
  // the menu itself, as the item string shows.
  EXPECT_EQ(grouped.GetGroupCount(0), 2);
  EXPECT_EQ(grouped.GetGroupCount(1), 3);
  EXPECT_EQ(grouped.GetGroupCount(2), 0);
  EXPECT_EQ(Items(grouped), "ABCDE");
  // The last argument equals B's id. B is missing from the result and group 0 shrinks from 2 to 1,
  // while group 1 keeps its 3 items.
  TMenuDescr masked(MenuOf({"A", "B", nullptr, "C", "D", "E"}), 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 2);
  EXPECT_EQ(masked.GetGroupCount(0), 1);
  EXPECT_EQ(masked.GetGroupCount(1), 3);
  EXPECT_EQ(Items(masked), "ACDE");
  // Without separators the counts given stay.
  TMenuDescr given(MenuOf({"A", "B"}), 1, 0, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(given.GetGroupCount(0), 1);
  EXPECT_EQ(given.GetGroupCount(2), 1);
  // A copy has its own menu and the same groups.
  TMenuDescr const copy(grouped);
  EXPECT_NE(copy.GetHandle(), grouped.GetHandle());
  EXPECT_EQ(Items(copy), "ABCDE");
  EXPECT_EQ(copy.GetGroupCount(1), 3);
}

TEST(MenuTest, MergeReplacesKeepsOrDropsGroups) {
  // The frame's groups hold 2, 3 and 1 items. A child count of 0 keeps the frame's group, a
  // positive count replaces it with that many child items, and -1 drops it. For {0, 2, 1}, A and B
  // stay, X and Y replace C to E, and Z replaces F.
  struct {
    std::vector<int> childGroups;
    char const* merged;
    std::vector<int> groups;
  } const cases[] = {
      {{1, 0, 0}, "XCDEF", {1, 3, 1}},  {{0, -1, 0}, "ABF", {2, 0, 1}},
      {{0, 2, 1}, "ABXYZ", {2, 2, 1}},  {{-1, -1, -1}, "", {0, 0, 0}},
      {{0, 0, 0}, "ABCDEF", {2, 3, 1}},
  };
  for (auto const& c : cases) {
    auto const& g = c.childGroups;
    TMenuDescr child(MenuOf({"X", "Y", "Z"}, 50), g[0], g[1], g[2], 0, 0, 0, 0, 0);
    TMenuDescr frame(MenuOf({"A", "B", nullptr, "C", "D", "E", nullptr, "F"}), 0, 0, 0, 0, 0, 0, 0,
                     0);
    TMenu result(NoAutoDelete);
    // The merge into a separate menu runs first, because the one-argument form below changes the
    // frame. Building both descriptors anew in the loop keeps the cases independent.
    EXPECT_TRUE(frame.Merge(child, result));
    EXPECT_EQ(Items(result), c.merged) << c.merged;
    DestroyMenu(result);
    EXPECT_TRUE(frame.Merge(child));
    EXPECT_EQ(Items(frame), c.merged) << c.merged;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(frame.GetGroupCount(i), c.groups[static_cast<std::size_t>(i)]) << c.merged;
    }
  }
}

TEST(MenuTest, DescriptorsLoadFromResourcesAndAreKeptByTheApplication) {
  TModule program("test", GetModuleHandleA(nullptr));
  TMenuDescr* const first = TMenuDescr::GetInstance(UvelleTest::App(), TResId(300), &program);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Items(*first), "&File[&Open]");
  EXPECT_EQ(first->GetMenuItemID(0), 99);
  // A second request for the same resource gives back the same object, not another load.
  EXPECT_EQ(TMenuDescr::GetInstance(UvelleTest::App(), TResId(300), &program), first);
  EXPECT_EQ(first->GetModule(), &program);
  // The application keeps the descriptor after this test, while program is a local; the reset
  // keeps the descriptor from pointing at a destroyed module.
  first->SetModule(nullptr);
}

TEST(MenuTest, TheMenuExceptionCarriesItsText) {
  try {
    TXMenu::Raise();
    // Reached only if Raise returns without throwing.
    FAIL();
  } catch (TXMenu const& x) {
    EXPECT_STREQ(x.why().c_str(), "Internal error: Menu creation failure");
    EXPECT_EQ(x.GetErrorCode(), 32744u);
  }
}

// Records the ids of the enable requests it gets.
class TEnableRecorder : public TWindow {
public:
  TEnableRecorder() : TWindow(static_cast<TWindow*>(nullptr), "menus") {}
  void EvCommandEnable(TCommandEnabler& enabler) override {
    // The id is noted before the base class handles the request, so the order of Asked is the
    // order of asking.
    Asked.push_back(enabler.GetId());
    TWindow::EvCommandEnable(enabler);
  }
  std::vector<unsigned> Asked;
};

// A popup item answers the id before its first item's, but it is told by its
// submenu and gets no enabler when its menu opens.
TEST(MenuTest, OpeningPopupAsksNoEnablerForItsPopupItems) {
  TEnableRecorder window;
  HWND const handle = UvelleTest::CreateBound(window);
  ASSERT_NE(handle, nullptr);
  TPopupMenu popup;
  AppendMenuA(popup, MF_STRING, 98, "A");
  // This popup item answers 99, so a wrongly sent request would show up as 99 between 98 and 101.
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(MenuOf({"X"}, 100)), "Pop");
  AppendMenuA(popup, MF_STRING, 101, "B");
  // Sending the message directly runs the handler without showing a menu, and SendMessageA returns
  // once it is done, so Asked can be checked at once.
  SendMessageA(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetHandle()), 0);
  EXPECT_EQ(window.Asked, (std::vector<unsigned>{98, 101}));
  DestroyWindow(handle);
}

} // namespace
