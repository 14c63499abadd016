/*
 * Exercises the free string functions in narrow and wide form, from comparing, copying and
 * searching to hashing, number formatting, the clipboard and console output. Wide text enters
 * through W and comes back through U as a std::u16string that the test macros can compare. The
 * expected values fix details callers depend on: whether a size includes the closing zero, what a
 * return value points to, and how a result is freed. Console output is checked by sending
 * descriptor 1 to a temporary file while a callback prints.
 */
#include "foundation/text/StringUtilities.h"
#include "foundation/memory/NH_Heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

unsigned short const* W(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

std::u16string U(unsigned short const* text) {
  return std::u16string(reinterpret_cast<char16_t const*>(text));
}

// Runs print with the standard output sent to a file and returns what it wrote.
template <class F> std::string CaptureOutput(F print) {
  // Text still waiting in the buffer would otherwise end up in the file.
  std::fflush(stdout);
  char path[MAX_PATH];
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // With 0 as the number this call also creates the file, so _open needs no create flag.
  GetTempFileNameA(folder, "out", 0, path);
  int const saved = _dup(1);
  // Binary mode keeps "\n" a single byte, so the expected text needs no carriage returns.
  int const file = _open(path, _O_WRONLY | _O_TRUNC | _O_BINARY);
  _dup2(file, 1);
  print();
  // Must come before descriptor 1 is restored, or the tail of the output would miss the file.
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
  _close(file);
  std::string text;
  if (FILE* in = std::fopen(path, "rb")) {
    int c;
    while ((c = std::fgetc(in)) != EOF) {
      text += static_cast<char>(c);
    }
    std::fclose(in);
  }
  // Windows refuses to delete a file that is open this way, so the deletion waits until the
  // descriptors and the reader are closed.
  DeleteFileA(path);
  return text;
}

} // namespace

// A flag of true makes case count, and AreEqual without a flag does the same.
TEST(StringUtilities, Comparison) {
  EXPECT_TRUE(AreEqual("abc", "abc"));
  EXPECT_FALSE(AreEqual("ab", "abc"));
  EXPECT_FALSE(AreEqual("abc", "ab"));
  EXPECT_FALSE(AreEqual("abc", "ABC"));
  EXPECT_TRUE(AreEqual("abc", "ABC", false));
  EXPECT_FALSE(AreEqual("abc", "ABC", true));
  EXPECT_TRUE(AreEqual(W(u"abc"), W(u"abc")));
  EXPECT_FALSE(AreEqual(W(u"ab"), W(u"abc")));
  EXPECT_TRUE(AreEqual(W(u"abc"), W(u"AbC"), false));
  EXPECT_LT(Compare("abc", "abd", true), 0);
  EXPECT_GT(Compare("b", "A", true), 0);
  EXPECT_LT(Compare("a", "B", false), 0);
  EXPECT_EQ(Compare("ABC", "abc", false), 0);
  EXPECT_EQ(Compare(W(u"ABC"), W(u"abc"), false), 0);
  EXPECT_LT(Compare(W(u"ABC"), W(u"abc"), true), 0);
  // Strings compare through their character pointers.
  TString<char> const s("Text");
  EXPECT_TRUE(AreEqual(s, "TEXT", false));
}

