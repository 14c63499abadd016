/*
 * Holds the settings that containers share: the count, the flag bits, the creator and, for
 * containers of pointers, three callbacks. Copying takes the settings but leaves the count at 0,
 * since a derived class brings in the elements itself. The destructors here release nothing, so a
 * derived class has to free its elements in its own destructor. SwapWith does exchange the counts,
 * so the derived class must exchange its elements in the same operation.
 */
#include "foundation/core/TCollection.h"

#include <utility>

TCollection::TCollection(bool owns, TObjectCreator creator)
    : m_count(0), m_flags(owns ? kOwnsElements : 0), m_creator(creator) {}

TCollection::TCollection(TCollection const& other)
    : m_count(0), m_flags(other.m_flags), m_creator(other.m_creator) {}

TCollection& TCollection::operator=(TCollection const& other) {
  m_flags = other.m_flags;
  m_creator = other.m_creator;
  // Nothing is released here; a derived class that still has elements must empty itself before
  // this call.
  m_count = 0;
  return *this;
}

TCollection::~TCollection() {}

bool TCollection::ValidateIndex(long& index) const {
  if (IsValidIndex(index)) {
    return true;
  }
  index = m_count > 0 ? 0 : -1;
  return m_count > 0;
}

void TCollection::SetName(char const* name) {
  (void)name;
}

void TCollection::SwapWith(TCollection& other) {
  std::swap(m_creator, other.m_creator);
  std::swap(m_flags, other.m_flags);
  std::swap(m_count, other.m_count);
}

TCollectionOfPointers::TCollectionOfPointers(bool owns)
    : TCollection(owns, nullptr), m_deleter(nullptr), m_comparer(nullptr), m_cloner(nullptr) {}

TCollectionOfPointers::TCollectionOfPointers(TCollectionOfPointers const& other)
    : TCollection(other), m_deleter(other.m_deleter), m_comparer(other.m_comparer),
      m_cloner(other.m_cloner) {}

TCollectionOfPointers& TCollectionOfPointers::operator=(TCollectionOfPointers const& other) {
  TCollection::operator=(other);
  m_deleter = other.m_deleter;
  m_comparer = other.m_comparer;
  m_cloner = other.m_cloner;
  return *this;
}

TCollectionOfPointers::~TCollectionOfPointers() {}

void TCollectionOfPointers::SwapWith(TCollectionOfPointers& other) {
  TCollection::SwapWith(other);
  std::swap(m_deleter, other.m_deleter);
  std::swap(m_comparer, other.m_comparer);
  std::swap(m_cloner, other.m_cloner);
}
