/*
 * Checks how a label page layout gets, keeps and writes its values: the defaults of each kind, the
 * last-used file, tagged groups in memory and preset files on disk. Most values go out through
 * WriteState or Save and come back through RestoreState or Load into a second layout that starts
 * out different, so a match must come from the data read. The later tests feed damaged, lying and
 * randomly mutated data and check which values are refused and what stands in their place. The
 * fixture empties the layouts' folder around each test, because a new layout picks up the last
 * file of its kind.
 */
#include "program/label/TLabelPageLayout.h"

#include "foundation/core/Checksums.h"
#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ProgramTest::ReadWholeFile;
using ProgramTest::TBoxRecorder;
using ProgramTest::TScratchFolder;

std::string Fixture(std::string const& name) {
  return SourceTreePath("program/label/tests/data/" + name);
}

// Converts the wide file name to a narrow string so that it can be compared with the paths the
// tests build.
std::string Narrow(TFileName const& name) {
  return TString<char>(name.GetName().c_str()).c_str();
}

// Keeps the braced list inside a call's parentheses: the preprocessor does not treat braces as
// grouping, so a bare braced vector would be split at its commas inside the EXPECT macros.
std::vector<TSize> Sizes(std::initializer_list<TSize> sizes) {
  return std::vector<TSize>(sizes);
}

// Every test starts without last-used layouts: the layouts' folders are the
// program's own.
class LabelPageLayout : public ProgramTest::TLanguageFilesTest {
protected:
  // The base comes up first and goes down last, so the folder is removed while the base fixture's
  // setup is in force.
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ProgramTest::RemoveFolderTree(Root);
  }
  void TearDown() override {
    ProgramTest::RemoveFolderTree(Root);
    TLanguageFilesTest::TearDown();
  }

  std::string const Root = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
  TScratchFolder Folder{"layouts"};
  // Collects the message boxes of a test. Tests that expect silence check at the end that it is
  // empty.
  TBoxRecorder Boxes;
};

TEST_F(LabelPageLayout, WithoutLastFileEachKindStartsFromItsDefaults) {
  struct Case {
    int kind;
    TSize label;
    TSize second;
    char const* folder;
  } const cases[] = {
      {kCaseFront, TSize(1205, 1195), TSize(0, 0), "CaseFront"},
      {kCaseBack, TSize(1380, 1178), TSize(65, 0), "CaseBack"},
      {kDisc, TSize(1170, 380), TSize(0, 0), "Disk"},
  };
  for (Case const& c : cases) {
    // Made with the folder freshly removed, so there is no last file to read and the values are
    // the kind's own.
    TLabelPageLayout const layout(c.kind);
    EXPECT_EQ(layout.Kind, c.kind);
    EXPECT_EQ(layout.Paper, TSize(2100, 2970)) << c.kind;
    EXPECT_EQ(layout.Label, c.label) << c.kind;
    EXPECT_EQ(layout.Second, c.second) << c.kind;
    EXPECT_EQ(layout.Positions, Sizes({TSize(200, 200)})) << c.kind;
    EXPECT_FALSE(layout.Landscape);
    EXPECT_FALSE(layout.TwoPageFront);
    EXPECT_EQ(Narrow(layout.PresetFolder), Root + "\\" + c.folder);
    EXPECT_EQ(Narrow(layout.GetLastFileName()), Root + "\\" + c.folder + "\\__last__.lpl");
    EXPECT_STREQ(layout.KindName.c_str(), "LabelPageLayout");
  }
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(LabelPageLayout, NewLayoutStartsFromTheKindsLastFile) {
  TLabelPageLayout used(kCaseBack);
  used.Paper = TSize(2159, 2794);
  used.Positions = Sizes({TSize(10, 20), TSize(30, 40)});
  used.Landscape = true;
  // Writes to the case back's folder. The next case back must find it there, while the disc, which
  // has a folder of its own, must still start from its defaults.
  used.SaveLast();

  TLabelPageLayout const next(kCaseBack);
  EXPECT_TRUE(next.HasLoadedLast());
  EXPECT_TRUE(next.IsEqual(used));
  TLabelPageLayout const disc(kDisc);
  EXPECT_FALSE(disc.HasLoadedLast());
  EXPECT_EQ(disc.Paper, TSize(2100, 2970));
}

TEST_F(LabelPageLayout, GroupRoundTripKeepsEveryFieldAndThePositionOrder) {
  TLabelPageLayout layout(kDisc);
  layout.Paper = TSize(2159, 2794);
  layout.Label = TSize(1180, 410);
  layout.Second = TSize(3, 4);
  // Deliberately in no sorted order, so a reader or writer that sorted the positions would fail
  // the last check.
  layout.Positions = Sizes({TSize(500, 600), TSize(100, 200), TSize(300, 400)});
  layout.Landscape = true;
  layout.TwoPageFront = true;

  TTaggedOutputStream out(true, "Label");
  layout.WriteState(out, 0, "pla", 2);
  // Writing is closed before the start and size are taken, so that the copied block is the
  // finished stream.
  out.CloseWriting();
  std::string block(out.GetStart(), out.GetSize());
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);

  TLabelPageLayout read(kCaseFront);
  // The group was written with number 2, so asking for number 0 must fail and leave the layout at
  // its case front defaults.
  EXPECT_FALSE(read.RestoreState(in, 1, "pla", 0));
  EXPECT_TRUE(read.IsEqual(TLabelPageLayout(kCaseFront)));
  unsigned long const group = in.CurrentGroup;
  EXPECT_TRUE(read.RestoreState(in, 1, "pla", 2));
  // A successful read must put the stream back on the group it was on, or the caller's next read
  // would look in the wrong place.
  EXPECT_EQ(in.CurrentGroup, group);
  EXPECT_TRUE(read.IsEqual(layout));
  EXPECT_EQ(read.Positions, Sizes({TSize(500, 600), TSize(100, 200), TSize(300, 400)}));
}

