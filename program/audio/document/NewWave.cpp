#include "program/audio/document/NewWave.h"

namespace {
TNewWaveAsker Asker = nullptr;
}

TSamplePattern GetNewWaveSamplePattern() {
  return TSamplePattern(kSfInt16LE, 2, true, 44100);
}

bool RunNewWaveDialog(HWND owner, TSamplePattern& pattern, unsigned flags) {
  return Asker != nullptr && Asker(owner, pattern, flags);
}

TNewWaveAsker SetNewWaveAsker(TNewWaveAsker asker) {
  TNewWaveAsker const previous = Asker;
  Asker = asker;
  return previous;
}
