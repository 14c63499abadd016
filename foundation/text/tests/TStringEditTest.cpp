/*
 * Checks searching and in-place editing of TString<char>. Searches return an index or -1. Edits
 * change the string itself and return it, so calls can be chained. Copies share one buffer until
 * one of them is changed, and several tests compare raw pointers to see that an edit separates the
 * copy, or leaves it shared when nothing changes. The last test switches the runtime to a
 * double-byte code page and restores it.
 */
#include "foundation/text/TString.h"

#include <gtest/gtest.h>

#include <mbctype.h>

namespace {

typedef TString<char> AString;

} // namespace

TEST(TStringSearch, FindText) {
  AString const s("abcabc");
  EXPECT_EQ(s.FindFirst("bc"), 1);
  EXPECT_EQ(s.FindFirst("BC"), -1);
  EXPECT_EQ(s.FindFirst("BC", false), 1);
  EXPECT_EQ(s.FindFirst(""), 0);
  EXPECT_EQ(AString().FindFirst(""), 0);
  EXPECT_EQ(AString().FindFirst("a"), -1);
  EXPECT_EQ(s.FindLast("bc"), 4);
  EXPECT_EQ(s.FindLast("BC", false), 4);
  // Overlapping matches count, so the last "aa" in "aaa" starts at 1.
  EXPECT_EQ(AString("aaa").FindLast("aa"), 1);
  EXPECT_EQ(AString("aaa").FindLast("AA", false), 1);
  // The empty text is found last at the end, and the search ends.
  EXPECT_EQ(s.FindLast(""), 6);
  EXPECT_EQ(s.FindLast("", false), 6);
  EXPECT_EQ(s.FindLast("x"), -1);

  // The second argument is the start index. A negative one counts as 0, and one beyond the end
  // finds nothing.
  EXPECT_EQ(s.Find("bc", 2), 4);
  EXPECT_EQ(s.Find("bc", -5), 1);
  EXPECT_EQ(s.Find("bc", 6), -1);
  EXPECT_EQ(s.Find("bc", 7), -1);
  EXPECT_EQ(s.Find("", 6), 6);
  // The last flag asks for a whole word: the "ab" at 1 follows an "x" and is passed over.
  // Underscores and digits belong to words too, so "xab_ab1" has no match.
  EXPECT_EQ(AString("xab ab").Find("ab", 0, true, true), 4);
  EXPECT_EQ(AString("xab_ab1").Find("ab", 0, true, true), -1);
  EXPECT_EQ(AString("XAB AB").Find("ab", 0, false, true), 4);

  // Long texts and a zero character inside: the search ends at the zero, as
  // a search in a C text does.
  AString const zero("ab\0cd", TLength(5));
  // TLength(5) keeps the zero and the text behind it. "cd" is therefore reached only by starting
  // past the zero, at 3.
  EXPECT_EQ(zero.Find("ab", 0), 0);
  EXPECT_EQ(zero.Find("cd", 0), -1);
  EXPECT_EQ(zero.FindFirst("cd"), -1);
  EXPECT_EQ(zero.Find("cd", 3), 3);
  // The text has 100000 + 6 + 3 = 100009 characters, so the last "xx" starts at 100007.
  // "needlexxxx" fails because only three follow.
  AString longText('x', TCount(100000));
  longText.Append("needle");
  longText.Append('x', 3);
  EXPECT_EQ(longText.Find("needle", 0), 100000);
  EXPECT_EQ(longText.Find("needle", 100001), -1);
  EXPECT_EQ(longText.Find("xneedlex", 0), 99999);
  EXPECT_EQ(longText.FindLast("xx"), 100007);
  EXPECT_EQ(longText.Find("needlexxxx", 0), -1);
}

