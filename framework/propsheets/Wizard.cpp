/*
 * Steps a property dialog from page to page and keeps its buttons in line with the page shown. The
 * Back and Next commands end in SelectPrevious and SelectNext; after a change, AfterSelected looks
 * for enabled tabs on either side and stores the answer in BackAllowed and NextMode, which the
 * following command reads. A TWizardPage without a Next button makes a hidden one under the same
 * id, so that Enter inside the page runs the same command.
 */
#include "framework/propsheets/Wizard.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TGlyphButton.h"
#include "framework/dialogs/TBitmapControl.h"
#include "framework/window/TUIThreadData.h"

// ---- TWizardDialog ----

DEFINE_RESPONSE_TABLE1(TWizardDialog, PropertyDialog)
EV_COMMAND(kWizardBack, CmSelectPrevious),
    EV_COMMAND(kWizardNext, CmSelectNext), END_RESPONSE_TABLE;

TWizardDialog::TWizardDialog(TWindow* parent, int resourceId, Tab::Style style, TModule* module)
    : PropertyDialog(parent, resourceId, style | Tab::WizardFrame, module), NextMode(true),
      BackAllowed(true), NextButton(nullptr) {
  CreateBitmapButton(kWizardBack, kWizardBackGlyph);
  NextButton = CreateBitmapButton(kWizardNext, kWizardNextGlyph);
  NextButton->SetLayoutStyle(TGlyphButton::LayoutGlyphRight);
}

void TWizardDialog::SetupWindow() {
  PropertyDialog::SetupWindow();
  // WM_NEXTDLGCTL moves the focus and the default button's border together, which SetFocus alone
  // would not; the 1 says that the WPARAM is a window handle.
  if (HWND const next = GetDlgItem(kWizardNext)) {
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
  }
}

bool TWizardDialog::SelectNext() {
  if (NextMode) {
    return PropertyDialog::SelectNext();
  }
  // The answer is true even when OnFinish refuses; a refusal shows only in the wizard staying
  // open.
  if (OnFinish()) {
    CloseWindow(IDOK);
  }
  return true;
}

bool TWizardDialog::SelectPrevious() {
  return BackAllowed && PropertyDialog::SelectPrevious();
}

void TWizardDialog::AfterSelected(int index, bool setFocus) {
  PropertyTab* const strip = GetTabControl();
  if (strip == nullptr) {
    return;
  }
  // A negative index stands for the tab selected now.
  if (index < 0) {
    index = strip->GetSelectedTab();
  }
  bool first = true;
  bool last = true;
  // Disabled tabs count on neither side: of three pages with the middle one disabled, page 0 is
  // first and page 2 is last.
  for (int i = 0; i < strip->GetEntryCount(); ++i) {
    if (strip->IsTabEnabled(i) && i < index) {
      first = false;
    }
    if (strip->IsTabEnabled(i) && i > index) {
      last = false;
    }
  }
  HWND focus = nullptr;
  if (HWND const back = GetDlgItem(kWizardBack)) {
    BackAllowed = !first;
    ::EnableWindow(back, BackAllowed);
  }
  HWND const next = GetDlgItem(kWizardNext);
  HWND const ok = GetDlgItem(IDOK);
  if (next) {
    if (!last) {
      SendMessage(DM_SETDEFID, kWizardNext);
      focus = next;
    }
    // The former mode is kept so that label, glyph and layout are put back only on the change from
    // finishing to Next, not on each page.
    bool const wasNextMode = NextMode;
    NextMode = !last;
    if (NextMode && !wasNextMode && NextButton) {
      // Back from the last page: the finish button is the Next button again.
      NextButton->SetWindowText(GetStaticString(kWizardNextLabel));
      NextButton->SetGlyph(TResId(kWizardNextGlyph), nullptr);
      NextButton->SetLayoutStyle(TGlyphButton::LayoutGlyphRight);
    }
    if (ok) {
      ::EnableWindow(next, NextMode);
      ::EnableWindow(ok, !NextMode);
    } else if (!NextMode) {
      SetFinishButton(NextButton, kWizardNext);
    }
  }
  if (ok && last) {
    SendMessage(DM_SETDEFID, IDOK);
    focus = ok;
  }
  if (setFocus && focus) {
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), 1);
  }
}

// ---- TWizardPage ----

DEFINE_RESPONSE_TABLE1(TWizardPage, PropertyPage)
EV_COMMAND(kWizardNext, CmSelectNext), END_RESPONSE_TABLE;

TWizardPage::TWizardPage(int resourceId, int controlId, int bitmapId, TModule* module)
    : PropertyPage(resourceId, module), OwnNext(false), MadeHiddenNext(false), Picture(nullptr) {
  Init(controlId, bitmapId);
}

TWizardPage::TWizardPage(PropertyDialog* dialog, int resourceId, int controlId, int bitmapId,
                         TModule* module)
    : PropertyPage(dialog, resourceId, module), OwnNext(false), MadeHiddenNext(false),
      Picture(nullptr) {
  Init(controlId, bitmapId);
}

void TWizardPage::Init(int controlId, int bitmapId) {
  if (controlId != 0) {
    Picture =
        new TBitmapControl(this, controlId, bitmapId, TBitmapControl::SunkenFrame, LocalizedRsc);
  }
}

void TWizardPage::SetupWindow() {
  PropertyPage::SetupWindow();
  // A page made again on a later visit gets its hidden button back with the
  // other children; it must not be taken for a Next button of the page's own.
  if (MadeHiddenNext) {
    return;
  }
  // This has to be asked before the hidden button exists, since that button carries the same id
  // and would be found here.
  OwnNext = GetDlgItem(kWizardNext) != nullptr;
  if (!OwnNext) {
    MadeHiddenNext = true;
    // Enter on the page presses Next through a hidden default button.
    auto* const button = new TButton(this, kWizardNext, "", 0, 0, 60, 30, true);
    // The style bit must go before Create, so that the button never appears.
    button->GetAttr().Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
    button->Create();
  }
}

void TWizardPage::AfterSelected() {
  if (OwnNext || GetDlgItem(IDOK) == nullptr) {
    return;
  }
  PropertyTab* const strip = GetStrip();
  bool last = true;
  // One enabled tab behind this page is enough to keep Next as the default; otherwise Enter means
  // OK.
  for (int i = ThisTab() + 1; strip && i < strip->GetEntryCount(); ++i) {
    if (strip->IsTabEnabled(i)) {
      last = false;
    }
  }
  SendMessage(DM_SETDEFID, last ? IDOK : kWizardNext);
}
