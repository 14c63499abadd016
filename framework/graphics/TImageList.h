// System image lists. TImageList wraps one (owned in every case, also when
// handed in) for the images of list and tree views and for drag images;
// ImageList is the small owner of a list loaded from a bitmap resource that
// property tab strips use. The drag image of ImageList_GetDragImage belongs to
// the system and is never destroyed here.
#ifndef FRAMEWORK_GRAPHICS_TIMAGELIST_H
#define FRAMEWORK_GRAPHICS_TIMAGELIST_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

#include <commctrl.h>

class TBitmap;
class TDC;
class TDib;
class TIcon;
class TImageList;

class UVELLE_API TImageInfo {
public:
  TImageInfo() : Info{} {}
  TImageInfo(TImageList const& list, int i);
  HBITMAP GetImageBM() const { return Info.hbmImage; }
  // The image bitmap too: nothing asks for the mask separately.
  HBITMAP GetMaskBM() const { return Info.hbmImage; }
  TRect GetImageRect() const { return TRect(Info.rcImage); }
  operator IMAGEINFO&() { return Info; }
  operator IMAGEINFO const&() const { return Info; }

private:
  IMAGEINFO Info;
};

class UVELLE_API TImageList {
public:
  TImageList(TSize const& size, unsigned flags, int initCount, int growBy);
  TImageList(TBitmap const& bm, unsigned flags, int initCount, int growBy);
  TImageList(TDib const& dib, unsigned flags, int initCount, int growBy);
  TImageList(HINSTANCE module, TResId id, int cx, int growBy, TColor const& mask,
             unsigned type = IMAGE_BITMAP, unsigned flags = 0);
  explicit TImageList(HIMAGELIST handle);
  // The system's drag image: the system keeps it.
  TImageList(TPoint& point, TPoint& hotspot);
  TImageList(TImageList const& src);
  TImageList& operator=(TImageList const& src);
  ~TImageList();

  operator HIMAGELIST() const { return Handle; }
  // A fresh copy of the whole image strip, kept until the next call.
  operator TBitmap&();
  bool OwnsHandle() const { return Owns; }

  TSize GetImageSize() const { return ImageSize; }
  TPoint GetImageOffset(int i) const { return TPoint(i * ImageSize.cx, 0); }
  TRect GetImageRect(int i) const {
    return TRect(i * ImageSize.cx, 0, i * ImageSize.cx + ImageSize.cx, ImageSize.cy);
  }
  TRect operator[](int i) const { return GetImageRect(i); }

  bool Draw(int i, TDC& dc, int x, int y, unsigned style = ILD_NORMAL, int overlay = 0);
  bool Draw(int i, TDC& dc, int x, int y, int dx, int dy, TColor const& bk, TColor const& fg,
            unsigned style = ILD_NORMAL, int overlay = 0);
  int GetImageCount() const;
  int Add(TBitmap const& bm);
  int Add(TBitmap const& bm, TBitmap const& mask);
  int Add(TBitmap const& bm, TColor const& mask);
  int Add(TIcon const& icon);
  bool Remove(int i);
  bool RemoveAll() { return Remove(-1); }
  bool Replace(int i, TBitmap const& bm);
  bool Replace(int i, TBitmap const& bm, TBitmap const& mask);
  HICON GetIcon(int i, unsigned flags) const;
  int ReplaceIcon(int i, HICON icon);
  bool GetIconSize(int& cx, int& cy) const;
  bool GetImageInfo(int i, TImageInfo& info) const;
  TColor GetBkColor() const;
  TColor SetBkColor(TColor const& color);
  bool SetOverlayImage(int image, int overlay);
  bool SetDragCursorImage(int drag, int dxHotspot, int dyHotspot);
  bool BeginDrag(int i, TPoint const& hotspot);
  static bool DragEnter(HWND window, TPoint const& point);
  static bool DragMove(TPoint const& point);
  static bool DragLeave(HWND window);
  static bool DragShowNolock(bool show);
  static void EndDrag();

  // The style that Draw hands to the system: the overlay index in bits 8 to 11.
  static unsigned DrawStyle(unsigned style, int overlay);
  // The colour that DrawEx hands to the system: CLR_NONE for TColor::None.
  static COLORREF SystemColor(TColor const& color);

private:
  void CreateFromBitmap(TBitmap const& bm, unsigned flags, int initCount, int growBy);

  HIMAGELIST Handle;
  TBitmap* Bitmap;
  TSize ImageSize;
  bool Owns;
};

class UVELLE_API ImageList {
public:
  ImageList(HINSTANCE module, TResId bitmap, COLORREF crMask, int cx, int cy, int initial,
            unsigned flags, int grow, bool owns = true);
  ~ImageList();
  ImageList(ImageList const&) = delete;
  ImageList& operator=(ImageList const&) = delete;
  operator HIMAGELIST() const { return Handle; }

private:
  HIMAGELIST Handle;
  bool Owns;
};

#endif
