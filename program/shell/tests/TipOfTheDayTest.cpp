// Tips of the day: the reader of the tips file and the decoding of a cell
// (outside input: a damaged file and a seeded fuzz pass), the dialog's start
// index and stepping, and the tip command's conditions.
#include "program/shell/TipOfTheDay.h"

#include "framework/base/TUIThreadCore.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The root is appended directly to the drive letter, so it has to begin with a slash for the
// result to be an absolute path. The environment variable wins over the source folder compiled in.
std::string TipsFolder(char const* sub) {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string base = root != nullptr ? root : CARVOSSA_SOURCE_DIR;
  return "Z:" + base + "/program/shell/tests/data/tips/" + sub;
}

// A line is stored only when its newline is reached, so text after the last newline is not
// returned. Carriage returns are dropped, which gives the same result for both kinds of line
// ending.
std::vector<std::string> Lines(std::string const& path) {
  std::string const bytes = ProgramTest::ReadWholeFile(path);
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

// Text longer than 255 characters comes back cut to fit the buffer with its terminator.
std::string Text(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

} // namespace

TEST(TipText, EntitiesAndReferencesAreDecodedOnlyWhenSound) {
  struct TCase {
    char const* In;
    char const* Out;
  };
  // Anything not decoded must come through unchanged, including zero, an overlong number and a
  // missing semicolon. Decoding is a single pass: in "&#38;#65;" the first reference becomes an
  // ampersand, and the "&#65;" this forms is not decoded again.
  for (TCase const c : {TCase{"&#65;", "A"}, TCase{"&amp;", "&amp;"}, TCase{"a<BR>b", "a\nb"},
                        TCase{"&quot;x&quot; &lt;b&gt;", "\"x\" <b>"}, TCase{"&#0;", "&#0;"},
                        TCase{"&#65536;", "&#65536;"}, TCase{"&#;", "&#;"}, TCase{"&#65", "&#65"},
                        TCase{"&#99999999999999999999;", "&#99999999999999999999;"},
                        TCase{"&#38;#65;", "&#65;"}, TCase{"x&#", "x&#"}}) {
    EXPECT_STREQ(c.Out, DecodeTipText(TString<char>(c.In)).c_str()) << c.In;
  }
}

TEST(TipFile, TheGoodFileGivesItsTipsAndTheDamagedOneNone) {
  // The caller owns the returned tips, hence the delete loop below.
  std::vector<TTipOfTheDay*> tips = ReadTips(Lines(TipsFolder("Tips.htm")));
  ASSERT_EQ(4u, tips.size());
  EXPECT_EQ(2, tips[1]->Number);
  EXPECT_STREQ("Variables", tips[1]->Title.c_str());
  EXPECT_STREQ("Labels", tips[1]->Category.c_str());
  EXPECT_EQ(2, tips[1]->Priority);
  EXPECT_EQ(3, tips[3]->Priority);
  EXPECT_EQ(1, tips[2]->Priority);
  // Priority, then category, then sequence.
  EXPECT_GT(0, tips[0]->Compare(*tips[2], 0)) << "Labels before Printing at one priority";
  // A negative result sorts first, and a lower number means a higher priority: 1 here comes before
  // 2.
  EXPECT_GT(0, tips[2]->Compare(*tips[1], 0)) << "High before Normal";
  for (TTipOfTheDay* tip : tips) {
    delete tip;
  }
  EXPECT_TRUE(ReadTips(Lines(TipsFolder("damaged/Tips.htm"))).empty());
  EXPECT_TRUE(ReadTips({"<TABLE>", "<TD>1</TD>", "</TABLE>"}).empty());
}

TEST(TipFile, SeededFuzzOfTheReaderAndTheDecoder) {
  std::vector<std::string> const good = Lines(TipsFolder("Tips.htm"));
  // The fixed seed repeats the same edits on every run of a build, so a failing round can be
  // reproduced.
  std::mt19937 random(20091);
  std::string const alphabet = "<>/&#;0123456789TRDBHA \t\xE9";
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines = good;
    int const edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      std::string& line = lines[random() % lines.size()];
      switch (random() % 4) {
      case 0:
        // The added 1 allows the full length to be kept and avoids a modulo by zero on an empty
        // line.
        line.resize(random() % (line.size() + 1));
        break;
      case 1:
        line.insert(random() % (line.size() + 1), 1, alphabet[random() % alphabet.size()]);
        break;
      case 2:
        // This may remove the very line that the reference names, so the reference must not be
        // used after this point.
        lines.erase(lines.begin() + static_cast<long>(random() % lines.size()));
        break;
      default:
        line = "<TR>";
        break;
      }
      // The next edit takes a remainder by the number of lines, which must not be zero.
      if (lines.empty()) {
        lines.push_back("");
      }
    }
    std::vector<TTipOfTheDay*> tips = ReadTips(lines);
    // Bounds the tips by the input size: 20 lines allow at most 20 / 7 + 1 = 3.
    EXPECT_LE(tips.size(), lines.size() / 7 + 1);
    for (TTipOfTheDay* tip : tips) {
      TString<char> const text = DecodeTipText(tip->Text);
      // Each decoded form is shorter than its source, as "<BR>" turns four characters into one.
      EXPECT_LE(text.GetLength(), tip->Text.GetLength());
      DecodeTipText(tip->Title);
      delete tip;
    }
  }
}

