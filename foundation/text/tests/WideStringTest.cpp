/*
 * Checks TString with 16-bit characters, whose capacity is still counted in bytes, and the
 * conversions between wide and narrow text. W and U carry test texts between char16_t and the
 * unsigned short the strings use. The library code page is global state that steers the
 * conversions: 0 means converting without one. Tests that change it put the old value back,
 * because others expect to start from 0.
 */
#include "foundation/text/CodePage.h"
#include "foundation/text/TString.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

typedef TString<unsigned short> WString;
typedef TString<char> AString;

// Views the literal in place without copying; on Windows both types are 16 bits wide.
unsigned short const* W(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

// Uses the stored length rather than looking for the terminator, so a wrong length shows up in the
// comparison.
std::u16string U(WString const& s) {
  return std::u16string(reinterpret_cast<char16_t const*>(s.c_str()), s.GetLength());
}

std::size_t Capacity(WString const& s) {
  return s.GetStringRef()->capacity;
}

// Restores the library code page after a test changes it.
class CodePageGuard {
public:
  // SetCodePage returns the page it replaces, so this one call both switches and saves. Nested
  // guards undo their changes in reverse order.
  explicit CodePageGuard(long codePage) : m_old(SetCodePage(codePage)) {}
  ~CodePageGuard() { SetCodePage(m_old); }

private:
  long m_old;
};

} // namespace

TEST(WideString, CapacityCountsBytes) {
  EXPECT_EQ(sizeof(WString), sizeof(void*));
  EXPECT_EQ(Capacity(WString(W(u""))), 8u);
  EXPECT_EQ(Capacity(WString(W(u"abc"))), 8u);
  // Four characters and the terminator take 10 bytes, rounded up to 16; eight take 18 and get 24.
  EXPECT_EQ(Capacity(WString(W(u"abcd"))), 16u);
  EXPECT_EQ(Capacity(WString(W(u"abcdefgh"))), 24u);
  WString s(W(u"abc"));
  s += W(u"d");
  EXPECT_EQ(Capacity(s), 16u);
  EXPECT_EQ(s.GetLength(), 4u);
  EXPECT_EQ(U(s), u"abcd");

  WString t(W(u"abcd"));
  t.EnsureBufferSize(10);
  EXPECT_EQ(Capacity(t), 24u);
  t.SetEnd(8); // capacity 24 bytes holds 12 characters
  EXPECT_EQ(t.GetLength(), 8u);
  WString u(W(u"abcd"));
  // 16 bytes hold only 8 characters, so 10 is out of range although it is below the byte count.
  u.SetEnd(10); // beyond 16 bytes: nothing
  EXPECT_EQ(u.GetLength(), 4u);
  u.Buffer()[2] = 0;
  u.SetEnd(-1);
  EXPECT_EQ(U(u), u"ab");

  WString big(TLength(40));
  big.Append(W(u"xy"));
  // Two characters and the terminator take 6 bytes, so the large reserve shrinks to 8.
  big.FreeUnusedMemory();
  EXPECT_EQ(Capacity(big), 8u);
  EXPECT_EQ(U(big), u"xy");
}

TEST(WideString, TextsOfAnyLengthAndPlaceAreCopiedWhole) {
  // Texts start at every character of an aligned area, so that their ends
  // fall on both sides of every 16-byte boundary.
  alignas(16) unsigned short area[64];
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; length < 40; ++length) {
      unsigned short* text = area + offset;
      for (std::size_t i = 0; i < length; ++i) {
        // The high byte is 1 throughout, so losing it would show. The very first value is 0x100,
        // whose low byte is 0 and must not be taken for the terminator.
        text[i] = static_cast<unsigned short>(0x100 + i * 3 + offset);
      }
      text[length] = 0;
      WString const s(text);
      ASSERT_EQ(s.GetLength(), length) << offset;
      ASSERT_EQ(U(s), std::u16string(reinterpret_cast<char16_t const*>(text), length)) << offset;
    }
  }
}

