/*
 * Checks how edit units and their tokens turn values into text, take typed keys and move the
 * focus, and how this reaches the control that holds them. The number tests build a control
 * without a window, get its token through TokenOf(), set a value or type keys into it, and read
 * text and value back. The tests of stepping, of the clock and of the string control go through
 * the unit, where a result depends on the focus, caret or selection left by earlier calls. The
 * order of calls inside a test therefore matters, while the tests share no state with each other.
 */
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace UvelleTest;
using WString = TString<unsigned short>;

// Copies the converted characters into a string of its own, so the result does not depend on how
// long the value returned by to_astr() lives.
std::string Narrow(WString const& s) {
  return std::string(s.to_astr().c_str());
}

// A numeric control without a window: its unit works on the tokens alone.
std::unique_ptr<TTestNumericControl> NumberControl(TNumberOptions const& options) {
  // The control's range is taken from the options, so that token and control agree on the limits;
  // the value starts at 0.
  return std::make_unique<TTestNumericControl>(nullptr, 500, TRect(0, 0, 120, 22), 0,
                                               TTestNumericControl::Number, options, 0, options.Min,
                                               options.Max);
}

// The cast is unchecked, so the control must be of the kind Number, as NumberControl() makes it.
TNumberToken& TokenOf(TTestNumericControl& control) {
  return static_cast<TNumberUnit*>(control.GetUnit())->Number();
}

TEST(EditUnitTest, NumberTokensShowFillSignGroupingAndRadixAndReadBack) {
  struct TCase {
    char const* Name;
    TNumberOptions Options;
    double Value;
    char const* Shown;
  };
  TNumberOptions zeroFill;
  zeroFill.Fill = '0';
  // Differs from zeroFill in the minimum alone: 7 still shows no plus, and the sign of -7 stands
  // in front of the two filled digits instead of using up one of them.
  TNumberOptions signedFill = zeroFill;
  signedFill.Min = -59;
  TNumberOptions plusFill = zeroFill;
  plusFill.SignAllowed = true;
  TNumberOptions grouped;
  grouped.Max = 1e9;
  grouped.Grouping = true;
  TNumberOptions hex;
  hex.Max = 4095;
  hex.Radix = 16;
  TCase const cases[] = {
      {"fill", zeroFill, 7, "07"},
      {"fill, minimum -59", signedFill, 7, "07"},
      {"negative with fill", signedFill, -7, "-07"},
      {"sign allowed", plusFill, 7, "+07"},
      {"grouped", grouped, 1234567, "1 234 567"},
      {"radix 16", hex, 255, "FF"},
  };
  for (TCase const& c : cases) {
    auto control = NumberControl(c.Options);
    TNumberToken& token = TokenOf(*control);
    // True because each value lies in its token's range. Reading back must undo the formatting:
    // the blanks of 1 234 567 are skipped, and FF is 15 * 16 + 15 = 255.
    EXPECT_TRUE(token.ValueToString(c.Value, false, false, true)) << c.Name;
    EXPECT_EQ(Narrow(token.GetText()), c.Shown) << c.Name;
    EXPECT_DOUBLE_EQ(token.StringToValue(nullptr), c.Value) << c.Name;
  }
}

TEST(EditUnitTest, AValueOutOfTheTokensRangeIsClampedOnlyWhenAsked) {
  TNumberOptions options;
  auto control = NumberControl(options);
  TNumberToken& token = TokenOf(*control);
  // An out-of-range value is still written as text; the false answer and IsValid() are what report
  // it. With the third argument true the value is first brought to the default maximum 59, so the
  // answer becomes true.
  EXPECT_FALSE(token.ValueToString(75, false, false, true));
  EXPECT_EQ(Narrow(token.GetText()), "75");
  EXPECT_FALSE(token.IsValid());
  EXPECT_TRUE(token.ValueToString(75, false, true, true));
  EXPECT_EQ(Narrow(token.GetText()), "59");
  EXPECT_TRUE(token.IsValid());
}

