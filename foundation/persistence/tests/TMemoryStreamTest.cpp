/*
 * Checks the in-memory output and input streams byte by byte: values are written in either byte
 * order, compared with hand-laid bytes and read back. Where the number and size of the transfers
 * matter, a recording stream takes the place of the memory stream and keeps what reaches the
 * virtual WriteData. Typed writes and reads return the stream position after the operation, so
 * many expected numbers are running totals that depend on the calls before them in the same test.
 * The later tests cover padding, buffer growth, strings and lines, and what happens at the end of
 * the data.
 */
#include "foundation/persistence/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The characters are copied into a std::string before any temporary made in this expression dies,
// so the result can be kept and compared freely.
std::string Narrow(TString<unsigned short> const& text) {
  return text.to_astr().c_str();
}

// Takes the bytes up to the current position, not up to GetSize, which counts the buffer and can
// be larger. A test that moves the position back before calling this gets fewer bytes than it
// wrote.
Bytes Written(TOutputMemoryStream const& out) {
  unsigned char const* start = reinterpret_cast<unsigned char const*>(out.GetStart());
  return Bytes(start, start + out.GetCurrentPosition());
}

// Records the size of every WriteData call.
class TRecordingStream : public TOutputStream {
public:
  unsigned long GetCurrentPosition() const override { return m_position; }
  void SetCurrentPosition(unsigned long position) override { m_position = position; }
  // Empty calls are left out of the list. A call with null data is listed and moves the position
  // but adds nothing to bytes, so bytes can be shorter than the position.
  unsigned long WriteData(void const* data, unsigned long n) override {
    if (n) {
      calls.push_back(n);
      if (data) {
        bytes.insert(bytes.end(), static_cast<unsigned char const*>(data),
                     static_cast<unsigned char const*>(data) + n);
      }
    }
    m_position += n;
    return m_position;
  }

  std::vector<unsigned long> calls;
  Bytes bytes;

private:
  unsigned long m_position = 0;
};

// One value of each width, written and read back in both byte orders.
void WriteMixed(TOutputStream& out) {
  out.Write('A');
  out.Write(true);
  out.Write(static_cast<short>(0x1234));
  out.Write(0x01020304);
  out.Write(0x0102030405060708LL);
  out.Write(1.0f);
  out.Write(1.0);
  out.Write(static_cast<unsigned short>(0xABCD));
}

} // namespace

TEST(TOutputMemoryStream, TypedWritesFollowTheByteOrder) {
  // Hand-laid: 'A', bool, short, int, int64, float 1.0 (3F800000),
  // double 1.0 (3FF0000000000000), unsigned short.
  Bytes const little = {0x41, 0x01, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07,
                        0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xCD, 0xAB};
  Bytes const big = {0x41, 0x01, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02,
                     0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0x80, 0x00, 0x00,
                     0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB, 0xCD};
  struct Case {
    EEndianType order;
    Bytes const* expected;
  } const cases[] = {{eLittleEndian, &little}, {eBigEndian, &big}};
  for (Case const& c : cases) {
    TOutputMemoryStream out(64, true, c.order);
    WriteMixed(out);
    EXPECT_EQ(Written(out), *c.expected) << "order " << c.order;

    // Reads the hand-laid bytes and not the ones just written, so a mistake shared by writer and
    // reader cannot cancel itself out.
    TInputMemoryStream in(c.expected->data(), static_cast<unsigned long>(c.expected->size()),
                          c.order);
    char ch = 0;
    bool flag = false;
    short s = 0;
    int i = 0;
    long long ll = 0;
    float f = 0;
    double d = 0;
    unsigned short us = 0;
    in.Read(&ch);
    in.Read(&flag);
    in.Read(&s);
    in.Read(&i);
    in.Read(&ll);
    in.Read(&f);
    in.Read(&d);
    // The widths add up to 1 + 1 + 2 + 4 + 8 + 4 + 8 + 2 = 30, so the last read ends exactly at
    // the end of the data.
    EXPECT_EQ(in.Read(&us), 30u);
    EXPECT_EQ(ch, 'A');
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(ll, 0x0102030405060708LL);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(us, 0xABCD);
  }
}

