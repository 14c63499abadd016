// The main frame's status bar: the framework's bar with hint texts,
// tooltips and a progress display, and the fields through which the wave
// views show the active audio document's position, selection length and
// level. Long operations find it through the program-wide pointer.
#ifndef PROGRAM_SHELL_APP_WAVESTATUSBAR_H
#define PROGRAM_SHELL_APP_WAVESTATUSBAR_H

#include "framework/gadgets/StatusBar.h"

#include <cstdint>

class TTextGadget;

class WaveStatusBar : public StatusBar {
public:
  WaveStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned mode, TFont* font,
                TModule* module, bool mostDerived);
  ~WaveStatusBar() override;

  std::int32_t Reserved[3] = {0, 0, 0};
  std::int32_t Kind = 2;
  int LastPosition = -1;
  int LastSelectionLength = -1;
  bool LastWasSelection = false;
  // The audio document window's text gadgets while one is active.
  TGadget* AudioGadgets[14] = {};
};

// The status bar, null before the frame builds it and after it is gone.
extern WaveStatusBar* TheStatusBar;

#endif