TEST(TStringSearch, FindCharactersAndSets) {
  AString const s("a.b.C");
  EXPECT_EQ(s.FindFirst('.'), 1);
  EXPECT_EQ(s.FindLast('.'), 3);
  EXPECT_EQ(s.FindFirst('c'), -1);
  EXPECT_EQ(s.FindFirst('c', false), 4);
  EXPECT_EQ(s.FindLast('A', false), 0);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('.', 9), -1);
  // The argument is a set: "b" at 2 comes before "C" at 4, whatever their order in the set.
  EXPECT_EQ(s.FindFirstOf("Cb"), 2);
  EXPECT_EQ(s.FindLastOf("ab"), 2);
  EXPECT_EQ(s.FindFirstOf("xyz"), -1);
  EXPECT_EQ(s.FindLastNotOf("C."), 2);
  EXPECT_EQ(AString("ab   ").FindFirstNotOf(" ", 2), -1);
  EXPECT_EQ(AString("ab  c").FindFirstNotOf(" ", 2), 4);
  EXPECT_EQ(AString("ab").FindFirstNotOf(" ", 2), -1);
  EXPECT_TRUE(s.Contains('b'));
  EXPECT_TRUE(s.Contains("B.c", false));
  EXPECT_FALSE(s.Contains("B.c"));
  EXPECT_TRUE(s.ContainsAnyOf("xC"));
  EXPECT_EQ(s.GetNumberOf('.'), 2u);
}

TEST(TStringSearch, StartsAndEnds) {
  EXPECT_TRUE(AString("abc").StartsWith("ab"));
  EXPECT_TRUE(AString("abc").StartsWith(""));
  EXPECT_FALSE(AString("abc").StartsWith("AB"));
  EXPECT_TRUE(AString("abc").StartsWith("AB", false));
  EXPECT_FALSE(AString("ab").StartsWith("abc"));

  // Leading blanks are skipped, and the word must end where the token does: "=" ends it, a letter
  // or an underscore does not. An empty text fails even for an empty token.
  EXPECT_TRUE(AString("  set x").StartsWithToken("set"));
  EXPECT_TRUE(AString("set").StartsWithToken("set"));
  EXPECT_TRUE(AString("\tSET=1").StartsWithToken("set", false));
  EXPECT_FALSE(AString("settings").StartsWithToken("set"));
  EXPECT_FALSE(AString("set_x").StartsWithToken("set"));
  EXPECT_FALSE(AString("   ").StartsWithToken("set"));
  EXPECT_FALSE(AString().StartsWithToken(""));

  // The third argument lists characters of which one must stand before the ending. A text that is
  // nothing but the ending passes without one.
  EXPECT_TRUE(AString("a.TXT").EndsWith("txt", false, "."));
  EXPECT_TRUE(AString("txt").EndsWith("txt", false, "."));
  EXPECT_FALSE(AString("atxt").EndsWith("txt", false, "."));
  EXPECT_TRUE(AString("atxt").EndsWith("txt"));
  EXPECT_FALSE(AString("a.TXT").EndsWith("txt"));
  EXPECT_FALSE(AString("xt").EndsWith("txt"));
}

TEST(TStringSearch, CaseInsensitiveSubstrings) {
  char const text[] = "ABCD";
  EXPECT_EQ(Stristr(text, "bc"), text + 1);
  EXPECT_EQ(Stristr(text, ""), text);
  EXPECT_EQ(Stristr("", "a"), nullptr);
  EXPECT_EQ(Stristr(text, "cde"), nullptr);
  char const repeated[] = "aaaa";
  // Finds the last match, overlapping ones included, and returns a pointer into the searched text.
  EXPECT_EQ(Strristr(repeated, "AA"), repeated + 2);
  EXPECT_EQ(Strristr(repeated, "b"), nullptr);
}

TEST(TStringEdit, Inserting) {
  AString s("ab");
  // A position past the end appends, and kStringEnd takes the whole inserted text; a smaller count
  // takes only its first characters.
  s.Insert(100, "x", kStringEnd);
  EXPECT_STREQ(s, "abx");
  s.Insert(1, "12345", 2);
  EXPECT_STREQ(s, "a12bx");
  s.Insert(0, '-', 3);
  EXPECT_STREQ(s, "---a12bx");
  s.Insert(3, "", kStringEnd).Insert(3, 'q', 0);
  EXPECT_STREQ(s, "---a12bx");

  AString t("ab");
  // Source and target are the same string, so the old text must stay readable while the new one is
  // built: "a" + "ab" + "b".
  t.Insert(1, t);
  EXPECT_STREQ(t, "aabb");
  t.Append("c").Append("def", 2).Append('!', 2).Prepend("<").Prepend('[', 1);
  EXPECT_STREQ(t, "[<aabbcde!!");
  t += AString("?");
  t += "x";
  t += 'y';
  EXPECT_STREQ(t, "[<aabbcde!!?xy");
  t.Prepend(AString("0"));
  EXPECT_STREQ(t, "0[<aabbcde!!?xy");
}

