#include "framework/gadgets/StatusBar.h"

StatusBar::StatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                     TFont* font, TModule* module)
    : TTipStatusBar(parent, style, modeIndicators, font, module) {}
