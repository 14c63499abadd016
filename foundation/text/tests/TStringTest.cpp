/*
 * Checks the narrow-character TString through its public calls and through the header that sits in
 * front of its characters, from which Capacity and Count read the buffer size and the reference
 * count. Comparing c_str() addresses tells a shared buffer from a private one, so the tests can
 * follow when copies share, when a write splits them and when a move hands the buffer over. The
 * empty buffer behind s_null is shared by the tests, so its count is compared with an earlier
 * reading, or saved and put back after being forced.
 */
#include "foundation/text/TString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

typedef TString<char> AString;

std::size_t Capacity(AString const& s) {
  return s.GetStringRef()->capacity;
}
std::size_t Count(AString const& s) {
  return s.GetStringRef()->refCount;
}
// Compares addresses, not texts: an empty string that owns a buffer gives false.
bool SharesEmpty(AString const& s) {
  return s.c_str() == AString::s_null.c_str();
}

} // namespace

TEST(TString, IsOnePointerWithTheHeaderBeforeTheCharacters) {
  EXPECT_EQ(sizeof(AString), sizeof(void*));
  // Three characters and the terminator round up to a capacity of 8, the figure added to the
  // header size in the block size check below.
  AString const s("abc");
  EXPECT_EQ(reinterpret_cast<char const*>(s.GetStringRef()) + sizeof(TStringRef), s.c_str());
  EXPECT_EQ(s.GetStringRef()->length, 3u);
  EXPECT_EQ(s.c_end(), s.c_str() + 3);
  EXPECT_EQ(*s.c_end(), 0);
  // The buffer is exactly the header and the capacity.
  EXPECT_EQ(s_stringHeap->GetBlockSize(s.GetStringRef()), sizeof(TStringRef) + 8);
}

TEST(TString, EmptyStringsShareTheEmptyBuffer) {
  // Other strings may already refer to the empty buffer, so only the change in its count is
  // tested.
  std::size_t const before = Count(AString::s_null);
  {
    AString const a;
    AString const b(nullptr);
    AString const c(static_cast<char const*>(nullptr));
    EXPECT_TRUE(SharesEmpty(a) && SharesEmpty(b) && SharesEmpty(c));
    EXPECT_EQ(Count(AString::s_null), before + 3);
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(!a);
    EXPECT_EQ(a.GetFirstChar(), 0);
    EXPECT_EQ(a.GetLastChar(), 0);
  }
  EXPECT_EQ(Count(AString::s_null), before);

  // An empty but non-null text gets a buffer of its own.
  AString const own("");
  EXPECT_FALSE(SharesEmpty(own));
  EXPECT_EQ(own.GetLength(), 0u);
  EXPECT_EQ(Capacity(own), 8u);

  AString cleared("text");
  cleared.Clear();
  EXPECT_TRUE(SharesEmpty(cleared));
  // Assigning "" keeps the shared empty buffer, whereas constructing from "" above allocated a
  // buffer of 8 bytes.
  cleared = "";
  EXPECT_TRUE(SharesEmpty(cleared));
  cleared = "x";
  cleared = static_cast<char const*>(nullptr);
  EXPECT_TRUE(SharesEmpty(cleared));
}

TEST(TString, CapacityIsTheLengthAndTerminatorRoundedUpToEight) {
  struct Case {
    unsigned long length;
    std::size_t capacity;
  };
  // The lengths lie on both sides of a step: 7 characters and the terminator fill 8 bytes exactly,
  // while 8 characters need 9 bytes and so get 16.
  Case const cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {100, 104}};
  for (Case const& c : cases) {
    AString const s(std::string(c.length, 'x').c_str());
    EXPECT_EQ(Capacity(s), c.capacity) << c.length;
    // Reserving room for a length must give the same capacity as copying a text of that length, so
    // the terminator is counted here too.
    EXPECT_EQ(Capacity(AString(TLength(c.length))), c.capacity) << c.length;
  }
  // The argument is a size in bytes that already includes the terminator. Zero still gives 8, so
  // the smallest buffer is not empty.
  EXPECT_EQ(AString::RoundBufferSize(0), 8);
  EXPECT_EQ(AString::RoundBufferSize(1), 8);
  EXPECT_EQ(AString::RoundBufferSize(9), 16);
}

