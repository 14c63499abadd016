/*
 * Tests searching, replacing, tokenizing, DOS wildcards and the sharing of compiled patterns,
 * through TStringPattern objects and through free functions that take the pattern as text. A
 * search returns the match length and stores the start separately, while groups and confirmations
 * arrive in callbacks that log into an object passed as the user pointer. Wide and Narrow convert
 * at the edges so that the unsigned short overloads can be checked against ordinary literals. The
 * cache test depends on how many different definitions are compiled between two uses of the same
 * one, so adding a pattern there can change its outcome.
 */
#include "foundation/text/TStringPattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned short> Wide(std::string const& text) {
  std::vector<unsigned short> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}

// Reads up to the terminating zero and keeps just the low byte of each character, which is enough
// for the ASCII texts used here.
std::string Narrow(unsigned short const* text) {
  std::string narrow;
  for (; *text; ++text) {
    narrow += static_cast<char>(*text);
  }
  return narrow;
}

struct Call {
  int tag;
  long first;
  long last;
};

int Record(int tag, long first, long last, char const*, void* user) {
  static_cast<std::vector<Call>*>(user)->push_back(Call{tag, first, last});
  return 0;
}

} // namespace

TEST(StringPattern, FindPatternGivesLengthAndStart) {
  // The odd initial value shows that start is written. After a miss it goes back to where the
  // search began, here 0, so the 3 from the previous call does not linger.
  long start = -5;
  EXPECT_EQ(3, FindPattern("abc123d", "[0-9]+", true, &start));
  EXPECT_EQ(3, start);
  EXPECT_EQ(-1, FindPattern("abcdef", "[0-9]+", true, &start));
  EXPECT_EQ(0, start);
  EXPECT_EQ(3, FindPattern(Wide("abc123d").data(), Wide("[0-9]+").data(), true, &start));
  EXPECT_EQ(3, start);
  EXPECT_EQ(-1, FindPattern("abc", "(", true, &start));
  // A text long enough for the search to skip positions that cannot start a
  // match, with the match near the end.
  std::string const longText = std::string(5000, 'x') + "Needle";
  EXPECT_EQ(6, FindPattern(longText.c_str(), "needle", false, &start));
  EXPECT_EQ(5000, start);
  EXPECT_EQ(-1, FindPattern(longText.c_str(), "needle", true, &start));
}

