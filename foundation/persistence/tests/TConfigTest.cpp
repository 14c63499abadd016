// Configuration text trees: the written form, the reading rules, typed values,
// files with the time stamp, and a seeded fuzz pass of the reader over
// mutations of a hand-written golden file.
#include "foundation/persistence/TConfig.h"
#include "foundation/core/AsciiEncoding.h"
#include "foundation/errors/PostedException.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/text/LocalizedStrings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// GetAsBlock hands over a heap block that the caller must release, so the text is copied out
// before NH_Heap::FreeMem. The copy goes by the returned size and does not rely on a closing NUL.
std::string Written(TConfig& config) {
  unsigned int size = 0;
  char* block = config.GetAsBlock(&size);
  std::string text(block, size);
  NH_Heap::FreeMem(block);
  return text;
}

// The result of BuildFromTextBlock is dropped here, so texts that count as damaged can also be
// read with this helper. Tests that care about the verdict call BuildFromTextBlock themselves.
void Read(TConfig& config, std::string const& text) {
  config.BuildFromTextBlock(text.data(), static_cast<unsigned int>(text.size()));
}

std::string Golden() {
  std::vector<unsigned char> bytes = ReadTestFile("config/golden.txt");
  return std::string(bytes.begin(), bytes.end());
}

// The titles are fixed, so a file left behind by an interrupted run is met again by the next one.
// Tests that need the file to be absent therefore delete it first.
TFileName TempFile(char const* title) {
  TFileName folder = TFileName::GetTempPathA();
  return TFileName(folder.GetName().c_str(), title);
}

std::string FileText(TFileName const& name) {
  TString<char> text;
  TFile::LoadTextFile(name, text);
  return std::string(text.c_str(), text.GetLength());
}

void WriteFile(TFileName const& name, std::string const& text) {
  TFile::SaveFile(name, text.data(), static_cast<unsigned int>(text.size()), nullptr, false);
}

// The prefix character and the printable encoding of the bytes.
std::string Encoded(char prefix, std::vector<unsigned char> const& bytes) {
  long const size = static_cast<long>(bytes.size());
  // The string is filled with the prefix at its full length, then the encoder overwrites
  // everything from index 1 on, which leaves the prefix only at the front.
  std::string text(static_cast<size_t>(ComputeAsciiEncodedSize(size)) + 1, prefix);
  AsciiEncode(bytes.data(), reinterpret_cast<unsigned char*>(&text[1]), size);
  return text;
}

// The bytes 1, 2, 3, ... as a binary value.
std::string Counting(int size) {
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    // The cast wraps: index 254 gives 255, index 255 gives 0, and the pattern starts again. The
    // 60000-byte value therefore repeats itself every 256 bytes.
    bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i + 1);
  }
  return Encoded('#', bytes);
}

} // namespace

TEST(TConfig, WritesGroupsAndValuesIndented) {
  TConfig config("Main", TConfig::M_None);
  config.SetValue(1, "a");
  // MoveDown creates a group that does not exist yet and makes it the current key, so "b" lands
  // inside "g". Without the MoveToRoot after it, "empty" would become a child of "g".
  config.MoveDown("g");
  config.CreateKey(TString<char>("b"));
  config.MoveToRoot();
  // A group without children is left out of the written text, which is why "empty" does not appear
  // in the expected string although it is in the tree.
  config.MoveDown("empty");
  EXPECT_EQ(Written(config), "Main\r\n{\r\n\ta=1\r\n\tg\r\n\t{\r\n\t\tb\r\n\t}\r\n}\r\n");
}

TEST(TConfig, GoldenFileReadsAndWritesBackByteForByte) {
  std::string const golden = Golden();
  ASSERT_FALSE(golden.empty());
  TConfig config("x", TConfig::M_None);
  // Reading replaces the root's name as well: the tree starts as "x" and is called "Settings"
  // afterwards.
  Read(config, golden);
  EXPECT_STREQ(config.GetName().c_str(), "Settings");
  EXPECT_EQ(config.GetValue(0, "Width"), 640);
  EXPECT_EQ(config.GetValue(0L, "Height"), -480L);
  EXPECT_TRUE(config.GetValue(false, "Visible"));
  EXPECT_STREQ(config.GetValue("", "Title").c_str(), "Front cover = left");
  EXPECT_EQ(config.GetValue(0.0, "Ratio"), 1.5);
  EXPECT_EQ(config.GetValue(0.0f, "Ratio"), 1.5f);
  EXPECT_EQ(config.GetValue(0LL, "Big"), -9000000000LL);
  EXPECT_TRUE(config.ExistValue("Flag"));
  EXPECT_EQ(config.GetBinarySize("OldBinary"), 3);
  // Left uninitialised on purpose of the last check below: the value has three bytes, so bytes[3]
  // can only be relied on as 0 if GetBinary clears the rest of the place it was given.
  unsigned char bytes[4];
  EXPECT_EQ(config.GetBinary(bytes, nullptr, 4, "OldBinary"), 3);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0x10);
  EXPECT_EQ(bytes[3], 0);
  // One call walks down two groups. Lookups then work on the current group only, so "State" is
  // found in Placement, and "Top" only after MoveUp has made MainSettings current.
  ASSERT_NE(config.MoveDown("/MainSettings/Placement"), nullptr);
  EXPECT_EQ(config.GetValue(0, "State"), 2);
  EXPECT_STREQ(config.MoveUp()->GetName().c_str(), "MainSettings");
  EXPECT_EQ(config.GetValue(0, "Top"), 20);
  config.MoveToRoot();
  ASSERT_NE(config.MoveDownIfExist("RecentPaths"), nullptr);
  // The index is appended to the name, so this reads the value called "Path2".
  EXPECT_STREQ(config.GetValue("", "Path", 2).c_str(), "D:\\Presets\\Label");
  // The current key is still RecentPaths here. Writing starts at the root regardless of it,
  // otherwise only a part of the golden text would come out.
  EXPECT_EQ(Written(config), golden);
}

