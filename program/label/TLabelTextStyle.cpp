/*
 * Holds the format of one label text, stores it and draws it. Evaluate turns SourceText into
 * ShownText, and Draw works from ShownText alone, so a changed source, code display or variable
 * shows only after Evaluate has run again. Drawing takes one of two ways: a rotated text goes out
 * as a single line from a computed origin, an unrotated one is first measured and then drawn. Both
 * refill the caller's scratch buffer through CopyToTextBuffer before GDI gets it.
 */
#include "program/label/TLabelTextStyle.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelTextDrawing.h"
#include "program/label/LabelTextLayout.h"
#include "program/label/TLabelObject.h"
#include "program/label/TUserVariableSet.h"

#include <cstring>
#include <optional>

namespace {

// MS P Gothic written in full-width characters, in code page 932.
unsigned char const kJapaneseFace[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                       0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};

enum : int { kDefaultFontHeight = 12, kDefaultMargin = 5 };

} // namespace

void SetDefaultLabelFace(LOGFONTA& font, int language) {
  // Clears the whole field, not just the first byte: IsEqual compares fonts with memcmp, so
  // remains of a longer old name behind the NUL would make equal fonts differ.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  if (language == kJapaneseLanguage) {
    std::memcpy(font.lfFaceName, kJapaneseFace, sizeof kJapaneseFace);
    font.lfCharSet = SHIFTJIS_CHARSET;
  } else {
    // The character set stays as the caller had it here; in the constructor that is the zero left
    // by memset.
    std::strcpy(font.lfFaceName, "Arial");
  }
}

void TerminateFaceName(LOGFONTA& font) {
  font.lfFaceName[LF_FACESIZE - 1] = 0;
}

int CopyToTextBuffer(char const* text, char* buffer, int bufferSize) {
  // DrawTextA with DT_MODIFYSTRING writes back up to four characters more
  // than it was given, and a NUL.
  int const room = bufferSize - 5;
  // A buffer of 100 bytes takes at most 95 characters. With the minimum of 5 bytes room is 0 and
  // only the NUL is written.
  int length = 0;
  while (length < room && text[length] != 0) {
    buffer[length] = text[length];
    ++length;
  }
  buffer[length] = 0;
  return length;
}

TLabelTextStyle::TLabelTextStyle()
    : HorizontalJustification(kJustifyCentre), VerticalJustification(kJustifyMiddle),
      WordWrap(true), DottedLeader(false), Color(0), Margin(kDefaultMargin), Font(), Angle(0) {
  std::memset(&Font, 0, sizeof Font);
  Font.lfHeight = kDefaultFontHeight;
  SetDefaultLabelFace(Font, TDocManager::GetLanguage());
}

// ShownText is left out because it is derived: two styles with the same source are equal even if
// one was evaluated with codes shown.
bool TLabelTextStyle::IsEqual(TLabelTextStyle const& other) const {
  return std::strcmp(SourceText.c_str(), other.SourceText.c_str()) == 0 &&
         HorizontalJustification == other.HorizontalJustification &&
         VerticalJustification == other.VerticalJustification && WordWrap == other.WordWrap &&
         DottedLeader == other.DottedLeader && Color == other.Color && Margin == other.Margin &&
         std::memcmp(&Font, &other.Font, sizeof Font) == 0 && Angle == other.Angle;
}

void TLabelTextStyle::CopyFormat(TLabelTextStyle const& other) {
  HorizontalJustification = other.HorizontalJustification;
  VerticalJustification = other.VerticalJustification;
  WordWrap = other.WordWrap;
  DottedLeader = other.DottedLeader;
  Color = other.Color;
  Margin = other.Margin;
  Font = other.Font;
  Angle = other.Angle;
}

void TLabelTextStyle::Evaluate(bool showCodes, TUserVariableSet const& variables) {
  // Without a percent sign there is nothing to expand, so such a text takes the same short way as
  // one shown with its codes.
  if (showCodes || !SourceText.Contains('%')) {
    ShownText = SourceText;
    return;
  }
  ShownText = ExpandTextVariables(variables, SourceText.to_wstr().c_str());
}

LOGFONTA TLabelTextStyle::MakeFont(float scale, bool rotated) const {
  LOGFONTA font = Font;
  font.lfHeight = ScaleFontHeight(Font.lfHeight, scale);
  // A width of 0 lets GDI choose the one that suits the scaled height.
  font.lfWidth = 0;
  // GDI counts both angles in tenths of a degree, so an Angle of 900 is a quarter turn.
  font.lfEscapement = rotated ? Angle : 0;
  font.lfOrientation = rotated ? Angle : 0;
  return font;
}

TTextDrawTarget MakeTextDrawTarget(TLabelDrawContext& context) {
  return TTextDrawTarget{context.Scale, context.UnitsPerPixelX, context.TextBuffer,
                         TLabelDrawContext::kTextBufferSize};
}

bool TLabelTextStyle::Draw(TDC& dc, TRect const& r, TLabelDrawContext& context) const {
  return Draw(dc, r, MakeTextDrawTarget(context));
}