TEST(TOutputMemoryStream, ArraysAreOneWriteInTheMachineOrderOnly) {
  // The two bytes of each value differ, so a missing or doubled swap shows up in the recorded
  // bytes.
  short const values[3] = {0x0102, 0x0304, 0x0506};
  TRecordingStream little;
  EXPECT_EQ(little.Write(values, 3), 6u);
  // In the machine's own order nothing has to be swapped, and the three shorts go out as one call
  // of 6 bytes.
  EXPECT_EQ(little.calls, std::vector<unsigned long>({6}));
  EXPECT_EQ(little.bytes, Bytes({0x02, 0x01, 0x04, 0x03, 0x06, 0x05}));
  EXPECT_EQ(little.Write(values, 0), 6u);

  TRecordingStream big;
  big.SetEndianType(eBigEndian);
  EXPECT_EQ(big.Write(values, 3), 6u);
  // In the other order each element is swapped and sent by itself, hence three calls of 2 bytes.
  EXPECT_EQ(big.calls, std::vector<unsigned long>({2, 2, 2}));
  EXPECT_EQ(big.bytes, Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
  EXPECT_EQ(big.Write(values, 0), 0u);
  char const text[3] = {'x', 'y', 'z'};
  // Single bytes have no order, so a char array stays one call even in a big-endian stream: 6 + 3
  // = 9.
  EXPECT_EQ(big.Write(text, 3), 9u);
  EXPECT_EQ(big.calls.back(), 3u);

  double const doubles[2] = {1.0, -2.0};
  TOutputMemoryStream out(32, true, eBigEndian);
  out.Write(doubles, 2);
  EXPECT_EQ(Written(out), Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0}));
  TInputMemoryStream in(out.GetStart(), out.GetCurrentPosition(), eBigEndian);
  double back[2] = {0, 0};
  EXPECT_EQ(in.Read(back, 2), 16u);
  EXPECT_EQ(back[0], 1.0);
  EXPECT_EQ(back[1], -2.0);
}

TEST(TOutputMemoryStream, WriteBytesGoesInChunks) {
  TRecordingStream out;
  EXPECT_EQ(out.WriteBytes('q', 0), 0u);
  EXPECT_TRUE(out.calls.empty());
  EXPECT_EQ(out.WriteBytes('q', 300), 300u);
  // Chunks hold at most 128 bytes: 300 = 128 + 128 + 44.
  EXPECT_EQ(out.calls, std::vector<unsigned long>({128, 128, 44}));
  EXPECT_EQ(out.bytes, Bytes(300, 'q'));
}

TEST(TOutputMemoryStream, StringsAndLines) {
  TOutputMemoryStream out(32, true, eBigEndian);
  // Positions run on through the test: 2 characters give 2, "ab" with its NUL gives 5, three
  // 16-bit units give 11, "cd" with CR LF gives 15, and two units plus CR and LF as units give 23.
  EXPECT_EQ(out.WriteString("ab", false), 2u);
  EXPECT_EQ(out.WriteString("ab", true), 5u);
  unsigned short const wide[] = {0x0041, 0x2260, 0};
  EXPECT_EQ(out.WriteString(wide, true), 11u);
  EXPECT_EQ(out.WriteLine("cd"), 15u);
  // The text of a 16-bit line keeps the machine order; CR and LF are numbers.
  EXPECT_EQ(out.WriteLine(TString<unsigned short>(wide)), 23u);
  // Both 16-bit texts show 0x2260 as 60 22 although the stream is big-endian, while the CR and LF
  // of the last line are swapped to 00 0D 00 0A.
  EXPECT_EQ(Written(out), Bytes({'a', 'b', 'a', 'b',  0,    0x41, 0x00, 0x60, 0x22, 0x00, 0x00, 'c',
                                 'd', 13,  10,  0x41, 0x00, 0x60, 0x22, 0x00, 0x0D, 0x00, 0x0A}));

  TOutputMemoryStream little(32, true);
  little.WriteLine(wide);
  little.WriteString(TString<char>("xy"), true);
  EXPECT_EQ(Written(little), Bytes({0x41, 0x00, 0x60, 0x22, 0x0D, 0x00, 0x0A, 0x00, 'x', 'y', 0}));
}

