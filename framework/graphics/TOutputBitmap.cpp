/*
 * Lends out memory device contexts and off-screen bitmaps from pools in the GDI thread state, so
 * that repeated painting need not create them each time. InitBitmapPools has to run before the
 * pools are of use and TermBitmapPools ends them; in between, InUse marks what is lent out. A
 * TOutputBitmap chooses its bitmap in the constructor and gives it back in the destructor, on the
 * same thread, since its slot number counts in the calling thread's pool.
 */
#include "framework/graphics/TOutputBitmap.h"

#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"

#include <new>

namespace {

// One value for all threads, unlike the pools; it is rewritten whenever a context is created.
unsigned gDefaultTextAlign = 0;

std::vector<TBitmapPoolEntry>* BitmapPool() {
  TGdiThreadState* const state = GetGdiThreadState();
  return state ? state->BitmapPool : nullptr;
}

} // namespace

// Contexts fill the array from the front without gaps: with slots 0 and 1 lent out and slot 2
// still null, a new one is made in slot 2. TermBitmapPools and GetPoolDCCount stop at the first
// null and depend on this. The answer is null without a pool, when creation fails or when every
// context is lent out.
HDC AcquirePoolDC() {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr || state->MemoryDCPool == nullptr) {
    return nullptr;
  }
  for (int i = 0; i < kMemoryDCPoolSize; ++i) {
    TMemoryDCPoolEntry& entry = state->MemoryDCPool[i];
    if (entry.Context == nullptr) {
      entry.Context = ::CreateCompatibleDC(nullptr);
      if (entry.Context == nullptr) {
        return nullptr;
      }
      gDefaultTextAlign = ::GetTextAlign(entry.Context);
    }
    if (!entry.InUse) {
      entry.InUse = true;
      return entry.Context;
    }
  }
  return nullptr;
}

// Only clears the flag, so the context keeps its settings for the next borrower. A context from
// elsewhere is ignored.
void ReleasePoolDC(HDC context) {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr || state->MemoryDCPool == nullptr || context == nullptr) {
    return;
  }
  for (int i = 0; i < kMemoryDCPoolSize; ++i) {
    if (state->MemoryDCPool[i].Context == context) {
      state->MemoryDCPool[i].InUse = false;
      return;
    }
  }
}

unsigned GetPoolDefaultTextAlign() {
  return gDefaultTextAlign;
}

void InitBitmapPools() {
  TGdiThreadState* const state = GetGdiThreadState();
  state->MemoryDCPool = new TMemoryDCPoolEntry[kMemoryDCPoolSize];
  state->BitmapPool = new std::vector<TBitmapPoolEntry>;
  // The pool never grows past this size, so push_back does not move its entries.
  state->BitmapPool->reserve(kBitmapPoolSize);
}

// Lent-out entries are deleted too. The pointers return to null so that a TOutputBitmap ending
// later finds no pool and leaves its slot alone.
void TermBitmapPools() {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr) {
    return;
  }
  if (state->MemoryDCPool) {
    for (int i = 0; i < kMemoryDCPoolSize && state->MemoryDCPool[i].Context; ++i) {
      ::DeleteDC(state->MemoryDCPool[i].Context);
    }
    delete[] state->MemoryDCPool;
    state->MemoryDCPool = nullptr;
  }
  if (state->BitmapPool) {
    for (TBitmapPoolEntry& entry : *state->BitmapPool) {
      delete entry.Bitmap;
    }
    delete state->BitmapPool;
    state->BitmapPool = nullptr;
  }
}

int GetPoolDCCount() {
  TGdiThreadState* const state = GetGdiThreadState();
  int count = 0;
  while (state && state->MemoryDCPool && count < kMemoryDCPoolSize &&
         state->MemoryDCPool[count].Context) {
    ++count;
  }
  return count;
}

int GetBitmapPoolCount() {
  std::vector<TBitmapPoolEntry>* const pool = BitmapPool();
  return pool ? static_cast<int>(pool->size()) : 0;
}

TSize GetBitmapPoolEntrySize(int slot) {
  std::vector<TBitmapPoolEntry>* const pool = BitmapPool();
  if (pool == nullptr || slot < 0 || slot >= static_cast<int>(pool->size()) ||
      (*pool)[static_cast<std::size_t>(slot)].Bitmap == nullptr) {
    return TSize(0, 0);
  }
  BITMAP const& info = (*pool)[static_cast<std::size_t>(slot)].Info;
  return TSize(info.bmWidth, info.bmHeight);
}

