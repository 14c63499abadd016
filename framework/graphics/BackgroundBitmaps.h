// The eleven shared background bitmaps that windows and bars tile behind
// their contents: one process-wide slot per kind, loaded from the common
// resources and recoloured to the system's greys.
#ifndef FRAMEWORK_GRAPHICS_BACKGROUNDBITMAPS_H
#define FRAMEWORK_GRAPHICS_BACKGROUNDBITMAPS_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/base/WindowEnums.h"

#include <windows.h>

class TBitmap;
class TDC;

constexpr int kBackgroundBitmapCount = 11;

// Resource 0 empties the slot. A grey level of 128, 192 or 223 recolours the
// bitmap's colour table to the shadow, face or light system colour; the same
// resource is loaded again only when forced.
UVELLE_API void SetBackgroundBitmap(INT_PTR resource, EBackgroundBitmap index, int greyLevel,
                                    bool force = false);
// Null for an empty slot; size (when given) gets the bitmap's size.
UVELLE_API TBitmap* GetBackgroundBitmap(EBackgroundBitmap index, TSize* size = nullptr);
// Tiles the bitmap over rect, the tiles aligned with the context's origin.
UVELLE_API void CopyBitmapOverRect(TDC& dc, TBitmap& bitmap, TSize const& bitmapSize,
                                   TRect const& rect);
// False when the slot is empty: rect is then filled with the shadow colour
// (index 0) or the face colour.
UVELLE_API bool PaintBitmapBackground(TDC& dc, EBackgroundBitmap index, TRect const& rect);

// Loads again every slot that holds a bitmap, for new system colours.
UVELLE_API void ReloadBackgroundBitmaps();

#endif
