/*
 * Checks the format in which a message string carries its own buttons, icon and memory key in
 * double parentheses, and the building of rich text from message strings. The tests share no
 * state. Apart from the header test, they loop over tables that pair inputs with expected results.
 * LabelsOf and Body reduce results to plain strings that can be compared. Together the cases pin
 * where markup starts, what an absent or broken group yields, and how a name from outside is kept
 * from acting as markup.
 */
#include "framework/dialogs/MessageMarkup.h"

#include "foundation/text/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the labels into standard strings, so that a whole list can be compared with one EXPECT_EQ
// and printed when it differs.
std::vector<std::string> LabelsOf(TMessageMarkup const& markup) {
  std::vector<std::string> labels;
  for (int i = 0; i < markup.Labels.GetCount(); ++i) {
    labels.push_back(markup.Labels[i].c_str());
  }
  return labels;
}

// The shown text ends at the first group, and the groups after it may come in different orders.
// Suppression needs both the s group and a key: either one alone leaves Suppressible false. The
// information icon is the fallback, both without an icon group and for an unknown letter such as
// x. A group that is never closed gives no labels, yet the text is still cut at its opening
// parentheses.
TEST(MessageMarkupTest, GroupsGiveButtonsKeyIconAndSuppression) {
  struct {
    char const* text;
    char const* shown;
    std::vector<std::string> labels;
    char const* key;
    bool suppressible;
    int icon;
  } const cases[] = {
      {"Go?((Yes|No))((%k1%))((s))((i=!))", "Go?", {"Yes", "No"}, "k1", true, kExclamationIconId},
      // Without a key there is nothing to remember the choice by.
      {"Go?((Yes|No))((s))", "Go?", {"Yes", "No"}, "", false, kInformationIconId},
      {"Go?((Yes|No))((%k1%))", "Go?", {"Yes", "No"}, "k1", false, kInformationIconId},
      {"Stop((i=.))", "Stop", {}, "", false, kStopIconId},
      {"Ask((i=?))", "Ask", {}, "", false, kQuestionIconId},
      {"Other((i=i))", "Other", {}, "", false, kInformationIconId},
      {"Odd((i=x))", "Odd", {}, "", false, kInformationIconId},
      // Markup ahead of the message cuts the shown text there.
      {"((OK))Hidden text", "", {"OK"}, "", false, kInformationIconId},
      // A suppression group ahead of the buttons does not become a button.
      {"Go?((s))((%k%))((Yes|No))", "Go?", {"Yes", "No"}, "k", true, kInformationIconId},
      {"Seven((1|2|3|4|5|6|7))",
       "Seven",
       {"1", "2", "3", "4", "5", "6", "7"},
       "",
       false,
       kInformationIconId},
      {"No markup", "No markup", {}, "", false, kInformationIconId},
      {"Broken ((Yes", "Broken ", {}, "", false, kInformationIconId},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    TMessageMarkup const markup = ParseMessageMarkup(c.text);
    EXPECT_STREQ(markup.Text.c_str(), c.shown);
    EXPECT_EQ(LabelsOf(markup), c.labels);
    EXPECT_STREQ(markup.StatusKey.c_str(), c.key);
    EXPECT_EQ(markup.Suppressible, c.suppressible);
    EXPECT_EQ(markup.IconId, c.icon);
  }
}

// A label gets the first of its letters that is still free, compared without case. After Save
// takes S, Skip falls back to K and Stop to T; ss finds nothing left and gets 0, as does the
// digit. Marks already present are reserved before any are handed out, even when they come later
// in the list: &No holds N, so Next becomes N&ext. A doubled ampersand is literal text and does
// not count as a mark.
TEST(MessageMarkupTest, SameInitialsGetDistinctMnemonics) {
  struct {
    std::vector<char const*> labels;
    std::vector<std::string> marked;
    std::vector<int> letters;
  } const cases[] = {
      {{"Save", "Skip", "Stop"}, {"&Save", "S&kip", "S&top"}, {'S', 'K', 'T'}},
      {{"save", "ss", "1"}, {"&save", "ss", "1"}, {'S', 0, 0}},
      // Labels of the string files bring their own; those letters are taken.
      {{"&Yes", "&No", "Cancel"}, {"&Yes", "&No", "&Cancel"}, {'Y', 'N', 'C'}},
      {{"Next", "&No"}, {"N&ext", "&No"}, {'E', 'N'}},
      {{"Fish && Chips"}, {"&Fish && Chips"}, {'F'}},
  };
  for (auto const& c : cases) {
    // AssignMnemonics writes the marks into the labels it is given, so each case builds a fresh
    // array and checks the array as well as the returned letters.
    TArray<TString<char>> labels;
    for (char const* label : c.labels) {
      labels.Append(TString<char>(label));
    }
    TArray<int> const letters = AssignMnemonics(labels);
    // An assertion rather than an expectation, because the loop below indexes letters by the same
    // count.
    ASSERT_EQ(letters.GetCount(), static_cast<int>(c.marked.size()));
    for (int i = 0; i < labels.GetCount(); ++i) {
      EXPECT_EQ(labels[i].c_str(), c.marked[static_cast<std::size_t>(i)]);
      EXPECT_EQ(letters[i], c.letters[static_cast<std::size_t>(i)]);
    }
  }
}

