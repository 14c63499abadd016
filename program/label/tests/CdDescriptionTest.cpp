// CD descriptions: the values a description gives, the lines it ignores
// (also outside the working ranges), a template opened as a new untitled
// label that never overwrites the template, and a seeded fuzz pass.
#include "program/label/CdDescription.h"

#include "foundation/files/TFileName.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

namespace {

using TText = TString<unsigned short>;

class CdDescription : public ProgramTest::TLanguageFilesTest {
protected:
  // Built-in variables go in before the description is parsed, so codes without a track number,
  // such as %nTrk%, can be looked up afterwards. Both out parameters may be left out; the type
  // pointer is passed on even when null.
  static TUserVariableSet Parse(char const* text, int* type = nullptr,
                                std::string* templateName = nullptr) {
    TUserVariableSet set;
    set.AddBuiltInVariables();
    TString<char> const name = set.ParseCdDescription(text, type);
    if (templateName) {
      *templateName = name.c_str();
    }
    return set;
  }
  static TUserVariable const* Find(TUserVariableSet const& set, char const* code) {
    return set.FindByCode(TText(code).c_str());
  }
  static double Number(TUserVariableSet const& set, char const* code) {
    TUserVariable const* const variable = Find(set, code);
    return variable ? variable->Number : -1.0;
  }
  static std::string Text(TUserVariableSet const& set, char const* code) {
    TUserVariable const* const variable = Find(set, code);
    return variable ? variable->Text.to_astr().c_str() : "<none>";
  }
};

TEST_F(CdDescription, TracksPausesAndStartsMakeTheTotals) {
  // Lines count tracks from 0, codes from 1, so Pause(1) belongs to track 2. The lengths add up to
  // 6000 and the pause makes it 6150. Track 2 begins at 1000, its audio at 1000 + 150 = 1150, and
  // track 3 at 1150 + 2000 = 3150. The input also mixes line ends and puts blanks around a key and
  // its value.
  TUserVariableSet const set = Parse("TrackLength(0)=1000\r\nTrackLength(1)=2000\n"
                                     "  TrackLength(2) = 3000 \nPause(1)=150\n");
  EXPECT_EQ(3.0, Number(set, "%nTrk%"));
  EXPECT_EQ("3", Text(set, "%nTrk%"));
  EXPECT_EQ(6000.0, Number(set, "%CdTime%"));
  EXPECT_EQ(6150.0, Number(set, "%CdTimeAll%"));
  EXPECT_EQ(0.0, Number(set, "%TrkSt0(1)%"));
  EXPECT_EQ(1000.0, Number(set, "%TrkSt0(2)%"));
  EXPECT_EQ(1150.0, Number(set, "%TrkSt1(2)%"));
  EXPECT_EQ(3150.0, Number(set, "%TrkSt0(3)%"));
  EXPECT_EQ(2.0, Number(set, "%Trk(2)%"));
  EXPECT_EQ(2000.0, Number(set, "%TrkLen(2)%"));
  EXPECT_FALSE(Text(set, "%CdTime%").empty());
}

TEST_F(CdDescription, KeysIgnoreCaseAndTypeValuesDoNot) {
  struct TCase {
    char const* Line;
    int Type;
  };
  // "audio" in lower case is not recognised and gives the same mixed type as a description without
  // any type line, while the key "type" is accepted in lower case.
  TCase const cases[] = {{"Type=Audio", kAudioCd},
                         {"Type=audio", kMixedCd},
                         {"type=Data", kDataCd},
                         {"Type=Mixed", kMixedCd},
                         {"Comment=x", kMixedCd}};
  for (TCase const& c : cases) {
    int type = 0;
    Parse(c.Line, &type);
    EXPECT_EQ(c.Type, type) << c.Line;
  }
  TUserVariableSet const set = Parse("tracktitle(0)=Intro\nTRACKTITLE(1)=Second\nCdTitle=Live");
  EXPECT_EQ("Intro", Text(set, "%TrkTitle(1)%"));
  EXPECT_EQ("Second", Text(set, "%TrkTitle(2)%"));
  EXPECT_EQ("Live", Text(set, "%CdTitle%"));
}

TEST_F(CdDescription, AZeroIndexTimeEndsTheTracksIndexes) {
  // Track 0 starts with a zero time, so the 300 after it makes no R0 variable, though the R1 code
  // of the same index still holds it. Track 1 has two times before its zero, so the 60 behind that
  // zero makes no fourth index.
  TUserVariableSet const set = Parse("TrackLength(0)=5000\nPause(0)=100\nIndexTime(0)(0)=0\n"
                                     "IndexTime(0)(1)=300\nTrackLength(1)=100\n"
                                     "IndexTime(1)(0)=20\nIndexTime(1)(1)=40\nIndexTime(1)(2)=0\n"
                                     "IndexTime(1)(3)=60");
  EXPECT_EQ(nullptr, Find(set, "%IndexTimeR0(1)(2)%"));
  EXPECT_EQ(300.0, Number(set, "%IndexTimeR1(1)(2)%"));
  // Track 1 starts its audio at 5000 + 100 (its pause is 0).
  EXPECT_EQ(20.0, Number(set, "%IndexTimeR0(2)(1)%"));
  // 5100 + 20 for the first index; the next line is 5100 + 40 for the second.
  EXPECT_EQ(5120.0, Number(set, "%IndexTimeA0(2)(1)%"));
  EXPECT_EQ(5140.0, Number(set, "%IndexTimeA1(2)(2)%"));
  EXPECT_EQ(nullptr, Find(set, "%IndexTimeA0(2)(4)%"));
}

TEST_F(CdDescription, RootContentsAreSortedAndCappedAtFifty) {
  std::string text = "RootContents=beta.txt\nRootContents=Alpha.txt\n";
  // With the two names above this makes 51 entries, zz100 to zz148. Sorted without regard to case,
  // Alpha, beta and the 48 names up to zz147 fill the fifty places, and zz148 falls out.
  for (int i = 0; i < 49; ++i) {
    text += "RootContents=zz" + std::to_string(100 + i) + "\n";
  }
  TUserVariableSet const set = Parse(text.c_str());
  std::string const files = Text(set, "%RootFiles%");
  EXPECT_EQ(0u, files.find("Alpha.txt\r\nbeta.txt\r\nzz100"));
  EXPECT_NE(std::string::npos, files.find("zz147"));
  EXPECT_EQ(std::string::npos, files.find("zz148"));
}

TEST_F(CdDescription, OutOfRangeAndNumberlessLinesChangeNothing) {
  // TrackTitle(100) would be track 101 and IndexName(0)(98) index 99; neither comes into being.
  // The list also holds an index time with one number instead of two, a line without "=", one
  // without a key and an empty title, which makes no variable.
  TUserVariableSet const set =
      Parse("TrackTitle(100)=far\nIndexName(0)(98)=far\nIndexTime(0)(98)=5\n"
            "TrackLength=700\nPause=20\nEAN(3)=12345\nNumFiles(2)=7\nAudioInPause(1)=yes\n"
            "IndexTime(0)=5\nnokey\n=x\nTrackTitle(0)=\nFileName=C:\\Disc\\Cover art.lab");
  EXPECT_EQ(nullptr, Find(set, "%TrkTitle(101)%"));
  EXPECT_EQ(nullptr, Find(set, "%IndexName(1)(99)%"));
  // Without a track the template variables take the value and nothing is
  // counted.
  EXPECT_EQ(700.0, Number(set, "%TrkLen()%"));
  EXPECT_EQ(20.0, Number(set, "%Pause()%"));
  EXPECT_EQ(0.0, Number(set, "%nTrk%"));
  // Codes without parentheses take no number.
  EXPECT_EQ("12345", Text(set, "%UPC-EAN%"));
  EXPECT_EQ(7.0, Number(set, "%nFiles%"));
  // The value "yes" is stored as a program text in the current language, so the expectation asks
  // for the same text instead of spelling it out.
  EXPECT_EQ(ProgramText(2121), Text(set, "%AIP%"));
  EXPECT_EQ(nullptr, Find(set, "%TrkTitle(1)%"));
  // One path fills three variables: the name without extension, the name with it, and the path as
  // given.
  EXPECT_EQ("Cover art", Text(set, "%FileName1%"));
  EXPECT_EQ("Cover art.lab", Text(set, "%FileName2%"));
  EXPECT_EQ("C:\\Disc\\Cover art.lab", Text(set, "%FileName3%"));
}

// The runner is a free function, so it reports through these two; g_offered must point to a living
// set before the runner can be called.
TUserVariableSet* g_offered = nullptr;
int g_offeredType = 0;
void RecordTemplateDialog(int cdType, TUserVariableSet const& variables, bool) {
  g_offeredType = cdType;
  *g_offered = variables;
}

TEST_F(CdDescription, WithoutATemplateTheDialogGetsTheTypeAndAParsedCopy) {
  TUserVariableSet global;
  global.AddBuiltInVariables();
  TUserVariableSet offered;
  g_offered = &offered;
  SetTemplateDialogRunner(RecordTemplateDialog);
  EXPECT_EQ(nullptr, OpenLabelFromParameters(global, "Type=Data\nCdTitle=Backup"));
  // Taken out before the test ends, because g_offered points to a local set that a later call
  // would write into after its end.
  SetTemplateDialogRunner(nullptr);
  EXPECT_EQ(kDataCd, g_offeredType);
  EXPECT_EQ("Backup", Text(offered, "%CdTitle%"));
  // The title reached the offered copy, while the caller's set kept its empty one.
  EXPECT_EQ("", Text(global, "%CdTitle%"));
}

TEST_F(CdDescription, ANamedTemplateOpensAsANewChangedLabelAndStaysUnwritten) {
  ProgramTest::TScratchFolder folder("cddescription");
  std::string const file = folder / "front.lab";
  {
    TUserVariableSet variables;
    variables.AddBuiltInVariables();
    TLabelDocument* const source = CreateLabelDocument(variables);
    ASSERT_NE(nullptr, source);
    // Switched on in the source so that the check further down means something: the label opened
    // from the template must come up with it off.
    source->Options.ShowCodes = true;
    source->WriteLabelFile(TFileName(file.c_str()));
    source->Delete();
  }
  // The bytes are compared again after the new label is deleted, so a write while closing would be
  // noticed as well.
  std::string const before = ProgramTest::ReadWholeFile(file);
  TUserVariableSet global;
  global.AddBuiltInVariables();
  std::string const text = "Template=" + file + "\nCdTitle=Tour\nTrackLength(0)=750";
  TLabelDocument* const label = OpenLabelFromParameters(global, text.c_str());
  ASSERT_NE(nullptr, label);
  EXPECT_TRUE(label->GetFileName(0).GetName().IsEmpty());
  EXPECT_TRUE(label->IsChanged());
  EXPECT_FALSE(label->Options.ShowCodes);
  EXPECT_EQ("Tour", Text(label->Variables, "%CdTitle%"));
  EXPECT_EQ(1.0, Number(label->Variables, "%nTrk%"));
  label->Delete();
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(file));
  EXPECT_EQ("", Text(global, "%CdTitle%"));
}

