/*
 * Checks a map from text keys to long values in which the subscript operator creates a missing
 * entry with the value 0, while Find only looks. The tests follow entries through repeated access,
 * growth and copying, and compare the key hash with worked values.
 */
#include "foundation/text/TStringToLongAutoMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TStringToLongAutoMap, CreatesEntriesOnAccess) {
  TStringToLongAutoMap map;
  EXPECT_EQ(map.GetCount(), 0);
  long& value = map["abc"];
  EXPECT_EQ(value, 0);
  EXPECT_EQ(map.GetCount(), 1);
  value = 5;
  // A second access must find the existing entry, at the same address, rather than add another.
  EXPECT_EQ(&map["abc"], &value);
  EXPECT_EQ(map[TString<char>("abc")], 5);
  EXPECT_EQ(map.GetCount(), 1);
  // Letter case makes another key.
  map["ABC"] = 7;
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_EQ(map["abc"], 5);
  EXPECT_EQ(map.Find(TString<char>("missing")), nullptr);
  EXPECT_EQ(map.GetCount(), 2);
  map[""] = 1;
  // A null key reaches the entry stored under the empty text.
  EXPECT_EQ(map[static_cast<char const*>(nullptr)], 1);
}

TEST(TStringToLongAutoMap, GrowsAndKeepsEveryEntry) {
  TStringToLongAutoMap map(0);
  // A requested size of 0 is raised to 3 slots.
  EXPECT_EQ(map.GetNumSlots(), 3);
  for (long i = 0; i < 500; ++i) {
    map[TString<char>(i)] = i * 2;
  }
  EXPECT_EQ(map.GetCount(), 500);
  // The slots must have grown from 3 to more than the number of entries.
  EXPECT_GT(map.GetNumSlots(), 500);
  for (long i = 0; i < 500; ++i) {
    ASSERT_EQ(map[TString<char>(i)], i * 2) << i;
  }
  EXPECT_EQ(map.GetCount(), 500);

  TStringToLongAutoMap copy;
  copy = map;
  EXPECT_EQ(copy.GetCount(), 500);
  EXPECT_EQ(copy[TString<char>(123L)], 246);
}

TEST(TStringToLongAutoMap, TextHash) {
  struct Case {
    char const* key;
    unsigned int hash;
  } const cases[] = {
      {"", 0u},
      {"a", 0x61u},
      // ((0x61 << 1) ^ 0x62) = 0xC2 ^ 0x62.
      {"ab", 0xA0u},
      // A byte above 127 counts as negative: its sign fills the upper bits.
      {"\xE9", 0xFFFFFFE9u},
      // 0xFFFFFFE9 rotated is 0xFFFFFFD3, XOR 0x61.
      {"\xE9"
       "a",
       0xFFFFFFB2u},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(TStringAndLongForAutoMap(TString<char>(c.key), 0).GetHashedValue(), c.hash) << c.key;
  }
}

} // namespace
