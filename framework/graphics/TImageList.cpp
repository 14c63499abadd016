/*
 * Puts the common controls' image list calls behind a class and adds cell sizes worked out from a
 * bitmap, TColor translation, copying and ownership. The constructors create, load or adopt a
 * list, and the copying operations read the source through GetImageInfo, whose bitmap belongs to
 * the list and is only borrowed here. Dragging runs on state that the system keeps outside the
 * wrapper, so most drag calls are static; their order is BeginDrag, DragEnter, DragMove,
 * DragLeave, EndDrag.
 */
#include "framework/graphics/TImageList.h"

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TIcon.h"

// Info is zeroed first because the result of GetImageInfo is dropped: where that call fills in
// nothing, the bitmap stays null and the rectangle empty.
TImageInfo::TImageInfo(TImageList const& list, int i) : Info{} {
  list.GetImageInfo(i, *this);
}

TImageList::TImageList(TSize const& size, unsigned flags, int initCount, int growBy)
    : Handle(::ImageList_Create(size.cx, size.cy, flags, initCount ? initCount : 1, growBy)),
      Bitmap(nullptr), ImageSize(size), Owns(true) {}

TImageList::TImageList(TBitmap const& bm, unsigned flags, int initCount, int growBy)
    : Handle(nullptr), Bitmap(nullptr), ImageSize(0, 0), Owns(true) {
  CreateFromBitmap(bm, flags, initCount, growBy);
}

TImageList::TImageList(TDib const& dib, unsigned flags, int initCount, int growBy)
    : Handle(nullptr), Bitmap(nullptr), ImageSize(0, 0), Owns(true) {
  // The list copies the pixels when they are added, so this bitmap only has to live until the
  // constructor ends.
  TBitmap const bm(dib);
  CreateFromBitmap(bm, flags, initCount, growBy);
}

// Splits bm into equal cells side by side: a 64 by 16 bitmap with initCount 4 gives images of 16
// by 16. An initCount of 0 counts as 1, which avoids a zero divisor and makes the whole bitmap one
// image. Pixels in the 3D face colour are masked out, which needs ILC_MASK in flags to show as
// transparent.
void TImageList::CreateFromBitmap(TBitmap const& bm, unsigned flags, int initCount, int growBy) {
  int const count = initCount ? initCount : 1;
  ImageSize = TSize(bm.Width() / count, bm.Height());
  Handle = ::ImageList_Create(ImageSize.cx, ImageSize.cy, flags, count, growBy);
  Add(bm, TColor::Sys3dFace);
}

TImageList::TImageList(HINSTANCE module, TResId id, int cx, int growBy, TColor const& mask,
                       unsigned type, unsigned flags)
    : Handle(::ImageList_LoadImageA(module, id, cx, growBy, SystemColor(mask), type, flags)),
      Bitmap(nullptr), ImageSize(0, 0), Owns(true) {}

TImageList::TImageList(HIMAGELIST handle)
    : Handle(handle), Bitmap(nullptr), ImageSize(0, 0), Owns(true) {
  int cx = 0, cy = 0;
  // A null handle or a failed query leaves ImageSize at 0 by 0, and GetImageRect then answers
  // empty rectangles.
  if (Handle && ::ImageList_GetIconSize(Handle, &cx, &cy)) {
    ImageSize = TSize(cx, cy);
  }
}

TImageList::TImageList(TPoint& point, TPoint& hotspot)
    : Handle(::ImageList_GetDragImage(&point, &hotspot)), Bitmap(nullptr), ImageSize(0, 0),
      Owns(false) {}

TImageList::TImageList(TImageList const& src)
    : Handle(nullptr), Bitmap(nullptr), ImageSize(0, 0), Owns(true) {
  TImageInfo info;
  src.GetImageInfo(0, info);
  // Image 0 can stand for all, since the images of one list share a single size.
  ImageSize = info.GetImageRect().Size();
  Handle = ::ImageList_Create(ImageSize.cx, ImageSize.cy, ILC_COLORDDB, src.GetImageCount(), 10);
  // The copy has no mask: the whole strip goes in, in colour only.
  ::ImageList_Add(Handle, info.GetImageBM(), info.GetImageBM());
}

TImageList& TImageList::operator=(TImageList const& src) {
  // Index -1 removes every image, so self-assignment would empty the list before it is read.
  if (this != &src) {
    ::ImageList_Remove(Handle, -1);
    TImageInfo info;
    src.GetImageInfo(0, info);
    ::ImageList_Add(Handle, info.GetImageBM(), info.GetImageBM());
  }
  return *this;
}

TImageList::~TImageList() {
  if (Owns && Handle) {
    ::ImageList_Destroy(Handle);
  }
  // The cached copy is the wrapper's own even when the list is not, so it goes whatever Owns says.
  delete Bitmap;
}

TImageList::operator TBitmap&() {
  TImageInfo info;
  GetImageInfo(0, info);
  // Borrowed because the bitmap belongs to the image list; an owning wrapper would delete it from
  // under the list.
  TBitmap const strip(info.GetImageBM(), BorrowHandle);
  TDib const dib(strip);
  TScreenDC screen;
  auto* const copy = new TBitmap(screen, dib, CBM_INIT);
  // The old copy goes only once the new one exists. References from an earlier call are invalid
  // from here on.
  delete Bitmap;
  Bitmap = copy;
  return *Bitmap;
}

