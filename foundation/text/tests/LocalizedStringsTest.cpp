/*
 * Tests message texts from their lookup by id to their formatting into strings and buffers. The
 * fixture starts and ends each of its tests without a string table, so a test sees the built-in
 * texts until it registers a block through NotifyStringTable. The table is used in place, so the
 * vector or mapping behind it has to outlive its use. Further tests cover static strings and
 * germs, the choice of a language's table, and packed dates. Two loops with fixed seeds feed
 * damaged tables and random formats to the same functions.
 */
#include "foundation/text/LocalizedStrings.h"
#include "foundation/files/InitResourceStrings.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/BuildString.h"
#include "foundation/text/MessageIds.h"
#include "foundation/text/TStaticString.h"
#include "foundation/text/TStringGerm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::string DataPath(char const* relative) {
  return SourceTreePath(std::string("foundation/text/tests/data/") + relative);
}

std::vector<char> ReadFile(char const* relative) {
  std::ifstream in(DataPath(relative), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // ADD_FAILURE doesn't stop the test, so a caller still gets the empty vector and has to assert
  // on it before relying on its contents.
  if (bytes.empty()) {
    ADD_FAILURE() << "no test data at " << DataPath(relative);
  }
  return bytes;
}

// Only reinterprets the bytes. The result points into the vector and is good as long as the vector
// is neither destroyed nor resized.
TStringEntry const* AsTable(std::vector<char> const& bytes) {
  return reinterpret_cast<TStringEntry const*>(bytes.data());
}

// Every test leaves the process without a table.
class LocalizedStrings : public ::testing::Test {
protected:
  // Clearing here as well as in TearDown keeps a table left by code outside this fixture from
  // hiding the built-in texts.
  void SetUp() override { NotifyStringTable(nullptr, 0); }
  void TearDown() override { NotifyStringTable(nullptr, 0); }
};

TEST_F(LocalizedStrings, EveryNamedMessageHasABuiltInText) {
  // With a table registered, the lookups below would answer from it and say nothing about the
  // built-in texts.
  ASSERT_FALSE(HasStringTable());
  for (TFoundationMessage id : kFoundationMessages) {
    char const* text = GetStaticString(id);
    EXPECT_STRNE(text, "***") << id;
    EXPECT_STRNE(text, "") << id;
  }
}

TEST_F(LocalizedStrings, BuiltInTextsWithoutTable) {
  EXPECT_FALSE(HasStringTable());
  EXPECT_STREQ(GetStaticString(18012), "File error");
  EXPECT_STREQ(GetStaticString(18000), "%s\nAn error occurred. This file could not be opened.");
  EXPECT_STREQ(GetStaticString(18029), "Undo: ");
  EXPECT_STREQ(GetStaticString(18031), " cents");
  EXPECT_STREQ(GetStaticString(18036),
               "An error has occured. The file could not be written successfully.");
  // Texts that only string files carry, and that the test program's resources
  // lack, fall back to the marker.
  EXPECT_STREQ(GetStaticString(18027), "***");
  // Then the program module's own texts, loaded once and kept.
  char const* moduleText = GetStaticString(30001);
  EXPECT_STREQ(moduleText, "Text of the program module");
  // Compares pointers, not characters: the second lookup has to return the very text that the
  // first one loaded.
  EXPECT_EQ(GetStaticString(30001), moduleText);
}

TEST_F(LocalizedStrings, LooksUpTheStringFile) {
  std::vector<char> const file = ReadFile("english.str");
  ASSERT_EQ(file.size(), 129u);
  ASSERT_TRUE(NotifyStringTable(AsTable(file), file.size()));
  EXPECT_TRUE(HasStringTable());
  EXPECT_STREQ(GetStaticString(20001), "Hello");
  EXPECT_STREQ(GetStaticString(18000), "Cannot open %s");
  // Ids sort as signed numbers.
  EXPECT_STREQ(GetStaticString(-5), "negative");
  // A table replaces the built-in texts entirely: a missing id is empty.
  EXPECT_STREQ(GetStaticString(19999), "");
  EXPECT_STREQ(GetStaticString(18012), "");
  // Texts point into the table, nothing is copied.
  char const* text = GetStaticString(20001);
  EXPECT_GE(text, file.data());
  EXPECT_LT(text, file.data() + file.size());
}

TEST_F(LocalizedStrings, DamagedStringFilesAreRefused) {
  std::vector<char> const good = ReadFile("english.str");
  // A good table goes in first, so the loop also shows that refusing a block drops the table
  // registered before it, instead of leaving that one in use.
  ASSERT_TRUE(NotifyStringTable(AsTable(good), good.size()));
  char const* const damaged[] = {"damaged/count-past-end.str", "damaged/offset-outside.str",
                                 "damaged/unterminated.str", "damaged/unsorted.str",
                                 "damaged/short-header.str"};
  for (char const* name : damaged) {
    std::vector<char> const file = ReadFile(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_FALSE(NotifyStringTable(AsTable(file), file.size())) << name;
    // The program goes on with the built-in texts.
    EXPECT_FALSE(HasStringTable()) << name;
    EXPECT_STREQ(GetStaticString(18012), "File error") << name;
  }
  // The size is what bounds the table, not the file behind it.
  EXPECT_FALSE(NotifyStringTable(AsTable(good), good.size() - 20));
}

TEST_F(LocalizedStrings, EmptyTables) {
  // A block of just two words with a count of 0 is a valid table. It still replaces the built-in
  // texts, so 18012 gives an empty text and not "File error".
  std::int32_t const empty[2] = {0, -3};
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(empty), sizeof empty));
  EXPECT_STREQ(GetStaticString(18012), "");
}