TEST(TString, AppendingGrowsByATenthOfTheLength) {
  AString s;
  // Starts at 0 although the shared empty buffer has a capacity of 8: that buffer may not be
  // written, so the first append has to allocate.
  std::size_t capacity = 0;
  for (unsigned long length = 0; length < 200; ++length) {
    s += 'a';
    // Here length is the one before the append, so the text now needs length + 2 bytes with its
    // terminator. When they do not fit, a tenth of the old length is added: at length 87 with
    // capacity 88 the request is 87 + 8 + 2 = 97, which rounds to 104, where the bare need of 89
    // would give only 96.
    std::size_t const expected =
        capacity > length + 1 ? capacity : AString::RoundBufferSize(length + length / 10 + 2);
    EXPECT_EQ(Capacity(s), expected) << "after appending to length " << length;
    capacity = Capacity(s);
  }
  EXPECT_EQ(s.GetLength(), 200u);

  // From length 7 (capacity 8) one more character needs capacity 16.
  AString seven("1234567");
  seven += '8';
  EXPECT_EQ(Capacity(seven), 16u);
}

TEST(TString, AGrowingTextMovesLessOftenThanItsCapacityChanges) {
  // A buffer that must move goes where it has room to grow: the growths that
  // follow keep its address. The block stays exactly header and capacity.
  AString s("start");
  int capacityChanges = 0;
  int moves = 0;
  for (int i = 0; i < 900; ++i) {
    std::size_t const capacity = Capacity(s);
    char const* const chars = s.c_str();
    s += 'x';
    capacityChanges += Capacity(s) != capacity;
    moves += s.c_str() != chars;
    ASSERT_EQ(s_stringHeap->GetBlockSize(s.GetStringRef()), sizeof(TStringRef) + Capacity(s));
  }
  EXPECT_EQ(s.GetLength(), 905u);
  EXPECT_EQ(std::string(s.c_str()), "start" + std::string(900, 'x'));
  // Counts only the growths that kept their address as a gain: on average each move must be
  // followed by more than one growth in place.
  EXPECT_GT(capacityChanges, 2 * moves);
}

TEST(TString, TextsOfAnyLengthAndPlaceAreCopiedWhole) {
  // Texts start at every offset of an aligned area, so that their ends fall
  // on both sides of every 16-byte boundary.
  char area[96];
  // The furthest byte written is the terminator at 31 + 47 = 78, inside the 96 bytes of the area.
  for (std::size_t offset = 0; offset < 32; ++offset) {
    for (std::size_t length = 0; length < 48; ++length) {
      char* text = area + offset;
      for (std::size_t i = 0; i < length; ++i) {
        // The step of 7 makes neighbouring letters differ and the offset changes the first letter,
        // so a copy taken from a shifted position does not match.
        text[i] = static_cast<char>('a' + (i * 7 + offset) % 26);
      }
      text[length] = 0;
      AString const s(text);
      ASSERT_EQ(s.GetLength(), length) << offset;
      // One byte more than the length, so the terminator is compared as well.
      ASSERT_EQ(std::memcmp(s.c_str(), text, length + 1), 0) << offset << " " << length;
    }
  }
}