// Overlay 2 with ILD_TRANSPARENT (1) gives 0x201. Only the low four bits count, so 17 selects
// overlay 1.
unsigned TImageList::DrawStyle(unsigned style, int overlay) {
  return overlay ? style | (static_cast<unsigned>(overlay & 0xF) << 8) : style;
}

COLORREF TImageList::SystemColor(TColor const& color) {
  return color == TColor::None ? CLR_NONE : color.GetValue();
}

bool TImageList::Draw(int i, TDC& dc, int x, int y, unsigned style, int overlay) {
  return ::ImageList_Draw(Handle, i, dc, x, y, DrawStyle(style, overlay)) != 0;
}

bool TImageList::Draw(int i, TDC& dc, int x, int y, int dx, int dy, TColor const& bk,
                      TColor const& fg, unsigned style, int overlay) {
  return ::ImageList_DrawEx(Handle, i, dc, x, y, dx, dy, SystemColor(bk), SystemColor(fg),
                            DrawStyle(style, overlay)) != 0;
}

int TImageList::GetImageCount() const {
  return ::ImageList_GetImageCount(Handle);
}

int TImageList::Add(TBitmap const& bm) {
  return ::ImageList_Add(Handle, bm, nullptr);
}

int TImageList::Add(TBitmap const& bm, TBitmap const& mask) {
  return ::ImageList_Add(Handle, bm, mask);
}

int TImageList::Add(TBitmap const& bm, TColor const& mask) {
  return ::ImageList_AddMasked(Handle, bm, mask.GetValue());
}

// Index -1 makes the system append the icon instead of replacing an image.
int TImageList::Add(TIcon const& icon) {
  return ::ImageList_ReplaceIcon(Handle, -1, icon);
}

bool TImageList::Remove(int i) {
  return ::ImageList_Remove(Handle, i) != 0;
}

bool TImageList::Replace(int i, TBitmap const& bm) {
  return ::ImageList_Replace(Handle, i, bm, nullptr) != 0;
}

bool TImageList::Replace(int i, TBitmap const& bm, TBitmap const& mask) {
  return ::ImageList_Replace(Handle, i, bm, mask) != 0;
}

// The icon is newly made for the caller, who has to release it with DestroyIcon.
HICON TImageList::GetIcon(int i, unsigned flags) const {
  return ::ImageList_GetIcon(Handle, i, flags);
}

int TImageList::ReplaceIcon(int i, HICON icon) {
  return ::ImageList_ReplaceIcon(Handle, i, icon);
}

bool TImageList::GetIconSize(int& cx, int& cy) const {
  return ::ImageList_GetIconSize(Handle, &cx, &cy) != 0;
}

// The cast runs TImageInfo's conversion operator, so the address passed is that of its inner
// record. The bitmaps reported there stay the list's and must not be deleted.
bool TImageList::GetImageInfo(int i, TImageInfo& info) const {
  return ::ImageList_GetImageInfo(Handle, i, &static_cast<IMAGEINFO&>(info)) != 0;
}

TColor TImageList::GetBkColor() const {
  return TColor(::ImageList_GetBkColor(Handle));
}

TColor TImageList::SetBkColor(TColor const& color) {
  return TColor(::ImageList_SetBkColor(Handle, SystemColor(color)));
}

bool TImageList::SetOverlayImage(int image, int overlay) {
  return ::ImageList_SetOverlayImage(Handle, image, overlay) != 0;
}

bool TImageList::SetDragCursorImage(int drag, int dxHotspot, int dyHotspot) {
  return ::ImageList_SetDragCursorImage(Handle, drag, dxHotspot, dyHotspot) != 0;
}

bool TImageList::BeginDrag(int i, TPoint const& hotspot) {
  return ::ImageList_BeginDrag(Handle, i, hotspot.x, hotspot.y) != 0;
}

// The point counts from the upper left corner of the whole window, borders and caption included,
// not from its client area.
bool TImageList::DragEnter(HWND window, TPoint const& point) {
  return ::ImageList_DragEnter(window, point.x, point.y) != 0;
}

bool TImageList::DragMove(TPoint const& point) {
  return ::ImageList_DragMove(point.x, point.y) != 0;
}

bool TImageList::DragLeave(HWND window) {
  return ::ImageList_DragLeave(window) != 0;
}

bool TImageList::DragShowNolock(bool show) {
  return ::ImageList_DragShowNolock(show) != 0;
}

void TImageList::EndDrag() {
  ::ImageList_EndDrag();
}

// A crMask of CLR_NONE makes an unmasked list. Another colour adds ILC_MASK, because
// ImageList_AddMasked needs a mask to record the transparent pixels in.
ImageList::ImageList(HINSTANCE module, TResId bitmap, COLORREF crMask, int cx, int cy, int initial,
                     unsigned flags, int grow, bool owns)
    : Handle(
          ::ImageList_Create(cx, cy, crMask == CLR_NONE ? flags : flags | ILC_MASK, initial, grow)),
      Owns(owns) {
  if (!Handle) {
    return;
  }
  HBITMAP const bm = ::LoadBitmapA(module, bitmap);
  if (crMask == CLR_NONE) {
    ::ImageList_Add(Handle, bm, nullptr);
  } else {
    ::ImageList_AddMasked(Handle, bm, crMask);
  }
  // The list has its own copy of the pixels, so the loaded bitmap can go; after a failed load
  // there is nothing to delete.
  if (bm) {
    ::DeleteObject(bm);
  }
}

ImageList::~ImageList() {
  if (Owns && Handle) {
    ::ImageList_Destroy(Handle);
  }
}
