// Scene "newwave": the new-wave dialog of the format command (999) with
// another rate, 12000 Hz, typed into its edit.
#include "program/audio/document/NewWave.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/tests/CommandsShowcase.h"

#include <windows.h>

namespace {

HWND g_view = nullptr;

void CALLBACK EnterRate(HWND, UINT, UINT_PTR id, DWORD) {
  HWND const dialog = ::FindWindowA("#32770", "New wave");
  // The timer keeps running until the dialog exists, so the next tick looks again.
  if (dialog == nullptr)
    return;
  ::KillTimer(nullptr, id);
  ::SendMessageA(::GetDlgItem(dialog, NewWaveDialog::kOtherRate), BM_CLICK, 0, 0);
  HWND const edit = ::GetDlgItem(dialog, NewWaveDialog::kRateEdit);
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SendMessageA(edit, WM_CLEAR, 0, 0);
  // Sent as single characters, so the edit takes them as typed input in place of the cleared text.
  for (char const* c = "12000"; *c != 0; ++c)
    ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*c), 1);
}

// The timer for EnterRate is set before the command because SendMessageA does not return while a
// modal dialog is open; the dialog's own message loop then delivers the ticks.
void CALLBACK OpenDialog(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::SetTimer(nullptr, 0, 100, &EnterRate);
  ::SendMessageA(g_view, WM_COMMAND, kCmChangeFormat, 0);
}

void Run(DoubleView& view) {
  g_view = view.GetHandle();
  ::SetTimer(nullptr, 0, 200, &OpenDialog);
}

TCommandsScene scene("newwave", &Run);

} // namespace