TEST(TStringEdit, KeepingAndCutting) {
  struct Case {
    char const* text;
    // The edit works on a by-value copy. The table loop then checks that the original kept its
    // text although the two may share a buffer.
    AString (*edit)(AString);
    char const* result;
  };
  // For the cuts at a character, true divides the text just before it and false just after it.
  // "a.b.c" at its last dot gives "a.b" or "a.b." when the end is cut, and ".c" or "c" when the
  // start is. In the string forms the last flag trims blanks, and a string that is not found
  // leaves the text whole.
  Case const cases[] = {
      {"abc", [](AString s) { return s.KeepLeft(2); }, "ab"},
      {"abc", [](AString s) { return s.KeepLeft(5); }, "abc"},
      {"abc", [](AString s) { return s.CutFrom(1); }, "a"},
      {"abc", [](AString s) { return s.KeepRight(2); }, "bc"},
      {"abc", [](AString s) { return s.KeepRight(3); }, "abc"},
      {"abc", [](AString s) { return s.KeepRange(1, TLength(1)); }, "b"},
      {"abc", [](AString s) { return s.KeepRange(5, TLength(1)); }, ""},
      {"abc", [](AString s) { return s.KeepFrom(1); }, "bc"},
      {"abc", [](AString s) { return s.CutLeft(2); }, "c"},
      {"abcde", [](AString s) { return s.CutRange(1, TLength(2)); }, "ade"},
      {"abcde", [](AString s) { return s.CutRange(3, TLength(9)); }, "abc"},
      {"abcde", [](AString s) { return s.CutRange(5, TLength(1)); }, "abcde"},
      {"abcde", [](AString s) { return s.CutOneChar(0); }, "bcde"},
      {"abc", [](AString s) { return s.CutRight(1); }, "ab"},
      {"abc", [](AString s) { return s.CutRight(10); }, ""},
      {"a.b.c", [](AString s) { return s.CutFromLastChar('.', true); }, "a.b"},
      {"a.b.c", [](AString s) { return s.CutFromLastChar('.', false); }, "a.b."},
      {"a.b.c", [](AString s) { return s.CutUntilLastChar('.', false); }, "c"},
      {"a.b.c", [](AString s) { return s.CutUntilLastChar('.', true); }, ".c"},
      {"a.b.c", [](AString s) { return s.CutFromFirstChar('.', true); }, "a"},
      {"a.b.c", [](AString s) { return s.CutUntilFirstChar('.', false); }, "b.c"},
      {"a.b.c", [](AString s) { return s.CutFromFirstChar('x', true); }, "a.b.c"},
      {"a/b\\c", [](AString s) { return s.CutFromFirstOf("\\/", false); }, "a/"},
      {"a/b\\c", [](AString s) { return s.CutUntilFirstOf("\\/", true); }, "/b\\c"},
      {"a/b\\c", [](AString s) { return s.CutFromLastOf("\\/", true); }, "a/b"},
      {"a/b\\c", [](AString s) { return s.CutUntilLastOf("\\/", false); }, "c"},
      {"key = value", [](AString s) { return s.CutFromString("=", true, true); }, "key"},
      {"key = value", [](AString s) { return s.CutFromString("=", true, false); }, "key "},
      {"key = value", [](AString s) { return s.KeepAfterString("=", true, true); }, "value"},
      {"Key IS value", [](AString s) { return s.KeepAfterString("is", false, false); }, " value"},
      {"key = value", [](AString s) { return s.KeepAfterString("#", true, true); }, "key = value"},
  };
  for (Case const& c : cases) {
    AString const original(c.text);
    EXPECT_STREQ(c.edit(original), c.result) << c.text << " -> " << c.result;
    EXPECT_STREQ(original, c.text);
  }
  AString empty;
  // Equal pointers show that an empty string still uses the common empty buffer after the cut.
  EXPECT_EQ(empty.CutRight(0).c_str(), AString::s_null.c_str());
}

