/*
 * Draws a track list on a device context by lending LayOutTrackList a canvas: the layout decides
 * the positions, and the canvas turns its calls into GDI font selection, measuring, writing and
 * leader lines. DrawTrackList sets the background mode, alignment and any leader pen first,
 * because the canvas itself looks after only the fonts and the text colour.
 */
#include "program/label/LabelTextDrawing.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelTextLayout.h"

#include <cstring>
#include <optional>

namespace {

// Writes on a device context; the font selected first is put back when the
// canvas goes.
class TDCTrackListCanvas : public TTrackListCanvas {
public:
  TDCTrackListCanvas(HDC dc, TTrackListDrawing const& list, TTextDrawTarget const& target)
      : Dc(dc), Target(target), LineRecord(list.LineStyle->MakeFont(target.Scale, false)),
        ExtraRecord(list.ExtraStyle->MakeFont(target.Scale, false)), LineFont(&LineRecord),
        ExtraFont(&ExtraRecord), LineColor(list.LineStyle->Color),
        ExtraColor(list.ExtraStyle->Color), Original(::GetCurrentObject(dc, OBJ_FONT)) {}
  // Runs before the font members are destroyed, so neither font is still selected in the device
  // context when it goes.
  ~TDCTrackListCanvas() override { ::SelectObject(Dc, Original); }
  TDCTrackListCanvas(TDCTrackListCanvas const&) = delete;
  TDCTrackListCanvas& operator=(TDCTrackListCanvas const&) = delete;

  void SelectFont(EFont font) override {
    ::SelectObject(Dc, font == kLineFont ? LineFont.GetGdiHandle() : ExtraFont.GetGdiHandle());
    ::SetTextColor(Dc, static_cast<COLORREF>(font == kLineFont ? LineColor : ExtraColor));
  }
  TSize GetExtent(char const* text) override {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(Dc, text, static_cast<int>(std::strlen(text)), &size);
    return TSize(size.cx, size.cy);
  }
  TRect Measure(char const* text, TRect const& rect, unsigned flags) override {
    TRect measured = rect;
    // DrawText may shorten the text it is given, so it works on the scratch buffer and the
    // caller's text stays whole.
    int const length = CopyToTextBuffer(text, Target.Buffer, Target.BufferSize);
    ::DrawTextA(Dc, Target.Buffer, length, &measured, flags | DT_CALCRECT);
    return measured;
  }
  void Write(char const* text, TRect const& rect, unsigned flags) override {
    TRect box = rect;
    int const length = CopyToTextBuffer(text, Target.Buffer, Target.BufferSize);
    ::DrawTextA(Dc, Target.Buffer, length, &box, flags);
  }
  void DrawLeader(int x1, int x2, int y) override {
    ::MoveToEx(Dc, x1, y, nullptr);
    ::LineTo(Dc, x2, y);
  }

private:
  HDC Dc;
  TTextDrawTarget const& Target;
  // Members are initialised in this order: each record must stand before the font built from its
  // address.
  LOGFONTA const LineRecord;
  LOGFONTA const ExtraRecord;
  TFont const LineFont;
  TFont const ExtraFont;
  std::uint32_t LineColor;
  std::uint32_t ExtraColor;
  HGDIOBJ Original;
};

} // namespace

void DrawTrackList(TDC& dc, TTrackListDrawing const& list, TTextDrawTarget const& target) {
  HDC const hdc = dc.GetHDC();
  ::SetBkMode(hdc, TRANSPARENT);
  TLabelTextAlign const align(hdc, TA_LEFT | TA_TOP);
  bool const leader = list.LineStyle->DottedLeader;
  // PS_DOT gives dots only at width 1. Without a leader there is no pen to make, and selectPen
  // stays empty.
  TLabelPen const dotted(
      leader ? ::CreatePen(PS_DOT, 1, static_cast<COLORREF>(list.LineStyle->Color)) : nullptr);
  // Declared after the pen, so that it is destroyed first and the pen is no longer selected when
  // it goes.
  std::optional<TLabelGdiSelect> selectPen;
  if (leader) {
    selectPen.emplace(hdc, dotted.Get());
  }
  TDCTrackListCanvas canvas(hdc, list, target);
  TTrackListSpec const spec{list.Area,       list.FirstTrack, list.LastTrack,
                            list.TrackCount, leader,          list.ExtraStyle->SourceText};
  LayOutTrackList(canvas, spec, list.Variables);
}
