// The three units of a label document, and what the page layout takes from
// the unit's kind: the label's default size and the folder of its page-layout
// presets. Sizes are in tenths of a millimetre.
#ifndef PROGRAM_LABEL_LABELUNITKIND_H
#define PROGRAM_LABEL_LABELUNITKIND_H

#include "foundation/core/Geometry.h"

// Stored as a 32-bit number in label and preset files.
enum ELabelUnitKind : int { kCaseFront = 0, kCaseBack = 1, kDisc = 2 };

struct TLabelSizes {
  // Front and back: width and height (the back without its spines); disc:
  // the outer diameter (cx) and the hole inset from the outer edge (cy).
  TSize Label;
  // Case back: the spine width (cx); 0 otherwise.
  TSize Second;
};

// False for a number that is no unit kind; sizes is then left alone.
bool GetDefaultLabelSizes(int kind, TLabelSizes* sizes);

// Relative to the program's folder; every number that is no case back or disc
// takes the case front's folder.
unsigned short const* PageLayoutPresetFolder(int kind);

#endif
