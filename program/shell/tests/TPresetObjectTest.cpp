/*
 * Checks how a preset object names, saves, loads and records its files, using a small derived kind
 * that holds one number. The fixture gives a test its own scratch folder and a recorder of message
 * boxes, so a silent failure can be told from one that warns. Data goes from Value through Save
 * and WriteState into a tagged file and comes back through Load and RestoreState, mostly into a
 * second object, which shows that it came from disk and not from memory. Failures are provoked
 * with a different kind name, a flipped bit and a write hook.
 */
#include "program/shell/TPresetObject.h"

#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

using ProgramTest::ReadWholeFile;
using ProgramTest::TBoxRecorder;
using ProgramTest::TScratchFolder;
using ProgramTest::WriteWholeFile;

std::string Narrow(TFileName const& name) {
  return TString<char>(name.GetName().c_str()).c_str();
}

std::string Narrow(TString<unsigned short> const& text) {
  return TString<char>(text.c_str()).c_str();
}

// char16_t and unsigned short have the same size on Windows, so a u"" literal can be passed where
// the preset wants unsigned short text.
unsigned short const* Ext(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

// A preset kind with one number, written as a derived class does: the base's
// file name first, then its own values.
class TNumberPreset : public TPresetObject {
public:
  TNumberPreset(std::string const& folder, char const* kind = "NumberPreset",
                char16_t const* extension = u"npr")
      : TPresetObject(kind, TFileName(folder.c_str()), Ext(extension)) {}

  // Reads in the order WriteState writes. When the group with this index is absent it returns
  // false before touching Value or CurrentFile, which leaves the object as it was.
  bool RestoreState(TTaggedInputStream& in, long context, char const* group, int index) override {
    EXPECT_EQ(context, kLoading);
    TGroupVisit const visit(in);
    if (!in.MoveDown(group, index)) {
      return false;
    }
    // The result is ignored, so a block without a stored file name does not keep the number from
    // being read.
    ReadFileName(in, kBaseGroup, index);
    Value = in.GetValue(Value, "v");
    return true;
  }
  void WriteState(TTaggedOutputStream& out, long context, char const* group,
                  int index) const override {
    EXPECT_EQ(context, kSaving);
    TGroupVisit const visit(out);
    out.MoveDown(group, index);
    WriteFileName(out, kBaseGroup, index);
    out.SetValue(Value, "v");
  }

  int Value = 0;
};

// A missing file answers false. INVALID_FILE_ATTRIBUTES has all bits set, so without the first
// comparison a file that does not exist would seem hidden.
bool IsHidden(std::string const& file) {
  DWORD const attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

class PresetObject : public ProgramTest::TLanguageFilesTest {
protected:
  TScratchFolder Folder{"presets"};
  TBoxRecorder Boxes;
};

TEST_F(PresetObject, ConstructorCompletesFolderExtensionAndTitle) {
  // The empty extension is replaced by "fpr", and the relative folder is completed with the
  // application's path.
  TNumberPreset const relative("Presets\\Text-Variables", "Kind", u"");
  EXPECT_EQ(Narrow(relative.Extension), "fpr");
  std::string const program = Narrow(TFileName::GetApplicationPath());
  std::string const folder = Narrow(relative.PresetFolder);
  ASSERT_GT(folder.size(), program.size());
  EXPECT_EQ(folder.substr(0, program.size()), program);
  EXPECT_NE(folder.find("\\Presets\\Text-Variables"), std::string::npos) << folder;
  EXPECT_STREQ(relative.Title.c_str(), "(No preset)");
  EXPECT_TRUE(relative.CurrentFile.IsEmpty());
  EXPECT_STREQ(relative.KindName.c_str(), "Kind");

  TNumberPreset const absolute(Folder.Path());
  EXPECT_EQ(Narrow(absolute.PresetFolder), Folder.Path());
  EXPECT_EQ(Narrow(absolute.Extension), "npr");
  EXPECT_EQ(Narrow(absolute.GetLastFileName()), Folder / "__last__.npr");
  EXPECT_EQ(Narrow(absolute.GetTempFileName(3)), Folder / "__temp__3.npr");
  EXPECT_EQ(Narrow(absolute.GetNumberedFileName(12)), Folder / "Preset-12");
}

TEST_F(PresetObject, SaveAndLoadRecordTheFileAndItsTitle) {
  TNumberPreset saved(Folder.Path());
  saved.Value = 41;
  TFileName const file((Folder / "sub\\Mine.npr").c_str());
  // The second argument asks for a hidden file, the third for the file to be recorded in
  // CurrentFile and Title.
  saved.Save(file, false, true);
  EXPECT_EQ(Narrow(saved.CurrentFile), Folder / "sub\\Mine.npr");
  EXPECT_STREQ(saved.Title.c_str(), "Mine");
  EXPECT_FALSE(IsHidden(Folder / "sub\\Mine.npr"));

  // The file is a tagged tree of the kind, the data in "pre", and in its
  // "bas" the file the data came from: after this second save, Mine.npr.
  saved.Save(file, false, true);
  TTaggedInputStream in(true, file);
  EXPECT_STREQ(in.TypeName.c_str(), "NumberPreset");
  ASSERT_TRUE(in.MoveDown("pre/bas"));
  EXPECT_EQ(Narrow(in.GetValue(static_cast<unsigned short const*>(nullptr), "ofn")),
            Folder / "sub\\Mine.npr");

  TNumberPreset loaded(Folder.Path());
  EXPECT_TRUE(loaded.Load(file, false));
  EXPECT_EQ(loaded.Value, 41);
  // The stored name is the file's own and it exists: reading it takes it.
  EXPECT_EQ(Narrow(loaded.CurrentFile), Folder / "sub\\Mine.npr");

  TNumberPreset recorded(Folder.Path());
  EXPECT_TRUE(recorded.Load(file, true));
  EXPECT_STREQ(recorded.Title.c_str(), "Mine");
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(PresetObject, LastAndTempFilesAreHiddenAndLeaveTheCurrentFile) {
  TNumberPreset preset(Folder.Path());
  preset.Save(TFileName((Folder / "Named.npr").c_str()), false, true);
  preset.Value = 5;
  preset.SaveLast();
  // Windows refuses to recreate an existing hidden file with CREATE_ALWAYS unless the hidden
  // attribute is given again, so a repeated save is a case of its own. The 6 read back below
  // proves that it got through.
  preset.Value = 6;
  // A second save replaces the hidden file.
  preset.SaveLast();
  preset.Save(preset.GetTempFileName(0), true, false);
  EXPECT_TRUE(IsHidden(Folder / "__last__.npr"));
  EXPECT_TRUE(IsHidden(Folder / "__temp__0.npr"));
  EXPECT_EQ(Narrow(preset.CurrentFile), Folder / "Named.npr");
  EXPECT_STREQ(preset.Title.c_str(), "Named");

  TNumberPreset other(Folder.Path());
  EXPECT_TRUE(other.LoadLast());
  EXPECT_EQ(other.Value, 6);
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(PresetObject, MissingFileAndOtherKindLoadNothingSilently) {
  // The kind differs from the reader's in letter case alone, so rejecting this file needs an exact
  // comparison.
  TNumberPreset writer(Folder.Path(), "numberpreset");
  writer.Value = 9;
  writer.Save(TFileName((Folder / "lower.npr").c_str()), false, false);

  TNumberPreset reader(Folder.Path());
  // Another kind, an absent file and an empty name all fail without a box. Recording is requested
  // each time, so the empty CurrentFile shows that a failed load records nothing.
  EXPECT_FALSE(reader.Load(TFileName((Folder / "lower.npr").c_str()), true));
  EXPECT_FALSE(reader.Load(TFileName((Folder / "none.npr").c_str()), true));
  EXPECT_FALSE(reader.Load(TFileName(), true));
  EXPECT_EQ(reader.Value, 0);
  EXPECT_TRUE(reader.CurrentFile.IsEmpty());
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(PresetObject, DamagedFileIsWarnedAndLoadsNothing) {
  TNumberPreset writer(Folder.Path());
  writer.Value = 9;
  TFileName const file((Folder / "damaged.npr").c_str());
  writer.Save(file, false, false);
  std::string bytes = ReadWholeFile(Folder / "damaged.npr");
  ASSERT_GT(bytes.size(), 20u);
  // Flips one bit near the end and keeps the length, so the file is damaged without being cut
  // short.
  bytes[bytes.size() - 2] ^= 0x40;
  ASSERT_TRUE(WriteWholeFile(Folder / "damaged.npr", bytes));

  TNumberPreset reader(Folder.Path());
  EXPECT_FALSE(reader.Load(file, true));
  EXPECT_EQ(reader.Value, 0);
  EXPECT_TRUE(reader.CurrentFile.IsEmpty());
  ASSERT_EQ(Boxes.Boxes.size(), 1u);
  EXPECT_TRUE(Boxes.Boxes[0].Type & MB_ICONSTOP);
  EXPECT_NE(Boxes.Boxes[0].Text.find("damaged"), std::string::npos) << Boxes.Boxes[0].Text;
}

unsigned long FailEveryWrite(TFile const&, unsigned long) {
  return ERROR_WRITE_FAULT;
}

TEST_F(PresetObject, FailedSaveKeepsThePreviousFileAndWarns) {
  TNumberPreset preset(Folder.Path());
  preset.Value = 1;
  TFileName const file((Folder / "Kept.npr").c_str());
  preset.Save(file, false, true);
  std::string const before = ReadWholeFile(Folder / "Kept.npr");
  ASSERT_FALSE(before.empty());

  preset.Value = 2;
  // The hook is static and would go on affecting later writes, so the previous one is kept and put
  // back before the results are examined.
  TFile::TWriteFault const previous = TFile::SetWriteFault(&FailEveryWrite);
  // One save goes onto an existing file and one to a new name: the first must leave the old bytes,
  // the second no partial file. Each gives its own warning, hence two boxes.
  preset.Save(file, false, true);
  preset.Save(TFileName((Folder / "New.npr").c_str()), false, true);
  TFile::SetWriteFault(previous);

  EXPECT_EQ(ReadWholeFile(Folder / "Kept.npr"), before);
  EXPECT_EQ(GetFileAttributesA((Folder / "New.npr").c_str()), INVALID_FILE_ATTRIBUTES);
  // A failed save records nothing.
  EXPECT_EQ(Narrow(preset.CurrentFile), Folder / "Kept.npr");
  ASSERT_EQ(Boxes.Boxes.size(), 2u);
  EXPECT_TRUE(Boxes.Boxes[0].Type & MB_ICONSTOP);
}

TEST_F(PresetObject, LoadLastSucceedsOnceAndRetriesAfterAFailure) {
  TNumberPreset preset(Folder.Path());
  // There is no last-used file yet. This failure must not count as loaded, or the call after
  // SaveLast would not read the 3.
  EXPECT_FALSE(preset.LoadLast());
  TNumberPreset writer(Folder.Path());
  writer.Value = 3;
  writer.SaveLast();
  EXPECT_TRUE(preset.LoadLast());
  EXPECT_EQ(preset.Value, 3);
  writer.Value = 4;
  writer.SaveLast();
  // A repeat after a success answers true without reading again: the file now holds 4, but Value
  // stays 3.
  EXPECT_TRUE(preset.LoadLast());
  EXPECT_EQ(preset.Value, 3);
  // A copy is a new object: it has not loaded the last-used file yet.
  TNumberPreset copy(preset);
  EXPECT_FALSE(copy.HasLoadedLast());
}

TEST_F(PresetObject, LoadByNameTakesTheNameWithOrWithoutExtension) {
  TNumberPreset writer(Folder.Path());
  writer.Value = 12;
  writer.Save(TFileName((Folder / "x.npr").c_str()), false, false);

  // "x" gets the extension added, while the other two already have it, in either case. The
  // recorded path may keep the typed case, so it is compared without regard to case.
  for (char const* name : {"x.npr", "x", "x.NPR"}) {
    TNumberPreset reader(Folder.Path());
    EXPECT_TRUE(reader.LoadByName(name)) << name;
    EXPECT_EQ(reader.Value, 12) << name;
    EXPECT_EQ(_stricmp(Narrow(reader.CurrentFile).c_str(), (Folder / "x.npr").c_str()), 0) << name;
    EXPECT_STREQ(reader.Title.c_str(), "x");
  }
  // Loading by name keeps the preset as the last-used one as well.
  EXPECT_TRUE(IsHidden(Folder / "__last__.npr"));
  EXPECT_TRUE(Boxes.Boxes.empty());

  TNumberPreset reader(Folder.Path());
  EXPECT_FALSE(reader.LoadByName(""));
  EXPECT_FALSE(reader.LoadByName("absent"));
  ASSERT_EQ(Boxes.Boxes.size(), 2u);
  EXPECT_EQ(Boxes.Boxes[0].Text, ProgramText(kTextPresetNoName));
  EXPECT_EQ(Boxes.Boxes[1].Text, "The preset \"absent\" could not be loaded.");
  EXPECT_TRUE(Boxes.Boxes[1].Type & MB_ICONEXCLAMATION);
}

TEST_F(PresetObject, NumberedPresetsHaveNoExtensionAndAreRecorded) {
  TNumberPreset preset(Folder.Path());
  preset.Value = 8;
  preset.SaveNumbered(2);
  EXPECT_NE(GetFileAttributesA((Folder / "Preset-2").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_STREQ(preset.Title.c_str(), "Preset-2");
  TNumberPreset reader(Folder.Path());
  EXPECT_TRUE(reader.LoadNumbered(2));
  EXPECT_EQ(reader.Value, 8);
  EXPECT_FALSE(reader.LoadNumbered(3));
}

TEST_F(PresetObject, StoredFileNameIsDroppedWhenTheFileIsGone) {
  TNumberPreset preset(Folder.Path());
  preset.Save(TFileName((Folder / "Gone.npr").c_str()), false, true);
  // A copy of the tree keeps naming Gone.npr after that file is deleted.
  TTaggedOutputStream out(true, "NumberPreset");
  preset.WriteState(out, TPresetObject::kSaving, "pre", 0);
  out.CloseWriting();
  std::string const tree(out.GetStart(), out.GetSize());
  ASSERT_TRUE(DeleteFileA((Folder / "Gone.npr").c_str()));

  // The stream takes a writable pointer, so it gets a copy; block is declared first and therefore
  // outlives the stream.
  std::string block = tree;
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  TNumberPreset reader(Folder.Path());
  // A name set beforehand shows that ReadFileName clears CurrentFile when the stored file is gone,
  // and does not just leave it alone.
  reader.CurrentFile = TFileName((Folder / "Before.npr").c_str());
  ASSERT_TRUE(in.MoveDown("pre"));
  unsigned long const group = in.CurrentGroup;
  // True means that the block was found, even though its file no longer exists; index 1 has no
  // block and gives false. Either way the stream must be back in the group it started from, so the
  // caller can go on reading its own values.
  EXPECT_TRUE(reader.ReadFileName(in, "bas", 0));
  EXPECT_EQ(in.CurrentGroup, group);
  EXPECT_TRUE(reader.CurrentFile.IsEmpty());
  EXPECT_STREQ(reader.Title.c_str(), "(No preset)");
  EXPECT_FALSE(reader.ReadFileName(in, "bas", 1));
  EXPECT_EQ(in.CurrentGroup, group);
}

// Memory holds 22 and the file 21, and the copy gets 21, so the data comes from the file. A target
// that already names a file keeps its name and value, and a source without a file changes nothing.
TEST_F(PresetObject, LoadCurrentFileIntoFillsOnlyAnObjectWithoutFile) {
  TNumberPreset preset(Folder.Path());
  preset.Value = 21;
  preset.Save(TFileName((Folder / "Source.npr").c_str()), false, true);
  preset.Value = 22;

  TNumberPreset copy(Folder.Path());
  preset.LoadCurrentFileInto(copy);
  EXPECT_EQ(copy.Value, 21);
  EXPECT_EQ(Narrow(copy.CurrentFile), Folder / "Source.npr");

  TNumberPreset named(Folder.Path());
  named.CurrentFile = TFileName((Folder / "Other.npr").c_str());
  preset.LoadCurrentFileInto(named);
  EXPECT_EQ(named.Value, 0);
  EXPECT_EQ(Narrow(named.CurrentFile), Folder / "Other.npr");

  TNumberPreset without(Folder.Path());
  TNumberPreset target(Folder.Path());
  without.LoadCurrentFileInto(target);
  EXPECT_TRUE(target.CurrentFile.IsEmpty());
  EXPECT_EQ(target.Value, 0);
}

} // namespace
