// Text styles: defaults by interface language, equality, evaluation of
// variables, and the style group with its raw-size rules for the font.
#include "program/label/TLabelTextStyle.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/docview/TDocManager.h"
#include "program/label/TUserVariableSet.h"
#include "program/label/tests/LabelTextTestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using TText = TString<unsigned short>;

// The closing zero is part of the array, so a memcmp over sizeof kJapaneseFace checks 16 bytes and
// also proves that the face name ends where it should.
unsigned char const kJapaneseFace[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                       0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};

using LabelTextTest::TLanguageScope;

// Written and Group turn values into a block of bytes and Read takes such a block back. All three
// name the group "txt" at index 0 and must agree on it, or Read finds nothing and returns false.
class LabelTextStyle : public ProgramTest::TLanguageFilesTest {
protected:
  // The bytes are copied into a string after CloseWriting, so the result outlives the stream that
  // is local to this function.
  static std::string Written(TLabelTextStyle const& style) {
    TTaggedOutputStream out(true, "Label");
    style.WriteState(out, "txt", 0);
    out.CloseWriting();
    return std::string(out.GetStart(), out.GetSize());
  }
  // A style group written by hand: fill writes the values.
  static std::string Group(std::function<void(TTaggedOutputStream&)> const& fill) {
    TTaggedOutputStream out(true, "Label");
    // Opens the group that Read will look for, so fill can set tags directly without knowing about
    // the group.
    out.MoveDown("txt", 0);
    fill(out);
    out.CloseWriting();
    return std::string(out.GetStart(), out.GetSize());
  }
  // The block is taken by value because the input stream wants a writable pointer. The caller's
  // string stays as it was and can be read again.
  static bool Read(std::string block, TLabelTextStyle& style) {
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    return style.RestoreState(in, "txt", 0);
  }
  // Each field set here differs from its English default, such as margin 17 against 5 and angle
  // 900 against 0. A field that is forgotten when writing or reading therefore shows up as an
  // inequality with a default style.
  static TLabelTextStyle Changed() {
    TLabelTextStyle style;
    style.SourceText = "%Title% by %Artist%";
    style.HorizontalJustification = 4;
    style.VerticalJustification = 64;
    style.WordWrap = false;
    style.DottedLeader = true;
    style.Color = 0x123456;
    style.Margin = 17;
    style.Font.lfHeight = -30;
    style.Font.lfWeight = FW_BOLD;
    style.Font.lfItalic = 1;
    std::strcpy(style.Font.lfFaceName, "Courier New");
    style.Angle = 900;
    return style;
  }
};

TEST_F(LabelTextStyle, DefaultsAreCentredWrappedArialOfHeightTwelve) {
  // The scope must be opened before the style is built, because the constructor picks the default
  // face by the current language.
  TLanguageScope const english(9);
  TLabelTextStyle const style;
  EXPECT_TRUE(style.SourceText.IsEmpty());
  EXPECT_TRUE(style.ShownText.IsEmpty());
  EXPECT_EQ(style.HorizontalJustification, 2);
  EXPECT_EQ(style.VerticalJustification, 32);
  EXPECT_TRUE(style.WordWrap);
  EXPECT_FALSE(style.DottedLeader);
  EXPECT_EQ(style.Color, 0u);
  EXPECT_EQ(style.Margin, 5);
  EXPECT_EQ(style.Angle, 0);
  LOGFONTA expected;
  // Cleared first because the whole structure is compared byte by byte: fields not set here must
  // be zero in the default font too, and so must the bytes after the face name.
  std::memset(&expected, 0, sizeof expected);
  expected.lfHeight = 12;
  std::strcpy(expected.lfFaceName, "Arial");
  EXPECT_EQ(std::memcmp(&style.Font, &expected, sizeof expected), 0);
}

