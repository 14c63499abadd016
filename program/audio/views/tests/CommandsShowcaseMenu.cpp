// Scene "menu": a selection over the middle of the window and the pane's
// context menu open over it, as the right button opens it.
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/CommandsShowcase.h"

#include <windows.h>

namespace {

DoubleView* g_view = nullptr;

void CALLBACK OpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  WavePane* const pane = g_view->GetMainView()->GetPane(0);
  RECT client{};
  ::GetClientRect(pane->GetHandle(), &client);
  // Over the selection, a little right of its start.
  std::int64_t const frame = g_view->GetWave().SelectionStart + 44100;
  TPoint point(static_cast<int>(pane->FrameToClientX(frame)), client.bottom / 3);
  POINT screen{point.x, point.y};
  ::ClientToScreen(pane->GetHandle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  pane->HandleMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
}

void Run(DoubleView& view) {
  g_view = &view;
  TWave& wave = view.GetWave();
  wave.SetSelection(wave.GetLength() / 4, wave.GetLength() / 2, 3, true);
  wave.SetCursor(3, wave.GetLength() / 4, false, true);
  ::SetTimer(nullptr, 0, 500, &OpenMenu);
}

TCommandsScene const scene("menu", &Run);

} // namespace
