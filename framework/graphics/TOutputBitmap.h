// The per-thread pools of flicker-free painting: up to 15 memory device
// contexts, made on first need and reused, and up to 5 off-screen bitmaps,
// reused when a free one is large enough and regrown otherwise. A view asks a
// TOutputBitmap of its size, draws into a TMemoryDC on it and copies the
// invalid part to the window.
#ifndef FRAMEWORK_GRAPHICS_TOUTPUTBITMAP_H
#define FRAMEWORK_GRAPHICS_TOUTPUTBITMAP_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <windows.h>

class TBitmap;
class TDC;

class UVELLE_API TOutputBitmap {
public:
  // name names the use ("Label", "WavePane"); the pool does not use it.
  TOutputBitmap(TDC& dc, TSize const& size, char const* name = nullptr,
                bool releaseAfterUse = false);
  ~TOutputBitmap();
  TOutputBitmap(TOutputBitmap const&) = delete;
  TOutputBitmap& operator=(TOutputBitmap const&) = delete;

  // Null when no bitmap could be made.
  TBitmap* GetBitmap() const;
  int GetSlot() const { return Slot; }

private:
  int Slot = -1;
  TBitmap* PrivateBitmap = nullptr;
  bool ReleaseAfterUse;
};

// Library-internal pool operations, exported for the tests.
UVELLE_API HDC AcquirePoolDC();
UVELLE_API void ReleasePoolDC(HDC context);
UVELLE_API unsigned GetPoolDefaultTextAlign();
UVELLE_API void InitBitmapPools();
UVELLE_API void TermBitmapPools();
// The pool's contexts made so far and its bitmap entries.
UVELLE_API int GetPoolDCCount();
UVELLE_API int GetBitmapPoolCount();
UVELLE_API TSize GetBitmapPoolEntrySize(int slot);

#endif
