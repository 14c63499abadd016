// A narrow control that draws a level scale beside the envelope curve
// control: ticks every 24 pixels up and down from a centre line that the
// curve control sets, labelled in steps of the scale divided by the number of
// 48-pixel steps the height holds. The tick layout is kept apart from the
// window so that it can be checked without one.
#ifndef PROGRAM_AUDIO_PROCESSING_TVERTICALRULERCONTROL_H
#define PROGRAM_AUDIO_PROCESSING_TVERTICALRULERCONTROL_H

#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"

#include <vector>

struct TVerticalRulerTick {
  int Y;        // the tick line
  int ShortY;   // the short tick between it and the centre
  double Value; // the level the tick stands for
  TString<char> Label;
};

// The ticks of a ruler of the height whose centre line is at centre (0: the
// middle), in drawing order: for each step upward, then downward (the centre
// only once).
std::vector<TVerticalRulerTick> LayOutVerticalRuler(int height, int centre, double scale);

class TVerticalRulerControl : public TControl {
public:
  TVerticalRulerControl(TWindow* parent, int id);

  // Both invalidate the ruler only when the value changes.
  void SetScale(double scale);
  void SetCentre(int y);
  double GetScale() const { return Scale; }
  int GetCentre() const { return Centre; }

  char const* GetClassName() override { return "VerticalRuler"; }
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  static constexpr int kStepHeight = 48;
  static constexpr int kLongTick = 6;
  static constexpr int kShortTick = 3;

private:
  double Scale = -1.0;
  int Centre = 0;
};

#endif
