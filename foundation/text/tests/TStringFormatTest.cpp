/*
 * Checks how TString<char> formats, edits, hashes and replaces text, along with free helpers for
 * word borders, lines, offsets and byte sizes. Much of it is table-driven, with a new string for
 * each row so that rows cannot influence one another. Some tests compare c_str() addresses or
 * capacities instead of text, because sharing and buffer growth are part of what is checked. The
 * replace tests hand a Confirmation over as the user pointer; the callback logs each reported
 * occurrence in it and decides whether that one is replaced.
 */
#include "foundation/core/TRandomizer.h"
#include "foundation/text/TString.h"
#include "foundation/text/TextPositions.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cctype>
#include <string>
#include <vector>

namespace {

typedef TString<char> AString;

// Hands its arguments on as a va_list, so that FormatV is called directly. The list must stay open
// until FormatV has read it, hence va_end after the call.
AString FormatThroughList(char const* format, ...) {
  va_list args;
  va_start(args, format);
  AString s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

struct Confirmation {
  std::vector<long> positions;
  std::vector<long> lines;
  std::vector<long> columns;
  int decline = -1; // index of the occurrence to keep
};

bool Confirm(long position, long findLength, long line, long column, void* user) {
  Confirmation& c = *static_cast<Confirmation*>(user);
  EXPECT_GT(findLength, 0);
  c.positions.push_back(position);
  c.lines.push_back(line);
  c.columns.push_back(column);
  // The position was pushed above, so size minus one is the index of the current occurrence. With
  // the default decline of -1 no index is equal and every occurrence is accepted.
  return static_cast<int>(c.positions.size()) - 1 != c.decline;
}

} // namespace

TEST(TStringFormat, Format) {
  AString s("old");
  s.Format("%d-%s", 7, "x");
  EXPECT_STREQ(s, "7-x");
  EXPECT_EQ(s.GetLength(), 3u);
  s.Format("%s", "");
  // Equal addresses show that an empty result goes back to the shared null string and keeps no
  // buffer of its own.
  EXPECT_EQ(s.c_str(), AString::s_null.c_str());
  EXPECT_STREQ(FormatThroughList("%03d|%.1f", 5, 2.25), "005|2.3");
  // A writable buffer is an argument like any other, not an argument list.
  char buffer[] = "buf";
  s.Format("%s", buffer);
  EXPECT_STREQ(s, "buf");

  // No work-area limit: the whole text is kept.
  std::string const long_text(5000, 'q');
  s.Format("<%s>", long_text.c_str());
  EXPECT_EQ(s.GetLength(), 5002u);

  // The arguments may be the string's own text.
  s = "abc";
  // Both arguments point into the buffer being replaced, so the new text must be complete before
  // the old one is released or overwritten.
  s.Format("%s%s", s.c_str(), s.c_str());
  EXPECT_STREQ(s, "abcabc");

  AString sized;
  // The leading number caps the characters kept: 123456 is cut to 1234. A cap above the length,
  // like the 10 below, cuts nothing.
  sized.Format(4, "%d", 123456);
  EXPECT_STREQ(sized, "1234");
  EXPECT_EQ(sized.GetLength(), 4u);
  EXPECT_GE(sized.GetStringRef()->capacity, 5u);
  sized.Format(10, "%s", sized.c_str());
  EXPECT_STREQ(sized, "1234");
}

// Groups of three are counted from the right and a leading sign is left out of the count, so
// -123456 gets no space after the minus. Nothing requires the characters to be digits, as abcd
// shows.
TEST(TStringFormat, SetNiceInteger) {
  struct Case {
    char const* text;
    char const* result;
  };
  Case const cases[] = {{"123", "123"},    {"1234", "1 234"},        {"-12345", "-12 345"},
                        {"", ""},          {"1234567", "1 234 567"}, {"123456", "123 456"},
                        {"abcd", "a bcd"}, {"-123456", "-123 456"},  {"+123", "+123"}};
  for (Case const& c : cases) {
    EXPECT_STREQ(AString(c.text).SetNiceInteger(), c.result);
  }
  // Longer than the classic 60-character work area.
  AString const digits(std::string(60, '9').c_str());
  // 60 digits form 20 groups with 19 spaces between them, 79 characters in all.
  EXPECT_EQ(AString(digits).SetNiceInteger().GetLength(), 79u);
}

// The second argument sets the zero-padded width by its own number of digits: 10 has two, so 3
// becomes 03, while 9 has one. A minus sign comes on top of the width, as in -04. The number
// reaches the format as text, hence %s; a null format puts it in parentheses.
TEST(TStringFormat, AddCount) {
  EXPECT_STREQ(AString("take").AddCount(3, 10, nullptr), "take(03)");
  EXPECT_STREQ(AString("take").AddCount(3, 9, nullptr), "take(3)");
  EXPECT_STREQ(AString("take").AddCount(42, 1000, " #%s"), "take #0042");
  EXPECT_STREQ(AString("take").AddCount(-4, 99, "%s"), "take-04");
  EXPECT_STREQ(AString("take").AddCount(1, 1, ""), "take");
}

TEST(TStringFormat, Randomize) {
  TRandomizer random(5);
  AString s("old");
  for (int i = 0; i < 50; ++i) {
    s.Randomize(random, 3, 6, nullptr);
    EXPECT_GE(s.GetLength(), 3u);
    EXPECT_LE(s.GetLength(), 6u);
    for (unsigned long k = 0; k < s.GetLength(); ++k) {
      // isalnum is undefined for negative values other than EOF, so the char is first made
      // unsigned.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(s[k])));
    }
  }
  s.Randomize(random, 4, 4, "x");
  EXPECT_STREQ(s, "xxxx");
  s.Randomize(random, 5, 4, "x");
  EXPECT_EQ(s.c_str(), AString::s_null.c_str());
  s.Randomize(random, 2, 3, "");
  EXPECT_TRUE(s.IsEmpty());

  // The same seed gives the same text.
  TRandomizer a(77);
  // Two generators are needed, since a second draw from the same one would continue its sequence
  // instead of repeating it.
  TRandomizer b(77);
  EXPECT_STREQ(AString().Randomize(a, 10, 20, nullptr), AString().Randomize(b, 10, 20, nullptr));
}

TEST(TStringFormat, HashValue) {
  EXPECT_EQ(AString().GetHashValue(true), 0u);
  // 486 is 97 * 4 + 98, which fits a hash multiplied by 4 before each character is added. Sixteen
  // further steps multiply by 2^32, so in 32 bits an older character drops out, in line with the
  // limit of 16 tested below.
  EXPECT_EQ(AString("ab").GetHashValue(true), 486u);
  EXPECT_EQ(AString("ab").GetHashValue(false), AString("AB").GetHashValue(true));
  // Bytes above 0x7F are sign-extended.
  EXPECT_EQ(AString("\xE9").GetHashValue(true), 0xFFFFFFE9u);
  // Only the last 16 characters count.
  EXPECT_EQ(AString("x0123456789abcdef").GetHashValue(true),
            AString("y0123456789abcdef").GetHashValue(true));
  EXPECT_NE(AString("0123456789abcdef").GetHashValue(true),
            AString("1123456789abcdef").GetHashValue(true));
}

TEST(TStringFormat, ReplaceEveryOccurrence) {
  AString s("banana");
  EXPECT_EQ(s.Replace("a", "bb"), 3);
  EXPECT_STREQ(s, "bbbnbbnbb");

  AString t("banana");
  Confirmation c;
  c.decline = 1;
  // Positions refer to the text before any replacement: 3 and 5 are reported unshifted although
  // the first replacement adds a character. The declined occurrence is not counted, so the result
  // is 2.
  EXPECT_EQ(t.Replace("a", "bb", true, false, Confirm, &c), 2);
  EXPECT_STREQ(t, "bbbnanbb");
  EXPECT_EQ(c.positions, (std::vector<long>{1, 3, 5}));

  AString words("cat concat cat");
  EXPECT_EQ(words.Replace("cat", "dog", true, true), 2);
  EXPECT_STREQ(words, "dog concat dog");

  AString mixed("A a A");
  EXPECT_EQ(mixed.Replace("a", "", false), 3);
  EXPECT_STREQ(mixed, "  ");

  // Nothing found: the buffer stays shared.
  AString const original("abc");
  AString unchanged(original);
  EXPECT_EQ(unchanged.Replace("x", "y"), 0);
  EXPECT_EQ(unchanged.c_str(), original.c_str());
  // An empty find replaces nothing (and ends).
  EXPECT_EQ(unchanged.Replace("", "y"), 0);
  EXPECT_STREQ(unchanged, "abc");
}

TEST(TStringFormat, ReplaceGivesTheCapacityOfAppendedPieces) {
  // The new text has the capacity that appending its pieces one by one by the
  // growth rule gives, whatever the number and size of the pieces.
  struct Case {
    char const* text;
    char const* find;
    char const* with;
  } const cases[] = {
      {"banana", "a", "bb"},
      {"a", "a", ""},
      {"aaaa", "a", ""},
      {"xxaxxaxx", "a", "0123456789012345678901234567890123456789"},
      {"long text with a few words in it, and a few more words", "words", "w"},
      // More occurrences than are noted in place.
      {"ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "
       "ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "
       "ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "
       "ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "
       "ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab",
       "ab", "xyz"},
  };
  for (Case const& c : cases) {
    AString replaced(c.text);
    long const count = replaced.Replace(c.find, c.with);
    AString appended;
    AString const text(c.text);
    long found = 0;
    unsigned long copied = 0;
    unsigned long const findLength = static_cast<unsigned long>(std::strlen(c.find));
    // Rebuilds the expected text with Append. Here copied is both the end of the text taken over
    // so far and the next search start, so matches cannot overlap; a negative Find result ends the
    // loop.
    for (long p = text.Find(c.find, 0); p >= 0; p = text.Find(c.find, long(copied))) {
      appended.Append(text.c_str() + copied, static_cast<unsigned long>(p) - copied);
      appended.Append(c.with);
      copied = static_cast<unsigned long>(p) + findLength;
      ++found;
    }
    appended.Append(text.c_str() + copied);
    EXPECT_EQ(count, found) << c.text;
    EXPECT_STREQ(replaced, appended) << c.text;
    EXPECT_EQ(replaced.GetStringRef()->capacity, appended.GetStringRef()->capacity) << c.text;
  }
  // A text that ends up empty is the shared empty string.
  AString gone("aaa");
  EXPECT_EQ(gone.Replace("a", ""), 3);
  EXPECT_EQ(gone.c_str(), AString().c_str());
}

TEST(TStringFormat, ReplaceReportsLinesAndColumns) {
  AString s("ab\nxab\n\n  ab");
  Confirmation c;
  EXPECT_EQ(s.Replace("ab", "Z", true, false, Confirm, &c), 3);
  EXPECT_STREQ(s, "Z\nxZ\n\n  Z");
  EXPECT_EQ(c.lines, (std::vector<long>{0, 1, 3}));
  EXPECT_EQ(c.columns, (std::vector<long>{0, 1, 2}));
}

TEST(TStringFormat, TextPositions) {
  EXPECT_TRUE(IsWholeWord("a cat.", 2, 3));
  EXPECT_TRUE(IsWholeWord("cat", 0, 3));
  EXPECT_FALSE(IsWholeWord("concat", 3, 3));
  EXPECT_FALSE(IsWholeWord("cat_", 0, 3));
  bool atLineFeed = false;
  EXPECT_EQ(FindLineIndex("a\nb\nc", 4, &atLineFeed), 2);
  EXPECT_FALSE(atLineFeed);
  // Offset 3 is the second line feed itself. It belongs to the line it ends, so the index is 1,
  // not 2, and the flag reports the special case.
  EXPECT_EQ(FindLineIndex("a\nb\nc", 3, &atLineFeed), 1);
  EXPECT_TRUE(atLineFeed);
  EXPECT_EQ(FindLineIndex("a\nb\nc", 5, nullptr), 2);
  EXPECT_EQ(FindOffsetFromStartOfLine("ab\ncde", 5), 2);
  EXPECT_EQ(FindOffsetFromStartOfLine("ab\ncde", 3), 0);
  EXPECT_EQ(FindOffsetFromStartOfLine("abc", 2), 2);
}

TEST(TStringFormat, Extensions) {
  struct Case {
    char const* text;
    char const* known;
    char const* extension;
  };
  // A dot counts only after the last slash or backslash. The known extensions are separated by |
  // and compared without case, but the result keeps the spelling of the text: WAV for wav.
  Case const gets[] = {{"C:\\a.b\\file", nullptr, ""}, {"file.WAV", "wav|aif", "WAV"},
                       {"file.mp3", "wav|aif", ""},    {".profile", nullptr, "profile"},
                       {"file.", nullptr, ""},         {"a/b.c/d.e", nullptr, "e"},
                       {"file.wav", "*", ""},          {"file.aif", "wav||AIF", "aif"}};
  for (Case const& c : gets) {
    EXPECT_STREQ(AString(c.text).GetExtension(c.known), c.extension) << c.text;
  }

  struct Edit {
    char const* text;
    char const* newExtension;
    char const* known;
    bool set;
    char const* result;
  };
  // A dot at the start of the name is no extension for RemoveExtension, and * accepts any. Removal
  // also takes aif when the list holds just aiff. SetExtension replaces a listed extension but
  // appends after an unlisted one, so song.mp3 becomes song.mp3.wav, and it leaves song.wav alone
  // when wav is already there.
  Edit const edits[] = {
      {".profile", nullptr, nullptr, false, ".profile"},
      {"a.b\\c", nullptr, nullptr, false, "a.b\\c"},
      {"c.wav", nullptr, nullptr, false, "c"},
      {"c.wav", nullptr, "aif|wav", false, "c"},
      {"c.wav", nullptr, "aif", false, "c.wav"},
      {"c.aif", nullptr, "aiff", false, "c"},
      {"c.", nullptr, "wav", false, "c"},
      {"c.mp3", nullptr, "*", false, "c"},
      {"song.", "wav", nullptr, true, "song.wav"},
      {"song.mp3", "wav", nullptr, true, "song.mp3.wav"},
      {"song.mp3", "wav", "*", true, "song.wav"},
      {"song.aif", "wav", "aif", true, "song.wav"},
      {"song.mp3", "wav", "aif", true, "song.mp3.wav"},
      {"song.wav", "wav", "aif", true, "song.wav"},
      {"song.mp3", nullptr, nullptr, true, "song"},
      {"song.mp3", "", "*", true, "song"},
      {"", "wav", nullptr, true, ""},
  };
  for (Edit const& e : edits) {
    AString s(e.text);
    if (e.set) {
      s.SetExtension(e.newExtension, e.known);
    } else {
      s.RemoveExtension(e.known);
    }
    // Streaming a null char pointer is undefined, so null arguments are shown as a dash.
    EXPECT_STREQ(s, e.result) << e.text << " " << (e.newExtension ? e.newExtension : "-") << " "
                              << (e.known ? e.known : "-");
  }
}

TEST(TStringFormat, ByteSizeToString) {
  struct Case {
    double size;
    char const* text;
  };
  // Units change at 1024, not 1000: 1023 stays in bytes, while 1536 / 1024 gives 1.50 KB.
  Case const cases[] = {{1536, "1.50 KB"},
                        {512, "512.00 B"},
                        {1073741824.0, "1.00 GB"},
                        {1048576.0 * 3, "3.00 MB"},
                        {1023, "1023.00 B"}};
  for (Case const& c : cases) {
    EXPECT_STREQ(ByteSizeToString(c.size), c.text);
  }
  // Far beyond the classic work area.
  EXPECT_GT(ByteSizeToString(1e300).GetLength(), 250u);
}
