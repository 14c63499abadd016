/*
 * Checks the shell item-ID list helpers against raw bytes: size, copying, first item, joining and
 * equality. MakeList lays out lists by hand and Bytes reads a whole list back, so the byte layout
 * itself is what the tests pin down. The last test runs the same helpers on lists made by the
 * shell, which needs COM started on the thread first. Lists are released through FreeItemIdList at
 * the end of each test.
 */
#include "framework/filebrowser/ItemIdList.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// A list made from item payloads, through the shell's allocator.
ITEMIDLIST* MakeList(std::initializer_list<std::vector<BYTE>> items) {
  std::vector<BYTE> bytes;
  for (std::vector<BYTE> const& data : items) {
    // The count in front of an item includes its own two bytes and is stored low byte first, so
    // {1, 2, 3} becomes 5, 0, 1, 2, 3.
    unsigned short const count = static_cast<unsigned short>(data.size() + 2);
    bytes.push_back(static_cast<BYTE>(count & 0xFF));
    bytes.push_back(static_cast<BYTE>(count >> 8));
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  // A zero count ends the list. With no items these two bytes are the whole list, hence the size
  // of 2 for an empty one.
  bytes.push_back(0);
  bytes.push_back(0);
  ITEMIDLIST* const list = AllocItemIdList(static_cast<unsigned>(bytes.size()));
  std::memcpy(list, bytes.data(), bytes.size());
  return list;
}

std::vector<BYTE> Bytes(ITEMIDLIST const* list) {
  BYTE const* const begin = reinterpret_cast<BYTE const*>(list);
  return std::vector<BYTE>(begin, begin + GetItemIdListSize(list));
}

TEST(ItemIdListTest, SizesCopiesAndFirstItems) {
  ITEMIDLIST* const empty = MakeList({});
  ITEMIDLIST* const two = MakeList({{1, 2, 3}, {9}});
  EXPECT_EQ(GetItemIdListSize(nullptr), 0u);
  EXPECT_EQ(GetItemIdListSize(empty), 2u);
  EXPECT_EQ(GetItemIdListSize(two), 5u + 3u + 2u);

  ITEMIDLIST* const copy = CopyItemIdList(two);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, two);
  EXPECT_EQ(Bytes(copy), Bytes(two));
  EXPECT_EQ(CopyItemIdList(nullptr), nullptr);

  ITEMIDLIST* const first = CopyFirstItemId(two);
  EXPECT_EQ(Bytes(first), (std::vector<BYTE>{5, 0, 1, 2, 3, 0, 0}));
  EXPECT_EQ(CopyFirstItemId(nullptr), nullptr);
  // The first item of an empty list is the empty list.
  ITEMIDLIST* const none = CopyFirstItemId(empty);
  EXPECT_EQ(GetItemIdListSize(none), 2u);

  ITEMIDLIST* const zeroed = AllocItemIdList(6);
  // Six bytes were asked for, but the leading zero count already ends the list, so its size is 2.
  EXPECT_EQ(Bytes(zeroed), (std::vector<BYTE>{0, 0}));
  for (ITEMIDLIST* list : {empty, two, copy, first, none, zeroed}) {
    FreeItemIdList(list);
  }
  FreeItemIdList(nullptr);
}

TEST(ItemIdListTest, ConcatenationJoinsTheItemsUnderOneTerminator) {
  ITEMIDLIST* const a = MakeList({{1}, {2, 2}});
  ITEMIDLIST* const b = MakeList({{7, 7, 7}});
  ITEMIDLIST* const ab = ConcatItemIdLists(a, b);
  EXPECT_EQ(Bytes(ab), (std::vector<BYTE>{3, 0, 1, 4, 0, 2, 2, 5, 0, 7, 7, 7, 0, 0}));
  // A null first list adds nothing, so the result is a separate copy of b, freed on its own.
  ITEMIDLIST* const justB = ConcatItemIdLists(nullptr, b);
  EXPECT_TRUE(AreItemIdListsEqual(justB, b));
  EXPECT_NE(justB, b);
  // Nothing to append: no list, rather than a list that lost its terminator.
  EXPECT_EQ(ConcatItemIdLists(a, nullptr), nullptr);
  for (ITEMIDLIST* list : {a, b, ab, justB}) {
    FreeItemIdList(list);
  }
}

TEST(ItemIdListTest, ListsAreEqualByTheirBytesAndNullEqualsNothing) {
  ITEMIDLIST* const e1 = MakeList({});
  ITEMIDLIST* const e2 = MakeList({});
  ITEMIDLIST* const x = MakeList({{1, 2}});
  ITEMIDLIST* const y = MakeList({{1, 3}});
  // The first item matches x in full; what differs is that another item follows where x ends.
  ITEMIDLIST* const longer = MakeList({{1, 2}, {0}});
  struct TCase {
    ITEMIDLIST const* A;
    ITEMIDLIST const* B;
    bool Equal;
  } const cases[] = {
      {e1, e2, true},
      {x, x, true},
      {x, y, false},
      {x, longer, false},
      {nullptr, x, false},
      {x, nullptr, false},
      {nullptr, nullptr, false},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(AreItemIdListsEqual(c.A, c.B), c.Equal)
        << GetItemIdListSize(c.A) << " " << GetItemIdListSize(c.B);
  }
  for (ITEMIDLIST* list : {e1, e2, x, y, longer}) {
    FreeItemIdList(list);
  }
}

TEST(ItemIdListTest, TheShellsListsWalkOneLevelAtATime) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellFolder* desktop = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
  wchar_t path[] = L"C:\\windows";
  ITEMIDLIST* windows = nullptr;
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, path, nullptr, &windows, nullptr), S_OK);
  ITEMIDLIST* computer = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  // The first level of the folder's absolute list is the computer folder.
  ITEMIDLIST* const first = CopyFirstItemId(windows);
  EXPECT_TRUE(AreItemIdListsEqual(first, computer));
  // Walking the rest and joining it back gives the whole list.
  BYTE const* const bytes = reinterpret_cast<BYTE const*>(windows);
  // The size of first counts its own terminator, which windows does not have at that place. Taking
  // off those 2 bytes lands on the count of the second item.
  ITEMIDLIST const* const rest =
      reinterpret_cast<ITEMIDLIST const*>(bytes + GetItemIdListSize(first) - 2);
  ITEMIDLIST* const joined = ConcatItemIdLists(first, rest);
  EXPECT_TRUE(AreItemIdListsEqual(joined, windows));
  for (ITEMIDLIST* list : {windows, computer, first, joined}) {
    FreeItemIdList(list);
  }
  // The folder is released while COM is still running on the thread.
  desktop->Release();
  CoUninitialize();
}

} // namespace
