// Shows the processors' windows for a person to look at, one scene per run,
// chosen by the first argument from the table below:
//   gain       a wave window with a selection and the gain dialog over it;
//   normalize  the same with the normalize dialog;
//   progress   the polling progress dialog at 42 %;
//   thread     the thread-aware progress dialog watching a worker.
#include "foundation/threads/TThread.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/PcmWaveFile.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/processing/ProgressDialogs.h"
#include "program/audio/processing/tests/ProcessorsShowcaseEq.h"
#include "program/audio/processing/tests/ProcessorsShowcaseFade.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("ProcessorsShowcase", nullptr, false, 0, 0, 0, false, true) {}
  using TApplication::SetMainWindow;
};

// A 16-bit stereo PCM WAV file: a 440 Hz sine at -9 dB on the left, a slow
// sweep at -15 dB on the right.
void WriteWave(std::string const& path, long frames, int rate) {
  AudioTest::WritePcm16Wave(path, 2, frames, rate, [rate](long i, int channel) {
    double const t = double(i) / rate;
    return channel == 0 ? static_cast<std::int16_t>(
                              std::lround(std::sin(t * 2 * 3.14159265358979 * 440) * 11600))
                        : static_cast<std::int16_t>(std::lround(
                              std::sin(t * 2 * 3.14159265358979 * (50 + 40 * t)) * 5800));
  });
}

// A wave window on the desktop with three of its ten seconds selected.
bool OpenSelectedWave() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string const path = std::string(folder) + "ProcessorsShowcase.wav";
  int const rate = 44100;
  WriteWave(path, 10L * rate, rate);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr)
    return false;
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(RECT{10, 10, 900, 560});
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  if (view == nullptr)
    return false;
  view->GetMainView()->OnZoomAll();
  wave->SetSelection(3 * rate, 6 * rate - 1, 3, true);
  return true;
}

// Places a processor's dialog over the right half of the window.
void PlaceDialog(Dialog* dialog) {
  if (dialog != nullptr && dialog->GetHandle() != nullptr)
    ::SetWindowPos(dialog->GetHandle(), HWND_TOP, 520, 300, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Stays at 42 % for a minute, then the work is over.
double SteadyProgress(void* user, bool) {
  DWORD const start = *static_cast<DWORD*>(user);
  return ::GetTickCount() - start > 60000 ? -1.0 : 0.42;
}

class TWorker : public TThread {
public:
  TWorker() : TThread("worker") {}
  // Relaxed: it only ends the dialog's wait; nothing is read through it.
  std::atomic<bool> Done{false};

protected:
  unsigned long MainLoop() override {
    ::Sleep(60000);
    Done.store(true, std::memory_order_relaxed);
    return 0;
  }
};

class TWorkerDialog : public TThreadAwareProgressDialog {
public:
  explicit TWorkerDialog(TWorker& worker)
      : TThreadAwareProgressDialog(nullptr, kProgressDialog, "Rendering the montage", worker, true),
        Worker(worker) {}
  bool IsWorking() override { return !Worker.Done.load(std::memory_order_relaxed); }

protected:
  void SetupWindow() override {
    TThreadAwareProgressDialog::SetupWindow();
    SetControlText(kProgressText, "Waiting for the render thread to finish...");
  }

private:
  TWorker& Worker;
};

int ShowGain(TShowcaseApp& app) {
  if (!OpenSelectedWave())
    return 1;
  auto* const block = static_cast<GainOpcodes*>(GetProcessorSettings(kGainProcessor));
  block->Gain = 0.5f;
  Dialog* dialog = nullptr;
  RunProcessor(kGainProcessor, nullptr, false, true, nullptr, &dialog);
  PlaceDialog(dialog);
  return Showcase::RunMessageLoop(app);
}

int ShowNormalize(TShowcaseApp& app) {
  if (!OpenSelectedWave())
    return 1;
  auto* const block = static_cast<NormalizerOpcodes*>(GetProcessorSettings(kNormalizeProcessor));
  block->Level = 0.891251f;
  Dialog* dialog = nullptr;
  RunProcessor(kNormalizeProcessor, nullptr, false, true, nullptr, &dialog);
  PlaceDialog(dialog);
  return Showcase::RunMessageLoop(app);
}

int ShowProgress(TShowcaseApp&) {
  DWORD start = ::GetTickCount();
  TProgressDialog dialog("Normalizing \"Interview take 3.wav\"", &SteadyProgress, &start, true);
  dialog.Execute();
  return 0;
}

int ShowThreadProgress(TShowcaseApp&) {
  TWorker worker;
  worker.SetupAndRun(&worker, 0, false, 0);
  TWorkerDialog dialog(worker);
  dialog.Execute();
  return 0;
}

int ShowEq(TShowcaseApp&) {
  ShowEqScene();
  return 0;
}

int ShowFade(TShowcaseApp& app) {
  return ShowFadeScene() ? Showcase::RunMessageLoop(app) : 1;
}

int ShowCrossfade(TShowcaseApp& app) {
  return ShowCrossfadeScene() ? Showcase::RunMessageLoop(app) : 1;
}

struct TScene {
  char const* Name;
  int (*Show)(TShowcaseApp& app);
};

TScene const kScenes[] = {
    {"gain", &ShowGain},
    {"normalize", &ShowNormalize},
    {"progress", &ShowProgress},
    {"thread", &ShowThreadProgress},
    {"eq", &ShowEq},
    {"fade", &ShowFade},
    {"xfade", &ShowCrossfade},
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  std::string const scene = __argc > 1 ? __argv[1] : "gain";
  Showcase::TDesktop const desktop = Showcase::ShowDesktop(960, 680);
  app.SetMainWindow(desktop.Frame);
  RegisterBuiltinProcessors();
  for (TScene const& entry : kScenes)
    if (scene == entry.Name)
      return entry.Show(app);
  std::fprintf(stderr, "ProcessorsShowcase: no scene \"%s\"\n", scene.c_str());
  return 1;
}
