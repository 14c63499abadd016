// The thin bar of an overview that marks, inverted with a pattern, the part
// of the document the main view shows. Repaints only when that part moved.
#ifndef PROGRAM_AUDIO_VIEWS_SHADOWBAR_H
#define PROGRAM_AUDIO_VIEWS_SHADOWBAR_H

#include "framework/window/TWindow.h"

class WaveView;

class ShadowBar : public TWindow {
public:
  explicit ShadowBar(WaveView& overview);

  TRect GetShadowRect();
  void Update();
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  int LastLeft = 0;
  int LastRight = -1;
  int PaintCount = 0;

private:
  WaveView& Overview;
};

#endif