// Characters typed into a token in token mode, with the answers.
struct TTyped {
  // Kept from one Type() to the next, even when a test clears Answers, so later keys meet the text
  // typed before them.
  WString Buffer;
  std::string Answers;
  void Type(TEditToken& token, char const* keys) {
    for (char const* k = keys; *k; ++k) {
      // Going through unsigned char keeps a character above 127 from becoming a huge number where
      // char is signed.
      unsigned const ch = *k == '\b' ? VK_BACK : static_cast<unsigned char>(*k);
      // One digit per key, so 113 reads as three answers in order. This needs the enumerators to
      // stay below 10.
      Answers += static_cast<char>('0' + token.OnNewCharacter(ch, Buffer));
    }
  }
};

TEST(EditUnitTest, TokenModeTypingFillsTheBufferAndMovesOnWhenFull) {
  TNumberOptions options;
  options.Max = 999;
  auto control = NumberControl(options);
  TNumberToken& token = TokenOf(*control);
  TTyped typed;
  typed.Type(token, "123");
  // 999 has three digits: the first two keys are merely accepted (1), and the third fills the
  // buffer and asks to move on (3).
  EXPECT_EQ(typed.Answers, "113");
  EXPECT_EQ(Narrow(token.GetText()), "123");
  // A digit into a full buffer starts it again.
  typed.Answers.clear();
  typed.Type(token, "4");
  EXPECT_EQ(typed.Answers, "1");
  EXPECT_EQ(Narrow(token.GetText()), "4");
  // A separator goes to the next token and changes nothing; a letter is
  // rejected.
  typed.Answers.clear();
  typed.Type(token, ":x");
  EXPECT_EQ(typed.Answers, "30");
  EXPECT_EQ(Narrow(token.GetText()), "4");
}

TEST(EditUnitTest, AMinusStartsTheBufferAgainAndReadsNegativeWhateverTheMinimum) {
  TNumberOptions options;
  options.Max = 999;
  auto control = NumberControl(options);
  TNumberToken& token = TokenOf(*control);
  TTyped typed;
  // The minus drops the 7, leaving -5 and not -75. The default minimum is 0, so the value is read
  // with its sign but counts as invalid.
  typed.Type(token, "7-5");
  EXPECT_EQ(Narrow(token.GetText()), "-5");
  bool minus = false;
  EXPECT_DOUBLE_EQ(token.StringToValue(&minus), -5);
  EXPECT_TRUE(minus);
  EXPECT_FALSE(token.IsValid());
}

TEST(EditUnitTest, BackspaceOnAOneDigitTokenLeavesABlankAndGoesBack) {
  TNumberOptions options;
  auto control = NumberControl(options);
  TNumberToken& token = TokenOf(*control);
  token.ValueToString(7, false, false, false);
  TTyped typed;
  // The typing buffer is still empty, since the 7 came from ValueToString(), so the key has to act
  // on the token's own text. What remains is one blank, not an empty text.
  typed.Type(token, "\b");
  EXPECT_EQ(typed.Answers, "4");
  EXPECT_EQ(Narrow(token.GetText()), " ");
}

TEST(EditUnitTest, TypedDigitsTakeTheRadixAndGroupingOfTheOptions) {
  struct TCase {
    char const* Name;
    TNumberOptions Options;
    char const* Keys;
    char const* Answers; // null: not looked at
    char const* Shown;
    double Value;
  };
  TNumberOptions hex;
  hex.Max = 255;
  hex.Radix = 16;
  TNumberOptions grouped;
  grouped.Max = 9999999;
  grouped.Grouping = true;
  // The maximum 255 is FF, two digits, so the second hex key already answers 3.
  TCase const cases[] = {
      {"radix 16 takes lower-case letters as upper case", hex, "fe", "13", "FE", 254},
      {"grouped typing regroups the text", grouped, "12345", nullptr, "12 345", 12345},
  };
  for (TCase const& c : cases) {
    auto control = NumberControl(c.Options);
    TNumberToken& token = TokenOf(*control);
    TTyped typed;
    typed.Type(token, c.Keys);
    // Comparing a std::string with a null pointer is undefined, so the null has to be caught
    // first.
    if (c.Answers) {
      EXPECT_EQ(typed.Answers, c.Answers) << c.Name;
    }
    EXPECT_EQ(Narrow(token.GetText()), c.Shown) << c.Name;
    EXPECT_DOUBLE_EQ(token.StringToValue(nullptr), c.Value) << c.Name;
  }
}