TEST_F(LocalizedStrings, StaticStringsResolveOnce) {
  std::vector<char> const file = ReadFile("english.str");
  // 0x10000 is still an id; 0x10001 is a pointer and is never read here.
  TStaticString last(0x10000);
  EXPECT_TRUE(last.IsId());
  char const* pointer = reinterpret_cast<char const*>(std::uintptr_t(0x10001));
  // The address is compared but not read, as nothing need be mapped there. An EXPECT_STREQ here
  // would dereference it.
  EXPECT_EQ(GetStaticString(pointer), pointer);

  // Resolved without a table, an id is lost for good.
  TStaticString early(20001);
  // The first GetString replaces the id by the marker's text. The table registered next does
  // contain 20001, yet the object no longer has an id to look up.
  EXPECT_STREQ(early.GetString(), "***");
  ASSERT_TRUE(NotifyStringTable(AsTable(file), file.size()));
  EXPECT_STREQ(early.GetString(), "***");

  TStaticString late(20001);
  EXPECT_STREQ(static_cast<char const*>(late), "Hello");
  EXPECT_FALSE(late.IsId());
  // Only the registration ends here. The vector named file lives on, which is what keeps the
  // pointer held by late readable.
  NotifyStringTable(nullptr, 0);
  // It keeps the pointer into the table it was resolved from.
  EXPECT_STREQ(late.GetString(), "Hello");
  EXPECT_STREQ(TStaticString("plain").GetString(), "plain");
  // Out-of-range ids cannot pass for pointers.
  EXPECT_TRUE(TStaticString(-7).IsId());
}

TEST_F(LocalizedStrings, CopyStringStaysInItsBuffer) {
  char buffer[6];
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 5 leaves room for four characters and the terminator, so "File error" is cut to
  // "File". The sixth byte keeps its 'x', which shows that nothing was written past the given
  // size.
  CopyString(buffer, 5, 18012);
  EXPECT_STREQ(buffer, "File");
  EXPECT_EQ(buffer[5], 'x');
  char const* text = "abc";
  EXPECT_STREQ(CopyString(buffer, sizeof buffer, text), "abc");
}