TEST(TConfig, ReadingRules) {
  // The inputs mix LF, CR and CRLF line ends and uneven indentation, while the written form has
  // CRLF and one tab per level. The text with a NUL inside needs its explicit length of 15, since
  // a string built from a plain literal would end at the NUL and never offer "w=2" to the reader.
  struct Case {
    std::string text;
    char const* written;
  } const cases[] = {
      // Spaces around "=" stay in name and value.
      {"Main\n{\nx = 5\n}\n", "Main\r\n{\r\n\tx = 5\r\n}\r\n"},
      // "=" at the start does not split the line.
      {"Main\r\n{\r\n=abc\r\n}", "Main\r\n{\r\n\t=abc\r\n}\r\n"},
      {"Main\r{\ra=b=c\r}\r", "Main\r\n{\r\n\ta=b=c\r\n}\r\n"},
      // A later value of the same name replaces it; bare names repeat.
      {"M\n{\na=1\na=2\na\na\n}\n", "M\r\n{\r\n\ta=2\r\n\ta\r\n\ta\r\n}\r\n"},
      // Groups without children go; "/" in a group name becomes ":".
      {"M\n{\n  e\n\t{\n }\n a/b \n{\nv=1\n}\n}",
       "M\r\n{\r\n\ta:b\r\n\t{\r\n\t\tv=1\r\n\t}\r\n}\r\n"},
      // A second block at the top level is not read; a NUL ends the text.
      {"M\n{\nv=1\n}\nN\n{\nw=2\n}\n", "M\r\n{\r\n\tv=1\r\n}\r\n"},
      {std::string("M\n{\nv=1\n\0w=2\n}\n", 15), "M\r\n{\r\n\tv=1\r\n}\r\n"},
      // Bare names that would read back differently keep their "=".
      {"M\n{\na =\n{=\n}=\n}", "M\r\n{\r\n\ta =\r\n\t{=\r\n\t}=\r\n}\r\n"},
      // Missing closing braces: the text read so far stands.
      // A "{" that opens nothing is dropped.
      {"M\n{\n{\nv=1\ng\n{\n{\nw\n}\n}", "M\r\n{\r\n\tv=1\r\n\tg\r\n\t{\r\n\t\tw\r\n\t}\r\n}\r\n"},
      {"M\n{\ng\n{\nv=1\n", "M\r\n{\r\n\tg\r\n\t{\r\n\t\tv=1\r\n\t}\r\n}\r\n"},
  };
  for (Case const& c : cases) {
    TConfig config("x", TConfig::M_None);
    Read(config, c.text);
    EXPECT_EQ(Written(config), c.written) << c.text;
  }
  TConfig config("x", TConfig::M_None);
  Read(config, "Main\n{\nx = 5\n}\n");
  // Since the blanks are kept, the name is "x " with a trailing space and the value is " 5", which
  // still converts to 5. Plain "x" is a different name and yields the default, 7.
  EXPECT_EQ(config.GetValue(0, "x "), 5);
  EXPECT_EQ(config.GetValue(7, "x"), 7);
}

TEST(TConfig, TypedValuesRoundTrip) {
  TConfig config("Main", TConfig::M_None);
  config.SetValue(true, "b");
  config.SetValue(static_cast<unsigned char>(200), "uc");
  config.SetValue(static_cast<short>(-3), "s");
  config.SetValue(4000000000UL, "ul");
  config.SetValue(-1234567890123LL, "big");
  config.SetValue(1.5f, "v");
  config.SetValue(0.1, "d");
  // Name and index join to "t3", the name under which the value is looked up further down.
  config.SetValue("text", "t", 3);
  unsigned char const data[] = {0, 1, 2, 0xFE, 0xFF};
  config.SetBinary(data, 5, "bin");
  TConfig copy("y", TConfig::M_None);
  Read(copy, Written(config));
  // The copy began as "y", but reading gave it the root name "Main" along with the keys. The
  // comparison covers the whole tree, so a single changed value makes it fail, as the end of this
  // test shows.
  EXPECT_TRUE(copy == config);
  EXPECT_STREQ(copy.GetValue("", "b").c_str(), "1");
  EXPECT_EQ(copy.GetValue(static_cast<unsigned char>(0), "uc"), 200);
  EXPECT_EQ(copy.GetValue(static_cast<short>(0), "s"), -3);
  EXPECT_EQ(copy.GetValue(0UL, "ul"), 4000000000UL);
  EXPECT_EQ(copy.GetValue(0LL, "big"), -1234567890123LL);
  // A float is stored with the prefix "f" and a double with "d", followed by an encoded form
  // instead of decimal digits. That is why 0.1 can be compared for exact equality after the round
  // trip.
  EXPECT_EQ(copy.GetValue("", "v").c_str()[0], 'f');
  EXPECT_EQ(copy.GetValue(0.0f, "v"), 1.5f);
  EXPECT_EQ(copy.GetValue("", "d").c_str()[0], 'd');
  EXPECT_EQ(copy.GetValue(0.0, "d"), 0.1);
  EXPECT_STREQ(copy.GetValue("", "t3").c_str(), "text");
  EXPECT_EQ(copy.GetValue("", "bin").c_str()[0], '#');
  ASSERT_EQ(copy.GetBinarySize("bin"), 5);
  unsigned char back[5] = {};
  EXPECT_EQ(copy.GetBinary(back, nullptr, 5, "bin"), 5);
  EXPECT_EQ(std::memcmp(back, data, 5), 0);
  // There is no value "n", so the first argument is the default, and the result is still forced
  // into the range 0 to 3: 5 becomes 3 and -5 becomes 0.
  EXPECT_EQ(copy.GetSure(5, 0, 3, "n"), 3);
  EXPECT_EQ(copy.GetSure(-5, 0, 3, "n"), 0);
  unsigned char const fallback[] = {9, 8};
  unsigned char out[2] = {};
  // For a name that does not exist the fallback bytes are copied and their size is returned, so a
  // result of 2 does not tell a stored value from the fallback.
  EXPECT_EQ(copy.GetBinary(out, fallback, 2, "none"), 2);
  EXPECT_EQ(out[1], 8);
  copy.SetValue("other", "t", 3);
  EXPECT_TRUE(copy != config);
}

