// The framework's dialog on a dialog template: the system's dialog window,
// bound to the object once it exists, its template controls bound to their
// control objects at set-up. So far what the controls need of it.
#ifndef FRAMEWORK_DIALOGS_TDIALOG_H
#define FRAMEWORK_DIALOGS_TDIALOG_H

#include "framework/controls/TControl.h"
#include "framework/controls/TStatic.h"
#include "framework/window/TWindow.h"

class UVELLE_API TDialog : public virtual TWindow {
public:
  // Without a module the template is looked for in the localized and then in
  // the common resource module.
  TDialog(TWindow* parent, int resId, TModule* module = nullptr);
  ~TDialog() override;

  int GetResId() const { return ResId; }
  void PerformCreate(INT_PTR menuOrId) override;

protected:
  int ResId;
};

class UVELLE_API Dialog : public TDialog {
public:
  Dialog(TWindow* parent, int resId, TModule* module = nullptr);

  // The child object with that control id when it is a control, else null.
  TControl* GetControl(int id);
  // Bound to the template's control, text limit 0.
  TStaticText* CreateStaticText(int id);
  bool GetPositionInDialog(int id, TRect& rect);
  // Moves the control keeping its size and z-order.
  void SetPositionInDialog(int id, TPoint const& position, bool redraw);
};

#endif