TEST(WideString, EmptyStringsShareTheEmptyBuffer) {
  WString const a;
  WString const b(nullptr);
  WString const c(static_cast<char const*>(nullptr));
  EXPECT_EQ(a.c_str(), WString::s_null.c_str());
  EXPECT_EQ(b.c_str(), WString::s_null.c_str());
  EXPECT_EQ(c.c_str(), WString::s_null.c_str());
  // The two character types do not share an empty buffer; the cast lets pointers of different
  // types be compared.
  EXPECT_NE(a.c_str(), static_cast<void const*>(AString::s_null.c_str()));
  EXPECT_EQ(Capacity(WString::s_null), 8u);
}

TEST(WideString, ConversionsWithoutCodePage) {
  // The test prefix runs a single-byte ANSI code page.
  ASSERT_EQ(GetCodePage(), 0);
  WString const wide("\xE9t\xE9");
  EXPECT_EQ(U(wide), u"\u00E9t\u00E9");
  // Without a code page only the low byte of each character is kept: U+0141 becomes 0x41, the
  // letter A.
  AString const narrow(W(u"\u0141x"));
  EXPECT_STREQ(narrow, "Ax");
  // A character whose low byte is 0 ends the text.
  EXPECT_STREQ(AString(W(u"a\u0100b")), "a");
  // Converting stops at the zero although the length given is 3, unlike the narrow constructor,
  // which keeps it.
  EXPECT_EQ(U(WString("a\0b", TLength(3))), u"a");
  EXPECT_EQ(U(AString("round").to_wstr()), u"round");
  EXPECT_STREQ(WString(W(u"trip")).to_astr(), "trip");
  WString const same(W(u"same"));
  // No conversion is needed here, so the result shares the buffer.
  EXPECT_EQ(same.to_wstr().c_str(), same.c_str());
  AString const narrowSame("same");
  EXPECT_EQ(narrowSame.to_astr().c_str(), narrowSame.c_str());
}

