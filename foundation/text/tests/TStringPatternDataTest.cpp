/*
 * Drives TStringPattern to its limits in syntax, escapes, group nesting, text length and number of
 * live states. RunAt is the common path for much of this: it compiles one pattern for char and for
 * unsigned short, matches both at the same offset and reports any difference before returning the
 * narrow result. Tag groups in braces change the outcome of a match, since plain alternatives give
 * the longest one and tagged ones the first that succeeds. Group callbacks append to a vector
 * passed as the user pointer, so a test that searches twice clears it in between.
 */
#include "foundation/text/TStringPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned short> Wide(std::string const& text) {
  std::vector<unsigned short> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}

// The length of the match at position, as both widths give it.
long RunAt(char const* pattern, bool caseSensitive, std::string const& text, long position) {
  TStringPattern<char> narrow(pattern, caseSensitive);
  long const result =
      narrow.Find(nullptr, text.c_str(), position, kMatchAtPosition, false, nullptr, nullptr);
  // The converted pattern is a temporary that dies at the end of this statement, while the object
  // is used in the next one. It must therefore not keep a pointer to the text it was given.
  TStringPattern<unsigned short> wide(Wide(pattern).data(), caseSensitive);
  long const wideResult =
      wide.Find(nullptr, Wide(text).data(), position, kMatchAtPosition, false, nullptr, nullptr);
  // ASSERT_EQ cannot be used here, because it returns without a value and this function has a
  // result.
  EXPECT_EQ(result, wideResult) << "pattern " << pattern << " on " << text;
  return result;
}

// One match attempt that must begin exactly at position. In expected, -1 means no match, whereas 0
// is a successful match of no characters.
struct RunCase {
  char const* pattern;
  bool caseSensitive;
  char const* text;
  long position;
  long expected;
};

} // namespace

TEST(RegularExpression, MatchesAtPositionInBothWidths) {
  // The escape character is / and not a backslash. ^ and $ also pass next to a line feed, so c$
  // matches in abc\ndef at 2. A negated class accepts a line feed but . does not, which is why .*
  // stops after two characters of ab\ncd. The rows with case switched off include /d, because
  // folding the pattern must not turn an escape into another one.
  RunCase const cases[] = {
      {"[0-9]+", true, "ab123c", 2, 3},
      {"[0-9]+", true, "ab123c", 0, -1},
      // The state-list matcher gives the longest match, whatever the order.
      {"a|ab", true, "abc", 0, 2},
      {"ab|a", true, "abc", 0, 2},
      // Tag groups: the last alternative is tried first, the first success wins.
      {"{a}|{ab}", true, "abc", 0, 2},
      {"{ab}|{a}", true, "abc", 0, 1},
      {"%[^%]+%", true, "%name%", 0, 6},
      {"%[^%]+%", true, "%a%b%", 0, 3},
      {"c$", true, "abc", 2, 1},
      {"c$", true, "abc\ndef", 2, 1},
      {"c$", true, "abcd", 2, -1},
      {"^b", true, "b", 0, 1},
      {"^b", true, "ab", 1, -1},
      {"^b", true, "a\nb", 2, 1},
      {"[^a]", true, "a\n", 1, 1},
      {"[^a]", true, "ab", 2, -1},
      {"[]", true, "x", 0, -1},
      {"[^]", true, "x", 0, 1},
      {"[A-Z]", false, "q", 0, 1},
      {"[A-Z]", true, "q", 0, -1},
      {"ABC", false, "abc", 0, 3},
      {"abc", false, "ABC", 0, 3},
      {"/d+", true, "123x", 0, 3},
      {"/d+", false, "123x", 0, 3},
      {"/$", true, "$", 0, 1},
      {"/(", true, "(", 0, 1},
      {"/n/t", true, "\n\t", 0, 2},
      {"/e", true, "\x1b", 0, 1},
      {"a*", true, "aaab", 0, 3},
      {"a*", true, "b", 0, 0},
      {"a?b", true, "b", 0, 1},
      {"a?b", true, "ab", 0, 2},
      {"a+", true, "b", 0, -1},
      {"(ab)+", true, "ababa", 0, 4},
      {"(a|b)*c", true, "abbac", 0, 5},
      {".*", true, "ab\ncd", 0, 2},
      {"/w+", true, "ab_1 x", 0, 4},
      {"/W", true, "_", 0, -1},
      {"/s", true, "\t", 0, 1},
      {"/s", true, "\r", 0, -1},
      {"/S+", true, "ab c", 0, 2},
      {"/l/L", true, "a1", 0, 2},
      {"/v+", true, "_a1", 0, 2},
      {"/bab", true, " ab", 1, 2},
      {"/bab", true, "xab", 1, -1},
      {"ab/b", true, "ab", 0, 2},
      {"ab/b", true, "abc", 0, -1},
      {"[a-c/]]+", true, "ab]cd", 0, 4},
      {"[a^$b]+", true, "ab^$", 0, 2},
      // "~" passes as if absent for tagged patterns, never for plain ones.
      {"~a", true, "a", 0, -1},
      {"{~a}", true, "a", 0, 1},
      // An unmatched close at the top level ends the pattern.
      {"a)b", true, "ac", 0, 1},
      {"?", true, "?", 0, 1},
      {"-", true, "-", 0, 1},
  };
  for (RunCase const& c : cases) {
    EXPECT_EQ(c.expected, RunAt(c.pattern, c.caseSensitive, c.text, c.position))
        << "pattern " << c.pattern << " on " << c.text << " at " << c.position;
  }
}