TEST_F(LocalizedStrings, BuildStringFormatsWithTheArgumentsGiven) {
  // Wrapping the result in std::string makes the comparison one of characters, where comparing two
  // char pointers would compare addresses.
  EXPECT_EQ(std::string(BuildString(18019, "C:")),
            "There is not enough disk space on partition C:.");
  TString<unsigned short> const wide("D:");
  EXPECT_EQ(std::string(BuildString(18019, wide)),
            "There is not enough disk space on partition D:.");
  EXPECT_EQ(std::string(BuildString(18019, L"E:")),
            "There is not enough disk space on partition E:.");
  // Static strings and germs pass as their texts.
  EXPECT_EQ(std::string(BuildString(18019, TStaticString("F:"))),
            "There is not enough disk space on partition F:.");

  std::vector<char> const file = ReadFile("english.str");
  ASSERT_TRUE(NotifyStringTable(AsTable(file), file.size()));
  // The table's text for 18019 takes a number and then a text, so swapped or missing arguments
  // give it back as it stands. In "100% sure" the piece "% s" reads as a text conversion with a
  // space flag, which the number 1 doesn't fit. A text without conversions ignores a surplus
  // argument.
  struct Case {
    TString<char> result;
    char const* expected;
  } const cases[] = {
      {BuildString(18019, 12, "E:"), "Only 12 bytes left on E:"},
      // Arguments that do not fit the text's conversions leave it unformatted.
      {BuildString(18019, "E:", 12), "Only %d bytes left on %s"},
      {BuildString(18019, 12), "Only %d bytes left on %s"},
      {BuildString(18000), "Cannot open %s"},
      {BuildString(20002, 1), "Count%n"},
      {BuildString(20003, 1), "100% sure"},
      {BuildString(20001, "unused"), "Hello"},
      {BuildString(19999, "x"), ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(std::string(c.result), c.expected);
  }
}

TEST_F(LocalizedStrings, FormatCheckedTextFollowsTheRuntime) {
  TString<unsigned short> const wideC("c");
  // A star takes an argument of its own: {4, 7, 2, "abcdef"} gives width 4 for the 7 and precision
  // 2 for the text, hence "   7|ab". With %hd, 70000 keeps its low 16 bits, 70000 - 65536 = 4464.
  // The wide text goes to %s and the 8-bit one to %S, so either width of text is accepted by both.
  // One misfit leaves the whole format unformatted, including conversions before it that had their
  // argument.
  struct Case {
    char const* format;
    std::vector<TFormatArgument> args;
    char const* expected;
  } const cases[] = {
      {"%5d|%-4s|%%|%x", {42, "ab", 255u}, "   42|ab  |%|ff"},
      {"%.2f %e", {2.5, 1.0}, "2.50 1.000000e+000"},
      {"%*d|%.*s", {4, 7, 2, "abcdef"}, "   7|ab"},
      {"%I64d %lld", {1LL << 40, -3LL}, "1099511627776 -3"},
      {"%c%C%s%S", {'a', 'b', wideC, "d"}, "abcd"},
      {"%ld %hd", {70000L, 70000}, "70000 4464"},
      // A number where a text is expected would be read as a pointer.
      {"%s", {5}, "%s"},
      {"%d", {"text"}, "%d"},
      {"%*d", {"x", 1}, "%*d"},
      {"%d %d", {1}, "%d %d"},
      {"%hhd", {1}, "%hhd"},
      {"%q", {1}, "%q"},
      {"ends with %", {1}, "ends with %"},
      {"%-", {1}, "%-"},
  };
  for (Case const& c : cases) {
    TString<char> const result =
        FormatCheckedText(c.format, c.args.data(), static_cast<int>(c.args.size()));
    EXPECT_EQ(std::string(result), c.expected) << c.format;
  }
  // Longer than any work buffer.
  std::string const longText(5000, 'y');
  TFormatArgument const arg(longText.c_str());
  // The expected result has 5002 characters. EXPECT_TRUE with the size as its message keeps a
  // failure from printing both long texts.
  std::string const result(FormatCheckedText("<%s>", &arg, 1));
  EXPECT_TRUE(result == "<" + longText + ">") << result.size();
}

TEST_F(LocalizedStrings, BufferFormsStayInTheirBuffer) {
  char buffer[12];
  std::memset(buffer, 'x', sizeof buffer);
  // Ten bytes hold nine characters and the terminator, so the text ends after "There is " with its
  // trailing space, and buffer[10] lies just outside the size given.
  BuildString(buffer, 10, 18019, "C:");
  EXPECT_STREQ(buffer, "There is ");
  EXPECT_EQ(buffer[10], 'x');
  // An empty text leaves the buffer as it was.
  std::vector<char> const file = ReadFile("english.str");
  ASSERT_TRUE(NotifyStringTable(AsTable(file), file.size()));
  std::strcpy(buffer, "kept");
  EXPECT_EQ(BuildString(buffer, sizeof buffer, 19999, 1), buffer);
  EXPECT_STREQ(buffer, "kept");
  // The pointer variable holds an id instead of an address. Passing its address lets BuildString
  // store the resolved text back in it, so afterwards both the buffer and the variable give
  // "Hello".
  char const* text = reinterpret_cast<char const*>(std::uintptr_t(20001));
  EXPECT_STREQ(BuildString(buffer, sizeof buffer, &text), "Hello");
  EXPECT_STREQ(text, "Hello");
}

TEST_F(LocalizedStrings, StringGerms) {
  TStringGerm empty;
  EXPECT_FALSE(empty.IsValid());
  // Message id 0 counts as no text at all, the same as a germ made without an argument.
  EXPECT_FALSE(TStringGerm(0L).IsValid());

  TStringGerm byId(18012L);
  EXPECT_EQ(byId.GetKind(), TStringGerm::SG_MessageId);
  // This call changes the germ: it resolves the id and keeps the text pointer, which is why the
  // kind differs before and after.
  EXPECT_STREQ(byId.GetString(), "File error");
  EXPECT_EQ(byId.GetKind(), TStringGerm::SG_TextPointer);

  TStringGerm byPointer(TStaticString("static"));
  EXPECT_STREQ(static_cast<char const*>(byPointer), "static");
  // A static string that still holds an id stays an id.
  TStringGerm fromId(TStaticString(18029));
  EXPECT_STREQ(fromId.GetString(), "Undo: ");

  TString<char> source("shared");
  TStringGerm owned(source);
  // The germ has to keep the characters it was made from, even though the source string changes
  // afterwards.
  source.Append("!");
  EXPECT_STREQ(owned.GetString(), "shared");

  TStringGerm* first = new TStringGerm(owned);
  TStringGerm copy(*first);
  // The copy must still hold the text once the germ it was copied from is gone, so it can't merely
  // borrow from that germ.
  delete first;
  EXPECT_STREQ(copy.GetString(), "shared");

  // Self-assignment must not release the text before taking it over again.
  copy = copy;
  EXPECT_STREQ(copy.GetString(), "shared");
  copy = 18030L;
  EXPECT_STREQ(copy.GetString(), "Do: ");
  copy = TString<char>("again");
  // The new value is built from the germ's own text. The temporary string is complete before the
  // assignment runs, so the germ may then let go of its old text.
  copy = TString<char>(copy.GetString());
  EXPECT_STREQ(copy.GetString(), "again");
  copy = TStaticString("plain");
  EXPECT_STREQ(copy.GetString(), "plain");
  EXPECT_EQ(copy.GetKind(), TStringGerm::SG_TextPointer);
}

TEST_F(LocalizedStrings, SelectLanguageTable) {
  // Directory: German (7) at 40, English (9) at 28, French (12) at 52.
  std::uint32_t const dir[] = {3, 7, 40, 9, 28, 12, 52, 0, 0, 0, 0, 0, 0, 0, 0};
  std::size_t offset = 0;
  std::size_t size = 0;
  ASSERT_TRUE(SelectLanguageTable(dir, sizeof dir, 12, &offset, &size));
  EXPECT_EQ(offset, 52u);
  EXPECT_EQ(size, sizeof dir - 52);
  // Language 17 isn't in the directory, so the English table at 28 is chosen.
  ASSERT_TRUE(SelectLanguageTable(dir, sizeof dir, 17, &offset, &size));
  EXPECT_EQ(offset, 28u);
  // A directory longer than the data, or an offset outside it.
  EXPECT_FALSE(SelectLanguageTable(dir, 20, 12, &offset, &size));
  std::uint32_t const outside[] = {1, 9, 400};
  EXPECT_FALSE(SelectLanguageTable(outside, sizeof outside, 9, &offset, &size));
}

TEST_F(LocalizedStrings, DateStrings) {
  // 14 December 2026: day 14, month 12, year 46 after 1980.
  unsigned short const date = static_cast<unsigned short>(14 | (12 << 5) | (46 << 9));
  EXPECT_EQ(std::string(GetDateString(date)), "14/12/2026");
  unsigned short const first = static_cast<unsigned short>(1 | (1 << 5));
  EXPECT_EQ(std::string(GetDateString(first)), "01/01/1980");
  // Not a date: the fields as they stand.
  EXPECT_EQ(std::string(GetDateString(0)), "00/00/1980");
  // Six bytes take "14/12" and its terminator, so the year is cut off.
  char small[6];
  EXPECT_STREQ(GetDateString(date, small, sizeof small), "14/12");
}

} // namespace

