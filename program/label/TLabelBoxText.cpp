/*
 * Implements a text box on a label as two parts, a frame with border and background and a text
 * style, on top of the common label object. Copying, comparing, saving and restoring handle the
 * base class's part first and then both parts, so a property added to the frame needs its place in
 * the comparison and in the write and restore methods. Drawing scales the rectangle once and gives
 * both parts the same result.
 */
#include "program/label/TLabelBoxText.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelTextLayout.h"

namespace {

std::uint32_t const kBlack = 0x000000;
std::uint32_t const kWhite = 0xFFFFFF;

} // namespace

// Compares stored values, not appearance: two frames without a border still differ when their
// border colours do.
bool TLabelTextFrame::IsEqual(TLabelTextFrame const& other) const {
  return DrawBorder == other.DrawBorder && RoundCorners == other.RoundCorners &&
         BorderThickness == other.BorderThickness && BorderColor == other.BorderColor &&
         CornerSize == other.CornerSize && DrawBackground == other.DrawBackground &&
         BackgroundColor == other.BackgroundColor;
}

void TLabelTextFrame::Draw(TDC& dc, TRect const& r, float scale) const {
  HDC const hdc = dc.GetHDC();
  // A pen or brush is created only for a part that is drawn; otherwise a stock object that paints
  // nothing is selected. The select objects are declared after the pen and brush and so are
  // destroyed first, which keeps a GDI object from being deleted while it is still selected.
  TLabelPen const pen(DrawBorder ? ::CreatePen(PS_SOLID, ScalePenWidth(BorderThickness, scale),
                                               static_cast<COLORREF>(BorderColor))
                                 : nullptr);
  TLabelBrush const brush(
      DrawBackground ? ::CreateSolidBrush(static_cast<COLORREF>(BackgroundColor)) : nullptr);
  TLabelGdiSelect const selectPen(hdc, DrawBorder ? static_cast<HGDIOBJ>(pen.Get())
                                                  : ::GetStockObject(NULL_PEN));
  TLabelGdiSelect const selectBrush(hdc, DrawBackground ? static_cast<HGDIOBJ>(brush.Get())
                                                        : ::GetStockObject(HOLLOW_BRUSH));
  if (RoundCorners) {
    // RoundRect takes the width and height of the corner's ellipse, so a scaled size of 10 rounds
    // with a radius of 5.
    int const corner = ScaleCornerSize(CornerSize, scale);
    ::RoundRect(hdc, r.left, r.top, r.right, r.bottom, corner, corner);
  } else {
    ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  }
}

// Writes into the group the caller has already moved down to and opens none of its own; the other
// three frame methods work the same way.
void TLabelTextFrame::WriteBorder(TTaggedOutputStream& out) const {
  out.SetValue(DrawBorder, LabelTag::DrawBorder);
  out.SetValue(RoundCorners, LabelTag::RoundCorners);
  out.SetValue(BorderThickness, LabelTag::BorderThickness);
  out.SetValue(BorderColor, LabelTag::BorderColour);
  out.SetValue(CornerSize, LabelTag::CornerSize);
}

void TLabelTextFrame::WriteBackground(TTaggedOutputStream& out) const {
  out.SetValue(DrawBackground, LabelTag::DrawBackground);
  out.SetValue(BackgroundColor, LabelTag::BackgroundColour);
}

// The present value is the fallback for each tag, so a tag missing from the file leaves its field
// unchanged. Thickness and corner size go through a check against zero and their limit, because
// they later set the sizes used for drawing.
void TLabelTextFrame::RestoreBorder(TTaggedInputStream& in) {
  DrawBorder = in.GetValue(DrawBorder, LabelTag::DrawBorder);
  RoundCorners = in.GetValue(RoundCorners, LabelTag::RoundCorners);
  BorderThickness = CheckedLabelValue(in.GetValue(BorderThickness, LabelTag::BorderThickness), 0,
                                      LabelLimits::kThickness);
  BorderColor = in.GetValue(BorderColor, LabelTag::BorderColour);
  CornerSize =
      CheckedLabelValue(in.GetValue(CornerSize, LabelTag::CornerSize), 0, LabelLimits::kCorner);
}

