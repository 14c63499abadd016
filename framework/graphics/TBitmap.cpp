/*
 * Creates device-dependent bitmaps from handles, records, DIBs, resources or other bitmaps, and
 * reads back their size and bits. Construction leaves the GDI bitmap in Handle and enters it in
 * the handle table through RefAdd, except that an unowned handle stays uncounted. The dimension
 * queries read a fresh BITMAP record from the system through GetObjectA, so no size is cached
 * here.
 */
#include "framework/graphics/TBitmap.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"

TBitmap::TBitmap(HBITMAP handle, EAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {
  if (OwnsHandle) {
    RefAdd(Handle, Bitmap);
  }
}

TBitmap::TBitmap(int width, int height, std::uint8_t planes, std::uint8_t bitsPerPixel,
                 void const* bits) {
  Handle = ::CreateBitmap(width, height, planes, bitsPerPixel, bits);
  RefAdd(Handle, Bitmap);
}

TBitmap::TBitmap(BITMAP const* record) {
  Handle = ::CreateBitmapIndirect(record);
  RefAdd(Handle, Bitmap);
}

TBitmap::TBitmap(TDC const& dc, int width, int height, EAutoDelete autoDelete) {
  Handle = ::CreateCompatibleBitmap(dc, width, height);
  OwnsHandle = autoDelete == OwnHandle;
  if (OwnsHandle) {
    RefAdd(Handle, Bitmap);
  }
}

TBitmap::TBitmap(TDC const& dc, TDib const& dib, DWORD init) {
  Handle =
      ::CreateDIBitmap(dc, dib.GetInfoHeader(), init, dib.GetBits(), dib.GetInfo(), dib.Usage());
  RefAdd(Handle, Bitmap);
}

TBitmap::TBitmap(HINSTANCE module, TResId id) {
  Handle = ::LoadBitmapA(module, id);
  RefAdd(Handle, Bitmap);
}

// The copy takes its size from the source's BITMAP record. A source with one plane and one bit
// gets a monochrome copy; other depths get a screen-compatible bitmap, so their depth may change
// to the screen's.
TBitmap::TBitmap(TBitmap const& other) : TGdiObject() {
  BITMAP info{};
  other.GetObjectA(info);
  if (info.bmPlanes == 1 && info.bmBitsPixel == 1) {
    Handle = ::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
  } else {
    TScreenDC screen;
    Handle = ::CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
  }
  RefAdd(Handle, Bitmap);
  if (Handle) {
    // The destructors of these two contexts take both bitmaps out again, which leaves the copy
    // free to be selected elsewhere.
    TMemoryDC source;
    TMemoryDC dest;
    source.Select(other);
    dest.Select(*this);
    dest.BitBlt(0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  }
}

TBitmap::TBitmap(TDib const& dib, TPalette const* palette) {
  TScreenDC screen;
  if (palette) {
    // The palette is realized first because CreateDIBitmap matches the DIB's colours against the
    // context's palette.
    screen.Select(*palette, false);
    screen.RealizePalette();
    Handle = ::CreateDIBitmap(screen, dib.GetInfoHeader(), CBM_INIT, dib.GetBits(), dib.GetInfo(),
                              dib.Usage());
  } else {
    TPalette own(dib);
    if (own.GetHandle()) {
      screen.Select(own, false);
      screen.RealizePalette();
    }
    Handle = ::CreateDIBitmap(screen, dib.GetInfoHeader(), CBM_INIT, dib.GetBits(), dib.GetInfo(),
                              dib.Usage());
    // The local palette dies at the end of this block, before screen does, so the context must let
    // go of it here. The caller's palette in the branch above can wait for screen's destructor.
    screen.RestorePalette();
  }
  RefAdd(Handle, Bitmap);
}

// If GetObjectA fails, the zeroed record stays as it is and the answer is 0; the other dimension
// queries work the same way.
int TBitmap::Width() const {
  BITMAP info{};
  GetObjectA(info);
  return info.bmWidth;
}
int TBitmap::Height() const {
  BITMAP info{};
  GetObjectA(info);
  return info.bmHeight;
}
TSize TBitmap::Size() const {
  BITMAP info{};
  GetObjectA(info);
  return TSize(info.bmWidth, info.bmHeight);
}
int TBitmap::Planes() const {
  BITMAP info{};
  GetObjectA(info);
  return info.bmPlanes;
}
int TBitmap::BitsPixel() const {
  BITMAP info{};
  GetObjectA(info);
  return info.bmBitsPixel;
}
bool TBitmap::GetObjectA(BITMAP& record) const {
  return ::GetObjectA(GetGdiHandle(), sizeof record, &record) != 0;
}
long TBitmap::GetBitmapBits(long count, void* buffer) const {
  return ::GetBitmapBits(*this, count, buffer);
}
long TBitmap::SetBitmapBits(long count, void const* bits) {
  return ::SetBitmapBits(*this, static_cast<DWORD>(count), bits);
}
bool TBitmap::GetBitmapDimension(TSize& size) const {
  return ::GetBitmapDimensionEx(*this, &size) != 0;
}
bool TBitmap::SetBitmapDimension(TSize const& size, TSize* old) {
  return ::SetBitmapDimensionEx(*this, size.cx, size.cy, old) != 0;
}