namespace {

// Damaged copies of the string file: every one that is taken must answer every
// id with a terminated text inside the block.
TEST_F(LocalizedStrings, RandomDamageNeverLeadsOutsideTheTable) {
  std::vector<char> const good = ReadFile("english.str");
  ASSERT_FALSE(good.empty());
  // The fixed seed gives the same damaged copies on every run, so a failing round can be repeated.
  std::mt19937 random(1234);
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> bytes(good);
    int const changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    // Drops 0 to 2 bytes from the end, so blocks cut short are tried along with changed bytes.
    bytes.resize(bytes.size() - random() % 3);
    if (!NotifyStringTable(AsTable(bytes), bytes.size())) {
      continue;
    }
    ++taken;
    for (int id : {-5, 18000, 18019, 20001, 20002, 20003, 0, 99999}) {
      char const* text = GetStaticString(id);
      // An empty text is the answer for a missing id and need not lie in the block, so the address
      // checks below apply to other texts.
      if (*text == 0) {
        continue;
      }
      ASSERT_GE(text, bytes.data());
      // The terminator itself has to lie inside the block, hence a strict comparison of its
      // address with the end.
      ASSERT_LT(text + std::strlen(text), bytes.data() + bytes.size());
    }
    // The bytes vector is destroyed at the end of the round, so its table has to be unregistered
    // before that.
    NotifyStringTable(nullptr, 0);
  }
  // If every damaged copy were refused, the checks in the loop would never run and the test would
  // pass without having shown anything.
  EXPECT_GT(taken, 0);
}

