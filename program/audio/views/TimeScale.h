// The time ruler above a wave view's panes: labelled ticks for the samples
// in view in one of the time units, counted from an origin the user can move.
// Its look lives in the view's display style, so a ruler hidden and shown
// again looks the same. Its context menu changes that look and hands the
// change to the same view of this window, of the document's windows (Ctrl)
// or of every wave window (Ctrl+Shift); a press and drag in it scrubs.
#ifndef PROGRAM_AUDIO_VIEWS_TIMESCALE_H
#define PROGRAM_AUDIO_VIEWS_TIMESCALE_H

#include "foundation/time/TMusicTiming.h"
#include "framework/window/TWindow.h"
#include "program/audio/views/WaveDisplayStyle.h"

#include <cstdint>
#include <string>
#include <vector>

class DoubleView;
class TCommandEnabler;
class TConfig;
class WaveView;

// Commands of the rulers' context menus (menu resources 100 and 101).
enum ERulerCommand : int {
  kCmRulerTime = 142,
  kCmRulerTimecode = 143,
  kCmRulerBytes = 144,
  kCmRulerSamples = 145,
  kCmRulerOffsetHere = 146,
  kCmRulerFlat = 147,
  kCmRulerHide = 148,
  kCmRulerBars = 149,
  kCmRulerRaised = 150,
  kCmRulerFont = 400,
  kCmRulerTickColor = 401,
  kCmRulerClearOffset = 636,
  kCmLevelPercent = 390,
  kCmLevelDecibels = 391,
  kCmLevelSample16 = 392,
  kCmLevelHide = 393,
  kCmLevelRaised = 394,
  kCmLevelFlat = 395,
  kCmLevelTickColor = 396,
  kCmLevelFont = 397,
};
enum : int { kTimeRulerMenu = 100, kLevelScaleMenu = 101 };

// What a ruler change hands on to other views.
enum ERulerChange : int {
  kRulerChangeHide = 1,
  kRulerChangeShow = 2,
  kRulerChangeStyle = 4,
  kRulerChangeFont = 8,
  kRulerChangeTickColor = 16,
  kRulerChangeUnit = 32,
};

int RulerUnitToCommand(int unit);
int CommandToRulerUnit(int command);

// The modifier keys (MK_CONTROL, MK_SHIFT) choose the windows reached: both
// every wave window, Ctrl the document's windows, none the source's own.
struct TimeScaleChange {
  WaveView* Source = nullptr;
  int Kind = 0;
  unsigned Keys = 0;
};
void PropagateTimeScaleChange(TimeScaleChange const& change);
void ApplyTimeScaleChange(DoubleView& target, TimeScaleChange const& change);
// Every wave window of the UI thread.
void ForEachWaveWindow(void (*function)(DoubleView& view, void* data), void* data);
// The modifier flags held now.
unsigned HeldRulerKeys();

class TimeScale : public TWindow {
public:
  TimeScale(WaveView& view, TimeScaleStyle* style, long offset);
  ~TimeScale() override;

  static long long SamplesToTicks(long long samples, int sampleRate);
  static long long TicksToSamples(long long ticks, int sampleRate);
  // The two ruler styles (main view, overview) of a display style slot.
  static void LoadStyle(TConfig& config, int slot);
  static void SaveStyle(TConfig& config, int slot);

  void MeasureFont();
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  // Draws the ruler of the given size into any context.
  void Render(HDC dc, TRect const& client, TRect const& area);
  int OnModifierKey(bool, int) override { return 1; }

  // Context menu and its commands.
  void ShowContextMenu(unsigned modKeys, TPoint& point);
  void CmUnit(WPARAM id);
  void CmOffsetHere();
  void CeOffsetHere(TCommandEnabler& enabler);
  void CmClearOffset();
  void CeClearOffset(TCommandEnabler& enabler);
  void CmStyle(WPARAM id);
  void CmHide();
  void CmFont();
  void CmTickColor();

  // Scrubbing.
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned, TPoint&) {}
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  void EvCaptureChanged(HWND capture);
  long long PointToSample(TPoint const& point, int* panePixel, int snapKinds) const;
  long long PointToPaneSample(TPoint const& point, int* panePixel) const;

  // What the last paint wrote: each label's text and the client x of its
  // tick.
  struct TDrawnLabel {
    int X;
    std::string Text;
  };
  std::vector<TDrawnLabel> const& GetDrawnLabels() const { return DrawnLabels; }

  int GetPreferredHeight() const { return Height; }
  TSize GetLabelSize() const { return LabelSize; }
  long GetOffset() const { return Offset; }
  void SetOffset(long offset) { Offset = offset; }
  TimeScaleStyle& GetStyle() const { return *Style; }
  WaveView& GetView() const { return View; }

protected:
  char const* GetClassName() override { return "TimeScale"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;

private:
  void Propagate(int kind);
  void ApplyOffsetToOther(bool shift);

  WaveView& View;
  TimeScaleStyle* Style;
  long Offset;
  TSize LabelSize{50, 20};
  int Height = 20 * 5 / 3;
  std::vector<TDrawnLabel> DrawnLabels;

  DECLARE_RESPONSE_TABLE(TimeScale);
};

// The offset of a time ruler with the unit and metrics its texts use.
struct TTimeRulerOffset {
  std::int64_t Offset = 0;
  int Unit = 0;
  TTimeMetrics Metrics;
};
// Edits the record's offset: none, minus the current position or one of
// one's own; true only when the offset changed.
bool RunTimeRulerOffsetDialog(TWindow* parent, std::int64_t position, std::int64_t length,
                              TTimeRulerOffset& record);

// Shows a ruler's context menu at the owner's client point, runs the chosen
// command while the owner is the context menu's owner, then destroys the
// menu.
void TrackRulerPopup(HWND owner, HMENU menu, HMENU popup, int x, int y);

#endif
