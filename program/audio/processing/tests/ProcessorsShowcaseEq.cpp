// The EQ scene of the processors' screenshot program: the EQ dialog over the
// main frame with a low shelf of +12 dB at 200 Hz and a peak of -6 dB at
// 2 kHz with Q 5, its response drawn in coloured columns. The caller has
// the application, the language files and the early start-up in place.
#include "program/audio/processing/EqDialog.h"
#include "program/shell/tests/ShowcaseLanguage.h"

void ShowEqScene() {
  Showcase::TDesktop const desktop = Showcase::ShowDesktop(800, 560);
  static EqOpcodes block;
  block.Hpf = 200;
  block.HpfDB = 12;
  block.Bpf = 2000;
  block.BpfDB = -6;
  block.BpfQ = 5;
  RunEqDialog(&block, true, true, nullptr, nullptr);
  (void)desktop;
}
