/*
 * Wraps icons and cursors, and loads, caches and sets the cursors the framework knows by number.
 * Each constructor settles whether the handle is owned, and the destructors destroy owned handles
 * only. A numbered request goes from SetFrameworkCursor through LoadFrameworkCursor to the
 * thread's cache, and on a miss to LoadNumber, which picks the common resource module or the
 * system's own cursors. The cache lives in the thread's graphics state; without it each request is
 * loaded directly.
 */
#include "framework/graphics/TIcon.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/GdiThreadState.h"

#include <shellapi.h>

namespace {

constexpr int kFirstStandardCursor = 32000;
constexpr int kLastStandardCursor = 32010;
// Indexed by the number less 32000, so 32003 picks entry 3, which is 32645. The table must keep
// one entry for each number from kFirstStandardCursor to kLastStandardCursor.
constexpr int kStandardCursorIds[] = {32512, 32516, 32646, 32645, 32644, 32643,
                                      32642, 32513, 32514, 32515, 32648};

HCURSOR LoadNumber(int number) {
  if (number < kFirstStandardCursor) {
    TModule* const common = GetCommonRsc();
    return common ? ::LoadCursorA(common->GetHandle(), MAKEINTRESOURCEA(number)) : nullptr;
  }
  if (number <= kLastStandardCursor) {
    return ::LoadCursorA(nullptr,
                         MAKEINTRESOURCEA(kStandardCursorIds[number - kFirstStandardCursor]));
  }
  return nullptr;
}

} // namespace

