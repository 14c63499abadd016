// The fade and crossfade entries of the processor registry: ids 15 and 16,
// preset files "fade.set" and "xfade.set", their parameter blocks and
// dialogs. The crossfade is the one processor that cannot run in the
// background.
#ifndef PROGRAM_AUDIO_PROCESSING_FADEPROCESSOR_H
#define PROGRAM_AUDIO_PROCESSING_FADEPROCESSOR_H

#include "program/audio/processing/ProcessorRegistry.h"

class FadeProcessor : public ProcessorClass {
public:
  FadeProcessor();
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
};

class XFadeProcessor : public ProcessorClass {
public:
  XFadeProcessor();
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
  bool CanRunInBackground() const override { return false; }
};

#endif
