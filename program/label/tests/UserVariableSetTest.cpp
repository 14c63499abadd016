// The text-variable set: built-in variables, lookups, per-track copies,
// groups, expansion, formatted values, merging, its preset files and the
// report.
#include "program/label/TUserVariableSet.h"

#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TModule.h"
#include "framework/dialogs/TextViewer.h"
#include "program/label/VariableTexts.h"
#include "program/label/tests/VariableTestClock.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TText = TString<unsigned short>;

// Gives gtest a char string it can compare and print. The std::string copies the characters while
// the temporary from to_astr() is still alive, so no pointer into it escapes.
std::string Narrow(TText const& text) {
  return text.to_astr().c_str();
}
// Returned by value, so the pointer in Wide("x").c_str() holds only until the end of the full
// expression. It may be passed straight into a call but not kept in a variable.
TText Wide(char const* text) {
  return TText(text);
}

class UserVariableSetTest : public ProgramTest::TLanguageFilesTest {
protected:
  // The date and time expectations further down, such as 05/03/2026 and 02:07 PM, hold only under
  // this clock, so every test starts with it.
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    VariableTest::UseFixedClock();
  }
  // Undoes the process-wide state before the base tears down. A test may point the global set at
  // one of its locals, and a failed ASSERT can leave that test before its own reset, so the
  // pointer is cleared here too.
  void TearDown() override {
    SetVariableClock(nullptr);
    SetGlobalUserVariables(nullptr);
    TLanguageFilesTest::TearDown();
  }

  static TUserVariableSet BuiltIns() {
    TUserVariableSet set;
    set.AddBuiltInVariables();
    return set;
  }
  // Writes Text directly into the entry found by its code and leaves every other field alone. A
  // failed ASSERT ends only this helper, not the test that called it.
  static void SetText(TUserVariableSet& set, char const* code, char const* text) {
    TUserVariable* variable = set.FindByCode(Wide(code).c_str());
    ASSERT_NE(variable, nullptr) << code;
    variable->Text = Wide(text);
  }
  // A custom group with its heading and one variable, as the dialog makes them.
  static int AddCustomGroup(TUserVariableSet& set, char const* name, char const* code,
                            char const* text) {
    // The id is taken before anything is appended: the first custom group of a set gets 10000, the
    // next 10001. Heading, group name and variable must all carry this same id.
    int const id = set.NextGroupId();
    TUserVariable heading;
    heading.Type = kGroupHeading;
    heading.FixedId = kCustomVariableId;
    heading.Group = id;
    heading.Description = Wide(name);
    // The group's name is kept twice: as the description of its heading entry and, through the
    // next call, in the list of group names. The tests check both places.
    set.Append(heading);
    set.SetGroupName(id, name);
    TUserVariable variable;
    variable.Type = kUserText;
    variable.FixedId = kCustomVariableId;
    variable.Group = id;
    variable.Code = Wide(code);
    variable.Description = Wide(code);
    variable.Text = Wide(text);
    set.Append(variable);
    // Both entries were appended at the end. Sorting restores the rule that groups ascend and each
    // heading stands before the variables of its group.
    set.SortCanonical();
    return id;
  }
  // FindByCode yields a single entry and so can't reveal duplicates; this walks the whole set and
  // counts each entry whose code matches exactly.
  static int Count(TUserVariableSet const& set, char const* code) {
    int count = 0;
    for (int i = 0; i < set.GetCount(); ++i) {
      count += Narrow(set[i].Code) == code ? 1 : 0;
    }
    return count;
  }
};

} // namespace

TEST_F(UserVariableSetTest, BuiltInsAreAddedOnceInCanonicalOrder) {
  TUserVariableSet set = BuiltIns();
  int const count = set.GetCount();
  EXPECT_EQ(count, 55);
  // A second call has to recognise the entries already present: the count stays 55 instead of
  // doubling.
  set.AddBuiltInVariables();
  EXPECT_EQ(set.GetCount(), count);
  TUserVariable const* name = set.FindByCode(Wide("%Name%").c_str());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Type, kUserText);
  EXPECT_EQ(name->Group, 2);
  EXPECT_EQ(name->FixedId, 3);
  EXPECT_EQ(Narrow(name->Description), ProgramText(kTextName));
  EXPECT_FALSE(Narrow(name->Description).empty());
  // Groups ascending, each heading first.
  for (int i = 1; i < set.GetCount(); ++i) {
    // Comparing neighbours is enough to prove the whole order. Wherever the group number changes,
    // the entry at i opens a new group and so has to be its heading.
    ASSERT_LE(set[i - 1].Group, set[i].Group) << i;
    if (set[i].Group != set[i - 1].Group) {
      EXPECT_TRUE(set[i].IsHeading()) << i;
    }
  }
  // The loop starts at 1 and never looks at entry 0 as the start of a group, so the first heading
  // is checked on its own.
  EXPECT_TRUE(set[0].IsHeading());
  EXPECT_EQ(set[0].Group, 2);
}