// Takes the free bitmap of least area that covers size both ways. With 300 by 200 and 400 by 400
// free, a request for 200 by 150 gets the first. A request for 500 by 100 fits neither, so the
// larger one is replaced by a bitmap of 500 by 400.
TOutputBitmap::TOutputBitmap(TDC& dc, TSize const& size, char const*, bool releaseAfterUse)
    : ReleaseAfterUse(releaseAfterUse) {
  std::vector<TBitmapPoolEntry>* const pool = BitmapPool();
  int fitting = -1;
  long long fittingArea = 0;
  int tooSmall = -1;
  long long tooSmallArea = -1;
  int empty = -1;
  for (int i = 0; pool && i < static_cast<int>(pool->size()); ++i) {
    TBitmapPoolEntry const& entry = (*pool)[static_cast<std::size_t>(i)];
    if (entry.InUse) {
      continue;
    }
    if (entry.Bitmap) {
      long long const area = static_cast<long long>(entry.Info.bmWidth) * entry.Info.bmHeight;
      if (entry.Info.bmWidth >= size.cx && entry.Info.bmHeight >= size.cy) {
        if (fitting < 0 || area < fittingArea) {
          fitting = i;
          fittingArea = area;
        }
      } else if (fitting < 0 && area > tooSmallArea) {
        tooSmall = i;
        tooSmallArea = area;
      }
    } else if (fitting < 0 && empty < 0) {
      empty = i;
    }
  }
  if (fitting >= 0) {
    Slot = fitting;
    (*pool)[static_cast<std::size_t>(fitting)].InUse = true;
    return;
  }
  int candidate = tooSmall >= 0 ? tooSmall : empty;
  if (!ReleaseAfterUse && pool) {
    if (candidate < 0) {
      if (static_cast<int>(pool->size()) < kBitmapPoolSize) {
        pool->push_back(TBitmapPoolEntry{});
        candidate = static_cast<int>(pool->size()) - 1;
      } else {
        // Every slot is lent out and the pool is full, so this object gets a private bitmap.
        ReleaseAfterUse = true;
      }
    }
  } else {
    candidate = -1;
  }
  TSize create = size;
  if (candidate >= 0) {
    TBitmapPoolEntry& entry = (*pool)[static_cast<std::size_t>(candidate)];
    if (entry.Bitmap) {
      // Pooled bitmaps only grow: the union of the old and the new size.
      create.cx = entry.Info.bmWidth > size.cx ? entry.Info.bmWidth : size.cx;
      create.cy = entry.Info.bmHeight > size.cy ? entry.Info.bmHeight : size.cy;
      // The old bitmap goes first, so the two never take up memory together; if creation then
      // fails, the slot is left empty.
      delete entry.Bitmap;
      entry.Bitmap = nullptr;
    }
    Slot = candidate;
  }
  auto* const bitmap = new (std::nothrow) TBitmap(dc, create.cx, create.cy, OwnHandle);
  if (bitmap && bitmap->GetHandle() == nullptr) {
    delete bitmap;
    // The slot stays reserved without a bitmap until the destructor frees it, and GetBitmap
    // answers null meanwhile.
    if (Slot >= 0) {
      (*pool)[static_cast<std::size_t>(Slot)].InUse = true;
    }
    return;
  }
  if (Slot >= 0) {
    TBitmapPoolEntry& entry = (*pool)[static_cast<std::size_t>(Slot)];
    entry.Bitmap = bitmap;
    if (bitmap) {
      // The search compares sizes from this record without asking GDI; it counts only while Bitmap
      // is set.
      bitmap->GetObjectA(entry.Info);
    }
    entry.InUse = true;
  } else {
    PrivateBitmap = bitmap;
  }
}

TOutputBitmap::~TOutputBitmap() {
  if (PrivateBitmap) {
    delete PrivateBitmap;
    return;
  }
  std::vector<TBitmapPoolEntry>* const pool = BitmapPool();
  if (Slot >= 0 && pool && Slot < static_cast<int>(pool->size())) {
    TBitmapPoolEntry& entry = (*pool)[static_cast<std::size_t>(Slot)];
    entry.InUse = false;
    // This also holds for a pooled bitmap that happened to fit: it is deleted and its entry
    // remains as an empty slot.
    if (ReleaseAfterUse) {
      delete entry.Bitmap;
      entry.Bitmap = nullptr;
    }
  }
}

// A pooled bitmap can be larger than the size asked for, so callers must not take its dimensions
// for their own.
TBitmap* TOutputBitmap::GetBitmap() const {
  if (PrivateBitmap || Slot < 0) {
    return PrivateBitmap;
  }
  std::vector<TBitmapPoolEntry>* const pool = BitmapPool();
  return pool ? (*pool)[static_cast<std::size_t>(Slot)].Bitmap : nullptr;
}