bool TLabelTextStyle::Draw(TDC& dc, TRect const& r, TTextDrawTarget const& target) const {
  if (ShownText.IsEmpty()) {
    return false;
  }
  HDC const hdc = dc.GetHDC();
  TRect const t = InsetLabelRect(r, ScaleMargin(Margin, target.Scale));
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, static_cast<COLORREF>(Color));
  TLabelTextAlign const align(hdc, TA_LEFT | TA_TOP);
  LOGFONTA const record = MakeFont(target.Scale, true);
  TFont const font(&record);
  // Declared after the font and so destroyed before it; GDI must not delete a font that is still
  // selected into a DC.
  TLabelGdiSelect const selectFont(hdc, font);
  // The leader needs free space to the right of one horizontal line, so centred, right-aligned,
  // wrapped or rotated texts get none, whatever DottedLeader says.
  bool const leader =
      DottedLeader && HorizontalJustification == kJustifyLeft && !WordWrap && Angle == 0;
  TLabelPen const dotted(leader ? ::CreatePen(PS_DOT, 1, static_cast<COLORREF>(Color)) : nullptr);
  std::optional<TLabelGdiSelect> selectPen;
  if (leader) {
    selectPen.emplace(hdc, dotted.Get());
  }

  // Rotated text is placed by its unwrapped extent, so WordWrap has no effect on this path.
  if (Angle != 0) {
    TSize const extent =
        dc.GetTextExtent(ShownText.c_str(), static_cast<int>(ShownText.GetLength()));
    TPoint const origin =
        RotatedTextOrigin(t, extent, Angle, HorizontalJustification, VerticalJustification);
    int const length = CopyToTextBuffer(ShownText.c_str(), target.Buffer, target.BufferSize);
    ::TextOutA(hdc, origin.x, origin.y, target.Buffer, length);
    return true;
  }
  TTextPass const measuring = MeasuringPass(t, HorizontalJustification, WordWrap);
  // A copy, because DrawTextA writes the measured size into the rectangle it is given, and
  // DrawingPass needs that result beside the untouched t.
  TRect measured = measuring.Rect;
  int length = CopyToTextBuffer(ShownText.c_str(), target.Buffer, target.BufferSize);
  ::DrawTextA(hdc, target.Buffer, length, &measured, measuring.Flags);
  TTextPass drawing =
      DrawingPass(t, measured, HorizontalJustification, VerticalJustification, WordWrap);
  // Measuring may have rewritten the buffer, for example with an ellipsis, so the second pass
  // starts again from the full text and its own length.
  length = CopyToTextBuffer(ShownText.c_str(), target.Buffer, target.BufferSize);
  ::DrawTextA(hdc, target.Buffer, length, &drawing.Rect, drawing.Flags);
  // The line starts two pixels after the text and follows its bottom edge to the inset right
  // border.
  if (leader) {
    ::MoveToEx(hdc, drawing.Rect.right + 2 * target.UnitsPerPixelX, drawing.Rect.bottom, nullptr);
    ::LineTo(hdc, t.right, drawing.Rect.bottom);
  }
  return true;
}

void TLabelTextStyle::WriteState(TTaggedOutputStream& out, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(SourceText.c_str(), LabelTag::SourceText);
  out.SetValue(HorizontalJustification, LabelTag::HorizontalJustification);
  out.SetValue(VerticalJustification, LabelTag::VerticalJustification);
  out.SetValue(WordWrap, LabelTag::WordWrap);
  out.SetValue(DottedLeader, LabelTag::DottedLeader);
  out.SetValue(Color, LabelTag::TextColour);
  out.SetValue(Margin, LabelTag::Margin);
  out.SetBinary(&Font, sizeof Font, LabelTag::Font);
  out.SetValue(Angle, LabelTag::Angle);
}

bool TLabelTextStyle::RestoreState(TTaggedInputStream& in, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  SourceText = in.GetValue(SourceText.c_str(), LabelTag::SourceText);
  HorizontalJustification = in.GetValue(HorizontalJustification, LabelTag::HorizontalJustification);
  VerticalJustification = in.GetValue(VerticalJustification, LabelTag::VerticalJustification);
  WordWrap = in.GetValue(WordWrap, LabelTag::WordWrap);
  DottedLeader = in.GetValue(DottedLeader, LabelTag::DottedLeader);
  Color = in.GetValue(Color, LabelTag::TextColour);
  Margin = CheckedLabelValue(in.GetValue(Margin, LabelTag::Margin), 0, LabelLimits::kThickness);
  if (in.GetBinarySize(LabelTag::Font) == static_cast<long>(sizeof Font)) {
    // Read into a local first, so that Font changes only once the face name is terminated and the
    // height has been checked.
    LOGFONTA read;
    in.GetBinary(&read, &Font, sizeof Font, LabelTag::Font);
    TerminateFaceName(read);
    CheckedLabelValue(read.lfHeight, -LabelLimits::kFontHeight, LabelLimits::kFontHeight);
    Font = read;
    // On a Japanese interface a font of another character set gets the default face; its height,
    // weight and other fields stay as read.
    if (TDocManager::GetLanguage() == kJapaneseLanguage && Font.lfCharSet != SHIFTJIS_CHARSET) {
      SetDefaultLabelFace(Font, kJapaneseLanguage);
    }
  }
  Angle = in.GetValue(Angle, LabelTag::Angle);
  return true;
}
