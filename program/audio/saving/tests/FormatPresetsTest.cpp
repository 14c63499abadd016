/*
 * Checks that format macros keep their values through saving and loading, notice changes and
 * withstand damaged files, and that preset catalogues find a block by its bytes. Macro files go
 * through the tagged streams as well as the macro's own methods, so the stored tags are tested
 * directly. Presets are real files below the program's folder; Put records their root in Made, and
 * TearDown removes that tree.
 */
#include "program/audio/saving/FormatPresets.h"

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/StringUtilities.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace AudioTest;

class FormatPresets : public TAudioFilesTest {
protected:
  void TearDown() override {
    if (!Made.empty()) {
      // Made is set only by Put, so tests that wrote no preset skip the removal.
      RemoveTree(Made);
      // The folders above go only when nothing else is in them.
      std::string const formats = Made.substr(0, Made.find_last_of('\\'));
      // Made ends in Presets\\FileFormat\\TestType, so this removes FileFormat and the next call
      // Presets. The inner one goes first, as a folder that still holds another cannot be removed.
      RemoveDirectoryA(formats.c_str());
      RemoveDirectoryA(formats.substr(0, formats.find_last_of('\\')).c_str());
    }
    TAudioFilesTest::TearDown();
  }
  // Empties the folder depth first and then removes it. A folder that does not exist yields no
  // search handle and is passed over.
  static void RemoveTree(std::string const& folder) {
    WIN32_FIND_DATAA data;
    HANDLE const find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string const name = data.cFileName;
        // Following these two entries would recurse into the same folder or climb to its parent.
        if (name == "." || name == "..")
          continue;
        std::string const path = folder + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else {
          // DeleteFileA refuses read-only files, so the attributes are reset first.
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find, &data));
      // An open search can keep the folder from being removed, so it is closed before that.
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }
  // A preset file of the type's catalogue below the program's folder.
  void Put(std::string const& relative, Bytes const& content) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string const program = std::string(path).substr(0, std::string(path).find_last_of('\\'));
    std::string const type = program + "\\Presets\\FileFormat\\TestType";
    // Recorded before anything is created, so TearDown cleans up even after a write that fails.
    Made = type;
    std::string const full = type + "\\" + relative;
    // Begins at the backslash after the program's folder and looks for the next ones. For
    // "Compression\\a.cmp" it makes Presets, FileFormat, TestType and Compression in that order.
    for (std::size_t at = program.size(); (at = full.find('\\', at + 1)) != std::string::npos;)
      CreateDirectoryA(full.substr(0, at).c_str(), nullptr);
    WriteBytes(full, content);
  }
  // Widens one character at a time, which is right for the plain ASCII names used here.
  static TString<unsigned short> Wide(char const* text) {
    TString<unsigned short> out;
    for (; *text; ++text)
      out += static_cast<unsigned short>(*text);
    return out;
  }
  static bool AreEqualText(TString<unsigned short> const& a, TString<unsigned short> const& b) {
    return AreEqual(a.c_str(), b.c_str());
  }
  std::string Made;
};

TEST_F(FormatPresets, AMacroWithoutCompressionWritesNoBlockAndReadsNone) {
  TFileFormatConfig macro;
  macro.TypeName = "Wave";
  macro.Channels = 2;
  macro.Resolution = -32;
  macro.SampleRate = 48000;
  macro.Save(Name(Path("plain.mff")), false, false);
  {
    TTaggedInputStream in(true, Name(Path("plain.mff")), true);
    ASSERT_TRUE(in.MoveDown("pre"));
    EXPECT_EQ(in.GetBinarySize("cmp"), 0);
    EXPECT_EQ(std::string(in.GetValue("", "typ").c_str()), "Wave");
    // The resolution is signed, and the minus has to survive storage.
    EXPECT_EQ(in.GetValue(0, "bit"), -32);
  }
  TFileFormatConfig loaded;
  // A byte the file does not hold, to show that Load leaves the block alone when none is stored.
  loaded.Compression = {7};
  ASSERT_TRUE(loaded.Load(Name(Path("plain.mff")), false));
  EXPECT_EQ(loaded.Compression, std::vector<std::uint8_t>{7}); // kept: the file has none
  EXPECT_EQ(loaded.Channels, 2);
  EXPECT_EQ(loaded.SampleRate, 48000);
  EXPECT_EQ(loaded.Resolution, -32);
}

TEST_F(FormatPresets, MacrosDifferingOnlyInBlockBytesCountAsModified) {
  TFileFormatConfig macro;
  macro.TypeName = "MP3";
  macro.Channels = 1;
  macro.Resolution = 16;
  macro.SampleRate = 44100;
  macro.Compression = {1, 2, 3};
  macro.Save(Name(Path("m.mff")), false, true);
  EXPECT_FALSE(macro.IsModified());
  macro.Compression[1] = 9;
  EXPECT_TRUE(macro.IsModified());
  // Putting the old byte back clears the modified state, so the answer comes from comparing
  // contents and not from a flag set by a change.
  macro.Compression[1] = 2;
  EXPECT_FALSE(macro.IsModified());
  macro.TypeName = "mp3"; // case counts
  EXPECT_TRUE(macro.IsModified());
}