// After a language change the descriptions are the new language's; what the
// user typed stays.
TEST_F(UserVariableSetTest, ReadingReplacesBuiltInDescriptionsAndKeepsValues) {
  TUserVariableSet set = BuiltIns();
  TUserVariable* name = set.FindByCode(Wide("%Name%").c_str());
  name->Description = Wide("Nom");
  name->Text = Wide("Ann");
  // Copying alone is enough to renew the texts: the description "Nom", standing for another
  // language, becomes the current program text, while the typed value "Ann" is carried over.
  TUserVariableSet copy(set);
  TUserVariable const* copied = copy.FindByCode(Wide("%Name%").c_str());
  EXPECT_EQ(Narrow(copied->Description), ProgramText(kTextName));
  EXPECT_EQ(Narrow(copied->Text), "Ann");
}

TEST_F(UserVariableSetTest, CodesExpandExactlyAndLonePercentSignsSwallowTheirSpan) {
  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  SetText(set, "%Company%", "Echo & Co");
  // Each row pairs a text with its expansion. In "a 50% b 60% c" the two signs enclose " b 60",
  // which is no code, so the span goes with its signs. "%name%" vanishes likewise, since case
  // counts. A sign without a partner stays, as in "end %". In "%%Name%" the first sign stays as
  // text and the second opens the code, which gives "%Ann".
  struct TCase {
    char const* Text;
    char const* Expanded;
  } const cases[] = {
      {"Hi %Name%!", "Hi Ann!"},        {"%name%", ""},
      {"a 50% b 60% c", "a 50 c"},      {"%Name%%Company%", "AnnEcho & Co"},
      {"100%% sure", "100%% sure"},     {"%%Name%", "%Ann"},
      {"no code", "no code"},           {"end %", "end %"},
      {"%Fax% for %Name%", " for Ann"}, {"", ""},
  };
  for (TCase const& c : cases) {
    EXPECT_STREQ(ExpandTextVariables(set, Wide(c.Text).c_str()).c_str(), c.Expanded) << c.Text;
  }
  // A null text is accepted and expands to an empty one.
  EXPECT_STREQ(ExpandTextVariables(set, nullptr).c_str(), "");
  EXPECT_TRUE(set.IsVariableEmpty("%Fax%"));
  // An unknown code counts as empty just like a known one without text, so a true result doesn't
  // prove that the variable exists.
  EXPECT_TRUE(set.IsVariableEmpty("%Nobody%"));
  EXPECT_FALSE(set.IsVariableEmpty("%Name%"));
}

TEST_F(UserVariableSetTest, PerTrackValuesAreCopiesOfTheirTemplate) {
  TUserVariableSet set = BuiltIns();
  // Setting the same track twice appends two entries instead of overwriting the first. The lookup
  // by id and index then returns the earlier one, so "Intro" wins over "Again".
  set.SetVariable(kTrackTitleId, 0, Wide("Intro").c_str(), 0);
  set.SetVariable(kTrackTitleId, 0, Wide("Again").c_str(), 0);
  EXPECT_EQ(Count(set, "%TrkTitle(1)%"), 2);
  TUserVariable const* title = set.FindByFixedId(kTrackTitleId, 0);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(Narrow(title->Text), "Intro");
  // The template is the entry with empty brackets in its code and index -1. Setting a track's
  // value must leave it untouched, since later tracks are copied from it.
  TUserVariable const* plate = set.FindByCode(Wide("%TrkTitle()%").c_str());
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->Text.IsEmpty());
  EXPECT_EQ(plate->Index1, -1);

  // Indices are counted from 0 but written from 1 in the code: indices 1 and 2 give
  // %IndexName(2)(3)%. The second index is the last argument, after the number.
  set.SetVariable(kIndexNameId, 1, Wide("Chorus").c_str(), 0, 2);
  TUserVariable const* index = set.FindByCode(Wide("%IndexName(2)(3)%").c_str());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Index1, 1);
  EXPECT_EQ(index->Index2, 2);
  EXPECT_EQ(set.FindByFixedId(kIndexNameId, 1, 2), index);
  // Both indices have to match. The entry has 1 and 2, so asking for 1 and 0 finds nothing, with
  // no fallback to the template.
  EXPECT_EQ(set.FindByFixedId(kIndexNameId, 1, 0), nullptr);

  // Index -1 addresses an entry that exists once per set, not once per track.
  set.SetVariable(kTrackCountId, -1, Wide("12").c_str(), 12);
  EXPECT_EQ(set.GetTrackCount(), 12);
  EXPECT_STREQ(set.GetTrackTitleText(0).c_str(), "Intro");
  // No title was set for track index 5, which yields an empty text and not the template or an
  // error.
  EXPECT_STREQ(set.GetTrackTitleText(5).c_str(), "");
  // Unknown fixed ids change nothing.
  int const count = set.GetCount();
  set.SetVariable(999, 0, Wide("x").c_str(), 0);
  EXPECT_EQ(set.GetCount(), count);
}

