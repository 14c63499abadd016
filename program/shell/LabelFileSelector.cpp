/*
 * Adds a choice of open mode to a file-open dialog and carries it both ways through the selector.
 * The customizer has to run before the dialog is shown, since it gives the selector the hook and
 * the template. The hook then sets the buttons from the selector's fields at WM_INITDIALOG and
 * writes the checked mode back at WM_DESTROY.
 */
#include "program/shell/LabelFileSelector.h"

#include "foundation/system/TFileSelector.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"

namespace {

struct TModeButton {
  int Mode;
  int Button;
};
TModeButton const kModeButtons[] = {
    {1, kOpenModeItself},
    {2, kOpenModeCopy},
    {4, kOpenModeEmptied},
};

} // namespace

void CustomizeLabelFileSelector(TFileSelector& selector) {
  // The open modes choose how a label file opens: a save dialog has nothing
  // of that kind, so it stays the system's plain one.
  if (selector.m_kind == TFileSelector::kSaveDialog) {
    return;
  }
  selector.m_userHook = LabelFileSelectorHook;
  TModule* const localized = GetLocalizedRsc();
  selector.m_templateModule = localized != nullptr ? localized->GetHandle() : nullptr;
  selector.m_templateId = kLabelFileDialogTemplate;
}

UINT_PTR LabelFileSelectorHook(TFileSelector* selector, HWND hook, UINT message, WPARAM, LPARAM) {
  if (selector == nullptr) {
    return FALSE;
  }
  if (message == WM_INITDIALOG) {
    for (TModeButton const& entry : kModeButtons) {
      if (selector->m_initialOpenMode == entry.Mode) {
        ::CheckDlgButton(hook, entry.Button, BST_CHECKED);
      }
      // Each mode is a single bit, so one mask can bar several: 6 greys the copy and emptied
      // buttons.
      if ((selector->m_disabledOpenModes & entry.Mode) != 0) {
        ::EnableWindow(::GetDlgItem(hook, entry.Button), FALSE);
      }
    }
  } else if (message == WM_DESTROY) {
    // The child windows still exist during WM_DESTROY, so the buttons can be read here.
    selector->m_chosenOpenMode = ::IsDlgButtonChecked(hook, kOpenModeCopy) == BST_CHECKED      ? 2
                                 : ::IsDlgButtonChecked(hook, kOpenModeEmptied) == BST_CHECKED ? 4
                                                                                               : 1;
  }
  return FALSE;
}
