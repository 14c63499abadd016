// Shows a wave window for a person to look at, one scene per run (the first
// argument): "stereo" a 10-second stereo document (1 kHz sine left, noise
// right) with the overview, a selection with its level band at -6 dB, the
// caret and the end-of-file line; "mono" a mono document's window (one
// pane, no separator); "preset" the stereo window after a style preset with
// rulers, level scales in dB and dark panes; "savestyle" that window with
// its save-style dialog open.
#include "framework/docview/TDocManager.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/TWave.h"
#include "program/audio/files/TAudioFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/SaveStyleDialog.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveStylePresets.h"
#include "program/audio/views/WaveStyleSettings.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Showcase::ProgramFolder;

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("WaveWindowShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

// A 16-bit PCM WAV file of the frames, written by hand.
void WriteWave(std::string const& path, int channels, long frames, int rate) {
  std::vector<std::int16_t> data(std::size_t(frames) * channels);
  std::uint32_t noise = 12345;
  for (long i = 0; i < frames; ++i) {
    data[std::size_t(i) * channels] = static_cast<std::int16_t>(
        std::lround(std::sin(i * 2.0 * 3.14159265358979 * 1000.0 / rate) * 24000.0));
    if (channels == 2) {
      noise = noise * 1664525u + 1013904223u;
      data[std::size_t(i) * 2 + 1] = static_cast<std::int16_t>(int(noise >> 16) % 16000 - 8000);
    }
  }
  std::uint32_t const bytes = static_cast<std::uint32_t>(data.size() * 2);
  std::FILE* const out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, out); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, out); };
  std::fwrite("RIFF", 1, 4, out);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, out);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, out);
  u32(bytes);
  std::fwrite(data.data(), 2, data.size(), out);
  std::fclose(out);
}

DoubleView* g_shown = nullptr;

// The dialog runs modally once the message loop runs, as command 284 runs it.
void CALLBACK OpenSaveStyleDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (g_shown != nullptr)
    RunSaveStyleDialog(*g_shown);
}

// Preset 1 "Dark studio": both rulers, level scales in dB, dark panes.
void ApplyShowcasePreset(DoubleView& view) {
  WaveStyleSlot& slot = WaveStyleSlotAt(1);
  for (int i = 0; i < 2; ++i) {
    slot.View[i].ShowTimeScale = 1;
    slot.Colors[2 * i].Back = slot.Colors[2 * i + 1].Back = RGB(20, 28, 40);
    slot.Colors[2 * i].Wave = slot.Colors[2 * i].SelWave = RGB(120, 220, 120);
    slot.Colors[2 * i + 1].Wave = slot.Colors[2 * i + 1].SelWave = RGB(240, 200, 90);
  }
  slot.View[0].ShowLevelScale = 1;
  slot.TimeRuler[1].Unit = kTimeUnitSamples;
  slot.TimeRuler[1].Style = 1;
  slot.LevelScale.Unit = kLevelUnitDecibels;
  SetWaveStylePresetName(1, TString<char>("Dark studio"));
  SetWaveStylePresetName(2, TString<char>("Print"));
  ApplyWaveStylePreset(view, 1);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  std::string const scene = __argc > 1 ? __argv[1] : "stereo";
  bool const stereo = scene != "mono";

  Showcase::ShowDesktop(1000, 700);

  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string const path =
      std::string(folder) + (stereo ? "WaveShowcaseStereo.wav" : "WaveShowcaseMono.wav");
  int const rate = 44100;
  WriteWave(path, stereo ? 2 : 1, 10L * rate, rate);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::fprintf(stderr, "WaveWindowShowcase: %s could not be opened\n", path.c_str());
    return 1;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(RECT{10, 10, 960, 600});
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  if (view == nullptr) {
    std::fprintf(stderr, "WaveWindowShowcase: no wave window\n");
    return 1;
  }
  if (stereo) {
    view->GetMainView()->OnZoomAll();
    wave->SetSelection(3 * rate, 5 * rate - 1, 3, true);
    wave->SetLevelMark(16384, true);
    wave->SetCursor(3, 2 * rate, false, true);
    view->OnViewMessage(kWvShowCursor, 0, 0);
    view->UpdateStatusBar();
    if (scene == "preset" || scene == "savestyle")
      ApplyShowcasePreset(*view);
    if (scene == "savestyle") {
      g_shown = view;
      ::SetTimer(nullptr, 0, 300, &OpenSaveStyleDialog);
    }
  } else {
    view->GetMainView()->ZoomToRange(0, 200, 100);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!app.ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}