TEST_F(UserVariableSetTest, FixedIdOneIsNeverFoundAndCustomGroupsStartAt10000) {
  TUserVariableSet set = BuiltIns();
  EXPECT_EQ(set.NextGroupId(), kFirstCustomGroupId);
  int const id = AddCustomGroup(set, "Band", "%Drummer%", "Jo");
  EXPECT_EQ(id, 10000);
  EXPECT_EQ(set.NextGroupId(), 10001);
  // Every custom entry shares this id, so it can't tell one from another and the lookup refuses
  // it. Custom variables are reached by their code.
  EXPECT_EQ(set.FindByFixedId(kCustomVariableId), nullptr);
  EXPECT_NE(set.FindByCode(Wide("%Drummer%").c_str()), nullptr);

  // Naming the same id again replaces the earlier name, so one record remains and the last name
  // holds.
  set.SetGroupName(id, "Group");
  set.SetGroupName(id, "Quartet");
  ASSERT_EQ(set.GetGroupNames().size(), 1u);
  EXPECT_EQ(Narrow(set.GetGroupNames()[0].Name), "Quartet");
  bool found = false;
  EXPECT_STREQ(set.GetGroupName(id, &found).c_str(), "Quartet");
  EXPECT_TRUE(found);
  EXPECT_STREQ(set.GetGroupName(2, &found).c_str(), ProgramText(kTextGroupPersonal));
  EXPECT_TRUE(found);
  EXPECT_STREQ(set.GetGroupName(10007, &found).c_str(), ProgramText(kTextNewGroup));
  EXPECT_FALSE(found);
  // Groups are found by name regardless of case, custom and built-in alike, the latter under their
  // localized name. The result 0 means that no group has the name.
  EXPECT_EQ(set.FindGroupId(Wide("QUARTET").c_str()), id);
  EXPECT_EQ(set.FindGroupId(Wide(ProgramText(kTextGroupProject)).c_str()), 59);
  EXPECT_EQ(set.FindGroupId(Wide("Nothing").c_str()), 0);

  // Removing a group also takes its variables out of the set, not just its heading.
  set.RemoveGroup(id);
  EXPECT_EQ(set.FindByCode(Wide("%Drummer%").c_str()), nullptr);
}

TEST_F(UserVariableSetTest, EqualityIgnoresProgramValuesButSeesWhatTheUserOwns) {
  TUserVariableSet a = BuiltIns();
  TUserVariableSet b = BuiltIns();
  EXPECT_TRUE(a.IsEqual(b));
  SetText(a, "%CdTitle%", "Live");
  EXPECT_TRUE(a.IsEqual(b)) << "program values are not compared";
  SetText(a, "%Name%", "Ann");
  EXPECT_FALSE(a.IsEqual(b));
  SetText(b, "%Name%", "Ann");
  EXPECT_TRUE(a.IsEqual(b));
  b.Formats.TrackSize = 3;
  EXPECT_FALSE(a.IsEqual(b));
  // The formats are made equal again first, so that the group name is the only difference left for
  // the last check.
  b.Formats.TrackSize = a.Formats.TrackSize;
  a.SetGroupName(10000, "x");
  b.SetGroupName(10000, "X");
  EXPECT_FALSE(a.IsEqual(b)) << "group names compare with case";
}