TEST(TString, CopiesShareUntilOneChanges) {
  AString a("shared");
  AString b(a);
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_EQ(Count(a), 2u);
  // Appending to a shared buffer first gives b its own, which is why both counts fall to 1 and a
  // keeps its text.
  b += "!";
  EXPECT_STREQ(a, "shared");
  EXPECT_STREQ(b, "shared!");
  EXPECT_EQ(Count(a), 1u);
  EXPECT_EQ(Count(b), 1u);

  AString c;
  c = a;
  EXPECT_EQ(c.c_str(), a.c_str());
  // Self-assignment must neither drop the buffer nor count it again: a and c are still its two
  // owners.
  c = c;
  EXPECT_EQ(Count(a), 2u);
  // Buffer() hands out a writable pointer, so it has to separate c from a before returning.
  c.Buffer()[0] = 'S';
  EXPECT_STREQ(a, "shared");
  EXPECT_STREQ(c, "Shared");

  // The flag decides between a private copy (true) and another reference to the same buffer
  // (false).
  AString const deep(true, a);
  EXPECT_NE(deep.c_str(), a.c_str());
  EXPECT_STREQ(deep, "shared");
  AString const shallow(false, a);
  EXPECT_EQ(shallow.c_str(), a.c_str());
}

TEST(TString, MovesHandOverTheBufferWithoutCounting) {
  AString a("moved");
  char const* const chars = a.c_str();
  AString b(std::move(a));
  EXPECT_EQ(b.c_str(), chars);
  EXPECT_EQ(Count(b), 1u);
  EXPECT_TRUE(SharesEmpty(a)); // usable, and empty
  // After the move a refers to the shared empty buffer, so this append must allocate rather than
  // write in place.
  a += "again";
  EXPECT_STREQ(a, "again");

  // An assigned temporary takes the old text away and frees it when it goes.
  AString c("old");
  AString const keep(c);
  c = AString("new");
  EXPECT_STREQ(c, "new");
  EXPECT_EQ(Count(c), 1u);
  EXPECT_EQ(Count(keep), 1u);
  EXPECT_STREQ(keep, "old");

  std::vector<AString> strings(3, AString("x"));
  strings.emplace_back("y"); // the vector moves its strings when it grows
  // The three elements share one buffer. The temporary they were copied from is gone, and moving
  // them to the larger vector leaves the count unchanged.
  EXPECT_EQ(Count(strings[0]), 3u);
  EXPECT_STREQ(strings[3], "y");
}

TEST(TString, PrivateCopyKeepsTheCapacity) {
  AString a(TLength(50));
  a = a; // nothing
  a.Append("abc");
  AString b(a);
  // The private copy takes over the reserved capacity, not the 8 bytes that "abc" alone would
  // need.
  b.CopyBeforeWrite();
  EXPECT_NE(a.c_str(), b.c_str());
  EXPECT_EQ(Capacity(b), Capacity(a));
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(b.GetLength(), 3u);
}

TEST(TString, Constructors) {
  EXPECT_STREQ(AString("abc"), "abc");
  // With an explicit length the zero inside the text is kept as a character. The comparison of 4
  // bytes below also covers the terminator.
  AString const withZero("a\0b", TLength(3));
  EXPECT_EQ(withZero.GetLength(), 3u);
  EXPECT_EQ(std::memcmp(withZero.c_str(), "a\0b", 4), 0);

  AString const s("abcd");
  EXPECT_STREQ(AString(s, TOffset(1), TLength(2)), "bc");
  EXPECT_STREQ(AString(s, TOffset(2), TLength(kStringEnd)), "cd");
  // An offset past the end is not an error: it gives an empty string, but one with its own buffer.
  AString const beyond(s, TOffset(10), TLength(3));
  EXPECT_TRUE(beyond.IsEmpty());
  EXPECT_FALSE(SharesEmpty(beyond));

  EXPECT_STREQ(AString('z', TCount(3)), "zzz");
  EXPECT_TRUE(AString('z', TCount(0)).IsEmpty());

  AString const joined("abc", "defgh");
  EXPECT_STREQ(joined, "abcdefgh");
  // A copy of the first text, grown by the append.
  EXPECT_EQ(Capacity(joined), 16u);

  // The set is a zero-terminated list of characters. A replacement of 0 removes the matches, so
  // "abcb" loses both b's; any other value takes their place.
  char const set[] = {'b', 0};
  EXPECT_STREQ(AString("abcb", TCharFilter<char>(set, 0)), "ac");
  EXPECT_STREQ(AString("abc", TCharFilter<char>(set, 'x')), "axc");
  // The replacement lies at byte 6 of the record on 32-bit systems.
  EXPECT_EQ(offsetof(TCharFilter<char>, replacement), sizeof(char const*) + 2);
  // The part between the pointer and the replacement doubles with the character size, from two
  // bytes to four.
  EXPECT_EQ(offsetof(TCharFilter<unsigned short>, replacement), sizeof(void*) + 4);
}

