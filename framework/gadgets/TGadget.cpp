#include "framework/gadgets/TGadget.h"

TGadget::TGadget(int id) : Id(id) {}

TGadget::~TGadget() = default;

TSeparatorGadget::TSeparatorGadget(bool invisible, int size, int id)
    : TGadget(id), Size(size), Invisible(invisible) {}

TButtonGadget::TButtonGadget(int glyph, int id, TType type, bool enabled, TState state,
                             bool sharedGlyph)
    : TGadget(id), ResId(sharedGlyph ? 0 : glyph), GlyphIndex(sharedGlyph ? glyph : -1), Type(type),
      State(state), Enabled(enabled), SharedGlyph(sharedGlyph) {}