TEST_F(UserVariableSetTest, RefreshedValuesTakeTheSetsFormats) {
  TUserVariableSet set = BuiltIns();
  // Lengths are given in CD frames, 75 to the second. At 44100 samples a second a frame holds 588
  // samples, so 75 frames appear as 75 * 588 = 44100 in the samples format.
  set.SetVariable(kTrackLengthId, 0, nullptr, 75);
  set.SetVariable(kTrackNumberId, 0, nullptr, 4);
  set.FindByFixedId(kSerialNumberId)->Number = 7;
  set.Formats.Date = 202;
  set.Formats.Time = 301;
  set.Formats.TrackTime = kTrackSamples;
  set.Formats.TrackNumber = 10;
  set.Formats.SerialNumber = 3;
  // With -1 the serial number comes from the entry's own Number, so 7 is padded to "007". The
  // later call passes 12, which takes its place and gives "012".
  set.RefreshFormattedValues(-1);
  EXPECT_EQ(Narrow(set.FindByFixedId(kDateId)->Text), "05/03/2026");
  // The refresh also copies the set's format into the variable, so entry and set agree afterwards.
  EXPECT_EQ(set.FindByFixedId(kDateId)->Format, 202);
  EXPECT_EQ(Narrow(set.FindByFixedId(kTimeId)->Text), "02:07 PM");
  EXPECT_EQ(Narrow(set.FindByFixedId(kTrackLengthId, 0)->Text), "44100");
  EXPECT_EQ(Narrow(set.FindByFixedId(kTrackNumberId, 0)->Text), "IV");
  EXPECT_EQ(Narrow(set.FindByFixedId(kSerialNumberId)->Text), "007");
  set.RefreshFormattedValues(12);
  EXPECT_EQ(Narrow(set.FindByFixedId(kSerialNumberId)->Text), "012");
}

TEST_F(UserVariableSetTest, MergingUpdatesSameCodesInPlaceAndAddsNewGroups) {
  TUserVariableSet global = BuiltIns();
  SetText(global, "%Name%", "Ann");
  AddCustomGroup(global, "Band", "%Drummer%", "Jo");
  TUserVariableSet label = BuiltIns();
  SetText(label, "%Name%", "Old");
  SetText(label, "%CdTitle%", "Live");
  // Both sets now have a custom group with the id 10000, Band in one and Crew in the other. The
  // merge has to resolve this clash.
  AddCustomGroup(label, "Crew", "%Light%", "Max");

  global.MergeUserVariablesInto(label);
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%Name%").c_str())->Text), "Ann");
  // An entry with a code the target already has takes the new text but stays in its group and
  // place.
  EXPECT_EQ(label.FindByCode(Wide("%Name%").c_str())->Group, 2);
  // The source's own %CdTitle% is empty, yet it doesn't wipe the label's value: program values
  // take no part in the merge.
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%CdTitle%").c_str())->Text), "Live");
  TUserVariable const* drummer = label.FindByCode(Wide("%Drummer%").c_str());
  ASSERT_NE(drummer, nullptr);
  // Band is renumbered to the next free id of the target, and its name and heading have to follow
  // to 10001.
  EXPECT_EQ(drummer->Group, 10001) << "the label's own group keeps 10000";
  EXPECT_STREQ(label.GetGroupName(drummer->Group).c_str(), "Band");
  EXPECT_NE(label.FindByCode(Wide("%Light%").c_str()), nullptr);
  int headings = 0;
  for (int i = 0; i < label.GetCount(); ++i) {
    headings += label[i].IsHeading() && label[i].Group == 10001 ? 1 : 0;
  }
  EXPECT_EQ(headings, 1);
  // A second merge adds nothing.
  int const count = label.GetCount();
  // Everything is now found by its code, so repeating the merge must create neither another group
  // nor a second heading.
  global.MergeUserVariablesInto(label);
  EXPECT_EQ(label.GetCount(), count);
}

