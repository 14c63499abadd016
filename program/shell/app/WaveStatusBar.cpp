#include "program/shell/app/WaveStatusBar.h"

WaveStatusBar* TheStatusBar = nullptr;

WaveStatusBar::WaveStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned mode,
                             TFont* font, TModule* module, bool)
    : StatusBar(parent, style, mode, font, module) {
  TheStatusBar = this;
}

WaveStatusBar::~WaveStatusBar() {
  if (TheStatusBar == this) {
    TheStatusBar = nullptr;
  }
}
