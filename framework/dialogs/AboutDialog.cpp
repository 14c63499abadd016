/*
 * Fills the about box from version information, leaving the template's text wherever a value
 * cannot be read.
 */
#include "framework/dialogs/AboutDialog.h"

#include "framework/controls/TStatic.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/dialogs/ProjectRCVersion.h"
#include "framework/window/TUIThreadData.h"

namespace {
constexpr unsigned kTextLimit = 255;
}

AboutDialog::AboutDialog(TWindow* parent, int value, int resourceId, TModule* module)
    : Dialog(parent, resourceId, module), Value(value) {}

void AboutDialog::SetupWindow() {
  // The control objects are made before the base setup runs; the product line's window is used
  // only after it.
  auto* const product = new TStatic(this, kAboutProductLine, kTextLimit);
  auto* const legal = new TStatic(this, kAboutLegalNotice, kTextLimit);
  new TStatic(this, kAboutCredits, kTextLimit);
  if (GetDlgItem(kAboutIcon)) {
    CreateIconControl(kAboutIcon, kInformationIconId, true, GetCommonRsc());
  }
  Dialog::SetupWindow();
  // The program file, whichever module holds the template.
  ProjectRCVersion version(nullptr);
  char* name = nullptr;
  char* number = nullptr;
  if (version.GetProductName(name) && version.GetProductVersion(number)) {
    // The template's word must be read before the line is overwritten. At most 127 characters are
    // kept.
    char word[128] = {};
    ::GetWindowTextA(product->GetHandle(), word, sizeof word);
    product->SetWindowText(AboutProductLine(name, word, number).c_str());
  }
  char* notice = nullptr;
  if (version.GetCopyright(notice)) {
    legal->SetWindowText(notice);
  }
}
