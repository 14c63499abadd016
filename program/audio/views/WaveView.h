// One view of a wave document: a pane per channel stacked vertically, the
// horizontal and (main view) vertical scroll bars, the time and level zoom
// sliders, a one-pixel separator between the panes, a splitter, a size grip
// and, in the overview, a shadow bar. A double view holds a main view and
// optionally an overview above it; both are WaveViews that differ by their
// overview flag. The view also owns the zoom records, the scroll positions
// and the peak cache its panes share.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEVIEW_H
#define PROGRAM_AUDIO_VIEWS_WAVEVIEW_H

#include "framework/controls/TSplitter.h"
#include "framework/window/TLayoutWindow.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/PixelPeakCache.h"
#include "program/audio/views/WaveDisplayStyle.h"
#include "program/audio/views/ZoomStepper.h"
#include "program/shell/CommandIds.h"

#include <cstdint>

class DoubleView;
class HorizontalSlider;
class ShadowBar;
class Slider;
class TSizeGrip;
class VerticalSlider;
class WavePane;
class WaveScrollBar;
class WaveView;
class TimeScale;
class LevelScale;
class WaveViewGlobalMemento;
struct FadePreview;

// Ids of the view's sliders; its commands are named in CommandIds.h.
enum EWaveViewId : int {
  kIdLevelZoomSlider = 1200,
  kIdTimeZoomSlider = 1201,
};
// The one-pixel line between the panes; a press on it goes to the first pane.
class WavePaneSeparator : public TWindow {
public:
  explicit WavePaneSeparator(WaveView& view);
  char const* GetClassName() override { return "WPSeparator"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void EvLButtonDown(unsigned modKeys, TPoint& point);

private:
  WaveView& View;
  DECLARE_RESPONSE_TABLE(WavePaneSeparator);
};

// Drags the overview's height; dropped at most the scroll bar's height from
// the top it closes the overview.
class WaveViewSplitter : public TSplitter {
public:
  WaveViewSplitter(WaveView& view, DoubleView& doubleView);
  void OnSpliting(int offset) override { ApplySplit(offset); }
  void ApplySplit(int offset);
  bool IsAside() override;
  void GetBorderFlags(TRect& flags) override;
  void ComputeSplitterGhostRect(TRect& rect, int offset) override;

private:
  WaveView& View;
  DoubleView& Double;
};

// Where the children of a view lie (client coordinates, right and bottom
// exclusive); kept apart from the windows so that it can be checked alone.
struct TWaveViewGeometry {
  TRect Splitter{0, 0, 0, 0};
  TRect LevelSlider{0, 0, 0, 0};
  TRect VScroll{0, 0, 0, 0};
  TRect HScroll{0, 0, 0, 0};
  TRect TimeSlider{0, 0, 0, 0};
  TRect SizeGrip{0, 0, 0, 0};
  TRect Shadow{0, 0, 0, 0};
  TRect Separator{0, 0, 0, 0};
  TRect Panes[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  TRect TimeRuler{0, 0, 0, 0};
  TRect LevelScales[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};
struct TWaveViewLayoutInput {
  int Width = 0;
  int Height = 0;
  int ScrollWidth = 16;  // the system's vertical-scroll-bar width
  int ScrollHeight = 16; // the system's horizontal-scroll-bar height
  bool Overview = false;
  bool DoubleHasOverview = false;
  bool TwoPanes = false;
  bool HasShadow = false;
  int ShadowAtBottom = 0;
  int TimeRulerHeight = 0; // 0 without a time ruler
  int LevelScaleWidth = 0; // 0 without level scales
};
TWaveViewGeometry ComputeWaveViewGeometry(TWaveViewLayoutInput const& in);

// A level in a level unit; an empty text for other units.
TString<char> FormatLevel(std::int32_t level, int unit);

class WaveView : public TLayoutWindow, public TWaveNavigationView {
public:
  WaveView(TWindow* parent, TWave& wave, bool overview, WaveViewGlobalMemento& memento,
           DoubleView& doubleView);
  ~WaveView() override;

  void SetupWindow() override;
  void LayoutChildren();
  void Relayout();
  void EvSize(unsigned sizeType, TSize& size);
  void ShowTimeRuler(bool show);
  void ShowLevelScales(bool show);
  bool HasOverview() const;
  void InvalidatePanes();
  int GetPaneWidth() const;
  std::int64_t GetPaneWidthInSamples() const;
  std::int64_t GetLeftSample() const;

  // Zoom.
  void SetZoom(std::int32_t value, bool byIndex, bool updateSlider, std::int64_t anchorFrame,
               int anchorX, bool keepCursor, std::int64_t const* range);
  void ZoomToRange(std::int64_t a, std::int64_t b, int percent);
  void LimitZoomIn(bool updateSlider);
  void SetLevelZoom(int index, bool updateSlider, long position);
  void FitLevelToPeak();
  TString<char> GetZoomText() const;
  std::int64_t PixelsToSampleStep(int pixels) const;
  long GetScrollRange() const;
  long GetLevelScrollRange() const { return long(LevelZoom.Magnitude) * 100; }
  long GetLevelScrollPosition() const;
  long GetScrollPosition() const;
  void SetScrollSample(std::int64_t frame);
  void ScrollToPixel(long column);
  void ScrollToSample(std::int64_t frame, bool setPosition, bool updateNow, bool force);
  // The ruler and the panes (their caret and selection included) show the
  // same columns: they are repainted together, at once when asked.
  void RepaintTimeArea(bool now);
  void CenterOnPosition(std::int64_t frame, bool setPosition);
  bool ScrollToShowFrame(std::int64_t frame, int mode);
  void MakePositionVisible(std::int64_t frame);
  void MakeCursorVisible();
  PixelPeakCache* AcquirePeakCache();
  void ReleasePeakCache();
  TWaveZoom GetWaveZoom() const;
  // Re-applies the usable zoom list after the length changed.
  void ApplyUsableZoom(std::int32_t limit);
  void UpdateZoomSliders();

  // The navigation the document's cursor moves need.
  std::int64_t FramesForPixels(int pixels) const override { return PixelsToSampleStep(pixels); }
  std::int64_t GetVisibleFrames() const override { return GetPaneWidthInSamples(); }
  void ScrollToShow(std::int64_t position, int mode) override { ScrollToShowFrame(position, mode); }

  // Status-bar texts (kept until the status gadgets exist).
  void ShowPositionInStatusBar(long long position, bool force);
  void ShowSelectionLengthInStatusBar();
  void ShowLevelInStatusBar();
  TString<char> GetPositionText(long long frame) const;
  TString<char> GetLevelText() const;
  // The units of the status texts and dials: the settings, or this view's
  // ruler or level scale when the setting follows them.
  int GetTimeDialUnit() const;
  int GetLevelDialUnit() const;
  // Rate-limited position updates come at most once in this many ms, by this
  // clock (the system's tick count; a test sets its own, since a loaded
  // machine can stretch any wait past the interval).
  static constexpr unsigned kStatusPositionInterval = 100;
  static unsigned long (*StatusClock)();

  void SetFadePreview(FadePreview const* preview);
  FadePreview const* GetFadePreview() const { return Preview; }
  void RedrawSelection();

  // Commands.
  void OnToggleAxis(unsigned id);
  void OnToggleAxis50(unsigned id);
  void OnToggleEndOfFile();
  void OnShadowBarPlace(unsigned id);
  void OnToggleTimeRuler();
  void OnToggleLevelScales();
  void OnZoomToSelection();
  void OnZoomAll();
  void CeView(TCommandEnabler& enabler);
  void EvTimeZoomSlider(unsigned code);
  void EvLevelZoomSlider(unsigned code);
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;

  // The mouse tool the next press in this view takes (WavePaneMouse.cpp).
  int GetMouseTool() const;

  TWave& GetWave() const { return Wave; }
  bool IsOverview() const { return Overview; }
  DoubleView& GetDoubleView() const { return Double; }
  WavePane* GetPane(int channel) const { return Panes[channel]; }
  // The first pane, else the second.
  WavePane* GetFirstPane() const { return Panes[0] != nullptr ? Panes[0] : Panes[1]; }
  WaveScrollBar* GetHScroll() const { return HScroll; }
  WaveScrollBar* GetVScroll() const { return VScroll; }
  Slider* GetTimeZoomSlider() const;
  Slider* GetLevelZoomSlider() const;
  WaveViewSplitter* GetSplitter() const { return Splitter; }
  ShadowBar* GetShadowBar() const { return Shadow; }
  TimeScale* GetTimeRuler() const { return Ruler; }
  LevelScale* GetLevelScale(int channel) const { return Scales[channel]; }
  WavePaneSeparator* GetSeparator() const { return Separator; }
  WaveViewStyle& GetStyle() const { return Style->View; }
  WaveDisplayStyle& GetDisplayStyle() const { return *Style; }
  bool IsStereo() const { return Stereo; }
  int GetViewIndex() const { return ViewIndex; }

  std::int16_t AutoZoomPending = 1;
  // The zoom code to go back to; kNoPreviousZoom while there is none.
  static constexpr std::int32_t kNoPreviousZoom = 0x7FFFFFFF;
  std::int32_t PreviousZoom = kNoPreviousZoom;
  ZoomStepper TimeZoom;
  ZoomStepper LevelZoom;

private:
  void ApplyOpeningZoom();

  TWave& Wave;
  bool Overview;
  DoubleView& Double;
  WavePane* Panes[2] = {nullptr, nullptr};
  WavePaneSeparator* Separator = nullptr;
  WaveScrollBar* HScroll = nullptr;
  WaveScrollBar* VScroll = nullptr;
  TWindow* Anchor = nullptr;
  TSizeGrip* Grip = nullptr;
  HorizontalSlider* TimeSlider = nullptr;
  VerticalSlider* LevelSlider = nullptr;
  WaveViewSplitter* Splitter = nullptr;
  ShadowBar* Shadow = nullptr;
  TimeScale* Ruler = nullptr;
  LevelScale* Scales[2] = {nullptr, nullptr};
  FadePreview const* Preview = nullptr;
  WaveDisplayStyle* Style;
  bool CreatePane[2] = {true, false};
  bool Stereo = false;
  int ViewIndex = 0;
  std::int64_t PendingTimeRestore = -1;
  long PendingLevelRestore = -1;
  std::int32_t* RulerOffsets;
  PixelPeakCache* Cache = nullptr;
  int CacheUsers = 0;
  std::int64_t LastShownPosition = -2;
  std::int64_t LastShownLength = -1;
  bool LastShownHadSelection = false;
  std::int32_t LastShownLevel = -1;
  int LastShownLevelUnit = -1;

  DECLARE_RESPONSE_TABLE(WaveView);
};

#endif
