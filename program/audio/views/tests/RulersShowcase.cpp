// Shows the wave window's rulers and small dialogs for a person to look at,
// one scene per run (the first argument):
//   "window"     the main view's time ruler in time units (raised) and its
//                level scales in dB, the overview's ruler in samples (flat),
//                and the move-cursor dialog open in the time unit;
//   "zoom", "mix", "multipaste", "cursorpos", "offset"  one dialog each;
//   "slider"     the move-cursor dialog with its digit sliders open;
//   "rulermenu", "levelmenu"  the context menus of the time ruler and of
//                the level scale, open;
//   "savestyle"  the window after a style preset, with its save-style
//                dialog open.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/PcmWaveFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveDialogs.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/audio/views/tests/WaveShowcaseSupport.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("RulersShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

// Writes a stereo tone whose channels are easy to tell apart: 440 Hz that swells and fades on the
// left, a steady 660 Hz on the right. The peaks of 20000 and 9000 stay inside the 16-bit range, so
// the casts lose nothing.
void WriteWave(std::string const& path, long frames, int rate) {
  AudioTest::WritePcm16Wave(path, 2, frames, rate, [rate](long i, int channel) {
    // Moves between 0.3 and 1.0 and repeats every 2.5 seconds. At 44100 Hz frame 55125 (1.25 s)
    // gives sin = 1 and so full strength.
    double const envelope = 0.3 + 0.7 * std::fabs(std::sin(i * 3.14159265358979 / (2.5 * rate)));
    return channel == 0
               ? static_cast<std::int16_t>(std::lround(
                     std::sin(i * 2.0 * 3.14159265358979 * 440.0 / rate) * 20000.0 * envelope))
               : static_cast<std::int16_t>(
                     std::lround(std::sin(i * 2.0 * 3.14159265358979 * 660.0 / rate) * 9000.0));
  });
}

// Globals, because a timer callback gets no pointer of the caller's. WinMain must set all three
// before it starts the scene timer.
std::string g_scene;
DoubleView* g_view = nullptr;
TWindow* g_frame = nullptr;

// Returns null if no window of this thread is active or the active one has no such field.
HWND FindDialogEdit() {
  HWND const dialog = ::GetActiveWindow();
  return dialog != nullptr ? ::GetDlgItem(dialog, kWaveDialogEdit) : nullptr;
}

// Runs from the open dialog's message loop. The timer is stopped first, so the click happens once.
void CALLBACK OpenSliders(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (HWND const edit = FindDialogEdit()) {
    RECT r{};
    ::GetClientRect(edit, &r);
    ::PostMessageA(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.right / 3, r.bottom / 2));
  }
}

// The press is posted, so the caller returns first and the menu opens from the message loop.
void RightClick(TWindow& window) {
  RECT r{};
  ::GetClientRect(window.GetHandle(), &r);
  ::PostMessageA(window.GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON,
                 MAKELPARAM(r.right / 3, r.bottom / 2));
}

// Runs one scene after the window is up. A name that matches no branch opens nothing and leaves
// the plain window to look at.
void CALLBACK RunScene(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  WaveView& main = *g_view->GetMainView();
  TWave& wave = main.GetWave();
  if (g_scene == "window" || g_scene == "slider") {
    // This timer is started before the dialog, because the dialog keeps control until it is
    // closed.
    if (g_scene == "slider")
      ::SetTimer(nullptr, 0, 700, &OpenSliders);
    RunMoveCaretDialog(main);
  } else if (g_scene == "zoom") {
    TZoomDialog dialog(g_frame, 0.25, 4096, 16);
    dialog.Execute();
  } else if (g_scene == "mix") {
    TMixDialog dialog(g_frame);
    dialog.Execute();
  } else if (g_scene == "multipaste") {
    RunMultiPasteDialog(g_frame);
  } else if (g_scene == "cursorpos") {
    TTimeRulerOffset record;
    record.Offset = 0;
    // Several bits joined together, unlike the single kTimeUnit values that the rulers take.
    record.Unit = 0x1 | 0x80 | 0x100 | 0x200;
    record.Metrics = TTimeMetrics(long(wave.SampleRate));
    RunCursorPositionDialog(g_frame, wave.Cursor, wave.GetLength(), record);
  } else if (g_scene == "offset") {
    TTimeRulerOffset record;
    // With the cursor set in WinMain this is -55125.
    record.Offset = -wave.Cursor;
    record.Unit = 0x4;
    record.Metrics = TTimeMetrics(long(wave.SampleRate));
    RunTimeRulerOffsetDialog(g_frame, wave.Cursor, wave.GetLength(), record);
  } else if (g_scene == "rulermenu") {
    // Needs the ruler that WinMain has shown; the level scale menu below depends on WinMain in the
    // same way.
    RightClick(*main.GetTimeRuler());
  } else if (g_scene == "levelmenu") {
    RightClick(*main.GetLevelScale(0));
  } else if (g_scene == "savestyle") {
    WaveShowcase::ApplyShowcasePreset(*g_view);
    WaveShowcase::OpenSaveStyleDialogSoon(*g_view, 300);
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  // WinMain gets its arguments as one unsplit string, so the scene name comes from the runtime's
  // argument list.
  g_scene = __argc > 1 ? __argv[1] : "window";
  Showcase::TDesktop const desktop = Showcase::ShowDesktop(1000, 700);
  g_frame = desktop.Frame;

  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends the folder with a backslash, so the name can be added directly.
  std::string const path = std::string(folder) + "RulersShowcase.wav";
  int const rate = 44100;
  // 8L makes the frame count a long: eight seconds, or 352800 frames.
  WriteWave(path, 8L * rate, rate);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::fprintf(stderr, "RulersShowcase: %s could not be opened\n", path.c_str());
    return 1;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(RECT{10, 10, 960, 620});
  g_view = CreateWaveView(wave, &memento, false);
  if (g_view == nullptr) {
    std::fprintf(stderr, "RulersShowcase: no wave window\n");
    return 1;
  }
  WaveView& main = *g_view->GetMainView();
  main.ShowTimeRuler(true);
  main.ShowLevelScales(true);
  TimeScaleStyle& ruler = main.GetTimeRuler()->GetStyle();
  ruler.Unit = kTimeUnitTime;
  ruler.Style = 0;
  main.GetLevelScale(0)->GetStyle().Unit = kLevelUnitDecibels;
  main.GetLevelScale(0)->GetStyle().Style = 1;
  // The view may have no overview, in which case the scene shows the main view alone.
  if (WaveView* const overview = g_view->GetOverview()) {
    overview->ShowTimeRuler(true);
    overview->GetTimeRuler()->GetStyle().Unit = kTimeUnitSamples;
    overview->GetTimeRuler()->GetStyle().Style = 1;
    overview->Relayout();
  }
  main.Relayout();
  main.OnZoomAll();
  // Shows 0.5 s to 3 s, frames 22050 to 132300, which includes the cursor set below at 1.25 s.
  main.ZoomToRange(rate / 2, 3 * rate, 100);
  wave->SetCursor(3, rate + rate / 4, false, true);
  g_view->OnViewMessage(kWvShowCursor, 0, 0);
  ::SetTimer(nullptr, 0, 600, &RunScene);

  // The scene timer is delivered by this loop, so no dialog or menu opens before the setup above
  // is complete.
  return Showcase::RunMessageLoop(app);
}
