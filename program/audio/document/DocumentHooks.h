// Small hooks of the audio document: the file selector's empty complement
// and the placement delete of constructions in a reserved block.
#ifndef PROGRAM_AUDIO_DOCUMENT_DOCUMENTHOOKS_H
#define PROGRAM_AUDIO_DOCUMENT_DOCUMENTHOOKS_H

class TFileSelector;

// The audio document adds nothing to its save selector.
void IgnoreDocumentHook(TFileSelector& selector);

// Run when a construction placed in a reserved block throws: the block
// belongs to its reserver, so nothing is freed.
void PlacementDelete(void* object, void* block) noexcept;

#endif