TEST(TConfig, SortedModeKeepsGroupsFirst) {
  TConfig config("Main",
                 static_cast<TConfig::EMode>(TConfig::M_SortedByName | TConfig::M_GroupsFirst));
  // The keys are created in the order z, b, y, c. The expected text has the groups c and y first
  // and the values b and z after them, each part sorted by name.
  config.SetValue(1, "z");
  config.SetValue(1, "b");
  config.MoveDown("y");
  config.SetValue(1, "v");
  config.MoveToRoot();
  config.MoveDown("c");
  config.SetValue(1, "v");
  EXPECT_EQ(Written(config),
            "Main\r\n{\r\n\tc\r\n\t{\r\n\t\tv=1\r\n\t}\r\n\ty\r\n\t{\r\n\t\tv=1\r\n\t}"
            "\r\n\tb=1\r\n\tz=1\r\n}\r\n");
}

TEST(TConfig, DeletingKeys) {
  TConfig config("Main", TConfig::M_None);
  Read(config, Golden());
  config.MoveDown("/MainSettings/Placement");
  // This deletes MainSettings while the current key is Placement, inside it. The tree has to move
  // its current key out of the deleted part; the next line expects it at the root, the key without
  // a parent.
  config.DeleteKey(config.GetCurrentKey()->GetParent());
  EXPECT_EQ(config.GetCurrentKey()->GetParent(), nullptr);
  EXPECT_FALSE(config.ExistGroup("MainSettings"));
  config.DeleteChildKey("Width");
  EXPECT_FALSE(config.ExistValue("Width"));
  config.MoveDown("RecentPaths");
  config.DeleteAllChildKeys();
  config.DeleteKey(config.GetCurrentKey());
  // Creates three nested groups with nothing in them. Deleting only groups that are empty at first
  // sight would remove "c" and leave "a" and "b", so a count of 0 groups requires working from the
  // inside out.
  config.MoveDown("a/b/c");
  config.MoveToRoot();
  config.DeleteEmptyGroups();
  EXPECT_EQ(config.GetNumGroups(), 0);
  // Height, Visible, Title, Ratio, Big, Flag and OldBinary remain at the root, Width having been
  // deleted above. The bare name Flag counts as a value.
  EXPECT_EQ(config.GetNumValues(), 7);
  config.Clear();
  EXPECT_EQ(config.GetNumKeys(), 0);
}

// A callback that deletes and creates keys beside the one it is called for:
// keys deleted before their turn are not called, new keys are not called, and
// no key is called twice.
TEST(TConfig, ForEachKeySurvivesCallbacksThatChangeTheTree) {
  TConfig config("Walk", TConfig::M_None);
  for (char const* name : {"a", "b", "c", "d"}) {
    config.CreateKey(TString<char>(name));
  }
  config.MoveDown("g");
  config.CreateKey(TString<char>("x"));
  config.CreateKey(TString<char>("y"));
  config.MoveToRoot();
  // The callback takes no captures, so the tree and the list of visited names travel through the
  // untyped parameter.
  struct TContext {
    TConfig* config;
    std::vector<std::string> called;
  } context{&config, {}};
  config.ForEachKey(
      [](TConfigKey& key, void* param) {
        TContext& x = *static_cast<TContext*>(param);
        std::string const name(key.GetName().c_str());
        x.called.push_back(name);
        if (name == "b") {
          // DeleteChildKey and CreateKey act on the current key, which is still the root while the
          // walk goes on. So "c" disappears before its turn, and "e" is added to the root's
          // children.
          x.config->DeleteChildKey("c");
          x.config->CreateKey(TString<char>("e"));
        } else if (name == "x") {
          // The neighbour "y" is deleted first because key.GetNext() can no longer be asked once
          // the key itself is gone. Deleting the visited key means the walk must not touch it
          // after the callback returns.
          x.config->DeleteKey(key.GetNext());
          x.config->DeleteKey(&key);
        }
      },
      &context);
  // A group is called after its children, hence "x" before "g". The names "c" and "y" are absent
  // because they were deleted, "e" because it is new.
  EXPECT_EQ(context.called, (std::vector<std::string>{"a", "b", "d", "x", "g"}));
  // The root is left with a, b, d, e and g.
  EXPECT_EQ(config.GetNumKeys(), 5);
}