TEST_F(LabelTextStyle, TheJapaneseInterfaceDefaultsToItsSystemFont) {
  TLanguageScope const japanese(kJapaneseLanguage);
  TLabelTextStyle const style;
  EXPECT_EQ(style.Font.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(std::memcmp(style.Font.lfFaceName, kJapaneseFace, sizeof kJapaneseFace), 0);
  EXPECT_EQ(style.Font.lfHeight, 12);
}

TEST_F(LabelTextStyle, EveryStoredFieldWeighsInEqualityButTheShownTextDoesNot) {
  TLabelTextStyle const base = Changed();
  // Each entry alters one field of Changed() by as little as possible. The text differs in the
  // case of one letter, the colour in its lowest bit, and one face name in its last byte, far
  // behind the terminator, so the font must be compared raw and not as a string.
  std::vector<std::function<void(TLabelTextStyle&)>> const changes = {
      [](TLabelTextStyle& s) { s.SourceText = "%title% by %Artist%"; },
      [](TLabelTextStyle& s) { s.HorizontalJustification = 1; },
      [](TLabelTextStyle& s) { s.VerticalJustification = 16; },
      [](TLabelTextStyle& s) { s.WordWrap = true; },
      [](TLabelTextStyle& s) { s.DottedLeader = false; },
      [](TLabelTextStyle& s) { s.Color = 0x123457; },
      [](TLabelTextStyle& s) { s.Margin = 0; },
      [](TLabelTextStyle& s) { s.Font.lfQuality = 1; },
      [](TLabelTextStyle& s) { s.Font.lfFaceName[LF_FACESIZE - 1] = 'x'; },
      [](TLabelTextStyle& s) { s.Angle = 2700; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh copy for each pass keeps the differences from adding up. Both directions are asked
    // so that equality cannot depend on which side was changed.
    TLabelTextStyle other = base;
    EXPECT_TRUE(other.IsEqual(base));
    changes[i](other);
    EXPECT_FALSE(other.IsEqual(base)) << "change " << i;
    EXPECT_FALSE(base.IsEqual(other)) << "change " << i;
  }
  TLabelTextStyle shown = base;
  shown.ShownText = "something else";
  EXPECT_TRUE(shown.IsEqual(base));
}

TEST_F(LabelTextStyle, CopyingTheFormatLeavesBothTextsAlone) {
  TLabelTextStyle target;
  target.SourceText = "kept";
  target.ShownText = "kept too";
  TLabelTextStyle const source = Changed();
  target.CopyFormat(source);
  EXPECT_STREQ(target.SourceText.c_str(), "kept");
  EXPECT_STREQ(target.ShownText.c_str(), "kept too");
  // Once the source text matches too, equality proves that CopyFormat carried over every other
  // stored field.
  target.SourceText = source.SourceText;
  EXPECT_TRUE(target.IsEqual(source));
}

TEST_F(LabelTextStyle, VariablesExpandOnlyWhenCodesAreHiddenAndPercentSignsAppear) {
  TUserVariableSet set;
  // The built-in variables have to be added before the lookup, otherwise FindByCode has no title
  // to return.
  set.AddBuiltInVariables();
  TUserVariable* title = set.FindByCode(TText("%Title%").c_str());
  ASSERT_NE(title, nullptr);
  // The pointer leads into the set, so this text is what Evaluate finds there later.
  title->Text = TText("Blue Train");
  // An unknown code such as %Nothing% expands to nothing, while a text without percent signs comes
  // through unchanged.
  struct TCase {
    char const* Source;
    bool ShowCodes;
    char const* Shown;
  } const cases[] = {
      {"%Title%", false, "Blue Train"}, {"%Title%", true, "%Title%"},
      {"Title", false, "Title"},        {"Title: %Title%!", false, "Title: Blue Train!"},
      {"%Nothing%", false, ""},         {"", false, ""},
  };
  for (TCase const& c : cases) {
    TLabelTextStyle style;
    style.SourceText = c.Source;
    // A leftover value makes the cases with an empty result meaningful: Evaluate has to overwrite
    // the shown text even when there is nothing to show.
    style.ShownText = "stale";
    style.Evaluate(c.ShowCodes, set);
    EXPECT_STREQ(style.ShownText.c_str(), c.Shown) << c.Source << " " << c.ShowCodes;
  }
}

TEST_F(LabelTextStyle, TheGroupHoldsEveryTagWithItsWidthAndReadsBackEqual) {
  TLabelTextStyle const style = Changed();
  std::string block = Written(style);
  {
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    ASSERT_TRUE(in.MoveDown("txt", 0));
    // Every fallback differs from the stored value, here and in the lines below, so a missing tag
    // fails the check instead of passing by chance.
    EXPECT_STREQ(in.GetValue("", "txt").c_str(), "%Title% by %Artist%");
    EXPECT_EQ(in.GetValue(0, "hj"), 4);
    EXPECT_EQ(in.GetValue(0, "vj"), 64);
    EXPECT_EQ(in.GetValue(true, "ww"), false);
    EXPECT_EQ(in.GetValue(false, "dl"), true);
    EXPECT_EQ(in.GetValue(0u, "col"), 0x123456u);
    EXPECT_EQ(in.GetValue(0, "mar"), 17);
    // 60 is the size of LOGFONTA: five 4-byte fields, eight single bytes and a face name of 32
    // bytes.
    EXPECT_EQ(in.GetBinarySize("fnt"), 60);
    EXPECT_EQ(in.GetValue(0, "ang"), 900);
  }
  TLabelTextStyle read;
  // The shown text is worked out by Evaluate and not stored, so reading must leave whatever the
  // target already had.
  read.ShownText = "not stored";
  ASSERT_TRUE(Read(block, read));
  EXPECT_TRUE(read.IsEqual(style));
  EXPECT_STREQ(read.ShownText.c_str(), "not stored");

  // An empty group keeps every value; a missing one is reported.
  TLabelTextStyle untouched = Changed();
  EXPECT_TRUE(Read(Group([](TTaggedOutputStream&) {}), untouched));
  EXPECT_TRUE(untouched.IsEqual(style));
  TTaggedOutputStream out(true, "Label");
  // The block is valid but its group has another name. The default values in it must not reach the
  // style when RestoreState returns false.
  TLabelTextStyle().WriteState(out, "txx", 0);
  out.CloseWriting();
  EXPECT_FALSE(Read(std::string(out.GetStart(), out.GetSize()), untouched));
  EXPECT_TRUE(untouched.IsEqual(style));
}

TEST_F(LabelTextStyle, MissingTagsAndFontsOfAnyOtherSizeKeepTheCurrentValues) {
  TLabelTextStyle const current = Changed();
  LOGFONTA other;
  std::memset(&other, 0, sizeof other);
  other.lfHeight = 99;
  std::strcpy(other.lfFaceName, "Times New Roman");
  // The sizes lie on both sides of the one accepted size, 60, including an empty value and one
  // that is larger by 4.
  for (int size : {0, 1, 59, 61, 64}) {
    // The 8 spare bytes keep the pointer valid for size 0. They also make room for at least part
    // of the font, so accepting a wrong size would visibly change the height.
    std::vector<char> bytes(static_cast<std::size_t>(size) + 8, 0);
    std::memcpy(bytes.data(), &other, sizeof other < bytes.size() ? sizeof other : bytes.size());
    TLabelTextStyle style = current;
    ASSERT_TRUE(Read(Group([&](TTaggedOutputStream& out) {
                       out.SetBinary(bytes.data(), size, "fnt");
                       // Written after the font to show that refusing the font does not stop the
                       // other tags of the group from being read.
                       out.SetValue(static_cast<std::int32_t>(1), "hj");
                     }),
                     style));
    EXPECT_EQ(std::memcmp(&style.Font, &current.Font, sizeof current.Font), 0) << size;
    EXPECT_EQ(style.HorizontalJustification, 1);
    // Put back so that the comparison below covers everything except the value that was meant to
    // change.
    style.HorizontalJustification = current.HorizontalJustification;
    EXPECT_TRUE(style.IsEqual(current)) << size;
  }
  TLabelTextStyle style = current;
  ASSERT_TRUE(
      Read(Group([&](TTaggedOutputStream& out) { out.SetBinary(&other, 60, "fnt"); }), style));
  EXPECT_EQ(std::memcmp(&style.Font, &other, sizeof other), 0);
}

TEST_F(LabelTextStyle, AReadFaceNameEndsWithinItsThirtyTwoBytes) {
  LOGFONTA font;
  // Leaves no zero anywhere in the face name, so the reader itself has to end it.
  std::memset(&font, 'A', sizeof font);
  // A height a label can hold: the face name is what this is about.
  font.lfHeight = -600;
  TLabelTextStyle style;
  ASSERT_TRUE(
      Read(Group([&](TTaggedOutputStream& out) { out.SetBinary(&font, 60, "fnt"); }), style));
  // All 32 bytes arrived as 'A', so a length of 31 means that the last one was replaced by a zero
  // and the others were kept.
  EXPECT_EQ(std::strlen(style.Font.lfFaceName), static_cast<std::size_t>(LF_FACESIZE - 1));
  EXPECT_EQ(style.Font.lfHeight, font.lfHeight);
}

TEST_F(LabelTextStyle, TheJapaneseInterfaceShowsWesternFontsInItsSystemFont) {
  TLabelTextStyle western;
  std::strcpy(western.Font.lfFaceName, "Arial");
  western.Font.lfCharSet = ANSI_CHARSET;
  western.Font.lfHeight = 20;
  TLabelTextStyle japaneseFont = western;
  std::strcpy(japaneseFont.Font.lfFaceName, "Meiryo");
  japaneseFont.Font.lfCharSet = SHIFTJIS_CHARSET;

  TLanguageScope const japanese(kJapaneseLanguage);
  TLabelTextStyle read;
  // The font is replaced on reading, not on writing: face and character set change, but the height
  // of 20 stays.
  ASSERT_TRUE(Read(Written(western), read));
  EXPECT_EQ(read.Font.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(std::memcmp(read.Font.lfFaceName, kJapaneseFace, sizeof kJapaneseFace), 0);
  EXPECT_EQ(read.Font.lfHeight, 20);
  // A font that already has the Japanese character set keeps its own face.
  ASSERT_TRUE(Read(Written(japaneseFont), read));
  EXPECT_STREQ(read.Font.lfFaceName, "Meiryo");

  // The scopes nest: this one ends first and brings back Japanese, then the outer one restores the
  // language from before the test.
  TLanguageScope const english(9);
  ASSERT_TRUE(Read(Written(western), read));
  EXPECT_STREQ(read.Font.lfFaceName, "Arial");
  EXPECT_EQ(read.Font.lfCharSet, ANSI_CHARSET);
}

TEST_F(LabelTextStyle, ScaledFontsTakeTheAngleOnlyWhenRotated) {
  TLabelTextStyle style = Changed();
  LOGFONTA const rotated = style.MakeFont(0.5f, true);
  // Heights grow by 16 times the scale and keep their sign: -30 × 16 × 0.5 = -240, and at scale 1
  // the result is -480.
  EXPECT_EQ(rotated.lfHeight, -240);
  EXPECT_EQ(rotated.lfWidth, 0);
  EXPECT_EQ(rotated.lfEscapement, 900);
  EXPECT_EQ(rotated.lfOrientation, 900);
  EXPECT_EQ(rotated.lfWeight, FW_BOLD);
  EXPECT_STREQ(rotated.lfFaceName, "Courier New");
  LOGFONTA const flat = style.MakeFont(1.0f, false);
  EXPECT_EQ(flat.lfHeight, -480);
  EXPECT_EQ(flat.lfEscapement, 0);
  EXPECT_EQ(flat.lfOrientation, 0);
}

TEST_F(LabelTextStyle, LongTextsAreCutWhereRewritingStillFits) {
  std::string const text(5000, 'x');
  std::vector<char> buffer(4000, '?');
  // The cut comes 5 below the buffer size, at 3995 characters, and the terminator follows directly
  // at index 3995.
  EXPECT_EQ(CopyToTextBuffer(text.c_str(), buffer.data(), 4000), 3995);
  EXPECT_EQ(buffer[3995], 0);
  // The buffer still holds the long text, so this also shows that a short copy writes its own
  // terminator.
  EXPECT_EQ(CopyToTextBuffer("short", buffer.data(), 4000), 5);
  EXPECT_STREQ(buffer.data(), "short");
}

} // namespace
