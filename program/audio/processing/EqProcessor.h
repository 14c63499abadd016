// The equaliser's entry in the processor registry: id 6, preset file
// "eq.set", its parameter block and its tabbed dialog.
#ifndef PROGRAM_AUDIO_PROCESSING_EQPROCESSOR_H
#define PROGRAM_AUDIO_PROCESSING_EQPROCESSOR_H

#include "program/audio/processing/ProcessorRegistry.h"

class EqProcessor : public ProcessorClass {
public:
  EqProcessor();
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
};

#endif
