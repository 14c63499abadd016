// The interface resources shared by the whole library: the dither brushes of
// button faces, the frame brush of the docking layer and the seven interface
// fonts. Made by the graphics start-up, counted by a use count.
#ifndef FRAMEWORK_GRAPHICS_GDIRESOURCES_H
#define FRAMEWORK_GRAPHICS_GDIRESOURCES_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"

class TBitmap;

struct UVELLE_API TSharedUIResources {
  TSharedUIResources();
  ~TSharedUIResources();
  TSharedUIResources(TSharedUIResources const&) = delete;
  TSharedUIResources& operator=(TSharedUIResources const&) = delete;

  THatch8x8Brush DitherBrush;
  THatch8x8Brush DitherBrushAlt;
  THatch8x8Brush InvertedDitherBrush;
  THatch8x8Brush InvertedDitherBrushAlt;
  THatch8x8Brush FrameBrush;
  TFont* Fonts[7];
  // The glyph mask of button faces: grows, never shrinks (TUIFace).
  TBitmap* GlyphMask = nullptr;
  TSize GlyphMaskSize{0, 0};
};

// Null before the start-up and after the teardown.
UVELLE_API TSharedUIResources* GetSharedUIResources();

#endif