TEST(TString, NumberConstructors) {
  EXPECT_STREQ(AString(5), "5");
  EXPECT_STREQ(AString(-42), "-42");
  EXPECT_STREQ(AString(static_cast<short>(-7)), "-7");
  // Written as a subtraction because 2147483648 does not fit a 32-bit long, so a plain negated
  // literal would have another type.
  EXPECT_STREQ(AString(static_cast<long>(-2147483647 - 1)), "-2147483648");
  EXPECT_STREQ(AString(static_cast<unsigned short>(65535)), "65535");
  EXPECT_STREQ(AString(4294967295u), "4294967295");
  EXPECT_STREQ(AString(4000000000UL), "4000000000");
  EXPECT_STREQ(AString(255, "%02X"), "FF");
  EXPECT_STREQ(AString(3000000000UL, "%lu"), "3000000000");
  EXPECT_STREQ(AString(static_cast<long long>(-9000000000LL)), "-9000000000");
  // Unsigned 64-bit values are taken as signed.
  EXPECT_STREQ(AString(18446744073709551615ULL), "-1");
  EXPECT_STREQ(AString(2.5, nullptr), "2.50");
  EXPECT_STREQ(AString(2.5f, nullptr), "2.50");
  // 2.25 is exact in binary, so this is a true tie. The expected text rounds it away from zero;
  // rounding to even would give 2.2.
  EXPECT_STREQ(AString(2.25, "%.1f"), "2.3");
  // Texts longer than the classic work area are not cut.
  AString const huge(1e100, nullptr);
  // 1e100 prints as 101 digits, and ".00" makes 104 characters. With the terminator that is 105
  // bytes, rounded up to 112.
  EXPECT_EQ(huge.GetLength(), 104u);
  EXPECT_EQ(Capacity(huge), 112u);
  EXPECT_STREQ(huge.c_end() - 3, ".00");
}

TEST(TString, ConversionsToNumbers) {
  EXPECT_EQ(AString("ff").to_int(16), 255);
  // Leading blanks are skipped and reading stops at the first character that is not a digit.
  EXPECT_EQ(AString("  -12x").to_int(), -12);
  EXPECT_EQ(AString("x").to_long(), 0);
  // Values out of range are cut as by a cast, not limited to the largest value: 300 becomes 300 -
  // 256 = 44.
  EXPECT_EQ(AString("300").to_char(), static_cast<char>(300));
  EXPECT_EQ(AString("70000").to_short(), static_cast<short>(70000));
  EXPECT_EQ(AString("4294967295").to_ulong(), 4294967295UL);
  EXPECT_EQ(AString("0x10").to_uint(16), 16u);
  EXPECT_EQ(AString("-1").to_uchar(), 255);
  EXPECT_EQ(AString("9000000000").to_int64(), 9000000000LL);
  // Without a base argument the text is read as decimal, so reading stops at the x and leaves the
  // 0.
  EXPECT_EQ(AString("0x10").to_int64(), 0);
  EXPECT_DOUBLE_EQ(AString("2.5e3").to_double(), 2500.0);
  EXPECT_FLOAT_EQ(AString("-0.5").to_float(), -0.5f);
  EXPECT_EQ(AString("0").to_bool(), 0);
  // The text is judged by its number: no number counts as 0, and any sign is accepted for a value
  // other than 0.
  EXPECT_EQ(AString("x").to_bool(), 0);
  EXPECT_EQ(AString("-3").to_bool(), 1);
}

