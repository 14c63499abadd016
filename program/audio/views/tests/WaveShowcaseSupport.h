// What the wave window showcases share: a document of a 1 kHz sine (left)
// and noise (right) written by hand, opened in a wave window; a style
// preset with rulers and dark panes; the save-style dialog opened as its
// command opens it.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_WAVESHOWCASESUPPORT_H
#define PROGRAM_AUDIO_VIEWS_TESTS_WAVESHOWCASESUPPORT_H

#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/PcmWaveFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/SaveStyleDialog.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveStylePresets.h"
#include "program/audio/views/WaveStyleSettings.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace WaveShowcase {

// The showcases' document: a 1 kHz sine on the left, noise on the right.
inline void WriteWave(std::string const& path, int channels, long frames, int rate) {
  std::uint32_t noise = 12345;
  AudioTest::WritePcm16Wave(path, channels, frames, rate, [&](long i, int channel) {
    if (channel == 0)
      return static_cast<std::int16_t>(
          std::lround(std::sin(i * 2.0 * 3.14159265358979 * 1000.0 / rate) * 24000.0));
    noise = noise * 1664525u + 1013904223u;
    return static_cast<std::int16_t>(int(noise >> 16) % 16000 - 8000);
  });
}

// The file (in the temporary folder) written, opened as a document and
// shown at the rectangle; null, said on stderr, when any step fails.
inline DoubleView* OpenWindow(char const* program, char const* fileName, int channels, long seconds,
                              RECT const& rect) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string const path = std::string(folder) + fileName;
  int const rate = 44100;
  WriteWave(path, channels, seconds * rate, rate);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s could not be opened\n", program, path.c_str());
    return nullptr;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(rect);
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  if (view == nullptr)
    std::fprintf(stderr, "%s: no wave window\n", program);
  return view;
}

// Preset 1 "Dark studio": both rulers, level scales in dB, dark panes;
// slot 2 named "Print".
inline void ApplyShowcasePreset(DoubleView& view) {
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

inline DoubleView*& SaveStyleView() {
  static DoubleView* view = nullptr;
  return view;
}

// The dialog runs modally once the message loop runs, as command 284 runs it.
inline void CALLBACK OpenSaveStyleDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (SaveStyleView() != nullptr)
    RunSaveStyleDialog(*SaveStyleView());
}

// The view's save-style dialog, opened after the delay (ms).
inline void OpenSaveStyleDialogSoon(DoubleView& view, UINT delay) {
  SaveStyleView() = &view;
  ::SetTimer(nullptr, 0, delay, &OpenSaveStyleDialog);
}

} // namespace WaveShowcase

#endif