TEST(WideString, ConversionsThroughTheCodePage) {
  CodePageGuard guard(1252);
  // In 1252, 0x80 is the euro sign and 0x9C the oe ligature.
  EXPECT_EQ(U(WString("\x80\x9C")), u"\u20AC\u0153");
  EXPECT_STREQ(AString(W(u"\u20AC\u0153")), "\x80\x9C");
  {
    CodePageGuard utf8(65001);
    EXPECT_EQ(U(WString("\xE2\x82\xAC!")), u"\u20AC!");
    // Three bytes for a character do not fit the usual two: the text still converts.
    EXPECT_STREQ(AString(W(u"\u20AC\u20AC\u20AC")), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
  }
  // The inner guard has ended and put back 1252, not the 0 from before the test.
  EXPECT_EQ(GetCodePage(), 1252);
}

TEST(WideString, CodePageSetting) {
  long const old = SetCodePage(932);
  EXPECT_EQ(old, 0);
  EXPECT_EQ(GetCodePage(), 932);
  // Also restores the page for the tests that follow.
  EXPECT_EQ(SetCodePage(old), 932);
}

TEST(WideString, FastConversions) {
  unsigned short wide[8] = {};
  // The last argument limits the characters copied, and the result is the number copied without
  // the terminator.
  EXPECT_EQ(FastAnsiToWide("abc", wide, 2), 2);
  EXPECT_EQ(wide[0], 'a');
  EXPECT_EQ(wide[1], 'b');
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(FastAnsiToWide("\xE9", wide, 5), 1);
  // The byte must be widened as unsigned; with its sign it would become 0xFFE9.
  EXPECT_EQ(wide[0], 0xE9);

  char narrow[8] = {};
  // The low byte of U+0100 is 0, which ends the text after one character.
  EXPECT_EQ(FastWideToAnsi(W(u"a\u0100b"), narrow, 5), 1);
  EXPECT_STREQ(narrow, "a");
  EXPECT_EQ(FastWideToAnsi(W(u"xyz"), narrow, 3), 3);
  EXPECT_STREQ(narrow, "xyz");
}

TEST(WideString, CaseInsensitiveSubstrings) {
  unsigned short const* text = W(u"ABCD");
  EXPECT_EQ(Stristr(text, W(u"bc")), text + 1);
  unsigned short const* repeated = W(u"aaaa");
  // Matches may overlap: the last place where "aa" fits in "aaaa" is index 2.
  EXPECT_EQ(Strristr(repeated, W(u"aa")), repeated + 2);
  EXPECT_EQ(Stristr(text, W(u"ce")), nullptr);
  EXPECT_EQ(Strristr(text, W(u"x")), nullptr);
}

TEST(WideString, NumbersAndFormatting) {
  EXPECT_EQ(U(WString(-42)), u"-42");
  EXPECT_EQ(U(WString(4000000000UL)), u"4000000000");
  EXPECT_EQ(U(WString(2.5, nullptr)), u"2.50");
  EXPECT_EQ(U(WString(2.5f, nullptr)), u"2.50");
  EXPECT_EQ(U(WString(255, W(u"%x"))), u"ff");
  EXPECT_EQ(WString(W(u"ff")).to_int(16), 255);
  EXPECT_EQ(WString(W(u"-9000000000")).to_int64(), -9000000000LL);
  EXPECT_DOUBLE_EQ(WString(W(u"1.5")).to_double(), 1.5);
  EXPECT_EQ(WString(W(u"7")).to_bool(), 1);

  WString s;
  // In the runtime's wide functions %s takes a wide text.
  s.Format(W(u"%d-%s"), 7, W(u"x"));
  EXPECT_EQ(U(s), u"7-x");
  EXPECT_EQ(U(WString(W(u"take")).AddCount(3, 10, nullptr)), u"take(03)");
  // Groups of three are counted from the right, and the sign is not part of a group.
  EXPECT_EQ(U(WString(W(u"-12345")).SetNiceInteger()), u"-12 345");
}

TEST(WideString, EditingAndCase) {
  WString s(W(u"  Stra\u00DFe.TXT  "));
  s.Trim(W(u" "));
  EXPECT_EQ(U(s), u"Stra\u00DFe.TXT");
  EXPECT_TRUE(s.EndsWith(W(u"txt"), false, W(u".")));
  // With false the letter case is ignored. The sharp s counts as one character, which puts the e
  // at index 5.
  EXPECT_EQ(s.FindFirst(W(u"E.t"), false), 5);
  EXPECT_EQ(U(s.GetExtension(W(u"wav|txt"))), u"TXT");
  // The second text names the extension that may be replaced, also found without regard to case.
  s.SetExtension(W(u"wav"), W(u"txt"));
  EXPECT_EQ(U(s), u"Stra\u00DFe.wav");
  EXPECT_EQ(U(WString(W(u"Hello")).MakeUpper()), u"HELLO");
  EXPECT_EQ(U(WString(W(u"hELLO")).MakeCapital()), u"Hello");
  // Leading blanks are skipped, but the token must end there: the "en" that follows rules it out,
  // while "=" below does not.
  EXPECT_FALSE(WString(W(u" token")).StartsWithToken(W(u"tok")));
  EXPECT_TRUE(WString(W(u" tok=")).StartsWithToken(W(u"tok")));
  WString banana(W(u"banana"));
  // Returns the number of replacements, although the text grows with each one.
  EXPECT_EQ(banana.Replace(W(u"a"), W(u"bb")), 3);
  EXPECT_EQ(U(banana), u"bbbnbbnbb");
}

TEST(WideString, HashUsesTheBytesInMemoryOrder) {
  // 'a' is the bytes 0x61 0x00: ((0x61 << 2) ^ 0) << 2 ^ 0.
  EXPECT_EQ(WString(W(u"a")).GetHashValue(true), 0x61u << 2);
  EXPECT_NE(WString(W(u"ab")).GetHashValue(true), AString("ab").GetHashValue(true));
  // Ignoring case gives the hash of the upper-case text.
  EXPECT_EQ(WString(W(u"ab")).GetHashValue(false), WString(W(u"AB")).GetHashValue(true));
  // The high byte 0xFF is sign-extended.
  EXPECT_EQ(WString(W(u"\uFF00")).GetHashValue(true), 0xFFFFFFFFu);
}
