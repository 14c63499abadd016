// The graphics state of the main UI thread, kept in its framework record:
// the handle table, the pen, brush and font caches, the memory-DC and
// off-screen bitmap pools and the cursor cache. Library-internal; exported so
// that the tests can look at the caches' order.
#ifndef FRAMEWORK_GRAPHICS_GDITHREADSTATE_H
#define FRAMEWORK_GRAPHICS_GDITHREADSTATE_H

#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

class TBitmap;

// A cache entry's own reference to its handle.
struct TCachedGdiHandle {
  TCachedGdiHandle(HANDLE handle, TGdiObject::TType type) : Handle(handle) {
    TGdiObject::RefAdd(handle, type);
  }
  HANDLE Handle;
};

inline void ReleaseCachedGdiHandle(TCachedGdiHandle* holder) {
  if (holder) {
    TGdiObject::RefDec(holder->Handle, true);
    delete holder;
  }
}

// A fixed-size most-recently-inserted-first cache of created objects by
// their creation record. Hits in the back half climb to the front; the last
// entry falls off when a new one comes in.
template <class Key> class TGdiHandleCache {
public:
  struct TEntry {
    Key Record;
    TCachedGdiHandle* Holder;
  };

  TGdiHandleCache(int capacity, TGdiObject::TType type)
      : Items(static_cast<std::size_t>(capacity)), Count(0), Capacity(capacity), Type(type) {}
  ~TGdiHandleCache() {
    for (int i = 0; i < Count; ++i) {
      ReleaseCachedGdiHandle(Items[static_cast<std::size_t>(i)].Holder);
    }
  }
  TGdiHandleCache(TGdiHandleCache const&) = delete;
  TGdiHandleCache& operator=(TGdiHandleCache const&) = delete;

  // A handle registered once more for the caller, or null when creation failed.
  template <class Create> HANDLE Get(Key const& key, Create create) {
    for (int i = 0; i < Count; ++i) {
      if (Items[static_cast<std::size_t>(i)].Record == key) {
        if (i >= Capacity / 2) {
          MoveToFront(i);
          i = 0;
        }
        TCachedGdiHandle* const holder = Items[static_cast<std::size_t>(i)].Holder;
        if (holder) {
          TGdiObject::RefAdd(holder->Handle, Type);
          return holder->Handle;
        }
        break;
      }
    }
    HANDLE const handle = create(key);
    if (handle) {
      auto* const holder = new (std::nothrow) TCachedGdiHandle(handle, Type);
      bool const full = Count == Capacity;
      if (!full) {
        ++Count;
      }
      TEntry& last = Items[static_cast<std::size_t>(Count - 1)];
      if (full) {
        ReleaseCachedGdiHandle(last.Holder);
      }
      last.Record = key;
      last.Holder = holder;
      MoveToFront(Count - 1);
      TGdiObject::RefAdd(handle, Type);
    }
    return handle;
  }

  int GetCount() const { return Count; }
  TEntry const& At(int i) const { return Items[static_cast<std::size_t>(i)]; }
  // The position of a record, -1 when absent.
  int Find(Key const& key) const {
    for (int i = 0; i < Count; ++i) {
      if (Items[static_cast<std::size_t>(i)].Record == key) {
        return i;
      }
    }
    return -1;
  }

private:
  void MoveToFront(int i) {
    TEntry moved = Items[static_cast<std::size_t>(i)];
    for (int j = i; j > 0; --j) {
      Items[static_cast<std::size_t>(j)] = Items[static_cast<std::size_t>(j - 1)];
    }
    Items[0] = moved;
  }

  std::vector<TEntry> Items;
  int Count;
  int Capacity;
  TGdiObject::TType Type;
};

struct TBrushKey {
  LOGBRUSH Value;
  bool operator==(TBrushKey const& o) const {
    return Value.lbStyle == o.Value.lbStyle && Value.lbColor == o.Value.lbColor &&
           Value.lbHatch == o.Value.lbHatch;
  }
};

struct TPenKey {
  LOGPEN Value;
  bool operator==(TPenKey const& o) const {
    return Value.lopnStyle == o.Value.lopnStyle && Value.lopnWidth.x == o.Value.lopnWidth.x &&
           Value.lopnWidth.y == o.Value.lopnWidth.y && Value.lopnColor == o.Value.lopnColor;
  }
};

struct TExtPenKey {
  LOGBRUSH Brush;
  DWORD Style;
  DWORD Width;
  DWORD StyleCount;
  std::vector<DWORD> Entries;
  bool operator==(TExtPenKey const& o) const {
    if (Brush.lbStyle != o.Brush.lbStyle || Brush.lbColor != o.Brush.lbColor ||
        Brush.lbHatch != o.Brush.lbHatch || Style != o.Style || Width != o.Width ||
        StyleCount != o.StyleCount) {
      return false;
    }
    return Entries == o.Entries;
  }
};

struct TFontKey {
  LOGFONTA Value;
  bool operator==(TFontKey const& o) const;
};

struct TMemoryDCPoolEntry {
  HDC Context = nullptr;
  bool InUse = false;
};

struct TBitmapPoolEntry {
  TBitmap* Bitmap = nullptr;
  BITMAP Info{};
  bool InUse = false;
};

constexpr int kMemoryDCPoolSize = 15;
constexpr int kBitmapPoolSize = 5;
constexpr int kCursorCacheSize = 20;

struct TCursorCacheEntry {
  int Number;
  HCURSOR Cursor;
};

struct UVELLE_API TGdiThreadState {
  // Keys are the whole pointer-sized handles; the hash takes their low 32
  // bits, which is all that the system's handle values use.
  struct THandleHash {
    std::size_t operator()(std::uintptr_t h) const {
      auto const low = static_cast<std::uint32_t>(h);
      return static_cast<std::size_t>(
          (low & 0xFFFFu) ^ static_cast<std::uint32_t>(static_cast<std::int32_t>(low) >> 16));
    }
  };
  std::unordered_map<std::uintptr_t, TGdiObject::TObjInfo, THandleHash>* HandleTable = nullptr;
  TGdiHandleCache<TPenKey>* PenCache = nullptr;
  TGdiHandleCache<TExtPenKey>* ExtPenCache = nullptr;
  TGdiHandleCache<TBrushKey>* BrushCache = nullptr;
  TGdiHandleCache<TFontKey>* FontCache = nullptr;
  TMemoryDCPoolEntry* MemoryDCPool = nullptr;
  std::vector<TBitmapPoolEntry>* BitmapPool = nullptr;
  TCursorCacheEntry* CursorCache = nullptr;
  int CursorCount = 0;
};

// The calling thread's graphics state; null before the start-up. The
// graphics keep it themselves: a thread has one from its start-up to its end
// (GdiResources.h).
UVELLE_API TGdiThreadState* GetGdiThreadState();
void SetGdiThreadState(TGdiThreadState* state);

#endif
