/*
 * Keeps a menu together with eight counts, each telling how many consecutive top-level items form
 * that group. ExtractGroups derives the counts from the separators and removes these, so that item
 * positions are plain sums of the counts. Both Merge methods depend on this: they walk the groups
 * in order and keep running positions into the menus. GetInstance builds a descriptor on first
 * request and afterwards serves it from the application's cache.
 */
#include "framework/window/TMenuDescr.h"

#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

namespace {

TModule* OrFramework(TModule* module) {
  return module ? module : GetUvelleModule();
}

} // namespace

TMenuDescr::TMenuDescr()
    : TMenu(AutoDelete), Module(GetUvelleModule()), Id(nullptr), GroupCount{} {}

TMenuDescr::TMenuDescr(TMenuDescr const& other)
    : TMenu(other, AutoDelete), Module(other.Module), Id(other.Id), GroupCount{} {
  // The counts are copied and not extracted again, because the separators that defined them are
  // already gone from the source.
  for (int g = 0; g < NumGroups; ++g) {
    GroupCount[g] = other.GroupCount[g];
  }
}

TMenuDescr::TMenuDescr(TResId id, TModule* module)
    : TMenu(OrFramework(module)->LoadMenuA(id), AutoDelete), Module(OrFramework(module)),
      Id(id), GroupCount{} {
  ExtractGroups(0);
}

TMenuDescr::TMenuDescr(TResId id, int g0, int g1, int g2, int g3, int g4, int g5, int g6, int g7,
                       TModule* module, long removeMask)
    : TMenu(OrFramework(module)->LoadMenuA(id), AutoDelete), Module(OrFramework(module)),
      Id(id), GroupCount{g0, g1, g2, g3, g4, g5, g6, g7} {
  ExtractGroups(removeMask);
}

TMenuDescr::TMenuDescr(HMENU menu, int g0, int g1, int g2, int g3, int g4, int g5, int g6, int g7,
                       TModule* module, long removeMask)
    : TMenu(menu, AutoDelete), Module(OrFramework(module)),
      Id(nullptr), GroupCount{g0, g1, g2, g3, g4, g5, g6, g7} {
  ExtractGroups(removeMask);
}

TMenuDescr& TMenuDescr::operator=(TMenuDescr const& other) {
  if (&other != this) {
    TMenu::operator=(other);
    Module = other.Module;
    Id = other.Id;
    for (int g = 0; g < NumGroups; ++g) {
      GroupCount[g] = other.GroupCount[g];
    }
  }
  return *this;
}

TMenuDescr::~TMenuDescr() = default;

void TMenuDescr::ExtractGroups(long removeMask) {
  if (Handle == nullptr) {
    return;
  }
  if (removeMask != 0) {
    // Bits count the items as loaded, so the walk goes from the end.
    for (int item = ::GetMenuItemCount(Handle) - 1; item >= 0; --item) {
      // Only the first 32 items can be named by the mask. A mask of 5 removes item 2 and then item
      // 0, so no removal shifts an item still to be tested.
      if (item < 32 && (removeMask & (1L << item)) != 0) {
        ::RemoveMenu(Handle, static_cast<UINT>(item), MF_BYPOSITION);
      }
    }
  }
  int counts[NumGroups] = {};
  int group = 0;
  int run = 0;
  bool separatorFound = false;
  for (int item = 0; item < ::GetMenuItemCount(Handle);) {
    UINT const state = ::GetMenuState(Handle, static_cast<UINT>(item), MF_BYPOSITION);
    // The submenu test is needed because a popup's state holds its item count in the high byte: a
    // popup of 8 items gives 0x0800, the same bit as MF_SEPARATOR.
    bool const separator = (state & MF_SEPARATOR) != 0 && ::GetSubMenu(Handle, item) == nullptr;
    if (!separator) {
      ++run;
      ++item;
      continue;
    }
    separatorFound = true;
    // A separator closes the current run, even an empty one: A B | C | | D gives the counts 2, 1,
    // 0, 1. Items after the eighth group stay in the menu but are not counted. The index does not
    // advance, since the removal moves the next item into this place.
    if (group < NumGroups) {
      counts[group++] = run;
    }
    run = 0;
    ::RemoveMenu(Handle, static_cast<UINT>(item), MF_BYPOSITION);
  }
  // One separator is enough to replace all the given counts. Negative counts, which remove a
  // frame's group, therefore survive only in a menu without separators.
  if (!separatorFound) {
    return;
  }
  if (group < NumGroups) {
    counts[group] = run;
  }
  for (int g = 0; g < NumGroups; ++g) {
    GroupCount[g] = counts[g];
  }
}

bool TMenuDescr::Merge(TMenuDescr const& child) {
  int position = 0;
  int theirs = 0;
  for (int g = 0; g < NumGroups; ++g) {
    int const childCount = child.GroupCount[g];
    if (childCount != 0) {
      // Position stays fixed while the items behind it move up. With own counts 2, 1 and child
      // counts 0, 3, the first group is skipped, one item is deleted at 2, three are inserted
      // there and the position moves on to 5.
      for (int i = 0; i < GroupCount[g]; ++i) {
        ::DeleteMenu(Handle, static_cast<UINT>(position), MF_BYPOSITION);
      }
      GroupCount[g] = 0;
      if (childCount > 0) {
        DeepCopy(*this, position, child, theirs, childCount);
        GroupCount[g] = childCount;
        theirs += childCount;
      }
    }
    if (GroupCount[g] >= 1) {
      position += GroupCount[g];
    }
  }
  return true;
}

bool TMenuDescr::Merge(TMenuDescr const& child, TMenu& result) const {
  int own = 0;
  int theirs = 0;
  for (int g = 0; g < NumGroups; ++g) {
    int const childCount = child.GroupCount[g];
    int const ownCount = GroupCount[g];
    // Items are only appended, so result should come in empty, and it receives no group counts.
    if (childCount > 0) {
      DeepCopy(result, -1, child, theirs, childCount);
      theirs += childCount;
    } else if (childCount == 0 && ownCount > 0) {
      DeepCopy(result, -1, *this, own, ownCount);
    }
    // The own position advances even when the child replaced or dropped the group; otherwise later
    // groups would be copied from the wrong items.
    own += ownCount > 0 ? ownCount : 0;
  }
  return true;
}

TMenuDescr* TMenuDescr::GetInstance(TApplication& application, TResId id, TModule* module) {
  return GetInstance(application, id, 0, 0, 0, 0, 0, 0, 0, 0, module, 0);
}

TMenuDescr* TMenuDescr::GetInstance(TApplication& application, TResId id, int g0, int g1, int g2,
                                    int g3, int g4, int g5, int g6, int g7, TModule* module,
                                    long removeMask) {
  TArray<TApplication::TMenuDescrEntry>& cache = application.GetMenuDescrCache();
  char const* const key = id;
  for (int i = 0; i < cache.GetCount(); ++i) {
    // The id alone decides: a hit returns the kept descriptor whatever counts, module or mask this
    // call brings, so these matter only on the first request.
    if (cache[i].Id == key) {
      return cache[i].Descr;
    }
  }
  auto* const descr = new TMenuDescr(id, g0, g1, g2, g3, g4, g5, g6, g7, module, removeMask);
  // The cache keeps this same pointer for later calls, so callers must not delete the descriptor
  // they get.
  cache.Append(TApplication::TMenuDescrEntry{key, descr});
  return descr;
}