TEST(TStringEdit, GettingRanges) {
  AString const s("abcdef");
  EXPECT_STREQ(s.GetRange(1, 3), "bcd");
  // A count past the end is cut to what is there, and a start past the end gives an empty text.
  EXPECT_STREQ(s.GetRange(4, 100), "ef");
  EXPECT_STREQ(s.GetRange(60, 2), "");
  EXPECT_STREQ(s.GetFrom(2), "cdef");
  EXPECT_STREQ(s.GetLeft(2), "ab");
  EXPECT_STREQ(s.GetRight(2), "ef");
  EXPECT_STREQ(s.GetRight(20), "abcdef");
}

TEST(TStringEdit, SplitAtFirstOf) {
  AString s("a,,b");
  // Returns the part before the first separator and keeps the rest, with a run of separators
  // skipped as one.
  EXPECT_STREQ(s.SplitAtFirstOf(","), "a");
  EXPECT_STREQ(s, "b");
  AString t("ab");
  // Without a separator the result is empty and the text stays as it was, so an empty result alone
  // does not tell this from a separator at the start.
  EXPECT_STREQ(t.SplitAtFirstOf(","), "");
  EXPECT_STREQ(t, "ab");
  AString u(",x, y,");
  EXPECT_STREQ(u.SplitAtFirstOf(", "), "");
  // The rest loses its separators at the end as well.
  EXPECT_STREQ(u, "x, y");
}

TEST(TStringEdit, StrippingAndReplacingCharacters) {
  EXPECT_STREQ(AString("banana").StripChar('a'), "bnn");
  // A new character of 0 removes the old one instead of ending the text there.
  EXPECT_STREQ(AString("banana").ReplaceChar('a', 0), "bnn");
  EXPECT_STREQ(AString("banana").ReplaceChar('a', 'o'), "bonono");
  EXPECT_STREQ(AString("a-b_c").StripAnyOf("-_"), "abc");
  EXPECT_STREQ(AString("a-b_c").ReplaceAnyOf("-_", ' '), "a b c");
  EXPECT_STREQ(AString("a-b_c").ReplaceAnyOf("-_", 0), "abc");
  EXPECT_EQ(AString("banana").StripChar('a').GetLength(), 3u);

  // ReplaceLastChar changes the first occurrence only, the name notwithstanding.
  struct {
    char const* text;
    char oldC;
    char newC;
    char const* expected;
  } const firstOnly[] = {
      {"banana", 'a', 'x', "bxnana"}, {"a.b.c", '.', '/', "a/b.c"}, {"abca", 'a', 'z', "zbca"},
      {"abc", 'z', 'x', "abc"},       {"", 'a', 'x', ""},
  };
  for (auto const& c : firstOnly) {
    EXPECT_STREQ(AString(c.text).ReplaceLastChar(c.oldC, c.newC), c.expected) << c.text;
  }
  AString const banana("banana");
  // The copy starts on the same buffer as banana; the change must move it to its own.
  AString copy(banana);
  copy.ReplaceLastChar('a', 'x');
  EXPECT_STREQ(copy, "bxnana");
  EXPECT_STREQ(banana, "banana");
  EXPECT_NE(copy.c_str(), banana.c_str());
  AString const abc("abc");
  AString unchanged(abc);
  unchanged.ReplaceLastChar('z', 'x');
  EXPECT_STREQ(unchanged, "abc");
  EXPECT_EQ(unchanged.c_str(), abc.c_str()) << "no occurrence: the buffer stays shared";

  EXPECT_STREQ(AString("abcdef").Replace(1, TLength(2), "XYZ"), "aXYZdef");
  // A position past the end appends, and the length then has nothing to remove.
  EXPECT_STREQ(AString("abc").Replace(5, TLength(2), "!"), "abc!");
  EXPECT_STREQ(AString("abc").Replace(1, TLength(kStringEnd), AString("?")), "a?");
  AString self("ab");
  // Length 0 makes this an insertion of the string into itself, with the same result as Insert.
  self.Replace(1, TLength(0), self);
  EXPECT_STREQ(self, "aabb");
}

TEST(TStringEdit, Trimming) {
  EXPECT_STREQ(AString(" \tab c \t").Trim(" \t"), "ab c");
  EXPECT_STREQ(AString("xxabxx").TrimLeft('x'), "abxx");
  EXPECT_STREQ(AString("xxabxx").TrimRight('x'), "xxab");
  EXPECT_STREQ(AString("xxabxx").TrimLeft("x"), "abxx");
  EXPECT_STREQ(AString("xxabxx").TrimRight("x"), "xxab");
  EXPECT_STREQ(AString("xxxx").Trim("x"), "");
  EXPECT_STREQ(AString("ab").Trim(""), "ab");
  // Whole runs of quotes go from both ends, not just one pair.
  EXPECT_STREQ(AString("\"\"a\"\"").RemoveQuotes(), "a");
}

