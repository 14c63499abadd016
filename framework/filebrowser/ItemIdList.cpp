/*
 * Measures, copies, joins, compares and frees shell item-id lists by walking the byte counts
 * inside them. Allocation and release go through one shared shell allocator, and the copying
 * functions first measure a list, then ask for zeroed memory of that size and fill it. A null list
 * or a missing allocator ends in a null or zero answer.
 */
#include "framework/filebrowser/ItemIdList.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>

namespace {

// The shell's allocator, taken when the library is loaded and given back when
// it goes.
struct TShellAllocator {
  TShellAllocator() {
    if (FAILED(::SHGetMalloc(&Malloc))) {
      Malloc = nullptr;
    }
  }
  ~TShellAllocator() {
    if (Malloc) {
      Malloc->Release();
    }
  }
  TShellAllocator(TShellAllocator const&) = delete;
  TShellAllocator& operator=(TShellAllocator const&) = delete;
  IMalloc* Malloc = nullptr;
};

TShellAllocator gAllocator;

unsigned short ItemCount(BYTE const* item) {
  // Copied byte by byte because an item may start at an odd address, where a direct 16-bit read is
  // not sound.
  unsigned short count;
  std::memcpy(&count, item, sizeof count);
  return count;
}

} // namespace

ITEMIDLIST* AllocItemIdList(unsigned n) {
  if (gAllocator.Malloc == nullptr) {
    return nullptr;
  }
  void* const block = gAllocator.Malloc->Alloc(n);
  if (block) {
    std::memset(block, 0, n);
  }
  return static_cast<ITEMIDLIST*>(block);
}

unsigned GetItemIdListSize(ITEMIDLIST const* list) {
  if (list == nullptr) {
    return 0;
  }
  unsigned size = 0;
  BYTE const* item = reinterpret_cast<BYTE const*>(list);
  for (unsigned short count = ItemCount(item); count != 0; count = ItemCount(item)) {
    // A count includes its own two bytes, so it is also the step to the next item. Items of 20 and
    // 14 bytes give 20 + 14 + 2 = 36, and an empty list gives 2. The walk relies on the zero
    // terminator to stop.
    size += count;
    item += count;
  }
  return size + 2;
}

ITEMIDLIST* CopyItemIdList(ITEMIDLIST const* list) {
  if (list == nullptr) {
    return nullptr;
  }
  unsigned const size = GetItemIdListSize(list);
  ITEMIDLIST* const copy = AllocItemIdList(size);
  if (copy) {
    std::memcpy(copy, list, size);
  }
  return copy;
}

ITEMIDLIST* CopyFirstItemId(ITEMIDLIST const* list) {
  if (list == nullptr) {
    return nullptr;
  }
  unsigned const count = ItemCount(reinterpret_cast<BYTE const*>(list));
  ITEMIDLIST* const copy = AllocItemIdList(count + 2);
  if (copy) {
    // The terminator is the zeroed last two bytes.
    std::memcpy(copy, list, count);
  }
  return copy;
}

ITEMIDLIST* ConcatItemIdLists(ITEMIDLIST const* first, ITEMIDLIST const* second) {
  if (second == nullptr) {
    return nullptr;
  }
  // The first list loses its terminator, or a reader would stop there: lists of 36 and 16 bytes
  // join into 34 + 16 = 50.
  unsigned const head = first ? GetItemIdListSize(first) - 2 : 0;
  unsigned const tail = GetItemIdListSize(second);
  ITEMIDLIST* const joined = AllocItemIdList(head + tail);
  if (joined) {
    BYTE* const bytes = reinterpret_cast<BYTE*>(joined);
    if (head) {
      std::memcpy(bytes, first, head);
    }
    std::memcpy(bytes + head, second, tail);
  }
  return joined;
}

void FreeItemIdList(ITEMIDLIST* list) {
  if (list && gAllocator.Malloc) {
    gAllocator.Malloc->Free(list);
  }
}

bool AreItemIdListsEqual(ITEMIDLIST const* a, ITEMIDLIST const* b) {
  if (a == nullptr || b == nullptr) {
    return false;
  }
  unsigned const size = GetItemIdListSize(a);
  // Sizes are compared first so that memcmp stays inside both lists.
  return size == GetItemIdListSize(b) && std::memcmp(a, b, size) == 0;
}