TEST_F(FormatPresets, ValuesNoFormatCanHaveAreIgnoredAndDamageNeverRaises) {
  // Has to exist before the first Load, since the last check of the test looks at the boxes it
  // collected.
  ProgramTest::TBoxRecorder boxes; // a damaged preset is told in a box
  {
    TTaggedOutputStream out(true, "FileFormat");
    out.MoveDown("pre");
    out.SetValue("Wave", "typ");
    // The type name is usable, but the three numbers are not, so the load has to take the one and
    // ignore the others.
    out.SetValue(7, "ch");
    out.SetValue(13, "bit");
    out.SetValue(-5, "sr");
    out.MoveUp();
    out.SaveAs(Name(Path("odd.mff")));
  }
  TFileFormatConfig odd;
  // Valid values that differ from the stored ones, so a field that was kept can be told from one
  // that was read.
  odd.Channels = 2;
  odd.Resolution = 24;
  odd.SampleRate = 96000;
  odd.Load(Name(Path("odd.mff")), false);
  EXPECT_EQ(odd.Channels, 2);
  EXPECT_EQ(odd.Resolution, 24);
  EXPECT_EQ(odd.SampleRate, 96000);
  EXPECT_EQ(std::string(odd.TypeName.c_str()), "Wave");
  // Seeded damage of a good macro: loading answers, warns at most, and
  // leaves only values a format can have.
  TFileFormatConfig good;
  good.TypeName = "AIFF";
  good.Channels = 2;
  good.Resolution = 16;
  good.SampleRate = 44100;
  good.Compression = {4, 5, 6, 7};
  good.Save(Name(Path("good.mff")), false, false);
  Bytes const bytes = ReadBytes(Path("good.mff"));
  // A fixed start makes every run damage the same bytes, so a failing round can be repeated.
  std::uint32_t state = 119;
  for (int round = 0; round < 300; ++round) {
    // Starts from the good bytes each time; damage does not add up over the rounds and touches at
    // most three places.
    Bytes damaged = bytes;
    for (int i = 0; i < 3; ++i) {
      state = state * 1664525u + 1013904223u;
      // The upper bits choose the place and the top byte is the new value; the unsigned arithmetic
      // simply wraps.
      damaged[(state >> 8) % damaged.size()] = static_cast<std::uint8_t>(state >> 24);
    }
    WriteBytes(Path("fuzz.mff"), damaged);
    TFileFormatConfig macro;
    macro.Channels = 1;
    macro.Resolution = 16;
    macro.SampleRate = 8000;
    macro.Load(Name(Path("fuzz.mff")), false);
    EXPECT_TRUE(macro.Channels == 1 || macro.Channels == 2) << round;
    EXPECT_GT(macro.SampleRate, 0) << round;
    // A damaged length must not produce a block of more than 1,048,576 bytes.
    EXPECT_LE(macro.Compression.size(), 1u << 20) << round;
  }
  // Fails if all the damage was passed over without telling the user.
  EXPECT_FALSE(boxes.Boxes.empty());
}

TEST_F(FormatPresets, CataloguesFindABlockByContentAndLeaveOutTheLastFile) {
  Put("Compression\\a.cmp", Hex("01 02"));
  Put("Compression\\sub\\b.cmp", Hex("03 04"));
  Put("Compression\\__last__.cmp", Hex("03 04"));
  Put("Compression\\sub\\__last__.cmp", Hex("05"));
  Put("Compression\\x.att", Hex("03 04"));
  Put("Attributes\\y.att", Hex("0A"));
  TFormatPresetCatalogue catalogue;
  // A leftover folder, to show that the first load for a type clears it.
  catalogue.LastSaveFolder = Name(Path("somewhere"));
  LoadCompressionPresetCatalogue(catalogue, "TestType");
  EXPECT_TRUE(catalogue.LastSaveFolder.IsEmpty());
  ASSERT_EQ(catalogue.Entries.size(), 3u);
  std::vector<std::uint8_t> const block = {3, 4};
  // Names an entry whose bytes are {1, 2}. The block sought is {3, 4}, so the content has to win
  // over the name and sub\\b.cmp is found.
  TString<unsigned short> const other = Wide("a.cmp");
  TFormatPresetEntry const* found = FindFormatPreset(catalogue, block, &other);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(AreEqualText(found->Name, Wide("sub\\b.cmp")));
  TString<unsigned short> const own = Wide("a.cmp");
  found = FindFormatPreset(catalogue, {1, 2}, &own);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(AreEqualText(found->Name, own));
  // With no matching bytes and no name given, the answer is null.
  EXPECT_EQ(FindFormatPreset(catalogue, {9}, nullptr), nullptr);
  // Read again, as every click of a box does, the catalogue keeps the folder
  // last saved into; another type's catalogue starts at its root again.
  catalogue.LastSaveFolder = Name(Path("sub"));
  LoadCompressionPresetCatalogue(catalogue, "TestType");
  EXPECT_FALSE(catalogue.LastSaveFolder.IsEmpty());
  LoadCompressionPresetCatalogue(catalogue, "OtherType");
  EXPECT_TRUE(catalogue.LastSaveFolder.IsEmpty());
  TFormatPresetCatalogue attributes;
  LoadAttributePresetCatalogue(attributes, "TestType");
  ASSERT_EQ(attributes.Entries.size(), 1u);
  // The file's hex 0A is the single byte 10; the presets below Compression stay out of this
  // catalogue.
  EXPECT_EQ(attributes.Entries[0].Content, std::vector<std::uint8_t>{10});
}

} // namespace
