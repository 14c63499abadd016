// 3-D borders, frame controls and system metrics as small value classes.
// TUIBorder draws through the system's DrawEdge while the framework's own
// system colours are the system's, and through its own emulation in the
// framework's colours otherwise (or once the system has said it has no
// DrawEdge). TUIPart wraps DrawFrameControl; TUIMetric names the SM_ indexes.
#ifndef FRAMEWORK_GRAPHICS_TUIBORDER_H
#define FRAMEWORK_GRAPHICS_TUIBORDER_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

class TDC;

class UVELLE_API TUIBorder {
public:
  enum TEdge : unsigned {
    RaisedOuter = BDR_RAISEDOUTER,
    SunkenOuter = BDR_SUNKENOUTER,
    RaisedInner = BDR_RAISEDINNER,
    SunkenInner = BDR_SUNKENINNER,
    EdgeOuter = 0x3,
    EdgeInner = 0xC,
    EdgeRaised = EDGE_RAISED,
    EdgeSunken = EDGE_SUNKEN,
    EdgeEtched = EDGE_ETCHED,
    EdgeBump = EDGE_BUMP,
  };
  enum TStyle {
    None,
    Blank,
    ThinRaised,
    ThinSunken,
    Bump,
    Etched,
    SoftRaised,
    SoftSunken,
    Raised,
    Sunken,
    Groove,
    StyleCount
  };
  // Asks for the system's own drawing even while alternative colours are in use.
  static constexpr unsigned kSystemDrawing = 0x10000;

  TUIBorder(TRect const& frame, TStyle style, unsigned flags = 0);
  TUIBorder(TRect const& frame, TEdge edge, unsigned flags = 0);

  void Move(int dx, int dy) { Frame.Shift(dx, dy); }
  void MoveTo(int x, int y);
  void Size(int w, int h);
  TRect GetBoundingRect() const { return Frame; }
  TRect GetClientRect() const;
  unsigned GetEdge() const { return Edge; }
  unsigned GetFlags() const { return Flags; }
  void Paint(TDC& dc) const;

  static bool DrawEdge(TDC& dc, TRect const& rect, unsigned edge, unsigned flags);
  static void PaintFrame(TDC& dc, TRect const& rect, unsigned flags, TColor const& topLeft,
                         TColor const& bottomRight);
  static void PaintFrameC(TDC& dc, TRect const& rect, unsigned flags, TColor const& topLeft,
                          TColor const& bottomRight, TColor const& corner);

private:
  TRect Frame;
  unsigned Edge;
  unsigned Flags;
};

// The library's switches for the system's DrawEdge and DrawState: on until the
// system first answers ERROR_CALL_NOT_IMPLEMENTED. The system functions are
// reached through replaceable pointers so that tests can play a system
// without them.
using TSystemDrawEdge = BOOL(WINAPI*)(HDC, RECT*, UINT, UINT);
using TSystemDrawState = BOOL(WINAPI*)(HDC, HBRUSH, DRAWSTATEPROC, LPARAM, WPARAM, int, int, int,
                                       int, UINT);
UVELLE_API bool SystemDrawEdgeEnabled();
UVELLE_API bool SystemDrawStateEnabled();
// Puts both switches back on and the pointers to the system's functions
// (null restores the system's own).
UVELLE_API void ResetSystemDrawing(TSystemDrawEdge drawEdge = nullptr,
                                   TSystemDrawState drawState = nullptr);
UVELLE_API TSystemDrawState GetSystemDrawState();
UVELLE_API void DisableSystemDrawState();

class UVELLE_API TUIPart {
public:
  using TType = unsigned;
  using TState = unsigned;
  TUIPart() {}
  bool Paint(TDC& dc, TRect& rect, TType type, TState state) {
    return DrawFrameControl(dc, rect, type, state);
  }
  bool DrawFrameControl(TDC& dc, TRect& rect, TType type, TState state);
};

class UVELLE_API TUIMetric {
public:
  explicit TUIMetric(int index) : Index(index) {}
  int Get() const { return ::GetSystemMetrics(Index); }
  operator int() const { return Get(); }
  static int Get(int index) { return ::GetSystemMetrics(index); }

  static TUIMetric const CxScreen, CyScreen, CxVScroll, CyHScroll, CyCaption, CxBorder, CyBorder,
      CxFixedFrame, CyFixedFrame, CyVThumb, CxHThumb, CxIcon, CyIcon, CxCursor, CyCursor, CyMenu,
      CxFullScreen, CyFullScreen, CyKanjiWindow, MousePresent, CyVScroll, CxHScroll, Debug,
      SwapButton, Reserved1, Reserved2, Reserved3, Reserved4, CxMin, CyMin, CxSize, CySize,
      CxSizeFrame, CySizeFrame, CxMinTrack, CyMinTrack, CxDoubleClk, CyDoubleClk, CxIconSpacing,
      CyIconSpacing, MenuDropAlignment, PenWindows, DbcsEnabled, CMouseButtons, Secure, CxEdge,
      CyEdge, CxMinSpacing, CyMinSpacing, CxSmIcon, CySmIcon, CySmCaption, CxSmSize, CySmSize,
      CxMenuSize, CyMenuSize, Arrange, CxMinimized, CyMinimized, CxMaxTrack, CyMaxTrack,
      CxMaximized, CyMaximized, ShowSounds, KeyboardPref, HighContrast, ScreenReader, CleanBoot,
      CxDrag, CyDrag, Network, CxMenuCheck, CyMenuCheck, SlowMachine, MideastEnabled;

private:
  int Index;
};

#endif
