// The narrow scale at the left of a wave pane that labels levels in percent,
// 16-bit values or dB, following the pane's vertical zoom and scroll. All
// scales of a view share the view's level-scale style.
#ifndef PROGRAM_AUDIO_VIEWS_LEVELSCALE_H
#define PROGRAM_AUDIO_VIEWS_LEVELSCALE_H

#include "framework/window/TWindow.h"
#include "program/audio/views/WaveDisplayStyle.h"

class DoubleView;
class TConfig;
class WavePane;
class WaveView;

// A level-scale change and the keys that choose the windows it reaches, as
// for the time ruler; the source pane's scale gives the values.
struct LevelScaleChange {
  WaveView* Source = nullptr;
  int Kind = 0;
  int SourcePane = 0;
  unsigned Keys = 0;
};
void PropagateLevelScaleChange(LevelScaleChange const& change);
void ApplyLevelScaleChange(DoubleView& target, LevelScaleChange const& change);

class LevelScale : public TWindow {
public:
  LevelScale(WavePane& pane, LevelScaleStyle* style);

  // The level unit of level dials (section "LevelScale", key "DialUnit").
  static void LoadDialUnit(TConfig& config);
  static void SaveDialUnit(TConfig& config);
  // The stored setting, "follow the view" (3) included.
  static int& DialUnitSetting();
  // The level-scale style of a display style slot.
  static void LoadStyle(TConfig& config, int slot);
  static void SaveStyle(TConfig& config, int slot);

  void MeasureFont();
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void Render(HDC dc, TRect const& client);

  void ShowContextMenu(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void CmUnit(WPARAM id);
  void CmStyle(WPARAM id);
  void CmHide();
  void CmTickColor();
  void CmFont();

  int GetPreferredWidth() const { return Width; }
  TSize GetLabelSize() const { return LabelSize; }
  LevelScaleStyle& GetStyle() const { return *Style; }
  WavePane& GetPane() const { return Pane; }

protected:
  char const* GetClassName() override { return "LevelScale"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;

private:
  void Propagate(int kind);

  WavePane& Pane;
  LevelScaleStyle* Style;
  TSize LabelSize{50, 20};
  int Width = 60;

  DECLARE_RESPONSE_TABLE(LevelScale);
};

#endif