TEST(TString, DirectAccess) {
  AString s("abc");
  EXPECT_EQ(s[1], 'b');
  EXPECT_EQ(s[2UL], 'c');
  EXPECT_EQ(s.GetChar(0), 'a');
  EXPECT_EQ(s.GetLastChar(), 'c');
  EXPECT_EQ(*s.At(1), 'b');
  // Pointer arithmetic through the conversion still works.
  EXPECT_STREQ(s + 1, "bc");

  AString copy(s);
  copy.Buffer()[1] = 'B';
  copy.SetChar(2, 'C');
  EXPECT_STREQ(copy, "aBC");
  EXPECT_STREQ(s, "abc");
}

TEST(TString, SetEndAndBufferSize) {
  AString s;
  s.EnsureBufferSize(10);
  EXPECT_EQ(Capacity(s), 16u);
  EXPECT_TRUE(s.IsEmpty());
  std::strcpy(s.Buffer(), "xyz");
  // Writing through Buffer() leaves the stored length at 0. SetEnd(-1) recounts it up to the
  // terminator and has to follow such a write.
  s.SetEnd(-1);
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_STREQ(s, "xyz");

  s.SetEnd(2);
  EXPECT_STREQ(s, "xy");
  s.SetEnd(16); // at the capacity: no change
  EXPECT_STREQ(s, "xy");
  EXPECT_EQ(s.GetLength(), 2u);

  // The recount stops inside the buffer even without a terminator.
  std::memset(s.Buffer(), 'q', Capacity(s));
  s.SetEnd(-1);
  // Of the 16 bytes the last is kept for the terminator, which leaves 15 characters.
  EXPECT_EQ(s.GetLength(), 15u);

  AString shared("abcdefghij");
  // A request below the present capacity does not shrink the buffer.
  shared.EnsureBufferSize(5);
  EXPECT_EQ(Capacity(shared), 16u);
  AString other(shared);
  // Growing a shared buffer separates its owner first, so only other gets the 32 bytes.
  other.EnsureBufferSize(30);
  EXPECT_EQ(Capacity(other), 32u);
  EXPECT_EQ(Capacity(shared), 16u);
  EXPECT_STREQ(other, "abcdefghij");
}

TEST(TString, FreeUnusedMemory) {
  AString s(TLength(100));
  s.Append("abc");
  AString other(s);
  // The buffer of 104 bytes is shared at this point, so s has to move to a small one of its own
  // instead of shrinking it under other.
  s.FreeUnusedMemory();
  EXPECT_EQ(Capacity(s), 8u);
  EXPECT_STREQ(s, "abc");
  // The other owner keeps its buffer.
  EXPECT_EQ(Capacity(other), 104u);
  EXPECT_STREQ(other, "abc");
  other.FreeUnusedMemory();
  EXPECT_EQ(Capacity(other), 8u);
}

TEST(TString, Concatenation) {
  AString const a("ab");
  EXPECT_STREQ(a + "cd", "abcd");
  EXPECT_STREQ("x" + a, "xab");
  EXPECT_STREQ(a + a, "abab");
  AString const joined = AString::Concatenate("abc", "defghi");
  EXPECT_STREQ(joined, "abcdefghi");
  EXPECT_EQ(Capacity(joined), 16u);
  // A number limits the text just before it: the first 2 characters of "abc" here, the first
  // character of "xyz" below.
  EXPECT_STREQ(AString::Concatenate("abc", 2, "xyz"), "abxyz");
  EXPECT_STREQ(AString::Concatenate("abc", "xyz", 1), "abcx");
}