void TLabelTextFrame::RestoreBackground(TTaggedInputStream& in) {
  DrawBackground = in.GetValue(DrawBackground, LabelTag::DrawBackground);
  BackgroundColor = in.GetValue(BackgroundColor, LabelTag::BackgroundColour);
}

// The frame's values follow the order of its fields: border on, square corners, thickness 1,
// black, corner size 5, background on, white. The corner size has no effect until rounding is
// switched on.
TLabelBoxText::TLabelBoxText(TRect const& rect)
    : TLabelObject(kLabelBoxTextClass, rect), Frame{true, false, 1, kBlack, 5, true, kWhite} {}

TLabelBoxText::TLabelBoxText(TLabelBoxText const& source, bool keepIds)
    : TLabelObject(source, keepIds), Style(source.Style), Frame(source.Frame) {}

// Assign covers the base class's part; the two members have to be copied separately.
TLabelBoxText& TLabelBoxText::operator=(TLabelBoxText const& source) {
  Assign(source);
  Style = source.Style;
  Frame = source.Frame;
  return *this;
}

TLabelBoxText::~TLabelBoxText() {}

// The data argument carries the decision whether the clone keeps the ids, which KeepsIds reads
// from it.
TObject* TLabelBoxText::CreateClone(void* data) const {
  return new TLabelBoxText(*this, KeepsIds(data));
}

void TLabelBoxText::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                               int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  // The base class gets the same tag and index again, inside the group just opened. RestoreState
  // repeats this nesting, so the two must change together or files already saved can no longer be
  // read.
  TLabelObject::WriteState(out, data, tag, index);
  Style.WriteState(out, LabelTag::BoxTextStyle, 0);
  Frame.WriteBorder(out);
  Frame.WriteBackground(out);
}

bool TLabelBoxText::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  // A missing group returns before any field is touched.
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  Style.RestoreState(in, LabelTag::BoxTextStyle, 0);
  Frame.RestoreBorder(in);
  Frame.RestoreBackground(in);
  return true;
}

void TLabelBoxText::Draw(TDC& dc, TLabelDrawContext& context) {
  TRect const r = context.ScaleRect(Rect);
  // The frame goes first, since its background would otherwise cover the text. It takes the scale
  // as well, because pen width and corner size are not part of the scaled rectangle.
  Frame.Draw(dc, r, context.Scale);
  Style.Draw(dc, r, context);
}

bool TLabelBoxText::IsEqual(TLabelObject const& other) const {
  if (!IsEqualBase(other)) {
    return false;
  }
  // The cast relies on IsEqualBase having turned away an object of another class.
  TLabelBoxText const& box = static_cast<TLabelBoxText const&>(other);
  return Style.IsEqual(box.Style) && Frame.IsEqual(box.Frame);
}

void TLabelBoxText::EvaluateVariables(bool showCodes, TUserVariableSet const& variables) {
  // The base class and the style each evaluate with the same arguments, so codes or values show
  // consistently in both.
  TLabelObject::EvaluateVariables(showCodes, variables);
  Style.Evaluate(showCodes, variables);
}

// An object of another class changes nothing, and the test also makes the cast below valid. The
// frame is copied whole, while the style goes through CopyFormat instead of the assignment that
// operator= uses. The rectangle is not touched.
void TLabelBoxText::CopyStyle(TLabelObject const& other) {
  if (other.ClassId != ClassId) {
    return;
  }
  TLabelBoxText const& box = static_cast<TLabelBoxText const&>(other);
  Frame = box.Frame;
  Style.CopyFormat(box.Style);
}
