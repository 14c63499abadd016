#include "program/label/TLabelBoxText.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelTextLayout.h"

namespace {

std::uint32_t const kBlack = 0x000000;
std::uint32_t const kWhite = 0xFFFFFF;

} // namespace

bool TLabelTextFrame::IsEqual(TLabelTextFrame const& other) const {
  return DrawBorder == other.DrawBorder && RoundCorners == other.RoundCorners &&
         BorderThickness == other.BorderThickness && BorderColor == other.BorderColor &&
         CornerSize == other.CornerSize && DrawBackground == other.DrawBackground &&
         BackgroundColor == other.BackgroundColor;
}

void TLabelTextFrame::Draw(TDC& dc, TRect const& r, float scale) const {
  HDC const hdc = dc.GetHDC();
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
    int const corner = ScaleCornerSize(CornerSize, scale);
    ::RoundRect(hdc, r.left, r.top, r.right, r.bottom, corner, corner);
  } else {
    ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  }
}

TLabelBoxText::TLabelBoxText(TRect const& rect)
    : TLabelObject(kLabelBoxTextClass, rect), Frame{true, false, 1, kBlack, 5, true, kWhite} {}

TLabelBoxText::TLabelBoxText(TLabelBoxText const& source, bool keepIds)
    : TLabelObject(source, keepIds), Style(source.Style), Frame(source.Frame) {}

TLabelBoxText& TLabelBoxText::operator=(TLabelBoxText const& source) {
  Assign(source);
  Style = source.Style;
  Frame = source.Frame;
  return *this;
}

TLabelBoxText::~TLabelBoxText() {}

TObject* TLabelBoxText::CreateClone(void* data) const {
  return new TLabelBoxText(*this, KeepsIds(data));
}

void TLabelBoxText::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                               int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TLabelObject::WriteState(out, data, tag, index);
  Style.WriteState(out, "txt", 0);
  out.SetValue(Frame.DrawBorder, "dbr");
  out.SetValue(Frame.RoundCorners, "rco");
  out.SetValue(Frame.BorderThickness, "bth");
  out.SetValue(Frame.BorderColor, "bco");
  out.SetValue(Frame.CornerSize, "csi");
  out.SetValue(Frame.DrawBackground, "dbk");
  out.SetValue(Frame.BackgroundColor, "bac");
}

bool TLabelBoxText::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  Style.RestoreState(in, "txt", 0);
  Frame.DrawBorder = in.GetValue(Frame.DrawBorder, "dbr");
  Frame.RoundCorners = in.GetValue(Frame.RoundCorners, "rco");
  Frame.BorderThickness =
      CheckedLabelValue(in.GetValue(Frame.BorderThickness, "bth"), 0, LabelLimits::kThickness);
  Frame.BorderColor = in.GetValue(Frame.BorderColor, "bco");
  Frame.CornerSize =
      CheckedLabelValue(in.GetValue(Frame.CornerSize, "csi"), 0, LabelLimits::kCorner);
  Frame.DrawBackground = in.GetValue(Frame.DrawBackground, "dbk");
  Frame.BackgroundColor = in.GetValue(Frame.BackgroundColor, "bac");
  return true;
}

void TLabelBoxText::Draw(TDC& dc, TLabelDrawContext& context) {
  TRect const r = context.ScaleRect(Rect);
  Frame.Draw(dc, r, context.Scale);
  Style.Draw(dc, r, context);
}

bool TLabelBoxText::IsEqual(TLabelObject const& other) const {
  if (!IsEqualBase(other)) {
    return false;
  }
  TLabelBoxText const& box = static_cast<TLabelBoxText const&>(other);
  return Style.IsEqual(box.Style) && Frame.IsEqual(box.Frame);
}

void TLabelBoxText::EvaluateVariables(bool showCodes, TUserVariableSet const& variables) {
  TLabelObject::EvaluateVariables(showCodes, variables);
  Style.Evaluate(showCodes, variables);
}

void TLabelBoxText::CopyStyle(TLabelObject const& other) {
  if (other.ClassId != ClassId) {
    return;
  }
  TLabelBoxText const& box = static_cast<TLabelBoxText const&>(other);
  Frame = box.Frame;
  Style.CopyFormat(box.Style);
}