TEST(TOutputMemoryStream, AlignmentPadsWithZeros) {
  TOutputMemoryStream out(32, true);
  // The filler is not zero, so the padding can be told from the data.
  out.WriteBytes(static_cast<char>(0xEE), 13);
  // Alignments 0 and 1 leave 13 as it is. An alignment of 4 pads to 16, and asking again adds
  // nothing because 16 is already a multiple.
  EXPECT_EQ(out.Align(0), 13u);
  EXPECT_EQ(out.Align(1), 13u);
  EXPECT_EQ(out.Align(4), 16u);
  EXPECT_EQ(out.Align(4), 16u);
  Bytes expected(13, 0xEE);
  expected.insert(expected.end(), {0, 0, 0});
  EXPECT_EQ(Written(out), expected);

  // Padding counts from the string's own start.
  TOutputMemoryStream strings(32, true);
  // The leading byte puts the first string at position 1, where the two ways of counting differ:
  // "ab" with NUL is 3 bytes, padded to 4, which ends at 1 + 4 = 5; aligning the position itself
  // would have stopped at 4. The empty string still takes 4 bytes, its NUL and three zeros.
  strings.Write('x');
  EXPECT_EQ(strings.WriteStringThenAlign("ab"), 5u);
  EXPECT_EQ(strings.WriteStringThenAlign("abc"), 9u);
  EXPECT_EQ(strings.WriteStringThenAlign(""), 13u);
  EXPECT_EQ(Written(strings), Bytes({'x', 'a', 'b', 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0}));

  TInputMemoryStream in(strings.GetStart(), strings.GetCurrentPosition());
  // The reader must start where the string starts, since its padding is counted from there too.
  in.SetCurrentPosition(1);
  char buffer[8];
  EXPECT_EQ(in.ReadStringThenAlign(buffer), 5u);
  EXPECT_STREQ(buffer, "ab");
  TString<char> text;
  EXPECT_EQ(in.ReadStringThenAlign(text), 9u);
  EXPECT_EQ(std::string(text.c_str()), "abc");
  EXPECT_EQ(in.ReadStringThenAlign(text), 13u);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(in.Align(8), 13u); // stops at the end of the valid bytes
}

TEST(TOutputMemoryStream, OwnedBuffersGrowAndCallersBuffersDoNot) {
  TOutputMemoryStream grown(10, true); // growth step raised to 32
  // No memory is held until the first write.
  EXPECT_EQ(grown.GetSize(), 0u);
  grown.Write(7);
  EXPECT_EQ(grown.GetSize(), 32u);
  // Returns the position after the reserved space, 4 + 40 = 44, which no longer fits into 32
  // bytes.
  EXPECT_EQ(grown.ReserveSpace(40), 44u);
  EXPECT_EQ(grown.GetSize(), 64u);
  // Reserved space of fresh memory is clean.
  Bytes expectedGrown(44, 0);
  expectedGrown[0] = 7;
  EXPECT_EQ(Written(grown), expectedGrown);
  // Moving the position past the 64-byte buffer is allowed; the next write has to grow the buffer
  // far enough to cover position 100 and keep the old content.
  grown.SetCurrentPosition(100);
  EXPECT_EQ(grown.Write('z'), 101u);
  EXPECT_GE(grown.GetSize(), 101u);
  EXPECT_EQ(grown.GetStart()[100], 'z');
  EXPECT_EQ(grown.GetStart()[0], 7);

  // Copying the stream's own bytes survives the growth that the copy causes.
  TOutputMemoryStream self(32, true);
  // Fills the 32 bytes exactly, so the next write must grow the buffer while its source lies
  // inside the old one.
  for (char c = 0; c < 32; ++c) {
    self.Write(c);
  }
  EXPECT_EQ(self.WriteData(self.GetStart() + 16, 16), 48u);
  EXPECT_EQ(self.WriteData(self.GetStart(), 48), 96u);
  for (unsigned long i = 0; i < 96; ++i) {
    // Undoes the two copies. Bytes 48 to 95 repeat 0 to 47, and bytes 32 to 47 repeat 16 to 31.
    // For i = 85 the source is 37, so the value is 37 - 32 + 16 = 21.
    unsigned long const source = i < 48 ? i : i - 48;
    EXPECT_EQ(self.GetStart()[i], source < 32 ? source : source - 32 + 16) << i;
  }

  // The stream is told of 4 bytes only; the last two are there to show that it never writes past
  // them.
  unsigned char buffer[6] = {1, 1, 1, 1, 1, 1};
  TOutputMemoryStream fixed(buffer, 4);
  EXPECT_EQ(fixed.Write(static_cast<short>(0x0302)), 2u);
  EXPECT_EQ(fixed.Write(0x07060504), 2u); // does not fit: refused whole
  EXPECT_EQ(fixed.Write(static_cast<short>(0x0504)), 4u);
  EXPECT_EQ(fixed.Write('x'), 4u);
  EXPECT_EQ(fixed.GetStart(), reinterpret_cast<char*>(buffer));
  EXPECT_EQ(Bytes(buffer, buffer + 6), Bytes({2, 3, 4, 5, 1, 1}));

  // A heap block taken over is appended to and freed by the stream.
  char* block = static_cast<char*>(NH_Heap::Default().AllocMem(3));
  std::memcpy(block, "abc", 3);
  // The 3 bytes count as already written, so "de" and its NUL go to positions 3 to 5, beyond the
  // end of the block, and the stream has to grow it.
  TOutputMemoryStream takeOver(32, true, block, 3);
  EXPECT_EQ(takeOver.GetCurrentPosition(), 3u);
  takeOver.WriteString("de", true);
  EXPECT_EQ(std::string(takeOver.GetStart()), "abcde");
}

