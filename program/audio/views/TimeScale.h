// The time ruler above a wave view's panes: labelled ticks for the samples
// in view in one of the time units, counted from an origin the user can move.
// Its look lives in the view's display style, so a ruler hidden and shown
// again looks the same.
#ifndef PROGRAM_AUDIO_VIEWS_TIMESCALE_H
#define PROGRAM_AUDIO_VIEWS_TIMESCALE_H

#include "framework/window/TWindow.h"
#include "program/audio/views/WaveDisplayStyle.h"

class TConfig;
class WaveView;

class TimeScale : public TWindow {
public:
  TimeScale(WaveView& view, TimeScaleStyle* style, long offset);

  static long long SamplesToTicks(long long samples, int sampleRate);
  static long long TicksToSamples(long long ticks, int sampleRate);
  // The two ruler styles (main view, overview) of a display style slot.
  static void LoadStyle(TConfig& config, int slot);
  static void SaveStyle(TConfig& config, int slot);

  void MeasureFont();
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  // Draws the ruler of the given size into any context.
  void Render(HDC dc, TRect const& client, TRect const& area);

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
  WaveView& View;
  TimeScaleStyle* Style;
  long Offset;
  TSize LabelSize{50, 20};
  int Height = 20 * 5 / 3;
};

#endif