// The number of digits is fixed by the character type: /x takes two hexadecimal digits for char
// and four for unsigned short. The form starting with 0 is decimal, not octal: 065 is 65, the code
// of A, and the wide form writes it as 00065.
TEST(RegularExpression, NumericEscapesFollowTheCharacterWidth) {
  EXPECT_EQ(1, TStringPattern<char>("/x41", true)
                   .Find(nullptr, "A", 0, kMatchAtPosition, false, nullptr, nullptr));
  EXPECT_EQ(1, TStringPattern<char>("/065", true)
                   .Find(nullptr, "A", 0, kMatchAtPosition, false, nullptr, nullptr));
  // Without case the code is lower-cased like any other pattern character.
  EXPECT_EQ(1, TStringPattern<char>("/x41", false)
                   .Find(nullptr, "a", 0, kMatchAtPosition, false, nullptr, nullptr));
  unsigned short const text[] = {0x263A, 'A', 0};
  EXPECT_EQ(2, TStringPattern<unsigned short>(Wide("/x263A/00065").data(), true)
                   .Find(nullptr, text, 0, kMatchAtPosition, false, nullptr, nullptr));
  // Too few digits for the width.
  EXPECT_FALSE(TStringPattern<unsigned short>(Wide("/x41").data(), true).IsValid());
}

TEST(RegularExpression, SyntaxErrorsLeaveThePatternInvalid) {
  // The list covers empty operands, dangling operators, mismatched brackets and incomplete
  // escapes. A stray ] is an error, unlike a stray ), which merely ends the pattern.
  char const* const errors[] = {"a**", "*a", "(a",  "[a-]", "[-a]", "",    "a/",   "/x4",
                                "/06", "{a", "(a}", "{a)",  "[ab",  "a|",  "()",   "[a\nb]",
                                "+",   "]",  "a]",  "(|a)", "~",    "a|*", "[^-a]"};
  for (char const* pattern : errors) {
    EXPECT_FALSE(TStringPattern<char>(pattern, true).IsValid()) << pattern;
    EXPECT_FALSE(TStringPattern<unsigned short>(Wide(pattern).data(), true).IsValid()) << pattern;
  }
  TStringPattern<char> p;
  // A failed Set must leave an object that can still be searched, with no match as the result, and
  // that accepts a new pattern afterwards.
  EXPECT_FALSE(p.Set("(a", true));
  EXPECT_EQ(-1, p.Find(nullptr, "a", 0, kMatchForward, false, nullptr, nullptr));
  EXPECT_TRUE(p.Set("a", true));
}

TEST(RegularExpression, TagGroupsNestAtMost31Deep) {
  std::string deep31 = std::string(31, '{') + "a" + std::string(31, '}');
  std::string deep32 = std::string(32, '{') + "a" + std::string(32, '}');
  EXPECT_TRUE(TStringPattern<char>(deep31.c_str(), true).IsValid());
  EXPECT_FALSE(TStringPattern<char>(deep32.c_str(), true).IsValid());
  // These groups stand side by side, so the nesting depth stays at one and the separate limit of
  // 128 groups is what the extra {a} exceeds.
  std::string groups128;
  for (int i = 0; i < 128; ++i) {
    groups128 += "{a}";
  }
  EXPECT_TRUE(TStringPattern<char>(groups128.c_str(), true).IsValid());
  EXPECT_FALSE(TStringPattern<char>((groups128 + "{a}").c_str(), true).IsValid());
}

namespace {

struct GroupCall {
  int tag;
  long first;
  long last;
};

int RecordGroup(int tag, long first, long last, char const*, void* user) {
  static_cast<std::vector<GroupCall>*>(user)->push_back(GroupCall{tag, first, last});
  return 0;
}

} // namespace