TEST(TInputMemoryStream, CharactersAndTheEnd) {
  TInputMemoryStream in("ab", 2);
  EXPECT_EQ(in.GetChar(), 'a');
  // Ungetting what was read leaves read-only memory untouched.
  in.UngetChar('a');
  EXPECT_EQ(in.GetCurrentPosition(), 0u);
  // At position 0 there is nothing to unget, so the call changes neither the position nor the
  // read-only bytes.
  in.UngetChar('x');
  EXPECT_EQ(in.GetCurrentPosition(), 0u);
  EXPECT_EQ(in.GetChar(), 'a');
  EXPECT_EQ(in.GetChar(), 'b');
  EXPECT_EQ(in.GetChar(), -1);
  EXPECT_EQ(in.GetCurrentPosition(), 2u);

  // Ungetting a character other than the one read stores it in the buffer, which therefore has to
  // be writable.
  char writable[] = {'a', 'b'};
  TInputMemoryStream back(writable, 2);
  back.GetChar();
  back.UngetChar('z');
  EXPECT_EQ(back.GetChar(), 'z');

  unsigned char const high[] = {0xFF, 0x02};
  TInputMemoryStream bytes(high, 2);
  // A 0xFF byte comes back as 255 and not as -1, which marks the end.
  EXPECT_EQ(bytes.GetChar(), 255);
  bool flag = false;
  bytes.Read(&flag);
  EXPECT_TRUE(flag);
  // Reads past the valid bytes give zeros and stop at the end.
  bytes.SetCurrentPosition(1);
  int value = -1;
  // One byte, 0x02, is left for a 4-byte int. The other three are filled with zeros, giving 2, and
  // the old value -1 would show if they were not.
  EXPECT_EQ(bytes.Read(&value), 2u);
  EXPECT_EQ(value, 2);
}