class TipDialog : public ProgramTest::TLanguageFilesTest {};

TEST_F(TipDialog, AStoredIndexPastTheEndStartsAtTheFirstAndClosingStoresTheNext) {
  std::string const help = TipsFolder("Carvossa.hlp");
  int stored = -1;
  // Index 12 is past the four tips, so the counter must read 1/4. The callback writes to a local
  // variable, which therefore has to outlive the dialog.
  TTipOfTheDayDialog* const dialog =
      ShowProgramTipOfTheDay(nullptr, TString<char>(help.c_str()), 12, [&](int i) { stored = i; });
  ASSERT_NE(nullptr, dialog);
  HWND const window = dialog->GetHandle();
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ("1/4", Text(window, 108));
  EXPECT_EQ("Templates", Text(window, 106)) << "sorted: high priority, category Labels first";
  ::SendMessageA(window, WM_COMMAND, 101, 0);
  EXPECT_EQ("4/4", Text(window, 108)) << "previous wraps to the last";
  EXPECT_EQ("Drag from a ruler &amp; drop a guide.", Text(window, 107));
  ::SendMessageA(window, WM_COMMAND, 102, 0);
  ::SendMessageA(window, WM_COMMAND, 102, 0);
  // Two steps forward from 4/4 pass through 1/4, which also covers the wrap at the end.
  EXPECT_EQ("2/4", Text(window, 108));
  EXPECT_EQ("Printing", Text(window, 106));
  EXPECT_EQ("Calibrate the printer once \x96 every label lands in place.", Text(window, 107))
      << "a reference to a character of the code page";
  dialog->Destroy(IDCANCEL);
  // The stored index counts from zero: closing on 2/4, index 1, stores 2.
  EXPECT_EQ(2, stored);
  delete dialog;
}

TEST_F(TipDialog, NoDialogWithoutTipsOrHelpFile) {
  std::string const damaged = TipsFolder("damaged/Carvossa.hlp");
  EXPECT_EQ(nullptr,
            ShowProgramTipOfTheDay(nullptr, TString<char>(damaged.c_str()), 0, [](int) {}));
  EXPECT_EQ(nullptr, ShowProgramTipOfTheDay(nullptr, TString<char>(), 0, [](int) {}));
  std::string const missing = TipsFolder("nowhere/Carvossa.hlp");
  EXPECT_EQ(nullptr,
            ShowProgramTipOfTheDay(nullptr, TString<char>(missing.c_str()), 0, [](int) {}));
}

TEST(TipCommand, ShowsOnlyWithTipsAllowedNoArgumentsAndStateThree) {
  int shown = 0;
  auto const show = [&] { ++shown; };
  StartupStateValue = 0;
  OnTipOfTheDayCommand(0, 1, nullptr, show);
  EXPECT_EQ(1, StartupStateValue);
  OnTipOfTheDayCommand(3, 1, nullptr, show);
  EXPECT_EQ(0, shown) << "the state 3 that nothing produces";
  // A call changes the state, so it is set to 2 again before each remaining case. Only the
  // argument under test then differs from the final call, which does show the tip.
  StartupStateValue = 2;
  OnTipOfTheDayCommand(3, 2, nullptr, show);
  EXPECT_EQ(0, shown) << "started with an argument";
  StartupStateValue = 2;
  OnTipOfTheDayCommand(0, 1, nullptr, show);
  EXPECT_EQ(0, shown) << "tips disallowed";
  StartupStateValue = 2;
  OnTipOfTheDayCommand(3, 1, nullptr, show);
  EXPECT_EQ(1, shown);
  // The state is a global, so it is put back for tests that run later in the same process.
  StartupStateValue = 0;
}