TIcon::TIcon(HICON handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {
  ComputeSize();
}

TIcon::TIcon(HINSTANCE, TIcon const& other)
    : TGdiBase(::CopyIcon(other), OwnHandle), IconSize(other.IconSize) {}

// Without a module the icon is one of the system's, which must be loaded as shared and must not be
// destroyed, hence the borrowed handle. An icon from a module is a private copy and is owned.
TIcon::TIcon(HINSTANCE module, TResId id)
    : TGdiBase(::LoadImageA(module, id, IMAGE_ICON, 0, 0, module ? LR_DEFAULTCOLOR : LR_SHARED),
               module ? OwnHandle : BorrowHandle) {
  ComputeSize();
}

TIcon::TIcon(HINSTANCE module, char const* fileName, int index)
    : TGdiBase(::ExtractIconA(module, fileName, static_cast<UINT>(index)), OwnHandle) {
  // ExtractIconA answers 1 for a file that is not a program, library or icon file. Clearing it
  // keeps ComputeSize and the destructor from using it as a handle.
  if (reinterpret_cast<std::uintptr_t>(Handle) == 1) {
    Handle = nullptr;
  }
  ComputeSize();
}

TIcon::TIcon(HINSTANCE module, TSize const& size, int planes, int bitsPixel, void const* andBits,
             void const* xorBits)
    : TGdiBase(::CreateIcon(module, size.cx, size.cy, static_cast<BYTE>(planes),
                            static_cast<BYTE>(bitsPixel), static_cast<BYTE const*>(andBits),
                            static_cast<BYTE const*>(xorBits)),
               OwnHandle),
      IconSize(size) {}

TIcon::TIcon(void const* resourceBits, DWORD resourceSize)
    : TGdiBase(::CreateIconFromResource(static_cast<PBYTE>(const_cast<void*>(resourceBits)),
                                        resourceSize, TRUE, 0x30000),
               OwnHandle) {
  ComputeSize();
}

TIcon::TIcon(ICONINFO const* info)
    : TGdiBase(::CreateIconIndirect(const_cast<ICONINFO*>(info)), OwnHandle) {
  ComputeSize();
}

TIcon::~TIcon() {
  if (OwnsHandle && Handle) {
    ::DestroyIcon(*this);
  }
}

// The size is that of the mask bitmap and stays 0 by 0 when there is no icon or the query fails.
// GetIconInfo creates new bitmaps for the caller, so both must be deleted here or every call would
// leak them.
void TIcon::ComputeSize() {
  IconSize = TSize(0, 0);
  ICONINFO info{};
  if (Handle == nullptr || !::GetIconInfo(*this, &info)) {
    return;
  }
  BITMAP mask{};
  if (info.hbmMask && ::GetObjectA(info.hbmMask, sizeof mask, &mask)) {
    IconSize = TSize(mask.bmWidth, mask.bmHeight);
  }
  if (info.hbmMask) {
    ::DeleteObject(info.hbmMask);
  }
  if (info.hbmColor) {
    ::DeleteObject(info.hbmColor);
  }
}

TCursor::TCursor(HCURSOR handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {}

TCursor::TCursor(HINSTANCE, TCursor const& other) : TGdiBase(::CopyIcon(other), OwnHandle) {}

// LoadCursorA returns a shared cursor, which must not be destroyed, so it is borrowed.
TCursor::TCursor(HINSTANCE module, TResId id) : TGdiBase(::LoadCursorA(module, id), BorrowHandle) {}

TCursor::TCursor(HINSTANCE module, TPoint const& hotSpot, TSize const& size, void const* andBits,
                 void const* xorBits)
    : TGdiBase(::CreateCursor(module, hotSpot.x, hotSpot.y, size.cx, size.cy, andBits, xorBits),
               OwnHandle) {}

TCursor::TCursor(void const* resourceBits, DWORD resourceSize)
    : TGdiBase(::CreateIconFromResource(static_cast<PBYTE>(const_cast<void*>(resourceBits)),
                                        resourceSize, FALSE, 0x30000),
               OwnHandle) {}

TCursor::TCursor(ICONINFO const* info)
    : TGdiBase(::CreateIconIndirect(const_cast<ICONINFO*>(info)), OwnHandle) {}

TCursor::~TCursor() {
  if (OwnsHandle && Handle) {
    ::DestroyCursor(*this);
  }
}

namespace Uvelle {

// With colour cursors on, an odd number below 32000 moves to the next even one, so 17037 becomes
// 17038. This comes before the lookup, so both variants have their own cache entries. A hit moves
// to the front, keeping the most recently used first.
HCURSOR LoadFrameworkCursor(int number) {
  TUIThreadCore* const data = GetUIThreadCore();
  if (number < kFirstStandardCursor && (number & 1) && data && data->UseColorCursors) {
    ++number;
  }
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr || state->CursorCache == nullptr) {
    return LoadNumber(number);
  }
  TCursorCacheEntry* const cache = state->CursorCache;
  for (int i = 0; i < state->CursorCount; ++i) {
    if (cache[i].Number == number) {
      TCursorCacheEntry const hit = cache[i];
      for (int j = i; j > 0; --j) {
        cache[j] = cache[j - 1];
      }
      cache[0] = hit;
      if (hit.Cursor) {
        return hit.Cursor;
      }
      // Loaded anew and inserted anew: the old null entry stays behind it.
      break;
    }
  }
  HCURSOR const cursor = LoadNumber(number);
  // While there is room the list grows by one; once full, the shift below overwrites the last
  // entry. Its cursor needs no destroying, since LoadNumber returns shared ones.
  if (state->CursorCount < kCursorCacheSize) {
    ++state->CursorCount;
  }
  for (int j = state->CursorCount - 1; j > 0; --j) {
    cache[j] = cache[j - 1];
  }
  cache[0] = TCursorCacheEntry{number, cursor};
  return cursor;
}

// Number 0 hides the cursor. The result is the cursor shown before, or the current one when a drag
// cursor is kept; in that case, and for 0, loaded is not written.
HCURSOR SetFrameworkCursor(int number, HCURSOR* loaded) {
  if (number == 0) {
    return ::SetCursor(nullptr);
  }
  if (number == 17037) {
    // The drag cursors stay while a drag shows them.
    HCURSOR const current = ::GetCursor();
    for (int keep : {17016, 17018, 17012, 17014}) {
      // Comparing handles works because repeated loads of a shared cursor give the same handle.
      // The null test keeps a hidden cursor from matching one that failed to load.
      if (current != nullptr && current == LoadFrameworkCursor(keep)) {
        return current;
      }
    }
  }
  HCURSOR const cursor = LoadFrameworkCursor(number);
  if (loaded) {
    *loaded = cursor;
  }
  return ::SetCursor(cursor);
}

} // namespace Uvelle

// Opposite handles resize along the same line and share a cursor: with eight handles, 1 and 5 both
// give 32003, with four, 0 and 2 do. The two side modes ignore the handle, and anything unknown
// gives 32000.
int GetCursorIdFromRectHandle(int handle, TRect::EHandleMode mode) {
  switch (mode) {
  case TRect::eEightHandles:
    switch (handle) {
    case 0:
    case 4:
      return 32006;
    case 1:
    case 5:
      return 32003;
    case 2:
    case 6:
      return 32005;
    case 3:
    case 7:
      return 32004;
    default:
      return 32000;
    }
  case TRect::eFourHandles:
    switch (handle) {
    case 0:
    case 2:
      return 32003;
    case 1:
    case 3:
      return 32004;
    default:
      return 32000;
    }
  case TRect::eLeftRightHandles:
    return 32004;
  case TRect::eTopBottomHandles:
    return 32003;
  default:
    return 32000;
  }
}

// The thread's state must already be set. The entries start zeroed, and CursorCount limits the
// search to those filled.
void InitCursorCache() {
  TGdiThreadState* const state = GetGdiThreadState();
  state->CursorCache = new TCursorCacheEntry[kCursorCacheSize]();
  state->CursorCount = 0;
}

// Only the array is freed, not the shared cursors in it. Clearing the pointer sends later requests
// straight to LoadNumber.
void TermCursorCache() {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state) {
    delete[] state->CursorCache;
    state->CursorCache = nullptr;
    state->CursorCount = 0;
  }
}