TEST(TInputMemoryStream, ReadLine) {
  struct Case {
    char const* name;
    std::string data;
    int maxChars;
    std::vector<std::string> lines;
    // Element i is the end flag after line i: true when a NUL or the end of the data ended the
    // line, false for a line break or the limit. So "b" followed by LF gives false even though
    // nothing comes after it. In the last case the LF behind the limit must not turn up as an
    // empty line of its own.
    std::vector<bool> ends;
  } const cases[] = {
      {"CR LF then NUL", std::string("ab\r\ncd\0zz", 9), 100, {"ab", "cd"}, {false, true}},
      {"lone CR", "ab\rcd", 100, {"ab", "cd"}, {false, true}},
      {"LF and empty line", "a\n\nb\n", 100, {"a", "", "b"}, {false, false, false}},
      {"limit", "abcdef\n", 4, {"abcd", "ef"}, {false, false}},
      {"CR LF split by the limit", "ab\r\nc", 3, {"ab", "c"}, {false, true}},
  };
  for (Case const& c : cases) {
    TInputMemoryStream in(c.data.data(), static_cast<unsigned long>(c.data.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // The old text must be replaced, even by an empty line.
      TString<char> line("junk");
      bool end = false;
      in.ReadLine(line, c.maxChars, &end);
      EXPECT_EQ(std::string(line.c_str()), c.lines[i]) << c.name << " line " << i;
      EXPECT_EQ(end, c.ends[i]) << c.name << " line " << i;
    }
  }

  TInputMemoryStream none("abc", 3);
  TString<char> line("junk");
  // A limit of 0 reads nothing but still empties the line, and the end flag may be null.
  none.ReadLine(line, 0, nullptr);
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(none.GetCurrentPosition(), 0u);
}

TEST(TInputMemoryStream, ReadWideLine) {
  // "ab" CR LF "c" LF "d" NUL "e" CR "f", little-endian units.
  unsigned char const data[] = {'a', 0,   'b', 0, 13, 0,   10, 0,  'c', 0,   10,
                                0,   'd', 0,   0, 0,  'e', 0,  13, 0,   'f', 0};
  TInputMemoryStream in(data, sizeof data);
  TString<unsigned short> line;
  bool end = false;
  in.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "ab");
  // Two letters, CR and LF are four units of 2 bytes.
  EXPECT_EQ(in.GetCurrentPosition(), 8u);
  in.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "c");
  EXPECT_FALSE(end);
  // The limit counts bytes here: 3 has room for one whole unit, and the 1 below has room for none,
  // so that call stays at 14.
  in.ReadLine(line, 3, &end); // one unit only
  EXPECT_EQ(Narrow(line), "d");
  in.ReadLine(line, 1, &end);
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(in.GetCurrentPosition(), 14u);
  // Stops at the NUL and steps over it, so the next line starts with "e".
  in.ReadLine(line, 100, &end);
  EXPECT_TRUE(end);
  end = false;
  in.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "e");
  EXPECT_FALSE(end);
  in.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "f");
  EXPECT_TRUE(end);

  // What a big-endian writer writes, it reads back.
  TOutputMemoryStream out(32, true, eBigEndian);
  out.WriteLine(TString<unsigned short>("first"));
  out.WriteLine(TString<unsigned short>("second"));
  // The reader needs the writer's order to recognize CR and LF, although the text between them is
  // in machine order.
  TInputMemoryStream big(out.GetStart(), out.GetCurrentPosition(), eBigEndian);
  end = false;
  big.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "first");
  big.ReadLine(line, 100, &end);
  EXPECT_EQ(Narrow(line), "second");
  EXPECT_FALSE(end);
  EXPECT_EQ(big.GetCurrentPosition(), out.GetCurrentPosition());
}

TEST(TInputMemoryStream, ReadString) {
  unsigned char const data[] = {'h', 'i', 0, 'x', 0, 'y', 0, 0, 0, 'z', 'z'};
  TInputMemoryStream in(data, sizeof data);
  // Measuring does not move the position: the ReadString below still starts at "hi".
  EXPECT_EQ(in.FindStringLenA(), 2);
  char buffer[8];
  EXPECT_EQ(in.ReadString(buffer), 3u);
  EXPECT_STREQ(buffer, "hi");
  // The length is in units, not bytes; the read then moves by 3 units, from 3 to 9.
  EXPECT_EQ(in.FindStringLenW(), 2);
  TString<unsigned short> wide;
  in.ReadString(wide);
  EXPECT_EQ(Narrow(wide), "xy");
  EXPECT_EQ(in.GetCurrentPosition(), 9u);
  // Unterminated at the end: the string ends with the data.
  EXPECT_EQ(in.FindStringLenA(), 2);
  TString<char> text;
  in.ReadString(text);
  EXPECT_EQ(std::string(text.c_str()), "zz");
  EXPECT_EQ(in.GetCurrentPosition(), 11u);
  EXPECT_EQ(in.FindStringLenA(), 0);
  EXPECT_EQ(in.FindStringLenW(), 0);

  unsigned char const units[] = {'a', 0, 'b', 0, 0, 0, 0xAA, 0xAA};
  TInputMemoryStream wideIn(units, sizeof units);
  unsigned short wideBuffer[4];
  // Two letters and the NUL take 6 bytes, padded to 8. The 0xAA bytes are skipped whatever they
  // hold, and a plain ReadString stops at 6.
  EXPECT_EQ(wideIn.ReadStringThenAlign(wideBuffer), 8u);
  EXPECT_EQ(wideBuffer[0], 'a');
  EXPECT_EQ(wideBuffer[1], 'b');
  EXPECT_EQ(wideBuffer[2], 0);
  wideIn.SetCurrentPosition(0);
  EXPECT_EQ(wideIn.ReadString(wideBuffer), 6u);
}
