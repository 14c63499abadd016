// One channel of a wave view: background, selection band with the level
// mark, zero axis and half-level lines, the waveform from the view's peak
// cache, the caret by inversion, the end-of-file line and the notices shown
// while peak data are missing, all painted through the pooled off-screen
// bitmap. Converts between pixel columns and frames for the rest of the
// view. Paints that arrive while another pane paints are queued and
// replayed, so that no two panes draw at once.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEPANE_H
#define PROGRAM_AUDIO_VIEWS_WAVEPANE_H

#include "framework/frames/TDropTarget.h"
#include "framework/window/TWindow.h"
#include "program/audio/views/PixelPeakCache.h"
#include "program/audio/views/WaveDisplayStyle.h"

#include <windows.h>

#include <cstdint>

class TWave;
class WaveView;

// The drop target of a pane (WaveRegionDrag.cpp): regions of the window
// library's other sources show the drop marker where they would land. The
// pane itself never accepts them.
struct TWavePaneDropInfo {
  // The dragged item's channel mask and the target frame.
  std::int32_t Values[2] = {0, 0};
  bool Flag = false;
};
class WavePaneDropTarget : public TDropTargetEx<TWavePaneDropInfo> {
public:
  explicit WavePaneDropTarget(TWindow* pane) : TDropTargetEx<TWavePaneDropInfo>(pane) {}
  void OnDropSource(TDropableItem const& item, long value) override;
  EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& point) override;
  int MapRegionToCursorId(TDropableItem const& item) const override;
  void OnEnteringDropRegion(TDropableItem const& item, TPoint const& point) override;
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* point) override;
  void OnLeavingDropRegion() override;
  TWavePaneDropInfo const& GetInfo() const { return RegionInfo; }
};

// String-file entries of the notices.
constexpr int kPeaksPendingText = 412;
constexpr int kPeaksFailedText = 1659;

class WavePane : public TWindow {
public:
  WavePane(WaveView& view, TWave& wave, int channel, WavePaneColors* colors);
  ~WavePane() override;

  // Conversions (S the horizontal scroll position in absolute pixels).
  std::int64_t PixelToFrame(std::int64_t pixel) const;
  std::int64_t FrameToPixel(std::int64_t frame) const;
  std::int64_t ClientXToFrame(int x) const;
  std::int64_t FrameToClientX(std::int64_t frame) const;
  std::int64_t ClientXToFrameClamped(int x) const;
  std::int64_t GetWidthInFrames() const;
  bool IsFrameVisible(std::int64_t frame) const;
  int GetLevelScrollPercent() const;
  int YToLevel(int y, bool snap) const;
  bool GetSelectionPixels(std::int64_t& first, std::int64_t& last) const;
  bool GetSelectionClientRange(int& first, int& last) const;
  void GetLevelMarkLines(int& upper, int& lower) const;
  int GetMargin() const { return Margin; }
  int GetChannel() const { return Channel; }
  WavePaneColors const& GetColors() const { return *Colors; }
  WaveView& GetView() const { return View; }
  WavePaneDropTarget* GetDropTarget() const { return DropTarget; }

  void InvalidateFrameRange(std::int64_t from, std::int64_t to);
  // Index 0 moves the caret by inversion; index 1 (the play position) draws
  // nothing and answers unchanged. True when nothing changed.
  bool MoveMarker(int index, std::int64_t frame, std::int64_t keepVisible, HDC dc, bool scroll);
  void UpdateCaret(std::int64_t frame);
  // After a zoom the markers' frames sit at other pixels.
  void RefreshMarkerPixels();
  void HideCaret();
  void ShowCaretAtCursor();
  std::int64_t GetCaretFrame() const { return Markers[0].Frame; }
  // The caret's absolute pixel column (at the zoom it was drawn with).
  std::int64_t GetCaretPixel() const { return Markers[0].Pixel; }
  bool IsCaretShown() const { return Markers[0].Frame >= 0; }

  void EvPaint();
  void EvSize(unsigned sizeType, TSize& size);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  // The colour, caret-width and marker commands of the pane; other commands
  // go on with the double view knowing this view sent them.
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void OnScrollStateChanged() {}
  virtual void PaintWave(TRect const& update, bool throughBitmap);

