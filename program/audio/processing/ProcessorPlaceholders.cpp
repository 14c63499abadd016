// Stand-ins for the equaliser, fade and crossfade entries until their
// processors arrive: each registers under its id and preset file and has no
// parameter block, so RunProcessor answers false for it and opens nothing.
#include "program/audio/processing/EqProcessor.h"
#include "program/audio/processing/FadeProcessor.h"
#include "program/shell/LocalizedTexts.h"

EqProcessor::EqProcessor()
    : ProcessorClass(kEqProcessor, ProgramText(kTextProcessorEq), "eq.set") {}

Opcodes* EqProcessor::LoadParameters(TConfig&, Opcodes* block) {
  return block;
}

void EqProcessor::SaveParameters(Opcodes const&, TConfig&) {}

bool EqProcessor::Run(Opcodes*, bool, bool, TWindowPlacement const*, Dialog**) {
  return false;
}

FadeProcessor::FadeProcessor()
    : ProcessorClass(kFadeProcessor, ProgramText(kTextProcessorFade), "fade.set") {}

Opcodes* FadeProcessor::LoadParameters(TConfig&, Opcodes* block) {
  return block;
}

void FadeProcessor::SaveParameters(Opcodes const&, TConfig&) {}

bool FadeProcessor::Run(Opcodes*, bool, bool, TWindowPlacement const*, Dialog**) {
  return false;
}

XFadeProcessor::XFadeProcessor()
    : ProcessorClass(kXFadeProcessor, ProgramText(kTextProcessorXFade), "xfade.set") {}

Opcodes* XFadeProcessor::LoadParameters(TConfig&, Opcodes* block) {
  return block;
}

void XFadeProcessor::SaveParameters(Opcodes const&, TConfig&) {}

bool XFadeProcessor::Run(Opcodes*, bool, bool, TWindowPlacement const*, Dialog**) {
  return false;
}