// The default button is the zero-based MB_DEFBUTTON number taken from the type alone:
// MB_DEFBUTTON4 gives 3 even for the two buttons of retry and cancel. The escape index points at
// the cancel button and is -1 for kinds without one. An index outside the buttons answers like the
// last button, so yes/no gives IDNO for both -1 and 2.
TEST(MessageMarkupTest, SystemTypesBecomeButtonsIconsAndAnswers) {
  struct {
    int type;
    int buttons;
    char const* icon;
    int defaultButton;
    int escape;
    std::vector<int> answers; // for the indexes -1, 0, 1, 2
  } const cases[] = {
      {MB_OK, kOkButtonMessage, "", 0, -1, {IDOK, IDOK, IDOK, IDOK}},
      {MB_OKCANCEL | MB_ICONSTOP,
       kOkCancelButtonsMessage,
       "((i=.))",
       0,
       1,
       {IDCANCEL, IDOK, IDCANCEL, IDCANCEL}},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
       kAbortRetryIgnoreButtonsMessage,
       "",
       2,
       -1,
       {IDIGNORE, IDABORT, IDRETRY, IDIGNORE}},
      {MB_YESNOCANCEL | MB_DEFBUTTON2,
       kYesNoCancelButtonsMessage,
       "",
       1,
       2,
       {IDCANCEL, IDYES, IDNO, IDCANCEL}},
      {MB_YESNO | MB_ICONQUESTION,
       kYesNoButtonsMessage,
       "((i=?))",
       0,
       -1,
       {IDNO, IDYES, IDNO, IDNO}},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON4,
       kRetryCancelButtonsMessage,
       "((i=!))",
       3,
       1,
       {IDCANCEL, IDRETRY, IDCANCEL, IDCANCEL}},
      // A kind without buttons of its own gets the box's single OK button.
      {MB_CANCELTRYCONTINUE | MB_ICONINFORMATION, 0, "((i=i))", 0, -1, {IDOK, IDOK, IDOK, IDOK}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.type);
    TMessageTypeMarkup const markup = TranslateMessageBoxType(c.type);
    // A zero message number means that no button group is expected, so the string lookup is
    // skipped and just the icon group remains.
    std::string const groups = std::string(c.buttons ? GetStaticString(c.buttons) : "") + c.icon;
    EXPECT_EQ(markup.Groups.c_str(), groups);
    EXPECT_EQ(markup.DefaultButton, c.defaultButton);
    EXPECT_EQ(markup.EscapeButton, c.escape);
    for (int index = -1; index <= 2; ++index) {
      // The answers table starts at index -1, hence the shift by one: index -1 reads entry 0 and
      // index 2 reads entry 3.
      EXPECT_EQ(MessageBoxResultOf(c.type, index), c.answers[static_cast<std::size_t>(index + 1)]);
    }
  }
}

// A name put into a message keeps its text and cannot start the markup.
TEST(MessageMarkupTest, ANeutralizedNameNeitherCutsTheTextNorNamesTheButtons) {
  // Neutralizing puts a space between adjacent opening parentheses, so three in a row become three
  // separated ones. Closing parentheses and single opening ones stay as they are.
  struct {
    char const* name;
    char const* neutral;
  } const cases[] = {
      {"mix ((final)).wav", "mix ( (final)).wav"},
      {"a(((b", "a( ( (b"},
      {"((s))((%k%))", "( (s))( (%k%))"},
      {"plain (one).wav", "plain (one).wav"},
      {"", ""},
  };
  for (auto const& c : cases) {
    std::string const neutral = NeutralizeMarkup(c.name).c_str();
    EXPECT_EQ(neutral, c.neutral);
    std::string const text = "Save " + neutral + "?";
    // A genuine button group follows the name. If the name still held a double parenthesis, the
    // text would be cut there, as in "Save mix " for the first case, instead of running up to the
    // real group.
    TMessageMarkup const markup = ParseMessageMarkup((text + "((&Yes|&No|Cancel))").c_str());
    EXPECT_EQ(markup.Text.c_str(), text) << c.name;
    EXPECT_EQ(LabelsOf(markup), (std::vector<std::string>{"&Yes", "&No", "Cancel"})) << c.name;
    EXPECT_FALSE(markup.Suppressible) << c.name;
  }
}

