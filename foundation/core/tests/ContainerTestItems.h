// Test elements for the container tests: ordered by key, told apart by tag,
// with a hash that tests can force, and a log of the tags of deleted items.
#ifndef FOUNDATION_CORE_TESTS_CONTAINERTESTITEMS_H
#define FOUNDATION_CORE_TESTS_CONTAINERTESTITEMS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexHashMapImp.h"

#include <vector>

struct TItem : THashableElement {
  TItem(int key, int tag = 0, unsigned int hash = 0xFFFFFFFFu) : key(key), tag(tag), hash(hash) {
    ++Live();
  }
  TItem(TItem const& other)
      : THashableElement(other), key(other.key), tag(other.tag), hash(other.hash) {
    ++Live();
  }
  TItem& operator=(TItem const& other) = default;
  ~TItem() override {
    --Live();
    Deleted().push_back(tag);
  }
  int Compare(TObject const& other, int mode) const override {
    int const otherKey = static_cast<TItem const&>(other).key;
    int const order = key < otherKey ? -1 : (key > otherKey ? 1 : 0);
    return mode == 1 ? -order : order;
  }
  TObject* CreateClone(void* data) const override {
    TItem* clone = new TItem(*this);
    if (data != nullptr) {
      clone->tag += *static_cast<int*>(data);
    }
    return clone;
  }
  unsigned int GetHashedValue() const override {
    return hash != 0xFFFFFFFFu ? hash : static_cast<unsigned int>(key);
  }

  static int& Live() {
    static int live = 0;
    return live;
  }
  static std::vector<int>& Deleted() {
    static std::vector<int> deleted;
    return deleted;
  }

  int key;
  int tag;
  unsigned int hash;
};

// Keys of a list from the front; the links are checked both ways on the way.
inline std::vector<int> Keys(TDoubleList const& list) {
  std::vector<int> keys;
  TListElement* prev = nullptr;
  for (TListElement* e = list.GetFirst(); e != nullptr; e = e->GetNext()) {
    if (e->GetPrev() != prev) {
      return {-999};
    }
    keys.push_back(static_cast<TItem*>(e)->key);
    prev = e;
  }
  if (prev != list.GetLast() || static_cast<int>(keys.size()) != list.GetCount()) {
    return {-998};
  }
  return keys;
}

inline std::vector<int> Tags(TDoubleList const& list) {
  std::vector<int> tags;
  for (TListElement* e = list.GetFirst(); e != nullptr; e = e->GetNext()) {
    tags.push_back(static_cast<TItem*>(e)->tag);
  }
  return tags;
}

#endif
