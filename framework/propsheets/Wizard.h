// Wizards: property dialogs without tabs whose pages follow one another.
// Back and Next step over the enabled pages; on the last page the wizard
// ends with OK, or, without an OK button, with the Next button turned into a
// finish button. A page may show a picture beside its controls.
#ifndef FRAMEWORK_PROPSHEETS_WIZARD_H
#define FRAMEWORK_PROPSHEETS_WIZARD_H

#include "framework/propsheets/PropertyDialog.h"

class TBitmapControl;
class TGlyphButton;

constexpr int kWizardBack = 10735;
constexpr int kWizardNext = 10736;
// The Back and Next glyphs of the common resources.
constexpr int kWizardBackGlyph = 23016;
constexpr int kWizardNextGlyph = 23017;

class UVELLE_API TWizardDialog : public PropertyDialog {
public:
  // The wizard frame is always part of the style.
  TWizardDialog(TWindow* parent, int resourceId, Tab::Style style, TModule* module = nullptr);

  bool SelectNext() override;
  bool SelectPrevious() override;
  void AfterSelected(int index, bool setFocus) override;
  // Asked before the finish button ends the wizard; false keeps it open.
  virtual bool OnFinish() { return true; }
  // The last page of a wizard without OK: the Next button finishes now.
  virtual void SetFinishButton(TGlyphButton*, int) {}

  bool IsNextMode() const { return NextMode; }
  bool IsBackAllowed() const { return BackAllowed; }
  TGlyphButton* GetNextButton() const { return NextButton; }

  void CmSelectPrevious() { SelectPrevious(); }
  void CmSelectNext() { SelectNext(); }

protected:
  void SetupWindow() override;

private:
  bool NextMode;
  bool BackAllowed;
  TGlyphButton* NextButton;

  DECLARE_RESPONSE_TABLE(TWizardDialog);
};

class UVELLE_API TWizardPage : public PropertyPage {
public:
  // With a control id, that control of the page shows the bitmap.
  TWizardPage(int resourceId, int controlId = 0, int bitmapId = 0, TModule* module = nullptr);
  TWizardPage(PropertyDialog* dialog, int resourceId, int controlId = 0, int bitmapId = 0,
              TModule* module = nullptr);

  void AfterSelected() override;
  bool HasOwnNextButton() const { return OwnNext; }
  TBitmapControl* GetPicture() const { return Picture; }

  void CmSelectNext() { SelectNext(); }

protected:
  void SetupWindow() override;

private:
  void Init(int controlId, int bitmapId);

  bool OwnNext;
  bool MadeHiddenNext;
  TBitmapControl* Picture;

  DECLARE_RESPONSE_TABLE(TWizardPage);
};

#endif