TEST(RegularExpression, TagGroupsReportInClosingOrderWithInclusiveEnds) {
  std::vector<GroupCall> calls;
  TStringPattern<char> nested("{{a}b}{c*}", true);
  // Tags are numbered by opening brace but reported as groups close, so the inner group, tag 1,
  // comes before the outer one, tag 0. With inclusive ends the outer ab at offsets 1 and 2 is
  // reported as 1 to 2.
  EXPECT_EQ(2, nested.Find(nullptr, "xabd", 1, kMatchAtPosition, false, &RecordGroup, &calls));
  // The empty third group is not reported.
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(1, calls[0].tag);
  EXPECT_EQ(1, calls[0].first);
  EXPECT_EQ(1, calls[0].last);
  EXPECT_EQ(0, calls[1].tag);
  EXPECT_EQ(1, calls[1].first);
  EXPECT_EQ(2, calls[1].last);

  // Groups of a path that failed later are not reported.
  calls.clear();
  TStringPattern<char> retry("{a+}ab", true);
  // The group first takes all three a's, but then ab cannot follow. It gives one back and ends as
  // 0 to 1, with ab at 2 and 3, and just this final range may be reported.
  EXPECT_EQ(4, retry.Find(nullptr, "aaab", 0, kMatchAtPosition, false, &RecordGroup, &calls));
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(0, calls[0].first);
  EXPECT_EQ(1, calls[0].last);
}

TEST(RegularExpression, BacktrackingStaysPolynomialOnNestedRepetitions) {
  // Without remembering failed states these take exponential time, and the
  // empty inner loop would never end.
  std::string const as(60, 'a');
  // 60 a's can be split into pieces of one and two in about 2.5 * 10^12 ways, so trying each of
  // them before failing on c would never finish in practice.
  EXPECT_EQ(-1, RunAt("{(a|aa)*}c", true, as, 0));
  EXPECT_EQ(-1, RunAt("{(a*)*}b", true, as, 0));
  EXPECT_EQ(60, RunAt("{(a*)*}", true, as, 0));
}

TEST(RegularExpression, BacktrackingOnLongTextsNeedsNoDeepStack) {
  // One backtracking point per character: deep recursion would overflow the
  // stack long before this.
  std::string const longText(300000, 'a');
  TStringPattern<char> p("{a*}", true);
  EXPECT_EQ(300000,
            p.Find(nullptr, longText.c_str(), 0, kMatchAtPosition, false, nullptr, nullptr));
}

TEST(RegularExpression, BacktrackingGivesUpWithAClearResultBeyondItsBounds) {
  std::string text(1500000, 'a');
  TStringPattern<char> p("{a*}", true);
  long start = 7;
  // The abort value must differ from an ordinary miss. An aborted call also leaves its output
  // alone: ReplaceAll keeps the whole text and Tokenize keeps the earlier entry without adding
  // any.
  EXPECT_EQ(kPatternMatchAborted,
            p.Find(&start, text.c_str(), 0, kMatchForward, false, nullptr, nullptr));
  EXPECT_EQ(0, start);

  TString<char> replaced(text.c_str());
  EXPECT_EQ(kPatternMatchAborted, p.ReplaceAll(replaced, "b", false, nullptr, nullptr, nullptr));
  EXPECT_EQ(text.size(), replaced.GetLength());
  EXPECT_EQ('a', replaced[0]);

  TArray<TString<char>> out;
  out.Append(TString<char>("kept"));
  EXPECT_EQ(kPatternMatchAborted, p.Tokenize(text.c_str(), out));
  ASSERT_EQ(1, out.GetNumBusySlots());
  EXPECT_STREQ("kept", out[0]);
}

TEST(RegularExpression, LongStateListsDoNotOverrun) {
  // Many states alive at once: far more than a fixed list of 999 would hold.
  std::string pattern;
  for (int i = 0; i < 600; ++i) {
    pattern += "a?";
  }
  pattern += "b";
  std::string const text = std::string(600, 'a') + "b";
  EXPECT_EQ(601, RunAt(pattern.c_str(), true, text, 0));
}

TEST(RegularExpression, RandomPatternsAgreeInBothWidths) {
  // Random pieces of syntax, valid or not: compiling and matching must stay
  // in bounds, and both widths must give the same answers.
  char const alphabet[] = "ab|*+()[]-^/.?${}~xd0\n";
  unsigned state = 2024;
  auto next = [&state](unsigned range) {
    // Unsigned overflow wraps by definition, and the fixed seed repeats the same patterns on every
    // run. The upper bits are used because the low bits of such a generator have short periods.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  char const* const texts[] = {"", "ab", "aab\nba", "x0-]^$", "{a}(b)", "dd00ab/"};
  for (int i = 0; i < 1500; ++i) {
    std::string pattern;
    int const length = 1 + static_cast<int>(next(10));
    for (int k = 0; k < length; ++k) {
      // The minus one leaves out the terminating zero, which would cut the pattern short.
      pattern += alphabet[next(sizeof(alphabet) - 1)];
    }
    for (char const* text : texts) {
      long const size = static_cast<long>(std::string(text).size());
      // The position equal to size is included on purpose: matching at the terminator must work as
      // well.
      for (long position = 0; position <= size; ++position) {
        RunAt(pattern.c_str(), (i & 1) != 0, text, position);
      }
    }
  }
}
