/*
 * Copies, stores, draws and compares the circle, the line and the picture of a label. The shapes
 * build on TLabelObject: copying, writing and restoring let the base do its part first and then
 * add the shape's own fields. What WriteState puts under a tag, RestoreState has to look for under
 * the same tag. Circle and line route Assign through CopyStyle, so a new style field belongs in
 * CopyStyle, the copying constructor, IsEqual and the two state methods. Drawing turns Rect into
 * device coordinates through the context and leaves the stored rectangle alone.
 */
#include "program/label/TLabelShapes.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"

#include <algorithm>

namespace {

// Thickness in tenths of a millimetre as a pen width at the context's scale.
int PenWidth(std::int32_t thickness, TLabelDrawContext const& context) {
  // The factor 10 turns tenths of a millimetre into the hundredths handed to ScaleLength, so a
  // thickness of 5 goes in as 50. The lower limit of 1 keeps thickness 0, or a thin line at a
  // small scale, drawn one unit wide.
  return std::max(
      1, context.ScaleLength(LabelLimits::Clamp(thickness, 0, LabelLimits::kThickness) * 10));
}

} // namespace

// --- TLabelCircle ------------------------------------------------------------

TLabelCircle::TLabelCircle(TRect const& rect) : TLabelObject(kLabelCircleClass, rect) {}

// keepIds concerns the base part alone; the style fields are copied either way.
TLabelCircle::TLabelCircle(TLabelCircle const& source, bool keepIds)
    : TLabelObject(source, keepIds), DrawBorder(source.DrawBorder),
      BorderThickness(source.BorderThickness), BorderColor(source.BorderColor),
      DrawBackground(source.DrawBackground), BackgroundColor(source.BackgroundColor) {}

// The base takes over its own part and CopyStyle the five style fields; a source built by the
// circle constructors passes CopyStyle's class check.
TLabelCircle& TLabelCircle::Assign(TLabelCircle const& source) {
  TLabelObject::Assign(source);
  CopyStyle(source);
  return *this;
}

// data is not copied into the clone; KeepsIds reads from it whether the new object keeps the ids
// of this one.
TObject* TLabelCircle::CreateClone(void* data) const {
  return new TLabelCircle(*this, KeepsIds(data));
}

// The base writes with the same tag and index after MoveDown has entered the group. RestoreState
// repeats this nesting step by step, so a change of order or level here has to be made there too.
void TLabelCircle::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                              int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TLabelObject::WriteState(out, data, tag, index);
  out.SetValue(DrawBorder, LabelTag::DrawBorder);
  out.SetValue(BorderThickness, LabelTag::BorderThickness);
  // COLORREF is an unsigned long on Windows, a different type from uint32_t. The cast fixes the
  // type that is written, and RestoreState reads with the same one.
  out.SetValue(static_cast<std::uint32_t>(BorderColor), LabelTag::BorderColour);
  out.SetValue(DrawBackground, LabelTag::DrawBackground);
  out.SetValue(static_cast<std::uint32_t>(BackgroundColor), LabelTag::BackgroundColour);
}

// When the group is missing the result is false and no field has been touched. Otherwise the
// present value of a field is handed to GetValue along with its tag.
bool TLabelCircle::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  DrawBorder = in.GetValue(DrawBorder, LabelTag::DrawBorder);
  // A stored number need not be in range, so it passes through CheckedLabelValue with the same
  // bounds that PenWidth clamps to when drawing.
  BorderThickness = CheckedLabelValue(in.GetValue(BorderThickness, LabelTag::BorderThickness), 0,
                                      LabelLimits::kThickness);
  BorderColor = in.GetValue(static_cast<std::uint32_t>(BorderColor), LabelTag::BorderColour);
  DrawBackground = in.GetValue(DrawBackground, LabelTag::DrawBackground);
  BackgroundColor =
      in.GetValue(static_cast<std::uint32_t>(BackgroundColor), LabelTag::BackgroundColour);
  return true;
}

void TLabelCircle::Draw(TDC& dc, TLabelDrawContext& context) {
  HDC const hdc = dc.GetHDC();
  TRect const r = context.ScaleRect(Rect);
  // Pen and brush are declared before the two selections because locals are destroyed in reverse
  // order: GDI does not delete an object that is still selected into a context.
  TLabelPen const pen(DrawBorder
                          ? ::CreatePen(PS_SOLID, PenWidth(BorderThickness, context), BorderColor)
                          : nullptr);
  TLabelBrush const brush(DrawBackground ? ::CreateSolidBrush(BackgroundColor) : nullptr);
  // Ellipse uses whatever pen and brush are selected, so a border or background that is off needs
  // the stock null pen or hollow brush in its place.
  TLabelGdiSelect const selectPen(hdc, DrawBorder ? HGDIOBJ(pen) : ::GetStockObject(NULL_PEN));
  TLabelGdiSelect const selectBrush(hdc, DrawBackground ? HGDIOBJ(brush)
                                                        : ::GetStockObject(HOLLOW_BRUSH));
  ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
}

// The cast rests on IsEqualBase having accepted the other object first. Style fields count even
// while switched off: two circles without border but with different border colours are unequal.
bool TLabelCircle::IsEqual(TLabelObject const& other) const {
  if (!IsEqualBase(other)) {
    return false;
  }
  TLabelCircle const& o = static_cast<TLabelCircle const&>(other);
  return DrawBorder == o.DrawBorder && BorderThickness == o.BorderThickness &&
         BorderColor == o.BorderColor && DrawBackground == o.DrawBackground &&
         BackgroundColor == o.BackgroundColor;
}

