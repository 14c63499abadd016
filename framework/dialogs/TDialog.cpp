#include "framework/dialogs/TDialog.h"

#include "framework/window/CallbackGuard.h"
#include "framework/window/TUIThreadData.h"

#include "foundation/system/TModule.h"

namespace {

// The object subclasses the dialog window once it exists: the dialog
// procedure leaves everything to the system's dialog manager.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

TDialog::TDialog(TWindow* parent, int resId, TModule* module) : ResId(resId) {
  TWindow::Init(parent, nullptr, module);
  Attr.Style = 0;
}

TDialog::~TDialog() = default;

void TDialog::PerformCreate(INT_PTR) {
  HINSTANCE const instance =
      FindResourceModule({GetLocalizedRsc(), ::GetLocalizedRsc(), ::GetCommonRsc()}, ResId,
                         reinterpret_cast<char const*>(RT_DIALOG));
  SetCreationWindow(nullptr);
  Handle = ::CreateDialogParamA(instance, MAKEINTRESOURCEA(ResId),
                                Parent ? Parent->GetHandle() : nullptr, &PlainDialogProc, 0);
}

Dialog::Dialog(TWindow* parent, int resId, TModule* module) : TDialog(parent, resId, module) {}

TControl* Dialog::GetControl(int id) {
  return dynamic_cast<TControl*>(ChildWithId(id));
}

TStaticText* Dialog::CreateStaticText(int id) {
  return new TStaticText(this, id, 0u);
}

bool Dialog::GetPositionInDialog(int id, TRect& rect) {
  HWND const control = GetDlgItem(id);
  if (control == nullptr) {
    return false;
  }
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
  return true;
}

void Dialog::SetPositionInDialog(int id, TPoint const& position, bool redraw) {
  HWND const control = GetDlgItem(id);
  if (control == nullptr) {
    return;
  }
  ::SetWindowPos(control, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (redraw ? 0 : SWP_NOREDRAW));
}