TEST(TString, SelfReferringTexts) {
  AString s("abcdef");
  // The source lies inside the buffer being replaced, so it must be read before that buffer is
  // released or overwritten.
  s = s.c_str() + 2;
  EXPECT_STREQ(s, "cdef");
  // The source ends where the new characters go, and growing may move the buffer; the old text
  // must still be added exactly once.
  s.Append(s.c_str());
  EXPECT_STREQ(s, "cdefcdef");
  s.Insert(1, s);
  EXPECT_STREQ(s, "ccdefcdefdefcdef");
  s = "ab";
  s.Insert(1, s);
  EXPECT_STREQ(s, "aabb");
  // The source is the "bb" at the end of "aabb". It replaces the first character and must be read
  // before the rest of the text shifts.
  s.Replace(0, TLength(1), s.c_str() + 2);
  EXPECT_STREQ(s, "bbabb");
}

TEST(TString, ObjectsComeFromTheStringHeap) {
  AString* p = new AString("heap");
  EXPECT_EQ(s_stringHeap->GetBlockSize(p), sizeof(AString));
  EXPECT_STREQ(*p, "heap");
  delete p;
  // This form of new takes the heap as an argument; the same plain delete serves objects from
  // either heap.
  AString* q = new (NH_Heap::Default()) AString("other");
  EXPECT_STREQ(*q, "other");
  delete q;
}

// Every thread takes and drops references to the shared empty buffer. Its
// count is not kept atomically, so it may drift, but the buffer stays the
// one empty text of every thread and is never changed or freed.
TEST(TString, EmptyStringsAcrossThreads) {
  char const* const empty = AString::s_null.c_str();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100000; ++i) {
        AString a;
        AString b(a);
        b.Clear();
        // Reading back "x" shows that the character went to a private buffer and not into the one
        // the other threads are using.
        a += 'x';
        EXPECT_STREQ(a, "x");
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_EQ(AString::s_null.c_str(), empty);
  EXPECT_EQ(AString::s_null.GetLength(), 0u);
  EXPECT_EQ(AString::s_null[0], 0);
  EXPECT_EQ(Capacity(AString::s_null), 8u);
}

// A count of the empty buffer that lost changes must neither free it nor let
// a string write into it.
TEST(TString, EmptyBufferSurvivesALostCount) {
  // A reference to the live count, so the test can force it and watch each string change it.
  std::uint32_t& count = AString::s_null.GetStringRef()->refCount;
  std::uint32_t const saved = count;
  count = 0;
  {
    // Taking a reference raises the count from 0 to 1, which looks like a buffer with a single
    // owner that may be written in place. The calls below must recognise the empty buffer by other
    // means than its count.
    AString a;
    EXPECT_EQ(count, 1u);
    a.Append("text");
    EXPECT_STREQ(a, "text");
    AString b;
    b.Buffer()[0] = 0;
    EXPECT_NE(b.c_str(), AString::s_null.c_str());
    AString c;
    c.SetEnd(0);
    c.EnsureBufferSize(20);
    EXPECT_NE(c.c_str(), AString::s_null.c_str());
    AString d;
    d.Clear();
  }
  // Each string gave back the one reference it took. Reaching 0 must not free the buffer.
  EXPECT_EQ(count, 0u);
  {
    AString const e;
    EXPECT_EQ(e.c_str(), AString::s_null.c_str());
  }
  EXPECT_STREQ(AString::s_null, "");
  EXPECT_EQ(Capacity(AString::s_null), 8u);
  // Puts back the references held by strings outside this test, which are still to be dropped.
  count = saved;

  TString<unsigned short>& wide = TString<unsigned short>::s_null;
  std::uint32_t& wideCount = wide.GetStringRef()->refCount;
  std::uint32_t const wideSaved = wideCount;
  // Each character type has its own empty buffer and count, so the wide one is forced separately.
  wideCount = 0;
  {
    TString<unsigned short> w;
    w += static_cast<unsigned short>('w');
    EXPECT_EQ(w[0], 'w');
  }
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(wide.GetLength(), 0u);
  wideCount = wideSaved;
}
