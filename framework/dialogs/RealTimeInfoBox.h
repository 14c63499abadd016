// A modeless dialog with one text line that the caller rewrites while an
// operation runs; each new text first clears the old one.
#ifndef FRAMEWORK_DIALOGS_REALTIMEINFOBOX_H
#define FRAMEWORK_DIALOGS_REALTIMEINFOBOX_H

#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

constexpr int kRealTimeInfoTemplate = 21001;
constexpr int kRealTimeInfoText = 100;

class UVELLE_API RealTimeInfoBox : public Dialog {
public:
  // Made and shown at once.
  explicit RealTimeInfoBox(TWindow* parent);
  ~RealTimeInfoBox() override;

  void Display(TString<char> const& text);
};

#endif