// A variable of a group that has no heading in its own set gets a new group
// in the target, and sits in it beside the heading made for it.
TEST_F(UserVariableSetTest, AVariableWithoutHeadingJoinsTheGroupMadeForIt) {
  TUserVariableSet source = BuiltIns();
  TUserVariable orphan;
  orphan.Type = kUserText;
  orphan.FixedId = kCustomVariableId;
  // This id has neither a heading nor a name in the source set, so the merge has nothing to copy
  // for the group and must make both.
  orphan.Group = 10040;
  orphan.Code = Wide("%Stray%");
  orphan.Description = Wide("Stray");
  orphan.Text = Wide("s");
  source.Append(orphan);
  TUserVariableSet target = BuiltIns();
  AddCustomGroup(target, "Crew", "%Light%", "Max");

  source.MergeUserVariablesInto(target);
  TUserVariable const* stray = target.FindByCode(Wide("%Stray%").c_str());
  ASSERT_NE(stray, nullptr);
  // The id 10040 isn't carried over: the target's Crew holds 10000, so the next free id is 10001.
  EXPECT_EQ(stray->Group, 10001);
  bool found = false;
  target.GetGroupName(stray->Group, &found);
  EXPECT_TRUE(found);
  int index = 0;
  // Finds the position by comparing addresses, which works because the lookup returned a pointer
  // to the element inside this very set.
  while (index < target.GetCount() && &target[index] != stray) {
    ++index;
  }
  ASSERT_GT(index, 0);
  EXPECT_TRUE(target[index - 1].IsHeading());
  EXPECT_EQ(target[index - 1].Group, stray->Group);
}

TEST_F(UserVariableSetTest, SyncTakesTheGlobalUserVariablesOrTheWholeSet) {
  TUserVariableSet global = BuiltIns();
  SetText(global, "%Name%", "Ann");
  SetGlobalUserVariables(&global);
  TUserVariableSet label = BuiltIns();
  SetText(label, "%CdTitle%", "Live");
  // With false only the user's variables come over, so the label's CD title survives. With true
  // the whole set is taken, and the global set's empty title replaces "Live".
  label.SyncWithGlobal(false);
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%Name%").c_str())->Text), "Ann");
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%CdTitle%").c_str())->Text), "Live");
  label.SyncWithGlobal(true);
  EXPECT_TRUE(label.FindByCode(Wide("%CdTitle%").c_str())->Text.IsEmpty());
  // The global pointer refers to a local of this test and has to be cleared before that local is
  // destroyed.
  SetGlobalUserVariables(nullptr);
}

TEST_F(UserVariableSetTest, ASavedSetHasTheFileLayoutWithFixedWidths) {
  ProgramTest::TScratchFolder folder("VariableSetLayout");
  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  AddCustomGroup(set, "Band", "%Drummer%", "Jo");
  TFileName const file((folder / "mine.dat").c_str());
  set.Save(file, false, true);

  TTaggedInputStream in(true, file);
  EXPECT_STREQ(in.TypeName.c_str(), "TextVariables");
  ASSERT_TRUE(in.MoveDown("pre"));
  {
    // Each visit covers one block, so that the next one starts from "pre" again. Without it the
    // following MoveDown would look for its group inside the previous one.
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("bas"));
    EXPECT_GT(in.GetBinarySize("ofn"), 0);
  }
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("itm"));
    EXPECT_EQ(in.GetValue(0, "Siz"), set.GetCount());
    EXPECT_EQ(in.GetBinarySize("Siz"), 4);
    for (int i = 0; i < set.GetCount(); ++i) {
      TGroupVisit const entry(in);
      // Entry 0 is stored as "E" without a number and entry 1 as "E1", as the later checks by
      // plain name confirm.
      ASSERT_TRUE(in.MoveDown("E", i)) << i;
      for (char const* tag : {"fvi", "grp", "sty", "typ", "i1", "i2", "i3"}) {
        EXPECT_EQ(in.GetBinarySize(tag), 4) << tag;
      }
      EXPECT_EQ(in.GetBinarySize("dat"), 8);
      // Texts are stored as 16-bit characters with their terminator: %Name% has 6 characters and
      // takes 2 * (6 + 1) = 14 bytes.
      EXPECT_EQ(in.GetBinarySize("cod"), 2 * (static_cast<long>(set[i].Code.GetLength()) + 1));
    }
    TGroupVisit const second(in);
    ASSERT_TRUE(in.MoveDown("E1")) << "the second entry is named E1";
  }
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("sty"));
    // The set's formats were never touched, so these are the defaults as they are written to the
    // file.
    EXPECT_EQ(in.GetValue(0, "dat"), 200);
    EXPECT_EQ(in.GetValue(0, "tim"), 300);
    EXPECT_EQ(in.GetValue(0, "tid"), 2);
    EXPECT_EQ(in.GetValue(0, "tsi"), 2);
    EXPECT_EQ(in.GetValue(0, "trt"), 100);
    EXPECT_EQ(in.GetValue(0, "snr"), 1);
  }
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("grp"));
    EXPECT_EQ(in.GetValue(0, "Siz"), 1);
    ASSERT_TRUE(in.MoveDown("E"));
    static unsigned short const kEmpty[] = {0};
    EXPECT_EQ(Narrow(in.GetValue(kEmpty, "nam")), "Band");
    EXPECT_EQ(in.GetValue(0, "id"), 10000);
  }
}

