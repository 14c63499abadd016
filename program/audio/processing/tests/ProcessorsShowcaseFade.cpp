/*
 * Sets up the fade and crossfade scenes. Each writes a ten-second stereo file to the temporary
 * folder, opens it in a wave window with a selection, and runs its dialog modeless on a preset
 * block before moving it below the window. The scene functions return while the dialog is still
 * open, so the caller must run a message loop afterwards. They answer false when the window or the
 * dialog could not be made.
 */
#include "program/audio/processing/tests/ProcessorsShowcaseFade.h"

#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/PcmWaveFile.h"
#include "program/audio/processing/FadeDialogs.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;

// A 16-bit PCM WAV file, written by hand: a 440 Hz tone on the left, a
// slower 110 Hz one on the right, both at about -3 dB.
void WriteWave(std::string const& path, long frames) {
  AudioTest::WritePcm16Wave(path, 2, frames, kRate, [](long i, int channel) {
    double const t = double(i) / kRate;
    return static_cast<std::int16_t>(
        std::lround(std::sin(t * 2 * 3.14159265358979 * (channel == 0 ? 440 : 110)) * 23000));
  });
}

// The dialog below the wave window, where it hides no part of the
// selection.
void PlaceBelowWindow(OkApplyTabDialog* dialog) {
  if (dialog == nullptr || dialog->GetHandle() == nullptr)
    return;
  RECT r{};
  ::GetWindowRect(dialog->GetHandle(), &r);
  ::SetWindowPos(dialog->GetHandle(), HWND_TOP, 300, 470, 0, 0, SWP_NOSIZE);
}

} // namespace

TWave* OpenShowcaseWaveWindow(std::string const& name) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  std::string const path = std::string(folder) + name;
  WriteWave(path, 10L * kRate);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::fprintf(stderr, "ProcessorsShowcase: %s could not be opened\n", path.c_str());
    return nullptr;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(RECT{10, 10, 960, 440});
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  if (view == nullptr) {
    std::fprintf(stderr, "ProcessorsShowcase: no wave window\n");
    return nullptr;
  }
  view->GetMainView()->OnZoomAll();
  // The end is the last selected frame, hence the minus one: 88200 to 308699 is 220500 frames, or
  // 5 seconds.
  wave->SetSelection(2 * kRate, 7 * kRate - 1, 3, true);
  return wave;
}

bool ShowFadeScene() {
  TWave* const wave = OpenShowcaseWaveWindow("FadeShowcase.wav");
  if (wave == nullptr)
    return false;
  // Static because the modeless dialog is still open after this function returns, when a local
  // block would be gone.
  static FadeOpcodes block;
  block.dB = 12;
  // Time is a step, not seconds or percent: 2 shows as "30 %", as 1 and 6 show as "20 %" and "70
  // %" in the crossfade. The dB value is a positive number shown as "-12 dB".
  block.Time = 2;
  block.FadeIn = true;
  OkApplyTabDialog* dialog = nullptr;
  if (!RunFadeDialog(&block, false, true, nullptr, &dialog))
    return false;
  PlaceBelowWindow(dialog);
  return true;
}

bool ShowCrossfadeScene() {
  TWave* const wave = OpenShowcaseWaveWindow("CrossfadeShowcase.wav");
  if (wave == nullptr)
    return false;
  wave->SetSelection(0, 6L * kRate - 1, 3, false);
  // The copy takes the current selection, so the first 6 seconds are selected before it and the
  // range for the crossfade only after it.
  wave->CopyToClipboard(false);
  wave->SetSelection(2 * kRate, 7 * kRate - 1, 3, true);
  static XFadeOpcodes block;
  block.dB[0] = 3;
  block.Time[0] = 1;
  block.dB[1] = 12;
  block.Time[1] = 6;
  OkApplyTabDialog* dialog = nullptr;
  if (!RunXFadeDialog(&block, false, true, nullptr, &dialog))
    return false;
  PlaceBelowWindow(dialog);
  return true;
}
