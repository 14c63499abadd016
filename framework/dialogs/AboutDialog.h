// The about box: the product's name and version and its legal notice, read
// from the program file's version resource when the box opens, so that it
// never disagrees with the file's properties.
#ifndef FRAMEWORK_DIALOGS_ABOUTDIALOG_H
#define FRAMEWORK_DIALOGS_ABOUTDIALOG_H

#include "framework/dialogs/Dialog.h"

// The box's template in the language's resource library and its texts: the
// product line (its template text is the word between name and version),
// the credits (left as the template has them) and the legal notice.
constexpr int kAboutTemplate = 21000;
constexpr int kAboutProductLine = 100;
constexpr int kAboutCredits = 101;
constexpr int kAboutLegalNotice = 102;
constexpr int kAboutIcon = 200;

class UVELLE_API AboutDialog : public Dialog {
public:
  // The value is the application's; the box keeps it for derived boxes.
  AboutDialog(TWindow* parent, int value, int resourceId = kAboutTemplate,
              TModule* module = nullptr);

  int GetValue() const { return Value; }

protected:
  void SetupWindow() override;

private:
  int Value;
};

#endif
