/*
 * Keeps a snapshot of the elements a walk will visit and corrects it while callbacks change the
 * container. The walks over one container are chained from the innermost outward through m_outer,
 * and a change is applied along that chain. Hold fills the snapshot, then Next is called until it
 * gives null; places below m_next have been handed out, the rest are still to come.
 */
#include "foundation/core/TContainerWalk.h"

#include <cstdlib>
#include <cstring>
#include <new>

TContainerWalk::TContainerWalk(TContainerWalk*& walks)
    : m_walks(&walks), m_outer(walks), m_items(m_inline), m_count(0), m_capacity(kInlineCount),
      m_next(0), m_currentLeft(false) {
  // m_outer has already taken the old head, which the destructor puts back.
  walks = this;
}

TContainerWalk::~TContainerWalk() {
  if (m_walks != nullptr) {
    *m_walks = m_outer;
  }
  if (m_items != m_inline) {
    std::free(m_items);
  }
}

void TContainerWalk::Hold(void* element) {
  if (m_count == m_capacity) {
    int const capacity = m_capacity * 2;
    void** items = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(capacity)));
    if (items == nullptr) {
      throw std::bad_alloc();
    }
    std::memcpy(items, m_items, sizeof(void*) * static_cast<size_t>(m_count));
    // The first growth goes from the 8 inline places to 16; the inline array is part of the object
    // and must not be freed.
    if (m_items != m_inline) {
      std::free(m_items);
    }
    m_items = items;
    m_capacity = capacity;
  }
  m_items[m_count++] = element;
}

void* TContainerWalk::Next() {
  m_currentLeft = false;
  while (m_next < m_count) {
    void* const element = m_items[m_next++];
    if (element != nullptr) {
      return element;
    }
  }
  return nullptr;
}

void TContainerWalk::ForgetInAll(void const* element) {
  for (TContainerWalk* walk = this; walk != nullptr; walk = walk->m_outer) {
    // The element being visited is the one that leaves most often (a callee
    // removing itself); it is done with, and nothing later need be searched.
    if (walk->m_next > 0 && walk->m_items[walk->m_next - 1] == element) {
      walk->m_currentLeft = true;
      continue;
    }
    for (int i = walk->m_next; i < walk->m_count; ++i) {
      if (walk->m_items[i] == element) {
        // The place is blanked, not closed up, so m_next and m_count stay right; Next skips nulls.
        walk->m_items[i] = nullptr;
        break;
      }
    }
  }
}

void TContainerWalk::ForgetAll(TContainerWalk* walks) {
  for (TContainerWalk* walk = walks; walk != nullptr; walk = walk->m_outer) {
    // With 2 of 5 handed out, m_count drops to 2 and Next gives null.
    walk->m_count = walk->m_next;
    walk->m_currentLeft = walk->m_next > 0;
  }
}

void TContainerWalk::Exchange(TContainerWalk* walks, void const* a, void const* b) {
  for (TContainerWalk* walk = walks; walk != nullptr; walk = walk->m_outer) {
    int at = -1;
    int bt = -1;
    // Places already handed out are searched too, so the current element is still recognised after
    // an exchange. Holding A, B, C, an exchange of A and C leaves C, B, A.
    for (int i = 0; i < walk->m_count; ++i) {
      if (walk->m_items[i] == a) {
        at = i;
      } else if (walk->m_items[i] == b) {
        bt = i;
      }
    }
    if (at >= 0) {
      walk->m_items[at] = const_cast<void*>(b);
    }
    if (bt >= 0) {
      walk->m_items[bt] = const_cast<void*>(a);
    }
  }
}

void TContainerWalk::Abandon(TContainerWalk* walks) {
  // The container is going: its walks end, and none may write to it when it
  // finishes.
  for (TContainerWalk* walk = walks; walk != nullptr; walk = walk->m_outer) {
    walk->m_count = walk->m_next;
    walk->m_currentLeft = walk->m_next > 0;
    walk->m_walks = nullptr;
  }
}
