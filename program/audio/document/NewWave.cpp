#include "program/audio/document/NewWave.h"

#include "program/audio/document/WaveSettings.h"

#include <algorithm>

namespace {
TNewWaveAsker Asker = nullptr;
}

TSamplePattern GetNewWaveSamplePattern() {
  TWaveToggles const& settings = WaveToggles();
  // "Chan" 3 is a stereo wave kept in a file per channel.
  int const channels = std::max(1, std::min(settings.NewChannels, 2));
  bool const interleaved = settings.NewChannels != 3;
  std::uint32_t const code = settings.NewResolution == 32
                                 ? std::uint32_t(kSfFloat32LE)
                                 : MakeSampleFormatCode(settings.NewResolution, 1);
  return TSamplePattern(code, channels, interleaved, static_cast<int>(settings.NewRate));
}

bool RunNewWaveDialog(HWND owner, TSamplePattern& pattern, unsigned flags) {
  return Asker != nullptr && Asker(owner, pattern, flags);
}

TNewWaveAsker SetNewWaveAsker(TNewWaveAsker asker) {
  TNewWaveAsker const previous = Asker;
  Asker = asker;
  return previous;
}