TEST(EditUnitTest, AProportionalStepScalesLargeValuesAndMovesSmallOnesByOne) {
  TNumberOptions options;
  options.Max = 1000;
  auto control = NumberControl(options);
  TNumericEditUnit& unit = *control->GetUnit();
  TNumberToken& token = TokenOf(*control);
  struct TCase {
    double Value;
    long Delta;
    double Stepped;
  };
  // Without a step scale every delta adds.
  EXPECT_DOUBLE_EQ(unit.OnDeltaChange(token, 200, 10), 210);
  // From here a delta of 10 acts as a percentage: 200 goes up to 220, and down to 181, which
  // agrees with 200 / 1.1 = 181.8 cut to a whole number. Deltas of 1 and -1 still move 200 by one.
  // For a small value the scaled step can vanish, as 5 * 1.1 = 5.5 would be cut back to 5, so it
  // moves by one instead.
  unit.SetScrollScale(1);
  TCase const cases[] = {
      {200, 10, 220},
      {200, -10, 181},
      {200, 1, 201},
      {200, -1, 199},
      // Truncation would leave these where they are.
      {5, 10, 6},
      {0, 10, 1},
      {5, -10, 4},
      {1, -10, 0},
  };
  for (TCase const& c : cases) {
    EXPECT_DOUBLE_EQ(unit.OnDeltaChange(token, c.Value, c.Delta), c.Stepped)
        << c.Value << " by " << c.Delta;
  }
}

TEST(EditUnitTest, StepsGoThroughTheTokenAndTheControlsRange) {
  TNumberOptions options;
  options.Max = 59;
  auto control = NumberControl(options);
  control->SetValue(58, false, false, true);
  TNumericEditUnit& unit = *control->GetUnit();
  // The calls below act on the focused token, so one must have the focus first.
  unit.EnsureFocusedToken();
  EXPECT_TRUE(unit.ChangeFocusedTokenBy(1, false));
  EXPECT_DOUBLE_EQ(control->GetValue(), 59);
  // The token overflows, the control clamps, nothing changed.
  EXPECT_FALSE(unit.ChangeFocusedTokenBy(1, false));
  EXPECT_DOUBLE_EQ(control->GetValue(), 59);
  EXPECT_TRUE(unit.SetMinFocusedTokenValue());
  EXPECT_DOUBLE_EQ(control->GetValue(), 0);
  EXPECT_TRUE(unit.SetMaxFocusedTokenValue());
  EXPECT_DOUBLE_EQ(control->GetValue(), 59);
  EXPECT_TRUE(control->IsModified());
}

TEST(EditUnitTest, TheClockUnitFocusesItsEditableTokensOnly) {
  TNumberOptions minutes;
  minutes.Fill = '0';
  // The value counts seconds: 125 is 2 * 60 + 5, and the limit 3599 is 59:59. Token 0 holds the
  // minutes, token 1 the seconds.
  TTestNumericControl control(nullptr, 501, TRect(0, 0, 120, 22), 0, TTestNumericControl::Clock,
                              minutes, 125, 0, 3599);
  TNumericEditUnit& unit = *control.GetUnit();
  EXPECT_EQ(Narrow(unit.ConvertAsString(125)), "02:05");
  unit.EnsureFocusedToken();
  EXPECT_EQ(unit.GetFocusedTokenIndex(), 1);
  EXPECT_TRUE(unit.SetFocusOnPrevToken());
  EXPECT_EQ(unit.GetFocusedTokenIndex(), 0);
  // At either end the call answers false and the focus stays where it was.
  EXPECT_FALSE(unit.SetFocusOnPrevToken());
  EXPECT_TRUE(unit.SetFocusOnNextToken());
  EXPECT_EQ(unit.GetFocusedTokenIndex(), 1);
  EXPECT_FALSE(unit.SetFocusOnNextToken());
  // The stone is not editable: asking for it gives the preferred token.
  unit.SetFocusedToken(-1);
  EXPECT_EQ(unit.GetFocusedTokenIndex(), 1);
  double low = 0;
  double high = 0;
  unit.GetMinMaxTokenValues(0, &low, &high);
  EXPECT_DOUBLE_EQ(high, 59);
  // high still holds 59 from the call before, so the 0 shows that the call writes it for the
  // separator too.
  unit.GetMinMaxTokenValues(-1, &low, &high);
  EXPECT_DOUBLE_EQ(high, 0);
  // Converting for the history leaves the tokens as they were.
  EXPECT_EQ(Narrow(unit.FindToken(0)->GetText()), "02");
  EXPECT_TRUE(unit.HasFocus(unit.FindToken(1)));
}

