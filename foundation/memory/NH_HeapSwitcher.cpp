/*
 * The constructor saves the old default before replacing it; the destructor restores it.
 */
#include "foundation/memory/NH_HeapSwitcher.h"

NH_HeapSwitcher::NH_HeapSwitcher(NH_Heap& heap) : m_previous(&NH_Heap::Default()) {
  NH_Heap::SetDefault(heap);
}

NH_HeapSwitcher::~NH_HeapSwitcher() {
  NH_Heap::SetDefault(*m_previous);
}