// Formats made of random conversion pieces never read past the arguments.
TEST_F(LocalizedStrings, RandomFormatsUseOnlyTheArgumentsGiven) {
  char const* const pieces[] = {"%d",   "%s",     "%S", "%*d", "%.*s", "%x", "%I64d",
                                "%ld",  "%c",     "%f", "%p",  "%n",   "%%", "%",
                                "%-5s", "%0*.*f", "ab", " ",   "%ls"};
  std::mt19937 random(99);
  TString<unsigned short> const wide("w");
  // One argument of each sort: number, 8-bit text, floating point, wide text and plain pointer. Up
  // to three are drawn against up to five pieces, so many formats ask for more than they get.
  TFormatArgument const kinds[] = {TFormatArgument(7), TFormatArgument("text"),
                                   TFormatArgument(2.5), TFormatArgument(wide),
                                   TFormatArgument(static_cast<void const*>(&random))};
  for (int round = 0; round < 2000; ++round) {
    std::string format;
    int const count = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      format += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    std::vector<TFormatArgument> args;
    int const argCount = static_cast<int>(random() % 4);
    for (int i = 0; i < argCount; ++i) {
      args.push_back(kinds[random() % (sizeof kinds / sizeof kinds[0])]);
    }
    TString<char> const result = FormatCheckedText(format.c_str(), args.data(), argCount);
    // Only the refused formats have a result known beforehand, the format itself. For those that
    // fit, the test is that formatting them runs through without a fault.
    if (!FormatFitsArguments(format.c_str(), args.data(), argCount)) {
      EXPECT_EQ(std::string(result), format);
    }
  }
}

} // namespace

TEST_F(LocalizedStrings, StringFileOfSeveralLanguages) {
  std::vector<char> const table = ReadFile("english.str");
  char folder[MAX_PATH];
  DWORD const length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  ASSERT_GT(length, 0u);
  *std::strrchr(folder, '\\') = '\0';
  // The file goes into the test program's own folder, while InitResourceStrings below gets just
  // its name, in 16-bit characters. The two spellings have to stay the same.
  std::string const path = std::string(folder) + "\\SeveralLanguages.str";
  unsigned short const name[] = {'S', 'e', 'v', 'e', 'r', 'a', 'l', 'L', 'a', 'n', 'g',
                                 'u', 'a', 'g', 'e', 's', '.', 's', 't', 'r', 0};
  // Each directory is five words, 20 bytes, so the table written after it starts at offset 20 and
  // the file has 149 bytes. The German offset 999 lies outside too, but does no harm as that entry
  // isn't chosen. A count of 1000 would need 8004 bytes of directory.
  struct Case {
    std::vector<std::uint32_t> directory;
    long language;
    bool found;
  } const cases[] = {
      {{2, 12, 20, 9, 20}, 12, true},     // the language asked for
      {{2, 7, 999, 9, 20}, 12, true},     // English when the language is missing
      {{2, 7, 20, 12, 20000}, 12, false}, // an offset outside the file
      {{1000, 9, 20, 0, 0}, 9, false},    // a directory past the end
  };
  for (Case const& c : cases) {
    {
      // The inner block closes the stream, so the whole file is on disk before it is mapped.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<char const*>(c.directory.data()),
                static_cast<std::streamsize>(c.directory.size() * 4));
      out.write(table.data(), static_cast<std::streamsize>(table.size()));
    }
    NotifyStringTable(nullptr, 0);
    TMemoryMappedFile* mapping = InitResourceStrings(nullptr, c.language, name, NotifyStringTable);
    EXPECT_EQ(mapping != nullptr, c.found) << c.directory[1];
    EXPECT_EQ(HasStringTable(), c.found);
    if (c.found) {
      EXPECT_STREQ(GetStaticString(20001), "Hello");
    }
    // The registered table lies in the mapping, so it's unregistered before the mapping is
    // deleted. For the refused files the pointer is null and the delete does nothing.
    NotifyStringTable(nullptr, 0);
    delete mapping;
  }
  // Each mapping is deleted by now. Windows doesn't delete a file that is still mapped.
  std::remove(path.c_str());
}