TEST(EditUnitTest, GermTablesEndWithIdentifierZero) {
  // The counting function gets a pointer without a length, so the entry with identifier 0 is what
  // stops it; that entry is not counted.
  TEditUnitGerm const germs[] = {{1, "Seconds"}, {2, "Samples"}, {0, nullptr}};
  EXPECT_EQ(FindNumEditUnitGerms(germs), 2);
  EXPECT_EQ(FindNumEditUnitGerms(nullptr), 0);
}

TEST(EditUnitTest, TheStringUnitMakesOneTokenAndKeepsItsText) {
  TTestStringControl control(nullptr, 502, TRect(0, 0, 120, 22), "alpha", nullptr);
  TStringEditUnit& unit = *control.GetStringUnit();
  EXPECT_EQ(Narrow(unit.TokensToText()), "alpha");
  unit.TextToTokens(WString("beta"));
  EXPECT_EQ(Narrow(unit.TokensToText()), "beta");
  int count = 0;
  for (TEditToken* t = unit.FirstToken(); t; t = TEditUnit::Next(t)) {
    ++count;
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Narrow(control.GetText()), "beta");
  // The list ends with 0. Setting it also filters the text already there, so beta loses its e.
  unsigned short const forbidden[] = {'e', 0};
  control.SetForbiddenChar(forbidden);
  EXPECT_EQ(Narrow(control.GetText()), "bta");
}

TEST(EditUnitTest, InsertModeTypingReplacesTheSelectionAndPutsTheCaretAfter) {
  TTestStringControl control(nullptr, 503, TRect(0, 0, 120, 22), "abcdef", nullptr);
  TStringEditUnit& unit = *control.GetStringUnit();
  // The interval covers positions 1 to 3: b, c and d go, X takes their place, and the caret stands
  // behind it at 2.
  control.SetSelection(TInterval<int>(1, 4));
  EXPECT_EQ(unit.OnNewCharacter('X', false), TEditToken::Accepted);
  EXPECT_EQ(Narrow(unit.TokensToText()), "aXef");
  EXPECT_EQ(control.GetCaretPosition(), 2);
  EXPECT_TRUE(control.GetSelection().IsEmpty());
  // Backspace and Delete at the caret.
  EXPECT_EQ(unit.OnNewCharacter(VK_BACK, true), TEditToken::Accepted);
  EXPECT_EQ(Narrow(unit.TokensToText()), "aef");
  EXPECT_EQ(unit.OnNewCharacter(VK_DELETE, true), TEditToken::Accepted);
  EXPECT_EQ(Narrow(unit.TokensToText()), "af");
  // Backspace at the start of the first token is left to the control.
  control.SetCaretPosition(0);
  EXPECT_EQ(unit.OnNewCharacter(VK_BACK, true), TEditToken::NotHandled);
  // Delete at the end too.
  control.SetCaretPosition(2);
  EXPECT_EQ(unit.OnNewCharacter(VK_DELETE, true), TEditToken::NotHandled);
  // A maximum length cuts.
  unit.FocusedToken()->SetMaxLength(3);
  EXPECT_EQ(unit.OnNewCharacter('g', false), TEditToken::AcceptedGoNext);
  EXPECT_EQ(unit.OnNewCharacter('h', false), TEditToken::Rejected);
  EXPECT_EQ(Narrow(unit.TokensToText()), "afg");
}

} // namespace
