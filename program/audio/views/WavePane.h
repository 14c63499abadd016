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

// The drop target of a pane: regions dragged over it are refused until
// drag and drop of regions exists.
struct TWavePaneDropInfo {
  std::int32_t Values[2] = {0, 0};
  bool Flag = false;
};
class WavePaneDropTarget : public TDropTargetEx<TWavePaneDropInfo> {
public:
  explicit WavePaneDropTarget(TWindow* pane) : TDropTargetEx<TWavePaneDropInfo>(pane) {}
  EDropRegionType FindDropRegion(TDropableItem const&, TPoint const&) override {
    return NoDropRegion;
  }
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

  void InvalidateFrameRange(std::int64_t from, std::int64_t to);
  // Index 0 moves the caret by inversion; index 1 (the play position) draws
  // nothing and answers unchanged. True when nothing changed.
  bool MoveMarker(int index, std::int64_t frame, std::int64_t keepVisible, HDC dc, bool scroll);
  void UpdateCaret(std::int64_t frame);
  void HideCaret();
  void ShowCaretAtCursor();
  std::int64_t GetCaretFrame() const { return Markers[0].Frame; }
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
  void OnPreAutoScroll() {}
  void OnPostAutoScroll() {}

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
  int CaretWidth() const;
  void InvertSpan(HDC dc, std::int64_t pixel);
  void DrawNotice(HDC dc, int text);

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
// The number of queued repaints (the tests look at it).
int WavePaneRedrawQueueLength();
// Drops the queued repaints of a pane that goes.
void ForgetQueuedPane(WavePane* pane);

#endif
