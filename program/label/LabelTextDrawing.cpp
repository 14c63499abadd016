#include "program/label/LabelTextDrawing.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "program/label/LabelTextLayout.h"

namespace {

class TDCTrackListCanvas : public TTrackListCanvas {
public:
  TDCTrackListCanvas(TDC& dc, TTrackListDrawing const& list, TTextDrawTarget const& target)
      : Dc(dc), Target(target), LineRecord(list.LineStyle->MakeFont(target.Scale, false)),
        ExtraRecord(list.ExtraStyle->MakeFont(target.Scale, false)), LineFont(&LineRecord),
        ExtraFont(&ExtraRecord), LineColor(list.LineStyle->Color),
        ExtraColor(list.ExtraStyle->Color) {}

  void SelectFont(EFont font) override {
    Dc.Select(font == kLineFont ? LineFont : ExtraFont);
    Dc.SetTextColor(TColor(static_cast<COLORREF>(font == kLineFont ? LineColor : ExtraColor)));
  }
  TSize GetExtent(char const* text) override { return Dc.GetTextExtent(text); }
  TRect Measure(char const* text, TRect const& rect, unsigned flags) override {
    TRect measured = rect;
    int const length = CopyToTextBuffer(text, Target.Buffer, Target.BufferSize);
    Dc.DrawTextA(Target.Buffer, length, measured, flags | DT_CALCRECT);
    return measured;
  }
  void Write(char const* text, TRect const& rect, unsigned flags) override {
    TRect box = rect;
    int const length = CopyToTextBuffer(text, Target.Buffer, Target.BufferSize);
    Dc.DrawTextA(Target.Buffer, length, box, flags);
  }
  void DrawLeader(int x1, int x2, int y) override {
    Dc.MoveTo(x1, y);
    Dc.LineTo(x2, y);
  }

private:
  TDC& Dc;
  TTextDrawTarget const& Target;
  LOGFONTA const LineRecord;
  LOGFONTA const ExtraRecord;
  TFont const LineFont;
  TFont const ExtraFont;
  std::uint32_t LineColor;
  std::uint32_t ExtraColor;
};

} // namespace

void DrawTrackList(TDC& dc, TTrackListDrawing const& list, TTextDrawTarget const& target) {
  dc.SetBkMode(TRANSPARENT);
  unsigned const oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
  bool const leader = list.LineStyle->DottedLeader;
  if (leader) {
    dc.Select(TPen(TColor(static_cast<COLORREF>(list.LineStyle->Color)), 1, PS_DOT));
  }
  {
    TDCTrackListCanvas canvas(dc, list, target);
    TTrackListSpec const spec{list.Area,       list.FirstTrack, list.LastTrack,
                              list.TrackCount, leader,          list.ExtraStyle->SourceText};
    LayOutTrackList(canvas, spec, list.Variables);
    dc.RestoreFont();
  }
  if (leader) {
    dc.RestorePen();
  }
  dc.SetTextAlign(oldAlign);
}