TEST(TConfig, FilesWithTimeStamp) {
  TFileName const name = TempFile("carvossa-config-stamp.txt");
  TFile::Delete(name, false, true);
  TConfig::EMode const mode = TConfig::M_FileTimeStamp;
  {
    // With the third argument true the tree saves itself to the file when it is destroyed, so the
    // inner scope has to end before the file is read again.
    TConfig config("Main", name, true, mode, false);
    config.SetValue(42, "answer");
  }
  {
    TConfig config("Main", name, false, mode, false);
    EXPECT_FALSE(config.HasWrongFileTime());
    config.MoveToRoot();
    EXPECT_EQ(config.GetValue(0, "answer"), 42);
  }
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  // FILETIME is split into two 32-bit halves. The sum is made in 64 bits so that a carry from the
  // low half reaches the high one.
  ULARGE_INTEGER shifted;
  shifted.LowPart = later.dwLowDateTime;
  shifted.HighPart = later.dwHighDateTime;
  // FILETIME counts steps of 100 nanoseconds, so 36000000000 steps are 3600 seconds, one hour.
  shifted.QuadPart += 36000000000ULL;
  later.dwLowDateTime = shifted.LowPart;
  later.dwHighDateTime = shifted.HighPart;
  // Only the file's times change here, not its content, so the stamp stored in the text no longer
  // matches them.
  TFile::SetDateTime(name, &later, &later, &later);
  {
    TConfig config("Main", name, false, mode, false);
    EXPECT_TRUE(config.HasWrongFileTime());
  }
  TFile::Delete(name, false, true);
}

TEST(TConfig, BinaryValuesNeverWritePastTheGivenSize) {
  TGuardedBlock guarded;
  ASSERT_TRUE(guarded.IsValid());
  unsigned char const fallback[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  struct Case {
    std::string value;
    long found; // what a value that fits returns; -1: too long, read as missing
  } const cases[] = {
      {Counting(0), 0},
      {Counting(7), 7},
      {Counting(8), 8},
      {Counting(9), -1},
      {Counting(64), -1},
      {Counting(60000), -1},
      // A chunk whose length character promises 63 bytes.
      {"#`" + std::string(84, '!'), -1},
      // A chunk promising 8 bytes that holds one group of three.
      {"#)!!!!", 3},
      // The older hexadecimal form fills the place and stops.
      {std::string(400, 'a'), 8},
  };
  for (Case const& c : cases) {
    TConfig config("Main", TConfig::M_None);
    // The encoded text is stored directly, because SetBinary could not produce the malformed
    // chunks among the cases.
    config.SetTheValue(TString<char>(c.value.c_str()), "config");
    // The 8 bytes end right before a page without access, so writing a ninth byte stops the test
    // at once. The 0xEE fill makes sure that zeros found afterwards were written by GetBinary.
    unsigned char* place = guarded.End(8);
    std::memset(place, 0xEE, 8);
    long const got = config.GetBinary(place, nullptr, 8, "config");
    // A value that is too long is not cut: the result is 0 and the place is cleared. The
    // hexadecimal form differs, as its 400 digits stand for 200 bytes, of which the first 8 are
    // delivered.
    EXPECT_EQ(got, c.found < 0 ? 0 : c.found) << c.value.size();
    if (c.found < 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(place), 8), std::string(8, '\0'));
    }
    // The fallback steps in only where the value reads as missing. The empty binary value is
    // present, so it still returns 0 and not 8.
    EXPECT_EQ(config.GetBinary(place, fallback, 8, "config"), c.found < 0 ? 8 : c.found);
    if (c.found < 0) {
      EXPECT_EQ(std::memcmp(place, fallback, 8), 0);
    }
  }
}

TEST(TConfig, TimeStampsOfAnotherSizeReadAsMissing) {
  TFileName const name = TempFile("carvossa-config-stamp-size.txt");
  // A whole second, which every file system keeps exactly.
  ULARGE_INTEGER when;
  when.QuadPart = 132223104000000000ULL;
  FILETIME time;
  time.dwLowDateTime = when.LowPart;
  time.dwHighDateTime = when.HighPart;
  unsigned char const* timeBytes = reinterpret_cast<unsigned char const*>(&time);
  // The file's own time, cut short or followed by more bytes: only the
  // stamp of exactly 8 bytes is taken.
  for (size_t size : {0u, 7u, 8u, 9u, 64u, 60000u}) {
    // The filler shows in sizes above 8. Size 7 holds the time without its last byte, size 9 the
    // whole time and one byte 0x5A.
    std::vector<unsigned char> stamp(size, 0x5A);
    std::memcpy(stamp.data(), timeBytes, size < 8 ? size : 8);
    // The text is put together by hand because a tree that saves itself would not write a stamp of
    // the wrong size.
    WriteFile(name, "Main\r\n{\r\n\ta=1\r\n\t__System\r\n\t{\r\n\t\tconfig=" + Encoded('#', stamp) +
                        "\r\n\t}\r\n}\r\n");
    // Has to follow WriteFile, since writing gives the file the current time.
    TFile::SetDateTime(name, &time, &time, &time);
    // With the throwing mode set, the test also shows that a stamp of the wrong size is no load
    // failure: an exception would leave the test, and "a" must still be readable.
    TConfig::EMode const mode =
        static_cast<TConfig::EMode>(TConfig::M_FileTimeStamp | TConfig::M_ThrowOnLoadFailure);
    TConfig config("Main", name, false, mode, false);
    EXPECT_EQ(config.HasWrongFileTime(), size != 8) << size;
    config.MoveToRoot();
    EXPECT_EQ(config.GetValue(0, "a"), 1);
  }
  TFile::Delete(name, false, true);
}

