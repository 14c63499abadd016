// The EQ scene of the processors' screenshot program: the EQ dialog over the
// main frame with a low shelf of +12 dB at 200 Hz and a peak of -6 dB at
// 2 kHz with Q 5, its response drawn in coloured columns. The caller has
// the application, the language files, the desktop and the early start-up in
// place.
#include "program/audio/processing/tests/ProcessorsShowcaseEq.h"

#include "program/audio/processing/EqDialog.h"

void ShowEqScene() {
  static EqOpcodes block;
  block.Hpf = 200;
  block.HpfDB = 12;
  block.Bpf = 2000;
  block.BpfDB = -6;
  block.BpfQ = 5;
  RunEqDialog(&block, true, true, nullptr, nullptr);
}
