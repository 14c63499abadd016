// A walk over a container that calls out for each element. The elements to
// visit are taken when the walk starts, and the container tells its running
// walks which of them leave: a callee may add, remove or reorder elements of
// the container it is called from without another element being skipped or
// visited twice. Elements added during the walk are not visited by it.
#ifndef FOUNDATION_CORE_TCONTAINERWALK_H
#define FOUNDATION_CORE_TCONTAINERWALK_H

#include "foundation/BascorApi.h"

class BASCOR_API TContainerWalk {
public:
  // Registers the walk as the innermost of the container's; walks nest, and
  // each ends before the one it runs inside.
  explicit TContainerWalk(TContainerWalk*& walks);
  ~TContainerWalk();
  TContainerWalk(TContainerWalk const&) = delete;
  TContainerWalk& operator=(TContainerWalk const&) = delete;

  // Adds an element to visit, in visiting order. Throws std::bad_alloc.
  void Hold(void* element);
  // The next held element still in the container, or null at the end.
  void* Next();
  // Whether the element Next gave last has left the container since.
  bool CurrentLeft() const { return m_currentLeft; }

  // For the containers: an element leaves, all leave, the container goes.
  // Each takes the container's innermost walk, null when none runs.
  static void Forget(TContainerWalk* walks, void const* element) {
    if (walks != nullptr) {
      walks->ForgetInAll(element);
    }
  }
  static void ForgetAll(TContainerWalk* walks);
  static void Abandon(TContainerWalk* walks);
  // Two places of the container exchange what they hold: each one's turn
  // goes with its content.
  static void Exchange(TContainerWalk* walks, void const* a, void const* b);

private:
  void ForgetInAll(void const* element);

  enum { kInlineCount = 8 };

  TContainerWalk** m_walks;
  TContainerWalk* m_outer;
  void** m_items;
  int m_count;
  int m_capacity;
  int m_next;
  bool m_currentLeft;
  void* m_inline[kInlineCount];
};

#endif