TEST(TConfig, NulsAndBlanksAfterTheRootAreNoDamage) {
  std::string const whole = "Main\r\n{\r\n\ta=1\r\n}\r\n";
  struct Case {
    std::string text;
    bool whole;
  } const cases[] = {
      {whole + std::string(4, '\0'), true},
      {whole + std::string("\0\r\n \t\0\0", 7), true},
      {"Main\r\n{\r\n\ta=1\r\n}" + std::string(1, '\0'), true},
      // Text after the NUL is not blank.
      {whole + std::string("\0\0b=2", 5), false},
      // A NUL before the root's closing brace cuts the tree short, as a file
      // whose end was never written leaves it.
      {"Main\r\n{\r\n\ta=1\r\n" + std::string(8, '\0'), false},
  };
  TFileName const name = TempFile("carvossa-config-nuls.txt");
  for (Case const& c : cases) {
    TConfig tree("x", TConfig::M_None);
    EXPECT_EQ(tree.BuildFromTextBlock(c.text.data(), static_cast<unsigned int>(c.text.size())),
              c.whole);
    // The value stands before the damage, so it is readable whatever the verdict is.
    EXPECT_EQ(tree.GetValue(0, "a"), 1);
    WriteFile(name, c.text);
    bool threw = false;
    try {
      TConfig config("Main", name, true, TConfig::M_ThrowOnLoadFailure, false);
      // Auto-save stays on for a whole text. It is then switched off so that the destructor does
      // not write the file again.
      EXPECT_TRUE(config.GetAutoSaveMode());
      config.SetAutoSaveMode(false);
    } catch (char*) {
      threw = true;
    }
    EXPECT_EQ(threw, !c.whole) << c.text.size();
  }
  TFile::Delete(name, false, true);
}

TEST(TConfig, SameNamedKeysRoundTripInEveryMode) {
  char const* const texts[] = {
      "M\n{\nk=1\nk\n}\n",
      "M\n{\nk\nk\nk=1\nb\na=2\nb=3\nk=4\n}\n",
      // A value and a group of one name.
      "M\n{\nx=1\nx\n{\nv=1\n}\nx\n}\n",
      // Groups of one name: one group, or two when every header makes a new one.
      "M\n{\ng\n{\na=1\n}\nz=0\ng\n{\nb=2\nb\n}\n}\n",
  };
  // Runs through the eight combinations of the three lowest mode bits. Both trees use the same
  // mode, since it decides the order of the keys and how same-named groups are treated.
  for (int mode = 0; mode < 8; ++mode) {
    for (char const* text : texts) {
      TConfig config("x", static_cast<TConfig::EMode>(mode));
      Read(config, text);
      std::string const written = Written(config);
      TConfig again("y", static_cast<TConfig::EMode>(mode));
      Read(again, written);
      EXPECT_TRUE(again == config) << mode << "\n" << written;
      // Equal trees are not enough: the written form must also be stable, so that loading and
      // saving without a change leaves the text as it is.
      EXPECT_EQ(Written(again), written) << mode;
    }
  }
  // Sorted, same-named keys keep the order in which they came, whether read
  // or set.
  TConfig sorted("M", TConfig::M_SortedByName);
  Read(sorted, "M\n{\nk=1\nb\nk\n}\n");
  EXPECT_EQ(Written(sorted), "M\r\n{\r\n\tb\r\n\tk=1\r\n\tk\r\n}\r\n");
  // CreateKey adds another bare "k" although two keys of that name exist, and places it behind
  // them. The value "a" is sorted in ahead of "b".
  sorted.CreateKey(TString<char>("k"));
  sorted.SetValue(2, "a");
  EXPECT_EQ(Written(sorted), "M\r\n{\r\n\ta=2\r\n\tb\r\n\tk=1\r\n\tk\r\n\tk\r\n}\r\n");
}

TEST(TConfig, MissingFileThrowsOnlyWhenAsked) {
  TFileName const name = TempFile("carvossa-config-missing.txt");
  TFile::Delete(name, false, true);
  EXPECT_NO_THROW(TConfig("Main", name, false, TConfig::M_None, false));
  // A failed load throws a char*, not a TException, so a handler for TException would miss it.
  EXPECT_THROW(TConfig("Main", name, false, TConfig::M_ThrowOnLoadFailure, false), char*);
}