TEST(TStringEdit, FirstAndLastCharacters) {
  EXPECT_STREQ(AString("a").EnsureLastCharIs('\\'), "a\\");
  EXPECT_STREQ(AString("a\\").EnsureLastCharIs('\\'), "a\\");
  EXPECT_STREQ(AString().EnsureLastCharIs('\\'), "\\");
  EXPECT_STREQ(AString("a/").EnsureLastCharIs("\\/"), "a/");
  // With a set any member will do as the last character; if none is there, the first of the set is
  // added. A null set changes nothing.
  EXPECT_STREQ(AString("a").EnsureLastCharIs("\\/"), "a\\");
  EXPECT_STREQ(AString("a").EnsureLastCharIs(static_cast<char const*>(nullptr)), "a");
  EXPECT_STREQ(AString("a").EnsureFirstCharIs('.'), ".a");
  EXPECT_STREQ(AString(".a").EnsureFirstCharIs("."), ".a");
  EXPECT_STREQ(AString("a").SetDelimiters('(', ')'), "(a)");
  // Only the missing brace is added; the one already there is not doubled.
  EXPECT_STREQ(AString("(a").SetBraces('(', ')'), "(a)");
  EXPECT_STREQ(AString().SetBraces('(', ')'), "()");
  EXPECT_STREQ(AString("'a").SetDelimiters("'\""), "'a'");
  // A single quote mark counts as both first and last character, so an empty text gets one, not
  // two.
  EXPECT_STREQ(AString().SetQuotes(), "\"");
  EXPECT_STREQ(AString("\"").SetQuotes(), "\"");
  EXPECT_STREQ(AString("a b").Quoted(), "\"a b\"");
}

TEST(TStringEdit, CaseAndOrder) {
  EXPECT_STREQ(AString("Hello World").MakeUpper(), "HELLO WORLD");
  EXPECT_STREQ(AString("Hello World").MakeLower(), "hello world");
  EXPECT_STREQ(AString("hELLO").MakeCapital(), "Hello");
  EXPECT_STREQ(AString("abc").Inverse(), "cba");
  AString empty;
  // Neither call may write to or replace the common empty buffer, as the pointer check shows.
  empty.MakeUpper().Inverse();
  EXPECT_EQ(empty.c_str(), AString::s_null.c_str());
}

// With a double-byte code page the runtime's multibyte functions skip trail
// bytes: 0x83 0x5C is one character whose trail byte looks like "\".
TEST(TStringSearch, DoubleByteTextsNeverMatchATrailByte) {
  // The multibyte code page belongs to the runtime, not to this test, so the old one is kept for
  // restoring at the end.
  int const old = _getmbcp();
  if (_setmbcp(932) != 0) {
    GTEST_SKIP() << "code page 932 not available";
  }
  // The literal is split because "a" and "b" are hex digits and would be read as part of the
  // escape.
  AString const s("\x83\x5C"
                  "ab");
  EXPECT_EQ(s.FindFirst('\\'), -1);
  EXPECT_EQ(s.FindFirst("\\"), -1);
  EXPECT_EQ(s.FindFirstOf("\\/"), -1);
  EXPECT_EQ(AString("\x83\\\x83\\").FindLast("\\"), -1);
  // The second 0x5C follows a complete character and is a real backslash, found at byte index 2.
  EXPECT_EQ(AString("\x83\\\\").FindLast("\\"), 2);
  // The byte-wise searches see every byte.
  EXPECT_EQ(s.FindLastOf("\\/"), 1);
  // A search by bytes would stop at the 0x5C at index 1 and leave 0x83 alone; the text must stay
  // whole.
  EXPECT_STREQ(AString(s).CutFromLastChar('\\', true), s);
  // The first "a" is the trail byte of 0x83 and stays; only the second is a letter.
  EXPECT_STREQ(AString("\x83"
                       "aa")
                   .MakeUpper(),
               "\x83"
               "aA");
  _setmbcp(old);
}
