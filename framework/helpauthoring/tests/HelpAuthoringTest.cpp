// The help-id tool's naming, numbering, table and header files and the help
// project's sources, without windows.
#include "framework/helpauthoring/HelpAuthoring.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "framework/docview/tests/DocViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace HelpAuthoring;
using DocViewTest::TTempFolder;

std::string Text(TString<char> const& text) {
  return std::string(text.c_str());
}

TFileName Name(std::string const& path) {
  return TFileName(path.c_str());
}

// Answers each write with a disk-full code whatever the file or the size, so a failing disk can be
// tested without filling one.
unsigned long FailEveryWrite(TFile const&, unsigned long) {
  return ERROR_DISK_FULL;
}

// The fault is a static setting of TFile, so it reaches writes that the tested code makes on files
// of its own. The destructor clears it even when a check ends the test early, and copying is
// barred so that no second object clears it too soon.
struct TWriteFaultScope {
  TWriteFaultScope() { TFile::SetWriteFault(FailEveryWrite); }
  TWriteFaultScope(TWriteFaultScope const&) = delete;
  TWriteFaultScope& operator=(TWriteFaultScope const&) = delete;
  ~TWriteFaultScope() { TFile::SetWriteFault(nullptr); }
};

// Blanks and tabs are cut before the prefix is looked for, so " \tIDH_x\t " keeps its one prefix.
// The prefix is matched with its case: "idh_lower" counts as having none and becomes
// "IDH_idh_lower". A bare "IDH_" passes through unchanged.
TEST(HelpAuthoringTest, TokensGetOnePrefixAndLoseOuterBlanks) {
  struct TCase {
    char const* Typed;
    char const* Token;
  } const cases[] = {
      {"my_topic", "IDH_my_topic"},
      {" \tIDH_x\t ", "IDH_x"},
      {"idh_lower", "IDH_idh_lower"},
      {"IDH_", "IDH_"},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(Text(MakeTokenName(TString<char>(c.Typed))), c.Token) << c.Typed;
  }
}

// Numbers below 256 neither count nor get reused: with 3, 256 and 257 taken, the answer is 258.
// With 256 and 258 taken, the hole at 257 is filled before the end is extended.
TEST(HelpAuthoringTest, NewNumbersFillTheFirstGapFrom256) {
  EXPECT_EQ(NextTokenNumber({}), 256);
  EXPECT_EQ(NextTokenNumber({{"IDH_a", 256}, {"IDH_b", 258}}), 257);
  EXPECT_EQ(NextTokenNumber({{"IDH_low", 3}, {"IDH_a", 256}, {"IDH_b", 257}}), 258);
}

// Ask is static because the question is passed as a plain function with a void pointer, and that
// pointer carries the object. Asked counts the calls, so a case can also prove that no question
// was put.
struct TConfirm {
  bool Answer = true;
  int Asked = 0;
  static bool Ask(void* user) {
    auto* const self = static_cast<TConfirm*>(user);
    ++self->Asked;
    return self->Answer;
  }
};

TEST(HelpAuthoringTest, ApplyingTakesOrMakesTheNumberAndAsksOnlyForANewRecord) {
  struct TCase {
    char const* Name;
    int RecordIndex;
    bool Answer;
    EApplied Result;
    int Asked;
    long Number; // of the request's record afterwards; 0 when it has none
    std::size_t Tokens;
  } const cases[] = {
      // A new name: the first free number, a new token, no question.
      {"IDH_new", -1, true, EApplied::Recorded, 0, 257, 3},
      // An existing name for a control without a record: asked.
      {"idh_B", -1, true, EApplied::Recorded, 1, 258, 2},
      {"IDH_b", -1, false, EApplied::Cancelled, 1, 0, 2},
      // The record carries that number already: nothing changes.
      {"IDH_a", 0, false, EApplied::Nothing, 0, 256, 2},
      // The record had another number: it takes the token's, unasked.
      {"IDH_b", 0, false, EApplied::Recorded, 0, 258, 2},
  };
  for (TCase const& c : cases) {
    std::vector<TToken> tokens{{"IDH_a", 256}, {"IDH_b", 258}};
    // The first record belongs to the request (key 7, control 1001) and carries IDH_a's 256. The
    // second has another key and shows that IDH_b's 258 is in use elsewhere.
    std::vector<TRecord> table{{7, 1001, 256}, {9, 5, 258}};
    TConfirm confirm;
    confirm.Answer = c.Answer;
    // The control must agree with the index: 1001 is the control of record 0, while 1002 has no
    // record under key 7, which is what an index of -1 means.
    std::uint16_t const control = c.RecordIndex >= 0 ? 1001 : 1002;
    EXPECT_EQ(ApplyToken(TString<char>(c.Name), tokens, table, c.RecordIndex, 7, control,
                         TConfirm::Ask, &confirm),
              c.Result)
        << c.Name;
    EXPECT_EQ(confirm.Asked, c.Asked) << c.Name;
    EXPECT_EQ(tokens.size(), c.Tokens) << c.Name;
    // Stays 0 when the table holds no record for the request, as after the cancelled question.
    long number = 0;
    for (TRecord const& record : table) {
      if (record.Key == 7 && record.Control == control) {
        number = static_cast<long>(record.Context);
      }
    }
    EXPECT_EQ(number, c.Number) << c.Name;
    // The table grows to three only when a number was recorded for a control without a record.
    // With index 0 the record is changed in place, so the size stays two.
    EXPECT_EQ(table.size(), c.Result == EApplied::Recorded && c.RecordIndex < 0 ? 3u : 2u)
        << c.Name;
  }
}

