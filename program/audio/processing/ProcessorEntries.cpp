// The registry's entries of the equaliser, the fade and the crossfade: each
// hands its block to the processor's own settings and dialog functions, which
// take only their own block kind.
#include "program/audio/processing/EqDialog.h"
#include "program/audio/processing/EqProcessor.h"
#include "program/audio/processing/FadeDialogs.h"
#include "program/audio/processing/FadeProcessor.h"
#include "program/audio/processing/FadeProcessors.h"
#include "program/shell/LocalizedTexts.h"

namespace {

// The registry's out pointer takes whatever dialog the run made.
template <class TBlock, class TRun>
bool RunWithBlock(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                  Dialog** shown, TRun run) {
  // Null for a missing block as well as for one of another kind. The && below then skips the run,
  // so the dialog functions never see a null block.
  auto* const typed = dynamic_cast<TBlock*>(block);
  OkApplyTabDialog* dialog = nullptr;
  bool const result = typed != nullptr && run(typed, modal, show, position, &dialog);
  // Written on failure too, so the caller finds null there and not an old pointer.
  if (shown != nullptr)
    *shown = dialog;
  return result;
}

} // namespace

// The base constructor also enters the object into the registry, so creating one is enough to make
// it findable by id.
EqProcessor::EqProcessor()
    : ProcessorClass(kEqProcessor, ProgramText(kTextProcessorEq), "eq.set") {}

Opcodes* EqProcessor::LoadParameters(TConfig& section, Opcodes* block) {
  // A null block asks for a new one with the section's values; registration relies on this to get
  // the defaults. A block of another kind also arrives as null and is not freed here.
  return EqProcessorLoadParameters(section, dynamic_cast<EqOpcodes*>(block));
}

void EqProcessor::SaveParameters(Opcodes const& block, TConfig& section) {
  // A block of another kind leaves the section untouched.
  if (auto const* eq = dynamic_cast<EqOpcodes const*>(&block))
    EqProcessorSaveParameters(*eq, section);
}

bool EqProcessor::Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                      Dialog** shown) {
  // The template derives the dialog's block type from its first argument and turns the tab dialog
  // pointer into the plain Dialog the registry expects.
  return RunWithBlock<EqOpcodes>(block, modal, show, position, shown, &RunEqDialog);
}

FadeProcessor::FadeProcessor()
    : ProcessorClass(kFadeProcessor, ProgramText(kTextProcessorFade), "fade.set") {}

Opcodes* FadeProcessor::LoadParameters(TConfig& section, Opcodes* block) {
  // The result may be a different block from the one passed in, so callers must keep the returned
  // pointer.
  return LoadFadeParameters(section, dynamic_cast<FadeOpcodes*>(block));
}

void FadeProcessor::SaveParameters(Opcodes const& block, TConfig& section) {
  // The cast takes the address, not the reference, so a mismatch gives null instead of throwing.
  if (auto const* fade = dynamic_cast<FadeOpcodes const*>(&block))
    SaveFadeParameters(*fade, section);
}

bool FadeProcessor::Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                        Dialog** shown) {
  return RunWithBlock<FadeOpcodes>(block, modal, show, position, shown, &RunFadeDialog);
}

XFadeProcessor::XFadeProcessor()
    : ProcessorClass(kXFadeProcessor, ProgramText(kTextProcessorXFade), "xfade.set") {}

Opcodes* XFadeProcessor::LoadParameters(TConfig& section, Opcodes* block) {
  return LoadXFadeParameters(section, dynamic_cast<XFadeOpcodes*>(block));
}

void XFadeProcessor::SaveParameters(Opcodes const& block, TConfig& section) {
  if (auto const* xfade = dynamic_cast<XFadeOpcodes const*>(&block))
    SaveXFadeParameters(*xfade, section);
}

bool XFadeProcessor::Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                         Dialog** shown) {
  // False can mean a wrong block kind as well as a dialog that was not confirmed.
  return RunWithBlock<XFadeOpcodes>(block, modal, show, position, shown, &RunXFadeDialog);
}