TEST(TConfig, DamagedFileIsNotSavedOver) {
  TFileName const name = TempFile("carvossa-config-damaged.txt");
  // The explicit length of 26 covers the three NULs and the text behind them. That later text is
  // what makes this file damaged and not merely padded.
  std::string const damaged = std::string("Main\r\n{\r\n\ta=1\r\n\0\0\0b=2\r\n}\r\n", 26);
  WriteFile(name, damaged);
  {
    TConfig config("Main", name, true, TConfig::M_None, false);
    // Auto-save was asked for in the constructor, but loading a damaged text turns it off. The
    // value "c" is therefore lost with the tree, and the file keeps the bytes that were not read.
    EXPECT_FALSE(config.GetAutoSaveMode());
    EXPECT_EQ(config.GetValue(0, "a"), 1);
    config.SetValue(3, "c");
  }
  EXPECT_EQ(FileText(name), damaged);
  // A whole file is saved as usual.
  WriteFile(name, "Main\r\n{\r\n\ta=1\r\n}\r\n");
  {
    TConfig config("Main", name, true, TConfig::M_None, false);
    config.SetValue(3, "c");
  }
  EXPECT_EQ(FileText(name), "Main\r\n{\r\n\ta=1\r\n\tc=3\r\n}\r\n");
  TFile::Delete(name, false, true);
}

TEST(TConfig, HostileNestingIsBounded) {
  std::string text = "M\n{\n";
  for (int i = 0; i < 100000; ++i) {
    text += "g\n{\n";
  }
  text += "v=1\n";
  TConfig config("x", TConfig::M_None);
  EXPECT_FALSE(config.BuildFromTextBlock(text.data(), static_cast<unsigned int>(text.size())));
  std::string const written = Written(config);
  // At depth n the indentation alone adds up to about 1.5 * n * n tabs, since each group writes
  // three indented lines. Staying under 100000 bytes thus means a depth of roughly 250 at most,
  // against the 100000 groups offered.
  EXPECT_LT(written.size(), 100000u);
}

namespace {

// Grows or shrinks one encoded value (a "#", "f" or "d" after "="): a new
// encoding of a telling number of bytes, its characters cut short, or more
// characters of the encoding's range.
void ResizeEncoded(std::string& text, TRandom& random) {
  std::vector<size_t> starts;
  for (size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
    // The test for 0 is needed because strchr also finds the terminating NUL of "#fd" and would
    // accept a NUL from the text as a prefix.
    if (at + 1 < text.size() && text[at + 1] != 0 && std::strchr("#fd", text[at + 1])) {
      // Points behind the prefix, which therefore survives the change. The position may equal the
      // text's size when the prefix is the last character; the encoded part is then empty.
      starts.push_back(at + 2);
    }
  }
  if (starts.empty()) {
    return;
  }
  size_t const begin = starts[random.Below(static_cast<std::uint32_t>(starts.size()))];
  size_t end = text.find_first_of("\r\n", begin);
  end = end == std::string::npos ? text.size() : end;
  std::string encoded = text.substr(begin, end - begin);
  switch (random.Below(3)) {
  case 0: {
    // The list has 14 entries, and the number drawn below must change with it.
    std::uint32_t const sizes[] = {0, 1, 3, 4, 7, 8, 9, 59, 60, 61, 64, 255, 1000, 60000};
    std::vector<unsigned char> bytes(sizes[random.Below(14)]);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(random.Next());
    }
    // The fresh "#" is dropped because the old prefix is still in the text. A float or double may
    // thus be followed by an encoding of 60000 bytes.
    encoded = Encoded('#', bytes).substr(1);
    break;
  }
  case 1:
    encoded.resize(random.Below(static_cast<std::uint32_t>(encoded.size()) + 1));
    break;
  default:
    for (std::uint32_t n = 1 + random.Below(200); n > 0; --n) {
      // Gives the 64 characters from "!" (0x21) to "`" (0x60).
      encoded.push_back(static_cast<char>(0x21 + random.Below(64)));
    }
    break;
  }
  text.replace(begin, end - begin, encoded);
}

void Mutate(std::string& text, TRandom& random) {
  char const telling[] = {'{', '}', '=', '/', '\r', '\n', '\t', ' ', 0, '#', 'f', 'd'};
  int const changes = 1 + static_cast<int>(random.Below(6));
  // An erase or a resize can empty the text. The loop stops then, as there is no position left to
  // draw.
  for (int i = 0; i < changes && !text.empty(); ++i) {
    std::uint32_t const size = static_cast<std::uint32_t>(text.size());
    std::uint32_t const at = random.Below(size);
    // Draws of 5 and 6 both end in the default branch, so resizing an encoded value is twice as
    // likely as any other change.
    switch (random.Below(7)) {
    case 0:
      text[at] = telling[random.Below(sizeof telling)];
      break;
    case 1:
      text[at] = static_cast<char>(random.Next());
      break;
    case 2:
      text.erase(at, random.Below(16));
      break;
    case 3:
      // substr makes its own copy, so inserting a piece of the text into itself does not read from
      // the string while it is being shifted.
      text.insert(at, text.substr(random.Below(size), random.Below(64)));
      break;
    case 4:
      text.resize(random.Below(size + 1));
      break;
    default:
      ResizeEncoded(text, random);
      break;
    }
  }
}

