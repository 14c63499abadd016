// Shows a wave window for a person to look at, one scene per run (the first
// argument): "stereo" a 10-second stereo document (1 kHz sine left, noise
// right) with the overview, a selection with its level band at -6 dB, the
// caret and the end-of-file line; "mono" a mono document's window (one
// pane, no separator); "preset" the stereo window after a style preset with
// rulers, level scales in dB and dark panes; "percent" the same with the
// level scales in percent; "savestyle" that window with its save-style
// dialog open.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/audio/views/tests/WaveShowcaseSupport.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using Showcase::ProgramFolder;

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("WaveWindowShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  std::string const scene = __argc > 1 ? __argv[1] : "stereo";
  bool const stereo = scene != "mono";

  Showcase::ShowDesktop(1000, 700);

  DoubleView* const view = WaveShowcase::OpenWindow(
      "WaveWindowShowcase", stereo ? "WaveShowcaseStereo.wav" : "WaveShowcaseMono.wav",
      stereo ? 2 : 1, 10, RECT{10, 10, 960, 600});
  if (view == nullptr)
    return 1;
  TWave* const wave = &view->GetWave();
  int const rate = 44100;
  if (stereo) {
    view->GetMainView()->OnZoomAll();
    wave->SetSelection(3 * rate, 5 * rate - 1, 3, true);
    wave->SetLevelMark(16384, true);
    wave->SetCursor(3, 2 * rate, false, true);
    view->OnViewMessage(kWvShowCursor, 0, 0);
    view->UpdateStatusBar();
    if (scene == "preset" || scene == "savestyle" || scene == "percent")
      WaveShowcase::ApplyShowcasePreset(*view);
    if (scene == "percent") {
      WaveStyleSlotAt(1).LevelScale.Unit = kLevelUnitPercent;
      ApplyWaveStylePreset(*view, 1);
    }
    if (scene == "savestyle")
      WaveShowcase::OpenSaveStyleDialogSoon(*view, 300);
  } else {
    view->GetMainView()->ZoomToRange(0, 200, 100);
  }
  return Showcase::RunMessageLoop(app);
}
