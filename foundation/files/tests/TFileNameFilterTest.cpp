/*
 * Checks file dialog filters, first a single filter parsed from text and then a set of them. A
 * filter text has an optional internal name in braces, a user name and, after a bar, patterns
 * separated by semicolons. The set tests cover the strings for the dialog, the summary filters
 * over all patterns, the lookups, and the order that adding and sorting produce.
 */
#include "foundation/files/TFileNameFilter.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/memory/NH_Heap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TFileNameFilter, ParsesUserNamePatternsAndInternalName) {
  TFileNameFilter plain(W("*.*|*.*").c_str());
  EXPECT_EQ(A(plain.GetUserName()), "*.*");
  EXPECT_EQ(plain.GetNumPatterns(), 1);
  EXPECT_EQ(A(plain.GetPattern(0)), "*.*");
  EXPECT_TRUE(plain.GetIntName().IsEmpty());

  // Blanks around names and patterns are dropped, the empty pattern after the last semicolon is
  // not counted, and the text after the second bar is ignored.
  TFileNameFilter named(W("{wav}Wave files | *.wav ; *.AIF ;|ignored").c_str());
  EXPECT_EQ(std::string(named.GetIntName().c_str()), "wav");
  EXPECT_EQ(A(named.GetUserName()), "Wave files");
  ASSERT_EQ(named.GetNumPatterns(), 2);
  EXPECT_EQ(A(named.GetPattern(0)), "*.wav");
  EXPECT_EQ(A(named.GetPattern(1)), "*.AIF");
  // An index past the end gives the last pattern.
  EXPECT_EQ(A(named.GetPattern(7)), "*.AIF");
  EXPECT_EQ(A(named.GetExtension(0)), "wav");
  EXPECT_EQ(named.FindExtension(W("aif").c_str()), 1);
  EXPECT_EQ(named.FindPattern(W("*.mp3").c_str()), -1);

  // Without patterns there is nothing to give, but nothing is read outside.
  TFileNameFilter bare(W("Name only").c_str());
  EXPECT_EQ(bare.GetNumPatterns(), 0);
  EXPECT_TRUE(bare.GetPattern(0).IsEmpty());
}

TEST(TFileNameFilterSet, DefaultSetGivesTheDialogString) {
  TFileNameFilterSet set;
  set.AddSmart(W("{x}X|*.x").c_str());
  // The default replaces the filter added before, so exactly one remains.
  set.SetDefault();
  ASSERT_EQ(set.GetNumBusySlots(), 1);
  EXPECT_EQ(A(set.AsString()), "*.*|*.*");
  char* ms = set.CreateMsString();
  // The block ends with the second NUL: reading further would read past it.
  ASSERT_EQ(NH_Heap::GetBytes(ms), 9u);
  // Two texts of three characters with a NUL each make 8 bytes, and the closing NUL makes 9. The
  // length is passed explicitly because a plain string would stop at the first NUL.
  EXPECT_EQ(std::string(ms, 9), std::string("*.*\0*.*\0\0", 9));
  // The block belongs to the caller and was allocated as an array.
  delete[] ms;

  TFileNameFilterSet empty;
  EXPECT_EQ(A(empty.AsString()), "");
}

TEST(TFileNameFilterSet, InitAddsSummariesAndSorts) {
  // The second and third arguments add a filter with the patterns of all the others and one for
  // "*.*". The joined patterns keep the order of the given text, wav before aif, while the filters
  // themselves are sorted by user name. "Odd" has no patterns and leaves an empty field.
  TFileNameFilterSet set("{wav}Wave|*.wav;*.WAV|{aif}Aiff|*.aif;*.aiff|Odd", "{all}All sounds",
                         "{_any_}Any file");
  ASSERT_EQ(set.GetNumBusySlots(), 5);
  EXPECT_EQ(
      A(set.AsString()),
      "Aiff|*.aif;*.aiff|All sounds|*.wav;*.WAV;*.aif;*.aiff|Any file|*.*|Odd||Wave|*.wav;*.WAV");
  EXPECT_EQ(set.FindFilterIndexFromIntName("all"), 1);
  // Internal and user names are compared with case, unlike extensions.
  EXPECT_EQ(set.FindFilterIndexFromIntName("ALL"), -1);
  EXPECT_EQ(set.FindFilterIndexFromUserName(W("Wave").c_str()), 4);
  EXPECT_EQ(set.FindFilterIndexFromUserName(W("wave").c_str()), -1);
  EXPECT_EQ(std::string(set.GetFilterIntName(0).c_str()), "aif");
  for (int index : {-1, 5}) {
    EXPECT_TRUE(set.GetFilterUserName(index).IsEmpty());
    EXPECT_TRUE(set.GetFilterIntName(index).IsEmpty());
  }
  // Starts at 9 so that both the found index and the -1 of a failed search are seen to be written.
  int pattern = 9;
  EXPECT_EQ(set.FindExtension(W("AIFF").c_str(), &pattern), 0);
  EXPECT_EQ(pattern, 1);
  EXPECT_EQ(set.FindPattern(W("*.mp3").c_str(), &pattern), -1);
  EXPECT_EQ(pattern, -1);
}

TEST(TFileNameFilterSet, AddSmartReplacesByInternalNameAndKeepsAnyLast) {
  TFileNameFilterSet set;
  set.AddSmart("First|*.a");
  // Neither text has an internal name, so both have the same empty one and the second replaces the
  // first.
  set.AddSmart("Second|*.b");
  ASSERT_EQ(set.GetNumBusySlots(), 1);
  EXPECT_EQ(A(set.GetFilterUserName(0)), "Second");

  set.Clear();
  // The filter for any file stays at the end: later additions go in before it.
  set.CreateItem_AnyType(W("{_any_}Zz any").c_str());
  set.AddSmart("{b}B|*.b");
  set.AddSmart("{c}C|*.c");
  EXPECT_EQ(A(set.AsString()), "B|*.b|C|*.c|Zz any|*.*");
  // A known internal name replaces the filter in its place, so "B2" stands where "B" stood.
  set.AddSmart("{b}B2|*.bb");
  EXPECT_EQ(A(set.AsString()), "B2|*.bb|C|*.c|Zz any|*.*");
  // The summary collects the patterns of all filters present, "*.*" included, and is put before
  // the last one.
  set.CreateItem_AllTypes(W("{all}All").c_str());
  EXPECT_EQ(A(set.AsString()), "B2|*.bb|C|*.c|All|*.bb;*.c;*.*|Zz any|*.*");
  // An explicit sort goes by user name alone, which brings "All" to the front.
  set.Sort();
  EXPECT_EQ(A(set.GetFilterUserName(0)), "All");

  TFileNameFilterSet copy(set);
  set.Clear();
  EXPECT_EQ(copy.GetNumBusySlots(), 4);
}

} // namespace