// The golden text with encoded values of every kind and a time stamp.
std::string FuzzSeed() {
  TConfig config("x", TConfig::M_None);
  Read(config, Golden());
  unsigned char const bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  config.SetBinary(bytes, sizeof bytes, "Enc");
  config.SetValue(2.5f, "F");
  config.SetValue(-0.25, "D");
  config.MoveDown("/__System");
  // Eight bytes is the size at which a stamp is accepted, so the unmutated seed gets past the size
  // check and on to the comparison with the file's time.
  config.SetBinary(bytes, 8, "config");
  return Written(config);
}

// Every typed read of the values, binary ones into places that end right
// before a page without access.
void ReadValues(TConfig& config, TGuardedBlock& guarded) {
  char const* const names[] = {"Width", "Ratio", "OldBinary", "Title", "Flag",
                               "Big",   "Enc",   "F",         "D",     "config"};
  for (char const* name : names) {
    config.GetValue(0, name);
    config.GetValue(0.0, name);
    config.GetValue(0.0f, name);
    // A failed ASSERT in this helper returns from the helper only, and the calling test goes on.
    // The results of the GetValue calls are ignored because any value will do, as long as the read
    // ends.
    ASSERT_LE(config.GetBinary(guarded.End(8), nullptr, 8, name), 8);
    long const size = config.GetBinarySize(name);
    ASSERT_GE(size, 0);
    std::vector<unsigned char> large;
    unsigned char* place = guarded.End(static_cast<size_t>(size));
    // Larger values go to a vector of exactly their size, where no guarded page follows.
    if (size > 4096) {
      large.resize(static_cast<size_t>(size));
      place = large.data();
    }
    ASSERT_LE(config.GetBinary(place, nullptr, static_cast<int>(size), name), size);
  }
}

} // namespace

TEST(TConfig, FuzzedGoldenTextsReadSafely) {
  std::string const seed = FuzzSeed();
  ASSERT_NE(seed.find("config=#"), std::string::npos);
  TGuardedBlock guarded;
  ASSERT_TRUE(guarded.IsValid());
  TFileName const file = TempFile("carvossa-config-fuzz.txt");
  // The fixed seed makes each run draw the same mutations, so a failing round number can be
  // reproduced.
  TRandom random(0xC0F16u);
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    Mutate(text, random);
    // Every load mode in turn; those that only Load heeds read from a file,
    // in one round of seven since a file costs milliseconds.
    int const mode = round % 32;
    TConfig config("x", static_cast<TConfig::EMode>(mode & 7));
    // As 7 and 32 have no common factor, the rounds divisible by 7 still pass through all 32
    // modes, once in every 224 rounds.
    if ((mode & (TConfig::M_ThrowOnLoadFailure | TConfig::M_FileTimeStamp)) && round % 7 == 0) {
      WriteFile(file, text);
      try {
        TConfig loaded("x", file, false, static_cast<TConfig::EMode>(mode), false);
        loaded.MoveToRoot();
        ReadValues(loaded, guarded);
        loaded.MoveDown("/__System");
        ReadValues(loaded, guarded);
      } catch (char*) {
        // An exception is accepted only in a mode that asks for it; otherwise a damaged file has
        // to load as far as it can.
        ASSERT_TRUE(mode & TConfig::M_ThrowOnLoadFailure);
      }
    }
    config.BuildFromTextBlock(text.data(), static_cast<unsigned int>(text.size()));
    ReadValues(config, guarded);
    // If the mutation destroyed this group, MoveDown creates it empty. That does not disturb the
    // comparison below, since empty groups are not written.
    config.MoveDown("/__System");
    ReadValues(config, guarded);
    // What was read writes out as a text that reads back to the same tree.
    std::string const written = Written(config);
    TConfig again("y", static_cast<TConfig::EMode>(mode & 7));
    Read(again, written);
    ASSERT_EQ(Written(again), written) << round;
  }
  TFile::Delete(file, false, true);
}

TEST(TConfig, PathListsNamesAndFinder) {
  TConfig config("Main", TConfig::M_None);
  Read(config, Golden());
  TFlexList<LString<char>> paths;
  // The list has an entry for each value with its full path, and none for the groups themselves.
  // Paths are joined with a backslash, unlike the "/" that MoveDown takes.
  EXPECT_EQ(config.GetAsPathList(paths), 13u);
  EXPECT_STREQ(paths.GetFirst()->GetString().c_str(), "Width");
  EXPECT_STREQ(paths.Element(10)->GetString().c_str(), "MainSettings\\Placement\\State");
  TConfig rebuilt("Main", TConfig::M_None);
  rebuilt.BuildFromPathList(paths);
  TFlexList<LString<char>> again;
  rebuilt.GetAsPathList(again);
  ASSERT_EQ(again.GetCount(), paths.GetCount());
  for (int i = 0; i < paths.GetCount(); ++i) {
    EXPECT_STREQ(again.Element(i)->GetString().c_str(), paths.Element(i)->GetString().c_str());
  }
  config.MoveDown("RecentPaths");
  TFlexList<LString<char>> names;
  // Added last but expected first in the list, because the second argument of GetValueNames asks
  // for sorted names.
  config.SetValue(1, "A");
  EXPECT_EQ(config.GetValueNames(names, true), 3u);
  EXPECT_STREQ(names.GetFirst()->GetString().c_str(), "A");
  TConfig::TKeyFinder finder(config);
  ASSERT_NE(finder.GetFirst("Path2"), nullptr);
  // GetNext goes on to the following key whatever its name is; it does not look for another
  // "Path2".
  EXPECT_STREQ(finder.GetNext()->GetName().c_str(), "A");
  EXPECT_EQ(finder.GetNext(), nullptr);
  EXPECT_EQ(finder.GetFirst("None"), nullptr);
}

