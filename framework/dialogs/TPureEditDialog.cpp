/*
 * Edits one text in a small dialog placed over a cell of the parent. Run creates the dialog
 * modelessly, shows it and waits in the application's modal loop; CmOk or CmCancel ends that loop
 * through End, and only then does Run destroy the window.
 */
#include "framework/dialogs/TPureEditDialog.h"

#include "framework/window/TApplication.h"

#include <vector>

namespace {

constexpr int kEditId = 100;
constexpr int kExtraWidth = 30;

} // namespace

DEFINE_RESPONSE_TABLE1(TPureEditDialog, Dialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TPureEditDialog::TPureEditDialog(TWindow* parent, char const* text, TRect const& cell)
    : Dialog(parent, 32600), Text(text ? text : ""), Cell(cell) {}

TPureEditDialog::~TPureEditDialog() = default;

void TPureEditDialog::SetupWindow() {
  Dialog::SetupWindow();
  HWND const edit = GetDlgItem(kEditId);
  ::SetWindowTextA(edit, Text.c_str());
  TRect inDialog;
  GetPositionInDialog(kEditId, inDialog);
  TRect control;
  ::GetWindowRect(edit, &control);
  TRect dialog;
  ::GetWindowRect(GetHandle(), &dialog);
  TRect tree;
  ::GetWindowRect(Parent->GetHandle(), &tree);
  // Moving the dialog left by the edit's offset puts the edit on the cell: with the tree at 100,
  // the cell at 20 and an offset of 5, the dialog goes to 115 and the edit to 120. A cell 80 wide
  // gets an edit of 110.
  int const cellWidth = Cell.Width();
  // The edit lands on the cell, as wide as the cell and a little more.
  ::SetWindowPos(GetHandle(), nullptr, tree.left + Cell.left - (control.left - dialog.left),
                 tree.top + Cell.top, cellWidth + (dialog.Width() - inDialog.Width()) + kExtraWidth,
                 dialog.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(edit, nullptr, inDialog.left, inDialog.top, cellWidth + kExtraWidth,
                 inDialog.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

int TPureEditDialog::Run() {
  TApplication* const application = GetApplication();
  if (application == nullptr || !Create()) {
    return -1;
  }
  ::ShowWindow(GetHandle(), SW_SHOW);
  ::SetFocus(GetDlgItem(kEditId));
  ::SendDlgItemMessageA(GetHandle(), kEditId, EM_SETSEL, 0, -1);
  int const result = application->BeginModal(this);
  Destroy(result);
  return result;
}

bool TPureEditDialog::PreProcessMsg(MSG& msg) {
  // The dialog manager turns Enter and Escape into IDOK and IDCANCEL.
  if (GetHandle() && ::IsDialogMessageA(GetHandle(), &msg)) {
    // A message the dialog manager has handled must not be dispatched again.
    return true;
  }
  return Dialog::PreProcessMsg(msg);
}

void TPureEditDialog::End(int result) {
  if (TApplication* const application = GetApplication()) {
    application->EndModal(result);
  }
}

void TPureEditDialog::CmOk() {
  HWND const edit = GetDlgItem(kEditId);
  // The reported length leaves out the terminating null, hence the extra byte.
  std::vector<char> buffer(static_cast<size_t>(::GetWindowTextLengthA(edit)) + 1, '\0');
  ::GetWindowTextA(edit, buffer.data(), static_cast<int>(buffer.size()));
  Text = buffer.data();
  End(IDOK);
}

void TPureEditDialog::CmCancel() {
  End(IDCANCEL);
}