// An object of another class changes nothing, and this test has to stay ahead of the cast.
// Position and the other base fields are not copied.
void TLabelCircle::CopyStyle(TLabelObject const& other) {
  if (other.ClassId != kLabelCircleClass) {
    return;
  }
  TLabelCircle const& o = static_cast<TLabelCircle const&>(other);
  DrawBorder = o.DrawBorder;
  BorderThickness = o.BorderThickness;
  BorderColor = o.BorderColor;
  DrawBackground = o.DrawBackground;
  BackgroundColor = o.BackgroundColor;
}

// --- TLabelLine --------------------------------------------------------------

TLabelLine::TLabelLine(TRect const& rect) : TLabelObject(kLabelLineClass, rect) {}

TLabelLine::TLabelLine(TLabelLine const& source, bool keepIds)
    : TLabelObject(source, keepIds), Thickness(source.Thickness), Color(source.Color) {}

TLabelLine& TLabelLine::Assign(TLabelLine const& source) {
  TLabelObject::Assign(source);
  CopyStyle(source);
  return *this;
}

TObject* TLabelLine::CreateClone(void* data) const {
  return new TLabelLine(*this, KeepsIds(data));
}

void TLabelLine::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TLabelObject::WriteState(out, data, tag, index);
  // A line has no tags of its own here: its thickness and colour are stored under the border tags
  // that the circle uses too.
  out.SetValue(Thickness, LabelTag::BorderThickness);
  out.SetValue(static_cast<std::uint32_t>(Color), LabelTag::BorderColour);
}

bool TLabelLine::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  Thickness = CheckedLabelValue(in.GetValue(Thickness, LabelTag::BorderThickness), 0,
                                LabelLimits::kThickness);
  Color = in.GetValue(static_cast<std::uint32_t>(Color), LabelTag::BorderColour);
  return true;
}

// The height is top minus bottom, so top is expected to be the larger value. With left 0, right
// 200, top 500 and bottom 100, 200 is less than 400 and the line is vertical; a square counts as
// horizontal.
int TLabelLine::GetLineFlags() const {
  return Rect.right - Rect.left < Rect.top - Rect.bottom ? TRect::eTopBottomHandles
                                                         : TRect::eLeftRightHandles;
}

void TLabelLine::Draw(TDC& dc, TLabelDrawContext& context) {
  HDC const hdc = dc.GetHDC();
  TRect const r = context.ScaleRect(Rect);
  TLabelPen const pen(::CreatePen(PS_SOLID, PenWidth(Thickness, context), Color));
  TLabelGdiSelect const selectPen(hdc, pen);
  if (GetLineFlags() == TRect::eLeftRightHandles) {
    // The direction comes from the unscaled Rect, so rounding at a small scale cannot turn the
    // line. The middle is an integer division: edges 10 and 21 give 15.
    int const y = (r.top + r.bottom) / 2;
    ::MoveToEx(hdc, r.left, y, nullptr);
    ::LineTo(hdc, r.right, y);
  } else {
    int const x = (r.left + r.right) / 2;
    ::MoveToEx(hdc, x, r.top, nullptr);
    ::LineTo(hdc, x, r.bottom);
  }
}

bool TLabelLine::IsEqual(TLabelObject const& other) const {
  if (!IsEqualBase(other)) {
    return false;
  }
  TLabelLine const& o = static_cast<TLabelLine const&>(other);
  return Thickness == o.Thickness && Color == o.Color;
}

// As with the circle, a source of another class is ignored before the cast is made.
void TLabelLine::CopyStyle(TLabelObject const& other) {
  if (other.ClassId != kLabelLineClass) {
    return;
  }
  TLabelLine const& o = static_cast<TLabelLine const&>(other);
  Thickness = o.Thickness;
  Color = o.Color;
}

// --- TLabelImage -------------------------------------------------------------

TLabelImage::TLabelImage(TRect const& rect, TFileName const& name)
    : TLabelObject(kLabelImageClass, rect), Picture(name) {}

TLabelImage::TLabelImage(TLabelImage const& source, bool keepIds)
    : TLabelObject(source, keepIds), Picture(source.Picture) {}

// The image declares no CopyStyle, so the picture reference is assigned here directly.
TLabelImage& TLabelImage::Assign(TLabelImage const& source) {
  TLabelObject::Assign(source);
  Picture = source.Picture;
  return *this;
}

TObject* TLabelImage::CreateClone(void* data) const {
  return new TLabelImage(*this, KeepsIds(data));
}

void TLabelImage::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                             int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TLabelObject::WriteState(out, data, tag, index);
  // The picture writes its own group, with index 0, inside the group of the image.
  Picture.WriteState(out, data, LabelTag::Picture, 0);
}

bool TLabelImage::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  Picture.RestoreState(in, data, LabelTag::Picture, 0);
  return true;
}

void TLabelImage::Draw(TDC& dc, TLabelDrawContext& context) {
  Picture.Draw(dc, context.ScaleRect(Rect), context, false);
}

// The && keeps the cast from being made when the base comparison has already failed.
bool TLabelImage::IsEqual(TLabelObject const& other) const {
  return IsEqualBase(other) && Picture.IsEqual(static_cast<TLabelImage const&>(other).Picture);
}

// The result is a height: the given width stands and the picture works out the height that goes
// with it.
int TLabelImage::AdjustSize(int width, int height) {
  return Picture.HeightForWidth(width, height);
}