TEST_F(LabelPageLayout, EqualityWeighsPositionOrderAndEveryField) {
  TLabelPageLayout a(kCaseBack);
  a.Positions = Sizes({TSize(1, 2), TSize(3, 4)});
  TLabelPageLayout b(a);
  EXPECT_TRUE(a.IsEqual(b));
  b.Positions = Sizes({TSize(3, 4), TSize(1, 2)});
  EXPECT_FALSE(a.IsEqual(b));
  // Each round starts again from a full copy, so one difference at a time decides the result and a
  // failure points at its field.
  b = a;
  b.TwoPageFront = true;
  EXPECT_FALSE(a.IsEqual(b));
  b = a;
  // One unit away from the case back's default of 65, so even the smallest difference in width
  // counts.
  b.Second = TSize(66, 0);
  EXPECT_FALSE(a.IsEqual(b));
  b = a;
  b.Positions.push_back(TSize(5, 6));
  EXPECT_FALSE(a.IsEqual(b));
  b = a;
  b.Kind = kDisc;
  EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(LabelPageLayout, ModifiedComparesWithThePresetFile) {
  TLabelPageLayout layout(kCaseFront);
  layout.Positions = Sizes({TSize(1, 1)});
  // Positions already differ from the defaults, yet without a preset file there is nothing to be
  // modified against.
  EXPECT_FALSE(layout.IsModified());

  TFileName const file((Folder / "Sheet.lpl").c_str());
  layout.Save(file, false, true);
  // The answer must be the same after the kept copy is dropped as it would be with it.
  layout.DiscardFileCopy();
  EXPECT_FALSE(layout.IsModified());
  layout.Positions.push_back(TSize(2, 2));
  EXPECT_TRUE(layout.IsModified());
  // Taking the added position away makes the layout unmodified again: the values are compared, and
  // no flag remembers that an edit took place.
  layout.Positions.pop_back();
  EXPECT_FALSE(layout.IsModified());
  layout.Landscape = true;
  EXPECT_TRUE(layout.IsModified());

  // A load takes the file as it is now and drops the old copy.
  TLabelPageLayout other(kCaseFront);
  // The file now holds the same values as the edited layout: landscape, with one position at (1,
  // 1). Compared with the old copy, which was not landscape, the layout would still count as
  // modified after the load, so the check below fails if that copy survives.
  other.Landscape = true;
  other.Positions = Sizes({TSize(1, 1)});
  other.Save(file, false, true);
  EXPECT_TRUE(layout.Load(file, true));
  EXPECT_FALSE(layout.IsModified());
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(LabelPageLayout, GoldenPresetFileReadsAndWritesByteForByte) {
  // Starts as a case front on purpose: the case back found afterwards can come only from the file.
  TLabelPageLayout layout(kCaseFront);
  ASSERT_TRUE(layout.Load(TFileName(Fixture("back.lpl").c_str()), false));
  EXPECT_EQ(layout.Kind, kCaseBack);
  EXPECT_EQ(layout.Paper, TSize(2100, 2970));
  EXPECT_EQ(layout.Label, TSize(1380, 1178));
  EXPECT_EQ(layout.Second, TSize(65, 0));
  EXPECT_EQ(layout.Positions, Sizes({TSize(100, 200), TSize(300, 400), TSize(500, 600)}));
  EXPECT_TRUE(layout.Landscape);
  EXPECT_FALSE(layout.TwoPageFront);
  // Loaded with false as the last argument, the layout takes the values but does not adopt the
  // file as its current one.
  EXPECT_TRUE(layout.CurrentFile.IsEmpty());

  layout.Save(TFileName((Folder / "back.lpl").c_str()), false, false);
  // Comparing whole files catches changes that a round trip through the same code would hide, such
  // as a different field order that reader and writer share.
  EXPECT_EQ(ReadWholeFile(Folder / "back.lpl"), ReadWholeFile(Fixture("back.lpl")));

  TLabelPageLayout disc(kCaseFront);
  ASSERT_TRUE(disc.Load(TFileName(Fixture("disc.lpl").c_str()), false));
  EXPECT_EQ(disc.Kind, kDisc);
  EXPECT_EQ(disc.Label, TSize(1170, 380));
  EXPECT_EQ(disc.Positions, Sizes({TSize(150, 150)}));
  EXPECT_TRUE(disc.TwoPageFront);
  disc.Save(TFileName((Folder / "disc.lpl").c_str()), false, false);
  EXPECT_EQ(ReadWholeFile(Folder / "disc.lpl"), ReadWholeFile(Fixture("disc.lpl")));
  EXPECT_TRUE(Boxes.Boxes.empty());
}

// Preset files are outside input: each damaged file ends as the preset base
// says (another kind silently, a broken file with a warning) or loads with
// its lying values left out.
TEST_F(LabelPageLayout, DamagedPresetFilesLoadNothingOrOnlyTheirSoundValues) {
  struct Case {
    char const* file;
    bool loads;
    bool warns;
  } const cases[] = {
      {"other-kind.lpl", false, false}, {"bad-crc.lpl", false, true},
      {"truncated.lpl", false, true},   {"lying-count.lpl", true, false},
      {"short-count.lpl", true, false}, {"no-area.lpl", true, false},
      {"short-sizes.lpl", true, false},
  };
  for (Case const& c : cases) {
    // The recorder lives for the whole test, so it is emptied for each file; otherwise an earlier
    // warning would be counted again.
    Boxes.Boxes.clear();
    TLabelPageLayout layout(kCaseFront);
    layout.Paper = TSize(1000, 1500);
    layout.Positions = Sizes({TSize(9, 9)});
    // Paper and positions were set away from the defaults first, so this copy tells a load that
    // changed nothing from one that reset the layout.
    TLabelPageLayout const before(layout);
    bool const loaded =
        layout.Load(TFileName(Fixture(std::string("damaged\\") + c.file).c_str()), true);
    EXPECT_EQ(loaded, c.loads) << c.file;
    EXPECT_EQ(Boxes.Boxes.size(), c.warns ? 1u : 0u) << c.file;
    if (!c.loads) {
      EXPECT_TRUE(layout.IsEqual(before)) << c.file;
      EXPECT_TRUE(layout.CurrentFile.IsEmpty()) << c.file;
    }
  }
}

TEST_F(LabelPageLayout, LyingValuesAreLeftOutAndAreaLessSizesTakeTheDefaults) {
  TLabelPageLayout layout(kCaseFront);
  layout.Positions = Sizes({TSize(9, 9)});
  layout.Paper = TSize(1000, 1500);
  ASSERT_TRUE(layout.Load(TFileName(Fixture("damaged\\lying-count.lpl").c_str()), false));
  EXPECT_EQ(layout.Positions, Sizes({TSize(9, 9)}));
  // The case front's label is 1205 by 1195, so this size shows that the rest of the file was read
  // although its positions were refused.
  EXPECT_EQ(layout.Label, TSize(1380, 1178));
  ASSERT_TRUE(layout.Load(TFileName(Fixture("damaged\\short-count.lpl").c_str()), false));
  EXPECT_EQ(layout.Positions, Sizes({TSize(9, 9)}));

  // A paper or label without area takes the kind's size; spines below 0 too.
  ASSERT_TRUE(layout.Load(TFileName(Fixture("damaged\\no-area.lpl").c_str()), false));
  EXPECT_EQ(layout.Kind, kCaseBack);
  EXPECT_EQ(layout.Paper, TSize(2100, 2970));
  EXPECT_EQ(layout.Label, TSize(1380, 1178));
  EXPECT_EQ(layout.Second, TSize(65, 0));
  EXPECT_EQ(layout.Positions, Sizes({TSize(100, 200), TSize(300, 400), TSize(500, 600)}));

  // Sizes of the wrong length are no sizes: the values before stay.
  TLabelPageLayout sized(kCaseFront);
  // Sizes that belong to no kind: if the reader fell back to defaults here, the checks would see
  // it.
  sized.Paper = TSize(1000, 1500);
  sized.Label = TSize(11, 12);
  sized.Second = TSize(1, 2);
  ASSERT_TRUE(sized.Load(TFileName(Fixture("damaged\\short-sizes.lpl").c_str()), false));
  EXPECT_EQ(sized.Paper, TSize(1000, 1500));
  EXPECT_EQ(sized.Label, TSize(11, 12));
  EXPECT_EQ(sized.Second, TSize(1, 2));
  // The three positions of the file arrive, so refusing the sizes does not stop the rest of the
  // read.
  EXPECT_EQ(sized.Positions.size(), 3u);
}

// Sizes and positions no sheet holds, or a number that is no kind, come from
// a damaged file: they are taken as missing like sizes without area (the
// kind's sizes, A4 paper, the positions and the kind before), so that no
// frame is built beyond what drawing can hold. The two files were found from
// outside (a paper 193 km high, kind -16,777,215).
TEST_F(LabelPageLayout, SizesBeyondAnySheetAndNumbersThatAreNoKindAreLeftOut) {
  TLabelPageLayout high(kCaseBack);
  high.Paper = TSize(1000, 1500);
  ASSERT_TRUE(
      high.Load(TFileName(Fixture("damaged\\program-layout-paper-height.lpl").c_str()), false));
  // The refused height does not bring back the 1000 by 1500 set above: the whole paper size
  // becomes A4.
  EXPECT_EQ(high.Paper, TSize(2100, 2970));
  EXPECT_EQ(high.Kind, kCaseBack);

  TLabelPageLayout kinded(kDisc);
  ASSERT_TRUE(
      kinded.Load(TFileName(Fixture("damaged\\program-layout-kind-negative.lpl").c_str()), false));
  EXPECT_EQ(kinded.Kind, kDisc) << "the layout keeps the kind it was made for";
  // The disc's own label is 1170 by 380, so this size was read from the file although the kind
  // beside it was refused.
  EXPECT_EQ(kinded.Label, TSize(1380, 1178)) << "the sound values are read";

  struct Case {
    TSize paper, label, second;
    std::int32_t x, kind;
  } const cases[] = {
      {TSize(2100, 1936457882), TSize(1380, 1178), TSize(65, 0), 100, 1},
      {TSize(2100, 2970), TSize(1509950610, 1062638080), TSize(65, 0), 100, 1},
      {TSize(2100, 2970), TSize(1380, 1178), TSize(10001, 0), 100, 1},
      {TSize(2100, 2970), TSize(1380, 1178), TSize(65, 0), -2000000000, 1},
      {TSize(2100, 2970), TSize(1380, 1178), TSize(65, 0), 100, -16777215},
      {TSize(2100, 2970), TSize(1380, 1178), TSize(65, 0), 100, 3},
  };
  for (Case const& c : cases) {
    TLabelPageLayout written(kCaseBack);
    written.Paper = c.paper;
    written.Label = c.label;
    written.Second = c.second;
    written.Positions = Sizes({TSize(c.x, 7)});
    written.Kind = c.kind;
    TTaggedOutputStream out(true, TLabelPageLayout::kKindName);
    written.WriteState(out, 0, "pre", 0);
    out.CloseWriting();
    std::string block(out.GetStart(), out.GetSize());
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    TLabelPageLayout read(kCaseBack);
    read.Positions = Sizes({TSize(9, 9)});
    // Refused values do not make the read fail: the group was found, so the result is still true.
    ASSERT_TRUE(read.RestoreState(in, 0, "pre", 0));
    EXPECT_EQ(read.Kind, kCaseBack) << c.kind;
    EXPECT_TRUE(read.Paper.cx <= 10000 && read.Paper.cy <= 10000) << c.paper.cy;
    EXPECT_TRUE(read.Label.cx <= 10000 && read.Label.cy <= 10000) << c.label.cx;
    EXPECT_TRUE(read.Second.cx <= 10000) << c.second.cx;
    // With x at 100 the written position (100, 7) is read. With x at -2000000000 it is refused and
    // the (9, 9) from before stays.
    EXPECT_EQ(read.Positions, Sizes({c.x == 100 ? TSize(100, 7) : TSize(9, 9)})) << c.x;
  }
}

// A seeded fuzz pass: good preset files mutated, their size and CRC made
// right again so that the tree reaches the layout's reader, each read from
// a block that ends right before a page without access.
TEST_F(LabelPageLayout, MutatedPresetFilesNeverReadOutsideTheirData) {
  // The fixed seed repeats the same mutations on every run, so a failure can be reproduced.
  TRandom random(20261216);
  TGuardedBlock guarded;
  ASSERT_TRUE(guarded.IsValid());
  // The magic, size and CRC stay: size and CRC are made right after each round.
  TFuzzPlan plan;
  // The first 12 bytes are left to the code below, which rewrites the CRC at 4 and the size at 8.
  // The shortest length of 16 leaves at least one four-byte field behind them: (16 - 12) / 4 is 1,
  // so the field picked is the one at offset 12.
  plan.From = 12;
  plan.Shortest = 16;
  int read = 0;
  for (char const* name : {"back.lpl", "disc.lpl"}) {
    std::string const text = ReadWholeFile(Fixture(name));
    std::vector<unsigned char> const golden(text.begin(), text.end());
    ASSERT_FALSE(golden.empty()) << name;
    for (int i = 0; i < 6000; ++i) {
      FuzzBytes bytes = golden;
      MutateBytes(bytes, random, plan, [](FuzzBytes& b, TRandom& r) {
        // Counts, sizes and offsets get telling values.
        auto const size = static_cast<std::uint32_t>(b.size());
        // Values at the edges of count arithmetic: as signed numbers 0xFFFFFFFF is -1 and
        // 0x80000000 the lowest there is, and 0x20000000 times the 8 bytes of a position wraps to
        // 0 in 32 bits. The block's own size stands for an offset right at its end.
        std::uint32_t const choices[] = {0,           1,    0xFFFFFFFFu, 0x80000000u,
                                         0x20000000u, size, r.Next()};
        PutField(b, 12 + r.Below((size - 12) / 4) * 4, choices[r.Below(7)], 4);
      });
      std::uint32_t const size = static_cast<std::uint32_t>(bytes.size());
      std::memcpy(&bytes[8], &size, 4);
      // Covers the bytes from 12 on, the same range the reader must check, so it has to be
      // computed after the mutation is complete.
      std::uint32_t const crc = ComputeCrc32(bytes.data() + 12, size - 12);
      std::memcpy(&bytes[4], &crc, 4);
      void* block = guarded.Fill(bytes);
      try {
        TTaggedInputStream in(true, block, static_cast<long>(size), false);
        TLabelPageLayout layout(kCaseBack);
        layout.RestoreState(in, 1, "pre", 0);
        // Reached when the reader did not throw, whether or not it found a group. Refused blocks
        // go to the handler below and are not counted.
        ++read;
        // Whatever was read, the layout stays drawable.
        EXPECT_GT(layout.Paper.cx, 0);
        EXPECT_GT(layout.Paper.cy, 0);
        EXPECT_GT(layout.Label.cx, 0);
        EXPECT_GT(layout.Label.cy, 0);
        // A position takes 8 bytes in the file, so a block of 80 bytes can never yield more than
        // 10. A larger number would mean that a count was believed without its data.
        EXPECT_LE(layout.Positions.size() * 8, size);
      } catch (AException const&) {
        // A block the reader refuses is a sound outcome.
      }
    }
  }
  // Of the 12000 rounds, 6000 for each file, more than 10000 must get past the reader. Without
  // this the test would also pass if every block were refused at the door.
  EXPECT_GT(read, 10000);
}

} // namespace