TEST(StringUtilities, Copying) {
  char buffer[8] = "zzzzzzz";
  // The size includes the closing zero, so 4 leaves room for "lon". With size 0 the buffer is not
  // touched at all.
  EXPECT_EQ(Strcpy(buffer, "longer", 4), buffer);
  EXPECT_STREQ(buffer, "lon");
  Strcpy(buffer, "x", 0);
  EXPECT_STREQ(buffer, "lon");
  EXPECT_EQ(MakeString(buffer, 8, "abcdef", 3), 3);
  EXPECT_STREQ(buffer, "abc");
  // The result is the number of characters written: 6 are offered, but a buffer of 4 takes 3 and
  // the zero.
  EXPECT_EQ(MakeString(buffer, 4, "abcdef", 6), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(MakeString(buffer, 0, "abcdef", 6), 0);

  char chain[16];
  // The result points at the closing zero, so the next copy can go on there without measuring the
  // text again.
  char* end = StrcpyEx(chain, "ab");
  EXPECT_EQ(end, chain + 2);
  end = StrcpyEx(end, "cd");
  EXPECT_STREQ(chain, "abcd");
  EXPECT_EQ(StrcatEx(chain, "ef"), chain + 6);
  EXPECT_STREQ(chain, "abcdef");

  unsigned short wide[8];
  Strcpy(wide, W(u"longer"), 4);
  EXPECT_EQ(U(wide), u"lon");
  EXPECT_EQ(StrcatEx(wide, W(u"g")), wide + 4);
  EXPECT_EQ(U(wide), u"long");

  char* copy = Strnewdup("dup");
  EXPECT_STREQ(copy, "dup");
  delete[] copy;
  // Null yields an allocated empty text, which has to be deleted like any other copy.
  char* empty = Strnewdup(static_cast<char const*>(nullptr));
  EXPECT_STREQ(empty, "");
  delete[] empty;
  unsigned short* wideCopy = Strnewdup(W(u"w"));
  EXPECT_EQ(U(wideCopy), u"w");
  delete[] wideCopy;

  FillChar(wide, 'x', 3);
  wide[3] = 0;
  EXPECT_EQ(U(wide), u"xxx");
}

TEST(StringUtilities, SprintfFollowsTheSystemRuntime) {
  char buffer[64];
  // The exponent has three digits, which makes 13 characters for the number and 15 with "|5".
  EXPECT_EQ(Sprintf(buffer, "%e|%d", 1.0, 5), 15);
  EXPECT_STREQ(buffer, "1.000000e+000|5");
  unsigned short wide[64];
  EXPECT_EQ(Sprintf(wide, W(u"%s-%d"), W(u"w"), 3), 3);
  EXPECT_EQ(U(wide), u"w-3");
}

TEST(StringUtilities, SearchingAndCounting) {
  unsigned short const* text = W(u"abcabc");
  EXPECT_EQ(FindChar(text, 'c', 6), text + 2);
  // The last argument is the number of characters searched, and "c" at index 2 lies just outside
  // the first 2.
  EXPECT_EQ(FindChar(text, 'c', 2), nullptr);
  EXPECT_EQ(Wmemcmp(text, W(u"abd"), 2), 0);
  EXPECT_EQ(Wmemcmp(text, W(u"abd"), 3), -1);
  // Characters compare as unsigned; read as signed, 0xFFFF would be -1 and sort before "a".
  EXPECT_EQ(Wmemcmp(W(u"\uFFFF"), W(u"a"), 1), 1);
  EXPECT_EQ(wcsstr_ex(text, W(u"")), text);
  EXPECT_EQ(wcsstr_ex(text, W(u"ca")), text + 2);
  EXPECT_EQ(wcsstr_ex(text, W(u"x")), nullptr);

  EXPECT_EQ(CountChar("banana", 'a'), 3);
  EXPECT_EQ(CountChar(W(u"banana"), 'n'), 2);
  // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, not at 1.
  EXPECT_EQ(CountSubStrings("aaaa", "aa"), 2);
  EXPECT_EQ(CountSubStrings("aaaaa", "aa"), 2);
  EXPECT_EQ(CountSubStrings("", "aa"), 0);
  EXPECT_EQ(CountSubStrings("aaaa", ""), 0);
  EXPECT_EQ(CountSubStrings(W(u"abab"), W(u"ab")), 2);
  EXPECT_EQ(FindLastOf("a/b\\c", "\\/"), 3);
  EXPECT_EQ(FindLastOf("abc", "xyz"), -1);
  EXPECT_EQ(FindLastOf(W(u"a/b"), W(u"/")), 1);

  int length = -1;
  char const* padded = "  ab c \t";
  // The flags are bits: 1 trims the left, 4 the right, 5 both. The 8 characters shrink to 6 with
  // either side trimmed and to 4 with both.
  EXPECT_EQ(FindTrimmedSubString(padded, &length, " \t", 5), padded + 2);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(FindTrimmedSubString(padded, &length, " \t", 1), padded + 2);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(FindTrimmedSubString(padded, &length, " \t", 4), padded);
  EXPECT_EQ(length, 6);
  // This form takes the text length: of the first 4 characters, "  ab", two remain.
  EXPECT_EQ(FindTrimmedSubString(padded, 4, &length, " \t", 5), padded + 2);
  EXPECT_EQ(length, 2);
  char const* blanks = "   ";
  // A text of blanks alone gives the position of its closing zero and length 0, not null.
  EXPECT_EQ(FindTrimmedSubString(blanks, &length, " ", 5), blanks + 3);
  EXPECT_EQ(length, 0);
  unsigned short const* widePadded = W(u" x ");
  EXPECT_EQ(FindTrimmedSubString(widePadded, &length, W(u" "), 5), widePadded + 1);
  EXPECT_EQ(length, 1);
}

TEST(StringUtilities, ChangingInPlace) {
  char text[] = "banana";
  EXPECT_EQ(ReplaceChar(text, 'a', 'o'), 3u);
  EXPECT_STREQ(text, "bonono");
  EXPECT_EQ(ReplaceChars(text, "bn", '-'), 3u);
  EXPECT_STREQ(text, "-o-o-o");
  Inverse(text);
  EXPECT_STREQ(text, "o-o-o-");
  unsigned short wide[] = {'a', 'b', 'c', 0};
  Inverse(wide);
  EXPECT_EQ(U(wide), u"cba");
  EXPECT_EQ(ReplaceChar(wide, 'b', 'x'), 1u);
  EXPECT_EQ(U(wide), u"cxa");
}

// The hash shifts by 4 bits and adds the character: "abc" gives 97, 97 * 16 + 98 = 1650, 1650 * 16
// + 99 = 26499. For "\xE9" it starts from -23, or 0xFFFFFFE9; folding the top four bits back in
// and clearing them leaves 0x0FFFFF19 = 268435225. A length of -1 reads up to the zero, and
// ignoring case hashes the upper-case form.
TEST(StringUtilities, ElfHash) {
  EXPECT_EQ(GetHashValue("abc", 3, 0xFFFFFFFFUL, true), 26499u);
  EXPECT_EQ(GetHashValue("abcdefghijklmnop", 16, 1000, true), 280u);
  EXPECT_EQ(GetHashValue("abcdefghijklmnop", -1, 1000, true), 280u);
  EXPECT_EQ(GetHashValue("abcdefghijklmnopXYZ", 16, 1000, true), 280u);
  EXPECT_EQ(GetHashValue("abc", 3, 97, false), GetHashValue("ABC", 3, 97, true));
  // Bytes above 0x7F count as negative values.
  EXPECT_EQ(GetHashValue("\xE9", 1, 0xFFFFFFFFUL, true), 268435225u);
  EXPECT_EQ(GetHashValue(W(u"abc"), 3, 0xFFFFFFFFUL, true), 26499u);
  EXPECT_EQ(GetHashValue(W(u"abc"), 3, 100, false), GetHashValue(W(u"ABC"), 3, 100, true));
  // A modulo of 0 does not divide by zero.
  EXPECT_EQ(GetHashValue("abc", 3, 0, true), 26499u);
}

TEST(StringUtilities, NumberLists) {
  int count = -1;
  // Only digits count, so the minus sign separates like a blank and -7 is read as 7. The caller
  // frees the array through NH_Heap, not with delete.
  int* values = StringToIntArray("12 -7 x3", &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(values[0], 12);
  EXPECT_EQ(values[1], 7);
  EXPECT_EQ(values[2], 3);
  NH_Heap::FreeMem(values);

  // A number too large for an int stops at the largest int instead of wrapping.
  values = StringToIntArray(W(u"99999999999999999999,4"), &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(values[0], 2147483647);
  EXPECT_EQ(values[1], 4);
  NH_Heap::FreeMem(values);

  values = StringToIntArray("none", &count);
  EXPECT_EQ(count, 0);
  NH_Heap::FreeMem(values);

  int const list[] = {1, -2, 30};
  EXPECT_STREQ(IntArrayToString(list, 3, ','), "1,-2,30");
  EXPECT_STREQ(IntArrayToString(list, 1, ','), "1");
  EXPECT_TRUE(IntArrayToString(list, 0, ',').IsEmpty());
  EXPECT_TRUE(IntArrayToString(list, -1, ',').IsEmpty());
  // The type of the separator selects the character type of the result.
  TString<unsigned short> const wide = IntArrayToString(list, 2, static_cast<unsigned short>(' '));
  EXPECT_EQ(U(wide), u"1 -2");
}

// The width is the digit count of maximum: 100 has three, so 7 becomes "007". A sign takes one of
// the places, as in "-03", and a longer value is not cut. The ten digits of 1000000000 give no
// padding.
TEST(StringUtilities, ZeroJustifiedNumbers) {
  struct Case {
    long value;
    long maximum;
    char const* text;
  };
  Case const cases[] = {{7, 100, "007"},      {7, 9, "7"},        {7, 10, "07"},
                        {7, 99, "07"},        {7, 999, "007"},    {7, 999999999, "000000007"},
                        {7, 1000000000, "7"}, {1234, 10, "1234"}, {-3, 100, "-03"}};
  for (Case const& c : cases) {
    char buffer[32];
    IntegerToZeroJustifiedString(buffer, c.value, c.maximum);
    EXPECT_STREQ(buffer, c.text) << c.value << " " << c.maximum;
  }
  unsigned short wide[32];
  IntegerToZeroJustifiedString(wide, 5, 50);
  EXPECT_EQ(U(wide), u"05");
}

// Without precise the value is rounded to seconds, so 12345 gives 12 and 12600 gives 13. With
// precise the milliseconds show below a minute, even as "0ms", but 3723456 drops its 456. Units
// before the milliseconds keep a blank behind them.
TEST(StringUtilities, Durations) {
  struct Case {
    long milliseconds;
    int precise;
    char const* text;
  };
  Case const cases[] = {
      {0, 0, "0 ms"},
      {0, 1, "0 ms"},
      {60000, 1, "1mn "},
      {12345, 1, "12s 345ms"},
      {12345, 0, "12s "},
      {12600, 0, "13s "},
      {3723456, 1, "1h 2mn 3s "},
      {3723456, 0, "1h 2mn 3s "},
      {5000, 1, "5s 0ms"},
      {250, 1, "250ms"},
      // Under half a second the rounded form has no seconds: the duration shows.
      {300, 0, "300ms"},
      {700, 0, "1s "},
  };
  for (Case const& c : cases) {
    char buffer[64];
    GetTimeString(buffer, c.milliseconds, c.precise);
    EXPECT_STREQ(buffer, c.text) << c.milliseconds << " " << c.precise;
  }
  unsigned short wide[64];
  GetTimeString(wide, 12345, 1);
  EXPECT_EQ(U(wide), u"12s 345ms");
}

TEST(StringUtilities, AutoString) {
  TAutoString<char> const text("abc");
  EXPECT_STREQ(text, "abc");
  // The length leaves out the closing zero, so a room of 10 takes a copy of size 11.
  TAutoString<char> const room(10);
  EXPECT_STREQ(room, "");
  Strcpy(room, "0123456789", 11);
  EXPECT_STREQ(room, "0123456789");
  TAutoString<char> const negative(-4);
  EXPECT_STREQ(negative, "");
  TAutoString<char> const null(static_cast<char const*>(nullptr));
  EXPECT_STREQ(null, "");
  char* kept = nullptr;
  {
    TAutoString<unsigned short> wide(W(u"w"));
    EXPECT_EQ(U(wide), u"w");
    TAutoString<char> released("keep");
    // Leaves the buffer to the test, which reads it after the scope ends and deletes it itself.
    released.EnableAutoDelete(false);
    kept = released;
  }
  EXPECT_STREQ(kept, "keep");
  delete[] kept;
}

TEST(StringUtilities, ClipboardText) {
  // Replaces whatever the clipboard held. If the copy failed, the read below would only show older
  // content.
  ASSERT_TRUE(CopyToClipboard("clip board"));
  EXPECT_STREQ(GetTextFromClipboard(), "clip board");
  ASSERT_TRUE(CopyToClipboard(""));
  EXPECT_STREQ(GetTextFromClipboard(), "");
}

TEST(StringUtilities, ConsoleLinesAreNotDoubled) {
  std::string const out = CaptureOutput([] {
    printf_nl(0, 1, "a%d", 1);
    // The two numbers ask for line ends before and after the text, and those already written
    // count. The one after "a1" serves "b", and the two asked for with the null text serve "c".
    printf_nl(1, 0, "b");
    printf_nl(2, 2, nullptr);
    printf_nl(1, 0, "c");
    printf_nl(0, 0, "");
  });
  EXPECT_EQ(out, "a1\nb\n\nc");
  // Without a console nothing happens.
  cls(nullptr);
}