// Returns what follows the fixed header, without the brace that closes the document. The header
// ends with the five characters of the uc1 control word and its space, hence the offset of 5; the
// final -1 drops the brace.
std::string Body(char const* text, char const* name = "Carvossa") {
  std::string const rtf = BuildMessageRichText(text, "{\\fonttbl{\\f0 Arial;}}", name).c_str();
  std::size_t const start = rtf.find("\\uc1 ") + 5;
  return rtf.substr(start, rtf.size() - start - 1);
}

// Colour 2 is the blue of the colour table, and colour 0 returns to the default. A path that is
// the whole line loses its surrounding blanks and quotes. A path within a sentence stays plain,
// but one in parentheses is coloured. A number takes its sign, exponent, suffix or hex prefix with
// it, but not the full stop after it. The name passed in is set in bold.
TEST(MessageMarkupTest, RichTextColoursPathsQuotesAndNumbers) {
  struct {
    char const* text;
    char const* body;
  } const cases[] = {
      // A whole-line path keeps every backslash, escaped.
      {"C:\\a\\b.txt", "\\cf2 C:\\\\a\\\\b.txt\\cf0 "},
      {"  \"C:\\My Files\\x.wav\"  ", "\\cf2 C:\\\\My Files\\\\x.wav\\cf0 "},
      {"Cannot open C:\\a\\b.txt now", "Cannot open C:\\\\a\\\\b.txt now"},
      {"Saved (C:\\a\\b.txt) at last", "Saved (\\cf2 C:\\\\a\\\\b.txt\\cf0 ) at last"},
      {"Values -12, 3.5e7f and 0x1F.",
       "Values \\cf2 -12\\cf0 , \\cf2 3.5e7f\\cf0  and \\cf2 0x1F\\cf0 ."},
      // A number inside a quoted string keeps the blue run going.
      {"Take \"track 12\" now", "Take \\cf2 \"track \\cf2 12\\cf2 \"\\cf0  now"},
      // After a closed quote, a number restores the colour then in force.
      {"\"a\" 7 b", "\\cf2 \"a\"\\cf0  \\cf2 7\\cf0  b"},
      // Braces of a name or an error text are written as text.
      {"Name {x}\\y", "Name \\{x\\}\\\\y"},
      {"Carvossa found it", "\\b Carvossa\\b0  found it"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Body(c.text), c.body);
  }
}

// The underline covers the last sentence when it is a question and another sentence comes before
// it, on the same line or the line above. The full stop in b.txt has no blank or line break after
// it, so it does not end a sentence. Colour runs nest inside the underline.
TEST(MessageMarkupTest, RichTextUnderlinesTheClosingQuestion) {
  struct {
    char const* text;
    char const* body;
  } const cases[] = {
      // One line without a period: nothing underlined.
      {"Delete \"x\"?", "Delete \\cf2 \"x\"\\cf0 ?"},
      {"Gone.\nDelete \"x\"?", "Gone.\\par \\ul Delete \\cf2 \"x\"\\cf0 ?\\ulnone "},
      {"It is gone. Delete it?", "It is gone. \\ul Delete it?\\ulnone "},
      {"Delete b.txt?", "Delete b.txt?"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    // A null name switches off the bold marking, so these bodies show just the underline and the
    // colours.
    EXPECT_EQ(Body(c.text, nullptr), c.body);
  }
}

TEST(MessageMarkupTest, RichTextHeaderJoinsTheFontTable) {
  // The first colour entry is empty, which makes index 0 the default colour, red index 1 and blue
  // index 2. Changing the order here would change what the cf2 of the bodies means.
  std::string const colours =
      "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue192;"
      "\\red0\\green192\\blue0;\\red192\\green0\\blue192;}\\viewkind4\\uc1 ";
  EXPECT_EQ(std::string(BuildMessageRichText("a", "{\\fonttbl}", nullptr).c_str()),
            "{\\rtf1\\ansi{\\fonttbl}" + colours + "a}");
  // A font table that does not begin with a brace starts with a control word lacking its
  // backslash, which the builder supplies: deff0 becomes \deff0 directly after \ansi.
  EXPECT_EQ(std::string(BuildMessageRichText("a\nb", "deff0{\\fonttbl}", nullptr).c_str()),
            "{\\rtf1\\ansi\\deff0{\\fonttbl}" + colours + "a\\par b}");
}

} // namespace