TEST_F(UserVariableSetTest, LoadingAPresetKeepsProgramValuesAndReplacesTheUsersPart) {
  ProgramTest::TScratchFolder folder("VariableSetLoad");
  TUserVariableSet saved = BuiltIns();
  SetText(saved, "%Name%", "Ann");
  AddCustomGroup(saved, "Band", "%Drummer%", "Jo");
  saved.Formats.Date = 206;
  TFileName const file((folder / "mine.dat").c_str());
  saved.Save(file, false, true);

  TUserVariableSet label = BuiltIns();
  SetText(label, "%CdTitle%", "Live");
  SetText(label, "%Name%", "Old");
  // Title, track and Crew are put in to separate two outcomes: program values must survive the
  // load, while custom groups absent from the file must go.
  label.SetVariable(kTrackTitleId, 0, Wide("Intro").c_str(), 0);
  AddCustomGroup(label, "Crew", "%Light%", "Max");
  ASSERT_TRUE(label.Load(file, true));
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%CdTitle%").c_str())->Text), "Live");
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%TrkTitle(1)%").c_str())->Text), "Intro");
  EXPECT_EQ(Narrow(label.FindByCode(Wide("%Name%").c_str())->Text), "Ann");
  EXPECT_NE(label.FindByCode(Wide("%Drummer%").c_str()), nullptr);
  EXPECT_EQ(label.FindByCode(Wide("%Light%").c_str()), nullptr);
  EXPECT_EQ(label.Formats.Date, 206);
  ASSERT_EQ(label.GetGroupNames().size(), 1u);
  EXPECT_EQ(Narrow(label.GetGroupNames()[0].Name), "Band");
  // The title is the file's name without folder and extension.
  EXPECT_STREQ(label.Title.c_str(), "mine");
  // The label had its own %Name% before the load; the value from the file has to replace it and
  // not stand beside it.
  EXPECT_EQ(Count(label, "%Name%"), 1);

  // A file of another kind, or none, leaves the set as it was.
  TUserVariableSet const before(label);
  EXPECT_FALSE(label.Load(TFileName((folder / "missing.dat").c_str()), true));
  // A well-formed tagged file that even has the "pre" group, but whose type name isn't
  // "TextVariables". The type alone must be enough to refuse it.
  TTaggedOutputStream other(true, "PageLayout");
  other.MoveDown("pre");
  other.SetValue(1, "x");
  other.SaveAs(TFileName((folder / "other.dat").c_str()), false, false);
  EXPECT_FALSE(label.Load(TFileName((folder / "other.dat").c_str()), true));
  EXPECT_TRUE(label.IsEqual(before));
  EXPECT_STREQ(label.Title.c_str(), "mine");
}

// Counts in a preset file are outside input: a huge "Siz" sizes nothing and
// the list ends at the first missing entry.
TEST_F(UserVariableSetTest, StoredCountsAreNotTrusted) {
  ProgramTest::TScratchFolder folder("VariableSetCounts");
  TFileName const file((folder / "lying.dat").c_str());
  {
    TTaggedOutputStream out(true, "TextVariables");
    out.MoveDown("pre");
    out.MoveDown("itm");
    // Claims 2147483647 entries where a single one follows. Reserving memory or looping by this
    // number would fail or run on for very long.
    out.SetValue(static_cast<std::int32_t>(0x7FFFFFFF), "Siz");
    out.MoveDown("E");
    out.SetValue(static_cast<std::int32_t>(1), "fvi");
    out.SetValue(static_cast<std::int32_t>(kUserText), "typ");
    out.SetValue(static_cast<std::int32_t>(10000), "grp");
    out.SetValue(Wide("%Mine%").c_str(), "cod");
    out.SaveAs(file, false, false);
  }
  TUserVariableSet set = BuiltIns();
  ASSERT_TRUE(set.Load(file, true));
  // The 55 built-in variables, none of which are in the file, plus the one entry read from it.
  EXPECT_EQ(set.GetCount(), 56);
  EXPECT_NE(set.FindByCode(Wide("%Mine%").c_str()), nullptr);
  // The file has no "sty" group, so the formats fall back to their defaults.
  EXPECT_EQ(set.Formats, TVariableFormats());
}

