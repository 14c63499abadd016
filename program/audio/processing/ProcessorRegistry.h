// The processor registry's life: the application registers the built-in
// processors at its start and frees the registry at its close. No processor
// exists yet; the count says whether the registry is up.
#ifndef PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H
#define PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H

void RegisterBuiltinProcessors();
void DeleteProcessorRegistry();
bool IsProcessorRegistryUp();

#endif
