/*
 * Checks the binding between the program's text positions and the loaded string file. The fixture
 * binds an intact file before each test, and the tests then read texts by position through
 * ProgramText and by id through GetStaticString. Several tests copy the file's bytes, patch the
 * count or an offset in place, and bind or check the copy. The layout they rely on is an 8-byte
 * header with the entry count at byte 4, followed by 8-byte entries that hold an id and then a
 * text offset.
 */
#include "program/shell/LocalizedTexts.h"

#include "foundation/errors/TException.h"
#include "foundation/text/LocalizedStrings.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using ProgramTest::TLanguageFilesTest;

class LocalizedTexts : public TLanguageFilesTest {};

// Copies four bytes in the machine's own byte order, so the position needs no alignment. There is
// no range check: the caller must keep at + 4 within the bytes.
std::uint32_t U32(std::string const& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST_F(LocalizedTexts, EveryNamedPositionHasItsText) {
  for (int i = 0; i < kNamedProgramTextCount; ++i) {
    EXPECT_STRNE(ProgramText(kNamedProgramTexts[i]), "") << kNamedProgramTexts[i];
  }
  EXPECT_STREQ(ProgramText(kTextPresetUntitled), "(No preset)");
  EXPECT_STREQ(ProgramText(kTextPresetFilter), "Presets (*.%s)|*.%s");
}

// The binder counts positions, the foundation looks ids up by halving: both
// hold only when the program's ids open the sorted table.
TEST_F(LocalizedTexts, ProgramPositionsOpenTheTableBelowTheLibrariesIds) {
  // Must hold before the loop, which reads kProgramTextCount entries straight from the bytes.
  ASSERT_GE(static_cast<int>(U32(Strings, 4)), kProgramTextCount);
  for (int position = 0; position < kProgramTextCount; ++position) {
    // Entry n starts at byte 8 + 8 * n with its id, so position 2 is read at byte 24 and must hold
    // kFirstProgramTextId + 2. A gap or a swapped pair would shift the positions after it.
    ASSERT_EQ(U32(Strings, 8 + 8 * position), std::uint32_t(kFirstProgramTextId + position))
        << position;
  }
  EXPECT_GT(U32(Strings, 8 + 8 * kProgramTextCount),
            std::uint32_t(kFirstProgramTextId + kProgramTextCount - 1));
  // The same text is reached by id here and by position elsewhere, which ties the two lookups
  // together.
  EXPECT_STREQ(GetStaticString(kFirstProgramTextId + kTextPresetUntitled), "(No preset)");
  EXPECT_STREQ(GetStaticString(18032), "This file is damaged and cannot be read.");
  EXPECT_STREQ(ProgramText(0), "");
}

TEST_F(LocalizedTexts, ShortTableLeavesLaterPositionsEmpty) {
  // The same file, its count cut to just below the last named position.
  std::string shorter = Strings;
  // Positions run from 0, so a count equal to kTextPresetUntitled makes that very position the
  // first one outside the table.
  std::int32_t const count = kTextPresetUntitled;
  std::memcpy(&shorter[4], &count, sizeof count);
  // This binder accepts the short table, unlike BindStringFile, which throws on a low count in the
  // last test.
  BindLocalizedTexts(shorter.data());
  EXPECT_STREQ(ProgramText(kTextPresetNoName), "Please give the name of the preset to load.");
  EXPECT_STREQ(ProgramText(kTextPresetUntitled), "");
  // With nothing bound, a position that had a text a moment ago reads as empty, not as null.
  // Positions below zero or at the count read the same way.
  BindLocalizedTexts(nullptr);
  EXPECT_STREQ(ProgramText(kTextPresetNoName), "");
  EXPECT_STREQ(ProgramText(-1), "");
  EXPECT_STREQ(ProgramText(kProgramTextCount), "");
}

// The string file comes from disk: the binder checks the count, every
// offset and every terminator before it trusts a position.
TEST_F(LocalizedTexts, DamagedStringFilesFailTheCheck) {
  auto const size = static_cast<unsigned long>(Strings.size());
  EXPECT_TRUE(CheckProgramStringFile(Strings.data(), size));
  struct TCase {
    char const* Fault;
    std::size_t At;
    std::uint32_t Value;
  };
  // Offsets count from the start of the file, so an offset equal to the size points one byte past
  // the last one.
  std::uint32_t const lastOffset = static_cast<std::uint32_t>(Strings.size());
  // Each case overwrites one 32-bit field. The + 4 skips an entry's id to reach its offset: entry
  // 100 has it at byte 812. The huge count also tests the arithmetic, because 8 + 8 * 0x7FFFFFFF
  // is 0x400000000, whose low 32 bits are zero, so a 32-bit sum would look small enough to fit.
  TCase const cases[] = {
      {"count below the program's texts", 4, kProgramTextCount - 1},
      {"count past the file", 4, 0x7FFFFFFFu},
      {"an offset at the file's end", 8 + 8 * 100 + 4, lastOffset},
      {"an offset far outside", 8 + 8 * 2482 + 4, 0xFFFFFFF0u},
  };
  for (TCase const& c : cases) {
    // A fresh copy for each case keeps one fault from hiding the next.
    std::string damaged = Strings;
    std::memcpy(&damaged[c.At], &c.Value, sizeof c.Value);
    EXPECT_FALSE(CheckProgramStringFile(damaged.data(), size)) << c.Fault;
  }
  // The last position's text loses its terminator when the file ends early.
  std::uint32_t const last = U32(Strings, 8 + 8 * (kProgramTextCount - 1) + 4);
  // The size given ends the file exactly where the last text begins, so neither its characters nor
  // its terminator are inside. The bytes themselves stay intact; just the stated size shrinks.
  EXPECT_FALSE(CheckProgramStringFile(Strings.data(), last + 0)) << "cut before the text";
  // One byte less than the 8-byte header, so even the count cannot be read whole.
  EXPECT_FALSE(CheckProgramStringFile(Strings.data(), 7)) << "no header";
  EXPECT_FALSE(CheckProgramStringFile(nullptr, size));
}

TEST_F(LocalizedTexts, TheStartupBinderRefusesAFileThatFailsTheCheck) {
  std::string damaged = Strings;
  std::uint32_t const count = 10;
  std::memcpy(&damaged[4], &count, sizeof count);
  EXPECT_THROW(BindStringFile(damaged.data()), TException);
  // The fixture had bound the intact table before, so an empty text here shows that a refusal also
  // drops the earlier binding.
  EXPECT_STREQ(ProgramText(kTextPresetUntitled), "");
  // A refusal is not final: the next good file binds as usual.
  BindStringFile(Strings.data());
  EXPECT_STREQ(ProgramText(kTextPresetUntitled), "(No preset)");
}

} // namespace
