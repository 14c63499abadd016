#include "foundation/memory/NH_Heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The requested size lives in front of the block; the header keeps the block
// aligned as malloc's own blocks are.
union BlockHeader {
  unsigned long size;
  std::max_align_t align;
};

BlockHeader* HeaderOf(void const* block) {
  return const_cast<BlockHeader*>(static_cast<BlockHeader const*>(block) - 1);
}

} // namespace

NH_Heap::NH_Heap(long flags, char const* name) {
  (void)flags;
  (void)name;
}

void* NH_Heap::AllocMem(unsigned long size) {
  BlockHeader* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (header == nullptr) {
    return nullptr;
  }
  header->size = size;
  return header + 1;
}

void* NH_Heap::Alloc(unsigned long size, int zero) {
  void* block = AllocMem(size);
  if (block != nullptr && zero != 0) {
    std::memset(block, 0, size);
  }
  return block;
}

void* NH_Heap::Realloc(void* block, unsigned long size, int zero) {
  if (block == nullptr) {
    return Alloc(size, zero);
  }
  unsigned long const oldSize = HeaderOf(block)->size;
  BlockHeader* header =
      static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + size));
  if (header == nullptr) {
    return nullptr;
  }
  header->size = size;
  if (zero != 0 && size > oldSize) {
    std::memset(reinterpret_cast<char*>(header + 1) + oldSize, 0, size - oldSize);
  }
  return header + 1;
}

void NH_Heap::FreeMem(void* block) {
  if (block != nullptr) {
    std::free(HeaderOf(block));
  }
}

void NH_Heap::Free(void* block) {
  FreeMem(block);
}

unsigned long NH_Heap::GetBlockSize(void const* block) {
  return block != nullptr ? HeaderOf(block)->size : 0;
}

NH_Heap& NH_Heap::Default() {
  static NH_Heap heap(1, "DefaultHeap");
  return heap;
}
