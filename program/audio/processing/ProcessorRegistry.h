// The processor registry's life: the application registers the built-in
// processors at its start and frees the registry at its close. No processor
// exists yet; the count says whether the registry is up.
#ifndef PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H
#define PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H

#include <windows.h>

class Opcodes;
class TWindow;

void RegisterBuiltinProcessors();
void DeleteProcessorRegistry();
bool IsProcessorRegistryUp();
// Runs the processor's dialog with the block (its current one when null) at
// the placement; the dialog, when one is made, goes to the out pointer. No
// processor can be run yet: the answer is false and nothing opens.
bool RunProcessor(int id, Opcodes* block, bool modal, bool show, WINDOWPLACEMENT const* placement,
                  TWindow** dialog);

#endif
