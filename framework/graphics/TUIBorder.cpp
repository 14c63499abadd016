/*
 * Draws 3-D borders, passes frame controls to the system and defines the metric constants. A
 * border keeps a rectangle, edge bits and flags; painting hands them to DrawEdge, which tries the
 * system function and, where that is bypassed or not implemented, paints one-pixel lines itself:
 * outer frame, inner frame, then middle. The switches and function pointers are globals shared by
 * the whole process, and DrawEdge turns its switch off after one not-implemented answer. The
 * DrawState pair is kept here for other code to read and switch off.
 */
#include "framework/graphics/TUIBorder.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TPen.h"

namespace {

struct TStyleEntry {
  unsigned Edge;
  unsigned Flags;
};

// Indexed by TStyle, so the rows must stay in the order of that enum. None and Blank both mean no
// edge.
TStyleEntry const kStyles[TUIBorder::StyleCount] = {
    {0, 0},           {0, 0},           {BDR_RAISEDOUTER, 0},   {BDR_SUNKENOUTER, 0},
    {EDGE_BUMP, 0},   {EDGE_ETCHED, 0}, {EDGE_RAISED, BF_SOFT}, {EDGE_SUNKEN, BF_SOFT},
    {EDGE_RAISED, 0}, {EDGE_SUNKEN, 0}, {EDGE_ETCHED, 0},
};

// Flags that name no side mean all four: BF_SOFT alone becomes BF_SOFT | BF_RECT, while BF_LEFT
// stays as it is. The constructors apply this; a direct call of DrawEdge uses its flags unchanged.
unsigned WithSides(unsigned flags) {
  return (flags & BF_RECT) ? flags : flags | BF_RECT;
}

bool gDrawEdgeOn = true;
bool gDrawStateOn = true;

BOOL WINAPI SystemDrawEdgeCall(HDC dc, RECT* rect, UINT edge, UINT flags) {
  return ::DrawEdge(dc, rect, edge, flags);
}
BOOL WINAPI SystemDrawStateCall(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data,
                                WPARAM length, int x, int y, int cx, int cy, UINT flags) {
  return ::DrawStateA(dc, brush, proc, data, length, x, y, cx, cy, flags);
}

TSystemDrawEdge gDrawEdge = SystemDrawEdgeCall;
TSystemDrawState gDrawState = SystemDrawStateCall;

// The emulation's colours by (sunken outer bit | soft bit): outer top-left,
// outer bottom-right, inner top-left, inner bottom-right.
TColor const* EdgeColors(int i) {
  // EDGE_SUNKEN with BF_SOFT gives 2 | 1, row 3; a raised edge without it gives row 0.
  static TColor const table[4][4] = {
      {TColor::Sys3dLight, TColor::Sys3dDkShadow, TColor::Sys3dHilight, TColor::Sys3dShadow},
      {TColor::Sys3dHilight, TColor::Sys3dDkShadow, TColor::Sys3dLight, TColor::Sys3dShadow},
      {TColor::Sys3dShadow, TColor::Sys3dHilight, TColor::Sys3dDkShadow, TColor::Sys3dShadow},
      {TColor::Sys3dDkShadow, TColor::Sys3dHilight, TColor::Sys3dShadow, TColor::Sys3dShadow},
  };
  return table[i];
}

// A side that was not drawn does not move, so the next frame or the middle reaches right up to it.
void MoveInBySides(TRect& r, unsigned flags) {
  if (flags & BF_LEFT) {
    ++r.left;
  }
  if (flags & BF_TOP) {
    ++r.top;
  }
  if (flags & BF_RIGHT) {
    --r.right;
  }
  if (flags & BF_BOTTOM) {
    --r.bottom;
  }
}

void FillMiddle(TDC& dc, TRect const& r, TColor const& color) {
  // The brush is local, so it has to leave the DC before it is destroyed at the end of the
  // function.
  TBrush brush(color);
  dc.Select(brush);
  dc.PatBlt(r, PATCOPY);
  dc.RestoreBrush();
}

// A frame of one colour (mono and flat edges), then the middle.
bool PaintPlain(TDC& dc, TRect r, unsigned edge, unsigned flags, TColor const& frame,
                TColor const& middle) {
  if (edge & TUIBorder::EdgeOuter) {
    TUIBorder::PaintFrame(dc, r, flags, frame, frame);
    r.Set(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
  if (flags & BF_MIDDLE) {
    FillMiddle(dc, r, middle);
  }
  return true;
}

} // namespace

bool SystemDrawEdgeEnabled() {
  return gDrawEdgeOn;
}

bool SystemDrawStateEnabled() {
  return gDrawStateOn;
}

void ResetSystemDrawing(TSystemDrawEdge drawEdge, TSystemDrawState drawState) {
  gDrawEdge = drawEdge ? drawEdge : SystemDrawEdgeCall;
  gDrawState = drawState ? drawState : SystemDrawStateCall;
  gDrawEdgeOn = true;
  gDrawStateOn = true;
}

TSystemDrawState GetSystemDrawState() {
  return gDrawState;
}

void DisableSystemDrawState() {
  gDrawStateOn = false;
}

TUIBorder::TUIBorder(TRect const& frame, TStyle style, unsigned flags) : Frame(frame) {
  // A style outside the table falls back to None, which keeps the index in range.
  TStyleEntry const& entry = kStyles[(style >= None && style < StyleCount) ? style : None];
  Edge = entry.Edge;
  Flags = WithSides(flags | entry.Flags);
}

TUIBorder::TUIBorder(TRect const& frame, TEdge edge, unsigned flags)
    : Frame(frame), Edge(edge), Flags(WithSides(flags)) {}

void TUIBorder::MoveTo(int x, int y) {
  Frame.MoveTo(x, y);
}

void TUIBorder::Size(int w, int h) {
  Frame.right = Frame.left + w;
  Frame.bottom = Frame.top + h;
}

TRect TUIBorder::GetClientRect() const {
  // One pixel for each frame: EDGE_RAISED has an outer and an inner bit, so a border of (0, 0,
  // 100, 50) leaves (2, 2, 98, 48).
  int const n = ((Edge & EdgeOuter) ? 1 : 0) + ((Edge & EdgeInner) ? 1 : 0);
  return TRect(Frame.left + n, Frame.top + n, Frame.right - n, Frame.bottom - n);
}

void TUIBorder::Paint(TDC& dc) const {
  DrawEdge(dc, Frame, Edge, Flags);
}

bool TUIBorder::DrawEdge(TDC& dc, TRect const& rect, unsigned edge, unsigned flags) {
  if (gDrawEdgeOn && ((flags & kSystemDrawing) || !UseAltSystemColors())) {
    // The system gets a copy, so an adjustment it makes to the rectangle does not reach the
    // caller.
    RECT r = rect;
    if (gDrawEdge(dc, &r, edge, flags)) {
      return true;
    }
    // Any other error is reported as a failure without emulation. Not implemented turns the system
    // call off for later borders and lets this one go on to the emulation.
    if (::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) {
      return false;
    }
    gDrawEdgeOn = false;
  }
  if (flags & BF_MONO) {
    return PaintPlain(dc, rect, edge, flags, TColor::SysWindowFrame, TColor::SysWindow);
  }
  if (flags & BF_FLAT) {
    return PaintPlain(dc, rect, edge, flags, TColor::Sys3dShadow, TColor::Sys3dFace);
  }
  TRect r = rect;
  int const soft = (flags & BF_SOFT) ? 1 : 0;
  if (edge & EdgeOuter) {
    // BDR_SUNKENOUTER is 2, so the masked bit already is the row offset for sunken edges.
    TColor const* const colors = EdgeColors(static_cast<int>(edge & BDR_SUNKENOUTER) | soft);
    PaintFrame(dc, r, flags, colors[0], colors[1]);
    MoveInBySides(r, flags);
  }
  if (edge & EdgeInner) {
    // The inner frame takes its colours from its own bit: chosen by the outer
    // one, a bump would look raised and an etched groove sunken.
    TColor const* const colors = EdgeColors(((edge & BDR_SUNKENINNER) ? 2 : 0) | soft);
    // For EDGE_BUMP without BF_SOFT the outer frame is raised and uses row 0, while the inner one
    // is sunken and uses row 2.
    PaintFrame(dc, r, flags, colors[2], colors[3]);
    MoveInBySides(r, flags);
  }
  if (flags & BF_MIDDLE) {
    FillMiddle(dc, r, TColor::Sys3dFace);
  }
  return true;
}

void TUIBorder::PaintFrame(TDC& dc, TRect const& r, unsigned flags, TColor const& topLeft,
                           TColor const& bottomRight) {
  // With all four sides the lines do not overlap. In a 10 by 6 rectangle at the origin the top
  // covers x 0 to 8, the left y 1 to 4, the bottom x 0 to 9 and the right y 0 to 4, so the
  // top-right and bottom-left corners take the bottomRight colour.
  int const w = r.Width();
  int const h = r.Height();
  if (flags & (BF_TOP | BF_LEFT)) {
    TBrush brush(topLeft);
    dc.Select(brush);
    if (flags & BF_TOP) {
      dc.PatBlt(r.left, r.top, w - 1, 1, PATCOPY);
    }
    if (flags & BF_LEFT) {
      dc.PatBlt(r.left, r.top + 1, 1, h - 2, PATCOPY);
    }
    dc.RestoreBrush();
  }
  if (flags & (BF_BOTTOM | BF_RIGHT)) {
    TBrush brush(bottomRight);
    dc.Select(brush);
    if (flags & BF_BOTTOM) {
      dc.PatBlt(r.left, r.bottom - 1, w, 1, PATCOPY);
    }
    if (flags & BF_RIGHT) {
      dc.PatBlt(r.right - 1, r.top, 1, h - 1, PATCOPY);
    }
    dc.RestoreBrush();
  }
}

void TUIBorder::PaintFrameC(TDC& dc, TRect const& r, unsigned flags, TColor const& topLeft,
                            TColor const& bottomRight, TColor const& corner) {
  // The frame has to come first, because its right and bottom lines would otherwise cover the
  // corner pixels.
  PaintFrame(dc, r, flags, topLeft, bottomRight);
  // The two corners where the colours meet take the corner colour.
  if ((flags & BF_TOP) || (flags & BF_RIGHT)) {
    dc.SetPixel(r.right - 1, r.top, corner);
  }
  if ((flags & BF_BOTTOM) || (flags & BF_LEFT)) {
    dc.SetPixel(r.left, r.bottom - 1, corner);
  }
}

bool TUIPart::DrawFrameControl(TDC& dc, TRect& rect, TType type, TState state) {
  // DFCS_ADJUSTRECT makes the system shrink the rectangle to the inner area, so the result is
  // copied back to the caller.
  RECT r = rect;
  ::DrawFrameControl(dc, &r, type, state);
  rect = r;
  return true;
}

// Each constant stores just its index. The value is asked from the system at every read, so a
// changed metric shows up without rebuilding these objects.
#define UVELLE_METRIC(name, index) TUIMetric const TUIMetric::name(index);
UVELLE_METRIC(CxScreen, 0)
UVELLE_METRIC(CyScreen, 1)
UVELLE_METRIC(CxVScroll, 2)
UVELLE_METRIC(CyHScroll, 3)
UVELLE_METRIC(CyCaption, 4)
UVELLE_METRIC(CxBorder, 5)
UVELLE_METRIC(CyBorder, 6)
UVELLE_METRIC(CxFixedFrame, 7)
UVELLE_METRIC(CyFixedFrame, 8)
UVELLE_METRIC(CyVThumb, 9)
UVELLE_METRIC(CxHThumb, 10)
UVELLE_METRIC(CxIcon, 11)
UVELLE_METRIC(CyIcon, 12)
UVELLE_METRIC(CxCursor, 13)
UVELLE_METRIC(CyCursor, 14)
UVELLE_METRIC(CyMenu, 15)
UVELLE_METRIC(CxFullScreen, 16)
UVELLE_METRIC(CyFullScreen, 17)
UVELLE_METRIC(CyKanjiWindow, 18)
UVELLE_METRIC(MousePresent, 19)
UVELLE_METRIC(CyVScroll, 20)
UVELLE_METRIC(CxHScroll, 21)
UVELLE_METRIC(Debug, 22)
UVELLE_METRIC(SwapButton, 23)
UVELLE_METRIC(Reserved1, 24)
UVELLE_METRIC(Reserved2, 25)
UVELLE_METRIC(Reserved3, 26)
UVELLE_METRIC(Reserved4, 27)
UVELLE_METRIC(CxMin, 28)
UVELLE_METRIC(CyMin, 29)
UVELLE_METRIC(CxSize, 30)
UVELLE_METRIC(CySize, 31)
UVELLE_METRIC(CxSizeFrame, 32)
UVELLE_METRIC(CySizeFrame, 33)
UVELLE_METRIC(CxMinTrack, 34)
UVELLE_METRIC(CyMinTrack, 35)
UVELLE_METRIC(CxDoubleClk, 36)
UVELLE_METRIC(CyDoubleClk, 37)
UVELLE_METRIC(CxIconSpacing, 38)
UVELLE_METRIC(CyIconSpacing, 39)
UVELLE_METRIC(MenuDropAlignment, 40)
UVELLE_METRIC(PenWindows, 41)
UVELLE_METRIC(DbcsEnabled, 42)
UVELLE_METRIC(CMouseButtons, 43)
UVELLE_METRIC(Secure, 44)
UVELLE_METRIC(CxEdge, 45)
UVELLE_METRIC(CyEdge, 46)
UVELLE_METRIC(CxMinSpacing, 47)
UVELLE_METRIC(CyMinSpacing, 48)
UVELLE_METRIC(CxSmIcon, 49)
UVELLE_METRIC(CySmIcon, 50)
UVELLE_METRIC(CySmCaption, 51)
UVELLE_METRIC(CxSmSize, 52)
UVELLE_METRIC(CySmSize, 53)
UVELLE_METRIC(CxMenuSize, 54)
UVELLE_METRIC(CyMenuSize, 55)
UVELLE_METRIC(Arrange, 56)
UVELLE_METRIC(CxMinimized, 57)
UVELLE_METRIC(CyMinimized, 58)
UVELLE_METRIC(CxMaxTrack, 59)
UVELLE_METRIC(CyMaxTrack, 60)
UVELLE_METRIC(CxMaximized, 61)
UVELLE_METRIC(CyMaximized, 62)
UVELLE_METRIC(ShowSounds, 63)
UVELLE_METRIC(KeyboardPref, 64)
UVELLE_METRIC(HighContrast, 65)
UVELLE_METRIC(ScreenReader, 66)
UVELLE_METRIC(CleanBoot, 67)
UVELLE_METRIC(CxDrag, 68)
UVELLE_METRIC(CyDrag, 69)
UVELLE_METRIC(Network, 70)
UVELLE_METRIC(CxMenuCheck, 71)
UVELLE_METRIC(CyMenuCheck, 72)
UVELLE_METRIC(SlowMachine, 73)
UVELLE_METRIC(MideastEnabled, 74)
#undef UVELLE_METRIC
