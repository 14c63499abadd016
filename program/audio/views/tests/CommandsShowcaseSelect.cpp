// Scene "select": a selection dragged across the left channel with the
// mouse, then its level band pulled down from the top of the pane, as a
// person's hand would through the system's input.
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/CommandsShowcase.h"

#include <windows.h>

namespace {

WavePane* g_pane = nullptr;
int g_step = 0;

void Pointer(int x, int y, DWORD buttons) {
  MovePointer(*g_pane, x, y, buttons);
}

void CALLBACK Step(HWND, UINT, UINT_PTR id, DWORD) {
  int const w = g_pane->GetClientRect().Width();
  int const h = g_pane->GetClientRect().Height();
  int const from = w * 3 / 10;
  int const to = w * 6 / 10;
  int const mid = (from + to) / 2;
  switch (g_step++) {
  case 0:
    Pointer(from, h / 2, 0);
    break;
  case 1:
    Pointer(from, h / 2, MOUSEEVENTF_LEFTDOWN);
    break;
  case 2:
  case 3:
  case 4:
    Pointer(from + (to - from) * (g_step - 2) / 3, h / 2, 0);
    break;
  case 5:
    Pointer(to, h / 2, 0);
    break;
  case 6:
    Pointer(to, h / 2, MOUSEEVENTF_LEFTUP);
    break;
  case 7:
    // The level band's edge: the top of the selection.
    Pointer(mid, 3, 0);
    break;
  case 8:
    Pointer(mid, 3, MOUSEEVENTF_LEFTDOWN);
    break;
  case 9:
    Pointer(mid, h / 16, 0);
    break;
  case 10:
    // Above the left channel's loud sine, so that the band shows beside it.
    Pointer(mid, h / 12, 0);
    break;
  case 11:
    Pointer(mid, h / 12, MOUSEEVENTF_LEFTUP);
    break;
  case 12:
    // The pointer rests beside the selection.
    Pointer(to + 40, h * 3 / 4, 0);
    break;
  default:
    ::KillTimer(nullptr, id);
  }
}

void Run(DoubleView& view) {
  // The level band is taken without Shift and nothing snaps the edges.
  WaveToggles().SelLevelShift = false;
  WaveToggles().Snap = false;
  g_pane = view.GetMainView()->GetPane(0);
  ::SetTimer(nullptr, 0, 150, &Step);
}

TCommandsScene scene("select", &Run);

} // namespace
