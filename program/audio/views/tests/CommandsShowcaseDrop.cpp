// Scene "drop": the window's stereo selection dragged over a second wave
// window and held there: the drop marker stands in both of its panes and
// the pointer shows a stereo insertion.
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/CommandsShowcase.h"
#include "program/audio/views/tests/WaveShowcaseSupport.h"

#include <windows.h>

namespace {

WavePane* g_source = nullptr;
WavePane* g_target = nullptr;
int g_step = 0;

void Pointer(WavePane* pane, int x, int y, DWORD buttons) {
  MovePointer(*pane, x, y, buttons);
}

void CALLBACK Step(HWND, UINT, UINT_PTR id, DWORD) {
  TWave& wave = g_source->GetWave();
  // The middle of the selection, wherever the view's zoom put it.
  int const x =
      static_cast<int>(g_source->FrameToClientX((wave.SelectionStart + wave.SelectionEnd) / 2));
  int const h = g_source->GetClientRect().Height();
  int const tw = g_target->GetClientRect().Width();
  int const th = g_target->GetClientRect().Height();
  switch (g_step++) {
  case 0:
    Pointer(g_source, x, h / 2, 0);
    break;
  case 1:
    Pointer(g_source, x, h / 2, MOUSEEVENTF_LEFTDOWN);
    break;
  case 2:
    Pointer(g_source, x + 8, h / 2, 0);
    break;
  case 3:
    Pointer(g_target, tw / 3, th / 2, 0);
    break;
  case 4:
    Pointer(g_target, tw * 2 / 5, th / 2, 0);
    break;
  case 5:
  case 6:
    // After the window came forward the marker is drawn on what it painted.
    Pointer(g_target, tw * 2 / 5 + (g_step - 6) * 6 + 6, th / 2, 0);
    break;
  default:
    ::KillTimer(nullptr, id);
  }
}

void Run(DoubleView& view) {
  WaveToggles().Snap = false;
  WaveToggles().MagnetMark = false;
  ::MoveWindow(::GetParent(view.GetHandle()), 10, 10, 950, 290, TRUE);
  DoubleView* const other = WaveShowcase::OpenWindow("CommandsShowcase", "CommandsShowcaseDrop.wav",
                                                     2, 6, RECT{10, 310, 960, 620});
  if (other == nullptr)
    return;
  other->GetMainView()->OnZoomAll();
  view.GetMainView()->OnZoomAll();
  TWave& wave = view.GetWave();
  wave.SetSelection(wave.GetLength() * 2 / 5, wave.GetLength() * 3 / 5, 3, true);
  g_source = view.GetMainView()->GetPane(0);
  g_target = other->GetMainView()->GetPane(0);
  ::SetTimer(nullptr, 0, 200, &Step);
}

TCommandsScene scene("drop", &Run);

} // namespace
