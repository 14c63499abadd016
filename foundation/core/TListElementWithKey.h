// A list element with a key of its own (a control id, a number), ordered and
// hashed by that key. K is an integer type.
#ifndef FOUNDATION_CORE_TLISTELEMENTWITHKEY_H
#define FOUNDATION_CORE_TLISTELEMENTWITHKEY_H

#include "foundation/core/TDoubleList.h"

template <class K> class TListElementWithKey : public TListElement {
public:
  explicit TListElementWithKey(K key = K()) : m_key(key) {}
  K GetKey() const { return m_key; }
  void SetKey(K key) { m_key = key; }
  int Compare(TObject const& other, int mode) const override {
    (void)mode;
    K const otherKey = static_cast<TListElementWithKey const&>(other).m_key;
    return m_key < otherKey ? -1 : (otherKey < m_key ? 1 : 0);
  }
  unsigned int GetHashedValue() const override { return static_cast<unsigned int>(m_key); }

private:
  K m_key;
};

#endif