  // Mouse actions (WavePaneMouse.cpp).
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  void UpdateCursor(TPoint const& point);
  // 0 outside the selection, 1 on an edge, 2 on the level band's edge, 3
  // inside.
  int HitTestSelection(TPoint const& point) const;
  std::uint32_t ChannelsAt(TPoint const& point) const;
  bool IsInTopHalf(TPoint const& point) const;
  void StartSelectionDrag(TPoint const& point, bool edgeGrabbed);
  void ExtendSelectionTo(int x);
  void StartLevelDrag(TPoint const& point);
  void SetLevelMarkAtY(int y);
  void ContinueSelectionDrag();
  void SetCursorAtPoint(TPoint const& point);
  void ExtendToWaveEdge(TPoint const& point, bool repeat);
  void NudgeSelection(int tool);
  // The frame of the nearest magnet candidate within 4 pixels of x (x moves
  // onto it), else -1. Kinds: 2 cursor, 4 start and ruler offset, 8 end, 16
  // selection start, 32 selection end + 1.
  std::int64_t SnapToMagnet(int& x, int kinds) const;
  void OnPreAutoScroll(TPoint const& point) override;
  void OnPostAutoScroll(TPoint const& point) override;
  // The pane of the other channel in this view, or null.
  WavePane* GetOtherPane() const;
  TWave& GetWave() const { return Wave; }
  std::uint32_t GetChannelBit() const { return ChannelBit; }

  // The drag of the last press in this pane.
  struct TPaneDrag {
    TPoint Press{0, 0};
    bool StartEdge = false;
    bool EndEdge = false;
    std::uint32_t Mask = 0;
    int OffsetX = 0;
    int OffsetY = 0;
  } Drag;

  char const* GetClassName() override { return "WavePane"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;

  // Draws the update rectangle into the context as a paint draws into the
  // off-screen bitmap.
  void RenderInto(HDC dc, TRect const& update);
  // Draws it as a paint straight into a window would: the columns of a
  // zoomed-out waveform filled one by one, the picture the bitmap must give.
  void RenderIntoDirectly(HDC dc, TRect const& update);
  // Called before every fetch of peak data; the tests throw from it.
  static void (*FetchProbe)();

  bool Scrolling = false;
  bool PaintedOnce = false;
  // Real paints (into the off-screen bitmap) and fetch failures, for the
  // tests and the bench.
  int PaintCount = 0;
  int LastFetchStatus = PeakCacheComplete;

private:
  struct TMarker {
    std::int64_t Frame;
    std::int64_t Pixel;
  };
  // The row of a level (-32767..32767) in the pane; clamped where the level
  // zoom makes the rows too many for the system's coordinates.
  struct TLevelRows {
    int AxisY;
    int A;
    int operator()(int v) const;
  };
  // The parts of PaintWave.
  void PaintBackground(HDC dc, TRect const& r, int h, TLevelRows const& yOf);
  void DrawAxisLines(HDC dc, TRect const& client, long s, int axisY, int a);
  void InvertCaret(HDC dc, TRect const& r, long s);
  void DrawFadePreview(HDC dc, int e, int s0, int s1);
  void DrawEndOfFileLine(HDC dc, TRect const& r);
  int CaretWidth() const;
  void InvertSpan(HDC dc, std::int64_t pixel);
  void DrawNotice(HDC dc, int text);
  void EndGesture(TPoint const& point, unsigned modKeys);

  WavePaneDropTarget* DropTarget = nullptr;
  WavePaneColors* Colors;
  TMarker Markers[2] = {{-1, -1}, {-1, -1}};
  std::int64_t AnchorFrame = -1;
  PixelPeakCache* Cache = nullptr;
  HDC PaintDC = nullptr;
  HDC DrawDC = nullptr;
  WaveView& View;
  TWave& Wave;
  int Margin;
  int Channel;
  std::uint32_t ChannelBit;

  DECLARE_RESPONSE_TABLE(WavePane);
};

// A paint that arrived during another pane's paint; equal when pane and
// rectangle are.
struct WavePaneToRedraw {
  WavePane* Pane;
  RECT Rect;
  bool operator==(WavePaneToRedraw const& other) const;
};

// Set while any pane paints or moves its caret.
bool IsWavePanePainting();
// Holds the painting flag as a pane's paint does (a caret move, a test).
class WavePanePaintGuard {
public:
  WavePanePaintGuard();
  ~WavePanePaintGuard();
  WavePanePaintGuard(WavePanePaintGuard const&) = delete;
  WavePanePaintGuard& operator=(WavePanePaintGuard const&) = delete;
};
// Set around a zoom that slides the picture under the carets (the ruler's
// scrub): the paints it causes forget where the markers were drawn and put
// the caret anew at the cursor.
void SetWavePaneMarkersReset(bool on);
bool WavePaneMarkersReset();
// The carets' selector: 0 while a caret is to be erased rather than drawn
// (during a selection drag and an automatic scroll), 2 while it shows.
int WavePaneCaretSelector();
void SetWavePaneCaretSelector(int selector);
// The number of queued repaints (the tests look at it).
int WavePaneRedrawQueueLength();
// Drops the queued repaints of a pane that goes.
void ForgetQueuedPane(WavePane* pane);

#endif