TEST_F(UserVariableSetTest, TheReportListsShownValuesGroupByGroup) {
  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  SetText(set, "%UPC-EAN%", "0123");
  set.SetVariable(kTrackTitleId, 0, Wide("Intro").c_str(), 0);
  set.SetVariable(kTrackTitleId, 1, Wide("Song").c_str(), 0);
  SetText(set, "%RootFiles%", "a.wav\r\nb.wav");
  std::vector<TString<char>> const lines = BuildTextVariablesReport(set);
  std::vector<std::string> text;
  for (TString<char> const& line : lines) {
    text.emplace_back(line.c_str());
  }
  // Finds the first line that equals the text as a whole, tabs included, or gives -1. Callers must
  // rule out -1 before using the result as an index.
  auto at = [&](std::string const& line) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == line) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  std::string const personal = ProgramText(kTextGroupPersonal);
  int const group = at(personal);
  // At least 1, not 0, because the next check reads the line before the group's name.
  ASSERT_GE(group, 1);
  EXPECT_EQ(text[static_cast<std::size_t>(group - 1)], "");
  EXPECT_EQ(text[static_cast<std::size_t>(group + 1)],
            std::string("\t") + ProgramText(kTextName) + "\t\t\tAnn");
  std::string const title = ProgramText(kTextTrackTitle);
  // Per-track values are indented by two tabs and numbered from 1, so track index 0 appears as
  // "(1)".
  int const first = at("\t\t" + title + " (1)\t\tIntro");
  int const second = at("\t\t" + title + " (2)\t\tSong");
  ASSERT_GE(first, 0);
  EXPECT_EQ(second, first + 2) << "an empty line between tracks";
  EXPECT_GE(at("\t" + std::string(ProgramText(kTextUpcEan)) + "\t\t\t'0123'"), 0);
  // A value of several lines isn't put beside its name: the name stands alone, an empty line
  // follows, then each line of the value behind four tabs.
  int const files = at("\t" + std::string(ProgramText(kTextRootFiles)));
  ASSERT_GE(files, 0);
  EXPECT_EQ(text[static_cast<std::size_t>(files + 1)], "");
  EXPECT_EQ(text[static_cast<std::size_t>(files + 2)], "\t\t\t\ta.wav");
  EXPECT_EQ(text[static_cast<std::size_t>(files + 3)], "\t\t\t\tb.wav");
  EXPECT_GE(at("\t" + std::string(ProgramText(kTextDate)) + "\t\t\t05 March 2026"), 0);
  // The project group holds nothing to show: neither its name nor its line.
  EXPECT_EQ(at(ProgramText(kTextGroupProject)), -1);
  EXPECT_EQ(at("%TrkTitle()%"), -1);
}

// The viewer is a plain function that can't capture anything, so the path it receives is passed
// back to the test through this variable.
std::string ViewedFile;
void RecordViewedFile(TFileName const& file, bool) {
  ViewedFile = file.GetName().to_astr().c_str();
}

// What the viewer opens is the report itself, and showing it changes nothing
// in the set it was made from.
TEST_F(UserVariableSetTest, ShowingTheReportHandsItsLinesToTheViewer) {
  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  TUserVariableSet const before(set);
  ViewedFile.clear();
  TTextViewer const previous = SetTextViewer(&RecordViewedFile);
  ShowTextVariablesReport(set);
  // The previous viewer is put back before the first ASSERT, so that a failure can't leave the
  // recorder installed for later tests.
  SetTextViewer(previous);
  ASSERT_NE(ViewedFile.find("\\TextVariables.txt"), std::string::npos) << ViewedFile;
  TArray<TString<char>> shown;
  TFile::ReadLines(TFileName(ViewedFile.c_str()), shown, false, false);
  std::vector<TString<char>> const expected = BuildTextVariablesReport(set);
  ASSERT_EQ(static_cast<std::size_t>(shown.GetCount()), expected.size());
  for (int i = 0; i < shown.GetCount(); ++i)
    EXPECT_STREQ(shown[i].c_str(), expected[static_cast<std::size_t>(i)].c_str()) << i;
  EXPECT_TRUE(set.IsEqual(before));
  // The report is written to a real file that outlives the call, so the test deletes it.
  DeleteFileA(ViewedFile.c_str());
}

