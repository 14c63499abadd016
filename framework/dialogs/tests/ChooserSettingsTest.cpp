/*
 * Checks that fonts and custom colours survive being written to a TConfig and read back, and which
 * folders the folder chooser accepts as its start. Each settings test builds its own TConfig, so
 * none depends on stored values of another.
 */
#include "framework/dialogs/ChooserSettings.h"
#include "framework/valueedit/FolderChooser.h"

#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(ChooserSettingsTest, FontFromAnEmptyGroupIsTheDefault) {
  TConfig config("Root", TConfig::EMode(0));
  LOGFONTA font;
  // Filled with a pattern so that a checked field ReadFont failed to set would show up.
  std::memset(&font, 0x55, sizeof font);
  ReadFont(config, "Font", 0, font);
  EXPECT_EQ(font.lfHeight, -8);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfItalic | font.lfUnderline | font.lfStrikeOut, 0);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(font.lfQuality, PROOF_QUALITY);
  EXPECT_STREQ(font.lfFaceName, "Small Fonts");
  EXPECT_FALSE(config.ExistGroup("Font")) << "reading must not create the group";
}

TEST(ChooserSettingsTest, FontRoundTripsThroughItsGroup) {
  TConfig config("Root", TConfig::EMode(0));
  TConfigKey* const root = config.GetCurrentKey();
  LOGFONTA written;
  InitLogicalFont(written);
  written.lfHeight = -13;
  written.lfWeight = 700;
  written.lfItalic = 1;
  // Any non-zero value counts as struck out: 9 is written, 1 is read back. Italic and strikeout
  // without underline make the Flags value 5.
  written.lfStrikeOut = 9;
  std::strcpy(written.lfFaceName, "Courier New");
  WriteFont(config, "Fonts", 2, written);
  EXPECT_EQ(config.GetCurrentKey(), root);
  ASSERT_TRUE(config.MoveDownIfExist("Fonts", 2));
  EXPECT_EQ(config.GetValue(0, "Flags"), 5);
  config.MoveToRoot();
  LOGFONTA read;
  ReadFont(config, "Fonts", 2, read);
  EXPECT_EQ(config.GetCurrentKey(), root);
  EXPECT_EQ(read.lfHeight, -13);
  EXPECT_EQ(read.lfWeight, 700);
  EXPECT_EQ(read.lfItalic, 1);
  EXPECT_EQ(read.lfUnderline, 0);
  EXPECT_EQ(read.lfStrikeOut, 1);
  EXPECT_STREQ(read.lfFaceName, "Courier New");
}

TEST(ChooserSettingsTest, LongFaceNameIsCutToTheField) {
  TConfig config("Root", TConfig::EMode(0));
  // The name is set directly at the root, where ReadFont looks when the group is null. Of the 40
  // characters 31 remain, as LF_FACESIZE is 32 with the terminator.
  config.SetValue(std::string(40, 'x').c_str(), "Name");
  LOGFONTA font;
  ReadFont(config, nullptr, 0, font);
  EXPECT_EQ(std::string(font.lfFaceName), std::string(LF_FACESIZE - 1, 'x'));
}

TEST(ChooserSettingsTest, CustomColoursRoundTrip) {
  TColor* const table = GetCustomColors();
  EXPECT_EQ(table[0].GetStoredValue(), 0x0000FFu);
  EXPECT_EQ(table[15].GetStoredValue(), 0xA4A0A0u);
  // The table is shared by the whole program, so its colours are put back at the end.
  TColor saved[kCustomColorCount];
  std::copy(table, table + kCustomColorCount, saved);
  TConfig config("Root", TConfig::EMode(0));
  table[3] = TColor(COLORREF(0x123456));
  WriteCustomColors(config);
  table[3] = TColor(COLORREF(0));
  // Entry 4 was not changed before the write, so reading must replace this zero with its initial
  // colour.
  table[4] = TColor(COLORREF(0));
  ReadCustomColors(config);
  EXPECT_EQ(table[3].GetStoredValue(), 0x123456u);
  EXPECT_EQ(table[4].GetStoredValue(), 0xFF0000u);
  ASSERT_TRUE(config.MoveDownIfExist("CustomColors"));
  EXPECT_EQ(config.GetValue(0ul, "C", 15), 0xA4A0A0ul);
  std::copy(saved, saved + kCustomColorCount, table);
}

TEST(ChooserSettingsTest, FolderChooserStartsOnlyAtAnExistingFolderThatFits) {
  FileTestFolder folder;
  std::wstring const existing(folder.Path().begin(), folder.Path().end());
  // More than 300 characters, beyond MAX_PATH's 260.
  std::wstring const tooLong = existing + L"\\" + std::wstring(300, L'a');
  auto start = [](std::wstring const& text) {
    return std::string(
        FolderChooserStart(reinterpret_cast<unsigned short const*>(text.c_str())).c_str());
  };
  EXPECT_EQ(start(existing), folder.Path());
  // A bare drive gains its backslash, which makes it the root and not the drive's current folder.
  EXPECT_EQ(start(L"C:"), "C:\\");
  EXPECT_EQ(start(existing + L"\\none"), "");
  EXPECT_EQ(start(tooLong), "");
  EXPECT_EQ(start(L""), "");
  EXPECT_EQ(std::string(FolderChooserStart(nullptr).c_str()), "");
}

} // namespace