TEST(StringPattern, SearchModes) {
  TStringPattern<char> p("[0-9]+", true);
  char const text[] = "a1 b22 c333";
  std::vector<Call> calls;
  long start = 0;
  // With kMatchAll the return value and start describe the first match, and the callback receives
  // each one. A plain pattern reports its whole match as tag 0 with inclusive ends: 22 is 4 to 5.
  EXPECT_EQ(1, p.Find(&start, text, 0, kMatchAll, false, &Record, &calls));
  EXPECT_EQ(1, start);
  ASSERT_EQ(3u, calls.size());
  long const firsts[] = {1, 4, 8};
  long const lasts[] = {1, 5, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, calls[i].tag);
    EXPECT_EQ(firsts[i], calls[i].first);
    EXPECT_EQ(lasts[i], calls[i].last);
  }

  EXPECT_EQ(-1, p.Find(&start, text, 0, kMatchBackward, false, nullptr, nullptr));
  EXPECT_EQ(0, start);
  // A backward search tries start positions downwards from the given one and stops at the first
  // that matches. From 11 it reaches offset 10, where just the final 3 is left, so the length is 1
  // and not 3.
  EXPECT_EQ(1, p.Find(&start, text, 11, kMatchBackward, false, nullptr, nullptr));
  EXPECT_EQ(10, start);
  EXPECT_EQ(2, p.Find(&start, text, 3, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(4, start);
  // At one position: no callback for plain patterns, the start kept.
  calls.clear();
  EXPECT_EQ(2, p.Find(&start, text, 4, kMatchAtPosition, false, &Record, &calls));
  EXPECT_EQ(4, start);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(-1, p.Find(&start, text, 3, kMatchAtPosition, false, nullptr, nullptr));
  // Positions beyond the end and unknown modes find nothing and read nothing.
  EXPECT_EQ(-1, p.Find(&start, text, 1000, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(1000, start);
  // The cast makes a mode value that none of the named modes used here covers, and the search has
  // to treat it as a miss.
  EXPECT_EQ(-1, p.Find(&start, text, 0, static_cast<EMatchMode>(4), false, nullptr, nullptr));
}

TEST(StringPattern, EmptyMatchesNeverCountAsFound) {
  TStringPattern<char> p("x*", true);
  long start = 9;
  // The last attempt's value is returned: an empty match there.
  EXPECT_EQ(0, p.Find(&start, "abc", 0, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(0, start);
  EXPECT_EQ(2, p.Find(&start, "abxx", 0, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(2, start);
}

TEST(StringPattern, WholeWordTest) {
  TStringPattern<char> p("cat", true);
  long start = 0;
  EXPECT_EQ(3, p.Find(&start, "concat cat", 0, kMatchForward, true, nullptr, nullptr));
  EXPECT_EQ(7, start);
  // The letters do match here, but the n before them rules out a whole word. This refusal is
  // reported as 0, not as -1.
  EXPECT_EQ(0, p.Find(&start, "concat", 3, kMatchAtPosition, true, nullptr, nullptr));
  TString<char> text("cat concat cat_ cat");
  // Two of the four are replaced: concat has a letter before cat, and the underscore in cat_
  // counts as part of the word.
  EXPECT_EQ(2, p.ReplaceAll(text, "dog", true, nullptr, nullptr, nullptr));
  EXPECT_STREQ("dog concat cat_ dog", text);
}

TEST(StringPattern, FindFirstAndMatchExactly) {
  EXPECT_STREQ("123", FindFirstPattern("ab123c45", "[0-9]+", true));
  EXPECT_STREQ("", FindFirstPattern("abc", "[0-9]+", true));
  EXPECT_STREQ("", FindFirstPattern("abc", "[0-9", true));
  EXPECT_EQ("12", Narrow(FindFirstPattern(Wide("x12").data(), Wide("/d+").data(), true)));

  EXPECT_TRUE(MatchExactly("abc", "a.c", true));
  EXPECT_FALSE(MatchExactly("abcd", "a.c", true));
  EXPECT_FALSE(MatchExactly("xabc", "a.c", true));
  EXPECT_TRUE(MatchExactly("ABC", "a.c", false));
  // Needs the longest alternative: stopping at a would leave b over and fail the test for the full
  // text.
  EXPECT_TRUE(MatchExactly("ab", "a|ab", true));
  // An empty match does not count as found, so even an empty text fails against a pattern that
  // accepts nothing.
  EXPECT_FALSE(MatchExactly("", "x*", true));
  EXPECT_FALSE(MatchExactly("", ".*", true));
  EXPECT_TRUE(MatchExactly(Wide("12").data(), Wide("[0-9]+").data(), true));
}

TEST(StringPattern, TokenizeAppends) {
  TArray<TString<char>> out;
  out.Append(TString<char>("one"));
  out.Append(TString<char>("two"));
  // The result is the size of the array, not the number of tokens added: two entries were there
  // and three are appended.
  EXPECT_EQ(5, TokenizePatterns("a1 b22 c333", out, "[0-9]+", true));
  EXPECT_STREQ("1", out[2]);
  EXPECT_STREQ("22", out[3]);
  EXPECT_STREQ("333", out[4]);

  // Tagged patterns give their groups.
  TArray<TString<char>> pairs;
  // Two matches with two groups each give four entries. The whole match, such as x=1, is not
  // stored.
  EXPECT_EQ(4, TokenizePatterns("x=1 yy=22", pairs, "{[a-z]+}={[0-9]+}", true));
  char const* const expected[] = {"x", "1", "yy", "22"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(expected[i], pairs[i]);
  }

  TArray<TString<unsigned short>> wide;
  EXPECT_EQ(2, TokenizePatterns(Wide("ab cd").data(), wide, Wide("/w+").data(), true));
  EXPECT_EQ("cd", Narrow(wide[1]));
}

TEST(StringPattern, MatchLocations) {
  TArray<TMatchLocation> locations;
  TStringPattern<char> p("{[a-z]+}={[0-9]+}", true);
  p.Find(nullptr, "x=1 yy=22", 0, kMatchAll, false, &CB_OnMatchStoreInMatchLocationArray,
         &locations);
  // The third value is a length, unlike the inclusive end passed to other callbacks: yy covers
  // offsets 4 to 5 and is stored as 4 and 2. The user pointer must be an array of exactly this
  // element type.
  TMatchLocation const expected[] = {{0, 0, 1}, {1, 2, 1}, {0, 4, 2}, {1, 7, 2}};
  ASSERT_EQ(4, locations.GetNumBusySlots());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(expected[i] == locations[i]) << i;
  }
}

namespace {

struct ConfirmLog {
  std::vector<long> lines;
  std::vector<long> columns;
  bool accept;
};

// Logs where each match lies and gives the same answer every time, as set in accept. It expects a
// length of 1, so it suits just patterns that match a single character.
bool Confirm(long, long length, long line, long column, void* user) {
  ConfirmLog& log = *static_cast<ConfirmLog*>(user);
  EXPECT_EQ(1, length);
  log.lines.push_back(line);
  log.columns.push_back(column);
  return log.accept;
}

// Builds the replacement from the match and its offset. The length is needed because the match is
// followed by the rest of the text and not by a terminator.
TString<char> Bracket(char const* matchText, long length, void*, long first) {
  TString<char> result("<");
  result.Append(matchText, static_cast<unsigned long>(length));
  result.Append(TString<char>(first));
  result.Append(">");
  return result;
}

} // namespace

TEST(StringPattern, ReplaceAll) {
  TString<char> text("a1b22c");
  EXPECT_EQ(2, ReplaceAllPatterns(text, "[0-9]+", "#", true, false, nullptr, nullptr));
  EXPECT_STREQ("a#b#c", text);

  TString<char> lines("a1\nb\nc2");
  ConfirmLog refuse{{}, {}, false};
  EXPECT_EQ(0, ReplaceAllPatterns(lines, "[0-9]", "#", true, false, &Confirm, &refuse));
  EXPECT_STREQ("a1\nb\nc2", lines);
  ASSERT_EQ(2u, refuse.lines.size());
  EXPECT_EQ(0, refuse.lines[0]);
  EXPECT_EQ(2, refuse.lines[1]);
  EXPECT_EQ(1, refuse.columns[0]);
  EXPECT_EQ(1, refuse.columns[1]);
  ConfirmLog accept{{}, {}, true};
  EXPECT_EQ(2, ReplaceAllPatterns(lines, "[0-9]", "#", true, false, &Confirm, &accept));
  EXPECT_STREQ("a#\nb\nc#", lines);

  TString<char> produced("x12y3");
  TStringPattern<char> digits("[0-9]+", true);
  // With a null replacement the text comes from Bracket. 12 at offset 1 gives <121> and 3 at
  // offset 4 gives <34>; the second offset is that in the old text, although the first replacement
  // has already made the new one longer.
  EXPECT_EQ(2, digits.ReplaceAll(produced, nullptr, false, nullptr, &Bracket, nullptr));
  EXPECT_STREQ("x<121>y<34>", produced);

  // Tagged patterns replace their groups, not the whole match.
  TString<char> assignments("x=1 yy=22");
  EXPECT_EQ(2,
            ReplaceAllPatterns(assignments, "[a-z]+={[0-9]+}", "N", true, false, nullptr, nullptr));
  EXPECT_STREQ("x=N yy=N", assignments);

  TString<unsigned short> wide(Wide("a1b2").data());
  EXPECT_EQ(2, ReplaceAllPatterns(wide, Wide("/d").data(), Wide("").data(), true, false, nullptr,
                                  nullptr));
  EXPECT_EQ("ab", Narrow(wide));
}

TEST(StringPattern, ReplaceAllKeepsOrderWithNestedGroups) {
  // The inner group is reported and replaced first; the outer one overlaps it
  // and must not splice the text out of order.
  TString<char> text("xabx");
  // Group a at offset 1 becomes Z. The outer group spans 1 to 2 and overlaps it, so it is skipped:
  // b stays and the count is 1.
  EXPECT_EQ(1, ReplaceAllPatterns(text, "{{a}b}", "Z", true, false, nullptr, nullptr));
  EXPECT_STREQ("xZbx", text);
}

TEST(StringPattern, CacheSharesAndEvictsAfterSixteenOthers) {
  TStringPattern<char> first("cache-probe-A", true);
  // The probe and 15 others make 16 definitions, so the probe is still cached. The second loop
  // uses 16 others and pushes its probe out. The others are destroyed at once in each round, yet
  // they go on occupying the cache.
  for (int i = 0; i < 15; ++i) {
    TStringPattern<char> other(("cache-probe-A-other-" + std::to_string(i)).c_str(), true);
  }
  TStringPattern<char> again("cache-probe-A", true);
  EXPECT_TRUE(again.SharesDataWith(first));

  TStringPattern<char> second("cache-probe-B", true);
  for (int i = 0; i < 16; ++i) {
    TStringPattern<char> other(("cache-probe-B-other-" + std::to_string(i)).c_str(), true);
  }
  TStringPattern<char> recompiled("cache-probe-B", true);
  // second still holds its evicted data, so the comparison is between two live compilations of the
  // same definition.
  EXPECT_FALSE(recompiled.SharesDataWith(second));
  EXPECT_TRUE(recompiled.IsValid());

  // Case and metacharacters are part of the definition.
  TStringPattern<char> noCase("cache-probe-B", false);
  EXPECT_FALSE(noCase.SharesDataWith(recompiled));
  TStringPattern<char> dos;
  dos.SetAsDos("cache-probe-B", true);
  EXPECT_FALSE(dos.SharesDataWith(recompiled));
  TStringPattern<char> dosAgain;
  dosAgain.SetAsDos("cache-probe-B", true);
  EXPECT_TRUE(dosAgain.SharesDataWith(dos));
}

TEST(StringPattern, ChangesGoToAPrivateCopy) {
  TStringPattern<char> original("a.c", true);
  TStringPattern<char> copy(original);
  EXPECT_TRUE(copy.SharesDataWith(original));
  // Changing a metacharacter must first detach the copy, or original would stop treating the dot
  // as any character.
  copy.SetMetaChar(kSpecialAnyChar, '#');
  EXPECT_FALSE(copy.SharesDataWith(original));
  EXPECT_TRUE(original.MatchExactly("abc"));
  // With # as the any-character sign, a#c needs three characters: a!c fits, while a# is one short.
  EXPECT_TRUE(copy.Set("a#c", true));
  EXPECT_TRUE(copy.MatchExactly("a!c"));
  EXPECT_FALSE(copy.MatchExactly("a#"));
  // Data changed but never compiled finds nothing.
  TStringPattern<char> uncompiled;
  uncompiled.SetNoMetaChar();
  EXPECT_EQ(-1, uncompiled.Find(nullptr, "abc", 0, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(-1, TStringPattern<char>().Find(nullptr, "abc", 0, kMatchAll, false, nullptr, nullptr));
  original = copy;
  EXPECT_TRUE(original.SharesDataWith(copy));
}

// These searches find the wildcards anywhere in the text and read them loosely. For *.txt in atxt
// the star takes nothing and the dot takes the a, giving length 4 from 0; txt alone has no
// character left for the dot.
TEST(StringPattern, DosWildcardPatterns) {
  struct Case {
    char const* wildcards;
    char const* text;
    long length;
    long start;
  } const cases[] = {
      {"*.txt", "atxt", 4, 0},   // the dot stands for any character
      {"*.txt", "txt", -1, 0},   // but needs one
      {"a?c", "ac", 2, 0},       // "?" is at most one character
      {"a?c", "xabc", 3, 1},     // not anchored
      {"[1]", "x[1].txt", 3, 1}, // brackets are literal
      {"a/b", "a/b", 3, 0},      // so is the escape character
      {"a*", "xab", 2, 1},
  };
  for (Case const& c : cases) {
    long start = -1;
    EXPECT_EQ(c.length, FindWithDosWildcards(c.text, c.wildcards, &start, true)) << c.wildcards;
    // The start is compared just for real matches, since the rows without one give no meaningful
    // position.
    if (c.length > 0) {
      EXPECT_EQ(c.start, start) << c.wildcards;
    }
  }
  long start = 0;
  EXPECT_EQ(2, FindWithDosWildcards("xab", "A*", &start, false));
  EXPECT_EQ(-1, FindWithDosWildcards("xab", "A*", &start, true));
  EXPECT_EQ(3, FindWithDosWildcards(Wide("a.b").data(), Wide("?.*").data(), &start, true));
}

// Unlike the search above, these tests cover the whole text and are strict: the dot is literal, so
// atxt fails *.txt, and ? needs exactly one character. *.* still accepts name, which has no dot.
// For abcbc against a*bc the star must grow past the first bc, because stopping there would leave
// text over.
TEST(StringPattern, DosWildcardTests) {
  struct Case {
    char const* text;
    char const* wildcards;
    bool exact;
    bool noCase;
  } const cases[] = {
      {"name", "*", true, true},        {"name", "*.*", true, true},
      {"a.txt", "*.txt", true, true},   {"atxt", "*.txt", false, false},
      {"A.TXT", "*.txt", false, true},  {"ac", "a?c", false, false},
      {"abc", "a?c", true, true},       {"abc", "a**c", true, true},
      {"abcbc", "a*bc", true, true},    {"abcb", "a*bc", false, false},
      {"x.tar.gz", "*.gz", true, true}, {"", "?", false, false},
      {"", "*x", false, false},         {"ab", "ab*", true, true},
      {"readme", "READ*", false, true}, {"a", "", false, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.exact, IsStringMatchedByDosPattern(c.text, c.wildcards))
        << c.text << " " << c.wildcards;
    EXPECT_EQ(c.noCase, IsStringMatchedByDosPatternNCS(c.text, c.wildcards))
        << c.text << " " << c.wildcards;
    EXPECT_EQ(c.exact, IsStringMatchedByDosPattern(Wide(c.text).data(), Wide(c.wildcards).data()));
    EXPECT_EQ(c.noCase,
              IsStringMatchedByDosPatternNCS(Wide(c.text).data(), Wide(c.wildcards).data()));
  }
}

TEST(StringPattern, ThreadsShareTheCacheSafely) {
  // More definitions than cache slots, so threads evict what others still use.
  std::atomic<int> failures{0};
  auto work = [&failures](int seed) {
    for (int i = 0; i < 400; ++i) {
      // 7 and 24 have no common factor, so each thread goes through all 24 definitions, and the
      // seed makes the threads start at different ones.
      int const k = (i * 7 + seed) % 24;
      std::string const pattern = "t" + std::to_string(k) + "x[0-9]+";
      std::string const text = "..t" + std::to_string(k) + "x123..";
      TStringPattern<char> p(pattern.c_str(), true);
      // The copy adds a second owner of the same compiled data while other threads may be evicting
      // it from the cache.
      TStringPattern<char> copy(p);
      long start = 0;
      // Replaces the six characters of [0-9]+ by the three digits they match: t5x[0-9]+ has 9
      // characters, so the match t5x123 has 6.
      long const expected = static_cast<long>(pattern.size()) - 6 + 3;
      if (copy.Find(&start, text.c_str(), 0, kMatchForward, false, nullptr, nullptr) != expected ||
          start != 2) {
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back(work, t);
  }
  // The threads use failures by reference, and destroying a thread that is still joinable ends the
  // program, so all are joined before the count is read.
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(0, failures.load());
}
