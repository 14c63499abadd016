// Shell item-id lists: chains of items that each begin with their 16-bit byte
// count (the count included) and end with a 16-bit zero. Every list made or
// freed here comes from the shell's task allocator, so lists pass freely to
// and from the shell's interfaces. Failures answer null; nothing throws.
#ifndef FRAMEWORK_FILEBROWSER_ITEMIDLIST_H
#define FRAMEWORK_FILEBROWSER_ITEMIDLIST_H

#include "framework/UvelleApi.h"

#include <windows.h>

#include <shtypes.h>

// n zeroed bytes; null when the allocator fails.
UVELLE_API ITEMIDLIST* AllocItemIdList(unsigned n);
// 0 for a null list, else every item's count plus 2 for the terminator.
UVELLE_API unsigned GetItemIdListSize(ITEMIDLIST const* list);
UVELLE_API ITEMIDLIST* CopyItemIdList(ITEMIDLIST const* list);
// A list of the first item alone.
UVELLE_API ITEMIDLIST* CopyFirstItemId(ITEMIDLIST const* list);
// The first list's items followed by the whole second list; a null first list
// gives a copy of the second. There is nothing to append without a second
// list, so a null second list answers null.
UVELLE_API ITEMIDLIST* ConcatItemIdLists(ITEMIDLIST const* first, ITEMIDLIST const* second);
UVELLE_API void FreeItemIdList(ITEMIDLIST* list);
// True only for two lists of the same size and bytes; a null list equals
// nothing, not even another null list.
UVELLE_API bool AreItemIdListsEqual(ITEMIDLIST const* a, ITEMIDLIST const* b);

#endif