TEST_F(CdDescription, MutatedDescriptionsNeverCrashTheParser) {
  std::string const seed =
      "TrackLength(0)=1000\nPause(1)=150\nIndexTime(1)(2)=30\nTrackTitle(3)=x\n"
      "RootContents=a\nType=Audio\nFileName=C:\\a\\b.lab\nEAN=1\nNumFiles=3\n";
  // A fixed seed gives the same 300 texts in each run, so a failing round can be repeated.
  std::mt19937 random(61);
  char const alphabet[] = "()=\r\n 0123456789aZ%\t";
  for (int round = 0; round < 300; ++round) {
    std::string text = seed;
    int const edits = 1 + static_cast<int>(random() % 12);
    for (int e = 0; e < edits; ++e) {
      std::size_t const at = random() % (text.size() + 1);
      switch (random() % 3) {
      case 0:
        // The size less one leaves out the string's closing zero, which would cut the text short
        // at that point.
        text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
        break;
      case 1:
        if (at < text.size()) {
          text.erase(at, 1);
        }
        break;
      default:
        // Inserts numbers up to 4294967295, so an index or value can become larger than an int
        // holds.
        text.insert(at, std::to_string(random()));
        break;
      }
    }
    int type = 0;
    Parse(text.c_str(), &type);
    // Holds the type to the range between the two constants, which relies on kAudioCd being the
    // lowest and kDataCd the highest.
    EXPECT_TRUE(type >= kAudioCd && type <= kDataCd);
  }
}

TEST_F(CdDescription, WrittenLinesReadBack) {
  TString<char> text;
  // A number of -1 leaves out its parentheses, and the line break stands between lines, not after
  // the last. Reading back shifts the indexes: (0)(1) is found under (1)(2).
  AppendCdDescriptionNumber(text, "TrackLength", 0, -1, 1200);
  AppendCdDescriptionText(text, 0, 1, "Chorus", "IndexName");
  AppendCdDescriptionText(text, -1, -1, "Tour", "CdTitle");
  EXPECT_STREQ("TrackLength(0)=1200\nIndexName(0)(1)=Chorus\nCdTitle=Tour", text.c_str());
  TUserVariableSet const set = Parse(text.c_str());
  EXPECT_EQ(1200.0, Number(set, "%TrkLen(1)%"));
  EXPECT_EQ("Chorus", Text(set, "%IndexName(1)(2)%"));
}

} // namespace
