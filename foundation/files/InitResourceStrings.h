// Loading a string file that holds the tables of several languages, kept
// mapped while its texts are in use.
#ifndef FOUNDATION_FILES_INITRESOURCESTRINGS_H
#define FOUNDATION_FILES_INITRESOURCESTRINGS_H

#include "foundation/BascorApi.h"
#include "foundation/text/LocalizedStrings.h"

#include <cstddef>

struct HINSTANCE__;
class TMemoryMappedFile;

// Maps fileName from the folder of module's file, picks the table of language
// (else the English one) and hands it to notify; the caller owns the mapping
// and keeps it open while the texts are used. A damaged directory notifies
// nothing and gives null; a missing file raises as the mapping does.
BASCOR_API TMemoryMappedFile* InitResourceStrings(HINSTANCE__* module, long language,
                                                  unsigned short const* fileName,
                                                  void (*notify)(TStringEntry const*));
// The same for a notify that also takes the table's size (NotifyStringTable),
// so that the table is checked against the mapped bytes.
BASCOR_API TMemoryMappedFile* InitResourceStrings(HINSTANCE__* module, long language,
                                                  unsigned short const* fileName,
                                                  bool (*notify)(TStringEntry const*, std::size_t));

#endif
