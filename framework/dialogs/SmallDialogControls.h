// Small controls that dialogs use beside the standard ones: an edit whose
// typed characters pass a filter, a button that acts on the press, a check
// box that only shows a state, an icon display, and the wait cursor's scope.
#ifndef FRAMEWORK_DIALOGS_SMALLDIALOGCONTROLS_H
#define FRAMEWORK_DIALOGS_SMALLDIALOGCONTROLS_H

#include "framework/controls/TButton.h"
#include "framework/controls/TControl.h"
#include "framework/controls/TEdit.h"

#include <windows.h>

class EditControl;

// Answers the character to use, or 0 to refuse the key.
using TEditFilter = unsigned (*)(EditControl& edit, unsigned character);

class UVELLE_API EditControl : public TEdit {
public:
  EditControl(TWindow* parent, int id, TEditFilter filter, char const* text, int x, int y, int w,
              int h, unsigned textLimit = 0, bool multiline = false, TModule* module = nullptr);
  EditControl(TWindow* parent, int resourceId, TEditFilter filter, unsigned textLimit = 0,
              TModule* module = nullptr);

  void SetFilter(TEditFilter filter) { Filter = filter; }
  TEditFilter GetFilter() const { return Filter; }

  void EvChar(unsigned key, unsigned repeatCount, unsigned flags);

private:
  TEditFilter Filter;

  DECLARE_RESPONSE_TABLE(EditControl);
};

// Its command goes to the parent when the button goes down; the release does
// not send it again.
class UVELLE_API InstantButton : public TButton {
public:
  InstantButton(TWindow* parent, int resourceId, TModule* module = nullptr);

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);

private:
  DECLARE_RESPONSE_TABLE(InstantButton);
};

// Shows a state that only the program sets: it takes no focus and no click.
class UVELLE_API PassiveCheckBox : public TCheckBox {
public:
  PassiveCheckBox(TWindow* parent, int resourceId, TModule* module = nullptr);

  void EvSetFocus(HWND lostFocus);
  void EvMouseButton(unsigned modKeys, TPoint& point);

private:
  DECLARE_RESPONSE_TABLE(PassiveCheckBox);
};

// An icon in a control of the template, at its top-left corner or centred.
class UVELLE_API TIconControl : public TControl {
public:
  TIconControl(TWindow* parent, int id, int iconId, bool centred, TModule* module = nullptr);
  ~TIconControl() override;

  // Loads another icon (from module, else the control's own module).
  void SetIcon(int iconId, TModule* module = nullptr);
  HICON GetIcon() const { return Icon; }
  TSize GetIconSize() const { return TSize(IconWidth, IconHeight); }
  int GetIconId() const { return IconId; }

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

protected:
  void SetupWindow() override;

private:
  void LoadIcon();

  int IconId;
  TModule* Module;
  HICON Icon;
  int IconWidth;
  int IconHeight;
  bool Centred;
};

// The wait cursor while it lives; the cursor before it comes back after.
class UVELLE_API TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(TWaitCursor const&) = delete;
  TWaitCursor& operator=(TWaitCursor const&) = delete;

private:
  HCURSOR Previous;
};

#endif
