// Device-dependent bitmaps. Owned handles are counted in the handle table; a
// copy is a new bitmap with the same pixels.
#ifndef FRAMEWORK_GRAPHICS_TBITMAP_H
#define FRAMEWORK_GRAPHICS_TBITMAP_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TDC;
class TDib;
class TPalette;

class UVELLE_API TBitmap : public TGdiObject {
public:
  TBitmap(HBITMAP handle, EAutoDelete autoDelete);
  TBitmap(int width, int height, std::uint8_t planes, std::uint8_t bitsPerPixel, void const* bits);
  explicit TBitmap(BITMAP const* record);
  // An autoDelete other than OwnHandle leaves the new bitmap unowned and out of the handle table.
  TBitmap(TDC const& dc, int width, int height, EAutoDelete autoDelete = OwnHandle);
  // CBM_INIT in init copies the DIB's pixels into the new bitmap; with 0 its contents start
  // undefined.
  TBitmap(TDC const& dc, TDib const& dib, DWORD init);
  TBitmap(HINSTANCE module, TResId id);
  TBitmap(TBitmap const& other);
  // Without a palette, one built from the DIB itself is selected while the pixels are converted.
  explicit TBitmap(TDib const& dib, TPalette const* palette = nullptr);

  // The handle is lent, not handed over: the wrapper keeps its ownership and its count.
  operator HBITMAP() const { return static_cast<HBITMAP>(Handle); }

  int Width() const;
  int Height() const;
  TSize Size() const;
  int Planes() const;
  int BitsPixel() const;
  bool GetObjectA(BITMAP& record) const;
  long GetBitmapBits(long count, void* buffer) const;
  long SetBitmapBits(long count, void const* bits);
  bool GetBitmapDimension(TSize& size) const;
  bool SetBitmapDimension(TSize const& size, TSize* old = nullptr);
};

#endif
