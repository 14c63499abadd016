/*
 * Shows a line of text in its own dialog: CreateStaticText comes before Create, Display rewrites
 * the line, and the destructor destroys a window that still exists.
 */
#include "framework/dialogs/RealTimeInfoBox.h"

#include "framework/controls/TControl.h"
#include "framework/controls/TStatic.h"

RealTimeInfoBox::RealTimeInfoBox(TWindow* parent) : Dialog(parent, kRealTimeInfoTemplate) {
  CreateStaticText(kRealTimeInfoText);
  Create();
}

RealTimeInfoBox::~RealTimeInfoBox() {
  if (GetHandle()) {
    Destroy();
  }
}

void RealTimeInfoBox::Display(TString<char> const& text) {
  if (TControl* const control = GetControl(kRealTimeInfoText)) {
    control->SetWindowText(text.c_str());
  }
}
