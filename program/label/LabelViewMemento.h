// The label view's saved placement: the MDI child's window placement, packed
// into the window layouts as a 52-byte block (its length 52, a zero word, the
// 44 bytes of WINDOWPLACEMENT, whose fields are 32-bit on both targets). The
// layouts come back from a file, so the reader trusts nothing in the block.
#ifndef PROGRAM_LABEL_LABELVIEWMEMENTO_H
#define PROGRAM_LABEL_LABELVIEWMEMENTO_H

#include "framework/docview/TMemento.h"

#include <windows.h>

#include <cstdint>

class TWindow;

enum : std::uint32_t { kLabelViewMementoSize = 52 };
static_assert(sizeof(WINDOWPLACEMENT) == kLabelViewMementoSize - 8,
              "the packed placement keeps one size on every target");

class TLabelViewMemento : public MDIChildMemento {
public:
  explicit TLabelViewMemento(TWindow const* window) : MDIChildMemento(window) {}
  explicit TLabelViewMemento(WINDOWPLACEMENT const& placement) : MDIChildMemento(placement) {}

  // The block, from the foundation's default heap, as the layouts take it.
  TPackedMemento* Pack() const;
};

// Null (a view without the remembered placement) for no block, for one whose
// length word is not 52 or says more than the size bytes it really holds, and
// for a placement of another length; reads nothing past size bytes.
ViewMemento* UnpackLabelViewMemento(void const* block, std::uint32_t size);
// A block from the window layouts, which keep only blocks whose length word
// is their stored size.
ViewMemento* UnpackLabelViewMemento(TPackedMemento const* packed);

#endif