TEST(TConfig, SavingCreatesTheFolderAndClearsReadOnly) {
  TFileName const folder = TempFile("carvossa-config-folder");
  TFileName const name(folder.GetName().c_str(), "main_kv.ini");
  TFile::Delete(name, false, true);
  // RemoveDirectoryW removes only an empty folder, so the file in it has to be deleted before. The
  // first Save then has to create the folder.
  RemoveDirectoryW(reinterpret_cast<wchar_t const*>(folder.GetName().c_str()));
  TConfig config("Main", TConfig::M_None);
  config.SetValue(1, "a");
  config.Save(name, true);
  EXPECT_EQ(FileText(name), "Main\r\n{\r\n\ta=1\r\n}\r\n");
  TFile::SetReadOnly(name, true);
  config.SetValue(2, "a");
  config.Save(name, true);
  EXPECT_EQ(FileText(name), "Main\r\n{\r\n\ta=2\r\n}\r\n");
  TFile::Delete(name, false, true);
  RemoveDirectoryW(reinterpret_cast<wchar_t const*>(folder.GetName().c_str()));
}

TEST(TConfig, PathListFilesRoundTrip) {
  TConfig config("Main", TConfig::M_None);
  Read(config, Golden());
  TFileName const name = TempFile("carvossa-config-paths.txt");
  config.SaveAsPathList(name);
  std::string const text = FileText(name);
  EXPECT_EQ(text.compare(0, 7, "Width\r\n"), 0) << text;
  EXPECT_NE(text.find("\r\nMainSettings\\Placement\\State\r\n"), std::string::npos) << text;

  TConfig loaded("Main", TConfig::M_None);
  // Loading replaces the tree, so this value must not show up in the list compared below.
  loaded.SetValue(1, "stale");
  loaded.LoadFromPathList(name);
  TFlexList<LString<char>> expected, got;
  config.GetAsPathList(expected);
  loaded.GetAsPathList(got);
  ASSERT_EQ(got.GetCount(), expected.GetCount());
  for (int i = 0; i < got.GetCount(); ++i) {
    EXPECT_STREQ(got.Element(i)->GetString().c_str(), expected.Element(i)->GetString().c_str());
  }

  // A list that cannot be read leaves the tree as it was.
  TFile::Delete(name, false, true);
  EXPECT_THROW(loaded.LoadFromPathList(name), TException);
  // The list still holds the earlier paths. An unchanged count shows both that the tree was kept
  // and that GetAsPathList replaces the list's content instead of adding to it.
  loaded.GetAsPathList(got);
  EXPECT_EQ(got.GetCount(), expected.GetCount());
}

TEST(TConfig, FailedSaveIsPostedOrRethrown) {
  // A file where the target's folder should be: neither the folder nor the
  // file can be made.
  TFileName const blocker = TempFile("carvossa-config-blocker");
  WriteFile(blocker, "x");
  TFileName const name(blocker.GetName().c_str(), "main_kv.ini");
  TConfig config("Main", TConfig::M_None);
  config.SetValue(1, "a");

  EXPECT_THROW(config.Save(name, true), TException);

  MSG msg;
  // Takes leftovers from the thread's queue so that the message found later can only come from the
  // Save below. Each one is claimed, which gives its exception an owner that frees it.
  while (PeekMessageA(&msg, nullptr, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE))
    ClaimPostedException(msg.lParam);
  // The second argument chooses the way a failure is reported: true throws to the caller, false
  // posts the exception to the message queue and returns normally.
  EXPECT_NO_THROW(config.Save(name, false));
  ASSERT_TRUE(
      PeekMessageA(&msg, nullptr, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE));
  std::unique_ptr<TException> const posted = ClaimPostedException(msg.lParam);
  ASSERT_TRUE(posted);
  char full[MAX_PATH * 2] = {};
  // The exception's text is narrow while the file name is wide. Passing one byte less than the
  // buffer has keeps the final zero as a terminator.
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t const*>(name.GetName().c_str()), -1, full,
                      sizeof full - 1, nullptr, nullptr);
  EXPECT_EQ(std::string(posted->GetText()), std::string(full) + "\r\n" + GetStaticString(18036));
  EXPECT_FALSE(
      PeekMessageA(&msg, nullptr, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE));
  TFile::Delete(blocker, false, true);
}

TEST(TConfig, RestoreConfigLevelPutsTheTreeBackAfterAnException) {
  TConfig config("Main", TConfig::M_None);
  config.MoveDown("Outer");
  TConfigKey* const outer = config.GetCurrentKey();
  try {
    // The object needs a name: a temporary would be destroyed at the end of the statement and
    // would restore the level before the moves. Here its destructor runs while the exception
    // unwinds, two groups further down.
    RestoreConfigLevel const keep(config);
    config.MoveDown("Player");
    config.MoveDown("Deeper");
    throw 7;
  } catch (int) {
  }
  EXPECT_EQ(outer, config.GetCurrentKey());
  {
    RestoreConfigLevel const keep(config);
    config.MoveToRoot();
  }
  EXPECT_EQ(outer, config.GetCurrentKey());
}
