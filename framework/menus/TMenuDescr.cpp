/*
 * Divides a menu's items into up to eight groups and merges two such menus group by group.
 * ExtractGroups runs during construction: it takes the separators out of the menu and notes in
 * GroupCount how many items lay between them, so Merge can find a group by adding up the counts
 * before it. GetInstance builds a descriptor on the first request for an id and returns the cached
 * one afterwards.
 */
#include "framework/menus/TMenuDescr.h"

#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

TMenuDescr::TMenuDescr(TResId id, TModule* module)
    : TMenu((module ? module : GetUvelleModule())->LoadMenuA(id), AutoDelete),
      Module(module ? module : GetUvelleModule()), Id(id), GroupCount{} {
  ExtractGroups(0);
}

TMenuDescr::TMenuDescr(HMENU menu, int g0, int g1, int g2, int g3, int g4, int g5, int g6, int g7,
                       TModule* module, long removeMask)
    : TMenu(menu, AutoDelete), Module(module ? module : GetUvelleModule()),
      Id(nullptr), GroupCount{g0, g1, g2, g3, g4, g5, g6, g7} {
  ExtractGroups(removeMask);
}

void TMenuDescr::ExtractGroups(long removeMask) {
  if (Handle == nullptr) {
    return;
  }
  if (removeMask != 0) {
    // Bits count the items as loaded, so the walk goes from the end.
    for (int item = GetMenuItemCount(Handle) - 1; item >= 0; --item) {
      // The mask covers the first 32 items; later ones cannot be selected by it and stay.
      if (item < 32 && (removeMask & (1L << item)) != 0) {
        RemoveMenu(Handle, static_cast<UINT>(item), MF_BYPOSITION);
      }
    }
  }
  int counts[8] = {};
  int group = 0;
  int run = 0;
  bool separatorFound = false;
  // The position does not advance after a removal, because the next item moves into the gap. The
  // items A, B, separator, C become A, B, C with counts 2 and 1.
  for (int item = 0; item < GetMenuItemCount(Handle);) {
    UINT const state = GetMenuState(Handle, static_cast<UINT>(item), MF_BYPOSITION);
    bool const separator = (state & MF_SEPARATOR) != 0 && GetSubMenu(Handle, item) == nullptr;
    if (!separator) {
      ++run;
      ++item;
      continue;
    }
    separatorFound = true;
    if (group < 8) {
      counts[group++] = run;
    }
    run = 0;
    RemoveMenu(Handle, static_cast<UINT>(item), MF_BYPOSITION);
  }
  // Without separators the counts given to the constructor remain in force.
  if (!separatorFound) {
    return;
  }
  if (group < 8) {
    counts[group] = run;
  }
  for (int g = 0; g < 8; ++g) {
    GroupCount[g] = counts[g];
  }
}

// A positive child count takes the child's group, zero takes this menu's group, and a negative
// count leaves the group out. With own counts 2, 1 and child counts 0, 3 the result is own items 0
// and 1, then the child's items 0 to 2.
bool TMenuDescr::Merge(TMenuDescr const& child, TMenu& result) const {
  int own = 0;
  int theirs = 0;
  for (int g = 0; g < 8; ++g) {
    int const childCount = child.GroupCount[g];
    int const ownCount = GroupCount[g];
    if (childCount > 0) {
      for (int i = 0; i < childCount; ++i) {
        CopyItem(result.GetHandle(), child.Handle, theirs + i);
      }
      theirs += childCount;
    } else if (childCount == 0) {
      for (int i = 0; i < ownCount; ++i) {
        CopyItem(result.GetHandle(), Handle, own + i);
      }
    }
    // The own position also moves past a group that was replaced or left out, so that the next
    // group starts at the right item.
    own += ownCount > 0 ? ownCount : 0;
  }
  return true;
}

TMenuDescr::~TMenuDescr() = default;

// The lookup goes by id alone; the module matters only when the descriptor is created.
TMenuDescr* TMenuDescr::GetInstance(TApplication& application, TResId id, TModule* module) {
  TArray<TApplication::TMenuDescrEntry>& cache = application.GetMenuDescrCache();
  char const* const key = id;
  for (int i = 0; i < cache.GetCount(); ++i) {
    if (cache[i].Id == key) {
      return cache[i].Descr;
    }
  }
  auto* const descr = new TMenuDescr(id, module);
  cache.Append(TApplication::TMenuDescrEntry{key, descr});
  return descr;
}
