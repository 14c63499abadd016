// The framework's standard status bar: a tip status bar that can show the
// progress display of long operations.
#ifndef FRAMEWORK_GADGETS_STATUSBAR_H
#define FRAMEWORK_GADGETS_STATUSBAR_H

#include "framework/UvelleApi.h"
#include "framework/gadgets/TMessageBar.h"

class UVELLE_API StatusBar : public TTipStatusBar {
public:
  StatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
            unsigned modeIndicators = 0, TFont* font = new TGadgetWindowFont,
            TModule* module = nullptr);
};

#endif