// Key and control sort as signed 16-bit values: 0x8000 is -32768 and goes first, and under key 7
// control 0xFFFF is -1 and precedes 2. Each record is two bytes of key, two of control and four of
// number, low byte first.
TEST(HelpAuthoringTest, TheTableFileHoldsSignedSortedEightByteRecords) {
  TTempFolder folder;
  std::vector<TRecord> table{{7, 2, 0x01020304}, {0x8000, 5, 1}, {7, 0xFFFF, 256}, {3, 9, 257}};
  SortTable(table);
  SaveHelpCommandTable(table, Name(folder.Path("helpcmd.bin")));
  // The length of 32 is given because the bytes contain zeros; without it the string would end at
  // the first one.
  std::string const expected("\x00\x80\x05\x00\x01\x00\x00\x00"
                             "\x03\x00\x09\x00\x01\x01\x00\x00"
                             "\x07\x00\xFF\xFF\x00\x01\x00\x00"
                             "\x07\x00\x02\x00\x04\x03\x02\x01",
                             32);
  EXPECT_EQ(folder.Read("helpcmd.bin"), expected);
  // Read back by the context help as the same records.
  std::vector<TRecord> const back =
      TDocManager::ReadContextHelpTable(Name(folder.Path("helpcmd.bin")));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[3].Context, 0x01020304u);
}

// The order follows the names and not the numbers: IDH_Alpha comes first although its 300 is the
// highest.
TEST(HelpAuthoringTest, TheHeaderHoldsOneSortedDefinePerToken) {
  TTempFolder folder;
  WriteHelpHeader({{"IDH_zeta", 256}, {"IDH_Alpha", 300}, {"IDH_beta", 257}},
                  Name(folder.Path("helpcmd.h")));
  std::string const expected = "#define\tIDH_Alpha\t300\r\n"
                               "#define\tIDH_beta\t257\r\n"
                               "#define\tIDH_zeta\t256\r\n";
  EXPECT_EQ(folder.Read("helpcmd.h"), expected);
  // No token: the header is left as it is.
  WriteHelpHeader({}, Name(folder.Path("helpcmd.h")));
  EXPECT_EQ(folder.Read("helpcmd.h"), expected);
}

// Both files hold earlier contents before the writes fail, so the test can tell an untouched file
// from an emptied or half-written one.
TEST(HelpAuthoringTest, AFailedWriteLeavesThePreviousTableAndHeader) {
  TTempFolder folder;
  folder.Write("helpcmd.bin", std::string("\x01\x00\x02\x00\x03\x00\x00\x00", 8));
  folder.Write("helpcmd.h", "#define\tIDH_old\t256\r\n");
  {
    // The inner block limits the fault to the two saves; each must report it by throwing.
    TWriteFaultScope const fault;
    EXPECT_THROW(SaveHelpCommandTable({{1, 2, 300}, {4, 5, 301}}, Name(folder.Path("helpcmd.bin"))),
                 AException);
    EXPECT_THROW(WriteHelpHeader({{"IDH_new", 257}}, Name(folder.Path("helpcmd.h"))), AException);
  }
  EXPECT_EQ(folder.Read("helpcmd.bin"), std::string("\x01\x00\x02\x00\x03\x00\x00\x00", 8));
  EXPECT_EQ(folder.Read("helpcmd.h"), "#define\tIDH_old\t256\r\n");
  EXPECT_EQ(folder.Files().size(), 2u) << "no temporary file is left behind";
}

// A semicolon stands only between two names, so a single tick gives "QZLAB" alone and no tick
// gives an empty text.
TEST(HelpAuthoringTest, EditionTagsJoinTheTickedNamesInOrder) {
  struct TCase {
    bool Flags[4];
    char const* Tags;
  } const cases[] = {
      {{true, false, true, false}, "PLENA;BREVA"},
      {{false, false, false, false}, ""},
      {{true, true, true, true}, "PLENA;VORNA;BREVA;QZLAB"},
      {{false, false, false, true}, "QZLAB"},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(Text(EditionTags(c.Flags)), c.Tags);
  }
}

// The section's name is found despite its blanks and small letters. main.rtf and late.rtf lie
// outside it, old.rtf is commented out and notes.txt has another ending. From the two lines left
// the $(...) parts are dropped, so "Sub\$(A)Deep$(B).rtf" becomes "Sub\Deep.rtf".
TEST(HelpAuthoringTest, TheSourcesAreTheRtfLinesOfTheFilesSectionWithoutMacros) {
  TTempFolder folder;
  std::string const project = folder.Write("MetaOrvelle.hpx", "[OPTIONS]\r\n"
                                                              "main.rtf\r\n"
                                                              "  [files]  \r\n"
                                                              "\t$(ROOT)Intro.rtf \r\n"
                                                              "; old.rtf\r\n"
                                                              "notes.txt\r\n"
                                                              "Sub\\$(A)Deep$(B).rtf\r\n"
                                                              "[MAP]\r\n"
                                                              "late.rtf\r\n");
  std::vector<TFileName> const sources = CollectRtfSources(Name(project));
  // The sources are taken relative to the English folder beside the project file, not to the
  // project's own folder.
  std::string const english = folder.GetFolder() + "\\English\\";
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(std::string(sources[0].GetName().to_astr().c_str()), english + "Intro.rtf");
  EXPECT_EQ(std::string(sources[1].GetName().to_astr().c_str()), english + "Sub\\Deep.rtf");
}

} // namespace