TEST_F(UserVariableSetTest, EveryNamedTextHasItsWording) {
  for (int i = 0; i < kNamedVariableTextCount; ++i) {
    EXPECT_STRNE(ProgramText(kNamedVariableTexts[i]), "") << kNamedVariableTexts[i];
  }
}

// The file holds only the user's part: CD values in the set are no change,
// a personal entry typed after the load is.
TEST_F(UserVariableSetTest, ModifiedMeansTheUsersPartDiffersFromTheFile) {
  ProgramTest::TScratchFolder folder("VariableSetModified");
  TFileName const file((folder / "mine.dat").c_str());
  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  // Without a file to compare with, a set never counts as modified, even though a name has already
  // been typed.
  EXPECT_FALSE(set.IsModified()) << "no current file";
  set.Save(file, false, true);
  set.SetVariable(kTrackTitleId, 0, Wide("Intro").c_str(), 0);
  SetText(set, "%CdTitle%", "Live");
  EXPECT_FALSE(set.IsModified());
  SetText(set, "%Name%", "Bob");
  EXPECT_TRUE(set.IsModified());
  // Typing the saved value again makes the set unmodified: the answer comes from comparing
  // contents, not from a flag raised by each edit.
  SetText(set, "%Name%", "Ann");
  EXPECT_FALSE(set.IsModified());
  set.Formats.Date = 203;
  EXPECT_TRUE(set.IsModified());
}

// The program's own set lives from the preferences' load to their save and
// comes back from its last-used file.
TEST_F(UserVariableSetTest, TheGlobalSetComesBackFromItsLastUsedFile) {
  std::string const last = ProgramTest::ProgramRelative("Presets\\Text-Variables\\__last__.dat");
  // DeleteFile refuses read-only files, so the attributes are reset first. Both calls may fail
  // when no file is left from an earlier run, which is fine here.
  SetFileAttributesA(last.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(last.c_str());
  CreateGlobalUserVariables();
  ASSERT_NE(GetGlobalUserVariables(), nullptr);
  EXPECT_EQ(GetGlobalUserVariables()->GetCount(), 55) << "built-ins without a last-used file";
  SetText(*GetGlobalUserVariables(), "%Name%", "Ann");
  // Deleting the global set also writes it to the last-used file, which is the only way "Ann" can
  // reach the set created next.
  DeleteGlobalUserVariables();
  EXPECT_EQ(GetGlobalUserVariables(), nullptr);
  DWORD const attributes = GetFileAttributesA(last.c_str());
  // Must come before the bit test: the error value has all bits set and would pass as hidden.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  CreateGlobalUserVariables();
  ASSERT_NE(GetGlobalUserVariables(), nullptr);
  EXPECT_EQ(Narrow(GetGlobalUserVariables()->FindByCode(Wide("%Name%").c_str())->Text), "Ann");
  SetGlobalUserVariables(nullptr);
  SetFileAttributesA(last.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(last.c_str());
}

// A damaged preset (its checksum no longer matches) is refused as a whole:
// nothing of it reaches the set.
TEST_F(UserVariableSetTest, ADamagedPresetLeavesTheSetUnchanged) {
  ProgramTest::TScratchFolder folder("VariableSetDamaged");
  std::string const path = folder / "damaged.dat";
  TUserVariableSet saved = BuiltIns();
  SetText(saved, "%Name%", "Bob");
  saved.Save(TFileName(path.c_str()), false, false);
  std::string bytes = ProgramTest::ReadWholeFile(path);
  ASSERT_GT(bytes.size(), 64u);
  // XOR with a value other than zero changes the byte whatever it was, so the damage is certain.
  // The size check above ensures that the middle of the file exists.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
  ASSERT_TRUE(ProgramTest::WriteWholeFile(path, bytes));

  TUserVariableSet set = BuiltIns();
  SetText(set, "%Name%", "Ann");
  TUserVariableSet const before(set);
  ProgramTest::TBoxRecorder boxes;
  EXPECT_FALSE(set.Load(TFileName(path.c_str()), true));
  EXPECT_TRUE(set.IsEqual(before));
  // A refused file mustn't become the current one either, or later comparisons would be made
  // against it.
  EXPECT_TRUE(set.CurrentFile.IsEmpty());
  EXPECT_EQ(Narrow(set.FindByCode(Wide("%Name%").c_str())->Text), "Ann");
}
